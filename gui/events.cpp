// The event relay: a happening on a window or control becomes a call of the
// script procedure named by the object and a Japanese event phrase
// (ボタン1をクリック, ウィンドウ2を閉じる).
#include "engine/event_wait.h"
#include "engine/vks.h"
#include "gui/gui_objects.h"
#include "gui/kinds.h"
#include "language/lists.h"
#include "language/numbers.h"

namespace vks::gui {
namespace {

// Event procedures nest (an event may arrive while another one waits); past
// this depth further events are dropped rather than overflowing the stack.
constexpr int kMaxRelayDepth = 64;

// Linear search over a short literal list. It returns true at the first kind that matches and
// false for an empty list.
bool isOneOf(Kind k, std::initializer_list<Kind> kinds) {
    for (Kind x : kinds) {
        if (x == k) return true;
    }
    return false;
}

// Kinds whose Click event is relayed as "をクリック". Option buttons are missing here because their
// click is raised from MouseUp instead.
bool clickKind(Kind k) {
    return isOneOf(k, {Kind::Button, Kind::Frame, Kind::Label, Kind::List, Kind::Combo, Kind::EditCombo,
                       Kind::Check, Kind::Image, Kind::Picture, Kind::Text, Kind::MultiText, Kind::RichText});
}
// Kinds whose DblClick event is relayed as "をダブルクリック".
bool doubleClickKind(Kind k) {
    return isOneOf(k, {Kind::Frame, Kind::Label, Kind::List, Kind::Combo, Kind::EditCombo, Kind::Option,
                       Kind::Image, Kind::Picture, Kind::Text, Kind::MultiText, Kind::RichText});
}
// Kinds that get the mouse down, move and up phrases; for these a press also records
// pressedButton_ and mousePosition_.
bool mouseKind(Kind k) {
    return isOneOf(k, {Kind::Button, Kind::Frame, Kind::Label, Kind::List, Kind::Image, Kind::Picture, Kind::Text,
                       Kind::MultiText});
}
// Kinds that raise their own keyboard phrases and the KeyPress input phrases.
bool keyKind(Kind k) { return isOneOf(k, {Kind::List, Kind::EditCombo, Kind::Text, Kind::MultiText, Kind::RichText}); }
// Kinds whose key presses go straight to their window's keyboard events, because they have no
// keyboard phrases of their own.
bool windowKeyKind(Kind k) { return isOneOf(k, {Kind::Button, Kind::HScroll, Kind::VScroll, Kind::Picture}); }
// Kinds that accept dropped files; a drop with an empty file list is ignored even for these.
bool dropKind(Kind k) {
    return isOneOf(k, {Kind::List, Kind::Image, Kind::Picture, Kind::Text, Kind::MultiText, Kind::RichText});
}

}  // namespace

// Several paths are joined with ","; a path that holds a list separator is
// escaped as a list item so the list can be taken apart again.
QString joinPaths(const QStringList& files) {
    // A single path is returned exactly as written, with no escaping. With two or more files, each
    // one is escaped before the items are joined.
    if (files.size() == 1) return files.front();
    QStringList items;
    for (const QString& f : files) items.append(escapeListItem(f));
    return items.join(u',');
}

// Returns false without running anything when the run is stopping, when the nesting depth has
// reached kMaxRelayDepth, or when no procedure exists under the folded name. Otherwise it returns
// the engine's result. A window target becomes the current window first, so the procedure
// addresses that window.
bool GuiObjects::runProcedure(const QString& name, ObjId object) {
    if (e_.stopping() || relayDepth_ >= kMaxRelayDepth) return false;
    if (!e_.procedures.contains(foldKey(name))) return false;
    if (const ObjectRecord* r = record(object); r && r->kind == Kind::Window) setCurrentWindow(object);
    // The interrupted statement survives the procedure.
    const Statement keptStatement = e_.stmt;
    // The caller's event object is saved and put back afterwards, so an event that arrives during
    // another event's procedure does not leave its own object behind.
    void* keptEvent = e_.eventObject;
    ++relayDepth_;
    // The object id travels as a pointer-sized value. Id 0 is passed on as nullptr.
    e_.eventObject = reinterpret_cast<void*>(quintptr(object));
    const bool ran = e_.runProcedure(name, object ? e_.eventObject : nullptr);
    e_.eventObject = keptEvent;
    --relayDepth_;
    e_.stmt = keptStatement;
    return ran;
}

// Tries the numbered name first and the kind's general name second. For example, a window named W,
// kind word K, number 3 and phrase "をクリック" tries "WのK3をクリック" and then "WのKをクリック". Windowed kinds
// that have a registered name use that name instead of the W/K/3 form. Objects numbered 0 only get
// the general form.
bool GuiObjects::runEvent(const ObjectRecord& r, const QString& phrase, ObjId object) {
    const ObjectRecord* w = record(r.window);
    const QString prefix = w && !w->windowName.isEmpty() ? w->windowName + u'の' : QString();
    const QString word = scriptWord(r.kind);
    if (r.number != 0) {
        const KindInfo* info = kindInfo(r.kind);
        const QString name = info && info->windowed && !r.registeredName.isEmpty()
                                 ? r.registeredName
                                 : prefix + word + QString::number(r.number);
        if (runProcedure(name + phrase, object)) return true;
        // If the first procedure deleted the object, the general name is not tried.
        if (!alive(object)) return false;
    }
    return runProcedure(prefix + word + phrase, object);
}

// Runs the window's own name plus the phrase. If that does not run, it tries the window's type
// name, but only when that type differs from the name and the window still exists.
bool GuiObjects::runFormEvent(ObjId window, const QString& phrase) {
    if (e_.stopping()) return false;
    const ObjectRecord* w = record(window);
    if (!w) return false;
    const QString name = w->windowName, type = w->windowType;
    if (runProcedure(name + phrase, window)) return true;
    if (!type.isEmpty() && type != name && alive(window)) return runProcedure(type + phrase, window);
    return false;
}

// On a press, three window events run in order: any key, this key, then "キーボード" plus this key.
// Only the last one's success skips the global procedure. On a release, the global "key を離す" is
// tried before the global "キーボードkeyを離す", and at most one of the two runs.
void GuiObjects::windowKeys(ObjId window, bool pressed) {
    // Copied up front, since an event nested inside these procedures may set pressedKey_ to
    // another key.
    const QString key = pressedKey_;
    if (pressed) {
        runFormEvent(window, QStringLiteral("でキーボードを押す"));
        runFormEvent(window, u'で' + key + QStringLiteral("を押す"));
        if (runFormEvent(window, QStringLiteral("でキーボード") + key + QStringLiteral("を押す"))) return;
        runProcedure(QStringLiteral("キーボード") + key + QStringLiteral("を押す"), 0);
    } else {
        runFormEvent(window, QStringLiteral("でキーボードを離す"));
        runFormEvent(window, u'で' + key + QStringLiteral("を離す"));
        if (runProcedure(key + QStringLiteral("を離す"), 0)) return;
        runProcedure(QStringLiteral("キーボード") + key + QStringLiteral("を離す"), 0);
    }
}

// Dispatch order matters: stopped runs, then menus, then windows, then control-specific relays,
// then timers, then all other objects. The return value is true except where the window or control
// relay decides otherwise; for a Close event it is closeWindow's result. An event for an unknown
// object is dropped and returns true.
bool GuiObjects::deliver(const UiEvent& ev) {
    ObjectRecord* r = record(ev.target);
    if (!r) return true;
    if (e_.stopping()) {
        // A stopped run raises no events; a window the user closes just goes.
        if (ev.type == EvType::Close && r->kind == Kind::Window) removeWindow(ev.target);
        return true;
    }
    if (ev.type == EvType::Menu) {
        menuClick(ev.target, ev.key);
        return true;
    }
    if (r->kind == Kind::Window) return relayWindowEvent(ev, *r);
    // When relayControlEvent takes the event, it also supplies the answer that deliver returns.
    if (bool answer = true; relayControlEvent(ev, *r, &answer)) return answer;
    if (r->kind == Kind::Timer) {
        if (ev.type == EvType::Timer) relayTimer(*r);
        return true;
    }
    return relayObjectEvent(ev, *r);
}

// The live record `rec` is only touched before procedures run, or through a fresh record() lookup
// afterwards. This is needed because the procedures may delete the object.
bool GuiObjects::relayObjectEvent(const UiEvent& ev, ObjectRecord& rec) {
    const ObjId id = rec.id;
    const ObjectRecord r = rec;  // the record may go while procedures run
    const Kind k = r.kind;
    // Graphical buttons skip the window's move guard and do not get the "を左クリック" phrase on
    // release.
    const bool graphical = k == Kind::Button && backend_->get(id, Prop::Graphical).toBool();
    auto setMouse = [&] {
        pressedButton_ = QString::number(ev.button);
        // Coordinates are rounded with roundHalfEven to whole pixels before the script can read
        // them.
        mousePosition_ = QPoint(int(roundHalfEven(ev.x)), int(roundHalfEven(ev.y)));
    };
    // Turtle clicks go to the global クリック/ダブルクリック procedures with no object. All other event types
    // on a turtle are ignored.
    if (k == Kind::Turtle) {
        if (ev.type == EvType::Click) runProcedure(QStringLiteral("クリック"), 0);
        else if (ev.type == EvType::DblClick) runProcedure(QStringLiteral("ダブルクリック"), 0);
        return true;
    }
    switch (ev.type) {
    case EvType::Click:
        if (!clickKind(k)) break;
        // A button makes its window current before its click procedure runs.
        if (k == Kind::Button) setCurrentWindow(r.window);
        runEvent(r, QStringLiteral("をクリック"), id);
        break;
    case EvType::DblClick:
        if (doubleClickKind(k)) runEvent(r, QStringLiteral("をダブルクリック"), id);
        break;
    case EvType::Change:
        // Scroll bars report a value change with the click phrase, while editable text kinds use
        // "が変化".
        if (k == Kind::HScroll || k == Kind::VScroll) runEvent(r, QStringLiteral("をクリック"), id);
        else if (k == Kind::EditCombo || k == Kind::Text || k == Kind::MultiText || k == Kind::RichText)
            runEvent(r, QStringLiteral("が変化"), id);
        break;
    case EvType::Scroll:
        if (k == Kind::List || k == Kind::HScroll || k == Kind::VScroll) runEvent(r, QStringLiteral("を移動"), id);
        break;
    case EvType::GotFocus:
        if (k == Kind::Text) runEvent(r, QStringLiteral("をアクティブ"), id);
        break;
    case EvType::LostFocus:
        if (k == Kind::Text) runEvent(r, QStringLiteral("を離れる"), id);
        break;
    case EvType::Resize:
        // The resizing flag on the live record stops the procedure from starting itself again if
        // it resizes the picture. The event only runs while the window is visible. The flag is
        // cleared through a fresh lookup because the record may be gone by then.
        if (k == Kind::Picture && !rec.resizing && backend_->get(r.window, Prop::Visible).toBool()) {
            rec.resizing = true;
            runEvent(r, QStringLiteral("の大きさが変わる"), id);
            if (ObjectRecord* again = record(id)) again->resizing = false;
        }
        break;
    case EvType::MouseDown:
        if (!mouseKind(k)) break;
        setMouse();
        runEvent(r, QStringLiteral("でマウスのボタンを下げる"), id);
        break;
    case EvType::MouseMove: {
        if (!mouseKind(k)) break;
        setMouse();
        if (graphical) {
            runEvent(r, QStringLiteral("でマウスが動く"), id);
            break;
        }
        // Non-graphical controls share their window's moveGuard, so only one move procedure per
        // window runs at a time. Moves that arrive meanwhile are dropped, and the event is also
        // dropped if the window record is missing.
        ObjectRecord* w = record(r.window);
        if (!w || w->moveGuard) break;
        w->moveGuard = true;
        runEvent(r, QStringLiteral("でマウスが動く"), id);
        if ((w = record(r.window))) w->moveGuard = false;
        break;
    }
    case EvType::MouseUp:
        // Option buttons get their click from MouseUp whatever mouseKind says. Button 2 gives
        // "を右クリック" and any other button gives "をクリック". No position or button is recorded for them.
        if (k == Kind::Option) {
            runEvent(r, ev.button == 2 ? QStringLiteral("を右クリック") : QStringLiteral("をクリック"), id);
            if (alive(id)) runEvent(r, QStringLiteral("でマウスのボタンを上げる"), id);
            break;
        }
        if (!mouseKind(k)) break;
        setMouse();
        // Button 2 is taken as the right button and 1 as the left. Other button numbers only get
        // the button-up phrase.
        if (ev.button == 2) runEvent(r, QStringLiteral("を右クリック"), id);
        else if (ev.button == 1 && !graphical) runEvent(r, QStringLiteral("を左クリック"), id);
        // The button-up phrase always follows the click phrase, and only if the click procedure
        // left the object alive.
        if (alive(id)) runEvent(r, QStringLiteral("でマウスのボタンを上げる"), id);
        break;
    case EvType::KeyDown:
    case EvType::KeyUp: {
        const bool down = ev.type == EvType::KeyDown;
        // The key name is stored for every key event, even for kinds that relay nothing. A later
        // KeyPress reads this stored name.
        pressedKey_ = keyName(ev.key, ev.shift);
        if (keyKind(k)) {
            runEvent(r, down ? QStringLiteral("でキーボードを押す") : QStringLiteral("でキーボードを離す"), id);
            // When ev.shift is nonzero, a key kind also passes the key on to its window's keyboard
            // events.
            if (ev.shift != 0) windowKeys(r.window, down);
        } else if (windowKeyKind(k)) {
            windowKeys(r.window, down);
        }
        break;
    }
    case EvType::KeyPress:
        if (!keyKind(k)) break;
        // The phrase for the specific key runs first, for example "にAを入力" when pressedKey_ is "A".
        // The general "に入力" follows only if the object survived.
        runEvent(r, u'に' + pressedKey_ + QStringLiteral("を入力"), id);
        if (alive(id)) runEvent(r, QStringLiteral("に入力"), id);
        break;
    case EvType::Drop:
        if (!dropKind(k) || ev.files.isEmpty()) break;
        // The joined paths are stored before the procedure runs so that it can read them.
        e_.droppedFiles = joinPaths(ev.files);
        runEvent(r, QStringLiteral("にドラッグ＆ドロップ"), id);
        break;
    case EvType::BrowserNavigate:
        runEvent(r, QStringLiteral("のページ表示開始"), id);
        break;
    case EvType::BrowserLoadStart:
        runEvent(r, QStringLiteral("のダウンロード開始"), id);
        break;
    case EvType::BrowserLoadEnd:
        runEvent(r, QStringLiteral("のダウンロード完了"), id);
        break;
    case EvType::BrowserChange:
        runEvent(r, QStringLiteral("の情報変更"), id);
        break;
    case EvType::BrowserStatus:
    case EvType::BrowserTitle: {
        // Only a new text runs the procedure; it is stored first.
        const bool title = ev.type == EvType::BrowserTitle;
        // Status and title texts each keep their own last value on the live record.
        QString& last = title ? rec.browserTitle : rec.browserStatus;
        if (last == ev.text) break;
        last = ev.text;
        runEvent(r, title ? QStringLiteral("のタイトル変更") : QStringLiteral("の状況が変わる"), id);
        break;
    }
    default:
        break;
    }
    return true;
}

// Every case returns true except Close, which returns closeWindow's answer.
bool GuiObjects::relayWindowEvent(const UiEvent& ev, ObjectRecord& rec) {
    const ObjId id = rec.id;
    switch (ev.type) {
    case EvType::Click:
        runFormEvent(id, QStringLiteral("をクリック"));
        // A click on a window raises both the plain and the left-click phrase, the second only if
        // the first left the window alive.
        if (alive(id)) runFormEvent(id, QStringLiteral("を左クリック"));
        break;
    case EvType::DblClick:
        runFormEvent(id, QStringLiteral("をダブルクリック"));
        break;
    case EvType::MouseDown:
        pressedButton_ = QString::number(ev.button);
        runFormEvent(id, QStringLiteral("でマウスのボタンを下げる"));
        break;
    case EvType::MouseMove:
        // Unlike controls, windows use no move guard, so window move events can nest up to the
        // relay depth.
        mousePosition_ = QPoint(int(roundHalfEven(ev.x)), int(roundHalfEven(ev.y)));
        runFormEvent(id, QStringLiteral("でマウスが動く"));
        break;
    case EvType::MouseUp:
        pressedButton_ = QString::number(ev.button);
        if (ev.button == 2) runFormEvent(id, QStringLiteral("を右クリック"));
        if (alive(id)) runFormEvent(id, QStringLiteral("でマウスのボタンを上げる"));
        break;
    case EvType::KeyDown:
    case EvType::KeyUp:
        pressedKey_ = keyName(ev.key, ev.shift);
        windowKeys(id, ev.type == EvType::KeyDown);
        break;
    case EvType::Paint:
        runFormEvent(id, QStringLiteral("を再描画"));
        break;
    case EvType::Resize:
        if (!rec.resizing && backend_->get(id, Prop::Visible).toBool()) {
            rec.resizing = true;
            runFormEvent(id, QStringLiteral("の大きさが変わる"));
            if (ObjectRecord* again = record(id)) again->resizing = false;
        }
        break;
    case EvType::Close:
        return closeWindow(id, ev.fromCode);
    case EvType::Activate:
        setCurrentWindow(id);
        break;
    // Each file is first offered on its own through resultText, to the global "ドラッグ＆ドロップされた" and
    // then to the window's phrase. From the first file that neither procedure handles, that file
    // and all later ones are collected and sent together. For example, with files a, b and c,
    // where a is handled and b is not, the joined "b,c" goes to "にドラッグ＆ドロップ".
    case EvType::Drop: {
        if (ev.files.isEmpty()) break;
        bool perFile = true;
        QStringList listed;
        for (const QString& file : ev.files) {
            if (perFile) {
                e_.resultText = file;
                const bool ran = runProcedure(QStringLiteral("ドラッグ＆ドロップされた"), 0) ||
                                 runFormEvent(id, QStringLiteral("にドラッグ＆ドロップされた"));
                if (ran) continue;
                perFile = false;
            }
            listed.append(file);
        }
        if (!perFile && alive(id)) {
            e_.droppedFiles = joinPaths(listed);
            runFormEvent(id, QStringLiteral("にドラッグ＆ドロップ"));
        }
        break;
    }
    default:
        break;
    }
    return true;
}

// The window's timerGuard lets only one timer procedure per window run at a time; ticks that
// arrive meanwhile are dropped. The timer is switched off during the procedure so further ticks do
// not pile up behind it. Both flags are cleared before the run so that a stop made during the
// procedure can be seen afterwards.
void GuiObjects::relayTimer(ObjectRecord& rec) {
    const ObjId id = rec.id;
    const ObjId window = rec.window;
    ObjectRecord* w = record(window);
    if (!w || w->timerGuard) return;
    w->timerGuard = true;
    rec.tickRunning = true;
    rec.stoppedInTick = false;
    backend_->set(id, Prop::TimerOn, false);
    // The procedure name comes from the timer number alone, with no window prefix.
    runProcedure(QStringLiteral("タイマー") + QString::number(rec.number) + QStringLiteral("が時間になった"), id);
    // Switched on again, unless the procedure stopped or deleted its timer.
    if (ObjectRecord* t = record(id)) {
        t->tickRunning = false;
        if (!t->stoppedInTick) backend_->set(id, Prop::TimerOn, true);
    }
    if ((w = record(window))) w->timerGuard = false;
}

// Returns false when the window is unknown, is already inside its own close, or was kept open by
// its close procedure. keepOpen only holds back a close that did not come from code, and it is
// reset so it applies once. When the control state is not 1 and at most two windows remain, the
// run is told to stop and wakeWaits is called before the window goes.
bool GuiObjects::closeWindow(ObjId window, bool fromCode) {
    ObjectRecord* w = record(window);
    if (!w || w->closing) return false;
    w->closing = true;
    runFormEvent(window, QStringLiteral("を閉じる"));
    // Looked up again because the close procedure may have deleted the window; that case counts as
    // closed.
    w = record(window);
    if (!w) return true;
    w->closing = false;
    if (!fromCode && e_.control().keepOpen) {
        e_.control().keepOpen = false;
        return false;
    }
    if (e_.control().state != 1 && windows().size() <= 2) {
        e_.control().stop = true;
        wakeWaits();
    }
    removeWindow(window);
    return true;
}

// The window is unregistered under its folded name, or under its type when it has no name. After
// destruction, every reference that may have pointed at it is moved: the current window falls back
// to the main window, and the draw target and turtle follow the current window.
void GuiObjects::removeWindow(ObjId window) {
    ObjectRecord* w = record(window);
    if (!w) return;
    if (window == mainWindow_) {
        // The main window always exists: closing it hides it.
        backend_->set(window, Prop::Visible, false);
        return;
    }
    registry_.remove(foldName(w->windowName.isEmpty() ? w->windowType : w->windowName));
    destroyRecord(window);
    if (currentWindow_ == window) currentWindow_ = mainWindow_;
    if (drawTarget_ == window || !alive(drawTarget_)) drawTarget_ = currentWindow();
    // A dead turtle is replaced through copyOf with the current window and Kind::Turtle.
    if (!alive(currentTurtle_)) currentTurtle_ = copyOf(currentWindow(), Kind::Turtle, 0);
}

}  // namespace vks::gui
