// Image effects on windows, picture boxes and images: 透過処理, 画像コピー,
// the turns and flips, 色反転, the pixel filters and the transitions (the
// last two through the image effects of the plug-in library VKSExtra).
#include <QRect>
#include <QStringList>
#include <cmath>

#include "commands/drawing_common.h"
#include "engine/vks.h"
#include "gui/gui_objects.h"
#include "gui/plugin_objects.h"
#include "gui/property_store.h"
#include "language/lists.h"
#include "language/numbers.h"
#include "media/drawing.h"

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

// The pixel filters and the transitions are the work of two objects of the
// system's plug-in library, made on first use and kept for the run.
const QString kEffectPic = QStringLiteral("VKSExtra.EffectPic");
const QString kEffectVisual = QStringLiteral("VKSExtra.EffectVisual");

// A plug-in operation's arguments, one a field (a tab inside a value would split it).
QString fields(QStringList values) {
    for (QString& v : values) v.replace(u'\t', u' ');
    return values.join(u'\t');
}

// The object's persistent-drawing setting is on while an effect works on it,
// and back as it was afterwards.
class DrawingKept {
public:
    DrawingKept(gui::GuiObjects& g, ObjId id) : g_(g), id_(id) {
        const gui::ObjectRecord* r = g.record(id);
        if (!r || !gui::supports(r->kind, Prop::AutoRedraw)) return;
        was_ = g.backend().get(id, Prop::AutoRedraw);
        g.backend().set(id, Prop::AutoRedraw, true);
    }
    ~DrawingKept() {
        if (was_.isValid() && g_.alive(id_)) g_.backend().set(id_, Prop::AutoRedraw, was_);
    }
    DrawingKept(const DrawingKept&) = delete;
    DrawingKept& operator=(const DrawingKept&) = delete;

private:
    gui::GuiObjects& g_;
    ObjId id_;
    QVariant was_;
};

// The turns and flips, the system's own: the picture as the object shows it, mirrored.
void flip(Call& c, int code) {
    VKS& e = c.engine;
    Drawing* d = Drawing::of(e);
    if (!d) return;
    QString until = QStringLiteral("まで"), from = QStringLiteral("から"), with = QStringLiteral("で"), other = QStringLiteral("と");
    extractArgs(c.statement, {&until, &from, &with, &other});
    const ObjId id = d->g.findObject(c.statement.arg1, false);
    if (!id || !Drawing::hasSurfaceKind(d->g.record(id)->kind)) return;
    draw::Surface* s = d->flattened(id);
    if (!s) return;
    if (std::unique_ptr<draw::Surface> shown = d->snapshot(id)) {
        s->resize(QSize(0, 0));
        s->resize(shown->size());
        s->paint(*shown, 0, 0, -1, -1);
    }
    draw::EffectArgs args;
    args.code = code;
    s->effect(args);
    d->changed(id);
}

// The pixel filters and 色反転: one handler, told its code. The filters are
// EffectPic's; 色反転 is the system's own, yet needs EffectPic as they do.
void filter(Call& c, int code) {
    VKS& e = c.engine;
    Drawing* d = Drawing::of(e);
    if (!d || !gui::systemPluginReady(d->g, kEffectPic)) return;
    QString until = QStringLiteral("まで"), from = QStringLiteral("から"), with = QStringLiteral("で"), other = QStringLiteral("と");
    extractArgs(c.statement, {&until, &from, &with, &other});
    const ObjId id = d->g.findObject(c.statement.arg1, false);
    if (!id || !Drawing::hasSurfaceKind(d->g.record(id)->kind)) return;
    // The region: the values of から and まで joined by ",", as a list.
    const QStringList region = splitList((from.isEmpty() ? QString() : e.evalArg(from)) + u',' +
                                         (until.isEmpty() ? QString() : e.evalArg(until)));
    double value = 0;
    const QString valueText = (code == 621 || code == 622 || code == 628 || code == 629) && !with.isEmpty() ? e.evalArg(with) : QString();
    if (!valueText.isEmpty() && !isNumber(valueText, &value)) {
        e.reportError(36, Icon::Error);
        return;
    }
    const QString object = trimLine(c.statement.arg1);
    const QString given = valueText.isEmpty() ? QString()
                          : code == 629       ? QString::number(float(value), 'g', 9)
                          : code == 628       ? QString::number(toInt32(value))
                                              : QString::number(toInt16(value));
    DrawingKept kept(d->g, id);
    if (code == 609) {
        draw::Surface* s = d->flattened(id);
        if (!s) return;
        draw::EffectArgs args;
        args.code = code;
        if (region.size() >= 4) {
            args.x1 = toInt32(toNumber(region[0]));
            args.y1 = toInt32(toNumber(region[1]));
            args.x2 = toInt32(toNumber(region[2]));
            args.y2 = toInt32(toNumber(region[3]));
        }
        s->effect(args);
        d->changed(id);
        return;
    }
    if (code == 628) {
        // 合成: the "と" picture over this one, into the destination (Arg2, else this one).
        const QString destination = trimLine(c.statement.arg2);
        const ObjId second = d->g.findObject(other, true);
        const ObjId dest = destination.isEmpty() ? id : d->g.findObject(destination, true);
        if (!second || !dest || !Drawing::hasSurfaceKind(d->g.record(dest)->kind)) return;
        gui::runSystemPlugin(d->g, kEffectPic, QStringLiteral("合成"), fields({trimLine(other), object, destination, given}));
        return;
    }
    static const struct {
        int code;
        const char16_t* verb;
    } operations[] = {
        {620, u"白黒"}, {621, u"モザイク"}, {622, u"コントラスト"}, {623, u"セピア"}, {624, u"ぼかし"},
        {625, u"エンボス"}, {626, u"ソラリゼーション"}, {627, u"鮮明化"}, {629, u"回転"},
    };
    for (const auto& op : operations) {
        if (op.code != code) continue;
        const QString verb = QString::fromUtf16(op.verb);
        QStringList arguments{object};
        if (code == 621 || code == 622 || code == 629) arguments << given;
        if (code != 629) arguments << region.join(u',');
        gui::runSystemPlugin(d->g, kEffectPic, verb, fields(arguments));
    }
}

