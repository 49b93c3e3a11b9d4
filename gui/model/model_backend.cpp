/*
 * Keeps every GUI object as plain data, with properties in props_ and tree, geometry, list items
 * and timer due times in objs_. It feeds the same events a user would cause to the engine through
 * the sink, so scripts run with no screen. Time runs on now_. With a Qt application and no virtual
 * clock, a single-shot QTimer pump advances now_ from a real elapsed clock and handles paints,
 * timers and scripted actions. When virtual_ is set, wait() jumps now_ straight to the next due
 * time. Scripted actions play strictly in file order; an untimed one waits until the script waits.
 */
#include "gui/model/model_backend.h"
#include "gui/print_client.h"
#include "gui/picture_ref.h"
#include "platform/paths.h"
#include "gui/window_styles.h"

#include <QFileInfo>
#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace vks::gui {
namespace {

// EditCombo counts as both a text kind and a list kind, so it takes typed text as well as a chosen
// entry.
bool isTextKind(Kind k) { return k == Kind::Text || k == Kind::MultiText || k == Kind::EditCombo || k == Kind::RichText; }
bool isListKind(Kind k) { return k == Kind::List || k == Kind::Combo || k == Kind::EditCombo; }

// The virtual-key code a typed character comes from.
int keyCodeOf(QChar c) {
    // Letters map to their upper-case code, so 'a' and 'A' both give 65; unlisted ASCII characters
    // keep their own code and anything beyond ASCII gives 229.
    const char16_t u = c.toUpper().unicode();
    if ((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u' ') return u;
    switch (u) {
    case u'\n': case u'\r': return 13;
    case u'\t': return 9;
    case u',': return 188;
    case u'-': return 189;
    case u'.': return 190;
    case u'/': return 191;
    case u'*': case u':': return 186;
    case u'+': case u';': return 187;
    case u'@': return 192;
    case u'[': return 219;
    case u'\\': return 220;
    case u']': return 221;
    case u'^': return 222;
    default: return u < 128 ? int(u) : 229;
    }
}

// A key given in an events file: a number, a letter or digit, or a name.
int keyCodeOfName(const QString& name) {
    bool ok = false;
    // A number is the code itself, so '65' and 'A' both give 65.
    const int n = name.toInt(&ok);
    if (ok) return n;
    if (name == u"エンター" || name.compare(u"Enter", Qt::CaseInsensitive) == 0) return 13;
    if (name.compare(u"Tab", Qt::CaseInsensitive) == 0) return 9;
    if (name.compare(u"BackSpace", Qt::CaseInsensitive) == 0) return 8;
    if (name.compare(u"Esc", Qt::CaseInsensitive) == 0) return 27;
    if (name.compare(u"Space", Qt::CaseInsensitive) == 0) return 32;
    if (name.size() == 1) return keyCodeOf(name[0]);
    // 0 means unknown; play reports such a key as a problem.
    return 0;
}

}  // namespace

// The real clock starts with the backend; advanceRealTime measures from its elapsed time.
ModelBackend::ModelBackend() { real_.start(); }

// A document being written is finished before the objects go.
ModelBackend::~ModelBackend() { finishPrinting(); }

// Whether the script is waiting for events: an event loop runs (a wait, a
// modal window), as opposed to a single pass of pending events.
bool ModelBackend::waiting() { return QThread::currentThread()->loopLevel() > 0; }

// Events go only to a living object and only when a sink is attached; delivering_ is raised for
// the whole of each delivery, including deliveries nested inside handlers.
void ModelBackend::send(const UiEvent& event) {
    if (!sink() || !objs_.contains(event.target)) return;
    ++delivering_;
    sink()->deliver(event);
    --delivering_;
}

void ModelBackend::emitSimple(ObjId id, EvType type) {
    UiEvent ev;
    ev.target = id;
    ev.type = type;
    ev.fromCode = true;
    send(ev);
}

// Each new object is placed above all earlier ones by taking the next z value.
void ModelBackend::create(ObjId id, Kind kind, ObjId parent) {
    props_.add(id, kind);
    Obj o;
    o.parent = parent;
    o.z = ++zCounter_;
    objs_.insert(id, o);
}

// Children are found by scanning every object for this parent and destroyed first, recursively,
// over a copied key list, so removals during recursion do not disturb the loop.
void ModelBackend::destroy(ObjId id) {
    if (!objs_.contains(id)) return;
    docs_.remove(id);
    browsers_.remove(id);
    for (ObjId child : objs_.keys()) {
        if (objs_.value(child).parent == id) destroy(child);
    }
    objs_.remove(id);
    props_.remove(id);
    menus_.remove(id);
    items_.remove(id);
    // Focus and the active window fall back to none rather than naming a destroyed object.
    if (focused_ == id) focused_ = 0;
    if (active_ == id) active_ = 0;
}

void ModelBackend::setParent(ObjId id, ObjId parent) {
    if (objs_.contains(id)) objs_[id].parent = parent;
}

// Rich text reads its plain text from its document. SelText is cut from the text by SelStart and
// SelLength: text 'abcdef', start 2, length 3 gives 'cde'. The start is clamped to the text, and
// mid trims a length that runs past the end.
QVariant ModelBackend::get(ObjId id, Prop prop) const {
    if (!objs_.contains(id)) return {};
    const Kind k = props_.kind(id);
    if (prop == Prop::Text && k == Kind::RichText) return docs_.value(id).plainText();
    if (prop == Prop::SelText && isTextKind(k)) {
        const QString text = get(id, Prop::Text).toString();
        const int start = std::clamp(props_.get(id, Prop::SelStart).toInt(), 0, int(text.size()));
        return text.mid(start, props_.get(id, Prop::SelLength).toInt());
    }
    return props_.get(id, prop);
}

// An unchanged text sends no Change. For rich text the document is edited first and the stored
// text is read back from it; if editRichText refuses, nothing changes. A user edit keeps the old
// text for undo. The caret is pulled back to the new end if it lay past it, and the selection is
// emptied before Change is sent.
void ModelBackend::setText(ObjId id, const QString& text, bool fromUser) {
    const QString old = props_.get(id, Prop::Text).toString();
    if (old == text) return;
    if (props_.kind(id) == Kind::RichText && !editRichText(id, text, fromUser)) return;
    if (fromUser) objs_[id].undoText = old;
    props_.set(id, Prop::Text, props_.kind(id) == Kind::RichText ? docs_.value(id).plainText() : text);
    const int start = props_.get(id, Prop::SelStart).toInt();
    if (start > text.size()) props_.set(id, Prop::SelStart, int(text.size()));
    props_.set(id, Prop::SelLength, 0);
    UiEvent ev;
    ev.target = id;
    ev.type = EvType::Change;
    ev.fromCode = !fromUser;
    send(ev);
}

// Returns false only for an unknown object, a list index out of range, or an icon, cursor or
// picture file that does not exist; any property not handled below is stored as given.
bool ModelBackend::set(ObjId id, Prop prop, const QVariant& value) {
    if (!objs_.contains(id)) return false;
    const Kind k = props_.kind(id);
    switch (prop) {
    case Prop::Text:
        if (isTextKind(k)) {
            setText(id, value.toString(), false);
            return true;
        }
        break;
    case Prop::SelText:
        if (isTextKind(k)) {
            const QString text = props_.get(id, Prop::Text).toString();
            const int start = std::clamp(props_.get(id, Prop::SelStart).toInt(), 0, int(text.size()));
            // The length is clamped to what is left after the start: text 'abc', start 2 and
            // length 5 give 1.
            const int length = std::clamp(props_.get(id, Prop::SelLength).toInt(), 0, int(text.size()) - start);
            const QString inserted = value.toString();
            // An insertion can be undone, as a user's edit can.
            objs_[id].undoText = text;
            // setText with fromUser false leaves this undoText in place. The caret then lands
            // after the insertion: in 'abcd', start 1, length 2 and 'XY' give 'aXYd' with caret 3.
            setText(id, text.left(start) + inserted + text.mid(start + length), false);
            props_.set(id, Prop::SelStart, start + int(inserted.size()));
            return true;
        }
        break;
    case Prop::SelStart: {
        // Moving the caret clears the selection; the start is clamped to 0..text length.
        const int length = int(props_.get(id, Prop::Text).toString().size());
        props_.set(id, prop, std::clamp(value.toInt(), 0, length));
        props_.set(id, Prop::SelLength, 0);
        return true;
    }
    case Prop::SelLength: {
        const int length = int(props_.get(id, Prop::Text).toString().size());
        const int start = props_.get(id, Prop::SelStart).toInt();
        // The stored start is used, so with text length 5 and start 3 a length of 10 becomes 2.
        props_.set(id, prop, std::clamp(value.toInt(), 0, length - start));
        return true;
    }
    case Prop::Value: {
        const int old = props_.get(id, Prop::Value).toInt();
        const int n = value.toInt();
        // An unchanged value sends no event and clears no option buttons.
        if (old == n) return true;
        props_.set(id, Prop::Value, n);
        if (k == Kind::Option && n == 1) {
            // Option buttons in one container exclude each other.
            const ObjId parent = objs_.value(id).parent;
            for (auto it = objs_.constBegin(); it != objs_.constEnd(); ++it) {
                if (it.key() != id && it->parent == parent && props_.kind(it.key()) == Kind::Option)
                    props_.set(it.key(), Prop::Value, 0);
            }
        }
        // A check box reports a value change as its Click, scroll bars and sliders as Change;
        // option buttons send nothing here, and userClick sends their Click.
        if (k == Kind::Check) emitSimple(id, EvType::Click);
        else if (k == Kind::VScroll || k == Kind::HScroll || k == Kind::Slider) emitSimple(id, EvType::Change);
        return true;
    }
    case Prop::ListIndex: {
        const int n = value.toInt();
        // -1 clears the selection; an index beyond the items is refused with false, which play
        // reports as no entry.
        if (n < -1 || n >= objs_.value(id).items.size()) return false;
        if (props_.get(id, Prop::ListIndex).toInt() == n) return true;
        props_.set(id, Prop::ListIndex, n);
        // An editable combo's text follows the chosen entry and is set directly, so no Change
        // event fires.
        if (k == Kind::EditCombo) props_.set(id, Prop::Text, n >= 0 ? objs_.value(id).items[n] : QString());
        if (n >= 0) emitSimple(id, EvType::Click);
        return true;
    }
    case Prop::Interval:
    case Prop::TimerOn:
        props_.set(id, prop, value);
        schedule(id);
        return true;
    case Prop::Visible:
        // A window that turns visible is queued for a paint and becomes active, and the first
        // window shown fires the one-time notice, which is cleared by the exchange.
        if (k == Kind::Window && value.toBool() && !props_.get(id, Prop::Visible).toBool()) exposeWindow(id);
        if (k == Kind::Window && value.toBool() && windowShown_) std::exchange(windowShown_, nullptr)();
        props_.set(id, prop, value);
        if (k == Kind::Window && value.toBool()) active_ = id;
        if (!value.toBool() && focused_ == id) focused_ = 0;
        return true;
    case Prop::WindowState: {
        const int state = value.toInt();
        props_.set(id, prop, state);
        // State 2 gives the whole screen: the geometry is set directly to the screen size, without
        // docking, and Resize is sent.
        if (state == 2) {
            objs_[id].geometry = Rect{0, 0, screenSize().width(), screenSize().height()};
            emitSimple(id, EvType::Resize);
        }
        return true;
    }
    case Prop::Icon: {
        // An icon comes from a file that exists; the empty text removes it.
        QString file;
        int number = 0;
        // An empty or blank text is accepted; any other text must split into a file and a number,
        // and the file must exist.
        if (!value.toString().trimmed().isEmpty() &&
            (!splitIconText(value.toString(), &file, &number) || !QFileInfo(file).isFile()))
            return false;
        break;
    }
    case Prop::CursorFile:
        // A cursor must exist as a file to be loaded.
        if (!value.toString().isEmpty() && !QFileInfo(toNativePath(value.toString())).isFile()) return false;
        break;
    case Prop::Dock:
        props_.set(id, prop, value);
        // Changing the dock style reapplies placement by setting the current geometry again.
        setGeometry(id, geometry(id));
        return true;
    case Prop::Picture:
        // So must a picture ("file", "file,number", "file,number,小").
        if (!value.toString().isEmpty() && !QFileInfo(parsePictureRef(value.toString()).path).isFile()) return false;
        break;
    default:
        break;
    }
    props_.set(id, prop, value);
    return true;
}

// The frame is the size a window's border and caption add around its client area; clientSize
// subtracts it and setClientSize adds it, and non-window objects have none.
QSize ModelBackend::frame(ObjId id) const {
    if (props_.kind(id) != Kind::Window) return QSize(0, 0);
    switch (props_.get(id, Prop::WindowStyle).toInt()) {
    case 2: case 5: return QSize(0, 0);       // no caption, no border
    case 3: case 4: return QSize(8, 25);      // small caption
    default: return QSize(8, 31);
    }
}

Rect ModelBackend::geometry(ObjId id) const { return objs_.value(id).geometry; }

// The wanted rectangle passes through dockedPlace first. A size change calls redock. A visible
// window queues a paint only when it grows, and Resize goes only to windows and pictures.
void ModelBackend::setGeometry(ObjId id, const Rect& wanted) {
    if (!objs_.contains(id)) return;
    const Rect old = objs_[id].geometry;
    const Rect r = dockedPlace(id, wanted);
    objs_[id].geometry = r;
    const Kind k = props_.kind(id);
    if (old.w != r.w || old.h != r.h) redock(id);
    if (k == Kind::Window && (r.w > old.w || r.h > old.h) && props_.get(id, Prop::Visible).toBool()) exposeWindow(id);
    if ((old.w != r.w || old.h != r.h) && (k == Kind::Window || k == Kind::Picture)) emitSimple(id, EvType::Resize);
}

QSize ModelBackend::clientSize(ObjId id) const {
    const Rect g = geometry(id);
    const QSize f = frame(id);
    // The client size is clamped at zero, so a window smaller than its frame reports 0x0.
    return QSize(std::max(0, g.w - f.width()), std::max(0, g.h - f.height()));
}

void ModelBackend::setClientSize(ObjId id, QSize size) {
    Rect g = geometry(id);
    const QSize f = frame(id);
    // Asking for 400x300 in a default-style window sets the outer size to 408x331.
    g.w = size.width() + f.width();
    g.h = size.height() + f.height();
    setGeometry(id, g);
}

QStringList ModelBackend::items(ObjId id) const { return objs_.value(id).items; }

void ModelBackend::setItems(ObjId id, const QStringList& items) {
    if (!objs_.contains(id)) return;
    QStringList list = items;
    // A sorted list is sorted case-insensitively on assignment, and the selection is dropped
    // without an event.
    if (props_.get(id, Prop::Sorted).toBool()) list.sort(Qt::CaseInsensitive);
    objs_[id].items = list;
    props_.set(id, Prop::ListIndex, -1);
}

int ModelBackend::addItem(ObjId id, const QString& item) {
    if (!objs_.contains(id)) return -1;
    QStringList& list = objs_[id].items;
    int at = int(list.size());
    if (props_.get(id, Prop::Sorted).toBool()) {
        // In a sorted list the new item goes after every entry that compares equal or lower, so
        // equal items keep insertion order: adding 'b' to [a, B, c] inserts at 2.
        at = 0;
        while (at < list.size() && list[at].compare(item, Qt::CaseInsensitive) <= 0) ++at;
    }
    list.insert(at, item);
    const int index = props_.get(id, Prop::ListIndex).toInt();
    // The selection moves with its entry: selected 2 and an insert at 1 make it 3; -1 stays, since
    // at is never negative.
    if (index >= at) props_.set(id, Prop::ListIndex, index + 1);
    return at;
}

void ModelBackend::removeItem(ObjId id, int index) {
    if (!objs_.contains(id)) return;
    QStringList& list = objs_[id].items;
    if (index < 0 || index >= list.size()) return;
    list.removeAt(index);
    const int selected = props_.get(id, Prop::ListIndex).toInt();
    // Removing the selected entry clears the selection; removing one before it moves the selection
    // down by one.
    if (selected == index) props_.set(id, Prop::ListIndex, -1);
    else if (selected > index) props_.set(id, Prop::ListIndex, selected - 1);
}

void ModelBackend::raise(ObjId id) {
    if (objs_.contains(id)) objs_[id].z = ++zCounter_;
}

void ModelBackend::lower(ObjId id) {
    if (!objs_.contains(id)) return;
    int lowest = 0;
    // lowest starts at 0, so the lowered object ends below 0 and below all others: with z values 3
    // and 5 it gets -1.
    for (const Obj& o : std::as_const(objs_)) lowest = std::min(lowest, o.z);
    objs_[id].z = lowest - 1;
}

void ModelBackend::focus(ObjId id) {
    // Focusing the already focused object sends nothing; otherwise LostFocus goes to the old
    // object before GotFocus goes to the new one.
    if (!objs_.contains(id) || focused_ == id) return;
    const ObjId old = focused_;
    focused_ = id;
    if (old) emitSimple(old, EvType::LostFocus);
    emitSimple(id, EvType::GotFocus);
}

void ModelBackend::activate(ObjId window) {
    if (objs_.contains(window)) active_ = window;
}

// Undo swaps the current text with undoText, so a second undo brings the text back; setText with
// fromUser false keeps the swap intact.
void ModelBackend::undo(ObjId id) {
    if (!objs_.contains(id) || !isTextKind(props_.kind(id))) return;
    const QString before = objs_[id].undoText;
    objs_[id].undoText = props_.get(id, Prop::Text).toString();
    setText(id, before, false);
}

void ModelBackend::sendKeys(const QList<UiEvent>& keys) {
    for (const UiEvent& k : keys) {
        // Each key is aimed again at the focused object, or at the active window when nothing has
        // focus, and the sequence stops once that target is gone.
        ObjId target = focused_ ? focused_ : active_;
        if (!objs_.contains(target)) return;
        UiEvent ev = k;
        ev.target = target;
        const Kind kind = props_.kind(target);
        if (ev.type == EvType::KeyPress && isTextKind(kind)) {
            send(ev);
            if (!objs_.contains(target)) continue;
            // Only a single-character press is checked for control characters; backspace and Esc
            // go to typeControl instead of being inserted.
            const QChar c = ev.text.size() == 1 ? ev.text[0] : QChar();
            if (c == u'\b' || c == QChar(27)) {
                typeControl(target, c);
                continue;
            }
            // Enter breaks the line of a multi-line box; a single-line box drops it.
            const bool lines = kind == Kind::MultiText || kind == Kind::RichText;
            const QString add = c == u'\r' ? (lines ? QStringLiteral("\r\n") : QString()) : ev.text;
            if (add.isEmpty()) continue;
            const QString text = props_.get(target, Prop::Text).toString();
            const int at = std::clamp(props_.get(target, Prop::SelStart).toInt(), 0, int(text.size()));
            // The text is inserted at the caret whatever the selection, and the caret moves after
            // it: 'ac', caret 1 and 'b' give 'abc' with caret 2.
            setText(target, text.left(at) + add + text.mid(at), true);
            if (objs_.contains(target)) props_.set(target, Prop::SelStart, at + int(add.size()));
            continue;
        }
        send(ev);
    }
}

// Every pixel reads as the object's back color; the coordinates are ignored.
qint32 ModelBackend::pixel(ObjId id, int, int) const { return props_.get(id, Prop::BackColor).toInt(); }

// Font families come from one run of fc-list and are cached in a static list. If the program does
// not finish within five seconds or prints nothing, the list stays empty and the next call tries
// again.
QStringList ModelBackend::fontFamilies() const {
    static QStringList families;
    if (families.isEmpty()) {
        QProcess p;
        p.start(QStringLiteral("fc-list"), {QStringLiteral(":"), QStringLiteral("family")});
        if (p.waitForFinished(5000)) {
            for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
                // Only the text before the first comma on each line is kept, and duplicates are
                // dropped.
                const QString name = line.section(u',', 0, 0).trimmed();
                if (!name.isEmpty() && !families.contains(name)) families.append(name);
            }
            families.sort();
        }
    }
    return families;
}

