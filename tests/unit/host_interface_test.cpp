// The engine driven by a host (engine/host/): items read and set by name, the
// three events back to the host as scripts raise them, error reports sent to an
// editor, and the debugger's stop lines and stack on small scripts.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "engine/host/debugger.h"
#include "engine/host/engine_host.h"
#include "engine/host/run_hooks.h"
#include "engine/vks.h"
#include "test_application.h"
#include "gui/model/headless.h"
#include "language/statement.h"

namespace vks {
namespace {

using test::ensureApplication;

class Boxes : public FrontEnd {
public:
    QStringList shown, errors;
    int messageBox(const QString& text, const QString&, int) override {
        shown.append(text);
        return ButtonOk;
    }
    int errorBox(const QString& text, const QString&, int) override {
        errors.append(text);
        return ButtonOk;
    }
    bool inputBox(const QString&, const QString&, const QString&, QString*) override { return false; }
};

// A host that records every event and answers as told.
struct RecordingHost : HostEvents {
    QStringList log;  // "request 値", "value 色 1＋2 3 3", "notify 実行 保存"
    QHash<QString, QString> answers;
    bool cancel = false;
    std::function<void(const QString& name)> onNotify;
    void hostRequest(QString& result, const QString& keyword) override {
        log.append(QStringLiteral("request ") + keyword);
        result = answers.value(keyword);
    }
    void hostValue(bool& c, const QString& raw, double number, const QString& value, const QString& keyword) override {
        log.append(QStringLiteral("value %1 %2 %3 %4").arg(keyword, raw).arg(number).arg(value));
        c = cancel;
    }
    void hostNotify(bool& c, const QString& content, const QString& name) override {
        log.append(QStringLiteral("notify %1 %2").arg(name, content));
        if (onNotify) onNotify(name);
        c = cancel;
    }
};

struct Hosted {
    Boxes ui;
    VKS e;
    RecordingHost events;
    EngineHost host{e};
    Hosted() {
        ensureApplication();
        e.ui = &ui;
        gui::installHeadless(e, QString(), nullptr);
        host.setEvents(&events);
    }
    void run(const QString& program) { host.run(program); }
};

TEST(HostItems, ReadAndSetByName) {
    Hosted x;
    x.run(QStringLiteral("Ａ＝5"));
    struct Case {
        const char16_t* item;
        const char16_t* text;
        const char16_t* answer;
    } cases[] = {
        {u"変数", u"1＋2", u"3"},
        {u"変数", u"Ａ×2", u"10"},
        {u"分割", u"ボタン1の「a の b」の内容", u"ボタン1\t「a の b」\t内容"},
        {u"カンマ", u"「a,b」", u"a\1b"},
        {u"バージョン", u"", u"0.982.1"},
        {u"チェック", u"", u"1"},
        {u"不明な項目", u"x", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(x.host.getSetInfo(QString::fromUtf16(c.item), QString::fromUtf16(c.text)), QString::fromUtf16(c.answer))
            << QString::fromUtf16(c.item).toStdString();
    }
    EXPECT_EQ(x.host.evaluate(QStringLiteral("「a」＆「b」")), QStringLiteral("ab"));

    x.host.getSetInfo(QStringLiteral("コマンドライン"), QStringLiteral("\"a b\""));
    x.run(QStringLiteral("コマンドラインを表示"));
    EXPECT_EQ(x.ui.shown.last(), QStringLiteral("a b"));

    // The arguments of the statement running now, in the order of the particles asked.
    parseStatementText(QStringLiteral("「a」と「b」で書け"), x.e.stmt);
    EXPECT_EQ(x.host.getSetInfo(QStringLiteral("引数２"), QStringLiteral("で\tと")), QStringLiteral("「b」\t「a」"));
    EXPECT_EQ(x.host.getSetInfo(QStringLiteral("動詞"), QString()), QStringLiteral("書け"));
}

TEST(HostItems, LoadWithoutRunningThenRunOneProcedure) {
    Hosted x;
    x.host.getSetInfo(QStringLiteral("プログラム"),
                      QStringLiteral("「始め」を表示\r\n手順は　見せる\r\n\t「手順」を表示\r\n終わり\r\n手順は　二倍（［Ｘ］を）\r\n終わり"));
    EXPECT_TRUE(x.ui.shown.isEmpty());
    const QList<ProcedureInfo> procs = x.host.procedures();
    ASSERT_EQ(procs.size(), 2);
    EXPECT_EQ(procs[0].name, QStringLiteral("見せる"));
    EXPECT_EQ(procs[1].params, QStringLiteral("［Ｘ］を"));
    x.host.getSetInfo(QStringLiteral("手順"), QStringLiteral("見せる"));
    EXPECT_EQ(x.ui.shown, QStringList{QStringLiteral("手順")});
    EXPECT_FALSE(x.host.runProcedure(QStringLiteral("ない手順")));
}

TEST(HostEvents, UnansweredHostReadsEmptyAndTakesCommands) {
    Hosted x;
    x.run(QStringLiteral("Ａ＝呼び出し元の値\r\n呼び出し元の処理を実行\r\n「［Ａ］.」を表示"));
    EXPECT_EQ(x.ui.shown, QStringList{QStringLiteral(".")});
    EXPECT_TRUE(x.ui.errors.isEmpty()) << x.ui.errors.join(u'|').toStdString();
    EXPECT_EQ(x.events.log, (QStringList{QStringLiteral("request 値"), QStringLiteral("notify 実行 処理")}));
}

TEST(HostEvents, RequestValueAndNotification) {
    Hosted x;
    x.events.answers.insert(QStringLiteral("値"), QStringLiteral("42"));
    x.events.answers.insert(QStringLiteral("無い"), QStringLiteral("True"));
    x.run(QStringLiteral("Ａ＝呼び出し元の値＋1\r\nＢ＝呼び出し元の無い\r\n呼び出し元の色は　1＋2\r\n「［Ａ］［Ｂ］」を表示"));
    // "True" is no answer: the name then reads as the text it is, as any unknown name.
    EXPECT_EQ(x.ui.shown, QStringList{QStringLiteral("43呼び出し元の無い")});
    // Assigning asks nothing first: one value event with raw text, number and value.
    EXPECT_EQ(x.events.log, (QStringList{QStringLiteral("request 値"), QStringLiteral("request 無い"),
                                         QStringLiteral("value 色 1＋2 3 3")}));
    EXPECT_EQ(x.host.callBack(1, QStringLiteral("幅"), QStringLiteral("2×3")), QStringLiteral("True"));
    EXPECT_EQ(x.events.log.last(), QStringLiteral("value 幅 2×3 6 6"));
}

TEST(HostEvents, RefusedNotificationGoesOnToTheCommands) {
    Hosted x;
    x.run(QStringLiteral("呼び出し元の後始末をほげ"));
    EXPECT_TRUE(x.ui.errors.isEmpty());
    x.events.cancel = true;
    x.run(QStringLiteral("呼び出し元の後始末をほげ"));
    ASSERT_EQ(x.ui.errors.size(), 1);
    EXPECT_TRUE(x.ui.errors[0].contains(QStringLiteral("ほげ")));
    EXPECT_EQ(x.events.log.last(), QStringLiteral("notify ほげ 後始末"));
}

TEST(HostEvents, ReportPauseAndRunningFlag) {
    Hosted x;
    x.run(QStringLiteral("「a」を報告"));
    EXPECT_TRUE(x.events.log.isEmpty());  // no debug object attached
    x.host.setDebugObject(true);
    x.run(QStringLiteral("「a」＆「b」を報告\r\n実行形式を表示"));
    EXPECT_EQ(x.events.log, QStringList{QStringLiteral("notify 報告 ab")});
    EXPECT_EQ(x.ui.shown, QStringList{QStringLiteral("エディタ")});
    x.host.getSetInfo(QStringLiteral("起動中"), QStringLiteral("1"));
    x.run(QStringLiteral("起動中を表示"));
    EXPECT_EQ(x.ui.shown.last(), QStringLiteral("1"));

    x.host.pause();
    EXPECT_EQ(x.host.status(), 2);
    EXPECT_TRUE(x.events.log.last().startsWith(QStringLiteral("notify 中断")));
    x.host.pause();
    EXPECT_EQ(x.host.status(), 0);
}

TEST(HostErrors, DetailedErrorsGoToTheEditorFirst) {
    struct Case {
        const char* answer;
        int boxes;       // error boxes the engine showed itself
        bool wentOn;     // the line after the error ran
    } cases[] = {{"1", 0, true}, {"99", 1, true}, {"2", 0, false}, {"", 0, true}};
    for (const Case& c : cases) {
        Hosted x;
        x.host.setDebugObject(true);
        x.host.getSetInfo(QStringLiteral("高度エラーメッセージ"), QStringLiteral("1"));
        x.events.answers.insert(QStringLiteral("エラー"), QString::fromLatin1(c.answer));
        x.run(QStringLiteral("Ａ＝1\r\nほげ\r\n「後」を表示"));
        ASSERT_GE(x.events.log.size(), 2) << c.answer;
        EXPECT_TRUE(x.events.log[0].startsWith(QStringLiteral("notify エラー ")));
        EXPECT_TRUE(x.events.log[0].contains(QStringLiteral("［2行目　エラー番号1］"))) << x.events.log[0].toStdString();
        EXPECT_EQ(x.events.log[1], QStringLiteral("request エラー"));
        EXPECT_EQ(x.ui.errors.size(), c.boxes) << c.answer;
        EXPECT_EQ(x.ui.shown.contains(QStringLiteral("後")), c.wentOn) << c.answer;
    }
    // Without the detailed errors item the box is the engine's, as always.
    Hosted x;
    x.host.setDebugObject(true);
    x.run(QStringLiteral("ほげ"));
    EXPECT_TRUE(x.events.log.isEmpty());
    EXPECT_EQ(x.ui.errors.size(), 1);
}

TEST(HostErrors, ErrorBoxThroughTheEngineAndTheErrorsPlace) {
    Hosted x;
    // The host asks where while the report is made.
    int line = 0;
    x.host.setDebugObject(true);
    x.host.setDetailedErrors(true);
    x.events.answers.insert(QStringLiteral("エラー"), QStringLiteral("99"));
    x.events.onNotify = [&](const QString&) { line = x.host.errorLine(); };
    x.run(QString(QStringLiteral("\r\n")).repeated(11) + QStringLiteral("ほげ\r\n"));
    EXPECT_EQ(line, 12);
    EXPECT_EQ(x.host.errorWord(), QStringLiteral("ほげ"));
    x.host.showError(QStringLiteral("問題です"), 5, 48, QStringLiteral("語"));
    ASSERT_EQ(x.ui.errors.size(), 2);
    EXPECT_TRUE(x.ui.errors[1].startsWith(QStringLiteral("問題です")));
    EXPECT_TRUE(x.ui.errors[1].contains(QStringLiteral("エラー番号5")));
    EXPECT_EQ(x.host.errorWord(), QStringLiteral("語"));
    x.host.getSetInfo(QStringLiteral("エラー"), QStringLiteral("一行目{ch}二行目"));
    EXPECT_TRUE(x.ui.errors[2].startsWith(QStringLiteral("一行目\r\n二行目\r\n")));
    EXPECT_TRUE(x.ui.errors[2].contains(QStringLiteral("エラー番号699")));
}

TEST(HostVariables, ListingsForTheEditor) {
    Hosted x;
    QString inside;
    x.events.onNotify = [&](const QString&) { inside = x.host.forEditor(3); };
    x.run(QStringLiteral("Ａ＝1\r\nＢ＝「x」\r\n手順は　見る（［Ｐ］へ）\r\n　Ｑ＝2\r\n　呼び出し元の一覧を見せる\r\n終わり\r\n「y」へ見る"));
    // A variable a procedure assigns (Ｑ) is the program's; only the parameter is its own.
    EXPECT_EQ(x.host.forEditor(1), QStringLiteral("◆Ａ\r\n1\r\n◆Ｂ\r\nx\r\n◆Ｑ\r\n2\r\n"));
    EXPECT_EQ(x.host.forEditor(2), QString());
    EXPECT_EQ(inside, QStringLiteral("Ｐ\t手順内のみ\r\n\r\nＡ\r\nＢ\r\nＱ\r\n"));
}

// A debug client that records where the run was held and resumes as told.
struct Stops : DebugClient {
    Debugger* d = nullptr;
    QStringList seen;  // "reason name line"
    std::function<void()> next;
    void stopped(const QString& reason, const QString&) override {
        const StackFrame top = d->stack().first();
        seen.append(QStringLiteral("%1 %2 %3").arg(reason, top.name).arg(top.line));
        if (next) next();
        else d->resumeContinue();
    }
};

TEST(HostDebugger, StopLinesStepsAndCosts) {
    Hosted x;
    Stops stops;
    {
        Debugger d(x.host, stops);
        stops.d = &d;
        x.host.setStopLines({false, false, true});  // line 3: inside the procedure
        d.startRun(QStringLiteral("/tmp/a.vks"));
        // Held at line 3, one step over goes to the caller's next line.
        int n = 0;
        stops.next = [&] {
            if (n++ == 0) d.resumeNext();
            else d.resumeContinue();
        };
        x.run(QStringLiteral("手順は　仕事\r\n　Ｖ＝1\r\n　Ｖ＝2\r\n終わり\r\n仕事\r\nＷ＝3"));
        EXPECT_EQ(stops.seen, (QStringList{QStringLiteral("breakpoint 仕事 3"), QStringLiteral("step a.vks 6")}));
        EXPECT_EQ(x.e.control().mode, 1);
    }
    // Detached: the hooks are gone and nothing is held any more.
    stops.seen.clear();
    x.run(QStringLiteral("手順は　仕事\r\n　Ｖ＝1\r\n　Ｖ＝2\r\n終わり\r\n仕事"));
    EXPECT_TRUE(stops.seen.isEmpty());
}

// An observer that records the procedures run.
struct Calls : RunObserver {
    QStringList seen;  // "enter FIRSTLINE", "leave"
    void beforeLine(VKS&, int) override {}
    void procedureEntered(VKS&, int firstLine, const std::vector<VariableStore>&, size_t) override {
        seen.append(QStringLiteral("enter %1").arg(firstLine));
    }
    void procedureLeft(VKS&) override { seen.append(QStringLiteral("leave")); }
    void programEntered(VKS&, const QString&) override {}
    void programLeft(VKS&) override {}
};

TEST(HostDebugger, WatchingFromTheMiddleOfARunSeesEveryProcedureRun) {
    Hosted x;
    Calls calls;
    // Attached once the procedure of one line has been called (and made ready) unwatched.
    x.events.onNotify = [&](const QString&) { RunHooks::observer = &calls; };
    x.run(QStringLiteral("手順は　二倍（［Ｘ］を）\r\n　二倍は　Ｘ×2\r\n終わり\r\nＳ＝二倍（1）\r\nＩに１から２まで繰り返す\r\n"
                         "　Ｓ＝Ｓ＋二倍（Ｉ）\r\n繰り返し終わり\r\n呼び出し元の一覧を見せる\r\nＳ＝Ｓ＋二倍（5）\r\n「［Ｓ］」を表示"));
    RunHooks::observer = nullptr;
    EXPECT_EQ(calls.seen, (QStringList{QStringLiteral("enter 1"), QStringLiteral("leave")}));
    EXPECT_EQ(x.ui.shown, QStringList{QStringLiteral("18")});
}

}  // namespace
}  // namespace vks
