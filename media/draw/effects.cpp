#include "media/draw/effects.h"

#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <vector>

namespace vks::draw {
namespace {

enum Code {
    kTurn180 = 606, kMirror = 607, kFlip = 608, kInvert = 609, kGray = 620, kMosaic = 621, kContrast = 622,
    kSepia = 623, kBlur = 624, kEmboss = 625, kSolarize = 626, kSharpen = 627, kMix = 628, kRotate = 629,
    kFade = 604, kFadeOut = 605, kStripeIn = 610, kStripeOut = 611, kRandomSlide = 612, kRandomDots = 613,
};

struct Region {
    int x1, y1, x2, y2;   // x2, y2 exclusive
    bool empty() const { return x1 >= x2 || y1 >= y2; }
};

// The region of the arguments inside the image; corners in any order.
Region regionOf(const QImage& image, const EffectArgs& a) {
    if (a.x2 < 0 && a.y2 < 0) return {0, 0, image.width(), image.height()};
    const int x1 = std::clamp(std::min(a.x1, a.x2), 0, image.width()), x2 = std::clamp(std::max(a.x1, a.x2), 0, image.width());
    const int y1 = std::clamp(std::min(a.y1, a.y2), 0, image.height()), y2 = std::clamp(std::max(a.y1, a.y2), 0, image.height());
    return {x1, y1, x2, y2};
}

inline int clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

template <typename F>
void perPixel(QImage& image, const Region& r, F f) {
    for (int y = r.y1; y < r.y2; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = r.x1; x < r.x2; ++x) {
            const QRgb p = line[x];
            int red = qRed(p), green = qGreen(p), blue = qBlue(p);
            f(red, green, blue);
            line[x] = qRgba(clamp255(red), clamp255(green), clamp255(blue), qAlpha(p));
        }
    }
}

// A 3x3 kernel over the region, reading a copy; edges repeat the border pixels.
void convolve(QImage& image, const Region& r, const int k[9], int divisor, int offset, bool gray) {
    const QImage src = image.copy();
    const int w = image.width(), h = image.height();
    for (int y = r.y1; y < r.y2; ++y) {
        const QRgb* rows[3];
        for (int d = -1; d <= 1; ++d) rows[d + 1] = reinterpret_cast<const QRgb*>(src.constScanLine(std::clamp(y + d, 0, h - 1)));
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = r.x1; x < r.x2; ++x) {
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
            if (gray) sr = sg = sb = (sr * 299 + sg * 587 + sb * 114) / 1000;
            out[x] = qRgba(clamp255(sr / divisor + offset), clamp255(sg / divisor + offset), clamp255(sb / divisor + offset),
                           qAlpha(out[x]));
        }
    }
}

void mosaic(QImage& image, const Region& r, int block) {
    block = std::max(1, block);
    for (int by = r.y1; by < r.y2; by += block) {
        for (int bx = r.x1; bx < r.x2; bx += block) {
            const int ex = std::min(bx + block, r.x2), ey = std::min(by + block, r.y2);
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
            const QRgb c = qRgb(int(sr / n), int(sg / n), int(sb / n));
            for (int y = by; y < ey; ++y) std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)) + bx, ex - bx, c);
        }
    }
}

void paintImage(QImage& target, const QImage& source) {
    QPainter p(&target);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, source);
}

}  // namespace