// ---------------------------------------------------------------- clock

void ModelBackend::schedule(ObjId id) {
    Obj& o = objs_[id];
    const int interval = props_.get(id, Prop::Interval).toInt();
    // due is an absolute time on the now_ clock: interval 100 at now_ 2500 gives 2600; a stopped
    // timer or an interval of 0 or less gives -1, meaning not scheduled.
    o.due = props_.get(id, Prop::TimerOn).toBool() && interval > 0 ? now_ + interval : -1;
    reschedule();
}

// Arms the pump for the earliest work: a pending paint at once, the earliest timer, or the next
// scripted action. With the virtual clock or no Qt application nothing is armed, and wait() and
// processEvents drive time instead.
void ModelBackend::reschedule() {
    if (virtual_ || !QCoreApplication::instance()) return;
    if (!pump_) {
        pump_ = std::make_unique<QTimer>();
        pump_->setSingleShot(true);
        pump_->setTimerType(Qt::PreciseTimer);
        QObject::connect(pump_.get(), &QTimer::timeout, [this] { pump(); });
    }
    advanceRealTime();
    qint64 next = paints_.isEmpty() ? -1 : now_;
    for (const Obj& o : std::as_const(objs_)) {
        if (o.due >= 0 && (next < 0 || o.due < next)) next = o.due;
    }
    if (!events_.isEmpty()) {
        // A user action waits for the script to wait; look again shortly.
        const qint64 at = waiting() ? std::max<qint64>(events_.front().at, now_) : now_ + 10;
        if (next < 0 || at < next) next = at;
    }
    if (next < 0) {
        pump_->stop();
        return;
    }
    // The delay is clamped to 0..24 hours so the int QTimer takes cannot overflow.
    pump_->start(int(std::clamp<qint64>(next - now_, 0, 24 * 3600 * 1000)));
}

