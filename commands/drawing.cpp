// Drawing on the drawing target: 線, 円, 四角形, 書け, スタンプ, 大きくスタンプ,
// 点, 塗れ, and クリア (of the drawing, the random numbers, the last error or an object).
#include <QRect>
#include <cmath>

#include "commands/drawing_common.h"
#include "engine/vks.h"
#include "gui/control_items.h"
#include "gui/gui_objects.h"
#include "language/colors.h"
#include "language/numbers.h"
#include "media/drawing.h"
#include "platform/clock.h"

namespace vks {
namespace {

using draw::Drawing;
using gui::Kind;
using gui::ObjId;
using gui::Prop;

// The pen position lives in the target's record (drawX, drawY), so every command starts where the
// last one left it. The object converts to true only when both record and surface were found.
struct Target {
    Drawing* d = nullptr;
    ObjId id = 0;
    gui::ObjectRecord* r = nullptr;
    draw::Surface* s = nullptr;
    explicit operator bool() const { return s && r; }
    QPointF pen() const { return {r->drawX, r->drawY}; }
    void setPen(QPointF p) {
        r->drawX = p.x();
        r->drawY = p.y();
    }
    // The colour is read from the settings on each call, so a colour stored earlier by 書け or 点
    // applies here.
    quint32 color(VKS& e) const { return draw::rgbOf(e.settings().penColor); }
    double width() const { return d->width(id); }
};

// Each missing link leaves the later fields null. The caller's bool test then fails and the
// command draws nothing, with no message.
Target target(VKS& e) {
    Target t;
    t.d = Drawing::of(e);
    if (!t.d) return t;
    t.id = t.d->g.drawTarget();
    t.r = t.d->g.record(t.id);
    t.s = t.r ? t.d->surface(t.id) : nullptr;
    return t;
}

// Moves the pen to the "から" point when one is given.
void penFrom(VKS& e, Target& t, const QString& from) {
    // Without a "から" point the pen stays where the previous command left it.
    if (trimLine(from).isEmpty()) return;
    const QList<double> v = numbers(e, from, 2);
    t.setPen({v[0], v[1]});
}

// Only the exact stem 塗りつぶ fills. Any other "して" text draws an outline.
bool filled(const QString& how) { return how == u"塗りつぶ"; }

// 100，50で円 / 10，10から…で円 / …で塗りつぶして円
void commandEllipse(Call& c) {
    VKS& e = c.engine;
    QString with = QStringLiteral("で"), from = QStringLiteral("から"), how = QStringLiteral("して");
    extractArgs(c.statement, {&with, &from, &how});
    Target t = target(e);
    if (!t) return;
    const QList<double> size = numbers(e, with, 2);
    penFrom(e, t, from);
    const QPointF p = t.pen();
    // Sizes are truncated toward zero, so 100.7，-3.9 draws with 100 and -3. The circle leaves the
    // pen where it was.
    t.s->ellipse(p.x(), p.y(), std::trunc(size[0]), std::trunc(size[1]), t.color(e), t.width(), filled(how));
    t.d->changed(t.id);
}
VKS_COMMAND(105, commandEllipse);

// 200，100で線 / 10，10から200，100で線
void commandLine(Call& c) {
    VKS& e = c.engine;
    QString with = QStringLiteral("で"), from = QStringLiteral("から");
    extractArgs(c.statement, {&with, &from});
    Target t = target(e);
    if (!t) return;
    penFrom(e, t, from);
    const QList<double> end = numbers(e, with, 2);
    const QPointF p = t.pen();
    t.s->line(p.x(), p.y(), end[0], end[1], t.color(e), t.width());
    // The line moves the pen to its end, so 10，10から200，100で線 followed by 300，100で線 draws two
    // joined segments.
    t.setPen({end[0], end[1]});
    t.d->changed(t.id);
}
VKS_COMMAND(106, commandLine);

// 100，50で四角形 / 10，10から100，50で四角形 / …で塗りつぶして四角形 / 200，150へ四角形
void commandBox(Call& c) {
    VKS& e = c.engine;
    QString with = QStringLiteral("で"), from = QStringLiteral("から"), how = QStringLiteral("して");
    extractArgs(c.statement, {&with, &from, &how});
    Target t = target(e);
    if (!t) return;
    penFrom(e, t, from);
    const QPointF p = t.pen();
    QPointF corner;
    // A "へ" point is the absolute far corner. A "で" size is taken from the pen instead: pen 10，10
    // with 100，50 gives corner 110，60, where the pen then stays.
    if (!trimLine(c.statement.arg2).isEmpty()) {
        const QList<double> v = numbers(e, c.statement.arg2, 2);
        corner = {v[0], v[1]};
    } else {
        const QList<double> v = numbers(e, with, 2);
        corner = p + QPointF(v[0], v[1]);
    }
    t.s->box(p.x(), p.y(), corner.x(), corner.y(), t.color(e), t.width(), filled(how));
    t.setPen(corner);
    t.d->changed(t.id);
}
VKS_COMMAND(107, commandBox);

// 「文字」を書く / 「文字」を赤で10，10へ書く
void commandWrite(Call& c) {
    VKS& e = c.engine;
    QString with = QStringLiteral("で");
    extractArgs(c.statement, {&with});
    const QString text = e.evalArg(c.statement.arg1);
    Target t = target(e);
    if (!t) return;
    // A colour given with で is stored in the settings and stays for later commands.
    if (!trimLine(with).isEmpty()) e.settings().penColor = colorOf(e, with);
    if (!trimLine(c.statement.arg2).isEmpty()) setPosition(e, *t.d, c.statement.arg2);
    // setPosition lets pending events run, so the record is looked up again and nothing is drawn
    // if it is gone.
    t.r = t.d->g.record(t.id);
    if (!t.r) return;
    draw::TextStyle style;
    gui::Backend& b = t.d->g.backend();
    style.family = b.get(t.id, Prop::FontName).toString();
    const double size = b.get(t.id, Prop::FontSize).toDouble();
    // A font size of 0 or less keeps the style's own size.
    if (size > 0) style.size = size;
    style.bold = b.get(t.id, Prop::Bold).toBool();
    style.italic = b.get(t.id, Prop::Italic).toBool();
    style.underline = b.get(t.id, Prop::Underline).toBool();
    style.strike = b.get(t.id, Prop::Strike).toBool();
    const QPointF p = t.pen();
    // The surface returns the point after the text, and the pen moves there.
    t.setPen(t.s->text(p.x(), p.y(), text, t.color(e), style));
    t.d->changed(t.id);
    b.processEvents();
}
VKS_COMMAND(108, commandWrite);

// The turtle's picture as it is shown (the upright turtle until it turned).
draw::Surface* turtlePicture(Drawing& d) {
    const ObjId turtle = d.g.currentTurtle();
    if (!turtle) return nullptr;
    draw::Surface* s = d.surface(turtle);
    // A turtle surface with no size yet gets the upright turtle drawn first.
    if (s && s->size().isEmpty()) s->makeTurtle(0);
    return s;
}

void stamp(Call& c, double fx, double fy, bool scaled) {
    VKS& e = c.engine;
    Target t = target(e);
    if (!t) return;
    draw::Surface* picture = turtlePicture(*t.d);
    if (!picture) return;
    const QSize size = picture->size();
    QPointF at;
    if (!trimLine(c.statement.arg2).isEmpty()) {
        const QList<double> v = numbers(e, c.statement.arg2, 2);
        at = {v[0], v[1]};
    } else {
        // Without a position the picture is centred on the pen: 32 × 32 at 100，100 is painted from
        // 84，84. Stamping never moves the pen.
        at = t.pen() - QPointF(size.width() / 2.0, size.height() / 2.0);
    }
    // Factors multiply the picture's size, so 2，3 on 32 × 32 paints 64 × 96. The unscaled form
    // passes -1, -1.
    if (scaled) t.s->paint(*picture, at.x(), at.y(), fx * size.width(), fy * size.height());
    else t.s->paint(*picture, at.x(), at.y(), -1, -1);
    t.d->changed(t.id);
}

void commandStamp(Call& c) { stamp(c, 1, 1, false); }
VKS_COMMAND(109, commandStamp);

// 2，3で大きくスタンプ: scaled by x and y factors.
void commandBigStamp(Call& c) {
    VKS& e = c.engine;
    QString with = QStringLiteral("で");
    extractArgs(c.statement, {&with});
    // Missing factors are 0.
    const QList<double> f = numbers(e, with, 2);
    // Factors beyond the size of any surface paint nothing more.
    stamp(c, std::clamp(f[0], -1000.0, 1000.0), std::clamp(f[1], -1000.0, 1000.0), true);
}
VKS_COMMAND(110, commandBigStamp);

// 点 / 赤で点 / 10，20へ点 / 赤で10，20へ点 / 10，20で点
void commandDot(Call& c) {
    VKS& e = c.engine;
    QString with = QStringLiteral("で");
    extractArgs(c.statement, {&with});
    Target t = target(e);
    if (!t) return;
    // With a "へ" point, で is the colour. Without one, で is the position, as in 10，20で点.
    if (!trimLine(c.statement.arg2).isEmpty()) {
        if (!trimLine(with).isEmpty()) e.settings().penColor = colorOf(e, with);
        setPosition(e, *t.d, c.statement.arg2);
    } else if (!trimLine(with).isEmpty()) {
        setPosition(e, *t.d, with);
    }
    // The record is looked up again after events ran in setPosition.
    t.r = t.d->g.record(t.id);
    if (!t.r) return;
    const QPointF p = t.pen();
    t.s->dot(p.x(), p.y(), t.color(e), t.width());
    t.d->changed(t.id);
}
VKS_COMMAND(111, commandDot);

// 塗る / 赤で塗る / 青で10，20へ塗る: fills the area of the colour found there.
void commandFill(Call& c) {
    VKS& e = c.engine;
    QString with = QStringLiteral("で");
    extractArgs(c.statement, {&with});
    Target t = target(e);
    if (!t || t.r->kind == Kind::Printer) return;   // nothing to fill on paper
    QPoint at;
    if (!trimLine(c.statement.arg2).isEmpty()) {
        const QList<double> v = numbers(e, c.statement.arg2, 2);
        at = QPoint(toInt32(v[0]), toInt32(v[1]));
    } else {
        // The pen is rounded half to even, so 10.5 gives 10 and 11.5 gives 12.
        at = QPoint(toInt32(roundHalfEven(t.r->drawX)), toInt32(roundHalfEven(t.r->drawY)));
    }
    // Unlike 書け and 点, a colour given here is used for this fill only and is not stored.
    const qint32 color = trimLine(with).isEmpty() ? e.settings().penColor : colorOf(e, with);
    // What shows where nothing is drawn yet is the background: it becomes part of the surface first.
    if (QRect(QPoint(0, 0), t.s->size()).contains(at) && (t.s->pixel(at.x(), at.y()) >> 24) != 255) t.d->flattened(t.id);
    t.s->flood(at.x(), at.y(), draw::rgbOf(color));
    t.d->changed(t.id);
}
VKS_COMMAND(112, commandFill);

// Clears an object's drawing and picture; its pen becomes 1 wide.
void clearDrawing(Drawing& d, ObjId id) {
    // Only a surface that already exists is cleared. The picture property is emptied and the pen
    // width reset either way.
    if (draw::Surface* s = d.existing(id)) s->clear();
    d.g.backend().set(id, Prop::Picture, QString());
    d.setWidth(id, 1);
    d.changed(id);
    d.g.backend().repaint(id);
}

// Toolbars lose their buttons, list views their rows (their picture lists
// keep the window's icon as picture 1), tree views their nodes, tab strips
// their tabs, status bars their panels.
void clearItems(Drawing& d, ObjId id, const gui::ObjectRecord& r) {
    // Controls without an item record are left untouched and get no change notice.
    if (!r.items) return;
    gui::ControlItems& items = *r.items;
    switch (r.kind) {
    case Kind::Toolbar: items.toolbar.buttons.clear(); break;
    case Kind::ListView: {
        items.list.clear();
        // The icon comes from the current window. When it is empty, both picture lists stay empty.
        const QString icon = d.g.backend().get(d.g.currentWindow(), Prop::Icon).toString();
        for (gui::ImageList* images : {&items.list.large, &items.list.small}) {
            images->pictures.clear();
            if (!icon.isEmpty()) images->add(icon);
        }
        break;
    }
    case Kind::TreeView: items.tree.clear(); break;
    case Kind::Tab:
        items.tabs.tabs.clear();
        // -1 marks that no tab is selected.
        items.tabs.selected = -1;
        break;
    case Kind::StatusBar: items.status.panels.clear(); break;
    default: return;
    }
    // One Reset notice covers the whole change.
    d.g.backend().itemsChanged(id, gui::ItemChange::Reset, 0);
}

// クリア / 乱数をクリア / エラーをクリア / リスト1をクリア
void commandClear(Call& c) {
    VKS& e = c.engine;
    const QString what = trimLine(c.statement.arg1);
    if (what == u"乱数") {
        reseedRandom();
        return;
    }
    if (what == u"エラー") {
        e.errors().message.clear();
        e.errors().number = 0;
        return;
    }
    Drawing* d = Drawing::of(e);
    if (!d) return;
    // A plain クリア clears the draw target and puts pen and turtle at the middle of its inner size.
    // Integer halves are used, so 401 × 300 gives 200，150.
    if (what.isEmpty()) {
        const ObjId id = d->g.drawTarget();
        if (!d->g.record(id)) return;
        clearDrawing(*d, id);
        const QSize inner = d->innerSize(id);
        placeTurtle(e, *d, inner.width() / 2, inner.height() / 2);
        return;
    }
    // Unknown names, and kinds not listed below, do nothing and report nothing.
    const ObjId id = d->g.findObject(what, false);
    const gui::ObjectRecord* r = d->g.record(id);
    if (!r) return;
    switch (r->kind) {
    case Kind::Window: case Kind::Picture: case Kind::Image: clearDrawing(*d, id); break;
    case Kind::List: case Kind::Combo: case Kind::EditCombo: d->g.backend().setItems(id, {}); break;
    case Kind::Toolbar: case Kind::ListView: case Kind::TreeView: case Kind::Tab: case Kind::StatusBar:
        clearItems(*d, id, *r);
        break;
    default: break;
    }
}
VKS_COMMAND(603, commandClear);

}  // namespace
}  // namespace vks
