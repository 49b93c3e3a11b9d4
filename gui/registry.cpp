// Names, the registry, creation and deletion of script objects.
#include <algorithm>
#include <vector>

#include "engine/vks.h"
#include "gui/dialogs.h"
#include "gui/extended_words.h"
#include "gui/gui_objects.h"
#include "gui/plugin_objects.h"
#include "gui/kinds.h"
#include "gui/property_store.h"
#include "gui/property_words.h"
#include "gui/window_styles.h"
#include "language/brackets.h"
#include "language/numbers.h"

namespace vks::gui {
namespace {

// Object ids pass through the engine's untyped lastObject and eventObject slots as pointer-sized
// integers; fromPtr undoes toPtr, and a null pointer reads back as id 0.
inline void* toPtr(ObjId id) { return reinterpret_cast<void*>(quintptr(id)); }
inline ObjId fromPtr(void* p) { return ObjId(reinterpret_cast<quintptr>(p)); }
// The kind takes the top 8 bits and the number the low 24, so kind 2 with number 5 gives the key
// 0x02000005.
inline quint32 copyKey(Kind kind, int number) { return quint32(kind) << 24 | quint32(number & 0xFFFFFF); }

// Window styles by window kind (ウィンドウ … フルスクリーン).
constexpr int kWindowStyles[] = {0, 1, 2, 3, 4, 5};

QString trimmed(const QString& s) { return trimSpaces(s); }

}  // namespace

// Null when the engine's object model is not a GuiObjects.
GuiObjects* guiObjects(VKS& engine) { return dynamic_cast<GuiObjects*>(engine.objects.get()); }

// The engine takes ownership; the returned reference stays valid while engine.objects holds this
// model.
GuiObjects& installObjects(VKS& engine, std::unique_ptr<Backend> backend) {
    auto model = std::make_unique<GuiObjects>(engine, std::move(backend));
    GuiObjects& ref = *model;
    engine.objects = std::move(model);
    return ref;
}

GuiObjects::GuiObjects(VKS& engine, std::unique_ptr<Backend> backend) : e_(engine), backend_(std::move(backend)) {
    // The sink is set before reset, so the backend can already report to this model while reset
    // makes the main window.
    backend_->setSink(this);
    reset(engine);
}

GuiObjects::~GuiObjects() {
    pluginState.reset();  // plug-ins go before the boxes they draw in
    backend_->setSink(nullptr);
    // Only window ids are passed to the backend here; controls get no destroy call of their own.
    for (ObjId id : records_.keys()) {
        if (records_.value(id).kind == Kind::Window) backend_->destroy(id);
    }
}

// The result points into the hash and is valid only until records_ next gains or loses an entry,
// which is why callers look a record up again after calls that may create or delete objects.
const ObjectRecord* GuiObjects::record(ObjId id) const {
    auto it = records_.constFind(id);
    return it == records_.constEnd() ? nullptr : &*it;
}

ObjectRecord* GuiObjects::record(ObjId id) {
    auto it = records_.find(id);
    return it == records_.end() ? nullptr : &*it;
}

// Falls back to the main window once the chosen window has been deleted.
ObjId GuiObjects::currentWindow() const { return alive(currentWindow_) ? currentWindow_ : mainWindow_; }

void GuiObjects::setCurrentWindow(ObjId window) {
    const ObjectRecord* r = record(window);
    // Unknown ids and ids of other kinds are ignored; while the engine uses a host form, this call
    // leaves the current window unchanged.
    if (r && r->kind == Kind::Window && !e_.usesHostForm) currentWindow_ = window;
}

// Drawing goes to the chosen draw target while it lives, and otherwise to the current window,
// which itself falls back to the main window.
ObjId GuiObjects::drawTarget() const { return alive(drawTarget_) ? drawTarget_ : currentWindow(); }

ObjId GuiObjects::lastObject() const {
    // The engine's slot can outlive the object it names; a dead id reads as 0.
    const ObjId id = fromPtr(e_.lastObject);
    return alive(id) ? id : 0;
}

void GuiObjects::setLastObject(ObjId id) { e_.lastObject = toPtr(id); }

ObjId GuiObjects::eventObject() const {
    const ObjId id = fromPtr(e_.eventObject);
    return alive(id) ? id : 0;
}

QList<ObjId> GuiObjects::windows() const {
    QList<ObjId> list;
    for (auto it = records_.constBegin(); it != records_.constEnd(); ++it) {
        if (it->kind == Kind::Window) list.append(it.key());
    }
    // Sorted by id, so the order does not depend on the hash.
    std::sort(list.begin(), list.end());
    return list;
}

// ---------------------------------------------------------------- life cycle

void GuiObjects::reset(VKS&) {
    // Plug-ins go first, as in the destructor, before the boxes they draw in are destroyed.
    pluginState.reset();
    // Destroying each window takes its controls with it through destroyRecord; the clear below
    // then drops any records that are not under a window.
    for (ObjId id : windows()) destroyRecord(id);
    records_.clear();
    registry_.clear();
    // This count includes the main window made below, so a count of 1 means only the main window
    // exists and names stay unqualified.
    windowCount_ = 1;
    std::fill(std::begin(kindHighest_), std::end(kindHighest_), 0);
    pressedButton_.clear();
    pressedKey_.clear();
    e_.droppedFiles.clear();
    mousePosition_ = QPoint();
    topic_ = 0;
    lastObjectName_.clear();
    e_.lastObject = nullptr;
    e_.eventObject = nullptr;
    // The main window has no type, no name and style 0; lookups reach it through the ウィンドウ0
    // special cases.
    mainWindow_ = loadWindow(QString(), QString(), 0);
    currentWindow_ = drawTarget_ = mainWindow_;
    drawLocked_ = 0;
    drawLock_ = false;
    backend_->setApplicationCursor(0, QString());
    menuWindow_ = 0;
    menuStack_.clear();
    menuPath_.clear();
    menuWindowCount_ = 0;
    removeTrayIcon();
}

// Moves each control's item list into a static vector that is never freed, so the items are never
// destroyed; the shared pointers left in records_ become empty.
void GuiObjects::leaveItemsToExit() {
    // Still reachable from here to the end, so no leak is reported.
    static auto* left = new std::vector<std::shared_ptr<ControlItems>>;
    for (ObjectRecord& r : records_) {
        if (r.items) left->push_back(std::move(r.items));
    }
}

void GuiObjects::endRun(VKS&) {
    // Timers stop with the run; windows close when the engine goes.
    for (auto it = records_.begin(); it != records_.end(); ++it) {
        // Every timer on every window is switched off; the records themselves stay.
        if (it->kind == Kind::Timer) backend_->set(it.key(), Prop::TimerOn, false);
    }
    removeTrayIcon();
    // A document still open is finished: what was printed is not lost.
    if (backend_->documentOpen()) {
        // Errors from ending the document are reported as warnings with code 301, and printing is
        // still finished below.
        if (const QString why = backend_->endDocument(); !why.isEmpty()) e_.reportError(301, Icon::Warning, why);
    }
    // The run ends when its documents are written.
    if (const QString why = backend_->finishPrinting(); !why.isEmpty()) e_.reportError(301, Icon::Warning, why);
}

ObjId GuiObjects::loadWindow(const QString& windowType, const QString& name, int style) {
    // A window record is its own window and has no container; its copies map starts empty and is
    // filled by loadCopy.
    const ObjId id = newId();
    ObjectRecord r;
    r.id = id;
    r.kind = Kind::Window;
    r.window = id;
    r.windowName = name;
    r.windowType = windowType;
    records_.insert(id, r);
    backend_->create(id, Kind::Window, 0);
    applyWindowStyle(*backend_, id, style);
    const QSize screen = backend_->screenSize();
    // A fixed outer size of 312 by 213 is centred on the screen; on a 1920 by 1080 screen the
    // window goes to (804, 433).
    const int w = 312, h = 213;
    backend_->setGeometry(id, Rect{(screen.width() - w) / 2, (screen.height() - h) / 2, w, h});
    // The turtle stands in the middle of the inner area; so does the drawing position.
    const QSize inner = backend_->clientSize(id);
    ObjectRecord& rec = records_[id];
    rec.drawX = inner.width() / 2;
    rec.drawY = inner.height() / 2;
    bool created = false;
    // Every window gets turtle 0 at once, 32 by 32 and centred; with an inner area of 296 by 174
    // the turtle sits at (132, 71).
    const ObjId turtle = loadCopy(id, Kind::Turtle, 0, &created);
    backend_->setGeometry(turtle, Rect{inner.width() / 2 - 16, inner.height() / 2 - 16, 32, 32});
    // The newest window's turtle becomes the current turtle.
    currentTurtle_ = turtle;
    return id;
}

ObjId GuiObjects::copyOf(ObjId window, Kind kind, int number) const {
    const ObjectRecord* w = record(window);
    if (!w) return 0;
    // A missing key gives 0, and so does an id whose object is gone.
    const ObjId id = w->copies.value(copyKey(kind, number));
    return alive(id) ? id : 0;
}

ObjId GuiObjects::loadCopy(ObjId window, Kind kind, int number, bool* created) {
    *created = false;
    // Asking again for an existing copy returns it unchanged, with created left false.
    if (const ObjId existing = copyOf(window, kind, number)) return existing;
    const ObjId id = newId();
    ObjectRecord r;
    r.id = id;
    r.kind = kind;
    r.number = number;
    r.window = window;
    r.container = window;
    records_.insert(id, r);
    // copyOf and objectCount search this map, and destroyRecord removes the key again.
    records_[window].copies.insert(copyKey(kind, number), id);
    backend_->create(id, kind, window);
    if (hasControlItems(kind)) {
        // The item list is shared between the record and the backend's widget.
        records_[id].items = std::make_shared<ControlItems>(kind);
        backend_->attachItems(id, records_[id].items);
    }
    if (const KindInfo* info = kindInfo(kind)) {
        // Timers and plug-in wrappers get no default size from their kind.
        if (kind != Kind::Timer && kind != Kind::Plugin)
            backend_->setGeometry(id, Rect{0, 0, info->width, info->height});
    }
    *created = number != 0 || kind == Kind::Turtle;
    // created is true only for numbered copies and turtles, so a kind's copy 0 is not placed or
    // given a font by createControl.
    return id;
}

void GuiObjects::destroyRecord(ObjId id) {
    ObjectRecord* r = record(id);
    if (!r) return;
    // The plug-in is dropped before its box and children go.
    if (r->kind == Kind::Plugin) dropPluginOf(*this, id);
    // Children first: the controls of a window, or of a frame or picture box.
    QList<ObjId> children;
    for (auto it = records_.constBegin(); it != records_.constEnd(); ++it) {
        // For a window, every object whose window is this one counts, including objects inside
        // frames; for other kinds, only objects they contain directly count. A child already
        // removed by an earlier child's recursion returns early, because its record is gone.
        if (it.key() != id && (it->container == id || (r->kind == Kind::Window && it->window == id)))
            children.append(it.key());
    }
    for (ObjId c : children) destroyRecord(c);
    // The record is looked up again because the recursive calls removed entries from records_.
    r = record(id);
    if (!r) return;
    for (const QString& key : r->keys) {
        auto it = registry_.find(key);
        // Names are set to 0 rather than removed, so a later lookup finds the key but no live
        // object; a key that another object has taken over is left alone.
        if (it != registry_.end() && *it == id) *it = 0;
    }
    // A window is not in its own copies map, so only non-window objects leave their window's map.
    if (ObjectRecord* w = record(r->window); w && r->window != id) w->copies.remove(copyKey(r->kind, r->number));
    records_.remove(id);
    backend_->destroy(id);
}

// ---------------------------------------------------------------- registry

QString GuiObjects::qualifiedKey(const QString& name) const {
    const ObjectRecord* w = record(currentWindow());
    // With more than one window and a named current window, the key gets that window's name and の,
    // so ウィンドウ2 and ボタン1 give ウィンドウ2のボタン1; the main window has no name, so its objects keep plain
    // names.
    if (windowCount_ != 1 && w && !w->windowName.isEmpty()) return w->windowName + u'の' + name;
    return name;
}

void GuiObjects::registerObject(const QString& key, ObjId id) {
    // Keys are stored folded, so every lookup must fold its name the same way.
    const QString folded = foldName(key);
    const ObjId old = registry_.value(folded);
    // When a name is taken over, it leaves the previous owner's key list, so that owner no longer
    // claims it.
    if (old && old != id) {
        if (ObjectRecord* o = record(old)) o->keys.removeAll(folded);
    }
    registry_.insert(folded, id);
    if (ObjectRecord* r = record(id)) {
        if (!r->keys.contains(folded)) r->keys.append(folded);
    }
}

bool GuiObjects::addAlias(ObjId id, const QString& alias) {
    const QString folded = foldName(qualifiedKey(alias));
    // An alias that names a live object is refused; an alias whose object is gone, or that maps to
    // 0, is taken over.
    if (registry_.contains(folded) && alive(registry_.value(folded))) return false;
    registerObject(qualifiedKey(alias), id);
    return true;
}

void GuiObjects::unregister(ObjId id) {
    ObjectRecord* r = record(id);
    if (!r) return;
    for (const QString& key : r->keys) {
        auto it = registry_.find(key);
        if (it != registry_.end() && *it == id) *it = 0;
    }
    r->keys.clear();
    r->registeredName.clear();
}

int GuiObjects::numberFrom(const QString& rest) {
    // Nothing after the kind word means number 0; otherwise the rest is evaluated and cut to a
    // 32-bit integer.
    if (trimmed(rest).isEmpty()) return 0;
    return toInt32(toNumber(e_.evalArg(rest)));
}

ObjId GuiObjects::findScriptWindow(const QString& name) {
    const int kind = matchWindowKind(name);
    if (kind < 0) return 0;
    const QString word = windowKindWord(kind);
    // The rest is evaluated and rewritten as a plain number, so differently written numbers reach
    // the same key.
    QString rest = name.mid(word.size());
    if (!trimmed(rest).isEmpty()) rest = QString::number(toInt32(toNumber(e_.evalArg(rest))));
    ObjId id = registry_.value(foldName(word + rest));
    // ウィンドウ0 is the main window: made or shown by that name, it is not made again.
    if (!alive(id) && word + rest == u"ウィンドウ0") id = mainWindow_;
    if (!alive(id)) return 0;
    // A window found by name becomes both the current window and the last object.
    setCurrentWindow(id);
    setLastObject(id);
    return id;
}

ObjId GuiObjects::createScriptWindow(const QString& name, bool show) {
    // An existing window is returned as it is; the show flag applies only to newly made windows.
    if (const ObjId found = findScriptWindow(name)) return found;
    const int kind = matchWindowKind(name);
    if (kind < 0) return 0;
    const QString word = windowKindWord(kind);
    QString rest = name.mid(word.size());
    if (!trimmed(rest).isEmpty()) rest = QString::number(toInt32(toNumber(e_.evalArg(rest))));
    // The bare kind word gives a window with an empty name, and objects on it keep unqualified
    // names.
    const ObjId id = loadWindow(word, rest.isEmpty() ? QString() : word + rest, kWindowStyles[kind]);
    // From the second window on, names of objects on named windows are qualified.
    ++windowCount_;
    registerObject(word + rest, id);
    records_[id].registeredName = word + rest;
    if (show) backend_->set(id, Prop::Visible, true);
    // Events are let through once so the window can appear; a close handled meanwhile may delete
    // it, hence the check that follows.
    backend_->processEvents();
    if (!alive(id)) return 0;
    currentWindow_ = id;
    drawTarget_ = id;
    setLastObject(id);
    return id;
}

ObjId GuiObjects::createControl(QString& name) {
    qsizetype length = 0;
    const KindInfo* info = matchKind(name, false, &length);
    if (!info) {
        e_.reportError(103, Icon::Warning, name);
        return 0;
    }
    const QString word = name.left(length);
    const int n = numberFrom(name.mid(length));
    // name is rewritten for the caller as the kind word plus a plain number, so a trailing part
    // that evaluates to 3 gives the word followed by 3.
    name = word + QString::number(n);
    const ObjId window = currentWindow();
    ObjId id = 0;
    bool created = false;
    switch (info->kind) {
    case Kind::Plugin:
        // A wrapper: its plug-in comes with the first set of プログラム or コントロール.
        id = loadCopy(window, Kind::Plugin, n, &created);
        // The plug-in wrapper is never placed or given a font here.
        created = false;
        break;
    case Kind::Turtle:
        id = loadCopy(window, Kind::Turtle, n, &created);
        currentTurtle_ = id;
        break;
    case Kind::Timer:
        id = loadCopy(window, Kind::Timer, n, &created);
        // Making or naming a timer through this path also switches it on.
        backend_->set(id, Prop::TimerOn, true);
        created = false;
        break;
    default:
        if (isOutsideKind(info->kind)) {
            const int slot = int(info->kind);
            // For kinds outside a window, only the highest number so far is kept, and objectCount
            // reports that number.
            if (n > kindHighest_[slot]) kindHighest_[slot] = n;
            id = loadCopy(window, info->kind, n, &created);
            created = false;
        } else {
            id = loadCopy(window, info->kind, n, &created);
        }
        break;
    }
    // A new numbered control is placed at the window's drawing position and takes the window's
    // font; a picture box also takes the window's back colour.
    if (created) {
        const ObjectRecord* w = record(window);
        Rect g = backend_->geometry(id);
        g.x = int(w->drawX);
        g.y = int(w->drawY);
        backend_->setGeometry(id, g);
        if (supports(info->kind, Prop::FontName)) {
            backend_->set(id, Prop::FontName, backend_->get(window, Prop::FontName));
            backend_->set(id, Prop::FontSize, backend_->get(window, Prop::FontSize));
        }
        if (info->kind == Kind::Picture) backend_->set(id, Prop::BackColor, backend_->get(window, Prop::BackColor));
    }
    setLastObject(id);
    return id;
}

void GuiObjects::showMainWindowFor(ObjId id) {
    // The main window appears with the first visible object made on it.
    const ObjectRecord* r = record(id);
    // Timers and windows never make the main window appear; only other objects on the main window
    // do.
    if (r && r->window == mainWindow_ && r->kind != Kind::Timer && r->kind != Kind::Window &&
        !backend_->get(mainWindow_, Prop::Visible).toBool())
        backend_->set(mainWindow_, Prop::Visible, true);
}

ObjId GuiObjects::createObjectByName(const QString& rawName, bool visible) {
    const QString name = trimmed(rawName);
    // Window words, menus and sub-menus are checked first; any other name is a control on the
    // current window.
    if (matchWindowKind(name) >= 0) {
        const ObjId w = createScriptWindow(name, visible);
        if (w) currentWindow_ = w;
        return w;
    }
    if (name.startsWith(u"メニュー")) {
        // メニュー and サブメニュー are cut off by character count, 4 and 6, before the rest is handed on;
        // neither branch returns an object.
        createTopMenu(name.mid(4));
        return 0;
    }
    if (name.startsWith(u"サブメニュー")) {
        addMenuLine(name.mid(6));
        return 0;
    }
    const ObjId window = currentWindow();
    QString normalised = name;
    const ObjId id = createControl(normalised);
    if (!id) return 0;
    const ObjectRecord* w = record(window);
    // The key is qualified as in qualifiedKey, using the window read before the control was made.
    const QString key = (windowCount_ != 1 && w && !w->windowName.isEmpty()) ? w->windowName + u'の' + normalised
                                                                              : normalised;
    registerObject(key, id);
    const Kind kind = records_[id].kind;
    if (kind == Kind::Shape) {
        // A shape is made as 形 and looked up as シェイプ: both names reach it.
        const QString other = normalised.startsWith(u'形') ? QStringLiteral("シェイプ") + normalised.mid(1)
                                                             : QStringLiteral("形") + normalised.mid(4);
        // 形2 also registers シェイプ2, and シェイプ2 also registers 形2; the window prefix is kept by
        // cutting the normalised name off the end of the key.
        registerObject(key.left(key.size() - normalised.size()) + other, id);
    }
    records_[id].registeredName = key;
    // Showing and colouring may raise events whose procedures change the
    // objects: the record is looked up again after each step.
    if (visible && kind != Kind::Timer) {
        backend_->set(id, Prop::Visible, true);
        showMainWindowFor(id);
    }
    // Only objects still alive get the window's back colour.
    if ((kind == Kind::Picture || kind == Kind::Check || kind == Kind::Option) && !e_.usesHostForm && alive(id))
        backend_->set(id, Prop::BackColor, backend_->get(window, Prop::BackColor));
    const ObjId target = drawTarget();
    const ObjectRecord* t = record(target);
    // While the draw target is a picture box or a frame, a new object other than a timer moves
    // into it at the target's drawing position; its container becomes the target, so it is
    // destroyed with it.
    if (t && alive(id) && (t->kind == Kind::Picture || t->kind == Kind::Frame) && target != id && kind != Kind::Timer) {
        const int x = int(t->drawX), y = int(t->drawY);
        records_[id].container = target;
        backend_->setParent(id, target);
        Rect g = backend_->geometry(id);
        g.x = x;
        g.y = y;
        backend_->setGeometry(id, g);
    }
    // Events raised along the way may have deleted the object, in which case 0 is returned.
    return alive(id) ? id : 0;
}

// ---------------------------------------------------------------- lookup

ObjId GuiObjects::findObject(const QString& rawName, bool quiet) {
    QString name = trimmed(rawName);
    ObjId candidate = 0;
    // An empty name means the topic object, and そ and こ name the last object and the event object;
    // their script names then replace the text, for the error report and for lastObjectName_.
    if (name.isEmpty()) {
        candidate = topicObject();
    } else if (name.startsWith(u'そ')) {
        candidate = lastObject();
        name = objectScriptName(candidate);
    } else if (name.startsWith(u'こ')) {
        candidate = eventObject();
        name = objectScriptName(candidate);
    } else {
        candidate = registry_.value(foldName(name));
        if (!alive(candidate)) candidate = 0;
        // When the plain key misses and several windows exist, the key qualified by the current
        // window is tried.
        if (!candidate && windowCount_ != 1) {
            const ObjectRecord* w = record(currentWindow());
            if (w && !w->windowName.isEmpty()) candidate = registry_.value(foldName(w->windowName + u'の' + name));
            if (!alive(candidate)) candidate = 0;
        }
    }
    QString normalised;
    int n = 0;
    // Special names are tried only when the registry gave nothing, so a registered object hides
    // them.
    if (!candidate) {
        const QString folded = foldName(name);
        if (name == u"アクティブ") {
            candidate = backend_->focused();
            if (!alive(candidate)) candidate = 0;
            name = objectScriptName(candidate);
        } else if (name == u"アクティブウィンドウ") {
            candidate = backend_->activeWindow();
            if (!alive(candidate)) candidate = 0;
            name = objectScriptName(candidate);
        } else if (folded == foldName(u"ウィンドウ0")) {
            candidate = mainWindow_;
        } else if (name == u"選択ウィンドウ") {
            bool created = false;
            // There is one dialog object, kept as copy 0 on the main window.
            candidate = loadCopy(mainWindow_, Kind::Dialog, 0, &created);
        } else if (name.startsWith(u"プリンタ")) {
            // プリンタN selects printer N of the list; プリンタ is the one selected.
            const QString rest = trimmed(name.mid(4));
            // If selectPrinter refuses the printer number, the lookup ends with 0 and this method
            // reports no error.
            if (rest.isEmpty() || selectPrinter(*this, toInt32(toNumber(e_.evalArg(rest))))) {
                bool created = false;
                candidate = loadCopy(mainWindow_, Kind::Printer, 0, &created);
            } else {
                return 0;
            }
        } else if (matchWindowKind(name) >= 0) {
            candidate = findScriptWindow(name);
        } else if (name.startsWith(u"ドライブ")) {
            // One object per drive letter, kept with the main window.
            const QChar letter = driveLetterOf(e_.evalArg(name.mid(4)));
            bool created = false;
            // The letter's code is the copy number, so each drive letter has one object on the
            // main window; an unreadable letter leaves no candidate and leads to error 104.
            if (!letter.isNull()) candidate = loadCopy(mainWindow_, Kind::Drive, letter.unicode(), &created);
        } else if (name.startsWith(u"タイマー")) {
            n = toInt32(toNumber(e_.evalArg(name.mid(4))));
            bool created = false;
            // Any timer number names a timer: a missing timer is made on the current window rather
            // than reported.
            candidate = loadCopy(currentWindow(), Kind::Timer, n, &created);
            normalised = QStringLiteral("タイマー") + QString::number(n);
        } else if (name.startsWith(u"カメ")) {
            n = numberFrom(name.mid(2));
            // A lookup only finds turtles and never makes them; a turtle that is found becomes the
            // current turtle.
            const ObjId turtle = copyOf(currentWindow(), Kind::Turtle, n);
            if (turtle) {
                currentTurtle_ = turtle;
                candidate = turtle;
            }
        } else {
            qsizetype length = 0;
            if (const KindInfo* info = matchKind(name, true, &length)) {
                n = numberFrom(name.mid(length));
                normalised = name.left(length) + QString::number(n);
                // A bare or zero-numbered kind word makes or returns the window's copy 0; when the
                // registry holds the normalised key, its entry replaces that candidate.
                if (n == 0 && !isOutsideKind(info->kind) && info->kind != Kind::Plugin) {
                    QString created = normalised;
                    candidate = createControl(created);
                }
                const QString key = foldName(normalised);
                if (registry_.contains(key)) {
                    candidate = registry_.value(key);
                    if (!alive(candidate)) candidate = 0;
                }
                if (!candidate && windowCount_ != 1) {
                    const ObjectRecord* w = record(currentWindow());
                    if (w && !w->windowName.isEmpty())
                        candidate = registry_.value(foldName(w->windowName + u'の' + normalised));
                    if (!alive(candidate)) candidate = 0;
                }
            }
        }
    }
    if (ObjectRecord* r = record(candidate)) {
        // A window becomes current unless the name went through the timer or kind-word branches,
        // which set normalised.
        if (r->kind == Kind::Window && normalised.isEmpty()) setCurrentWindow(candidate);
        // Every lookup of a timer switches it on (one in its own tick: after the tick).
        if (r->kind == Kind::Timer) {
            // Clearing stoppedInTick undoes a stop made during the running tick.
            if (r->tickRunning) r->stoppedInTick = false;
            else backend_->set(candidate, Prop::TimerOn, true);
        }
    }
    // quiet suppresses only error 104; a found object is recorded as the last object either way.
    if (candidate || quiet) {
        if (candidate) {
            setLastObject(candidate);
            lastObjectName_ = name;
        }
        return candidate;
    }
    // When a normalised form was built, the error names it rather than the text as written.
    e_.reportError(104, Icon::Warning, normalised.isEmpty() ? name : normalised);
    return 0;
}

// Unlike findObject, this lookup makes nothing, switches no timer on, changes no current window
// and evaluates no expression; numbers must be written out and are read through halfWidthNumber.
ObjId GuiObjects::lookUp(const QString& rawName) const {
    const QString name = trimmed(rawName);
    if (name.isEmpty()) return topicObject();
    if (name.startsWith(u'そ')) return lastObject();
    if (name.startsWith(u'こ')) return eventObject();
    auto live = [this](ObjId id) { return alive(id) ? id : 0; };
    ObjId id = live(registry_.value(foldName(name)));
    if (!id && windowCount_ != 1) {
        const ObjectRecord* w = record(currentWindow());
        if (w && !w->windowName.isEmpty()) id = live(registry_.value(foldName(w->windowName + u'の' + name)));
    }
    if (id) return id;
    // Unless it is registered, the bare word ウィンドウ gives 0, while ウィンドウ0 in any folded spelling
    // gives the main window.
    if (foldName(name) == foldName(u"ウィンドウ0") || name == u"ウィンドウ") {
        if (name == u"ウィンドウ") return 0;
        return mainWindow_;
    }
    if (name.startsWith(u"タイマー")) {
        const QString rest = halfWidthNumber(QStringView(name).mid(4));
        bool ok = false;
        const int n = rest.toInt(&ok);
        // An unreadable timer number gives 0; an existing timer is returned without being switched
        // on.
        return ok ? copyOf(currentWindow(), Kind::Timer, n) : 0;
    }
    // Kind word and a written number: ボタン, ボタン0 are the template copies.
    qsizetype length = 0;
    if (const KindInfo* info = matchKind(name, true, &length)) {
        const QString rest = halfWidthNumber(QStringView(name).mid(length));
        bool ok = rest.isEmpty();
        const int n = rest.isEmpty() ? 0 : rest.toInt(&ok);
        if (ok) {
            if (const ObjId found = live(registry_.value(foldName(name.left(length) + QString::number(n))))) return found;
            // Without a registered entry, number 0 still reaches the current window's copy 0, even
            // if that copy has no name.
            if (n == 0) return copyOf(currentWindow(), info->kind, 0);
        }
    }
    return 0;
}

bool GuiObjects::exists(VKS&, const QString& name) { return lookUp(name) != 0; }

// ---------------------------------------------------------------- names

QString GuiObjects::objectScriptName(ObjId id) const {
    const ObjectRecord* r = record(id);
    if (!r) return QString();
    // A window's script name is its full name, or its kind word when it has no name, which is
    // empty for the main window.
    if (r->kind == Kind::Window) return r->windowName.isEmpty() ? r->windowType : r->windowName;
    if (r->kind == Kind::Dialog) return QStringLiteral("選択ウィンドウ");
    if (!kindInfo(r->kind)) return QString();  // drives have no script name
    return toWide(scriptWord(r->kind) + QString::number(r->number));
}

QString GuiObjects::objectCount(ObjId id) const {
    const ObjectRecord* r = record(id);
    if (!r) return QString();
    // Kinds outside windows report the highest number made so far rather than a count.
    if (isOutsideKind(r->kind)) return QString::number(kindHighest_[int(r->kind)]);
    const ObjectRecord* w = record(currentWindow());
    int count = 0;
    if (w) {
        // Counts copies of the same kind on the current window, not on the object's own window,
        // and skips number 0.
        for (ObjId c : w->copies) {
            const ObjectRecord* o = record(c);
            if (o && o->kind == r->kind && o->number != 0) ++count;
        }
    }
    return QString::number(count);
}

// ---------------------------------------------------------------- deletion

void GuiObjects::deleteObject(ObjId id) {
    ObjectRecord* r = record(id);
    if (!r) return;
    // Deleting a window is handled as closing it from code.
    if (r->kind == Kind::Window) {
        closeWindow(id, true);
        return;
    }
    // The object is hidden and its timer stopped first, so a copy 0 kept below stops showing and
    // ticking.
    backend_->set(id, Prop::Visible, false);
    if (r->kind == Kind::Timer) backend_->set(id, Prop::TimerOn, false);
    if (r->number == 0 && isTemplateKind(r->kind)) {
        // The template itself stays; it only loses its names.
        unregister(id);
        return;
    }
    // Names are blanked before destroyRecord, which then finds no keys left to clear.
    unregister(id);
    destroyRecord(id);
}

void GuiObjects::deleteItem(ObjId id, int n) {
    const ObjectRecord* r = record(id);
    if (!r) return;
    // Lists count their entries from 0; list items and tree nodes from 1.
    if (r->kind == Kind::ListView || r->kind == Kind::TreeView) return removeControlItem(*this, id, n);
    if (r->kind != Kind::List && r->kind != Kind::Combo && r->kind != Kind::EditCombo) return;
    // Indices out of range, negative ones included, are ignored.
    if (n >= 0 && n < backend_->items(id).size()) backend_->removeItem(id, n);
}

void GuiObjects::closeObject(ObjId id, bool fromCode) {
    const ObjectRecord* r = record(id);
    if (!r) return;
    // fromCode matters only for windows; other objects are deleted outright.
    if (r->kind == Kind::Window) closeWindow(id, fromCode);
    else deleteObject(id);
}

// ---------------------------------------------------------------- the engine's hooks

bool GuiObjects::showWindow(VKS&, const QString& name, bool topmost, bool modal) {
    // The window is made hidden, so it appears only after the topmost flag is set.
    const ObjId w = createObjectByName(name, false);
    if (!w) return false;
    if (topmost) backend_->set(w, Prop::Topmost, true);
    backend_->set(w, Prop::Visible, true);
    if (!modal) return true;
    backend_->set(w, Prop::Modal, true);
    // The wait runs in slices of up to 1000 ms until the window is gone or hidden, the engine is
    // stopping, or no more events can come.
    auto done = [this, w] {
        return !alive(w) || !backend_->get(w, Prop::Visible).toBool() || e_.stopping();
    };
    while (!done() && backend_->eventsPossible()) backend_->wait(1000, done);
    // Modal is switched off only if the window still exists.
    if (alive(w)) backend_->set(w, Prop::Modal, false);
    return true;
}

bool GuiObjects::eventsPossible(VKS&) { return backend_->eventsPossible(); }

void GuiObjects::processEvents(VKS&) { backend_->processEvents(); }

void GuiObjects::setWindowBackground(VKS&, qint32 color) { backend_->set(currentWindow(), Prop::BackColor, color); }

// The pointer of the whole program: over every window and control, whatever their own.
void GuiObjects::setMousePointer(VKS&, int pointer, const QString& file) {
    backend_->setApplicationCursor(pointer, file);
}

QString GuiObjects::clipboardText(VKS&) { return backend_->clipboardText(); }

void GuiObjects::setClipboardText(VKS&, const QString& text) { backend_->setClipboardText(text); }

}  // namespace vks::gui
