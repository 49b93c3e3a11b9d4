// The boundary between the object model and a toolkit. The object model
// (names, registry, property words, event names) talks only to this
// interface; the Qt backend puts real widgets behind it, the headless model
// keeps plain data. Objects are named by ids that the object model hands out
// and never reuses, so a stale id is simply "gone".
#pragma once
#include <QHash>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QImage;

namespace vks::gui {

using ObjId = quint32;

enum class Kind : quint8 {
    None, Window, Button, Text, MultiText, Picture, Image, Label, Combo, EditCombo, VScroll,
    HScroll, Check, Option, ListView, List, Frame, Shape, Line, Plugin, Toolbar, Progress,
    TreeView, StatusBar, Tab, Slider, RichText, Browser, Grid, Turtle, Timer,
    // system objects that no toolkit holds
    Drive,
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

private:
    EventSink* sink_ = nullptr;
};

}  // namespace vks::gui
