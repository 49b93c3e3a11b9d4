#include "gui/x11_desktop.h"

#include <algorithm>

#include <QByteArray>
#include <QThread>

#include "platform/lazy_library.h"

namespace vks::gui {
namespace {

// The few Xlib types used here, as Xlib lays them out.
using Display = struct _XDisplay;
using XWindow = unsigned long;
using Atom = unsigned long;
using KeySym = unsigned long;

struct XClientMessageEvent {
    int type;
    unsigned long serial;
    int send_event;
    Display* display;
    XWindow window;
    Atom message_type;
    int format;
    long data[5];
};
union XEvent {
    int type;
    XClientMessageEvent client;
    long pad[24];
};

constexpr int kClientMessage = 33;
constexpr long kSubstructureNotifyMask = 1L << 19;
constexpr long kSubstructureRedirectMask = 1L << 20;
constexpr int kRevertToParent = 2;

struct X11 {
    Display* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(Display*) = nullptr;
    XWindow (*defaultRoot)(Display*) = nullptr;
    Atom (*internAtom)(Display*, const char*, int) = nullptr;
    int (*getWindowProperty)(Display*, XWindow, Atom, long, long, int, Atom, Atom*, int*, unsigned long*,
                             unsigned long*, unsigned char**) = nullptr;
    int (*queryTree)(Display*, XWindow, XWindow*, XWindow*, XWindow**, unsigned int*) = nullptr;
    int (*free)(void*) = nullptr;
    int (*sendEvent)(Display*, XWindow, int, long, XEvent*) = nullptr;
    int (*raiseWindow)(Display*, XWindow) = nullptr;
    int (*setInputFocus)(Display*, XWindow, int, unsigned long) = nullptr;
    int (*sync)(Display*, int) = nullptr;
    unsigned char (*keysymToKeycode)(Display*, KeySym) = nullptr;
    KeySym (*keycodeToKeysym)(Display*, unsigned char, int, int) = nullptr;
    int (*queryExtension)(Display*, const char*, int*, int*, int*) = nullptr;
    int (*fakeKey)(Display*, unsigned int, int, unsigned long) = nullptr;   // libXtst

    bool load() {
        static LazyLibrary x11{{"X11", 6}, {"X11", -1}};
        openDisplay = x11.resolve<decltype(openDisplay)>("XOpenDisplay");
        closeDisplay = x11.resolve<decltype(closeDisplay)>("XCloseDisplay");
        defaultRoot = x11.resolve<decltype(defaultRoot)>("XDefaultRootWindow");
        internAtom = x11.resolve<decltype(internAtom)>("XInternAtom");
        getWindowProperty = x11.resolve<decltype(getWindowProperty)>("XGetWindowProperty");
        queryTree = x11.resolve<decltype(queryTree)>("XQueryTree");
        free = x11.resolve<decltype(free)>("XFree");
        sendEvent = x11.resolve<decltype(sendEvent)>("XSendEvent");
        raiseWindow = x11.resolve<decltype(raiseWindow)>("XRaiseWindow");
        setInputFocus = x11.resolve<decltype(setInputFocus)>("XSetInputFocus");
        sync = x11.resolve<decltype(sync)>("XSync");
        keysymToKeycode = x11.resolve<decltype(keysymToKeycode)>("XKeysymToKeycode");
        keycodeToKeysym = x11.resolve<decltype(keycodeToKeysym)>("XkbKeycodeToKeysym");
        queryExtension = x11.resolve<decltype(queryExtension)>("XQueryExtension");
        return openDisplay && closeDisplay && defaultRoot && internAtom && getWindowProperty && queryTree && free &&
               sendEvent && raiseWindow && setInputFocus && sync && keysymToKeycode && keycodeToKeysym &&
               queryExtension;
    }
    bool loadTest() {
        static LazyLibrary xtst{{"Xtst", 6}, {"Xtst", -1}};
        fakeKey = xtst.resolve<decltype(fakeKey)>("XTestFakeKeyEvent");
        return fakeKey != nullptr;
    }
};

X11& x11() {
    static X11 lib;
    static const bool loaded = lib.load();
    (void)loaded;
    return lib;
}

// A connection for one command.
class Connection {
public:
    Connection() {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || !x11().openDisplay) return;
        display_ = x11().openDisplay(nullptr);
    }
    ~Connection() {
        if (display_) x11().closeDisplay(display_);
    }
    Display* get() const { return display_; }

private:
    Display* display_ = nullptr;
};

// The property's bytes, or nothing.
QByteArray property(Display* d, XWindow w, const char* name, Atom type) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom atom = x11().internAtom(d, name, 1);
    if (!atom || x11().getWindowProperty(d, w, atom, 0, 1 << 20, 0, type, &actualType, &format, &count, &after,
                                         &data) != 0 || !data)
        return {};
    const int unit = format == 32 ? int(sizeof(long)) : format / 8;
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(count) * unit);
    x11().free(data);
    return bytes;
}

