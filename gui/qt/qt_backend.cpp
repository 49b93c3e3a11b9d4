/*
 * Implements the widget backend on Qt. Each ObjId maps to an Item that holds its kind, its parent
 * and a widget or timer, and a PropertyStore keeps every value a widget cannot report back. create
 * must come before any other call for an id. Widget signals, window callbacks and the event filter
 * become UiEvents that send passes to the sink, and only while the target still exists. get reads
 * live widget state for some properties and falls back to the store. set applies a value to the
 * widget and, in most cases, also stores it, so it reads back as it was set.
 */
#include "gui/qt/qt_backend.h"
#include "gui/qt/qt_print_worker.h"
#include "gui/qt/qt_services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QWindow>

#include "gui/qt/key_map.h"
#include "gui/qt/qt_control_extras.h"
#include "gui/qt/qt_item_views.h"
#include "gui/qt/qt_outside_controls.h"
#include "platform/paths.h"
#include "gui/qt/qt_window_styles.h"
#include "gui/qt/qt_widgets.h"
#include "gui/qt/text_positions.h"
#include "gui/qt/qt_rich_text.h"
#include "gui/qt/qt_browser.h"

namespace vks::gui {
namespace {


// The language's colour numbers as Qt colours; system colours from the palette.
QColor toQColor(qint32 c) {
    // A negative number is a system colour whose low byte picks a palette role. For example, a low
    // byte of 8 gives the palette's Text colour, and any unlisted byte gives Window.
    if (c < 0) {
        const QPalette pal = QApplication::palette();
        switch (c & 0xFF) {
        case 1: return QColor(58, 110, 165);
        case 2: case 9: return pal.color(QPalette::Highlight);
        case 3: case 19: return pal.color(QPalette::Mid);
        case 5: return pal.color(QPalette::Base);
        case 6: return pal.color(QPalette::Dark);
        case 8: return pal.color(QPalette::Text);
        case 13: return pal.color(QPalette::Highlight);
        case 14: return pal.color(QPalette::HighlightedText);
        case 15: return pal.color(QPalette::Button);
        case 18: return pal.color(QPalette::ButtonText);
        case 24: return pal.color(QPalette::ToolTipBase);
        default: return pal.color(QPalette::Window);
        }
    }
    // Positive numbers pack red in the low byte, then green, then blue; for example, 0xFF8000
    // gives red 0x00, green 0x80, blue 0xFF.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// This is the reverse packing with alpha dropped; a system colour comes back as its plain RGB
// value, not its negative number.
qint32 fromQColor(QColor c) { return qint32(c.red() | c.green() << 8 | c.blue() << 16); }

Qt::CursorShape cursorShape(int n) {
    static const Qt::CursorShape shapes[] = {
        Qt::ArrowCursor,  Qt::ArrowCursor,     Qt::CrossCursor,    Qt::IBeamCursor,   Qt::ArrowCursor,
        Qt::SizeAllCursor, Qt::SizeBDiagCursor, Qt::SizeVerCursor,  Qt::SizeFDiagCursor, Qt::SizeHorCursor,
        Qt::UpArrowCursor, Qt::WaitCursor,      Qt::ForbiddenCursor, Qt::BusyCursor,   Qt::WhatsThisCursor,
        Qt::SizeAllCursor,
    };
    // Indexes 0 to 15 pick from the table; anything else, including negatives, gives the arrow.
    return n >= 0 && n < 16 ? shapes[n] : Qt::ArrowCursor;
}

}  // namespace

// The relay filter is given this backend by reference, so it must not outlive it; it is a member
// and is destroyed with the backend.
QtBackend::QtBackend() : printing_(std::make_unique<PrintWorker>()), filter_(std::make_unique<RelayFilter>(*this)) {}

// Only top-level windows are deleted by hand; controls were created as Qt children of a window's
// area, so deleting the window takes them with it.
QtBackend::~QtBackend() {
    // A document still open is finished: its pages are not lost.
    endDocument();
    tray_.reset();
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (it->kind == Kind::Window && it->widget) delete it->widget.data();
    }
    items_.clear();
}

// An unknown id yields a default Item and so a null pointer; callers test for null.
QWidget* QtBackend::widget(ObjId id) const { return items_.value(id).widget.data(); }
QTimer* QtBackend::timer(ObjId id) const { return items_.value(id).timer.data(); }

// A window's children and drawing live on its inner area, not on the top-level widget; for any
// other object this is its widget itself.
QWidget* QtBackend::containerWidget(ObjId id) const {
    QWidget* w = widget(id);
    if (auto* window = dynamic_cast<VksWindow*>(w)) return window->area();
    return w;
}

// Walks up the QObject parents to the first one tagged with vksId, so a click on an inner part of
// a composite control maps to that control. destroy clears the tag, so a dying widget is skipped
// in favour of its parent. A tag whose id is gone gives 0.
ObjId QtBackend::objectOf(const QObject* o) const {
    for (; o; o = o->parent()) {
        const QVariant v = o->property("vksId");
        if (v.isValid()) {
            const ObjId id = v.toUInt();
            return items_.contains(id) ? id : 0;
        }
    }
    return 0;
}

// With no sink, or a target already destroyed, nothing is delivered and the answer is true; for
// Close this is what onClose hands back to the window.
bool QtBackend::send(const UiEvent& event) {
    if (!sink() || !items_.contains(event.target)) return true;
    return sink()->deliver(event);
}

// The event is copied into the lambda and sent on a later pass of the event loop. Because send
// checks the target again at that point, an event for an object destroyed in between is dropped.
void QtBackend::post(const UiEvent& event) {
    QTimer::singleShot(0, qApp, [this, event] { send(event); });
}

// ---------------------------------------------------------------- life cycle

void QtBackend::create(ObjId id, Kind kind, ObjId parent) {
    // The store entry is added first because the steps below read default values from it
    // (AcceptDrops and Caption).
    props_.add(id, kind);
    Item item;
    item.kind = kind;
    item.parent = parent;
    // A control is placed in its parent's container. With parent 0 there is no item, so the holder
    // is null.
    QWidget* holder = containerWidget(parent);
    QWidget* w = nullptr;
    switch (kind) {
    case Kind::Window: {
        auto* window = new VksWindow(id);
        // The close callback returns send's answer to the window.
        window->onClose = [this, id] {
            UiEvent ev;
            ev.target = id;
            ev.type = EvType::Close;
            return send(ev);
        };
        window->onResize = [this, id] {
            UiEvent ev;
            ev.target = id;
            ev.type = EvType::Resize;
            send(ev);
        };
        watchExposure(window, [this, id] {
            UiEvent ev;
            ev.target = id;
            ev.type = EvType::Paint;
            send(ev);
        });
        window->setWindowTitle(QStringLiteral("Vakusu"));
        // The area gets the filter as well, because mouse and drop events on a window's client
        // space arrive there and not at the frame widget.
        window->area()->installEventFilter(filter_.get());
        window->area()->setAcceptDrops(true);
        w = window;
        break;
    }
    case Kind::Button: w = new QPushButton(holder); break;
    case Kind::Text: {
        auto* edit = new QLineEdit(holder);
        // 65535 is also the limit that MaxLength restores when it is set to 0 or less.
        edit->setMaxLength(65535);
        w = edit;
        break;
    }
    case Kind::MultiText: {
        auto* edit = new QPlainTextEdit(holder);
        // These settings match WordWrap being off; see the WordWrap case in set, which toggles
        // both.
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        w = edit;
        break;
    }
    case Kind::Picture: {
        auto* box = new PictureBox(holder);
        box->setAutoFillBackground(true);
        w = box;
        break;
    }
    case Kind::Image: w = new ImageBox(holder); break;
    case Kind::Label: {
        auto* label = new QLabel(holder);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        w = label;
        break;
    }
    case Kind::Combo: w = new QComboBox(holder); break;
    case Kind::EditCombo: {
        auto* combo = new QComboBox(holder);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        w = combo;
        break;
    }
    case Kind::VScroll:
    case Kind::HScroll: {
        auto* bar = new QScrollBar(kind == Kind::VScroll ? Qt::Vertical : Qt::Horizontal, holder);
        // The starting range is 0 to 100 with a page step of 10 and a single step of 1; Min, Max,
        // SmallChange and LargeChange replace these later.
        bar->setRange(0, 100);
        bar->setPageStep(10);
        bar->setSingleStep(1);
        w = bar;
        break;
    }
    case Kind::Check: w = new QCheckBox(holder); break;
    case Kind::Option: w = new QRadioButton(holder); break;
    case Kind::List: w = new QListWidget(holder); break;
    case Kind::Frame: w = new QGroupBox(holder); break;
    case Kind::Shape: w = new ShapeWidget(holder, false); break;
    case Kind::Line: w = new ShapeWidget(holder, true); break;
    case Kind::Turtle: w = new TurtleBox(holder); break;
    case Kind::Plugin:
        // The box a visual plug-in draws in: no size until it holds one.
        w = new QWidget(holder);
        w->setGeometry(0, 0, 0, 0);
        break;
    // A timer has no widget: w stays null, and only item.timer is filled. Its parent is the
    // holder, so it is deleted with the container.
    case Kind::Timer: {
        auto* t = new QTimer(holder);
        t->setTimerType(Qt::PreciseTimer);
        QObject::connect(t, &QTimer::timeout, t, [this, id] {
            UiEvent ev;
            ev.target = id;
            ev.type = EvType::Timer;
            send(ev);
        });
        item.timer = t;
        break;
    }
    default:
        // The outside controls (list views, grids ...).
        w = createOutsideWidget(kind, holder);
        break;
    }
    if (w) {
        // The tag lets objectOf find this object from any widget inside it. Controls start hidden
        // until Visible is set.
        w->setProperty("vksId", id);
        if (kind != Kind::Window) w->hide();
        w->setMouseTracking(true);
        w->installEventFilter(filter_.get());
        // Inner widgets of a composite control, such as a list's viewport, also get the filter and
        // mouse tracking, so their events reach the relay. A window skips this because its
        // children are other objects with their own filters.
        for (QObject* child : w->findChildren<QWidget*>()) {
            if (child != w && kind != Kind::Window) {
                child->installEventFilter(filter_.get());
                static_cast<QWidget*>(child)->setMouseTracking(true);
            }
        }
        // Uses the kind's starting AcceptDrops value from the store; windows took drops on their
        // area above.
        if (kind != Kind::Window && props_.get(id, Prop::AcceptDrops).toInt()) w->setAcceptDrops(true);
        // These kinds only display and never take keyboard focus.
        if (kind == Kind::Image || kind == Kind::Label || kind == Kind::Shape || kind == Kind::Line ||
            kind == Kind::Turtle)
            w->setFocusPolicy(Qt::NoFocus);
    }
    item.widget = w;
    items_.insert(id, item);
    // Runs after the insert so it works on the Item stored in the hash.
    connectSignals(id, items_[id]);
    if (w) {
        // Colours and font are read back from the store through items_, so they can only be
        // applied once the item is inserted.
        applyColors(id);
        applyFont(id);
    }
    // Pushes the kind's starting caption onto the widget; going through set also stores it.
    if (kind == Kind::Label || kind == Kind::Button || kind == Kind::Frame || kind == Kind::Check ||
        kind == Kind::Option)
        set(id, Prop::Caption, props_.get(id, Prop::Caption));
}

// Turns widget signals into UiEvents. The widget is the context of each connection, so the
// connections end with it. Kinds not listed raise no signal events here.
void QtBackend::connectSignals(ObjId id, Item& item) {
    QWidget* w = item.widget;
    auto simple = [this, id](EvType type) {
        UiEvent ev;
        ev.target = id;
        ev.type = type;
        send(ev);
    };
    switch (item.kind) {
    case Kind::Button:
        QObject::connect(static_cast<QPushButton*>(w), &QPushButton::clicked, w, [simple] { simple(EvType::Click); });
        break;
    case Kind::Text:
        QObject::connect(static_cast<QLineEdit*>(w), &QLineEdit::textChanged, w, [simple] { simple(EvType::Change); });
        break;
    case Kind::MultiText:
        QObject::connect(static_cast<QPlainTextEdit*>(w), &QPlainTextEdit::textChanged, w,
                         [simple] { simple(EvType::Change); });
        break;
    case Kind::RichText:
        QObject::connect(static_cast<QTextEdit*>(w), &QTextEdit::textChanged, w, [simple] { simple(EvType::Change); });
        break;
    case Kind::Browser:
        static_cast<BrowserFrame*>(w)->onEvent = [this, id](EvType type, const QString& text) {
            UiEvent ev;
            ev.target = id;
            ev.type = type;
            ev.text = text;
            send(ev);
        };
        break;
    case Kind::EditCombo:
        QObject::connect(static_cast<QComboBox*>(w), &QComboBox::editTextChanged, w,
                         [simple] { simple(EvType::Change); });
        // An editable combo raises Change for typing and, through the combo case, Click for
        // picking an entry.
        [[fallthrough]];
    case Kind::Combo:
        QObject::connect(static_cast<QComboBox*>(w), &QComboBox::currentIndexChanged, w, [simple](int index) {
            // An index of -1 (nothing chosen) raises no Click.
            if (index >= 0) simple(EvType::Click);
        });
        break;
    case Kind::List: {
        auto* list = static_cast<QListWidget*>(w);
        QObject::connect(list, &QListWidget::currentRowChanged, w, [simple](int row) {
            if (row >= 0) simple(EvType::Click);
        });
        QObject::connect(list->verticalScrollBar(), &QScrollBar::valueChanged, w, [simple] { simple(EvType::Scroll); });
        break;
    }
    case Kind::Check:
        // stateChanged also fires when a script sets Value, so that raises Click too.
        QObject::connect(static_cast<QCheckBox*>(w), &QCheckBox::stateChanged, w, [simple] { simple(EvType::Click); });
        break;
    case Kind::Slider: {
        auto* slider = static_cast<QSlider*>(w);
        QObject::connect(slider, &QSlider::valueChanged, w, [simple] { simple(EvType::Change); });
        // valueChanged (Change) fires on every change, while sliderMoved (Scroll) fires only while
        // the thumb is dragged.
        QObject::connect(slider, &QSlider::sliderMoved, w, [simple] { simple(EvType::Scroll); });
        break;
    }
    case Kind::VScroll:
    case Kind::HScroll: {
        auto* bar = static_cast<QScrollBar*>(w);
        QObject::connect(bar, &QScrollBar::valueChanged, w, [simple] { simple(EvType::Change); });
        QObject::connect(bar, &QScrollBar::sliderMoved, w, [simple] { simple(EvType::Scroll); });
        break;
    }
    default:
        break;
    }
}

// Removes the object and, recursively, every object whose parent is this one. The Item is copied
// before erasing, and the erase happens before the recursion. The keys are taken as a snapshot, so
// the recursion never meets this id again.
void QtBackend::destroy(ObjId id) {
    auto it = items_.find(id);
    if (it == items_.end()) return;
    const Item item = *it;
    items_.erase(it);
    props_.remove(id);
    menus_.remove(id);
    if (tray_ && tray_->window == id) tray_->window = 0;
    // Children go with their parent widget; forget them too.
    for (ObjId child : items_.keys()) {
        if (items_.value(child).parent == id) destroy(child);
    }
    if (item.timer) {
        item.timer->stop();
        item.timer->deleteLater();
    }
    if (item.widget) {
        // Never deleted at once: the widget's own handler may be on the stack.
        item.widget->hide();
        // With the tag cleared, objectOf no longer maps events from the dying widget to this id.
        item.widget->setProperty("vksId", QVariant());
        item.widget->deleteLater();
    }
}

void QtBackend::attachItems(ObjId id, std::shared_ptr<ControlItems> items) {
    // Only widgets that show item lists take the items; for any other widget the call does
    // nothing. Their events go through send like all others.
    if (auto* show = dynamic_cast<ItemShow*>(widget(id)))
        show->attach(id, std::move(items), [this](const UiEvent& ev) { return send(ev); });
}

void QtBackend::itemsChanged(ObjId id, ItemChange change, qint64 index) {
    // Shown as changed; nothing runs events here (no events are pumped mid-update).
    if (auto* show = dynamic_cast<ItemShow*>(widget(id))) show->changed(change, index);
}

// Qt hides a widget on reparenting, so the explicit hidden state is read first and restored
// afterwards.
void QtBackend::setParent(ObjId id, ObjId parent) {
    auto it = items_.find(id);
    if (it == items_.end() || !it->widget) return;
    it->parent = parent;
    const bool shown = !it->widget->isHidden();
    it->widget->setParent(containerWidget(parent));
    it->widget->setVisible(shown);
}

// ---------------------------------------------------------------- properties

QVariant QtBackend::get(ObjId id, Prop prop) const {
    auto it = items_.constFind(id);
    if (it == items_.constEnd()) return {};
    QWidget* w = it->widget;
    const Kind k = it->kind;
    switch (prop) {
    case Prop::Visible:
        if (k == Kind::Timer) break;
        // Windows report real visibility; controls report only their own hidden flag, so a control
        // inside a hidden window still reads as visible.
        return w && (k == Kind::Window ? w->isVisible() : !w->isHidden());
    case Prop::Enabled:
        if (w) return w->isEnabled();
        break;
    case Prop::Caption:
        if (k == Kind::Window) return w->windowTitle();
        break;
    case Prop::Text:
        if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
        // Multi-line text is converted from the widget's form to the script's form, and positions
        // are converted with toScriptPos, so lengths match what scripts see.
        if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return fromWidgetText(e->toPlainText());
        if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
        if (QString t; outsideText(w, &t)) return t;
        break;
    case Prop::SelStart:
    case Prop::SelLength:
    case Prop::SelText: {
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // With no selection, the start is the cursor position and the length is 0.
            const int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
            if (prop == Prop::SelStart) return start;
            if (prop == Prop::SelLength) return int(e->selectedText().size());
            return e->selectedText();
        }
        if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
            const QTextCursor c = e->textCursor();
            const QString text = e->toPlainText();
            const int start = toScriptPos(text, c.selectionStart());
            const int end = toScriptPos(text, c.selectionEnd());
            if (prop == Prop::SelStart) return start;
            if (prop == Prop::SelLength) return end - start;
            return fromWidgetText(text.mid(c.selectionStart(), c.selectionEnd() - c.selectionStart()));
        }
        break;
    }
    case Prop::Value:
        // Reads 0, 1, or 2 for a partially checked box.
        if (auto* c = qobject_cast<QCheckBox*>(w)) return c->checkState() == Qt::PartiallyChecked ? 2 : c->isChecked() ? 1 : 0;
        if (auto* r = qobject_cast<QRadioButton*>(w)) return r->isChecked() ? 1 : 0;
        if (auto* b = qobject_cast<QAbstractSlider*>(w)) return b->value();
        if (auto* p = qobject_cast<QProgressBar*>(w)) return p->value();
        break;
    case Prop::ListIndex:
        if (auto* l = qobject_cast<QListWidget*>(w)) return l->currentRow();
        if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentIndex();
        break;
    case Prop::WindowState:
        if (k == Kind::Window) {
            const Qt::WindowStates s = w->windowState();
            // Reads 1 for minimized, 2 for maximized or full screen, and 0 otherwise; minimized
            // wins when both flags are set.
            return s & Qt::WindowMinimized ? 1 : (s & (Qt::WindowMaximized | Qt::WindowFullScreen)) ? 2 : 0;
        }
        break;
    case Prop::Interval:
        if (it->timer) return it->timer->interval();
        break;
    default:
        break;
    }
    return props_.get(id, prop);
}

