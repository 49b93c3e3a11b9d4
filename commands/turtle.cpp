// The turtle: 右へ, 左へ, 前へ, 後ろへ, 枝, 出て, 隠れ, 上げ, 下げ, 進, the
// setting items that steer it (形, 位置, 場所, 向き, 太さ) and カメの色.
#include <QString>
#include <cmath>

#include "commands/turtle.h"

#include "commands/drawing_common.h"
#include "engine/vks.h"
#include "gui/gui_objects.h"
#include "language/colors.h"
#include "language/numbers.h"
#include "media/drawing.h"

namespace vks {
namespace {

using draw::Drawing;
using gui::Kind;
using gui::ObjId;
using gui::Prop;

// Degrees to radians as the turtle has always turned: 3.14159 / 180, not pi / 180.
constexpr double kRadians = 0.017453277777777776;

// Normalises a heading below 0 to 1 .. 360; other headings stay as they are.
double normalHeading(double h) {
    // Rounds half to even, then maps into (0, 360]: -90 gives fmod -90, plus 360, so 270; -360
    // gives 360. A heading of 0 or more, even 400, is returned unchanged.
    if (h < 0) h = std::fabs(std::fmod(roundHalfEven(h), 360.0) + 360);
    return h;
}

// Gives the turtle the picture of its heading (in steps of 15 degrees).
void updateTurtlePicture(VKS& e, Drawing& d) {
    if (!d.turtleShape) return;
    // The heading is negated, cut to a step of 15 and shifted by 90, so heading 90 gives 0, which
    // is the upright picture 101. Heading 30 gives -30 + 90 = 60, so picture 2060. Heading 180
    // gives -90, which wraps to 270, so picture 2270.
    int n = int(std::trunc(roundHalfEven(-e.settings().turtleHeading) / 15)) * 15 + 90;
    if (n < 0) n = std::abs(n % 360 + 360);
    const int picture = n == 0 || n == 360 ? 101 : 2000 + n;
    const ObjId turtle = d.g.currentTurtle();
    // Skips the redraw when the turtle already shows this picture. It still redraws when the
    // turtle object has gone, even if the number matches.
    if (!turtle || (picture == d.turtlePicture && d.existing(turtle))) return;
    if (picture == 101 && !d.existing(turtle)) {
        d.turtlePicture = picture;
        return;   // the window shows the upright turtle by itself
    }
    if (draw::Surface* s = d.surface(turtle)) {
        // 0 asks for the upright turtle; any other n is the turned picture.
        s->makeTurtle(picture == 101 ? 0 : n);
        d.turtlePicture = picture;
        d.changed(turtle);
    }
}

void turnTurtle(VKS& e, Drawing& d, double a) {
    // The sum is taken in single precision before it is normalised. A turn of -90 from heading 0
    // therefore stores 270.
    e.settings().turtleHeading = normalHeading(float(e.settings().turtleHeading + a));
    updateTurtlePicture(e, d);
}

void moveTurtle(VKS& e, Drawing& d, double distance) {
    // The angle uses kRadians, not pi / 180. dy is later subtracted from y because screen y grows
    // downward.
    const float rad = float(e.settings().turtleHeading * kRadians);
    const float dx = float(distance) * std::cos(rad), dy = float(distance) * std::sin(rad);
    const ObjId target = d.g.drawTarget();
    gui::ObjectRecord* r = d.g.record(target);
    if (!r) return;
    const float x = float(r->drawX), y = float(r->drawY);
    // The pen keeps single precision, as the turtle has always counted (seven digits).
    const double nx = QString::number(x + dx, 'g', 7).toDouble(), ny = QString::number(y - dy, 'g', 7).toDouble();
    // The line is drawn only with the pen down. The turtle moves to the new point either way.
    if (d.penDown) {
        if (draw::Surface* s = d.surface(target)) {
            s->line(x, y, nx, ny, draw::rgbOf(e.settings().penColor), d.width(target));
            d.changed(target);
        }
    }
    placeTurtle(e, d, nx, ny);
}

// The trunk is drawn, then a left subtree at +angle/2 and a right subtree at -angle/2. The pen
// point and heading are restored afterwards, so the parent's next turn starts from its own state.
// With angle 60, the turtle turns +30 and then -60.
void branch(VKS& e, Drawing& d, double length, int depth, double angle) {
    const ObjId target = d.g.drawTarget();
    gui::ObjectRecord* r = d.g.record(target);
    // Returns early when a stop is requested, so a deep tree can be cut short.
    if (!r || e.stopping()) return;
    const double x = r->drawX, y = r->drawY, heading = e.settings().turtleHeading;
    // Draws only two thirds of the given length. A call with 100 draws 66.67, and its children,
    // given 66.67, draw 44.44.
    moveTurtle(e, d, length * 0.6666666666666666);
    if (depth > 0 && !e.stopping()) {
        turnTurtle(e, d, angle / 2);
        branch(e, d, 2 * length / 3, depth - 1, angle);
        turnTurtle(e, d, -angle);
        branch(e, d, 2 * length / 3, depth - 1, angle);
    }
    // The pen goes back; the turtle stays where the last step left it.
    if (gui::ObjectRecord* back = d.g.record(target)) {
        back->drawX = x;
        back->drawY = y;
    }
    e.settings().turtleHeading = heading;
}

void turnOrMove(Call& c, double sign, bool move) {
    VKS& e = c.engine;
    Drawing* d = Drawing::of(e);
    if (!d) return;
    if (trimLine(c.statement.arg1).isEmpty()) {
        e.reportError(36, Icon::Error);
        return;
    }
    // The sign carries the direction: right and back pass -1, left and forward pass 1.
    const double amount = sign * e.evalNumber(c.statement.arg1);
    if (move) moveTurtle(e, *d, amount);
    else turnTurtle(e, *d, amount);
}

void commandRight(Call& c) { turnOrMove(c, -1, false); }
VKS_COMMAND(100, commandRight);
void commandLeft(Call& c) { turnOrMove(c, 1, false); }
VKS_COMMAND(101, commandLeft);
void commandForward(Call& c) { turnOrMove(c, 1, true); }
VKS_COMMAND(102, commandForward);
void commandBack(Call& c) { turnOrMove(c, -1, true); }
VKS_COMMAND(103, commandBack);

// 100，3，60で枝: a tree of branches; a depth below 0 draws the trunk only.
void commandBranch(Call& c) {
    VKS& e = c.engine;
    Drawing* d = Drawing::of(e);
    if (!d) return;
    QString with = QStringLiteral("で");
    extractArgs(c.statement, {&with});
    // v[0] is the length, v[1] the depth and v[2] the angle.
    const QList<double> v = numbers(e, with, 3);
    // The depth is clamped to 0 .. 24, which bounds the recursion to 25 levels.
    const int depth = std::clamp(int(toInt16(v[1])), 0, 24);
    branch(e, *d, v[0], depth, v[2]);
}
VKS_COMMAND(104, commandBranch);

void showTurtle(VKS& e, bool visible) {
    if (Drawing* d = Drawing::of(e)) {
        // Only the current turtle changes; with no turtle, nothing happens.
        if (const ObjId turtle = d->g.currentTurtle()) d->g.backend().set(turtle, Prop::Visible, visible);
    }
}
void commandShowTurtle(Call& c) {
    VKS& e = c.engine;
    showTurtle(e, true);
}
VKS_COMMAND(113, commandShowTurtle);
void commandHideTurtle(Call& c) {
    VKS& e = c.engine;
    showTurtle(e, false);
}
VKS_COMMAND(114, commandHideTurtle);

void commandPenUp(Call& c) {
    VKS& e = c.engine;
    if (Drawing* d = Drawing::of(e)) d->penDown = false;
}
VKS_COMMAND(115, commandPenUp);
void commandPenDown(Call& c) {
    VKS& e = c.engine;
    if (Drawing* d = Drawing::of(e)) d->penDown = true;
}
VKS_COMMAND(116, commandPenDown);

// ボタン1を右へ50だけ進む: moves an object along the turtle's heading.
void commandAdvance(Call& c) {
    VKS& e = c.engine;
    Drawing* d = Drawing::of(e);
    if (!d) return;
    QString by = QStringLiteral("だけ");
    extractArgs(c.statement, {&by});
    // Without だけ the distance is 0, so 右/左 only turn.
    const double distance = by.isEmpty() ? 0 : e.evalNumber(by);
    const ObjId id = d->g.findObject(c.statement.arg1, true);
    const QString way = trimLine(c.statement.arg2);
    double step = distance;
    // The turn stays in the turtle's heading, and it happens even when no object is found. From
    // heading 0, 右へ50 leaves heading 270: cos is about 0 and sin is -1, so y grows by 50 and the
    // object moves down.
    if (way == u"右") turnTurtle(e, *d, -90);
    else if (way == u"左") turnTurtle(e, *d, 90);
    else if (way == u"後ろ") step = -distance;
    else if (way != u"前") return;
    if (!id) return;
    const float rad = float(e.settings().turtleHeading * kRadians);
    gui::Rect g = d->g.backend().geometry(id);
    g.x += int(std::lround(step * std::cos(rad)));
    g.y -= int(std::lround(step * std::sin(rad)));
    d->g.backend().setGeometry(id, g);
    // Lets the new geometry show before the script goes on.
    d->g.backend().processEvents();
}
VKS_COMMAND(42, commandAdvance);

// カメの色: the pen colour.
void functionPenColor(Call& c) {
    VKS& e = c.engine;
    c.result = colorToText(e.settings().penColor);
}
VKS_FUNCTION(228, functionPenColor);

// Setting codes this file answers; applyTurtleSetting returns at once for any other code.
enum SettingCode { kShape = 2, kPosition = 5, kPlace = 6, kHeading = 7, kWidth = 8 };

// 場所: the turtle goes into the new target (a window, picture box or frame)
// and stands on its pen.
void moveTurtleInto(Drawing& d, ObjId target) {
    const gui::ObjectRecord* t = d.g.record(target);
    const ObjId turtle = d.g.currentTurtle();
    gui::ObjectRecord* r = d.g.record(turtle);
    if (!t || !r || (t->kind != Kind::Window && t->kind != Kind::Picture && t->kind != Kind::Frame)) return;
    // The turtle is re-parented only when its container actually changes.
    if (r->container != target) {
        r->container = target;
        d.g.backend().setParent(turtle, target);
    }
    const gui::Rect g = d.g.backend().geometry(turtle);
    // Centres the turtle on the target's pen point. With drawX 100 and width 33, x = floor(83.5) =
    // 83.
    d.g.backend().setGeometry(turtle, gui::Rect{int(std::floor(t->drawX - g.w / 2.0)), int(std::floor(t->drawY - g.h / 2.0)), g.w, g.h});
}

}  // namespace

// Reads the new value from the settings for the given code and applies it to the current drawing.
// Nothing happens without a drawing.
void applyTurtleSetting(VKS& e, int code) {
    if (code != kShape && code != kPosition && code != kPlace && code != kHeading && code != kWidth) return;
    Drawing* d = Drawing::of(e);
    if (!d) return;
    switch (code) {
    case kShape: {
        const QString shape = e.settings().turtleShape;
        const ObjId turtle = d->g.currentTurtle();
        if (shape.isEmpty() || shape == u"カメ" || shape == u"亀" || shape == u"かめ") {
            d->turtleShape = true;
            // Resetting to 0 makes the next picture differ from the recorded one, so
            // updateTurtlePicture always draws it.
            d->turtlePicture = 0;
            updateTurtlePicture(e, *d);
        } else if (turtle) {
            // With turtleShape false, turns no longer replace the loaded picture.
            d->turtleShape = false;
            if (draw::Surface* s = d->surface(turtle)) {
                if (loadPicture(e, *s, shape)) d->changed(turtle);
            }
        }
        break;
    }
    case kPosition: setPosition(e, *d, e.settings().turtlePosition); break;
    case kPlace: {
        const ObjId id = d->g.findObject(e.settings().drawTargetName, false);
        if (!id) break;
        // The draw target changes before the turtle moves, so later lines go into the new target.
        d->g.setDrawTarget(id);
        moveTurtleInto(*d, id);
        break;
    }
    case kHeading: updateTurtlePicture(e, *d); break;
    case kWidth: d->setWidth(d->g.drawTarget(), e.settings().drawWidth); break;
    }
}

}  // namespace vks
