// Waits that scripts cannot show from the console: a stop request from an
// event procedure, a stop from the host, CPU use while waiting, 待機 with
// events, and 報告 with a debugging host.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <ctime>

#include "engine/host/engine_host.h"
#include "engine/vks.h"
#include "test_application.h"

namespace vks {
namespace {

using test::ensureApplication;

// Keeps the text of every box in order, with errors prefixed so they can be told apart, and
// answers every input box as declined.
class RecordingFrontEnd : public FrontEnd {
public:
    QStringList boxes;
    int messageBox(const QString& text, const QString&, int) override {
        boxes.append(text);
        return ButtonOk;
    }
    int errorBox(const QString& text, const QString&, int) override {
        boxes.append(QStringLiteral("error: ") + text);
        return ButtonOk;
    }
    bool inputBox(const QString&, const QString&, const QString&, QString*) override { return false; }
    // Timer callbacks in the tests below run only when the engine calls this during a wait.
    void processEvents() override { QCoreApplication::processEvents(); }
};

// Objects that can always raise events (a window stays open).
class OpenWindowModel : public ObjectModel {
public:
    // Answering true keeps 待機 waiting for events; with the plain model the run ends at once, as
    // the last wait test shows.
    bool eventsPossible(VKS&) override { return true; }
};

struct Engine {
    RecordingFrontEnd ui;
    VKS e;
    Engine() {
        // The application must exist before any QTimer below is started.
        ensureApplication();
        e.ui = &ui;
    }
    // Runs a program; answers its duration in milliseconds.
    qint64 run(const QString& program) {
        QElapsedTimer t;
        t.start();
        e.run(program, 0, QString(), 0);
        return t.elapsed();
    }
};

TEST(Waits, StopRequestsEndALongWaitAtOnce) {
    struct Case {
        const char* name;
        std::function<void(VKS&)> stop;
    };
    const Case cases[] = {
        {"終了 in an event procedure", [](VKS& e) { e.runComnd(QStringLiteral("終了")); }},
        {"the host's stop", [](VKS& e) { e.doStop(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine x;
        // Stops 100 ms into a 10-second wait; the bounds of 90 ms and 2000 ms show the wait was
        // entered and then ended early.
        QTimer::singleShot(100, [&] { c.stop(x.e); });
        const qint64 ms = x.run(QStringLiteral("10を待て\r\n「後」を表示"));
        EXPECT_LT(ms, 2000);
        EXPECT_GE(ms, 90);
        // No boxes: 後 is never shown, so the stop ends the whole run and not only the wait.
        EXPECT_TRUE(x.ui.boxes.isEmpty()) << x.ui.boxes.join(u'|').toStdString();
    }
}

TEST(Waits, EventsRunDuringAWaitWhichDoesNotBusyLoop) {
    Engine x;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        x.e.runProcedure(QStringLiteral("刻む"));
    });
    // Over a 0.55 s wait, a 100 ms timer fires about five times; the test asks for at least four.
    timer.start(100);
    const std::clock_t cpu = std::clock();
    const qint64 ms = x.run(QStringLiteral("0.55を待て\r\n「後」を表示\r\n手順は　刻む\r\n「刻」を表示\r\n終わり"));
    const double cpuSeconds = double(std::clock() - cpu) / CLOCKS_PER_SEC;
    EXPECT_GE(ms, 540);
    EXPECT_LT(ms, 1500);
    // std::clock counts process CPU time; under 0.2 s across at least 0.54 s of wall time shows
    // that the wait sleeps between events.
    EXPECT_LT(cpuSeconds, 0.2);
    EXPECT_GE(ticks, 4);
    // Each tick ran the procedure once, so there is exactly one 刻 box per tick.
    EXPECT_EQ(x.ui.boxes.count(QStringLiteral("刻")), ticks);
    EXPECT_EQ(x.ui.boxes.last(), QStringLiteral("後"));
}

TEST(Waits, IdleRunsEventsUntilAnEventProcedureEndsTheRun) {
    Engine x;
    x.e.objects = std::make_unique<OpenWindowModel>();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        x.e.runProcedure(QStringLiteral("刻む"));
        // The third tick runs its procedure and then 終了, so three 刻 boxes appear and 後 never does.
        if (++ticks == 3) x.e.runComnd(QStringLiteral("終了"));
    });
    timer.start(30);
    const qint64 ms = x.run(QStringLiteral("待機\r\n「後」を表示\r\n手順は　刻む\r\n「刻」を表示\r\n終わり"));
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(x.ui.boxes, QStringList(3, QStringLiteral("刻")));
    EXPECT_LT(ms, 2000);
}

TEST(Waits, IdleEndsTheRunWhenNothingCanRaiseAnEvent) {
    Engine x;  // the plain object model: no windows, no timers
    const qint64 ms = x.run(QStringLiteral("「前」を表示\r\n待機\r\n「後」を表示"));
    EXPECT_EQ(x.ui.boxes, QStringList{QStringLiteral("前")});
    EXPECT_LT(ms, 1000);
}

TEST(Report, ReachesOnlyAnAttachedDebuggingHost) {
    Engine x;
    struct Notes : HostEvents {
        QList<QPair<QString, QString>> seen;
        void hostNotify(bool& cancel, const QString& content, const QString& name) override {
            seen.append({name, content});
            cancel = true;  // a cancel answer changes nothing
        }
    } notes;
    EngineHost host(x.e);
    host.setEvents(&notes);
    // With mode 2 the report reaches no host; with mode 1 exactly one notification arrives.
    x.e.control().mode = 2;
    x.run(QStringLiteral("「あ」＆「い」を報告"));
    EXPECT_TRUE(notes.seen.isEmpty());
    x.e.control().mode = 1;
    x.run(QStringLiteral("「あ」＆「い」を報告\r\n「後」を表示"));
    ASSERT_EQ(notes.seen.size(), 1);
    EXPECT_EQ(notes.seen[0].first, QStringLiteral("報告"));
    EXPECT_EQ(notes.seen[0].second, QStringLiteral("あい"));
    // 報告 shows no box of its own, and the cancel set by the host does not stop the run: 後 is still
    // shown.
    EXPECT_EQ(x.ui.boxes, QStringList{QStringLiteral("後")});
}

}  // namespace
}  // namespace vks
