// Pixel filters, turns and flips, and the frames of transitions, on images in
// the premultiplied 32-bit format (opaque pictures: alpha is 255 throughout).
#pragma once
#include <QImage>

#include "media/surface.h"

namespace vks::draw {

// False when the code names no effect.
bool applyEffect(QImage& image, const EffectArgs& args, const QImage* other);
// The frame at t (0 to 1) of a transition from `from` to `to` (both of out's size).
void transitionFrame(QImage& out, int code, const QImage& from, const QImage& to, double t, quint32 seed);

}  // namespace vks::draw
