/*
 * Applies pixel effects to a QImage in place, plus frames of transitions between two images.
 * Filters that work on one pixel at a time go through perPixel, and neighbourhood filters go
 * through convolve. Rows are read as QRgb scanlines, so images must use a 32-bit pixel format, and
 * areas must lie inside the image, because indices are not bounds-checked.
 */
#include "plugins/extra/effect_pixels.h"

#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

namespace vakusu_extra::pixels {
namespace {

inline int clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Passes each pixel's channels by reference to f, which may push them outside 0-255. They are
// clamped on write, and alpha is kept. Rect bottom and right are inclusive.
template <typename F>
void perPixel(QImage& image, const QRect& r, F f) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = line[x];
            int red = qRed(p), green = qGreen(p), blue = qBlue(p);
            f(red, green, blue);
            line[x] = qRgba(clamp255(red), clamp255(green), clamp255(blue), qAlpha(p));
        }
    }
}

// A 3x3 kernel over the area, reading a copy; edges repeat the border pixels.
void convolve(QImage& image, const QRect& r, const int k[9], int divisor, int offset, bool gray) {
    if (r.isEmpty()) return;
    // Reads from the copy so that pixels already written in this pass do not feed their
    // neighbours; without it a blur would smear along each row.
    const QImage src = image.copy();
    const int w = image.width(), h = image.height();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb* rows[3];
        // Rows beyond the image repeat the edge row: for y = 0, row -1 becomes row 0.
        for (int d = -1; d <= 1; ++d) rows[d + 1] = reinterpret_cast<const QRgb*>(src.constScanLine(std::clamp(y + d, 0, h - 1)));
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            int sr = 0, sg = 0, sb = 0;
            for (int dy = 0; dy < 3; ++dy) {
                for (int dx = 0; dx < 3; ++dx) {
                    const QRgb p = rows[dy][std::clamp(x + dx - 1, 0, w - 1)];
                    const int m = k[dy * 3 + dx];
                    if (m == 0) continue;
                    sr += m * qRed(p);
                    sg += m * qGreen(p);
                    sb += m * qBlue(p);
                }
            }
            // Gray mode reduces the weighted sums to one luma value before dividing, which is the
            // path emboss takes.
            if (gray) sr = sg = sb = (sr * 299 + sg * 587 + sb * 114) / 1000;
            // Emboss example: top-left 100 and bottom-right 160 sum to 60, which stays 60 as gray,
            // and 60 / 1 + 128 gives 188.
            out[x] = qRgba(clamp255(sr / divisor + offset), clamp255(sg / divisor + offset), clamp255(sb / divisor + offset),
                           qAlpha(out[x]));
        }
    }
}

void paintImage(QImage& target, const QImage& source) {
    QPainter p(&target);
    // Source mode copies the pixels, alpha included, instead of blending them over the target.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, source);
}

}  // namespace

void gray(QImage& image, const QRect& area) {
    // The weights 299, 587 and 114 sum to 1000, so white stays 255 and black stays 0.
    perPixel(image, area, [](int& red, int& green, int& blue) { red = green = blue = (red * 299 + green * 587 + blue * 114) / 1000; });
}

void sepia(QImage& image, const QRect& area) {
    perPixel(image, area, [](int& red, int& green, int& blue) {
        const int y = (red * 299 + green * 587 + blue * 114) / 1000;
        // Luma 255 becomes (255, 210, 145) and luma 0 becomes (15, 10, 0), tinting the whole range
        // brown.
        red = y * 240 / 255 + 15;
        green = y * 200 / 255 + 10;
        blue = y * 145 / 255;
    });
}

void solarize(QImage& image, const QRect& area) {
    perPixel(image, area, [](int& red, int& green, int& blue) {
        // Channels above 127 are inverted (200 becomes 55), while 100 stays 100.
        for (int* c : {&red, &green, &blue})
            if (*c > 127) *c = 255 - *c;
    });
}

void contrast(QImage& image, const QRect& area, int level) {
    // Factor runs from 0 to 1100, and level 0 leaves pixels as they are. At -100 every channel
    // becomes 128. At 100 the distance from 128 doubles: 200 becomes 272, which clamps to 255.
    const int factor = std::clamp(level, -100, 1000) + 100;
    perPixel(image, area, [factor](int& red, int& green, int& blue) {
        for (int* c : {&red, &green, &blue}) *c = 128 + (*c - 128) * factor / 100;
    });
}

void mosaic(QImage& image, const QRect& r, int block) {
    // A block of at least 1 keeps the loops advancing.
    block = std::max(1, block);
    for (int by = r.top(); by <= r.bottom(); by += block) {
        for (int bx = r.left(); bx <= r.right(); bx += block) {
            // Blocks are cut at the area's edge: width 10 with block 4 gives widths 4, 4 and 2, so
            // n is never zero.
            const int ex = std::min(bx + block, r.right() + 1), ey = std::min(by + block, r.bottom() + 1);
            qint64 sr = 0, sg = 0, sb = 0, n = 0;
            for (int y = by; y < ey; ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                for (int x = bx; x < ex; ++x) {
                    sr += qRed(line[x]);
                    sg += qGreen(line[x]);
                    sb += qBlue(line[x]);
                    ++n;
                }
            }
            // qRgb makes the averaged block fully opaque, replacing each pixel's alpha.
            const QRgb c = qRgb(int(sr / n), int(sg / n), int(sb / n));
            for (int y = by; y < ey; ++y) std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)) + bx, ex - bx, c);
        }
    }
}