void ModelBackend::exposeWindow(ObjId id) {
    // A window is queued at most once, however often it is exposed.
    if (!paints_.contains(id)) paints_.append(id);
    reschedule();
}

bool ModelBackend::flushPaints() {
    if (paints_.isEmpty()) return false;
    // The queue is taken before painting, so windows exposed by Paint handlers wait for the next
    // pass.
    const QList<ObjId> due = std::exchange(paints_, {});
    for (ObjId id : due) {
        if (objs_.contains(id) && props_.get(id, Prop::Visible).toBool()) emitSimple(id, EvType::Paint);
    }
    return true;
}

// Each pass does one kind of work, in this order: paints, ending a wait whose condition holds, one
// due scripted action, then timers. The pump rearms itself afterward, except when it quits the
// wait loop.
void ModelBackend::pump() {
    advanceRealTime();
    if (flushPaints()) {
        reschedule();
        return;
    }
    if (waitDone_ && (*waitDone_)()) {
        // What the script waits for has happened: it goes on before the next action.
        waitLoop_->quit();
        return;
    }
    if (waiting() && !events_.isEmpty() && events_.front().at <= now_) {
        const ScriptedEvent ev = events_.takeFirst();
        // The pump is armed before play, since the action's handlers may run a nested event loop
        // that needs the pump to keep going.
        reschedule();
        play(ev);
        reschedule();
        return;
    }
    fireTimers();
    reschedule();
}

