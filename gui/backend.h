// The boundary between the object model and a toolkit. The object model
// (names, registry, property words, event names) talks only to this
// interface; the Qt backend puts real widgets behind it, the headless model
// keeps plain data. Objects are named by ids that the object model hands out
// and never reuses, so a stale id is simply "gone".
#pragma once
#include <QHash>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QImage;

namespace vks::rich {
class Document;
}

namespace vks::gui {

using ObjId = quint32;
class ControlItems;
enum class ItemChange : quint8;

enum class Kind : quint8 {
    None, Window, Button, Text, MultiText, Picture, Image, Label, Combo, EditCombo, VScroll,
    HScroll, Check, Option, ListView, List, Frame, Shape, Line, Plugin, Toolbar, Progress,
    TreeView, StatusBar, Tab, Slider, RichText, Browser, Grid, Turtle, Timer,
    // system objects that no toolkit holds
    Drive, Dialog, Printer,
};

// Typed properties as the toolkit knows them. Colours travel as the
// language's colour numbers (0x00BBGGRR, system colours with the top bit set).
enum class Prop : quint16 {
    Caption, Text, Visible, Enabled, ForeColor, BackColor, FillColor, MaskColor,
    FontName, FontSize, FontCharset, Bold, Italic, Underline, Strike, ToolTip, TabIndex, TabStop,
    Cursor, CursorFile, Picture, AcceptDrops, Dock,
    // buttons
    Graphical, Default, Cancel,
    // text boxes
    PasswordChar, SelStart, SelLength, SelText, MaxLength, ReadOnly, WordWrap, ImeMode,
    // scroll bars, check and option buttons
    Min, Max, Value, SmallChange, LargeChange,
    // lists
    ListIndex, Sorted,
    // pictures, images, labels
    AutoSize, Border, Stretch, Transparent, Alignment, AutoRedraw, ClipControls, DrawMode,
    DrawStyle, ScaleMode,
    // shapes
    ShapeKind, BorderWidth, BorderColor, BorderStyle,
    // timers
    Interval, TimerOn,
    // windows
    WindowState, Opacity, Topmost, MinButton, MaxButton, SystemMenu, Taskbar, Icon, DrawLock,
    Movable, WindowStyle, Modal,
    // window shapes: on, the window takes the shape of what it shows
    WindowShape,
};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
};

enum class EvType : quint8 {
    Click, DblClick, MouseDown, MouseMove, MouseUp, KeyDown, KeyUp, KeyPress, Change, Scroll,
    GotFocus, LostFocus, Resize, Paint, Close, Drop, Activate, Timer,
    // a menu item was chosen: the target is its window, `key` the entry's number
    Menu,
    // Extended controls (`key` names the item: a list row or tab from 0, a
    // tree node's uid, a column from 0, a toolbar button from 0).
    ItemSelect,   // the user chose an item (no procedure of its own)
    NodeClick,    // a tree node was clicked
    ColumnClick,  // a list view's column header was clicked
    ItemCheck,    // an item's check box changed; `button` the new state (0/1)
    Expand, Collapse,
    EditStart,    // a label edit may start: the answer says whether it may
    EditEnd,      // a label edit ends with `text`: the answer says whether it is kept
    TabClick, ButtonClick,
    CellMove,     // the grid's current cell moved to column x, row y
    SelChange,    // the grid's selection now ends at column x, row y
    // a browser: a page is about to be opened (`text` its address), loading
    // began, loading ended, a property changed, the status text or the title
    // changed (`text` the new text)
    BrowserNavigate, BrowserLoadStart, BrowserLoadEnd, BrowserChange, BrowserStatus, BrowserTitle,
};

// What a browser answers, and what it is told to do.
enum class BrowserInfo : quint8 { Address, Title, Busy, Status, Source, Text, Offline };
enum class BrowserAction : quint8 { Stop, Reload, Search, Home, Back, Forward };

// Entries of a window's menus: the menus of the menu bar, their submenus,
// items and separators. The object model numbers them per window from 1; a
// top menu has parent 0 (the menu bar).
enum class MenuEntryKind : quint8 { Menu, Item, Separator };
enum class MenuAttr : quint8 { Checked, Enabled, Visible, Text };

