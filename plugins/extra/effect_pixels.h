// The pixel work of the image effects (plugins/extra/effects.cpp), on images
// in the premultiplied 32-bit format of lent pictures; opaque pictures, so the
// colour channels are the plain colours.
#pragma once
#include <QImage>
#include <QRect>

namespace vakusu_extra::pixels {

// The filters: each changes the pixels inside `area` (already inside the image).
void gray(QImage& image, const QRect& area);
void sepia(QImage& image, const QRect& area);
void solarize(QImage& image, const QRect& area);
// level: 0 keeps the picture, 100 doubles each colour's distance from grey, -100 flattens it.
void contrast(QImage& image, const QRect& area, int level);
// Squares of block x block pixels (at least 1) each take their mean colour.
void mosaic(QImage& image, const QRect& area, int block);
void blur(QImage& image, const QRect& area);
void sharpen(QImage& image, const QRect& area);
void emboss(QImage& image, const QRect& area);
// The picture turned about its centre by `degrees` counter-clockwise, the corners
// it leaves filled with `background` (0xAARRGGBB premultiplied).
void rotate(QImage& image, double degrees, quint32 background);
// `over` laid on `image` with a share of `percent` (0 to 100), over their common area.
void mix(QImage& image, const QImage& over, int percent);

// The transitions, one frame each: `out` shows the frame at t (0 to 1) of the
// change from `from` to `to`. seed fixes the random order of one transition.
enum class Transition { Fade, StripesIn, StripesOut, RandomSlide, RandomDots };
void transitionFrame(QImage& out, Transition kind, const QImage& from, const QImage& to, double t, quint32 seed);

}  // namespace vakusu_extra::pixels