void ModelBackend::advanceRealTime() {
    const qint64 t = real_.elapsed();
    // now_ grows only by real time passed since realMark_; a virtual jump resets realMark_, so
    // real time continues from the new now_ instead of being counted twice.
    if (t > realMark_) now_ += t - realMark_;
    realMark_ = t;
}

// Unlike reschedule, this ignores paints and whether the script waits, and an untimed action
// counts as due at 0, that is at once.
qint64 ModelBackend::nextDue() const {
    qint64 next = -1;
    for (const Obj& o : objs_) {
        if (o.due >= 0 && (next < 0 || o.due < next)) next = o.due;
    }
    if (!events_.isEmpty()) {
        const qint64 at = std::max<qint64>(events_.front().at, 0);
        if (next < 0 || at < next) next = at;
    }
    return next;
}

bool ModelBackend::fireTimers() {
    // The earliest due timer first; each fires at most once per pass.
    QList<ObjId> due;
    for (auto it = objs_.constBegin(); it != objs_.constEnd(); ++it) {
        if (it->due >= 0 && it->due <= now_) due.append(it.key());
    }
    // Sorting by due time fires the most overdue timer first.
    std::sort(due.begin(), due.end(), [this](ObjId a, ObjId b) { return objs_[a].due < objs_[b].due; });
    for (ObjId id : due) {
        // A handler fired earlier in this pass may have destroyed, stopped or moved a timer, so
        // each one is checked again before it fires.
        if (!objs_.contains(id) || objs_[id].due < 0 || objs_[id].due > now_) continue;
        // Rescheduling before sending makes an overdue timer fire once per pass, with its next due
        // time counted from now_ rather than from its old due time.
        schedule(id);
        UiEvent ev;
        ev.target = id;
        ev.type = EvType::Timer;
        send(ev);
    }
    return !due.isEmpty();
}

