// The classes of the VKSExtra library, one function each.
#pragma once
#include "plugins/vakusu_plugin.h"

namespace vakusu_extra {

const vakusu_plugin_class* infoCpuClass();
const vakusu_plugin_class* infoMemoryClass();
const vakusu_plugin_class* mouseClass();
const vakusu_plugin_class* susieClass();
const vakusu_plugin_class* mailClass();
const vakusu_plugin_class* effectPicClass();
const vakusu_plugin_class* effectVisualClass();

}  // namespace vakusu_extra
