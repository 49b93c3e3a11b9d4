// The drawing surface on a QImage, and the module's entry point.
#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <vector>

#include "media/draw/effects.h"
#include "media/draw/text_render.h"
#include "media/surface.h"

namespace vks::draw {
namespace {

// The direct pixel access in dot, flood, blit, pixel and the effects reads each pixel as one QRgb,
// and it depends on this format.
constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;
// The largest picture read from a file, in bytes of pixels (4 a pixel).
constexpr qint64 kLargestPictureBytes = qint64(512) << 20;

// Forces alpha to 255, so every colour handed to QPainter is opaque and the top byte of rgb is
// ignored.
QColor colorOf(quint32 rgb) { return QColor(QRgb(rgb | 0xFF000000u)); }

// Surface on one QImage that starts null. Drawing has no visible effect until resize or grow gives
// it a size, load or loadData replaces it, or makeTurtle draws one.
class ImageSurface final : public Surface {
public:
    QSize size() const override { return image_.size(); }

    // Only enlarges, one dimension at a time: a 100×50 image asked for 80×60 becomes 100×60 and
    // keeps what was drawn.
    void grow(QSize wanted) override {
        const QSize s = image_.size().expandedTo(wanted);
        if (s != image_.size()) resize(s);
    }

    // Negative sizes are clamped to zero. Source composition copies the old pixels to the top left
    // with their alpha unchanged. Growing adds transparent area and shrinking crops. A zero size
    // leaves a null image and drops the drawing.
    void resize(QSize s) override {
        s = s.expandedTo(QSize(0, 0));
        QImage next(s, kFormat);
        next.fill(Qt::transparent);
        if (!image_.isNull() && !next.isNull()) {
            QPainter p(&next);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, image_);
        }
        image_ = next;
    }

    void clear() override { image_.fill(Qt::transparent); }

    void line(double x1, double y1, double x2, double y2, quint32 rgb, double width) override {
        if (image_.isNull()) return;
        QPainter p(&image_);
        p.setPen(pen(rgb, width));
        p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    }

    // One is taken off the width and the height because a one-pixel outline of a QRectF covers one
    // pixel more than its size, so the ellipse spans exactly w by h pixels. normalized accepts
    // negative sizes.
    void ellipse(double x, double y, double w, double h, quint32 rgb, double width, bool filled) override {
        if (image_.isNull()) return;
        QPainter p(&image_);
        p.setPen(pen(rgb, width));
        if (filled) p.setBrush(colorOf(rgb));
        p.drawEllipse(QRectF(x, y, w - 1, h - 1).normalized());
    }

