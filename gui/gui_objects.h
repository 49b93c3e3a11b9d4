// The script objects: the registry of names, pronouns, creation and
// deletion, property words, and the relay that turns toolkit events into
// calls of the script's event procedures. Toolkit-independent: the widgets
// (or, headless, plain data) sit behind a Backend.
#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <memory>

#include "gui/backend.h"
#include "gui/control_items.h"
#include "gui/objects.h"

namespace vks {
class VKS;
}

namespace vks::gui {

// One entry of a window's menus (a menu, submenu, item or separator).
struct MenuRecord {
    int entry = 0;             // number given to the toolkit, from 1
    bool isMenu = false;       // a menu or submenu (it holds entries)
    QString text;              // the text before the first tab, as built
    QString path;              // the names from the top menu down, joined by "の"
    QString shown;             // a new text given by 名前 (null: the text as built)
    bool checked = false, enabled = true, visible = true;
};

struct ObjectRecord {
    ObjId id = 0;
    Kind kind = Kind::None;
    int number = 0;
    ObjId window = 0;          // the window that holds it (itself for a window)
    ObjId container = 0;       // the window, frame or picture box it sits in (0 for a window)
    QStringList keys;          // folded registry keys that lead to it
    QString registeredName;    // the name it was registered under, as written
    QString tag;               // 情報
    // windows
    QString windowName;        // ウィンドウ2; empty for the main window
    QString windowType;        // ウィンドウ, 固定ウィンドウ ...; empty for the main window
    QHash<quint32, ObjId> copies;  // (kind << 16 | number) -> copy on this window
    double drawX = 0, drawY = 0;   // drawing position (the turtle's centre)
    bool moveGuard = false, timerGuard = false, closing = false;
    QList<MenuRecord> menus;   // a window's menu entries, in the order built
    // timers
    bool tickRunning = false, stoppedInTick = false;
    bool resizing = false;
    // 拡張オブジェクト: holds a visual plug-in, and so has a place and a size
    bool hostsPlugin = false;
    // extended controls: their items (gui/control_items.h)
    std::shared_ptr<ControlItems> items;
    // browsers: the status text and title last relayed
    QString browserStatus, browserTitle;
};

class GuiObjects : public ObjectModel, public EventSink {
public:
    GuiObjects(VKS& engine, std::unique_ptr<Backend> backend);
    ~GuiObjects() override;

    Backend& backend() { return *backend_; }
    VKS& engine() { return e_; }

    // ---- the engine's view
    std::optional<QString> readProperty(VKS&, const QString& text, bool quiet) override;
    void writeProperty(VKS&, const QString& text, const QString& rawValue) override;
    bool runStatement(VKS&, const QString& text) override;  // gui/plugin_objects.cpp
    bool hasTopicObject(VKS&) override { return topic_ && alive(topic_); }
    bool exists(VKS&, const QString& name) override;
    bool showWindow(VKS&, const QString& name, bool topmost, bool modal) override;
    bool eventsPossible(VKS&) override;
    void reset(VKS&) override;
    void endRun(VKS&) override;
    void leaveItemsToExit() override;
    void processEvents(VKS&) override;
    void setWindowBackground(VKS&, qint32 color) override;
    void setMousePointer(VKS&, int pointer, const QString& file) override;
    QString clipboardText(VKS&) override;
    void setClipboardText(VKS&, const QString& text) override;
    // 追加, 検索, 置き換え and 保存 addressed to objects (gui/object_requests.cpp)
    ObjectAnswer addToObject(VKS&, const AddRequest& request) override;
    void addToTray(VKS&) override { addTrayIcon(); }
    ObjectAnswer findInObject(VKS&, const QString& name, const QString& sought) override;
    ObjectAnswer replaceInObject(VKS&, const QString& name, const QString& find, const QString& replacement) override;
    ObjectAnswer savePicture(VKS&, const QString& name, const QString& file) override;

    // ---- registry and names
    bool alive(ObjId id) const { return records_.contains(id); }
    const ObjectRecord* record(ObjId id) const;
    ObjectRecord* record(ObjId id);
    ObjId findObject(const QString& name, bool quiet);
    // Finds an object by name with no side effects (no creation, no messages,
    // no change of the current window); 0 when none.
    ObjId lookUp(const QString& name) const;
    ObjId createObjectByName(const QString& name, bool visible);
    // Adds an alias (作る … として); false when the name is taken.
    bool addAlias(ObjId id, const QString& alias);
    void deleteObject(ObjId id);
    // Removes entry n of a list (消す with an item).
    void deleteItem(ObjId id, int n);
    // Closes a window (or deletes a control); fromCode: asked by the script.
    void closeObject(ObjId id, bool fromCode);
    QString objectScriptName(ObjId id) const;
    QString objectCount(ObjId id) const;
    ObjId mainWindow() const { return mainWindow_; }
    ObjId currentWindow() const;
    void setCurrentWindow(ObjId window);
    ObjId drawTarget() const;
    void setDrawTarget(ObjId id) { drawTarget_ = id; }
    ObjId currentTurtle() const { return alive(currentTurtle_) ? currentTurtle_ : 0; }
    // The drawing group's state for this model (media/drawing.h); made on first use.
    std::shared_ptr<void> drawingState;
    // The plug-in objects of this run (gui/plugin_objects.cpp); made on first use.
    std::shared_ptr<void> pluginState;
    // "HEAD の WORD" when HEAD is a plug-in (a fixed plug-in word or an
    // 拡張オブジェクト): true with *answer set (a read's value).
    bool pluginProperty(bool read, const QString& head, const QString& word, const QString& rawValue, bool quiet,
                        QString* answer);
    ObjId topicObject() const { return alive(topic_) ? topic_ : 0; }
    void setTopic(ObjId id, const QString& name) {
        topic_ = id;
        lastObjectName_ = name;
    }
    ObjId lastObject() const;
    void setLastObject(ObjId id);
    ObjId eventObject() const;
    int windowCount() const { return windowCount_; }
    QList<ObjId> windows() const;
    // The handle number scripts see for an object (never a pointer).
    static qint64 handleOf(ObjId id) { return qint64(id) * 16 + 0x10000; }