void blur(QImage& image, const QRect& area) {
    // The weights sum to 16, matching the divisor, so flat areas keep their colour.
    static const int k[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
    convolve(image, area, k, 16, 0, false);
}

void sharpen(QImage& image, const QRect& area) {
    // The weights sum to 1, so flat areas stay the same while edges gain contrast.
    static const int k[9] = {0, -1, 0, -1, 5, -1, 0, -1, 0};
    convolve(image, area, k, 1, 0, false);
}

void emboss(QImage& image, const QRect& area) {
    // The weights sum to 0, so flat areas become 128 gray and only diagonal changes show.
    static const int k[9] = {-1, 0, 0, 0, 0, 0, 0, 0, 1};
    convolve(image, area, k, 1, 128, true);
}

void rotate(QImage& image, double degrees, quint32 background) {
    if (image.isNull()) return;
    // Copies first because fill erases the pixels that are drawn back rotated. Corners left
    // uncovered keep the background.
    const QImage source = image.copy();
    image.fill(background);
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(image.width() / 2.0, image.height() / 2.0);
    p.rotate(-degrees);   // counter-clockwise, as headings turn
    p.translate(-image.width() / 2.0, -image.height() / 2.0);
    p.drawImage(0, 0, source);
}

void mix(QImage& image, const QImage& over, int percent) {
    // Only the overlap of the two images is mixed, alpha included. For 100 over 200 at 25, the
    // result is (100*75 + 200*25) / 100 = 125.
    const int share = std::clamp(percent, 0, 100);
    const int w = std::min(image.width(), over.width()), h = std::min(image.height(), over.height());
    for (int y = 0; y < h; ++y) {
        auto* d = reinterpret_cast<QRgb*>(image.scanLine(y));
        const auto* s = reinterpret_cast<const QRgb*>(over.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb a = d[x], b = s[x];
            d[x] = qRgba((qRed(a) * (100 - share) + qRed(b) * share) / 100, (qGreen(a) * (100 - share) + qGreen(b) * share) / 100,
                         (qBlue(a) * (100 - share) + qBlue(b) * share) / 100, (qAlpha(a) * (100 - share) + qAlpha(b) * share) / 100);
        }
    }
}

void transitionFrame(QImage& out, Transition kind, const QImage& from, const QImage& to, double t, quint32 seed) {
    t = std::clamp(t, 0.0, 1.0);
    const int w = out.width(), h = out.height();
    paintImage(out, from);
    switch (kind) {
    case Transition::Fade: {
        QPainter p(&out);
        p.setOpacity(t);
        p.drawImage(0, 0, to);
        break;
    }
    case Transition::StripesIn: case Transition::StripesOut: {
        // Horizontal stripes 16 pixels high; in: each grows from its top, out: from its middle.
        const int stripe = 16, shown = int(std::lround(t * stripe));
        QPainter p(&out);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (int y = 0; y < h; y += stripe) {
            const int top = kind == Transition::StripesIn ? y : y + (stripe - shown) / 2;
            p.drawImage(QRect(0, top, w, shown), to, QRect(0, top, w, shown));
        }
        break;
    }
    case Transition::RandomSlide: {
        // Rows of 8 pixels slide in from the left, each starting at its own moment.
        QRandomGenerator rng(seed);
        QPainter p(&out);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (int y = 0; y < h; y += 8) {
            // Starts fall in [0, 0.5), so each row has fully arrived when t reaches start + 0.5,
            // and every row is in place by t = 1. The fixed seed gives each row the same start on
            // every frame.
            const double start = rng.bounded(0.5);
            const double k = std::clamp((t - start) / 0.5, 0.0, 1.0);
            const int shift = int(std::lround((1 - k) * w));
            p.drawImage(QRect(-shift, y, w, 8), to, QRect(0, y, w, 8));
        }
        break;
    }
    case Transition::RandomDots: {
        // Blocks of 4 x 4 pixels turn over in a fixed random order.
        const int bw = (w + 3) / 4, bh = (h + 3) / 4, total = bw * bh;
        // The same seed replays the same draw for each block on every frame, so the set of shown
        // blocks only grows as t rises. At t = 1 every block is drawn.
        const int shown = int(t * total);
        QRandomGenerator rng(seed);
        QPainter p(&out);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (int i = 0; i < total; ++i) {
            if (int(rng.bounded(total)) >= shown && t < 1) continue;
            const int bx = (i % bw) * 4, by = (i / bw) * 4;
            p.drawImage(QRect(bx, by, 4, 4), to, QRect(bx, by, 4, 4));
        }
        break;
    }
    }
}

}  // namespace vakusu_extra::pixels