// The common dialogs. A request carries the presets in and the answer out.
enum class DialogKind : quint8 { Open, Save, Folder, Color, Font, Printer, PageSetup };
struct DialogRequest {
    DialogKind kind = DialogKind::Open;
    ObjId owner = 0;           // the window it belongs to (0: none)
    QString title;             // the title shown (the console prints it)
    quint32 flags = 0;         // option bits of the dialog object
    // files and folders
    QString filter;            // "description|pattern|..."
    QString fileName;          // preset and answer (several files: an escaped list)
    QString folder;            // where it starts
    // colours (the language's colour numbers)
    qint32 color = 0;
    QList<qint32> customColors;
    // fonts
    QString fontName;
    double fontSize = 9;
    bool bold = false, italic = false, underline = false, strike = false;
    // printers and pages
    QStringList printers;      // to choose from
    QString printer;           // preset and answer
    int copies = 1;
    int orientation = 1;       // 1 portrait, 2 landscape
    double margins[4] = {0, 0, 0, 0};  // top, left, bottom, right in millimetres
    // A console answers with a line of text: the backend puts it here and
    // sets `typed`; the object model reads it by the dialog's kind.
    bool typed = false;
    QString answer;
};

// What the printer is set to; the object model keeps it and hands it over
// with every print.
struct PrinterSetup {
    QString name;              // a system printer, or "PDF"
    QString file;              // "PDF": the file written
    int orientation = 1;       // 1 portrait, 2 landscape
    int paper = 9;             // paper number (1 Letter, 8 A3, 9 A4, 11 A5, 12 B4, 13 B5 ...)
    int copies = 1;
    int duplex = 1;            // 1 one side, 2 long edge, 3 short edge
    bool monochrome = false;
    int resolution = 0;        // dots per inch; 0 the printer's own
    int zoom = 100;            // percent
    double margins[4] = {0, 0, 0, 0};  // top, left, bottom, right in millimetres
};

struct PrintFont {
    QString name;
    double size = 10;
    bool bold = false, italic = false, underline = false, strike = false;
    qint32 color = 0;
};

// A drawing word aimed at the printer (場所 is the printer): one shape on the
// page of the open document, in points from the top left of the printable area.
struct PrintDrawing {
    enum Shape : quint8 { Line, Ellipse, Box, Dot, Text, Picture };
    Shape shape = Line;
    // Line: from (x, y) to (x2, y2); box: the corners (x, y) and (x2, y2);
    // ellipse and picture: the box at (x, y) of width x2 and height y2.
    double x = 0, y = 0, x2 = 0, y2 = 0;
    quint32 rgb = 0;       // 0xRRGGBB
    double width = 1;      // the pen, in points
    bool filled = false;
    QString text;          // Text: lines split at line breaks
    PrintFont font;        // Text
    QByteArray picture;    // Picture: PNG bytes (transparency kept)
    QRect part;            // Picture: the area of it to paint (empty: all of it)
};

// One happening on an object, as the toolkit saw it.
struct UiEvent {
    ObjId target = 0;
    EvType type = EvType::Click;
    int button = 0;      // 1 left, 2 right, 4 middle (a move: the buttons held)
    int shift = 0;       // 1 Shift, 2 Ctrl, 4 Alt
    double x = 0, y = 0; // in the object's own coordinates
    int key = 0;         // virtual-key code (key events)
    QString text;        // the typed character (KeyPress)
    QStringList files;   // full paths (Drop)
    bool fromCode = false;  // Close: asked by the script, not the user
};

class EventSink {
public:
    virtual ~EventSink() = default;
    // Runs the event's procedures. For Close, the answer says whether the
    // window may close; for every other event it is ignored.
    virtual bool deliver(const UiEvent& event) = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    void setSink(EventSink* sink) { sink_ = sink; }
    EventSink* sink() const { return sink_; }