QString titleOf(Display* d, XWindow w) {
    const QByteArray utf8 = property(d, w, "_NET_WM_NAME", x11().internAtom(d, "UTF8_STRING", 0));
    if (!utf8.isEmpty()) return QString::fromUtf8(utf8);
    return QString::fromLocal8Bit(property(d, w, "WM_NAME", 31 /* XA_STRING */));
}

// The top-level windows: the window manager's list, or the root's children.
QList<XWindow> topLevels(Display* d) {
    QList<XWindow> list;
    const XWindow root = x11().defaultRoot(d);
    const QByteArray clients = property(d, root, "_NET_CLIENT_LIST", 33 /* XA_WINDOW */);
    for (qsizetype at = 0; at + qsizetype(sizeof(long)) <= clients.size(); at += sizeof(long))
        list.append(*reinterpret_cast<const XWindow*>(clients.constData() + at));
    if (!list.isEmpty()) return list;
    XWindow rootOut = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (x11().queryTree(d, root, &rootOut, &parent, &children, &count) && children) {
        for (unsigned int i = 0; i < count; ++i) list.append(children[i]);
        x11().free(children);
    }
    return list;
}

// The key symbol of a virtual-key code and the character it types.
KeySym keysymOf(int code, const QString& typed) {
    if (typed.size() == 1 && typed[0] >= u' ' && typed[0].unicode() != 0x7F) {
        const char16_t u = typed[0].unicode();
        return u < 0x100 ? KeySym(u) : KeySym(0x01000000 | u);
    }
    if (code >= 'A' && code <= 'Z') return KeySym(code - 'A' + 'a');
    if ((code >= '0' && code <= '9') || code == 32) return KeySym(code);
    if (code >= 112 && code <= 127) return KeySym(0xFFBE + code - 112);   // F1 ...
    switch (code) {
    case 8: return 0xFF08;   case 9: return 0xFF09;   case 13: return 0xFF0D;  case 27: return 0xFF1B;
    case 33: return 0xFF55;  case 34: return 0xFF56;  case 35: return 0xFF57;  case 36: return 0xFF50;
    case 37: return 0xFF51;  case 38: return 0xFF52;  case 39: return 0xFF53;  case 40: return 0xFF54;
    case 45: return 0xFF63;  case 46: return 0xFFFF;  case 19: return 0xFF13;  case 20: return 0xFFE5;
    case 144: return 0xFF7F; case 145: return 0xFF14; case 44: return 0xFF61;
    default: return 0;
    }
}

}  // namespace

bool x11DesktopAvailable() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return false;
    Connection c;
    return c.get() != nullptr;
}

DesktopResult activateDesktopWindow(const QString& title, qint64 processId) {
    Connection c;
    Display* d = c.get();
    if (!d) return DesktopResult::Unsupported;
    for (XWindow w : topLevels(d)) {
        if (processId) {
            const QByteArray pid = property(d, w, "_NET_WM_PID", 6 /* XA_CARDINAL */);
            if (pid.size() < qsizetype(sizeof(long)) || *reinterpret_cast<const long*>(pid.constData()) != processId)
                continue;
        } else if (titleOf(d, w) != title) {
            continue;
        }
        // Ask the window manager, as a pager would; without one, raise and focus it directly.
        XEvent ev{};
        ev.client.type = kClientMessage;
        ev.client.send_event = 1;
        ev.client.display = d;
        ev.client.window = w;
        ev.client.message_type = x11().internAtom(d, "_NET_ACTIVE_WINDOW", 0);
        ev.client.format = 32;
        ev.client.data[0] = 2;
        const XWindow root = x11().defaultRoot(d);
        x11().sendEvent(d, root, 0, kSubstructureRedirectMask | kSubstructureNotifyMask, &ev);
        if (property(d, root, "_NET_SUPPORTING_WM_CHECK", 33).isEmpty()) {
            x11().raiseWindow(d, w);
            x11().setInputFocus(d, w, kRevertToParent, 0);
        }
        x11().sync(d, 0);
        return DesktopResult::Done;
    }
    return DesktopResult::NotFound;
}

