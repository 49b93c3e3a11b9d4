#include "platform/power.h"

#include <QtGlobal>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef Q_OS_LINUX
#include <dbus/dbus.h>
#include <unistd.h>

#include "platform/lazy_library.h"
#endif

namespace vks {
namespace {

// Records the request and does nothing else.
class FakePower : public PowerControl {
public:
    bool request(PowerAction action) override {
        std::fflush(stdout);
        std::printf("power request: %s\n", powerActionName(action));
        std::fflush(stdout);
        return true;
    }
};

#ifdef Q_OS_LINUX
// The few functions of libdbus that a request needs. The library is opened on
// the first request, so that starting a script does not load the message bus
// client and what it depends on.
struct BusApi {
    decltype(&dbus_error_init) errorInit = nullptr;
    decltype(&dbus_error_free) errorFree = nullptr;
    decltype(&dbus_bus_get_private) busGet = nullptr;
    decltype(&dbus_connection_close) close = nullptr;
    decltype(&dbus_connection_unref) connectionUnref = nullptr;
    decltype(&dbus_message_new_method_call) newCall = nullptr;
    decltype(&dbus_message_append_args) appendArgs = nullptr;
    decltype(&dbus_message_get_args) getArgs = nullptr;
    decltype(&dbus_message_set_allow_interactive_authorization) allowInteractive = nullptr;
    decltype(&dbus_connection_send_with_reply_and_block) sendAndWait = nullptr;
    decltype(&dbus_message_unref) messageUnref = nullptr;
    bool ok = false;
};

const BusApi& busApi() {
    static const BusApi api = [] {
        static LazyLibrary library{{"dbus-1", 3}, {"dbus-1", -1}};
        BusApi b;
        b.errorInit = library.resolve<decltype(b.errorInit)>("dbus_error_init");
        b.errorFree = library.resolve<decltype(b.errorFree)>("dbus_error_free");
        b.busGet = library.resolve<decltype(b.busGet)>("dbus_bus_get_private");
        b.close = library.resolve<decltype(b.close)>("dbus_connection_close");
        b.connectionUnref = library.resolve<decltype(b.connectionUnref)>("dbus_connection_unref");
        b.newCall = library.resolve<decltype(b.newCall)>("dbus_message_new_method_call");
        b.appendArgs = library.resolve<decltype(b.appendArgs)>("dbus_message_append_args");
        b.getArgs = library.resolve<decltype(b.getArgs)>("dbus_message_get_args");
        b.allowInteractive =
            library.resolve<decltype(b.allowInteractive)>("dbus_message_set_allow_interactive_authorization");
        b.sendAndWait = library.resolve<decltype(b.sendAndWait)>("dbus_connection_send_with_reply_and_block");
        b.messageUnref = library.resolve<decltype(b.messageUnref)>("dbus_message_unref");
        b.ok = b.errorInit && b.errorFree && b.busGet && b.close && b.connectionUnref && b.newCall && b.appendArgs &&
               b.getArgs && b.allowInteractive && b.sendAndWait && b.messageUnref;
        return b;
    }();
    return api;
}

// systemd-logind: PowerOff, Reboot and Suspend of the manager; the session of
// this process for log-off (terminated, or for a forced log-off killed outright).
class LogindPower : public PowerControl {
public:
    bool request(PowerAction action) override {
        const BusApi& bus = busApi();
        if (!bus.ok) return false;
        DBusError error;
        bus.errorInit(&error);
        // A connection of our own, closed after the request: nothing else in the
        // process shares it.
        DBusConnection* connection = bus.busGet(DBUS_BUS_SYSTEM, &error);
        bus.errorFree(&error);
        if (!connection) return false;
        bool done = false;
        switch (action) {
        case PowerAction::ShutDown: done = managerCall(bus, connection, "PowerOff"); break;
        case PowerAction::Restart: done = managerCall(bus, connection, "Reboot"); break;
        case PowerAction::Standby: done = managerCall(bus, connection, "Suspend"); break;
        case PowerAction::LogOff:
        case PowerAction::ForcedLogOff: done = endSession(bus, connection, action == PowerAction::ForcedLogOff); break;
        }
        bus.close(connection);
        bus.connectionUnref(connection);
        return done;
    }

private:
    static constexpr const char* kService = "org.freedesktop.login1";
    static constexpr const char* kManagerPath = "/org/freedesktop/login1";
    static constexpr const char* kManager = "org.freedesktop.login1.Manager";
    // polkit may ask the user for permission; give them time to answer.
    static constexpr int kTimeout = 120000;