    // ---- life cycle. A window has parent 0; a control's parent is the
    // window or frame/picture box that holds it.
    virtual void create(ObjId id, Kind kind, ObjId parent) = 0;
    // The object disappears at once; the toolkit may free it later (never
    // while one of its own event handlers is on the stack).
    virtual void destroy(ObjId id) = 0;
    virtual void setParent(ObjId id, ObjId parent) = 0;
    // The toolkit's own object for an object, for a plug-in that draws into it:
    // a QWidget* from the Qt backend; null where there is none (headless).
    virtual void* nativeWidget(ObjId id) const { (void)id; return nullptr; }

    // ---- properties; set answers false when the object cannot take the value
    virtual QVariant get(ObjId id, Prop prop) const = 0;
    virtual bool set(ObjId id, Prop prop, const QVariant& value) = 0;

    // ---- geometry in pixels: a control relative to its parent's inner
    // area, a window on the screen (outer frame).
    virtual Rect geometry(ObjId id) const = 0;
    virtual void setGeometry(ObjId id, const Rect& r) = 0;
    // A window's inner area.
    virtual QSize clientSize(ObjId id) const = 0;
    virtual void setClientSize(ObjId id, QSize size) = 0;
    virtual QSize screenSize() const = 0;

    // ---- list entries (lists and drop-down lists)
    virtual QStringList items(ObjId id) const = 0;
    virtual void setItems(ObjId id, const QStringList& items) = 0;
    virtual int addItem(ObjId id, const QString& item) = 0;   // index of the new entry
    virtual void removeItem(ObjId id, int index) = 0;

    // ---- object commands
    virtual void raise(ObjId id) = 0;
    virtual void lower(ObjId id) = 0;
    virtual void focus(ObjId id) = 0;
    virtual ObjId focused() const = 0;
    virtual ObjId activeWindow() const = 0;
    virtual void activate(ObjId window) = 0;
    virtual void undo(ObjId id) = 0;
    virtual void startMove(ObjId id) = 0;
    virtual void repaint(ObjId id) = 0;
    // Keystrokes as a user types them, to the object that has the focus.
    virtual void sendKeys(const QList<UiEvent>& keys) = 0;
    // Colour of a point of an object's drawing (the language's colour number).
    virtual qint32 pixel(ObjId id, int x, int y) const = 0;
    // The object's drawing surface (media/surface.h) changed: show it over the
    // object's background and picture. The image lives until the object goes.
    virtual void showSurface(ObjId, const QImage*) {}

    // ---- extended controls (gui/control_items.h): the object model keeps
    // their items and tells the backend what changed, to show it.
    virtual void attachItems(ObjId id, std::shared_ptr<ControlItems> items) { (void)id, (void)items; }
    virtual void itemsChanged(ObjId id, ItemChange change, qint64 index) { (void)id, (void)change, (void)index; }

    // ---- the event loop
    // Lets pending events run once.
    virtual void processEvents() = 0;
    // Lets events run for up to `millis` milliseconds, or until `done` says so.
    virtual void wait(int millis, const std::function<bool()>& done) = 0;
    // Whether anything can still raise an event.
    virtual bool eventsPossible() const = 0;

    // ---- desktop
    virtual QString clipboardText() const = 0;
    virtual void setClipboardText(const QString& text) = 0;
    virtual QPoint cursorPos() const = 0;
    // Pictures on the clipboard, as PNG bytes (empty: none there).
    virtual QByteArray clipboardPicture() const { return {}; }
    virtual void setClipboardPicture(const QByteArray& png) { (void)png; }
    // What the screen shows, as PNG bytes: the whole screen, or with
    // `activeWindow` the active window with its frame. Empty when there is no
    // screen to take it from.
    virtual QByteArray screenPicture(bool activeWindow) const { (void)activeWindow; return {}; }
    virtual QStringList fontFamilies() const = 0;

    // ---- text search in objects (pictures are saved by the drawing group, media/drawing.h)
    // The find (or, with `replace`, the replace) dialog on a text object, opened
    // with `find` and `replacement` filled in; returns when it is closed.
    virtual void showFind(ObjId id, const QString& find, const QString& replacement, bool replace) = 0;

    // ---- the mouse pointer of the whole program, shown over every window
    // and control (a pointer number; 99 a picture file; 0 gives each object
    // its own pointer back). False when the picture cannot be loaded.
    virtual bool setApplicationCursor(int pointer, const QString& file) = 0;
    virtual int applicationCursor() const = 0;