bool ModelBackend::deliverScripted(bool waiting) {
    // Only the first action is considered, so a later action never overtakes an earlier one; an
    // untimed action, with negative at, plays only while waiting.
    if (events_.isEmpty() || events_.front().at > now_ || (events_.front().at < 0 && !waiting)) return false;
    const ScriptedEvent ev = events_.takeFirst();
    play(ev);
    return true;
}

// One pass without waiting: paints first, then only due timers in real time, since the pump plays
// scripted actions. With the virtual clock, every timed action already due plays before the
// timers.
void ModelBackend::processEvents() {
    advanceRealTime();
    flushPaints();
    if (!virtual_) {
        // Timers that fell due run now; the pump takes care of the rest.
        fireTimers();
        return;
    }
    while (deliverScripted(false)) {
    }
    fireTimers();
}

// Waits up to millis or until done() holds. With a Qt application in real time, a nested
// QEventLoop runs: a deadline ends it, a 10 ms pass timer checks done(), and waitDone_ and
// waitLoop_ let the pump end it too. The outer values are saved and restored, so waits can nest.
// Otherwise the loop below steps the clock itself.
void ModelBackend::wait(int millis, const std::function<bool()>& done) {
    if (!virtual_ && QCoreApplication::instance()) {
        // A local event loop: the pump delivers timers and user actions.
        QEventLoop loop;
        QTimer deadline, pass;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&pass, &QTimer::timeout, &loop, [&] {
            if (done()) loop.quit();
        });
        // A condition that already holds returns before any timer starts or the loop is entered.
        if (done()) return;
        deadline.start(std::max(0, millis));
        pass.start(10);
        const auto outerDone = std::exchange(waitDone_, &done);
        const auto outerLoop = std::exchange(waitLoop_, &loop);
        reschedule();
        loop.exec();
        waitDone_ = outerDone;
        waitLoop_ = outerLoop;
        return;
    }
    advanceRealTime();
    const qint64 target = now_ + std::max(0, millis);
    while (!done()) {
        // Paints and due actions are handled before the deadline test, so they run even when the
        // time is up, and each one handled leads to a new check of done().
        if (flushPaints() || deliverScripted(true)) continue;
        if (now_ >= target) break;
        const qint64 next = nextDue();
        // The clock steps to the next due time when it comes before the target, else to the
        // target: at now_ 100, target 500 and a timer due at 250, the step is 250.
        const qint64 step = next < 0 || next > target ? target : std::max(next, now_);
        if (virtual_) {
            // With the virtual clock, time jumps without sleeping, and realMark_ is reset so the
            // real time spent here is not added later.
            now_ = step;
            realMark_ = real_.elapsed();
        } else {
            // Real sleeping is capped at 20 ms per step, so done() is checked often.
            const qint64 sleep = std::min<qint64>(step - now_, 20);
            if (sleep > 0) QThread::msleep(ulong(sleep));
            advanceRealTime();
        }
        fireTimers();
    }
}