    // Sends the call (its arguments already appended) and waits for the answer;
    // the answer when it is a reply, else null. Takes the call.
    static DBusMessage* send(const BusApi& bus, DBusConnection* connection, DBusMessage* call) {
        bus.allowInteractive(call, TRUE);
        DBusError error;
        bus.errorInit(&error);
        DBusMessage* reply = bus.sendAndWait(connection, call, kTimeout, &error);
        bus.errorFree(&error);
        bus.messageUnref(call);
        return reply;
    }

    static bool managerCall(const BusApi& bus, DBusConnection* connection, const char* method) {
        DBusMessage* call = bus.newCall(kService, kManagerPath, kManager, method);
        if (!call) return false;
        dbus_bool_t interactive = TRUE;
        if (!bus.appendArgs(call, DBUS_TYPE_BOOLEAN, &interactive, DBUS_TYPE_INVALID)) {
            bus.messageUnref(call);
            return false;
        }
        DBusMessage* reply = send(bus, connection, call);
        if (!reply) return false;
        bus.messageUnref(reply);
        return true;
    }

    static bool endSession(const BusApi& bus, DBusConnection* connection, bool forced) {
        DBusMessage* call = bus.newCall(kService, kManagerPath, kManager, "GetSessionByPID");
        if (!call) return false;
        dbus_uint32_t pid = dbus_uint32_t(::getpid());
        if (!bus.appendArgs(call, DBUS_TYPE_UINT32, &pid, DBUS_TYPE_INVALID)) {
            bus.messageUnref(call);
            return false;
        }
        DBusMessage* found = send(bus, connection, call);
        if (!found) return false;
        const char* path = nullptr;
        DBusError error;
        bus.errorInit(&error);
        const bool read = bus.getArgs(found, &error, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID);
        bus.errorFree(&error);
        // The path belongs to the answer: the session call is made before it is let go.
        bool done = false;
        if (read && path && *path) {
            DBusMessage* end = bus.newCall(kService, path, "org.freedesktop.login1.Session", forced ? "Kill" : "Terminate");
            bool ready = end != nullptr;
            if (ready && forced) {
                const char* who = "all";
                dbus_int32_t signal = SIGKILL;
                ready = bus.appendArgs(end, DBUS_TYPE_STRING, &who, DBUS_TYPE_INT32, &signal, DBUS_TYPE_INVALID);
                if (!ready) bus.messageUnref(end);
            }
            if (ready) {
                if (DBusMessage* reply = send(bus, connection, end)) {
                    bus.messageUnref(reply);
                    done = true;
                }
            }
        }
        bus.messageUnref(found);
        return done;
    }
};
#endif

// Where the system offers no way, every request is refused.
class NoPower : public PowerControl {
public:
    bool request(PowerAction) override { return false; }
};

std::unique_ptr<PowerControl>& current() {
    static std::unique_ptr<PowerControl> control;
    return control;
}

}  // namespace

const char* powerActionName(PowerAction action) {
    switch (action) {
    case PowerAction::LogOff: return "log off";
    case PowerAction::ShutDown: return "shut down";
    case PowerAction::Restart: return "restart";
    case PowerAction::Standby: return "stand-by";
    case PowerAction::ForcedLogOff: return "forced log off";
    }
    return "?";
}

PowerControl& powerControl() {
    auto& control = current();
    if (!control) {
        const char* choice = std::getenv("VAKUSU_POWER");
        if (choice && std::strcmp(choice, "fake") == 0) control = std::make_unique<FakePower>();
        else if (choice && *choice) control = std::make_unique<NoPower>();  // any other setting: never the real one
#ifdef Q_OS_LINUX
        else control = std::make_unique<LogindPower>();
#else
        else control = std::make_unique<NoPower>();
#endif
    }
    return *control;
}

void setPowerControl(std::unique_ptr<PowerControl> control) { current() = std::move(control); }

}  // namespace vks
