#include "engine/event_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <thread>
#include <vector>

#include "engine/vks.h"

namespace vks {
namespace {

std::vector<QEventLoop*>& activeLoops() {
    static std::vector<QEventLoop*> loops;
    return loops;
}

}  // namespace

void wakeWaits() {
    for (QEventLoop* loop : activeLoops()) loop->quit();
}

bool waitWithEvents(VKS& e, qint64 milliseconds, const std::function<bool()>& done, int passMilliseconds) {
    if (e.stopping()) return false;
    QElapsedTimer clock;
    clock.start();
    if (!QCoreApplication::instance()) {
        // No event loop: nothing can raise an event, so only the time can pass.
        if (milliseconds < 0) return true;
        while (!e.stopping() && clock.elapsed() < milliseconds) {
            std::this_thread::sleep_for(std::chrono::milliseconds(
                std::min<qint64>(passMilliseconds, milliseconds - clock.elapsed())));
        }
        return !e.stopping();
    }
    QEventLoop loop;
    // The deadline, exact to the millisecond.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // One pass: catches flags set by code that does not wake the waits, and asks `done`.
    QTimer pass;
    pass.setInterval(passMilliseconds);
    QObject::connect(&pass, &QTimer::timeout, &loop, [&] {
        if (e.stopping() || (done && done())) loop.quit();
    });
    pass.start();

    activeLoops().push_back(&loop);
    bool finished = false;
    while (!e.stopping()) {
        if (done && done()) {
            finished = true;
            break;
        }
        if (milliseconds >= 0) {
            const qint64 left = milliseconds - clock.elapsed();
            if (left <= 0) {
                finished = true;
                break;
            }
            deadline.start(int(std::min<qint64>(left, 24 * 3600 * 1000)));
        }
        loop.exec();
    }
    std::erase(activeLoops(), &loop);
    return finished;
}

}  // namespace vks
