// A command or function whose handler throws is reported as the line's error,
// and the run goes on with the next line; nothing is swallowed.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "engine/vks.h"
#include "language/call.h"
#include "language/variables.h"
#include "strings_recording_frontend.h"

namespace vks {
namespace {

struct HandlerFailure : ::testing::Test {
    test::RecordingFrontEnd ui;
    VKS engine;
    HandlerFailure() { engine.ui = &ui; }
};

TEST_F(HandlerFailure, CommandFailureIsReportedWithItsCauseAndTheRunGoesOn) {
    const struct {
        Handler handler;
        const char16_t* cause;
    } cases[] = {
        {[](Call&) { throw std::runtime_error("disk on fire"); }, u"disk on fire"},
        {[](Call&) { throw std::bad_alloc(); }, u"メモリが足りません"},
        {[](Call&) { throw 42; }, u"原因不明の失敗です"},
        // A failure after the handler asked for a jump: the line ends where it failed.
        {[](Call& call) {
             call.completion = Completion::jumpAfter(100);
             throw std::runtime_error("late");
         },
         u"late"},
    };
    for (const auto& c : cases) {
        ui.errors.clear();
        engine.deleteVariable(QStringLiteral("Ａ"));
        engine.verbCache.insert(QStringLiteral("壊れる"), c.handler);
        engine.run(QStringLiteral("壊れる\r\nＡ＝1"), 0, QString(), -1);
        ASSERT_EQ(ui.errors.size(), 1) << QString::fromUtf16(c.cause).toStdString();
        EXPECT_TRUE(ui.errors[0].startsWith(QStringLiteral("「壊れる」を実行できませんでした。\r\n") +
                                            QString::fromUtf16(c.cause)))
            << ui.errors[0].toStdString();
        EXPECT_TRUE(ui.errors[0].contains(QStringLiteral("［1行目"))) << ui.errors[0].toStdString();
        EXPECT_EQ(variableText(engine, QStringLiteral("Ａ")), QStringLiteral("1"));
    }
}

TEST_F(HandlerFailure, FunctionFailureIsReportedAndGivesEmptyText) {
    VerbEntry broken;
    broken.name = QStringLiteral("壊れた関数");
    broken.handler = [](Call& call) {
        call.result = QStringLiteral("half done");
        throw std::out_of_range("index 7");
    };
    EXPECT_EQ(engine.callFunction(broken, QString(), nullptr), u"");
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_TRUE(ui.errors[0].startsWith(QStringLiteral("「壊れた関数」を実行できませんでした。\r\nindex 7")))
        << ui.errors[0].toStdString();
}

}  // namespace
}  // namespace vks