void commandTurn180(Call& c) { flip(c, 606); }
VKS_COMMAND(606, commandTurn180);
void commandMirror(Call& c) { flip(c, 607); }
VKS_COMMAND(607, commandMirror);
void commandFlip(Call& c) { flip(c, 608); }
VKS_COMMAND(608, commandFlip);
void commandInvert(Call& c) { filter(c, 609); }
VKS_COMMAND(609, commandInvert);
void commandGray(Call& c) { filter(c, 620); }
VKS_COMMAND(620, commandGray);
void commandMosaic(Call& c) { filter(c, 621); }
VKS_COMMAND(621, commandMosaic);
void commandContrast(Call& c) { filter(c, 622); }
VKS_COMMAND(622, commandContrast);
void commandSepia(Call& c) { filter(c, 623); }
VKS_COMMAND(623, commandSepia);
void commandBlur(Call& c) { filter(c, 624); }
VKS_COMMAND(624, commandBlur);
void commandEmboss(Call& c) { filter(c, 625); }
VKS_COMMAND(625, commandEmboss);
void commandSolarize(Call& c) { filter(c, 626); }
VKS_COMMAND(626, commandSolarize);
void commandSharpen(Call& c) { filter(c, 627); }
VKS_COMMAND(627, commandSharpen);
void commandMix(Call& c) { filter(c, 628); }
VKS_COMMAND(628, commandMix);
void commandRotate(Call& c) { filter(c, 629); }
VKS_COMMAND(629, commandRotate);

// The transitions, EffectVisual's: the object (Arg1) goes over from what it
// shows to the second object's picture (Arg2). The window stays responsive
// meanwhile, and a stop ends it at once.
void transition(Call& c, int code) {
    VKS& e = c.engine;
    Drawing* d = Drawing::of(e);
    if (!d) return;
    QString with = QStringLiteral("で");
    extractArgs(c.statement, {&with});
    const bool fade = code == 604 || code == 605;
    if (fade && trimLine(with).isEmpty()) {
        e.reportError(QStringLiteral("速度を指定してください"), Icon::Information);
        return;
    }
    const QString secondName = trimLine(c.statement.arg2), object = trimLine(c.statement.arg1);
    const ObjId second = secondName.isEmpty() ? 0 : d->g.findObject(secondName, true);
    const ObjId id = d->g.findObject(object, code == 612 || code == 613);
    if (!id || !Drawing::hasSurfaceKind(d->g.record(id)->kind)) return;
    if (!gui::systemPluginReady(d->g, kEffectVisual)) return;
    const QString secondArg = second ? secondName : QString();
    if (fade) {
        const int speed = toInt16(roundHalfEven(e.evalNumber(with)));
        const bool in = code == 604;
        gui::runSystemPlugin(d->g, kEffectVisual, QStringLiteral("フェード"),
                             fields({secondArg, object, QString::number(speed), in ? QStringLiteral("1") : QStringLiteral("-1"),
                                     in ? QStringLiteral("0") : QStringLiteral("-20")}));
        return;
    }
    const QString verb = code == 610 ? QStringLiteral("スライドイン")
                         : code == 611 ? QStringLiteral("スライドアウト")
                         : code == 612 ? QStringLiteral("ランダムスライド")
                                       : QStringLiteral("ランダムドット");
    gui::runSystemPlugin(d->g, kEffectVisual, verb, fields({secondArg, object, QStringLiteral("0"), QStringLiteral("0")}));
}

void commandFadeIn(Call& c) { transition(c, 604); }
VKS_COMMAND(604, commandFadeIn);
void commandFadeOut(Call& c) { transition(c, 605); }
VKS_COMMAND(605, commandFadeOut);
void commandStripeIn(Call& c) { transition(c, 610); }
VKS_COMMAND(610, commandStripeIn);
void commandStripeOut(Call& c) { transition(c, 611); }
VKS_COMMAND(611, commandStripeOut);
void commandRandomSlide(Call& c) { transition(c, 612); }
VKS_COMMAND(612, commandRandomSlide);
void commandRandomDots(Call& c) { transition(c, 613); }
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
void commandCopyPicture(Call& c) {
    VKS& e = c.engine;
    Drawing* d = Drawing::of(e);
    if (!d) return;
    QString with = QStringLiteral("で");
    extractArgs(c.statement, {&with});
    quint32 rop = kPlainCopy;
    if (!trimLine(with).isEmpty()) rop = quint32(toInt32(toNumber(trimLine(with))));
    const QString source = trimLine(c.statement.arg1), dest = trimLine(c.statement.arg2);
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
void commandLayers(Call& c) {
    VKS& e = c.engine;
    Drawing* d = Drawing::of(e);
    if (!d) return;
    QString with = QStringLiteral("で");
    extractArgs(c.statement, {&with});
    const ObjId target = d->g.findObject(with, true);
    if (!target || !Drawing::hasSurfaceKind(d->g.record(target)->kind)) return;
    const QStringList pieces = c.statement.arg1.split(u'と');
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