bool applyEffect(QImage& image, const EffectArgs& args, const QImage* other) {
    if (image.isNull()) return true;
    const Region r = regionOf(image, args);
    switch (args.code) {
    case kTurn180: image = image.mirrored(true, true); return true;
    case kMirror: image = image.mirrored(true, false); return true;
    case kFlip: image = image.mirrored(false, true); return true;
    case kInvert: perPixel(image, r, [](int& red, int& green, int& blue) { red = 255 - red; green = 255 - green; blue = 255 - blue; }); return true;
    case kGray:
        perPixel(image, r, [](int& red, int& green, int& blue) { red = green = blue = (red * 299 + green * 587 + blue * 114) / 1000; });
        return true;
    case kSepia:
        perPixel(image, r, [](int& red, int& green, int& blue) {
            const int y = (red * 299 + green * 587 + blue * 114) / 1000;
            red = y * 240 / 255 + 15;
            green = y * 200 / 255 + 10;
            blue = y * 145 / 255;
        });
        return true;
    case kSolarize:
        perPixel(image, r, [](int& red, int& green, int& blue) {
            for (int* c : {&red, &green, &blue}) if (*c > 127) *c = 255 - *c;
        });
        return true;
    case kContrast: {
        // The level in percent: 0 keeps the picture, 100 doubles the distance from grey, -100 flattens it.
        const int factor = std::clamp(int(std::lround(args.value)), -100, 1000) + 100;
        perPixel(image, r, [factor](int& red, int& green, int& blue) {
            for (int* c : {&red, &green, &blue}) *c = 128 + (*c - 128) * factor / 100;
        });
        return true;
    }
    case kMosaic: {
        const double v = args.value;
        mosaic(image, r, v >= 1 && v < 100000 ? int(v) : 8);
        return true;
    }
    case kBlur: { static const int k[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1}; convolve(image, r, k, 16, 0, false); return true; }
    case kSharpen: { static const int k[9] = {0, -1, 0, -1, 5, -1, 0, -1, 0}; convolve(image, r, k, 1, 0, false); return true; }
    case kEmboss: { static const int k[9] = {-1, 0, 0, 0, 0, 0, 0, 0, 1}; convolve(image, r, k, 1, 128, true); return true; }
    case kRotate: {
        QImage turned(image.size(), image.format());
        turned.fill(Qt::transparent);
        QPainter p(&turned);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.translate(image.width() / 2.0, image.height() / 2.0);
        p.rotate(-args.value);   // counter-clockwise, as headings turn
        p.translate(-image.width() / 2.0, -image.height() / 2.0);
        p.drawImage(0, 0, image);
        p.end();
        image = turned;
        return true;
    }
    case kMix: {
        // The other picture laid over this one; the value is its share in percent.
        if (!other) return true;
        const int share = std::clamp(int(std::lround(args.value)), 0, 100);
        const int w = std::min(image.width(), other->width()), h = std::min(image.height(), other->height());
        for (int y = 0; y < h; ++y) {
            auto* d = reinterpret_cast<QRgb*>(image.scanLine(y));
            const auto* s = reinterpret_cast<const QRgb*>(other->constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb a = d[x], b = s[x];
                d[x] = qRgba((qRed(a) * (100 - share) + qRed(b) * share) / 100, (qGreen(a) * (100 - share) + qGreen(b) * share) / 100,
                             (qBlue(a) * (100 - share) + qBlue(b) * share) / 100, (qAlpha(a) * (100 - share) + qAlpha(b) * share) / 100);
            }
        }
        return true;
    }
    default: return false;
    }
}

void transitionFrame(QImage& out, int code, const QImage& from, const QImage& to, double t, quint32 seed) {
    t = std::clamp(t, 0.0, 1.0);
    const int w = out.width(), h = out.height();
    paintImage(out, from);
    switch (code) {
    case kFade: case kFadeOut: {
        QPainter p(&out);
        p.setOpacity(t);
        p.drawImage(0, 0, to);
        break;
    }
    case kStripeIn: case kStripeOut: {
        // Horizontal stripes 16 pixels high; in: each grows from its top, out: from the middle.
        const int stripe = 16, shown = int(std::lround(t * stripe));
        QPainter p(&out);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (int y = 0; y < h; y += stripe) {
            const int top = code == kStripeIn ? y : y + (stripe - shown) / 2;
            p.drawImage(QRect(0, top, w, shown), to, QRect(0, top, w, shown));
        }
        break;
    }
    case kRandomSlide: {
        // Rows of 8 pixels slide in from the left, each starting at its own moment.
        QRandomGenerator rng(seed);
        QPainter p(&out);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (int y = 0; y < h; y += 8) {
            const double start = rng.bounded(0.5);
            const double k = std::clamp((t - start) / 0.5, 0.0, 1.0);
            const int shift = int(std::lround((1 - k) * w));
            p.drawImage(QRect(-shift, y, w, 8), to, QRect(0, y, w, 8));
        }
        break;
    }
    case kRandomDots: {
        // Blocks of 4 x 4 pixels turn over in a fixed random order.
        const int bw = (w + 3) / 4, bh = (h + 3) / 4, total = bw * bh;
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
    default: paintImage(out, to); break;
    }
}

}  // namespace vks::draw
