// Property words of windows: screen position and size, inner size, state,
// icon, drawing settings, coordinate unit, transparency, topmost and the
// caption buttons.
#include <cmath>

#include "engine/vks.h"
#include "gui/kinds.h"
#include "gui/property_words.h"
#include "language/lists.h"
#include "language/numbers.h"
#include "language/value_tables.h"

namespace vks::gui {
namespace {

const QStringList& stateWords() {
    static const QStringList w = {QStringLiteral("標準"), QStringLiteral("最小化"), QStringLiteral("最大化")};
    return w;
}

const QString kCentre = QStringLiteral("中央");
const QString kPair = QStringLiteral("，");

}  // namespace

std::optional<QString> PropertyWords::readWindow(const QString& w) {
    const Rect g = b_.geometry(id_);
    const QSize inner = b_.clientSize(id_);
    const double unit = unitOf(id_);
    auto scaled = [unit](int px) { return formatNumber(unit == 1 ? px : px * unit); };
    if (w == u"名前" || w == u"内容") return get(Prop::Caption).toString();
    if (w == u"位置") return QString::number(g.x) + kPair + QString::number(g.y);
    if (w == u"大きさ") return QString::number(g.w) + kPair + QString::number(g.h);
    if (w == u"横") return QString::number(g.x);
    if (w == u"縦") return QString::number(g.y);
    if (w == u"幅") return QString::number(g.w);
    if (w == u"高さ") return QString::number(g.h);
    if (w == u"中の大きさ") return scaled(inner.width()) + kPair + scaled(inner.height());
    if (w == u"中の幅") return scaled(inner.width());
    if (w == u"中の高さ") return scaled(inner.height());
    if (w == u"状態") return indexToWord(get(Prop::WindowState).toInt(), stateWords());
    if (w == u"アイコン") return get(Prop::Icon).toString();
    if (w == u"再描画") return yesNo(Prop::AutoRedraw);
    if (w == u"位置固定") return yesNoText(!get(Prop::Movable).toBool());
    if (w == u"描画モード") return number(Prop::DrawMode);
    if (w == u"描画スタイル") return number(Prop::DrawStyle);
    if (w == u"透明度") return number(Prop::Opacity);
    if (w == u"最前面") return yesNo(Prop::Topmost);
    if (w == u"描画ロック") return yesNoText(o_.drawLock_);
    if (w == u"座標") return scaleModeWord(get(Prop::ScaleMode).toInt());
    if (w == u"タスクバー表示") return yesNo(Prop::Taskbar);
    if (w == u"最小化ボタン") return yesNo(Prop::MinButton);
    if (w == u"最大化ボタン") return yesNo(Prop::MaxButton);
    if (w == u"システムメニュー") return yesNo(Prop::SystemMenu);
    return std::nullopt;
}

bool PropertyWords::setWindow(const QString& w, const SetValue& v) {
    const QSize screen = b_.screenSize();
    Rect g = b_.geometry(id_);
    if (w == u"名前" || w == u"内容") {
        set(Prop::Caption, v.value);
        return true;
    }
    if (w == u"位置") {
        if (v.value == kCentre) {
            g.x = (screen.width() - g.w) / 2;
            g.y = (screen.height() - g.h) / 2;
        } else {
            double x = 0, y = 0;
            if (!twoNumbers(v, &x, &y)) return true;
            g.x = int(std::lround(x));
            g.y = int(std::lround(y));
        }
        b_.setGeometry(id_, g);
        return true;
    }
    if (w == u"大きさ") {
        const int state = stateWords().indexOf(v.value);
        if (state >= 0) {
            set(Prop::WindowState, state);
            return true;
        }
        double width = 0, height = 0;
        if (!twoNumbers(v, &width, &height) || width < 0 || height < 0) return true;
        g.w = int(std::lround(width));
        g.h = int(std::lround(height));
        b_.setGeometry(id_, g);
        return true;
    }
    if (w == u"横" || w == u"縦") {
        const bool horizontal = w == u"横";
        int n = v.whole();
        if (v.value == kCentre) n = horizontal ? (screen.width() - g.w) / 2 : (screen.height() - g.h) / 2;
        (horizontal ? g.x : g.y) = n;
        b_.setGeometry(id_, g);
        return true;
    }
    if (w == u"幅" || w == u"高さ") {
        if (v.number < 0) return true;
        (w == u"幅" ? g.w : g.h) = v.whole();
        b_.setGeometry(id_, g);
        return true;
    }
    if (w == u"中の大きさ" || w == u"中の幅" || w == u"中の高さ") {
        const double unit = unitOf(id_);
        QSize inner = b_.clientSize(id_);
        if (w == u"中の大きさ") {
            double width = 0, height = 0;
            if (!twoNumbers(v, &width, &height) || width < 0 || height < 0) return true;
            inner = QSize(int(std::lround(width / unit)), int(std::lround(height / unit)));
        } else if (v.number < 0) {
            return true;
        } else if (w == u"中の幅") {
            inner.setWidth(int(std::lround(v.number / unit)));
        } else {
            inner.setHeight(int(std::lround(v.number / unit)));
        }
        b_.setClientSize(id_, inner);
        return true;
    }
    if (w == u"状態") {
        const int state = wordToIndex(v.value, stateWords());
        if (state >= 0 && state <= 2) set(Prop::WindowState, state);
        return true;
    }
    if (w == u"アイコン") {
        set(Prop::Icon, v.value);
        return true;
    }
    if (w == u"再描画") {
        set(Prop::AutoRedraw, v.on());
        set(Prop::ClipControls, v.on());
        return true;
    }
    if (w == u"オブジェクト再描画") return set(Prop::ClipControls, v.on()), true;
    if (w == u"描画モード") return set(Prop::DrawMode, v.whole()), true;
    if (w == u"描画スタイル") return set(Prop::DrawStyle, v.whole()), true;
    if (w == u"透明度") {
        // Percent of transparency; values outside 0-100 are held to the range.
        set(Prop::Opacity, std::clamp(v.whole(), 0, 100));
        return true;
    }
    if (w == u"最前面") return set(Prop::Topmost, v.on()), true;
    if (w == u"描画ロック") {
        // One lock for the application, on one window at a time: locking a
        // window releases the one locked before, and releasing needs no window.
        if (o_.drawLocked_ != id_ && o_.alive(o_.drawLocked_)) b_.set(o_.drawLocked_, Prop::DrawLock, false);
        o_.drawLock_ = v.on();
        o_.drawLocked_ = v.on() ? id_ : 0;
        set(Prop::DrawLock, v.on());
        // Locked, the window keeps what is drawn and shows it once released.
        set(Prop::AutoRedraw, v.on());
        if (v.on()) b_.repaint(id_);
        return true;
    }
    if (w == u"変形") return set(Prop::WindowShape, v.whole() == 1), true;
    if (w == u"座標") {
        if (const int mode = scaleModeOf(v.value)) set(Prop::ScaleMode, mode);
        return true;
    }
    if (w == u"タスクバー表示") return set(Prop::Taskbar, v.on()), true;
    if (w == u"最小化ボタン") return set(Prop::MinButton, v.on()), true;
    if (w == u"最大化ボタン") return set(Prop::MaxButton, v.on()), true;
    if (w == u"システムメニュー") return set(Prop::SystemMenu, v.on()), true;
    if (w == u"情報") {
        // A window's free text is its script name: later objects and event
        // procedures use the new name.
        r_.windowName = v.value;
        if (!v.value.isEmpty()) o_.registerObject(v.value, id_);
        return true;
    }
    return false;
}

}  // namespace vks::gui
