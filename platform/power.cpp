#include "platform/power.h"

#include <QtGlobal>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef Q_OS_LINUX
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <unistd.h>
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
// systemd-logind: PowerOff, Reboot and Suspend of the manager; the session of
// this process for log-off (terminated, or for a forced log-off killed outright).
class LogindPower : public PowerControl {
public:
    bool request(PowerAction action) override {
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected()) return false;
        const QString service = QStringLiteral("org.freedesktop.login1");
        const QString managerPath = QStringLiteral("/org/freedesktop/login1");
        const QString manager = QStringLiteral("org.freedesktop.login1.Manager");
        // polkit may ask the user for permission; give them time to answer.
        constexpr int kTimeout = 120000;
        auto managerCall = [&](const char* method, const QVariantList& args) {
            QDBusMessage m = QDBusMessage::createMethodCall(service, managerPath, manager, QLatin1String(method));
            m.setArguments(args);
            m.setInteractiveAuthorizationAllowed(true);
            return bus.call(m, QDBus::Block, kTimeout);
        };
        QDBusMessage reply;
        switch (action) {
        case PowerAction::ShutDown: reply = managerCall("PowerOff", {true}); break;
        case PowerAction::Restart: reply = managerCall("Reboot", {true}); break;
        case PowerAction::Standby: reply = managerCall("Suspend", {true}); break;
        case PowerAction::LogOff:
        case PowerAction::ForcedLogOff: {
            const QDBusMessage found = managerCall("GetSessionByPID", {quint32(::getpid())});
            if (found.type() != QDBusMessage::ReplyMessage || found.arguments().isEmpty()) return false;
            const QString path = found.arguments().constFirst().value<QDBusObjectPath>().path();
            if (path.isEmpty()) return false;
            QDBusMessage m = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.login1.Session"),
                                                            action == PowerAction::LogOff ? QStringLiteral("Terminate")
                                                                                          : QStringLiteral("Kill"));
            if (action == PowerAction::ForcedLogOff) m.setArguments({QStringLiteral("all"), qint32(SIGKILL)});
            m.setInteractiveAuthorizationAllowed(true);
            reply = bus.call(m, QDBus::Block, kTimeout);
            break;
        }
        }
        return reply.type() == QDBusMessage::ReplyMessage;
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
