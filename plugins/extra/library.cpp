// The VKSExtra plug-in library: the classes behind the fixed plug-in words.
#include <cstring>

#include "plugins/extra/classes.h"

extern "C" {

// The extern keeps this const visible outside the library, since a namespace-scope const in C++
// would otherwise have internal linkage; it carries the ABI version the library was built with.
__attribute__((visibility("default"))) extern const uint32_t vakusu_plugin_abi;
const uint32_t vakusu_plugin_abi = VAKUSU_PLUGIN_ABI;

// Matches the class name exactly and case-sensitively; a null or unknown name gives null.
__attribute__((visibility("default"))) const vakusu_plugin_class* vakusu_plugin_find(const char* name) {
    using namespace vakusu_extra;
    if (!name) return nullptr;
    if (std::strcmp(name, "InfoCPU") == 0) return infoCpuClass();
    if (std::strcmp(name, "InfoMemory") == 0) return infoMemoryClass();
    if (std::strcmp(name, "Mouse") == 0) return mouseClass();
    if (std::strcmp(name, "Susie") == 0) return susieClass();
    if (std::strcmp(name, "MailClass") == 0) return mailClass();
    if (std::strcmp(name, "EffectPic") == 0) return effectPicClass();
    if (std::strcmp(name, "EffectVisual") == 0) return effectVisualClass();
    return nullptr;
}

}
