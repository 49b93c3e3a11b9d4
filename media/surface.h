// A drawing surface: the picture and drawing of a window, picture box, image
// or turtle, kept as an image. The drawing code (Qt Gui) lives in a module
// that is opened when a script first draws or loads a picture; the rest of
// the program sees only this interface, in Qt Core types. Colours are 0xRRGGBB.
#pragma once
#include <QByteArray>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QImage;

namespace vks::draw {

struct TextStyle {
    QString family;
    double size = 9;   // points
    bool bold = false, italic = false, underline = false, strike = false;
};

// The turns and flips and the colour inversion of a surface's pixels.
struct EffectArgs {
    int code = 0;        // the command code (606 .. 609)
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;  // the region of the inversion; x2 < 0: the whole picture
};

class Surface {
public:
    virtual ~Surface() = default;
    virtual QSize size() const = 0;
    // Makes the surface at least this big; what is drawn stays.
    virtual void grow(QSize size) = 0;
    virtual void resize(QSize size) = 0;
    // Empties it: every pixel transparent (the object's background shows).
    virtual void clear() = 0;

    virtual void line(double x1, double y1, double x2, double y2, quint32 rgb, double width) = 0;
    virtual void ellipse(double x, double y, double w, double h, quint32 rgb, double width, bool filled) = 0;
    virtual void box(double x1, double y1, double x2, double y2, quint32 rgb, double width, bool filled) = 0;
    virtual void dot(double x, double y, quint32 rgb, double width) = 0;
    // Writes text (lines split at line breaks) with its top left at (x, y);
    // returns where the pen is left: after the text on a single line, at x
    // below the last line otherwise.
    virtual QPointF text(double x, double y, const QString& text, quint32 rgb, const TextStyle& style) = 0;
    // Fills the area of the colour found at (x, y) that touches it.
    virtual void flood(int x, int y, quint32 rgb) = 0;
    // Paints another surface's picture in the rectangle (size: its own when w, h < 0).
    virtual void paint(const Surface& source, double x, double y, double w, double h) = 0;
    // Copies the source area onto the destination area (stretched when the
    // sizes differ) with a raster operation: bits 16-23 of `rop` give the
    // result for each combination of pattern (`pattern`), source and destination.
    // Pixels of the source of colour `transparent` (0xRRGGBB; none when above
    // 0xFFFFFF) are left out.
    virtual void blit(const Surface& source, QRect from, QRect to, quint32 rop, quint32 pattern, quint32 transparent) = 0;
    // 0xAARRGGBB of a pixel; 0 outside.
    virtual quint32 pixel(int x, int y) const = 0;

    // Picture files. load: false with *reason (the reader's words) when the
    // file is no picture it can read. encode: the picture over `background`
    // as PNG, JPEG or BMP bytes (format "png", "jpeg", "bmp"; a background above
    // 0xFFFFFF keeps the transparency); empty on failure.
    virtual bool load(const QString& path, int iconSize, QString* reason) = 0;
    virtual QByteArray encode(const char* format, quint32 background, int quality, bool progressive) const = 0;
    // A picture from the bytes of a picture file (an icon taken out of a
    // program file), scaled to size x size when size > 0.
    virtual bool loadData(const QByteArray& bytes, int size, QString* reason) = 0;

    // The standard turtle, turned to a heading (degrees counter-clockwise, 90 up).
    virtual void makeTurtle(double heading) = 0;
    // Turns, flips and the colour inversion; false when the code is not one.
    virtual bool effect(const EffectArgs& args) = 0;
    // The pixels themselves, to be changed in place: 32-bit 0xAARRGGBB words,
    // alpha premultiplied, row 0 first. Valid until the surface is next
    // changed through this interface. False when the surface has none.
    struct Pixels {
        uchar* bits = nullptr;
        int width = 0, height = 0;
        qsizetype bytesPerLine = 0;
    };
    virtual bool pixels(Pixels* out) = 0;

    // The image itself, for the window front end to show.
    virtual const QImage* image() const = 0;
};

struct DrawModule {
    Surface* (*createSurface)();
};

// The drawing module, opened on first use; null (with *error) when it cannot be.
const DrawModule* drawModule(QString* error = nullptr);
// How the program opens it; set by the program before a run.
extern const DrawModule* (*drawModuleLoader)(QString* error);

}  // namespace vks::draw
