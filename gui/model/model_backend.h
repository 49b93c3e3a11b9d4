// The headless backend: objects are plain data, timers run on a clock, and a
// user's actions can be played from a list of scripted events. Used by the
// console front end (no display) and by tests.
//
// Time: by default the clock is the real one, and timers and scripted events
// come through the application's event loop, as the waiting commands run it.
// Scripted user actions happen only while the script waits for events (a
// wait's event loop runs), one after the other. With a virtual clock (unit
// tests), waiting costs no real time: a wait of n milliseconds moves the
// clock on by n at once, firing what falls due on the way.
#pragma once
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QEventLoop;
class QTimer;

#include "gui/backend.h"
#include "gui/property_store.h"
#include "richtext/document.h"

namespace vks::gui {

class PrintClient;
namespace print {
struct Answer;
}

// One scripted user action (see gui/model/event_script.h for the text form).
struct ScriptedEvent {
    qint64 at = -1;      // virtual milliseconds since the start; -1: as soon as events run
    QString action;      // click, dblclick, rclick, key, type, text, select, scroll, drop, close, ...
    QString target;      // the object's script name
    QStringList args;
    int line = 0;        // line in the events file, for messages
};

class ModelBackend : public Backend {
public:
    ModelBackend();
    ~ModelBackend() override;

    // ---- test and console hooks
    void useVirtualClock(bool on) { virtual_ = on; }
    void setEvents(const QList<ScriptedEvent>& events) {
        events_ = events;
        reschedule();
    }
    // Finds an object by script name for scripted events.
    void setResolver(std::function<ObjId(const QString&)> resolve) { resolve_ = std::move(resolve); }
    // Where problems with scripted events are reported (a line of text each).
    void setProblemReporter(std::function<void(const QString&)> report) { report_ = std::move(report); }
    // Called once, when the first window is shown.
    void setWindowShownNotice(std::function<void()> notice) { windowShown_ = std::move(notice); }
    qint64 now() const { return now_; }
    bool hasObject(ObjId id) const { return objs_.contains(id); }
    Kind kindOf(ObjId id) const { return props_.kind(id); }
    ObjId parentOf(ObjId id) const { return objs_.value(id).parent; }

    // ---- Backend
    void create(ObjId id, Kind kind, ObjId parent) override;
    void destroy(ObjId id) override;
    void setParent(ObjId id, ObjId parent) override;
    QVariant get(ObjId id, Prop prop) const override;
    bool set(ObjId id, Prop prop, const QVariant& value) override;
    Rect geometry(ObjId id) const override;
    void setGeometry(ObjId id, const Rect& r) override;
    QSize clientSize(ObjId id) const override;
    void setClientSize(ObjId id, QSize size) override;
    QSize screenSize() const override { return QSize(1024, 768); }
    QStringList items(ObjId id) const override;
    void setItems(ObjId id, const QStringList& items) override;
    int addItem(ObjId id, const QString& item) override;
    void removeItem(ObjId id, int index) override;
    void raise(ObjId id) override;
    void lower(ObjId id) override;
    void focus(ObjId id) override;
    ObjId focused() const override { return focused_; }
    ObjId activeWindow() const override { return active_; }
    void activate(ObjId window) override;
    void undo(ObjId id) override;
    void startMove(ObjId) override {}
    void repaint(ObjId) override {}
    void sendKeys(const QList<UiEvent>& keys) override;
    qint32 pixel(ObjId id, int x, int y) const override;
    void processEvents() override;
    void wait(int millis, const std::function<bool()>& done) override;
    bool eventsPossible() const override;
    QString clipboardText() const override { return clipboard_; }
    void setClipboardText(const QString& text) override {
        clipboard_ = text;
        clipboardPicture_.clear();
    }
    // The headless clipboard holds a picture too (a text put there replaces
    // it, as on a desktop, and the other way round).
    QByteArray clipboardPicture() const override { return clipboardPicture_; }
    void setClipboardPicture(const QByteArray& png) override {
        clipboardPicture_ = png;
        clipboard_.clear();
    }
    QPoint cursorPos() const override { return QPoint(); }
    QStringList fontFamilies() const override;
    // (gui/model/model_object_io.cpp) Headless there is no one to press the
    // dialog's buttons: the find dialog finds the next match once and closes.
    void showFind(ObjId id, const QString& find, const QString& replacement, bool replace) override;
    // Headless objects show only their background colour; that is what is written.
    // A picture pointer must exist as a file, as on screen.
    bool setApplicationCursor(int pointer, const QString& file) override;
    int applicationCursor() const override { return appCursor_; }
    // Docking (gui/model/model_object_io.cpp): where a docked object goes
    // within its parent; `wanted` for one that is not docked.
    Rect dockedPlace(ObjId id, const Rect& wanted) const;

    void attachItems(ObjId id, std::shared_ptr<ControlItems> items) override;
    // ---- rich-text boxes and browsers (gui/model/model_rich_browser.cpp).
    // A browser without a display reads local pages (file: addresses and
    // paths) for their title, source and text; it shows nothing and runs no
    // page scripts, and says so once.
    bool richText(ObjId id, rich::Document* doc, int* selStart, int* selLength) const override;
    void setRichText(ObjId id, const rich::Document* doc, int selStart, int selLength) override;
    QString browserInfo(ObjId id, BrowserInfo what) override;
    void browserNavigate(ObjId id, const QString& address) override;
    void browserAction(ObjId id, BrowserAction action) override;
    void setBrowserOffline(ObjId id, bool offline) override;
    // Where the note that pages are not shown goes (stderr when not set).
    void setBrowserNote(std::function<void(const QString&)> note) { browserNote_ = std::move(note); }