// True while any scripted action remains or any timer is scheduled; false means neither is
// pending.
bool ModelBackend::eventsPossible() const {
    if (!events_.isEmpty()) return true;
    for (const Obj& o : objs_) {
        if (o.due >= 0) return true;
    }
    return false;
}

// ---------------------------------------------------------------- scripted user actions

void ModelBackend::problem(const ScriptedEvent& ev, const QString& what) {
    if (report_) report_(QStringLiteral("events line %1: %2").arg(ev.line).arg(what));
}

// Simulates a click at the middle of the object. A left click toggles a check box or sets an
// option button before MouseDown and MouseUp. Click follows a left click, except on a check box,
// whose Value change has already sent one. A double click adds DblClick and a second MouseUp.
void ModelBackend::userClick(ObjId id, int button, bool twice) {
    UiEvent ev;
    ev.target = id;
    ev.button = button;
    const Rect g = geometry(id);
    ev.x = g.w / 2;
    ev.y = g.h / 2;
    const Kind k = props_.kind(id);
    if (button == 1 && (k == Kind::Check || k == Kind::Option)) {
        // The user's click changes the value; a check box reports it as its click.
        set(id, Prop::Value, k == Kind::Check ? (props_.get(id, Prop::Value).toInt() == 1 ? 0 : 1) : 1);
        // A handler of the value change may have destroyed the object.
        if (!objs_.contains(id)) return;
    }
    ev.type = EvType::MouseDown;
    send(ev);
    ev.type = EvType::MouseUp;
    send(ev);
    if (button == 1 && k != Kind::Check) {
        ev.type = EvType::Click;
        send(ev);
    }
    if (twice) {
        ev.type = EvType::DblClick;
        send(ev);
        ev.type = EvType::MouseUp;
        send(ev);
    }
}

