// Image effects on windows, picture boxes and images: 透過処理, 画像コピー,
// the turns and flips, 色反転, the pixel filters and the transitions.
#include <QRect>
#include <QStringList>
#include <cmath>

#include "commands/drawing_common.h"
#include "engine/vks.h"
#include "gui/gui_objects.h"
#include "language/lists.h"
#include "language/numbers.h"
#include "media/drawing.h"
#include "platform/clock.h"

namespace vks {
namespace {

using draw::Drawing;
using gui::Kind;
using gui::ObjId;
using gui::Prop;

constexpr quint32 kPlainCopy = 13369376;   // the source as it is
constexpr quint32 kNoTransparent = 0xFFFFFFFFu;

bool isNumber(const QString& text, double* out) {
    const QString t = trimLine(text);
    if (t.isEmpty()) return false;
    if (!isNumeric(t)) return false;
    *out = toNumber(t);
    return true;
}

// The pixel filters, turns, flips and 色反転: one handler, told its code.
void filter(VKS& e, int code) {
    Drawing* d = Drawing::of(e);
    if (!d) return;
    QString until = QStringLiteral("まで"), from = QStringLiteral("から"), with = QStringLiteral("で"), other = QStringLiteral("と");
    extractArgs(e.stmt, {&until, &from, &with, &other});
    const ObjId id = d->g.findObject(e.stmt.arg1, false);
    if (!id || !Drawing::hasSurfaceKind(d->g.record(id)->kind)) return;
    draw::EffectArgs args;
    args.code = code;
    QString region = from.isEmpty() ? QString() : e.evalArg(from);
    if (!until.isEmpty()) region += u',' + e.evalArg(until);
    const QStringList corners = splitList(region);
    if (corners.size() >= 4) {
        args.x1 = toInt32(toNumber(corners[0]));
        args.y1 = toInt32(toNumber(corners[1]));
        args.x2 = toInt32(toNumber(corners[2]));
        args.y2 = toInt32(toNumber(corners[3]));
    }
    if (code == 621 || code == 622 || code == 628 || code == 629) {
        const QString value = with.isEmpty() ? QString() : e.evalArg(with);
        if (!value.isEmpty() && !isNumber(value, &args.value)) {
            e.reportError(36, Icon::Error);
            return;
        }
    }
    if (code == 628) {
        // 合成: this picture and the "と" picture mixed into the destination (Arg2, else this one).
        const ObjId second = d->g.findObject(other, true);
        const ObjId dest = trimLine(e.stmt.arg2).isEmpty() ? id : d->g.findObject(e.stmt.arg2, true);
        if (!second || !dest || !Drawing::hasSurfaceKind(d->g.record(dest)->kind)) return;
        std::unique_ptr<draw::Surface> mine = d->snapshot(id), theirs = d->snapshot(second);
        draw::Surface* out = d->surface(dest);
        if (!mine || !theirs || !out) return;
        if (args.value == 0 && with.isEmpty()) args.value = 50;
        mine->effect(args, theirs.get());
        out->clear();
        out->paint(*mine, 0, 0, -1, -1);
        d->changed(dest);
        return;
    }
    draw::Surface* s = d->flattened(id);
    if (!s) return;
    if (code >= 606 && code <= 608) {
        // Turns and flips take the picture as the object shows it.
        std::unique_ptr<draw::Surface> shown = d->snapshot(id);
        if (shown) {
            s->resize(QSize(0, 0));
            s->resize(shown->size());
            s->paint(*shown, 0, 0, -1, -1);
        }
    }
    s->effect(args, nullptr);
    d->changed(id);
}

void commandTurn180(VKS& e) { filter(e, 606); }
VKS_COMMAND(606, commandTurn180);
void commandMirror(VKS& e) { filter(e, 607); }
VKS_COMMAND(607, commandMirror);
void commandFlip(VKS& e) { filter(e, 608); }
VKS_COMMAND(608, commandFlip);
void commandInvert(VKS& e) { filter(e, 609); }
VKS_COMMAND(609, commandInvert);
void commandGray(VKS& e) { filter(e, 620); }
VKS_COMMAND(620, commandGray);
void commandMosaic(VKS& e) { filter(e, 621); }
VKS_COMMAND(621, commandMosaic);
void commandContrast(VKS& e) { filter(e, 622); }
VKS_COMMAND(622, commandContrast);
void commandSepia(VKS& e) { filter(e, 623); }
VKS_COMMAND(623, commandSepia);
void commandBlur(VKS& e) { filter(e, 624); }
VKS_COMMAND(624, commandBlur);
void commandEmboss(VKS& e) { filter(e, 625); }
VKS_COMMAND(625, commandEmboss);
void commandSolarize(VKS& e) { filter(e, 626); }
VKS_COMMAND(626, commandSolarize);
void commandSharpen(VKS& e) { filter(e, 627); }
VKS_COMMAND(627, commandSharpen);
void commandMix(VKS& e) { filter(e, 628); }
VKS_COMMAND(628, commandMix);
void commandRotate(VKS& e) { filter(e, 629); }
VKS_COMMAND(629, commandRotate);

// The transitions: the object (Arg1) goes over from what it shows to the
// second object's picture (Arg2); without a second object, in: from its
// background to its own picture, out: from its picture to its background.
// The window stays responsive meanwhile, and a stop ends it at once.
void transition(VKS& e, int code, bool in) {
    Drawing* d = Drawing::of(e);
    if (!d) return;
    QString with = QStringLiteral("で");
    extractArgs(e.stmt, {&with});
    double duration = 1000;
    if (code == 604) {
        if (trimLine(with).isEmpty()) {
            e.reportError(QStringLiteral("速度を指定してください"), Icon::Information);
            return;
        }
        // The speed: 1 takes three seconds, 10 a third of a second, 100 and more a frame or two.
        const double speed = std::max(1.0, double(toInt16(roundHalfEven(e.evalNumber(with)))));
        duration = std::clamp(3000.0 / speed, 30.0, 3000.0);
    }
    const bool quietFirst = code == 612 || code == 613;
    const ObjId id = d->g.findObject(e.stmt.arg1, quietFirst);
    const ObjId second = trimLine(e.stmt.arg2).isEmpty() ? 0 : d->g.findObject(e.stmt.arg2, true);
    if (!id || !Drawing::hasSurfaceKind(d->g.record(id)->kind)) return;
    std::unique_ptr<draw::Surface> from = d->snapshot(id), to;
    if (!from) return;
    if (second) {
        to = d->snapshot(second);
    } else {
        to = d->scratch();
        if (to) {
            to->resize(from->size());
            to->box(0, 0, from->size().width(), from->size().height(), d->background(id), 1, true);
        }
        if (in) std::swap(from, to);
    }
    if (!to) return;
    draw::Surface* s = d->surface(id);
    if (!s) return;
    s->resize(QSize(0, 0));
    s->resize(from->size());
    const quint32 seed = quint32(uptimeMilliseconds());
    const qint64 start = uptimeMilliseconds();
    double t = 0;
    gui::Backend& b = d->g.backend();
    while (!e.stopping()) {
        s->transition(code == 605 ? 604 : code, *from, *to, t, seed);
        d->changed(id);
        if (t >= 1) break;
        b.wait(15, [&e] { return e.stopping(); });
        if (!d->g.alive(id)) return;
        t = std::min(1.0, double(uptimeMilliseconds() - start) / duration);
    }
}

void commandFadeIn(VKS& e) { transition(e, 604, true); }
VKS_COMMAND(604, commandFadeIn);
void commandFadeOut(VKS& e) { transition(e, 605, false); }
VKS_COMMAND(605, commandFadeOut);
void commandStripeIn(VKS& e) { transition(e, 610, true); }
VKS_COMMAND(610, commandStripeIn);
void commandStripeOut(VKS& e) { transition(e, 611, false); }
VKS_COMMAND(611, commandStripeOut);
void commandRandomSlide(VKS& e) { transition(e, 612, true); }
VKS_COMMAND(612, commandRandomSlide);
void commandRandomDots(VKS& e) { transition(e, 613, true); }
VKS_COMMAND(613, commandRandomDots);

// "OBJECT" or "OBJECTのx，y" or "OBJECTのx，yからw，h": the object and its area.
struct Area {
    ObjId id = 0;
    QRect rect;
    bool hasPosition = false, hasSize = false;
};

Area areaOf(VKS& e, Drawing& d, const QString& text, bool lastNo) {
    Area a;
    const qsizetype no = lastNo ? text.lastIndexOf(u'の') : text.indexOf(u'の');
    const QString name = no < 0 ? text : text.left(no);
    a.id = d.g.findObject(name, false);
    if (no < 0) return a;
    const QString rest = text.mid(no + 1);
    const qsizetype from = rest.indexOf(QStringLiteral("から"));
    const QList<double> pos = numbers(e, from < 0 ? rest : rest.left(from), 2);
    a.rect.moveTo(toInt32(pos[0]), toInt32(pos[1]));
    a.hasPosition = true;
    if (from >= 0) {
        const QList<double> size = numbers(e, rest.mid(from + 2), 2);
        a.rect.setSize(QSize(toInt32(size[0]), toInt32(size[1])));
        a.hasSize = true;
    }
    return a;
}

// 画面, アクティブウィンドウ or クリップボード into an object. The screen and the
// active window land at (0, 0) of the object (a picture box that sizes itself
// to its picture takes their size first); the clipboard's picture becomes the
// object's picture.
void copyFromDesktop(VKS& e, Drawing& d, const QString& source, const QString& dest) {
    gui::Backend& b = d.g.backend();
    const ObjId to = d.g.findObject(dest, false);
    const gui::ObjectRecord* r = d.g.record(to);
    if (!r || !Drawing::hasSurfaceKind(r->kind)) return;
    const bool clipboard = source == u"クリップボード";
    const QByteArray png = clipboard ? b.clipboardPicture() : b.screenPicture(source == u"アクティブウィンドウ");
    if (png.isEmpty()) {
        if (clipboard) return;   // no picture on the clipboard: nothing to copy
        e.reportError(QStringLiteral("画面のない実行では「%1」を画像コピーできません").arg(source), Icon::Information);
        return;
    }
    std::unique_ptr<draw::Surface> picture = d.scratch();
    if (!picture || !picture->loadData(png, 0, nullptr)) return;
    const QSize size = picture->size();
    draw::Surface* out = d.surface(to);
    if (!out) return;
    if (clipboard) {
        out->resize(QSize(0, 0));
        out->resize(size.expandedTo(d.innerSize(to)));
        out->paint(*picture, 0, 0, -1, -1);
    } else {
        if (r->kind == Kind::Picture && b.get(to, Prop::AutoSize).toBool()) {
            gui::Rect g = b.geometry(to);
            g.w = size.width(), g.h = size.height();
            b.setGeometry(to, g);
        }
        out = d.flattened(to);
        const QRect all(QPoint(0, 0), size);
        out->blit(*picture, all, all, kPlainCopy, 0, kNoTransparent);
    }
    d.changed(to);
}

// ピクチャー1をピクチャー2に画像コピー / ピクチャー1の0，0から50，50をピクチャー2の10，10に画像コピー
void commandCopyPicture(VKS& e) {
    Drawing* d = Drawing::of(e);
    if (!d) return;
    QString with = QStringLiteral("で");
    extractArgs(e.stmt, {&with});
    quint32 rop = kPlainCopy;
    if (!trimLine(with).isEmpty()) rop = quint32(toInt32(toNumber(trimLine(with))));
    const QString source = trimLine(e.stmt.arg1), dest = trimLine(e.stmt.arg2);
    if (source == u"画面" || source == u"アクティブウィンドウ" || source == u"クリップボード") {
        copyFromDesktop(e, *d, source, dest);
        return;
    }
    if (dest == u"クリップボード") {
        const Area from = areaOf(e, *d, source, false);
        const gui::ObjectRecord* r = d->g.record(from.id);
        if (!r || !Drawing::hasSurfaceKind(r->kind)) return;
        const std::unique_ptr<draw::Surface> picture = d->snapshot(from.id);
        const QByteArray png = picture ? picture->encode("png", 0xFFFFFF, -1, false) : QByteArray();
        if (!png.isEmpty()) d->g.backend().setClipboardPicture(png);
        return;
    }
    Area from = areaOf(e, *d, source, false), to = areaOf(e, *d, dest, true);
    if (!from.id || !to.id) return;
    if (!Drawing::hasSurfaceKind(d->g.record(from.id)->kind) || !Drawing::hasSurfaceKind(d->g.record(to.id)->kind)) return;
    std::unique_ptr<draw::Surface> picture = d->snapshot(from.id);
    if (!picture) return;
    if (!from.hasSize) from.rect.setSize(picture->size());
    if (!to.hasSize) to.rect.setSize(from.rect.size());
    if (from.rect.width() < 0 || from.rect.height() < 0 || to.rect.width() < 0 || to.rect.height() < 0) {
        e.reportError(QStringLiteral("数値が正しくありません"), Icon::Information);
        return;
    }
    // Images and the copy into an image take the picture as it is, whatever the operation.
    if (d->g.record(from.id)->kind == Kind::Image || d->g.record(to.id)->kind == Kind::Image) rop = kPlainCopy;
    draw::Surface* out = d->flattened(to.id);
    if (!out) return;
    out->blit(*picture, from.rect, to.rect, rop, 0, kNoTransparent);
    d->changed(to.id);
}
VKS_COMMAND(601, commandCopyPicture);

// 背景と人物＝10，20を透過処理してピクチャー1で: the layers over the base, each
// without the colour of its top-left pixel.
void commandLayers(VKS& e) {
    Drawing* d = Drawing::of(e);
    if (!d) return;
    QString with = QStringLiteral("で");
    extractArgs(e.stmt, {&with});
    const ObjId target = d->g.findObject(with, true);
    if (!target || !Drawing::hasSurfaceKind(d->g.record(target)->kind)) return;
    const QStringList pieces = e.stmt.arg1.split(u'と');
    draw::Surface* out = d->flattened(target);
    if (!out) return;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        QString name = pieces[i];
        QPointF at;
        const qsizetype eq = name.indexOf(u'＝');
        if (eq >= 0) {
            const QList<double> v = numbers(e, name.mid(eq + 1), 2);
            at = {v[0], v[1]};
            name = name.left(eq);
        }
        const ObjId layer = d->g.findObject(trimLine(name), true);
        if (!layer || !Drawing::hasSurfaceKind(d->g.record(layer)->kind)) continue;
        std::unique_ptr<draw::Surface> picture = d->snapshot(layer);
        if (!picture) continue;
        const QRect all(QPoint(0, 0), picture->size());
        if (i == 0) {
            if (layer != target) out->blit(*picture, all, all, kPlainCopy, 0, kNoTransparent);
            continue;
        }
        const quint32 key = picture->pixel(0, 0) & 0xFFFFFF;
        out->blit(*picture, all, all.translated(toInt32(at.x()), toInt32(at.y())), kPlainCopy, 0, key);
    }
    d->changed(target);
}
VKS_COMMAND(600, commandLayers);

}  // namespace
}  // namespace vks
