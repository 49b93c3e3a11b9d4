// The turns and flips and the colour inversion, on images in the premultiplied
// 32-bit format (opaque pictures: alpha is 255 throughout). The pixel filters
// and the transitions are the plug-in's (plugins/extra/effects.cpp).
#pragma once
#include <QImage>

#include "media/surface.h"

namespace vks::draw {

// False when the code names none of them.
bool applyEffect(QImage& image, const EffectArgs& args);

}  // namespace vks::draw