    void box(double x1, double y1, double x2, double y2, quint32 rgb, double width, bool filled) override {
        const QRectF r = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
        if (image_.isNull()) return;
        QPainter p(&image_);
        // Filled boxes are whole pixels: the corner is floored and the size rounded. From (0.5,
        // 0.5) to (10.2, 4.0) gives width 9.7 and height 3.5, so 10×4 pixels at (0, 0).
        if (filled) {
            p.fillRect(QRect(int(std::floor(r.x())), int(std::floor(r.y())), int(std::lround(r.width())), int(std::lround(r.height()))),
                       colorOf(rgb));
            return;
        }
        p.setPen(pen(rgb, width));
        // Shrunk by one for the same reason as the ellipse, so the frame covers exactly the box's
        // pixels.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }

    void dot(double x, double y, quint32 rgb, double width) override {
        const int px = int(std::lround(x)), py = int(std::lround(y));
        // At width 1 or less the rounded point is written straight into the pixel, opaque and
        // unblended, and it is dropped when outside the image. Wider dots are discs of that
        // diameter.
        if (width <= 1) {
            if (image_.rect().contains(px, py)) reinterpret_cast<QRgb*>(image_.scanLine(py))[px] = rgb | 0xFF000000u;
            return;
        }
        if (image_.isNull()) return;
        QPainter p(&image_);
        p.setPen(Qt::NoPen);
        p.setBrush(colorOf(rgb));
        p.drawEllipse(QPointF(px, py), width / 2, width / 2);
    }

    QPointF text(double x, double y, const QString& t, quint32 rgb, const TextStyle& style) override {
        // The colour is made opaque, as for every other drawing call.
        return drawText(image_, x, y, t, rgb | 0xFF000000u, style);
    }

    // Fills the four-connected region whose pixels exactly equal the start pixel, alpha included.
    // A start outside the image changes nothing.
    void flood(int x, int y, quint32 rgb) override {
        if (!image_.rect().contains(x, y)) return;
        const int w = image_.width(), h = image_.height();
        auto* bits = reinterpret_cast<QRgb*>(image_.bits());
        const qsizetype stride = image_.bytesPerLine() / 4;
        const QRgb old = bits[y * stride + x], fill = rgb | 0xFF000000u;
        // Without this check, the filled pixels would still match old and the loop would never
        // end.
        if (old == fill) return;
        // Scanline fill with an explicit stack of seeds, four-connected.
        std::vector<QPoint> seeds{QPoint(x, y)};
        while (!seeds.empty()) {
            const QPoint s = seeds.back();
            seeds.pop_back();
            QRgb* row = bits + s.y() * stride;
            // A seed may already have been filled by a run that reached it after it was pushed;
            // such a seed is skipped.
            if (row[s.x()] != old) continue;
            int left = s.x(), right = s.x();
            while (left > 0 && row[left - 1] == old) --left;
            while (right < w - 1 && row[right + 1] == old) ++right;
            // The seed is widened left and right over the old colour, and the whole run is filled
            // at once.
            std::fill(row + left, row + right + 1, fill);
            for (int ny : {s.y() - 1, s.y() + 1}) {
                if (ny < 0 || ny >= h) continue;
                const QRgb* next = bits + ny * stride;
                bool inRun = false;
                // Only the first pixel of each matching run above and below is pushed. For a span
                // 0..9 where columns 2–4 and 7–9 match, seeds go in at 2 and 7, and those runs are
                // later widened past left and right.
                for (int nx = left; nx <= right; ++nx) {
                    const bool match = next[nx] == old;
                    if (match && !inRun) seeds.emplace_back(nx, ny);
                    inRun = match;
                }
            }
        }
    }

    // A negative w or h paints the source at its own size, and a zero w or h paints nothing.
    // Otherwise the source is stretched to w×h with nearest-pixel sampling, since smoothing is
    // off.
    void paint(const Surface& source, double x, double y, double w, double h) override {
        const QImage* src = source.image();
        if (!src || src->isNull()) return;
        if (image_.isNull()) return;
        QPainter p(&image_);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        if (w < 0 || h < 0) p.drawImage(QPointF(x, y), *src);
        else if (w > 0 && h > 0) p.drawImage(QRectF(x, y, w, h), *src);   // scaled as it is painted, never copied at size
    }

    // Copies a source rectangle with a raster operation. Parts of from outside the source stay
    // transparent in part and are skipped. Each destination pixel in to, clipped to this image,
    // takes the nearest part pixel.
    void blit(const Surface& source, QRect from, QRect to, quint32 rop, quint32 pattern, quint32 transparent) override {
        const QImage* src = source.image();
        if (!src || from.isEmpty() || to.isEmpty()) return;
        // The source area as the destination will take it: cut out, then scaled when the sizes differ.
        const QRect fromInside = from.intersected(src->rect());
        if (fromInside.isEmpty()) return;
        QImage part(from.size(), kFormat);
        part.fill(Qt::transparent);
        {
            QPainter p(&part);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(fromInside.topLeft() - from.topLeft(), *src, fromInside);
        }
        const QRect clipped = to.intersected(image_.rect());
        if (clipped.isEmpty()) return;
        // From 10 wide into 20 wide gives sx 0.5, so destination column to.left() + 7 reads part
        // column 3. The min() calls keep rounding inside part at the far edge.
        const double sx = double(from.width()) / to.width(), sy = double(from.height()) / to.height();
        // Bits 16 to 23 of rop form an eight-entry truth table indexed by pattern (bit 2), source
        // (bit 1) and destination (bit 0).
        const quint32 table = (rop >> 16) & 0xFF;
        const quint32 p = pattern & 0xFFFFFF;
        for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
            const int py = std::min(part.height() - 1, int((y - to.top()) * sy));
            const auto* in = reinterpret_cast<const QRgb*>(part.constScanLine(py));
            auto* out = reinterpret_cast<QRgb*>(image_.scanLine(y));
            for (int x = clipped.left(); x <= clipped.right(); ++x) {
                const QRgb sp = in[std::min(part.width() - 1, int((x - to.left()) * sx))];
                // Fully transparent source pixels, and those whose colour equals transparent,
                // leave the destination unchanged.
                if (qAlpha(sp) == 0) continue;
                const quint32 sc = qUnpremultiply(sp) & 0xFFFFFF;
                if (sc == transparent) continue;
                // A transparent destination counts as white, and the result is always written
                // opaque.
                const quint32 d = qAlpha(out[x]) ? qUnpremultiply(out[x]) & 0xFFFFFF : 0xFFFFFF;
                quint32 r = 0;
                // Each set entry adds the bits where the three inputs match its index. Table 0xCC
                // sets entries 2, 3, 6 and 7, all of which have the source bit, so r is the source
                // colour.
                for (int i = 0; i < 8; ++i) {
                    if (!(table >> i & 1)) continue;
                    r |= ((i & 4) ? p : ~p) & ((i & 2) ? sc : ~sc) & ((i & 1) ? d : ~d);
                }
                out[x] = (r & 0xFFFFFF) | 0xFF000000u;
            }
        }
    }