// Sends KeyDown, then KeyPress with the typed text if there is any, then KeyUp. After KeyPress a
// text box applies the key: backspace and Esc through typeControl, Enter as a line break only in
// multi-line and rich text, anything else inserted at the caret.
void ModelBackend::userKey(ObjId id, int code, int shift, const QString& typed) {
    UiEvent ev;
    ev.target = id;
    ev.key = code;
    ev.shift = shift;
    ev.type = EvType::KeyDown;
    send(ev);
    if (!typed.isEmpty()) {
        ev.type = EvType::KeyPress;
        ev.text = typed;
        send(ev);
        const Kind k = props_.kind(id);
        // A single-line box drops the Enter it is given.
        if (objs_.contains(id) && isTextKind(k) && (code == 8 || code == 27)) {
            typeControl(id, QChar(code));
        } else if (objs_.contains(id) && isTextKind(k) && !(code == 13 && k != Kind::MultiText && k != Kind::RichText)) {
            const QString text = props_.get(id, Prop::Text).toString();
            const int at = std::clamp(props_.get(id, Prop::SelStart).toInt(), 0, int(text.size()));
            // Enter inserts CR LF, so the caret moves on by two.
            const QString add = code == 13 ? QStringLiteral("\r\n") : typed;
            setText(id, text.left(at) + add + text.mid(at), true);
            if (objs_.contains(id)) props_.set(id, Prop::SelStart, at + int(add.size()));
        }
    }
    ev.type = EvType::KeyUp;
    ev.text.clear();
    send(ev);
}