    // ---- menus, the notification-area icon and dialogs (gui/model/model_menus.cpp)
    void addMenuEntry(ObjId window, int entry, int parent, MenuEntryKind kind, const QString& text) override;
    void setMenuEntry(ObjId window, int entry, MenuAttr attr, const QVariant& value) override;
    void removeMenus(ObjId window) override { menus_.remove(window); }
    // Nothing is shown: the events file may choose an item at any time.
    void popupMenu(ObjId, int, QPoint) override {}
    void showTrayIcon(ObjId window, const QString& pictureFile, const QString& tip) override;
    void hideTrayIcon() override { tray_ = TrayData{}; }
    // A dialog asks its title as a line of text (setAsker); no asker: cancelled.
    bool showDialog(DialogRequest& request) override;
    void setAsker(std::function<bool(const QString& prompt, QString* answer)> ask) { ask_ = std::move(ask); }
    // The path of an entry as a script names it (ファイルの開く, by the texts
    // the entries were built with); empty when none.
    QString menuPath(ObjId window, int entry) const;
    struct TrayData {
        bool shown = false;
        ObjId window = 0;
        QString picture, tip;
    };
    const TrayData& tray() const { return tray_; }
    // Puts the docked objects inside a resized object back on their edges.
    void redock(ObjId parent);

    // ---- printing through the print helper (gui/model/model_printing.cpp):
    // texts, pictures and drawings as with windows; documents are finished
    // by the helper while the run goes on, and at the latest when it ends.
    QStringList printerNames() const override;
    QString printText(const PrinterSetup& setup, const QString& text, const PrintFont& font, bool newPage) override;
    QString printObject(const PrinterSetup& setup, ObjId id) override;
    QString printPicture(const PrinterSetup& setup, const QByteArray& png) override;
    QString printDrawing(const PrinterSetup& setup, const PrintDrawing& drawing, QPointF* after) override;
    QString endDocument() override;
    bool documentOpen() const override { return documentOpen_; }
    int currentPage() const override { return page_; }
    QString finishPrinting() override;

private:
    QString printAnswer(const print::Answer& a);
    mutable std::unique_ptr<PrintClient> printing_;
    mutable QStringList printers_;
    bool documentOpen_ = false;
    int page_ = 0;
    QByteArray clipboardPicture_;
    struct Obj {
        ObjId parent = 0;
        Rect geometry;
        QStringList items;
        QString undoText;
        qint64 due = -1;   // timers: when the next tick falls due
        int z = 0;         // stacking order among siblings
    };
    void send(const UiEvent& event);
    void emitSimple(ObjId id, EvType type);
    QSize frame(ObjId id) const;
    void setText(ObjId id, const QString& text, bool fromUser);
    // A typed control character: BackSpace takes the selection or the character
    // before the caret; Esc changes nothing.
    void typeControl(ObjId id, QChar c);
    void schedule(ObjId id);
    void advanceRealTime();
    void reschedule();
    void pump();
    static bool waiting();
    bool deliverScripted(bool waiting);
    bool fireTimers();
    void exposeWindow(ObjId id);
    bool flushPaints();
    qint64 nextDue() const;
    void play(const ScriptedEvent& ev);
    void userClick(ObjId id, int button, bool twice);
    void userKey(ObjId id, int code, int shift, const QString& typed);
    void problem(const ScriptedEvent& ev, const QString& what);
    void playMenu(const ScriptedEvent& ev, ObjId window);
    void playTray(const ScriptedEvent& ev);
    // Actions on the items of extended controls (gui/model/model_items.cpp); false for other actions.
    bool playItemAction(const ScriptedEvent& ev, ObjId id);

    struct MenuEntryData {
        int parent = 0;
        MenuEntryKind kind = MenuEntryKind::Item;
        QString text;      // shown now
        QString built;     // as built: the name a click is known by
        bool checked = false, enabled = true, visible = true;
    };
    // A rich-text box's edit from the user or a text property: the document
    // follows the new plain text, keeping the format of what did not change.
    // False when the edit is refused (read-only, a protected range, too long).
    bool editRichText(ObjId id, const QString& text, bool fromUser);
    struct Page {
        QString address, title, source, text;
    };
    struct BrowserData {
        QList<Page> history;
        int at = -1;
        bool offline = false;
    };
    void openPage(ObjId id, const QString& address, bool record);
    QHash<ObjId, rich::Document> docs_;
    QHash<ObjId, BrowserData> browsers_;
    std::function<void(const QString&)> browserNote_;
    bool browserNoted_ = false;
    QHash<ObjId, QHash<int, MenuEntryData>> menus_;
    TrayData tray_;
    std::function<bool(const QString&, QString*)> ask_;
    PropertyStore props_;
    QHash<ObjId, Obj> objs_;
    QList<ScriptedEvent> events_;
    std::function<ObjId(const QString&)> resolve_;
    std::function<void(const QString&)> report_;
    std::function<void()> windowShown_;
    bool virtual_ = false;
    qint64 now_ = 0;
    QElapsedTimer real_;
    qint64 realMark_ = 0;
    ObjId focused_ = 0;
    ObjId active_ = 0;
    QString clipboard_;
    int zCounter_ = 0;
    int appCursor_ = 0;
    int delivering_ = 0;
    std::unique_ptr<QTimer> pump_;
    // The innermost local wait: what ends it, and its loop. A user action is
    // played only while the wait it would land in is still going on.
    const std::function<bool()>* waitDone_ = nullptr;
    QEventLoop* waitLoop_ = nullptr;
    QList<ObjId> paints_;   // windows shown or grown: repainted when events run
    QHash<ObjId, std::shared_ptr<ControlItems>> items_;
};

}  // namespace vks::gui