    // ---- properties
    // Cuts "OBJECT の REST" at the "の" after the object's name (not its first
    // character; このボタンの… is cut after このボタン). 1-based position, 0 when none.
    static qsizetype splitAtNo(const QString& text, QString* head, QString* rest);
    // "OBJECT の WORD": a read returns the value, or nothing for a word that is no
    // property; a set returns "".
    std::optional<QString> objectProperty(bool read, const QString& text, const QString& value, bool quiet);
    std::optional<QString> getProperty(ObjId id, const QString& name, const QString& word, bool quiet);
    void setProperty(ObjId id, const QString& word, const QString& raw, const QString& value, double number);

    // ---- event values (functions read them)
    QString pressedButton() const { return pressedButton_; }
    QString pressedKey() const { return pressedKey_; }
    QPoint mousePosition() const { return mousePosition_; }

    // ---- menus (gui/menus.cpp)
    // メニュー + title: a top menu on the current window's menu bar.
    void createTopMenu(const QString& titleText);
    // サブメニュー + line: an item, "-", "＞name" (a submenu) or "＜" (closes one per mark).
    void addMenuLine(const QString& lineText);
    // "メニューの PATH の WORD": a read returns the value; a set returns "".
    QString menuProperty(bool read, const QString& text, const QString& rawValue, bool quiet);
    // ポップアップメニュー: the menu of that text at a point of the screen.
    void popupMenu(const QString& name, QPoint screenPos);
    // A chosen menu item runs its procedure.
    void menuClick(ObjId window, int entry);

    // ---- the icon in the notification area (gui/tray.cpp)
    void addTrayIcon();
    void removeTrayIcon();
    QString trayProperty(bool read, const QString& word, const QString& rawValue, bool quiet);

    // ---- label edits of list and tree views: the new text, and the answer
    // that a script gives in the edit's event procedures (non-zero cancels)
    QString labelEditText;
    int labelEditCancel = 0;

    // ---- events
    bool deliver(const UiEvent& event) override;
    int relayDepth() const { return relayDepth_; }

private:
    friend class PropertyWords;
    ObjId newId() { return nextId_++; }
    ObjId loadWindow(const QString& windowType, const QString& name, int style);
    ObjId createScriptWindow(const QString& name, bool show);
    ObjId findScriptWindow(const QString& name);
    ObjId createControl(QString& name);
    ObjId loadCopy(ObjId window, Kind kind, int number, bool* created);
    ObjId copyOf(ObjId window, Kind kind, int number) const;
    void registerObject(const QString& key, ObjId id);
    void unregister(ObjId id);
    void destroyRecord(ObjId id);
    int numberFrom(const QString& rest);
    QString qualifiedKey(const QString& name) const;
    void showMainWindowFor(ObjId id);

    // events (gui/events.cpp)
    bool runProcedure(const QString& name, ObjId object);
    bool runEvent(const ObjectRecord& r, const QString& phrase, ObjId object);
    bool runFormEvent(ObjId window, const QString& phrase);
    bool relayObjectEvent(const UiEvent& ev, ObjectRecord& r);
    bool relayWindowEvent(const UiEvent& ev, ObjectRecord& r);
    // extended controls (gui/control_events.cpp); false for other kinds
    bool relayControlEvent(const UiEvent& ev, ObjectRecord& r, bool* answer);
    bool runEventEx(const ObjectRecord& r, const QString& phrase);
    void relayTimer(ObjectRecord& r);
    void windowKeys(ObjId window, bool pressed);
    bool closeWindow(ObjId window, bool fromCode);
    void removeWindow(ObjId window);

    VKS& e_;
    std::unique_ptr<Backend> backend_;
    QHash<ObjId, ObjectRecord> records_;
    QHash<QString, ObjId> registry_;  // folded key -> object (0: deleted)
    ObjId nextId_ = 1;
    ObjId mainWindow_ = 0;
    ObjId currentWindow_ = 0;
    ObjId drawTarget_ = 0;
    ObjId topic_ = 0;
    ObjId currentTurtle_ = 0;
    QString lastObjectName_;
    int windowCount_ = 1;
    int kindHighest_[32] = {};
    QString pressedButton_, pressedKey_;
    QPoint mousePosition_;
    int relayDepth_ = 0;
    // 描画ロック is one flag for the application; the window whose painting it locks.
    bool drawLock_ = false;
    ObjId drawLocked_ = 0;
    // menus being built: the window, the open menus (entry numbers) and their names
    ObjId menuWindow_ = 0;
    QList<int> menuStack_;
    QStringList menuPath_;
    int menuWindowCount_ = 0;
    // the notification-area icon
    struct Tray {
        bool shown = false;
        ObjId window = 0;
        QString picture, tip, balloon;
    } tray_;
};

// The object model of an engine, or null when the engine has none.
GuiObjects* guiObjects(VKS& engine);
// Gives the engine an object model on a backend (the headless one by default).
GuiObjects& installObjects(VKS& engine, std::unique_ptr<Backend> backend);

}  // namespace vks::gui