void ModelBackend::play(const ScriptedEvent& s) {
    // The tray action names no object, so it is handled before a name is resolved.
    if (s.action == u"tray") return playTray(s);
    // The resolver turns the target name into an id; a name that gives no living object is
    // reported, and the action is skipped.
    const ObjId id = resolve_ ? resolve_(s.target) : 0;
    if (!objs_.contains(id)) {
        problem(s, QStringLiteral("no object named %1").arg(s.target));
        return;
    }
    const Kind k = props_.kind(id);
    auto arg = [&s](int i) { return s.args.value(i); };
    const QString& a = s.action;
    // check plays exactly as click.
    if (a == u"click" || a == u"check") {
        userClick(id, 1, false);
    } else if (a == u"rclick") {
        userClick(id, 2, false);
    } else if (a == u"dblclick") {
        userClick(id, 1, true);
    } else if (a == u"mousedown" || a == u"mouseup" || a == u"mousemove") {
        UiEvent ev;
        ev.target = id;
        ev.type = a == u"mousedown" ? EvType::MouseDown : a == u"mouseup" ? EvType::MouseUp : EvType::MouseMove;
        ev.button = arg(0).toInt();
        ev.x = arg(1).toDouble();
        ev.y = arg(2).toDouble();
        send(ev);
    } else if (a == u"key") {
        const int code = keyCodeOfName(arg(0));
        if (code == 0) return problem(s, QStringLiteral("unknown key %1").arg(arg(0)));
        focus(id);
        QString typed;
        // Enter, BackSpace and Esc are typed as their control characters.
        if (arg(1).toInt() == 0 && (code == 13 || code == 8 || code == 27 || code == 32 || (code >= 48 && code <= 90)))
            typed = QString(QChar(char16_t(code)));
        // focus() sends GotFocus, whose handler may destroy the object, so the object is checked
        // again.
        if (objs_.contains(id)) userKey(id, code, arg(1).toInt(), typed);
    } else if (a == u"type") {
        focus(id);
        // Arguments are joined by single spaces, so runs of spaces in the file collapse: 'type OBJ
        // a  b' types 'a b'.
        const QString text = s.args.join(u' ');
        for (QChar c : text) {
            if (!objs_.contains(id)) break;
            // Each character is one key stroke, with shift 1 for upper case: 'A' gives code 65
            // with shift 1, 'a' gives 65 with shift 0.
            userKey(id, keyCodeOf(c), c.isUpper() ? 1 : 0, QString(c));
        }
    } else if (a == u"text") {
        if (!isTextKind(k)) return problem(s, QStringLiteral("%1 takes no text").arg(s.target));
        // The whole text is replaced as a user edit, so it can be undone and its Change is not
        // marked as from code.
        setText(id, s.args.join(u' '), true);
    } else if (a == u"select") {
        if (!isListKind(k)) return problem(s, QStringLiteral("%1 is no list").arg(s.target));
        // Entries count from 0 here; set refuses an index outside the list.
        if (!set(id, Prop::ListIndex, arg(0).toInt())) problem(s, QStringLiteral("no entry %1").arg(arg(0)));
    } else if (a == u"scroll") {
        if (k != Kind::VScroll && k != Kind::HScroll) return problem(s, QStringLiteral("%1 is no scroll bar").arg(s.target));
        // The value is clamped between Min and Max in either order, so a bar with Min 100 and Max
        // 0 takes 0..100.
        const int lo = props_.get(id, Prop::Min).toInt(), hi = props_.get(id, Prop::Max).toInt();
        set(id, Prop::Value, std::clamp(arg(0).toInt(), std::min(lo, hi), std::max(lo, hi)));
    } else if (a == u"drop") {
        // Windows always take dropped files, other objects only when AcceptDrops is nonzero; file
        // names become absolute paths against the current directory.
        if (k != Kind::Window && props_.get(id, Prop::AcceptDrops).toInt() == 0)
            return problem(s, QStringLiteral("%1 takes no dropped files").arg(s.target));
        UiEvent ev;
        ev.target = id;
        ev.type = EvType::Drop;
        for (const QString& f : s.args) ev.files.append(QFileInfo(f).absoluteFilePath());
        send(ev);
    } else if (a == u"close") {
        UiEvent ev;
        ev.target = id;
        ev.type = EvType::Close;
        send(ev);
    } else if (a == u"focus") {
        focus(id);
    } else if (a == u"resize") {
        Rect g = geometry(id);
        g.w = arg(0).toInt();
        g.h = arg(1).toInt();
        // A resize goes through setGeometry, so docking, exposure and Resize follow as they do for
        // code.
        setGeometry(id, g);
    } else if (playItemAction(s, id)) {
    } else if (a == u"menu") {
        playMenu(s, id);
    } else if (a == u"activate") {
        // The active window is set directly and Activate is sent, whereas activate() sends
        // nothing.
        active_ = id;
        emitSimple(id, EvType::Activate);
    } else {
        problem(s, QStringLiteral("unknown action %1").arg(a));
    }
}

bool ModelBackend::setApplicationCursor(int pointer, const QString& file) {
    // Pointer 99 needs an existing cursor file; any other pointer number is accepted.
    if (pointer == 99 && !QFileInfo(toNativePath(file)).isFile()) return false;
    appCursor_ = pointer;
    return true;
}

// Only backspace changes the text. With a selection it deletes the selection, otherwise the
// character before the caret, taking a CR LF pair as one: 'ab\r\n' with caret 4 becomes 'ab' with
// caret 2.
void ModelBackend::typeControl(ObjId id, QChar c) {
    if (c != u'\b') return;
    const QString text = props_.get(id, Prop::Text).toString();
    int at = std::clamp(props_.get(id, Prop::SelStart).toInt(), 0, int(text.size()));
    int length = std::clamp(props_.get(id, Prop::SelLength).toInt(), 0, int(text.size()) - at);
    if (length == 0) {
        if (at == 0) return;
        length = at >= 2 && text.mid(at - 2, 2) == u"\r\n" ? 2 : 1;   // a line break goes whole
        at -= length;
    }
    setText(id, text.left(at) + text.mid(at + length), true);
    if (objs_.contains(id)) {
        props_.set(id, Prop::SelStart, at);
        props_.set(id, Prop::SelLength, 0);
    }
}

}  // namespace vks::gui