DesktopResult desktopWindowTitles(QStringList* titles) {
    Connection c;
    Display* d = c.get();
    if (!d) return DesktopResult::Unsupported;
    const XWindow root = x11().defaultRoot(d);
    // The stacking list runs from the bottom up; the plain list is a fallback.
    // Window lists are of type WINDOW; any type of 32-bit items is taken.
    QByteArray list = property(d, root, "_NET_CLIENT_LIST_STACKING", 0 /* AnyPropertyType */);
    const bool stacking = !list.isEmpty();
    if (!stacking) list = property(d, root, "_NET_CLIENT_LIST", 0);
    if (list.isEmpty()) return DesktopResult::Unsupported;
    QList<XWindow> windows;
    for (qsizetype at = 0; at + qsizetype(sizeof(long)) <= list.size(); at += sizeof(long))
        windows.append(*reinterpret_cast<const XWindow*>(list.constData() + at));
    if (stacking) std::reverse(windows.begin(), windows.end());
    titles->clear();
    for (XWindow w : windows) {
        if (!property(d, w, "WM_TRANSIENT_FOR", 33).isEmpty()) continue;
        const QString title = titleOf(d, w);
        if (!title.isEmpty()) titles->append(title);
    }
    return DesktopResult::Done;
}

DesktopResult sendDesktopKeys(const QList<UiEvent>& keys) {
    Connection c;
    Display* d = c.get();
    int opcode = 0, event = 0, error = 0;
    if (!d || !x11().loadTest() || !x11().queryExtension(d, "XTEST", &opcode, &event, &error))
        return DesktopResult::Unsupported;
    const unsigned char shift = x11().keysymToKeycode(d, 0xFFE1), control = x11().keysymToKeycode(d, 0xFFE3),
                        alt = x11().keysymToKeycode(d, 0xFFE9);
    for (qsizetype at = 0; at < keys.size(); ++at) {
        const UiEvent& k = keys[at];
        if (k.type != EvType::KeyDown) continue;
        const QString typed = at + 1 < keys.size() && keys[at + 1].type == EvType::KeyPress ? keys[at + 1].text
                                                                                              : QString();
        const KeySym sym = keysymOf(k.key, typed);
        const unsigned char code = sym ? x11().keysymToKeycode(d, sym) : 0;
        if (!code) continue;   // a key this keyboard does not have
        // A character on the key's second level needs Shift, whatever was asked.
        int shiftBits = k.shift;
        if (!typed.isEmpty() && x11().keycodeToKeysym(d, code, 0, 0) != sym &&
            x11().keycodeToKeysym(d, code, 0, 1) == sym)
            shiftBits |= 1;
        const bool useShift = (shiftBits & 1) && shift, useControl = (shiftBits & 2) && control,
                   useAlt = (shiftBits & 4) && alt;
        if (useShift) x11().fakeKey(d, shift, 1, 0);
        if (useControl) x11().fakeKey(d, control, 1, 0);
        if (useAlt) x11().fakeKey(d, alt, 1, 0);
        x11().fakeKey(d, code, 1, 0);
        x11().fakeKey(d, code, 0, 0);
        if (useAlt) x11().fakeKey(d, alt, 0, 0);
        if (useControl) x11().fakeKey(d, control, 0, 0);
        if (useShift) x11().fakeKey(d, shift, 0, 0);
    }
    x11().sync(d, 0);
    return DesktopResult::Done;
}

}  // namespace vks::gui
