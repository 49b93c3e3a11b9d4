// The Qt Widgets backend: every script object is a real widget (a window is
// a top-level window with an inner area holding its controls), events come
// from the widgets and go to the object model's relay.
#pragma once
#include <QAction>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "gui/backend.h"
#include "gui/property_store.h"

class QTextDocument;

namespace vks::gui {

class RelayFilter;
class PrintWorker;
class TrayIcon;


class QtBackend : public Backend {
public:
    QtBackend();
    ~QtBackend() override;

    // ---- for tests and screenshots
    QWidget* widget(ObjId id) const;
    QTimer* timer(ObjId id) const;
    // The widget whose children are the object's (a window's inner area).
    QWidget* containerWidget(ObjId id) const;
    // The object a widget belongs to (its own, or the nearest owner's); 0 for none.
    ObjId objectOf(const QObject* widget) const;
    // Sends an event to the object model's relay now.
    bool send(const UiEvent& event);
    // Sends it once control is back in the event loop (drops, never inside a
    // toolkit handler that must return first).
    void post(const UiEvent& event);
    Kind kindOf(ObjId id) const { return props_.kind(id); }

    // ---- Backend
    void create(ObjId id, Kind kind, ObjId parent) override;
    void destroy(ObjId id) override;
    void setParent(ObjId id, ObjId parent) override;
    QVariant get(ObjId id, Prop prop) const override;
    bool set(ObjId id, Prop prop, const QVariant& value) override;
    Rect geometry(ObjId id) const override;
    void* nativeWidget(ObjId id) const override { return widget(id); }
    void setGeometry(ObjId id, const Rect& r) override;
    QSize clientSize(ObjId id) const override;
    void setClientSize(ObjId id, QSize size) override;
    QSize screenSize() const override;
    QStringList items(ObjId id) const override;
    void setItems(ObjId id, const QStringList& items) override;
    int addItem(ObjId id, const QString& item) override;
    void removeItem(ObjId id, int index) override;
    void raise(ObjId id) override;
    void lower(ObjId id) override;
    void focus(ObjId id) override;
    ObjId focused() const override;
    ObjId activeWindow() const override;
    void activate(ObjId window) override;
    void undo(ObjId id) override;
    void startMove(ObjId id) override;
    void repaint(ObjId id) override;
    void sendKeys(const QList<UiEvent>& keys) override;
    qint32 pixel(ObjId id, int x, int y) const override;
    void showSurface(ObjId id, const QImage* image) override;
    // gui/qt/qt_item_views.cpp shows the items of extended controls
    void attachItems(ObjId id, std::shared_ptr<ControlItems> items) override;
    void itemsChanged(ObjId id, ItemChange change, qint64 index) override;
    void processEvents() override;
    void wait(int millis, const std::function<bool()>& done) override;
    bool eventsPossible() const override;
    QString clipboardText() const override;
    void setClipboardText(const QString& text) override;
    // gui/qt/qt_screen_pictures.cpp
    QByteArray clipboardPicture() const override;
    void setClipboardPicture(const QByteArray& png) override;
    QByteArray screenPicture(bool activeWindow) const override;
    QPoint cursorPos() const override;
    QStringList fontFamilies() const override;
    // gui/qt/qt_find_save.cpp
    void showFind(ObjId id, const QString& find, const QString& replacement, bool replace) override;
    bool setApplicationCursor(int pointer, const QString& file) override;
    int applicationCursor() const override { return appCursor_; }
    // gui/qt/qt_menus.cpp
    void addMenuEntry(ObjId window, int entry, int parent, MenuEntryKind kind, const QString& text) override;
    void setMenuEntry(ObjId window, int entry, MenuAttr attr, const QVariant& value) override;
    void removeMenus(ObjId window) override;
    void popupMenu(ObjId window, int entry, QPoint screenPos) override;
    void showTrayIcon(ObjId window, const QString& pictureFile, const QString& tip) override;
    void hideTrayIcon() override;
    void showTrayBalloon(const QString& title, const QString& text) override;
    // The action of a menu entry (tests); null when none.
    QAction* menuAction(ObjId window, int entry) const;
    // gui/qt/qt_dialogs.cpp. Tests answer dialogs themselves (true: accepted).
    bool showDialog(DialogRequest& request) override;
    static std::function<bool(DialogRequest&)> dialogResponder;
    // gui/qt/qt_rich_text.cpp
    bool richText(ObjId id, rich::Document* doc, int* selStart, int* selLength) const override;
    void setRichText(ObjId id, const rich::Document* doc, int selStart, int selLength) override;
    // gui/qt/qt_browser.cpp
    QString browserInfo(ObjId id, BrowserInfo what) override;
    void browserNavigate(ObjId id, const QString& address) override;
    void browserAction(ObjId id, BrowserAction action) override;
    void setBrowserOffline(ObjId id, bool offline) override;
    // gui/qt/qt_printing.cpp
    QStringList printerNames() const override;
    QString printText(const PrinterSetup& setup, const QString& text, const PrintFont& font, bool newPage) override;
    QString printObject(const PrinterSetup& setup, ObjId id) override;
    QString printPicture(const PrinterSetup& setup, const QByteArray& png) override;
    QString printDrawing(const PrinterSetup& setup, const PrintDrawing& drawing, QPointF* after) override;
    QString endDocument() override;
    bool documentOpen() const override;
    int currentPage() const override;
    QString finishPrinting() override;

private:
    struct Item {
        Kind kind = Kind::None;
        ObjId parent = 0;
        QPointer<QWidget> widget;
        QPointer<QTimer> timer;
        bool filled = false;   // shapes: a colour was given, so they are filled
    };
    void connectSignals(ObjId id, Item& item);
    void applyColors(ObjId id);
    void applyFont(ObjId id);
    void applyWindowFlags(ObjId id);
    bool applyCursor(ObjId id, int shape, const QString& file);
    void fitFixedWindow(ObjId id);

    struct MenuEntries {
        QHash<int, QPointer<QMenu>> menus;
        QHash<int, QPointer<QAction>> actions;
    };
    QHash<ObjId, MenuEntries> menus_;
    std::unique_ptr<TrayIcon> tray_;
    std::unique_ptr<PrintWorker> printing_;
    QHash<ObjId, Item> items_;
    PropertyStore props_;
    std::unique_ptr<RelayFilter> filter_;
    int appCursor_ = 0;
};

}  // namespace vks::gui