// Applies a value and answers false when it is rejected, in which case nothing is stored. Cases
// that break end by storing the value. Cases that return true early have either stored it
// themselves or are read back live by get.
bool QtBackend::set(ObjId id, Prop prop, const QVariant& value) {
    auto it = items_.find(id);
    if (it == items_.end()) return false;
    QWidget* w = it->widget;
    const Kind k = it->kind;
    // Objects that no widget shows (drives) take no values.
    if (!w && !it->timer) return false;
    switch (prop) {
    case Prop::Caption:
        if (k == Kind::Window) w->setWindowTitle(value.toString());
        else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(value.toString());
        else if (auto* l = qobject_cast<QLabel*>(w)) {
            l->setText(value.toString());
            if (props_.get(id, Prop::AutoSize).toBool()) l->adjustSize();
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(value.toString());
        break;
    case Prop::Text:
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // A text equal to the current one is not set again, so the widget's cursor and undo
            // history stay as they are.
            if (e->text() != value.toString()) e->setText(value.toString());
        } else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
            const QString text = toWidgetText(value.toString());
            if (e->toPlainText() != text) e->setPlainText(text);
        } else if (auto* c = qobject_cast<QComboBox*>(w); c && c->isEditable()) {
            c->setEditText(value.toString());
        } else {
            setOutsideText(w, value.toString());
        }
        return true;
    case Prop::SelStart:
    case Prop::SelLength:
    case Prop::SelText:
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            const int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
            // SelStart is clamped to between 0 and the text length. SelLength selects from the
            // current start. SelText replaces the selection by inserting at the cursor.
            if (prop == Prop::SelStart) e->setCursorPosition(std::clamp(value.toInt(), 0, int(e->text().size())));
            else if (prop == Prop::SelLength) e->setSelection(start, std::max(0, value.toInt()));
            else e->insert(value.toString());
        } else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
            QTextCursor c = e->textCursor();
            const QString script = fromWidgetText(e->toPlainText());
            if (prop == Prop::SelStart) {
                c.setPosition(toWidgetPos(script, value.toInt()));
            } else if (prop == Prop::SelLength) {
                // The anchor is placed at the selection start, and the position is moved by the
                // length in script units; a negative length becomes 0.
                const int start = toScriptPos(e->toPlainText(), c.selectionStart());
                c.setPosition(c.selectionStart());
                c.setPosition(toWidgetPos(script, start + std::max(0, value.toInt())), QTextCursor::KeepAnchor);
            } else {
                c.insertText(toWidgetText(value.toString()));
            }
            e->setTextCursor(c);
        } else if (auto* e = qobject_cast<QTextEdit*>(w); e && prop == Prop::SelText) {
            e->textCursor().insertText(toWidgetText(value.toString()));
        }
        return true;
    case Prop::Visible:
        if (k == Kind::Timer) return false;
        // WindowStyle 5 shows maximized; applyWindowFlags also makes that style frameless.
        if (k == Kind::Window && value.toBool() && props_.get(id, Prop::WindowStyle).toInt() == 5) w->showMaximized();
        else w->setVisible(value.toBool());
        return true;
    case Prop::Enabled:
        if (w) w->setEnabled(value.toBool());
        // For a timer this answers false before storing, so Enabled is never recorded for it.
        if (it->timer) return false;
        break;
    case Prop::ForeColor:
    case Prop::BackColor:
    case Prop::Graphical:
    case Prop::Transparent:
        // The value is stored before applyColors because that method reads all colours back from
        // the store. Giving a shape a BackColor marks it as filled.
        props_.set(id, prop, value);
        if (k == Kind::Shape && prop == Prop::BackColor) it->filled = true;
        applyColors(id);
        return true;
    case Prop::FillColor:
        props_.set(id, prop, value);
        if (k == Kind::Shape) {
            it->filled = true;
            static_cast<ShapeWidget*>(w)->fill = toQColor(value.toInt());
            w->update();
        }
        return true;
    case Prop::FontName: case Prop::FontSize: case Prop::Bold: case Prop::Italic: case Prop::Underline:
    case Prop::Strike:
        props_.set(id, prop, value);
        // Each font value is stored, then the whole font is rebuilt from the store.
        applyFont(id);
        return true;
    case Prop::ToolTip:
        if (w) w->setToolTip(value.toString());
        break;
    case Prop::Cursor:
        // Shape 99 uses the stored CursorFile; if it cannot be applied, the new Cursor is not
        // stored.
        if (!applyCursor(id, value.toInt(), props_.get(id, Prop::CursorFile).toString())) return false;
        break;
    case Prop::CursorFile:
        // The file is only checked for loading here; it takes effect the next time Cursor is set
        // to 99.
        if (QPixmap(toNativePath(value.toString())).isNull()) return false;
        break;
    case Prop::Picture: {
        QPixmap pixmap;
        // An empty reference clears the picture (a null pixmap); a non-empty one that fails to
        // load is rejected.
        if (!value.toString().isEmpty() && !loadPictureRef(value.toString(), &pixmap)) return false;
        if (auto* p = dynamic_cast<PictureBox*>(w)) {
            p->setPicture(pixmap, props_.get(id, Prop::AutoSize).toBool());
        } else if (auto* i = dynamic_cast<ImageBox*>(w)) {
            i->picture = pixmap;
            // Without Stretch, an image box takes the picture's size; with it, the box keeps its
            // size and the picture is drawn to fit.
            if (!i->stretch && !pixmap.isNull()) i->resize(pixmap.size());
            i->update();
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            b->setIcon(QIcon(pixmap));
            b->setIconSize(pixmap.size().boundedTo(b->size()));
        } else if (k == Kind::Window) {
            auto* area = containerWidget(id);
            QPalette pal = area->palette();
            // With no picture, the window's area falls back to its stored back colour.
            if (pixmap.isNull()) pal.setBrush(QPalette::Window, toQColor(props_.get(id, Prop::BackColor).toInt()));
            else pal.setBrush(QPalette::Window, QBrush(pixmap));
            area->setPalette(pal);
        }
        break;
    }
    case Prop::AcceptDrops:
        if (w) w->setAcceptDrops(value.toInt() != 0);
        break;
    case Prop::Default:
        if (auto* b = qobject_cast<QPushButton*>(w)) b->setDefault(value.toBool());
        break;
    case Prop::PasswordChar:
        // Any non-empty PasswordChar switches the field to password echo; the character itself is
        // only stored.
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setEchoMode(value.toString().isEmpty() ? QLineEdit::Normal : QLineEdit::Password);
        break;
    case Prop::Dock:
        if (k != Kind::Window) dockWidget(w, value.toInt());
        break;
    case Prop::ImeMode:
        if (k == Kind::Text || k == Kind::MultiText) applyImeMode(w, value.toInt());
        break;
    case Prop::MaxLength:
        // 0 or less means the 65535 limit.
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setMaxLength(value.toInt() > 0 ? value.toInt() : 65535);
        if (auto* e = dynamic_cast<RichTextEdit*>(w)) e->setMaxLength(value.toInt());
        break;
    case Prop::ReadOnly:
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(value.toBool());
        if (auto* e = qobject_cast<QPlainTextEdit*>(w)) e->setReadOnly(value.toBool());
        if (auto* e = qobject_cast<QTextEdit*>(w)) e->setReadOnly(value.toBool());
        break;
    case Prop::WordWrap:
        if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
            // Turning wrap on also removes the horizontal bar, which has nothing left to scroll.
            e->setLineWrapMode(value.toBool() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
            e->setHorizontalScrollBarPolicy(value.toBool() ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
        }
        if (auto* l = qobject_cast<QLabel*>(w)) l->setWordWrap(value.toBool());
        if (auto* e = qobject_cast<QTextEdit*>(w)) e->setLineWrapMode(value.toBool() ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
        break;
    case Prop::Min:
    case Prop::Max:
        if (auto* b = qobject_cast<QAbstractSlider*>(w)) {
            // Both ends are read from the store so that setting one keeps the other. If Min is
            // above Max, the range is flipped and shown inverted; for example, Min 100 and Max 0
            // give range 0 to 100, drawn reversed.
            props_.set(id, prop, value);
            const int lo = props_.get(id, Prop::Min).toInt(), hi = props_.get(id, Prop::Max).toInt();
            b->setInvertedAppearance(lo > hi);
            b->setRange(std::min(lo, hi), std::max(lo, hi));
            return true;
        }
        if (auto* p = qobject_cast<QProgressBar*>(w)) {
            props_.set(id, prop, value);
            const int lo = props_.get(id, Prop::Min).toInt(), hi = props_.get(id, Prop::Max).toInt();
            p->setRange(std::min(lo, hi), std::max(lo, hi));
            return true;
        }
        break;
    case Prop::Value:
        if (auto* c = qobject_cast<QCheckBox*>(w)) {
            // Value 2 turns on the third state before showing it; the box then stays tristate.
            if (value.toInt() == 2) c->setTristate(true);
            c->setCheckState(value.toInt() == 2 ? Qt::PartiallyChecked : value.toInt() ? Qt::Checked : Qt::Unchecked);
        } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
            if (value.toInt()) {
                r->setChecked(true);
            } else {
                // An auto-exclusive radio button cannot be unchecked directly, so exclusivity is
                // switched off for the change.
                r->setAutoExclusive(false);
                r->setChecked(false);
                r->setAutoExclusive(true);
            }
        } else if (auto* b = qobject_cast<QAbstractSlider*>(w)) {
            b->setValue(value.toInt());
        } else if (auto* p = qobject_cast<QProgressBar*>(w)) {
            p->setValue(value.toInt());
        }
        return true;
    case Prop::SmallChange:
        if (auto* b = qobject_cast<QAbstractSlider*>(w)) b->setSingleStep(value.toInt());
        break;
    case Prop::LargeChange:
        if (auto* b = qobject_cast<QAbstractSlider*>(w)) b->setPageStep(value.toInt());
        break;
    case Prop::ListIndex:
        if (auto* l = qobject_cast<QListWidget*>(w)) {
            // An index at or beyond the count is rejected; -1 passes and leaves nothing chosen.
            if (value.toInt() >= l->count()) return false;
            l->setCurrentRow(value.toInt());
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (value.toInt() >= c->count()) return false;
            c->setCurrentIndex(value.toInt());
        }
        return true;
    case Prop::AutoSize:
        props_.set(id, prop, value);
        if (auto* l = qobject_cast<QLabel*>(w); l && value.toBool()) l->adjustSize();
        return true;
    case Prop::Border:
        // Any value other than 0 draws a box around a frame-based widget and gives a line edit its
        // frame.
        if (auto* f = qobject_cast<QFrame*>(w)) f->setFrameShape(value.toInt() ? QFrame::Box : QFrame::NoFrame);
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setFrame(value.toInt() != 0);
        break;
    case Prop::Stretch:
        if (auto* i = dynamic_cast<ImageBox*>(w)) {
            i->stretch = value.toBool();
            i->update();
        }
        break;
    case Prop::Alignment:
        if (auto* l = qobject_cast<QLabel*>(w)) {
            const int a = value.toInt();
            // 1 means right, 2 means centre, and any other value means left; the text is always
            // aligned to the top.
            l->setAlignment((a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        }
        break;
    case Prop::ShapeKind: case Prop::BorderWidth: case Prop::BorderColor: case Prop::BorderStyle:
        if (auto* s = dynamic_cast<ShapeWidget*>(w)) {
            if (prop == Prop::ShapeKind) s->shape = value.toInt();
            else if (prop == Prop::BorderWidth) s->borderWidth = std::max(1, value.toInt());
            else if (prop == Prop::BorderColor) s->borderColor = toQColor(value.toInt());
            else s->borderStyle = value.toInt();
            s->update();
        }
        break;
    case Prop::Interval:
        if (it->timer) {
            // The value is stored; 0 or less stops the timer, and a positive interval starts it
            // again only if TimerOn is set.
            props_.set(id, prop, value);
            it->timer->setInterval(std::max(0, value.toInt()));
            if (value.toInt() <= 0) it->timer->stop();
            else if (props_.get(id, Prop::TimerOn).toBool()) it->timer->start();
            return true;
        }
        break;
    case Prop::TimerOn:
        if (it->timer) {
            props_.set(id, prop, value);
            // TimerOn with a zero interval is stored but leaves the timer stopped until a positive
            // Interval arrives.
            if (value.toBool() && it->timer->interval() > 0) it->timer->start();
            else it->timer->stop();
            return true;
        }
        break;
    case Prop::WindowState:
        if (k == Kind::Window) {
            const int s = value.toInt();
            const Qt::WindowState state = s == 1 ? Qt::WindowMinimized : s == 2 ? Qt::WindowMaximized : Qt::WindowNoState;
            // A visible window changes state at once; a hidden one records the state, which takes
            // effect when it is shown.
            if (w->isVisible()) {
                if (s == 1) w->showMinimized();
                else if (s == 2) w->showMaximized();
                else w->showNormal();
            } else {
                w->setWindowState(state);
            }
        }
        break;
    case Prop::Opacity:
        if (k == Kind::Window) {
            // Percent of transparency: 0 opaque, 100 invisible.
            const int alpha = int(std::lround(255 - value.toInt() * 2.55));
            w->setWindowOpacity(alpha / 255.0);
        }
        break;
    case Prop::Topmost: case Prop::MinButton: case Prop::MaxButton: case Prop::SystemMenu: case Prop::Taskbar:
    case Prop::WindowStyle:
        // Each value is stored, then the whole set of window flags is rebuilt from the store.
        props_.set(id, prop, value);
        applyWindowFlags(id);
        return true;
    case Prop::Icon:
        if (k == Kind::Window) {
            QIcon icon;
            // A blank value removes the icon; text that yields no icon is rejected.
            if (!value.toString().trimmed().isEmpty()) {
                icon = iconFromText(value.toString());
                if (icon.isNull()) return false;
            }
            w->setWindowIcon(icon);
        }
        break;
    case Prop::DrawLock:
        // While DrawLock is on, the widget does not repaint.
        if (w) w->setUpdatesEnabled(!value.toBool());
        break;
    case Prop::WindowShape:
        if (k == Kind::Window) {
            if (!value.toBool()) {
                w->clearMask();
                break;
            }
            QWidget* area = containerWidget(id);
            // The shape is taken from a picture of the area. The resulting region is shifted by
            // the area's offset inside the window (for example, under a menu bar), and an empty
            // shape is rejected.
            const QRegion shape = shapeOfImage(area->grab().toImage());
            if (shape.isEmpty()) return false;
            w->setMask(shape.translated(area->mapTo(w, QPoint(0, 0))));
        }
        break;
    case Prop::Modal:
        if (k == Kind::Window) {
            // The modality change is made while the window is hidden, and a shown window is shown
            // again afterwards.
            const bool shown = w->isVisible();
            if (shown) w->hide();
            w->setWindowModality(value.toBool() ? Qt::ApplicationModal : Qt::NonModal);
            if (shown) w->show();
        }
        break;
    default:
        break;
    }
    props_.set(id, prop, value);
    return true;
}

void QtBackend::applyColors(ObjId id) {
    const Item item = items_.value(id);
    // A window is coloured on its inner area. A shape takes the back colour only once it is marked
    // filled, and gets no palette.
    QWidget* w = item.kind == Kind::Window ? containerWidget(id) : item.widget.data();
    if (!w) return;
    const QColor fore = toQColor(props_.get(id, Prop::ForeColor).toInt());
    const QColor back = toQColor(props_.get(id, Prop::BackColor).toInt());
    if (auto* s = dynamic_cast<ShapeWidget*>(w)) {
        if (item.filled) s->fill = back;
        s->update();
        return;
    }
    QPalette pal = w->palette();
    // The fore colour goes to every text role, so it reaches labels, edits and buttons alike.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(role, fore);
    switch (item.kind) {
    case Kind::Button:
        // A button takes its colour only in the graphical style.
        if (props_.get(id, Prop::Graphical).toBool()) pal.setColor(QPalette::Button, back);
        break;
    case Kind::Text: case Kind::MultiText: case Kind::List: case Kind::Combo: case Kind::EditCombo:
        pal.setColor(QPalette::Base, back);
        break;
    case Kind::Label:
        // A transparent label does not paint its background, so whatever lies behind it shows
        // through.
        w->setAutoFillBackground(!props_.get(id, Prop::Transparent).toBool());
        pal.setColor(QPalette::Window, back);
        break;
    case Kind::VScroll: case Kind::HScroll: case Kind::Image: case Kind::Line: case Kind::Turtle:
        break;
    default:
        w->setAutoFillBackground(true);
        pal.setColor(QPalette::Window, back);
        pal.setColor(QPalette::Button, back);
        break;
    }
    w->setPalette(pal);
}

void QtBackend::applyFont(ObjId id) {
    QWidget* w = items_.value(id).widget;
    // Kinds without a FontName property keep Qt's default font.
    if (!w || !supports(items_.value(id).kind, Prop::FontName)) return;
    QFont f = w->font();
    const QString name = props_.get(id, Prop::FontName).toString();
    // The application's family follows the chosen family as a fallback; the size is kept at 1
    // point or more.
    if (!name.isEmpty()) f.setFamilies({name, QApplication::font().family()});
    f.setPointSizeF(std::max(1.0, props_.get(id, Prop::FontSize).toDouble()));
    f.setBold(props_.get(id, Prop::Bold).toBool());
    f.setItalic(props_.get(id, Prop::Italic).toBool());
    f.setUnderline(props_.get(id, Prop::Underline).toBool());
    f.setStrikeOut(props_.get(id, Prop::Strike).toBool());
    w->setFont(f);
    if (auto* l = qobject_cast<QLabel*>(w); l && props_.get(id, Prop::AutoSize).toBool()) l->adjustSize();
}

// Builds the window flags from the stored style values. Styles 3 and 4 are tool windows, and
// styles 2 and 5 are frameless. Minimize and maximize buttons need the system menu and a non-tool
// style. For example, style 0 with SystemMenu and MinButton on gives title, system menu, close and
// minimize.
void QtBackend::applyWindowFlags(ObjId id) {
    QWidget* w = items_.value(id).widget;
    if (!w || items_.value(id).kind != Kind::Window) return;
    const int style = props_.get(id, Prop::WindowStyle).toInt();
    Qt::WindowFlags f = style == 3 || style == 4 ? Qt::Tool : Qt::Window;
    if (style == 2 || style == 5) {
        f |= Qt::FramelessWindowHint;
    } else {
        f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        const bool menu = props_.get(id, Prop::SystemMenu).toBool();
        if (menu) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        // Tool windows show no caption buttons but closing.
        const bool tool = style == 3 || style == 4;
        if (menu && !tool && props_.get(id, Prop::MinButton).toBool()) f |= Qt::WindowMinimizeButtonHint;
        if (menu && !tool && props_.get(id, Prop::MaxButton).toBool()) f |= Qt::WindowMaximizeButtonHint;
    }
    if (props_.get(id, Prop::Topmost).toBool()) f |= Qt::WindowStaysOnTopHint;
    // A window left off the taskbar is made a tool window, which keeps it off the taskbar.
    if (!props_.get(id, Prop::Taskbar).toBool() && style != 3 && style != 4) f |= Qt::Tool;
    // Identical flags return early, because setting them would hide the window for nothing.
    if (f == w->windowFlags()) return;
    // Changing the flags hides a window: keep where it was and whether it showed.
    const bool shown = w->isVisible();
    const QRect g = w->geometry();
    w->setWindowFlags(f);
    w->setGeometry(g);
    if (shown) w->show();
    fitFixedWindow(id);
}

// Styles 1 and 4 are fixed to the current size. Callers that resize first lift the size limits,
// then call this to fix the new size.
void QtBackend::fitFixedWindow(ObjId id) {
    QWidget* w = items_.value(id).widget;
    const int style = props_.get(id, Prop::WindowStyle).toInt();
    if (!w) return;
    // Fixed windows cannot be sized by the user; the script still sizes them.
    if (style == 1 || style == 4) w->setFixedSize(w->size());
}

bool QtBackend::applyCursor(ObjId id, int shape, const QString& file) {
    // A window's pointer is set on its area. 0 clears the pointer so the parent's shows, and 99
    // loads the file.
    QWidget* w = items_.value(id).kind == Kind::Window ? containerWidget(id) : widget(id);
    if (!w) return false;
    if (shape == 99) {
        const QPixmap p(toNativePath(file));
        if (p.isNull()) return false;
        w->setCursor(QCursor(p));
    } else if (shape == 0) {
        w->unsetCursor();
    } else {
        w->setCursor(cursorShape(shape));
    }
    return true;
}

// The program's pointer stands over every window and control's own, until 0.
bool QtBackend::setApplicationCursor(int pointer, const QString& file) {
    QCursor cursor;
    if (pointer == 99) {
        const QPixmap p(toNativePath(file));
        if (p.isNull()) return false;
        cursor = QCursor(p);
    } else if (pointer != 0) {
        cursor = QCursor(cursorShape(pointer));
    }
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    if (pointer != 0) QGuiApplication::setOverrideCursor(cursor);
    appCursor_ = pointer;
    return true;
}

// ---------------------------------------------------------------- geometry

Rect QtBackend::geometry(ObjId id) const {
    const Item item = items_.value(id);
    QWidget* w = item.widget;
    if (!w) return {};
    if (item.kind == Kind::Window) {
        // A shown window gives its outer frame rectangle; a hidden one has no known frame, so it
        // gives its inner geometry.
        const QRect r = w->isVisible() ? w->frameGeometry() : w->geometry();
        return Rect{r.x(), r.y(), r.width(), r.height()};
    }
    const QRect r = w->geometry();
    return Rect{r.x(), r.y(), r.width(), r.height()};
}

void QtBackend::setGeometry(ObjId id, const Rect& r) {
    const Item item = items_.value(id);
    QWidget* w = item.widget;
    if (!w) return;
    if (item.kind == Kind::Window) {
        // Scripts give the outer size, so the frame's extra size is taken off. For example, a
        // frame of 16×39 with 400×300 asked gives 384×261 inside. Size limits are lifted first, so
        // a fixed window can still be sized by the script.
        const QSize frame = w->isVisible() ? w->frameGeometry().size() - w->size() : QSize(0, 0);
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        w->move(r.x, r.y);
        w->resize(std::max(1, r.w - frame.width()), std::max(1, r.h - frame.height()));
        fitFixedWindow(id);
        // Until the window manager has framed the window, its frame is not
        // known: the window fits itself to the asked outer size once it is.
        if (auto* window = dynamic_cast<VksWindow*>(w)) {
            if (!frame.isNull()) window->clearPendingOuter();
            else window->setPendingOuter(QRect(r.x, r.y, std::max(1, r.w), std::max(1, r.h)));
        }
        return;
    }
    // Negative sizes are clamped to 0, and docking may then change the rectangle.
    w->setGeometry(dockedGeometry(w, QRect(r.x, r.y, std::max(0, r.w), std::max(0, r.h))));
}

QSize QtBackend::clientSize(ObjId id) const {
    QWidget* w = containerWidget(id);
    if (!w) return {};
    // A hidden window's area may not be laid out yet, so the whole widget's size stands in for it.
    if (items_.value(id).kind == Kind::Window && !w->isVisible()) return widget(id)->size();
    return w->size();
}

void QtBackend::setClientSize(ObjId id, QSize size) {
    QWidget* w = widget(id);
    if (!w) return;
    if (items_.value(id).kind != Kind::Window) {
        w->resize(size);
        return;
    }
    // The window grows by what lies around its inner area (a menu bar).
    const QSize around = w->isVisible() ? w->size() - containerWidget(id)->size() : QSize(0, 0);
    w->setMinimumSize(0, 0);
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    w->resize(size + around);
    fitFixedWindow(id);
    // An inner size asked for is kept as it is when the frame comes.
    if (auto* window = dynamic_cast<VksWindow*>(w)) window->clearPendingOuter();
}

QSize QtBackend::screenSize() const {
    const QScreen* s = QGuiApplication::primaryScreen();
    // With no primary screen, the size defaults to 1024×768.
    return s ? s->size() : QSize(1024, 768);
}

// ---------------------------------------------------------------- lists

QStringList QtBackend::items(ObjId id) const {
    QStringList list;
    QWidget* w = widget(id);
    if (auto* l = qobject_cast<QListWidget*>(w)) {
        for (int i = 0; i < l->count(); ++i) list.append(l->item(i)->text());
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        for (int i = 0; i < c->count(); ++i) list.append(c->itemText(i));
    }
    return list;
}

void QtBackend::setItems(ObjId id, const QStringList& entries) {
    QWidget* w = widget(id);
    // Filling a list raises no events.
    const QSignalBlocker block(w);
    // Sorted lists are sorted ignoring case. Lists end with nothing chosen, and an editable combo
    // keeps the text that clear would otherwise wipe.
    QStringList list = entries;
    if (props_.get(id, Prop::Sorted).toBool()) list.sort(Qt::CaseInsensitive);
    if (auto* l = qobject_cast<QListWidget*>(w)) {
        l->clear();
        l->addItems(list);
        l->setCurrentRow(-1);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        const QString edit = c->isEditable() ? c->currentText() : QString();
        c->clear();
        c->addItems(list);
        c->setCurrentIndex(-1);
        if (c->isEditable()) c->setEditText(edit);
    }
}

int QtBackend::addItem(ObjId id, const QString& entry) {
    QWidget* w = widget(id);
    const QStringList list = items(id);
    int at = int(list.size());
    // With sorting on, the entry goes after the last entry not greater than it, ignoring case, so
    // equal entries keep their order. For example, adding "banana" to [apple, Cherry] gives 1. The
    // insertion index is returned.
    if (props_.get(id, Prop::Sorted).toBool()) {
        at = 0;
        while (at < list.size() && list[at].compare(entry, Qt::CaseInsensitive) <= 0) ++at;
    }
    const QSignalBlocker block(w);
    if (auto* l = qobject_cast<QListWidget*>(w)) {
        l->insertItem(at, entry);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // A drop-down list keeps "nothing chosen" when its first entry comes.
        const int index = c->currentIndex();
        const QString edit = c->currentText();
        c->insertItem(at, entry);
        // An index of -1 stays -1, because -1 >= at never holds.
        c->setCurrentIndex(index >= at ? index + 1 : index);
        if (c->isEditable()) c->setEditText(edit);
    }
    return at;
}

void QtBackend::removeItem(ObjId id, int index) {
    QWidget* w = widget(id);
    const QSignalBlocker block(w);
    if (auto* l = qobject_cast<QListWidget*>(w)) {
        const int current = l->currentRow();
        delete l->takeItem(index);
        // The current row shifts down past the removed one, and removing it clears the choice; for
        // example, current 3 with 1 removed becomes 2.
        l->setCurrentRow(current == index ? -1 : current > index ? current - 1 : current);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        const int current = c->currentIndex();
        c->removeItem(index);
        c->setCurrentIndex(current == index ? -1 : current > index ? current - 1 : current);
    }
}

// ---------------------------------------------------------------- object commands

void QtBackend::raise(ObjId id) {
    if (QWidget* w = widget(id)) {
        w->raise();
        // Raising a window also activates it, so it comes to the front with focus.
        if (items_.value(id).kind == Kind::Window) w->activateWindow();
    }
}

void QtBackend::lower(ObjId id) {
    if (QWidget* w = widget(id)) w->lower();
}

void QtBackend::focus(ObjId id) {
    if (QWidget* w = widget(id)) {
        if (items_.value(id).kind == Kind::Window) w->activateWindow();
        else w->setFocus(Qt::OtherFocusReason);
    }
}

// A focused inner part of a composite control maps to the control itself; 0 means no object has
// focus.
ObjId QtBackend::focused() const { return objectOf(QApplication::focusWidget()); }

ObjId QtBackend::activeWindow() const { return objectOf(QApplication::activeWindow()); }

void QtBackend::activate(ObjId window) {
    if (QWidget* w = widget(window)) {
        w->raise();
        w->activateWindow();
    }
}

void QtBackend::undo(ObjId id) {
    QWidget* w = widget(id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->undo();
    // The casts are tried in turn; at most one matches a given widget.
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) e->undo();
    // A rich-text box undoes its last edit.
    if (auto* e = qobject_cast<QTextEdit*>(w)) e->undo();
}

void QtBackend::startMove(ObjId id) {
    QWidget* w = widget(id);
    // Windows are moved by the system, controls by startControlMove; with no window handle, a
    // window does not move.
    if (w && items_.value(id).kind == Kind::Window && w->windowHandle()) w->windowHandle()->startSystemMove();
    else if (w && items_.value(id).kind != Kind::Window) startControlMove(w);
}

void QtBackend::repaint(ObjId id) {
    // A window repaints its area, where its drawing lives.
    if (QWidget* w = containerWidget(id)) w->update();
}

// Posts keystrokes synchronously to the focused widget, or else to the active window. If neither
// exists, the rest of the list is dropped. A KeyPress entry only carries text, which is attached
// to the KeyDown just before it; for example, KeyDown A followed by KeyPress "a" sends one key
// press with the text "a".
void QtBackend::sendKeys(const QList<UiEvent>& keys) {
    for (qsizetype at = 0; at < keys.size(); ++at) {
        const UiEvent& k = keys[at];
        if (k.type == EvType::KeyPress) continue;   // the text travels with the key
        QWidget* target = QApplication::focusWidget();
        if (!target) target = QApplication::activeWindow();
        if (!target) return;
        Qt::KeyboardModifiers mods;
        // The bits follow modifierBits: 1 is Shift, 2 is Ctrl, 4 is Alt.
        if (k.shift & 1) mods |= Qt::ShiftModifier;
        if (k.shift & 2) mods |= Qt::ControlModifier;
        if (k.shift & 4) mods |= Qt::AltModifier;
        QString text;
        if (k.type == EvType::KeyDown && at + 1 < keys.size() && keys[at + 1].type == EvType::KeyPress)
            text = keys[at + 1].text;
        QKeyEvent ev(k.type == EvType::KeyDown ? QEvent::KeyPress : QEvent::KeyRelease, qtKeyOf(k.key), mods, text);
        QApplication::sendEvent(target, &ev);
    }
}

qint32 QtBackend::pixel(ObjId id, int x, int y) const {
    QWidget* w = containerWidget(id);
    // A point outside the area reads as 0.
    if (!w || !w->rect().contains(x, y)) return 0;
    // The object's own surface only: the turtle and the controls on it are not read.
    QImage image(1, 1, QImage::Format_RGB32);
    // The 1×1 image is filled with the background colour, then only the background of that one
    // pixel is rendered. The result uses the script colour packing.
    image.fill(w->palette().color(w->backgroundRole()));
    w->render(&image, QPoint(), QRegion(x, y, 1, 1), QWidget::DrawWindowBackground);
    return fromQColor(image.pixelColor(0, 0));
}

void QtBackend::showSurface(ObjId id, const QImage* image) {
    QWidget* w = containerWidget(id);
    if (auto* view = dynamic_cast<SurfaceView*>(w)) {
        // The pointer is kept, not the pixels, so the image must stay alive while shown or be
        // replaced with null.
        view->surface = image;
        w->update();
    }
}

// ---------------------------------------------------------------- the event loop

void QtBackend::processEvents() { QApplication::processEvents(); }

// Runs a local event loop until millis pass or done() holds. done() is checked at once, then every
// 20 ms, so it may be noticed up to 20 ms late. A negative wait counts as 0.
void QtBackend::wait(int millis, const std::function<bool()>& done) {
    if (done()) return;
    QEventLoop loop;
    QTimer deadline, pass;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&pass, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    deadline.start(std::max(0, millis));
    pass.start(20);
    loop.exec();
}

// True while any window is shown or any timer runs, since only these can raise further events.
bool QtBackend::eventsPossible() const {
    for (const Item& item : items_) {
        if (item.kind == Kind::Window && item.widget && item.widget->isVisible()) return true;
        if (item.timer && item.timer->isActive()) return true;
    }
    return false;
}

QString QtBackend::clipboardText() const { return QGuiApplication::clipboard()->text(); }

void QtBackend::setClipboardText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

QPoint QtBackend::cursorPos() const { return QCursor::pos(); }

// Lists the font families Qt knows, in the font database's order.
QStringList QtBackend::fontFamilies() const { return QFontDatabase::families(); }

}  // namespace vks::gui