    // ---- menus (entries numbered per window; see MenuEntryKind)
    virtual void addMenuEntry(ObjId window, int entry, int parent, MenuEntryKind kind, const QString& text) {
        (void)window, (void)entry, (void)parent, (void)kind, (void)text;
    }
    virtual void setMenuEntry(ObjId window, int entry, MenuAttr attr, const QVariant& value) {
        (void)window, (void)entry, (void)attr, (void)value;
    }
    // The window loses its menu bar and every entry.
    virtual void removeMenus(ObjId window) { (void)window; }
    // Shows a menu of the window as a pop-up at a point of the screen and
    // returns when it closes; a chosen item arrives as a Menu event.
    virtual void popupMenu(ObjId window, int entry, QPoint screenPos) { (void)window, (void)entry, (void)screenPos; }

    // ---- the icon in the notification area (one for the program). Its
    // clicks arrive at `window` as a mouse move with x = 514 (left button),
    // 517 (right button) or 515 (double click), then a click or right click.
    virtual void showTrayIcon(ObjId window, const QString& pictureFile, const QString& tip) {
        (void)window, (void)pictureFile, (void)tip;
    }
    virtual void hideTrayIcon() {}
    // A message in a balloon at the icon.
    virtual void showTrayBalloon(const QString& title, const QString& text) { (void)title, (void)text; }

    // ---- rich-text boxes. The document and the selection (positions as a
    // script counts them, CR LF as 2); false for any other object.
    virtual bool richText(ObjId id, rich::Document* doc, int* selStart, int* selLength) const {
        (void)id, (void)doc, (void)selStart, (void)selLength;
        return false;
    }
    // Puts a changed document back (null: the document stays) and selects.
    virtual void setRichText(ObjId id, const rich::Document* doc, int selStart, int selLength) {
        (void)id, (void)doc, (void)selStart, (void)selLength;
    }

    // ---- browsers
    virtual QString browserInfo(ObjId id, BrowserInfo what) { (void)id, (void)what; return QString(); }
    virtual void browserNavigate(ObjId id, const QString& address) { (void)id, (void)address; }
    virtual void browserAction(ObjId id, BrowserAction action) { (void)id, (void)action; }
    virtual void setBrowserOffline(ObjId id, bool offline) { (void)id, (void)offline; }

    // ---- common dialogs: false when cancelled
    virtual bool showDialog(DialogRequest& request) { (void)request; return false; }

    // ---- printing. One document stays open between calls until
    // endDocument. Each answers the reason when it fails, empty when done.
    // The printers of the system, and last always "PDF" (a file).
    virtual QStringList printerNames() const { return {QStringLiteral("PDF")}; }
    virtual QString printText(const PrinterSetup& setup, const QString& text, const PrintFont& font, bool newPage) {
        (void)setup, (void)text, (void)font, (void)newPage;
        return QStringLiteral("画面のない実行では印刷できません。");
    }
    // What an object shows (a window's inner area, a picture box, an image).
    virtual QString printObject(const PrinterSetup& setup, ObjId id) {
        (void)setup, (void)id;
        return QStringLiteral("画面のない実行では印刷できません。");
    }
    // A picture (PNG bytes) below what is printed, as large as on a screen
    // of 96 dots an inch, smaller when the page is smaller.
    virtual QString printPicture(const PrinterSetup& setup, const QByteArray& png) {
        (void)setup, (void)png;
        return QStringLiteral("画面のない実行では印刷できません。");
    }
    // A drawing on the current page, beginning a document when none is open.
    // Text answers in *after where the pen is left (see draw::Surface::text).
    virtual QString printDrawing(const PrinterSetup& setup, const PrintDrawing& drawing, QPointF* after) {
        (void)setup, (void)drawing, (void)after;
        return QStringLiteral("画面のない実行では印刷できません。");
    }
    virtual QString endDocument() { return QString(); }
    virtual bool documentOpen() const { return false; }
    virtual int currentPage() const { return 0; }
    // Waits for documents still being written; the reason when one failed.
    virtual QString finishPrinting() { return QString(); }

private:
    EventSink* sink_ = nullptr;
};

}  // namespace vks::gui
