/*
 * Helpers the drawing commands share for reading their arguments and loading pictures. Argument
 * text becomes numbers or a point, positionOf turns that into pen coordinates, and placeTurtle
 * stores them as the draw target's pen while carrying the turtle along when it stands on that
 * target. loadPicture checks the reference and then loads a program's icon, an .ico file or any
 * other picture, reporting the message that fits each failure.
 */
#include "commands/drawing_common.h"

#include <QFileInfo>
#include <cmath>

#include "engine/vks.h"
#include "gui/gui_objects.h"
#include "gui/picture_ref.h"
#include "gui/program_icons.h"
#include "language/numbers.h"
#include "media/drawing.h"

namespace vks {

// Missing parts stay 0 and extra parts are ignored. For example, "10，20，30" with n = 2 gives 10
// and 20, and "5" gives 5 and 0.
QList<double> numbers(VKS& e, const QString& text, int n) {
    QList<double> out(n, 0.0);
    if (trimLine(text).isEmpty()) return out;
    const QStringList parts = e.splitFuncArgs(text, true);
    for (int i = 0; i < n && i < parts.size(); ++i) out[i] = toNumber(parts[i]);
    return out;
}

QPointF positionOf(VKS& e, draw::Drawing& d, const QString& text) {
    // The word is checked both as written and after evaluation, so a variable holding 中央 also
    // centres. A 401 × 300 inner size gives 200.5, 150.
    if (trimLine(text) == u"中央" || e.evalArg(text) == u"中央") {
        const QSize inner = d.innerSize(d.g.drawTarget());
        return {inner.width() / 2.0, inner.height() / 2.0};
    }
    const QList<double> v = numbers(e, text, 2);
    return {v[0], v[1]};
}

void placeTurtle(VKS& e, draw::Drawing& d, double x, double y) {
    const gui::ObjId target = d.g.drawTarget();
    gui::ObjectRecord* r = d.g.record(target);
    if (!r) return;
    r->drawX = x;
    r->drawY = y;
    const gui::ObjId turtle = d.g.currentTurtle();
    const gui::ObjectRecord* t = d.g.record(turtle);
    // The turtle follows only when it stands on the target: the target is its container, or it has
    // no container and the target is its window. A window target also matches when it is both.
    if (t && (t->container == target || (t->container == 0 && t->window == target) ||
              (r->kind == gui::Kind::Window && t->window == target && t->container == target))) {
        const gui::Rect g = d.g.backend().geometry(turtle);
        // The turtle is centred on the point, with floor rounding. A 32 × 32 turtle at 100.5, 100
        // goes to 84, 84.
        d.g.backend().setGeometry(turtle, gui::Rect{int(std::floor(x - g.w / 2.0)), int(std::floor(y - g.h / 2.0)), g.w, g.h});
    }
    // Events run even when no turtle was moved.
    d.g.backend().processEvents();
    (void)e;
}

void setPosition(VKS& e, draw::Drawing& d, const QString& text) {
    const QPointF p = positionOf(e, d, text);
    placeTurtle(e, d, p.x(), p.y());
}

// An icon of a program file: 32 x 32 (16 x 16 with 小); a number the file
// has no icon for gives an empty square.
bool loadProgramIcon(VKS& e, draw::Surface& surface, const gui::PictureRef& ref) {
    // Any icon size other than 16 gives 32.
    const int size = ref.iconSize == 16 ? 16 : 32;
    QByteArray ico;
    // A negative icon number is taken as 0.
    switch (gui::programIcon(ref.path, std::max(ref.number, 0), size, &ico)) {
    case gui::IconResult::NotReadable:
        e.reportError(201, Icon::Error, ref.path);
        return false;
    case gui::IconResult::NoSuchIcon:
        // The surface is sized to nothing and then to the icon size.
        surface.resize(QSize(0, 0));
        surface.resize(QSize(size, size));
        return true;
    case gui::IconResult::Found: break;
    }
    QString reason;
    if (surface.loadData(ico, size, &reason)) return true;
    e.reportError(999, Icon::Warning, reason);
    return false;
}

bool loadPicture(VKS& e, draw::Surface& surface, const QString& reference) {
    const gui::PictureRef ref = gui::parsePictureRef(reference);
    // The path "0" gives message 204 with no text, before any file check.
    if (ref.path == u"0") {
        e.reportError(204, Icon::Warning, QString());
        return false;
    }
    const QFileInfo info(ref.path);
    // An empty path, a missing path or a folder reports the whole reference as written, not only
    // its path.
    if (ref.path.isEmpty() || !info.exists() || info.isDir()) {
        e.reportError(201, Icon::Error, reference);
        return false;
    }
    const QString lower = ref.path.toLower();
    QString reason;
    // Program files go to icon extraction before the extension is looked at.
    if (gui::isProgramFile(ref.path)) return loadProgramIcon(e, surface, ref);
    const bool icon = lower.endsWith(QStringLiteral(".ico"));
    // Only .ico files get the requested icon size. Every other picture is loaded with 0.
    if (surface.load(ref.path, icon ? ref.iconSize : 0, &reason)) return true;
    // A file named .png that is no PNG loads nothing and says nothing.
    if (lower.endsWith(QStringLiteral(".png"))) return false;
    e.reportError(999, Icon::Warning, reason);
    return false;
}

}  // namespace vks
