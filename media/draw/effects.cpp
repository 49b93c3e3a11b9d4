/*
 * Applies one image effect chosen by a numeric code, changing the image in place. The half turn,
 * the mirror and the flip each replace the image with a mirrored copy. Colour inversion works on
 * premultiplied pixels, over a rectangle or over the whole image. The function returns false only
 * for an unknown code, and a null image counts as handled.
 */
#include "media/draw/effects.h"

#include <algorithm>

namespace vks::draw {
namespace {

enum Code { kTurn180 = 606, kMirror = 607, kFlip = 608, kInvert = 609 };

}  // namespace

bool applyEffect(QImage& image, const EffectArgs& args) {
    if (image.isNull()) return true;
    switch (args.code) {
    case kTurn180: image = image.mirrored(true, true); return true;
    case kMirror: image = image.mirrored(true, false); return true;
    case kFlip: image = image.mirrored(false, true); return true;
    case kInvert: {
        // The region of the arguments inside the image, corners in any order.
        int x1 = 0, y1 = 0, x2 = image.width(), y2 = image.height();
        // A region is used only when x2 or y2 is non-negative, otherwise the whole image is
        // inverted. On a 40-wide image, x1 50 and x2 10 give columns 10 to 39, since 50 is clamped
        // to 40 and x2 is exclusive.
        if (args.x2 >= 0 || args.y2 >= 0) {
            x1 = std::clamp(std::min(args.x1, args.x2), 0, image.width()), x2 = std::clamp(std::max(args.x1, args.x2), 0, image.width());
            y1 = std::clamp(std::min(args.y1, args.y2), 0, image.height()), y2 = std::clamp(std::max(args.y1, args.y2), 0, image.height());
        }
        for (int y = y1; y < y2; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            // Premultiplied: each colour becomes alpha minus itself.
            for (int x = x1; x < x2; ++x) {
                const QRgb p = line[x];
                const int a = qAlpha(p);
                // Each channel stays at or below alpha, so the pixel remains valid premultiplied;
                // an opaque pixel simply gets 255 minus each channel.
                line[x] = qRgba(a - qRed(p), a - qGreen(p), a - qBlue(p), a);
            }
        }
        return true;
    }
    default: return false;
    }
}

}  // namespace vks::draw
