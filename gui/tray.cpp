// The program's icon in the notification area (タスクトレイ): added by 追加,
// changed through its words アイコン and 説明, showing a message in a balloon
// (バルーン), removed by 消す and when the run ends.
#include "gui/object_requests.h"
#include "engine/vks.h"
#include "gui/gui_objects.h"
#include "language/lists.h"

namespace vks::gui {
namespace {

// A tip holds at most 63 characters, never half of a surrogate pair.
QString tipText(const QString& text) {
    constexpr qsizetype kMax = 63;
    if (text.size() <= kMax) return text;
    qsizetype n = kMax;
    if (text[n - 1].isHighSurrogate()) --n;
    return text.left(n);
}

}  // namespace

void GuiObjects::addTrayIcon() {
    const ObjId window = currentWindow();
    if (!alive(window)) return;
    tray_.shown = true;
    tray_.window = window;
    if (tray_.picture.isEmpty()) tray_.picture = backend_->get(window, Prop::Icon).toString();
    tray_.tip = tipText(backend_->get(window, Prop::Caption).toString());
    backend_->showTrayIcon(window, tray_.picture, tray_.tip);
}

void GuiObjects::removeTrayIcon() {
    if (tray_.shown) backend_->hideTrayIcon();
    tray_ = Tray{};
}

QString GuiObjects::trayProperty(bool read, const QString& word, const QString& rawValue, bool quiet) {
    const bool known = word == u"アイコン" || word == u"説明" || word == u"バルーン";
    if (!known) {
        if (!quiet) e_.reportError(102, Icon::Information, QStringLiteral("タスクトレイの") + word, word);
        return QString();
    }
    if (read) return word == u"アイコン" ? tray_.picture : word == u"説明" ? tray_.tip : tray_.balloon;
    // "file，number": both parts evaluated and kept together.
    const QString value = findOutside(rawValue, QStringLiteral("，")) > 0
                              ? e_.splitFuncArgs(rawValue, true, 2).join(u',')
                              : e_.evalArg(rawValue);
    if (word == u"バルーン") {
        // A message shown for a while at the icon, headed by the tip.
        tray_.balloon = value;
        if (tray_.shown && alive(tray_.window) && !value.isEmpty()) backend_->showTrayBalloon(tray_.tip, value);
        return QString();
    }
    if (word == u"アイコン") tray_.picture = value;
    else tray_.tip = tipText(value);
    // The icon follows its window; one that closed takes no more clicks.
    if (tray_.shown && alive(tray_.window)) backend_->showTrayIcon(tray_.window, tray_.picture, tray_.tip);
    return QString();
}

}  // namespace vks::gui