    // Returns unpremultiplied ARGB, or 0 for points outside the image (always 0 on a null image).
    quint32 pixel(int x, int y) const override {
        if (!image_.rect().contains(x, y)) return 0;
        return qUnpremultiply(reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x]);
    }

    bool load(const QString& path, int iconSize, QString* reason) override {
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        QImage picture;
        // Picks the image whose width is nearest iconSize, with ties keeping the earlier one. If a
        // jump fails partway, the best so far is kept, and index 0 is used when none was checked.
        if (iconSize > 0 && reader.imageCount() > 1) {
            // An icon file holds several sizes: the one asked for, else the nearest.
            int best = -1, bestDiff = 1 << 30;
            for (int i = 0; i < reader.imageCount(); ++i) {
                if (!reader.jumpToImage(i)) break;
                const int diff = std::abs(reader.size().width() - iconSize);
                if (diff < bestDiff) {
                    best = i;
                    bestDiff = diff;
                }
            }
            reader.jumpToImage(std::max(best, 0));
        }
        // A picture too large to hold is refused before any of it is read.
        if (const QSize size = reader.size();
            size.isValid() && qint64(size.width()) * size.height() * 4 > kLargestPictureBytes) {
            // A 20000×20000 picture needs 1.6e9 bytes, more than 512 MiB, so it is refused. An
            // unknown size is invalid and is let through to the read.
            if (reason) *reason = QStringLiteral("絵が大きすぎて読めません（%1×%2）。").arg(size.width()).arg(size.height());
            return false;
        }
        if (!reader.read(&picture)) {
            // A failed read reports the reader's own message.
            if (reason) *reason = reader.errorString();
            return false;
        }
        // Icons are forced square at iconSize, ignoring the aspect ratio, with smooth scaling.
        if (iconSize > 0 && picture.size() != QSize(iconSize, iconSize))
            picture = picture.scaled(iconSize, iconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image_ = picture.convertToFormat(kFormat);
        return true;
    }

    bool loadData(const QByteArray& bytes, int size, QString* reason) override {
        // The format is taken from the bytes. A size above 0 forces a square of that size, as in
        // load.
        QImage picture = QImage::fromData(bytes);
        if (picture.isNull()) {
            if (reason) *reason = QStringLiteral("絵を読めません。");
            return false;
        }
        if (size > 0 && picture.size() != QSize(size, size))
            picture = picture.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image_ = picture.convertToFormat(kFormat);
        return true;
    }

    // A background up to 0xFFFFFF flattens the image onto that colour and drops alpha; a larger
    // value such as 0xFFFFFFFF keeps alpha. Quality and progressive apply only to "jpeg". A failed
    // write returns an empty array.
    QByteArray encode(const char* format, quint32 background, int quality, bool progressive) const override {
        QImage flat = image_;
        if (background <= 0xFFFFFF) {
            flat = QImage(image_.size(), QImage::Format_RGB32);
            flat.fill(colorOf(background));
            QPainter p(&flat);
            p.drawImage(0, 0, image_);
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        if (qstrcmp(format, "jpeg") == 0) {
            writer.setQuality(quality);
            writer.setProgressiveScanWrite(progressive);
        }
        if (!writer.write(flat)) return {};
        return bytes;
    }

    // Replaces the image with a 32×32 antialiased turtle turned turn degrees about its centre (16,
    // 16). The shell is drawn last, over the head, legs and tail.
    void makeTurtle(double turn) override {
        image_ = QImage(32, 32, kFormat);
        image_.fill(Qt::transparent);
        QPainter p(&image_);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(16, 16);
        p.rotate(turn);
        p.translate(-16, -16);
        const QColor shell(40, 90, 200), skin(90, 150, 230);
        p.setPen(Qt::NoPen);
        p.setBrush(skin);
        p.drawEllipse(QRectF(12.8, 0.6, 6.4, 7.7));     // head
        for (double y : {9.0, 21.1}) {
            p.drawEllipse(QRectF(4.5, y, 5.8, 4.5));     // legs
            p.drawEllipse(QRectF(21.8, y, 5.8, 4.5));
        }
        p.drawEllipse(QRectF(14.7, 26.9, 2.6, 4.5));    // tail
        p.setBrush(shell);
        p.drawEllipse(QRectF(7.7, 7.0, 16.6, 19.8));    // shell
    }

    bool effect(const EffectArgs& args) override { return applyEffect(image_, args); }

    bool pixels(Pixels* out) override {
        // The image is converted first, so callers can always read the rows as kFormat.
        if (image_.format() != kFormat) image_ = image_.convertToFormat(kFormat);
        *out = Pixels{};
        if (image_.isNull()) return true;
        // The pointer stays valid only until image_ is reassigned, which resize, load, loadData
        // and makeTurtle do.
        out->bits = image_.bits();   // detaches: the pixels are this surface's own
        out->width = image_.width();
        out->height = image_.height();
        out->bytesPerLine = image_.bytesPerLine();
        return true;
    }

    // Never null; it points at this surface's image, which may itself be null.
    const QImage* image() const override { return &image_; }

private:
    // Pens as the pixels want them: one pixel wide for widths up to 1, round
    // ends beyond; never smoothed, so that fills find closed outlines.
    static QPen pen(quint32 rgb, double width) {
        // Width 0 is Qt's cosmetic pen, one pixel wide whatever the transform.
        QPen p(colorOf(rgb));
        if (width > 1) {
            p.setWidthF(width);
            p.setCapStyle(Qt::RoundCap);
            p.setJoinStyle(Qt::RoundJoin);
        } else {
            p.setWidth(0);
        }
        return p;
    }

    QImage image_;
};

// The caller owns the new surface.
Surface* createSurface() { return new ImageSurface; }

}  // namespace
}  // namespace vks::draw

// Sets Qt's reader allocation limit once per process, then returns a static module whose
// createSurface makes ImageSurface objects. The extern "C" linkage keeps the name unmangled, so it
// can be looked up as a symbol.
extern "C" const vks::draw::DrawModule* vakusuDrawModule() {
    // Qt refuses pictures above 128 MB by default: a photo of a current camera or
    // a page scanned at 600 dpi is larger. The limit still stops a small file that
    // claims a picture of gigabytes.
    static const bool limited = [] {
        // The limit is in megabytes: 512 MiB shifted right by 20 gives 512.
        QImageReader::setAllocationLimit(int(vks::draw::kLargestPictureBytes >> 20));
        return true;
    }();
    (void)limited;
    static const vks::draw::DrawModule module{&vks::draw::createSurface};
    return &module;
}
