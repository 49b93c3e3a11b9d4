/*
 * Keeps the drawing state kept on the GUI object model and converts colours between the language's
 * 0x00BBGGRR form and 0xRRGGBB. Surfaces are made on first use, by the module or, for printers, by
 * the GUI layer, and are keyed by object id; those of dead objects are pruned. snapshot and
 * flattened composite a surface over its object's background, changed shows the result, and pixel
 * reads a composited colour back.
 */
#include "media/drawing.h"

#include "engine/vks.h"
#include "gui/dialogs.h"
#include "gui/gui_objects.h"

namespace vks::draw {

using gui::Kind;
using gui::ObjId;
using gui::Prop;

quint32 rgbOf(qint32 c) {
    if (c < 0) {
        // System colours: fixed values, so that a drawing is the same on every desktop.
        switch (c & 0xFF) {
        case 5: case 14: return 0xFFFFFF;
        case 6: case 7: case 8: case 18: return 0x000000;
        default: return 0xF0F0F0;
        }
    }
    // Swaps the outer bytes: 0x00332211 becomes 0x112233. colorOfRgb below does the reverse.
    return quint32(c & 0xFF) << 16 | quint32(c & 0xFF00) | quint32((c >> 16) & 0xFF);
}

qint32 colorOfRgb(quint32 rgb) { return qint32(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16); }

Drawing* Drawing::of(VKS& e) {
    gui::GuiObjects* g = gui::guiObjects(e);
    if (!g) return nullptr;
    // The state is held as a type-erased shared_ptr on GuiObjects, hence the static_cast below.
    if (!g->drawingState) g->drawingState = std::make_shared<Drawing>(*g);
    auto* d = static_cast<Drawing*>(g->drawingState.get());
    // A different main window resets the turtle and the pen widths and drops the surfaces of
    // objects that no longer exist.
    if (d->mainWindow_ != g->mainWindow()) {
        // A new run: the turtle starts afresh.
        d->mainWindow_ = g->mainWindow();
        d->penDown = true;
        d->turtleShape = true;
        d->turtlePicture = 101;
        d->widths_.clear();
        d->prune();
    }
    return d;
}

bool Drawing::hasSurfaceKind(Kind kind) {
    return kind == Kind::Window || kind == Kind::Picture || kind == Kind::Image || kind == Kind::Turtle ||
           kind == Kind::Printer;
}

QSize Drawing::innerSize(ObjId id) const {
    const gui::ObjectRecord* r = g.record(id);
    if (!r) return {};
    if (r->kind == Kind::Window) return g.backend().clientSize(id);
    if (r->kind == Kind::Printer) return gui::printerPageSize(g).toSize();
    const gui::Rect rect = g.backend().geometry(id);
    return {rect.w, rect.h};
}

quint32 Drawing::background(ObjId id) const {
    const gui::ObjectRecord* r = g.record(id);
    if (!r || r->kind == Kind::Image || r->kind == Kind::Turtle) return 0xFFFFFF;
    return rgbOf(g.backend().get(id, Prop::BackColor).toInt());
}

void Drawing::prune() {
    for (auto it = surfaces_.begin(); it != surfaces_.end();) {
        if (!g.alive(it.key())) it = surfaces_.erase(it);
        else ++it;
    }
}

Surface* Drawing::existing(ObjId id) const {
    const auto it = surfaces_.constFind(id);
    // A dead object's surface is never returned, even before prune removes it.
    return it == surfaces_.cend() || !g.alive(id) ? nullptr : it->get();
}

std::unique_ptr<Surface> Drawing::scratch() {
    const DrawModule* module = drawModule();
    return module ? std::unique_ptr<Surface>(module->createSurface()) : nullptr;
}

Surface* Drawing::surface(ObjId id) {
    const gui::ObjectRecord* r = g.record(id);
    if (!r || !hasSurfaceKind(r->kind)) return nullptr;
    Surface* s = existing(id);
    if (!s) {
        std::unique_ptr<Surface> made = r->kind == Kind::Printer ? gui::makePrinterSurface(g) : scratch();
        if (!made) return nullptr;
        // Surfaces of dead objects are dropped whenever a new one is stored, so the table does not
        // keep growing.
        prune();
        s = made.get();
        surfaces_.insert(id, std::shared_ptr<Surface>(std::move(made)));
    }
    // Every call grows the surface to the object's current inner size; a turtle keeps its own
    // size.
    if (r->kind != Kind::Turtle) s->grow(innerSize(id));
    return s;
}

std::unique_ptr<Surface> Drawing::snapshot(ObjId id) {
    Surface* s = surface(id);
    std::unique_ptr<Surface> copy = scratch();
    if (!s || !copy) return nullptr;
    QSize size = s->size();
    const gui::ObjectRecord* r = g.record(id);
    // Turtles and images are copied at their surface size; other objects at their inner size, at
    // least 1×1.
    if (r && r->kind != Kind::Turtle && r->kind != Kind::Image) size = innerSize(id).expandedTo(QSize(1, 1));
    copy->resize(size);
    copy->box(0, 0, size.width(), size.height(), background(id), 1, true);
    copy->paint(*s, 0, 0, -1, -1);
    return copy;
}

Surface* Drawing::flattened(ObjId id) {
    Surface* s = surface(id);
    // A printer surface is returned as it is, and so is any surface when no scratch surface can be
    // made.
    if (!s || g.record(id)->kind == Kind::Printer) return s;
    std::unique_ptr<Surface> flat = scratch();
    if (!flat) return s;
    const QSize size = s->size();
    flat->resize(size);
    flat->box(0, 0, size.width(), size.height(), background(id), 1, true);
    flat->paint(*s, 0, 0, -1, -1);
    s->clear();
    // The surface is redrawn in place from the opaque copy, so its transparent areas now show the
    // background.
    s->paint(*flat, 0, 0, -1, -1);
    return s;
}

void Drawing::changed(ObjId id) {
    Surface* s = existing(id);
    if (!s || !s->image()) return;
    g.backend().showSurface(id, s->image());
    // The main window appears with the first drawing on it, as with the first control.
    const gui::ObjectRecord* r = g.record(id);
    const ObjId main = g.mainWindow();
    // Turtles never make the main window appear.
    if (r && r->kind != Kind::Turtle && r->window == main && !g.backend().get(main, Prop::Visible).toBool())
        g.backend().set(main, Prop::Visible, true);
}

qint32 Drawing::pixel(ObjId id, int x, int y) {
    Surface* s = existing(id);
    if (!s) return g.backend().pixel(id, x, y);
    const QSize inner = innerSize(id);
    // Points inside the object but beyond the surface read as 0 from the surface, so they come out
    // as the background.
    if (x < 0 || y < 0 || x >= std::max(inner.width(), s->size().width()) || y >= std::max(inner.height(), s->size().height()))
        return 0;
    // The drawing over the background, as it is shown and saved.
    const quint32 argb = s->pixel(x, y), bg = background(id);
    const quint32 a = argb >> 24;
    quint32 out = 0;
    for (int shift : {0, 8, 16})
        out |= (((argb >> shift) & 0xFF) * a + ((bg >> shift) & 0xFF) * (255 - a)) / 255 << shift;
    return colorOfRgb(out);
}

}  // namespace vks::draw
