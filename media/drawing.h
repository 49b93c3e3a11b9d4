// The drawing group's state in the core: one surface per window, picture box,
// image and turtle (made when first drawn on), the pen of each target, and
// the turtle. The surfaces themselves come from the drawing module.
#pragma once
#include <QHash>
#include <QPointF>
#include <QSize>
#include <memory>

#include "gui/backend.h"
#include "media/surface.h"

namespace vks {
class VKS;
namespace gui {
class GuiObjects;
}
}  // namespace vks

namespace vks::draw {

// A language colour (0x00BBGGRR, system colours with the top bit set) as 0xRRGGBB.
quint32 rgbOf(qint32 color);
// 0xRRGGBB back to a language colour.
qint32 colorOfRgb(quint32 rgb);

class Drawing {
public:
    explicit Drawing(gui::GuiObjects& objects) : g(objects) {}
    // The state of the engine's object model; null when it has none.
    static Drawing* of(VKS& e);

    gui::GuiObjects& g;

    static bool hasSurfaceKind(gui::Kind kind);
    // The object's surface, made (and the module opened) when needed and
    // grown to the object's inner size; null when the object cannot hold one
    // or the module cannot be opened.
    Surface* surface(gui::ObjId id);
    Surface* existing(gui::ObjId id) const;
    // A fresh surface of no object (copies, scratch pictures).
    std::unique_ptr<Surface> scratch();
    // Shows what was drawn (unless the window's painting is locked).
    void changed(gui::ObjId id);
    QSize innerSize(gui::ObjId id) const;
    quint32 background(gui::ObjId id) const;
    // The object's surface made opaque: the background shows where nothing is drawn.
    Surface* flattened(gui::ObjId id);
    // A copy of what the object shows (its inner area over its background).
    std::unique_ptr<Surface> snapshot(gui::ObjId id);
    // A point's colour: the drawing, or the object's background where nothing is drawn.
    qint32 pixel(gui::ObjId id, int x, int y);

    double width(gui::ObjId id) const { return widths_.value(id, 1.0); }
    void setWidth(gui::ObjId id, double w) { widths_.insert(id, w); }

    bool penDown = true;
    bool turtleShape = true;
    int turtlePicture = 101;   // 101 upright, 2000 + n turned clockwise by n degrees

private:
    void prune();
    QHash<gui::ObjId, std::shared_ptr<Surface>> surfaces_;
    QHash<gui::ObjId, double> widths_;
    gui::ObjId mainWindow_ = 0;
    friend struct DrawingAccess;
};

}  // namespace vks::draw

namespace vks::draw {

// The object's picture (絵) was set: the surface takes it too, so that what is
// drawn, read back and saved starts from it. Failures are left to the object's own loader.
void pictureAssigned(VKS& e, gui::ObjId id, const QString& reference);
// 保存 of a window, picture box or image: PNG for ".png", JPEG for ".jpg" and
// ".jpeg", a bitmap for any other name. The old file stays when writing fails.
bool saveDrawing(VKS& e, gui::ObjId id, const QString& nativePath);

}  // namespace vks::draw
