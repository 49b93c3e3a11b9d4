// The sound and video group as the engine reaches it: 命令 "MCI", the media
// words as properties and the end of a run go to the group the engine was
// given; an engine without one answers nothing and runs on.
#include <gtest/gtest.h>

#include "engine/media_group.h"
#include "engine/vks.h"
#include "gui/model/headless.h"
#include "language/variables.h"
#include "test_application.h"

namespace vks {
namespace {

struct RecordingMedia : MediaGroup {
    QStringList calls;
    QString command(VKS&, const QString& text) override {
        calls.append(QStringLiteral("命令 ") + text);
        return QStringLiteral("stopped");
    }
    std::optional<QString> property(VKS&, const QString& head, const QString& word, bool read,
                                    const QString& rawValue) override {
        calls.append(head + QStringLiteral("の") + word + (read ? QString() : QStringLiteral("は ") + rawValue));
        return read ? QStringLiteral("42") : QString();
    }
    void endRun(VKS&) override { calls.append(QStringLiteral("終わり")); }
};

const QString kProgram = QStringLiteral(
    "「status tune mode」をMCIに命令\r\nＡ＝それ\r\nＢ＝MIDIの長さ\r\nMIDIの位置は　10\r\n");

TEST(MediaGroup, TheEngineAsksTheGroupItWasGiven) {
    test::ensureApplication();
    RecordingMedia media;
    VKS e;
    gui::installHeadless(e, QString(), nullptr);
    e.media = &media;
    e.run(kProgram, 0, QString(), 0);
    EXPECT_EQ(variableText(e, QStringLiteral("Ａ")), QStringLiteral("stopped"));
    EXPECT_EQ(variableText(e, QStringLiteral("Ｂ")), QStringLiteral("42"));
    // An assignment reads the property first (whether the text names one), then sets it.
    EXPECT_EQ(media.calls, (QStringList{QStringLiteral("命令 status tune mode"), QStringLiteral("MIDIの長さ"),
                                        QStringLiteral("MIDIの位置"), QStringLiteral("MIDIの位置は 10"),
                                        QStringLiteral("終わり")}));
}

TEST(MediaGroup, WithoutOneNothingAnswersAndTheRunGoesOn) {
    test::ensureApplication();
    VKS e;
    gui::installHeadless(e, QString(), nullptr);
    e.run(kProgram + QStringLiteral("Ｃ＝1\r\n"), 0, QString(), 0);
    EXPECT_EQ(variableText(e, QStringLiteral("Ａ")), QString());
    EXPECT_EQ(variableText(e, QStringLiteral("Ｃ")), QStringLiteral("1"));
}

}  // namespace
}  // namespace vks
