// The object model on the headless backend, for what scripts cannot show:
// key names and name folding as tables, the send-keys notation, and timers
// on a virtual clock (a timer that stops or deletes itself in its own tick).
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "engine/vks.h"
#include "gui/gui_objects.h"
#include "gui/kinds.h"
#include "gui/model/model_backend.h"
#include "gui/send_keys.h"

namespace vks::gui {
namespace {

TEST(GuiKeyName, KeyTexts) {
    struct Case {
        int code, modifiers;
        const char16_t* text;
    } cases[] = {
        {65, 7, u"コントロール＋オルト＋シフト＋A"},
        {83, 3, u"コントロール＋シフト＋S"},
        {112, 0, u"112"},     // F1 keeps its number
        {17, 2, u"17"},       // Ctrl alone
        {16, 1, u"16"},       // Shift alone
        {13, 0, u"エンター"},
        {186, 0, u"*"},
        {192, 0, u"@"},
        {226, 0, u"_"},
        {48, 0, u"0"},
        {37, 0, u"37"},
        {8, 0, u"BackSpace"},
    };
    for (const Case& c : cases) EXPECT_EQ(keyName(c.code, c.modifiers), QString::fromUtf16(c.text)) << c.code;
}

TEST(GuiNames, FoldingJoinsWidthsAndCases) {
    EXPECT_EQ(foldName(u"ボタン３"), foldName(u"ボタン3"));
    EXPECT_EQ(foldName(u"ﾎﾞﾀﾝ3"), foldName(u"ボタン3"));
    EXPECT_EQ(foldName(u"ﾊﾟﾈﾙ"), foldName(u"パネル"));
    EXPECT_EQ(foldName(u"ＯＫボタン"), foldName(u"okボタン"));
    EXPECT_NE(foldName(u"ボタン1"), foldName(u"ボタン2"));
    EXPECT_EQ(toWide(u"リストビュー3"), QStringLiteral("リストビュー３"));
}

TEST(GuiNames, KindsMatchInTableOrder) {
    qsizetype length = 0;
    EXPECT_EQ(matchKind(u"リストビュー2", true, &length)->kind, Kind::ListView);
    EXPECT_EQ(matchKind(u"リスト2", true, &length)->kind, Kind::List);
    EXPECT_EQ(matchKind(u"シェイプ1", true, &length)->kind, Kind::Shape);
    EXPECT_EQ(matchKind(u"形1", true, &length), nullptr);  // looked up as シェイプ only
    EXPECT_EQ(matchKind(u"形1", false, &length)->kind, Kind::Shape);
    EXPECT_EQ(matchWindowKind(u"固定ツールウィンドウ3"), 4);
}

TEST(GuiSendKeys, Notation) {
    QList<UiEvent> ev;
    ASSERT_TRUE(parseSendKeys(QStringLiteral("a+b{ENTER}^(c)"), &ev));
    // a: down, press, up; +b: down, press, up; Enter: down, press, up; ^c: down, up
    ASSERT_EQ(ev.size(), 11);
    EXPECT_EQ(ev[0].key, 65);
    EXPECT_EQ(ev[1].text, QStringLiteral("a"));
    EXPECT_EQ(ev[3].shift, 1);
    EXPECT_EQ(ev[6].key, 13);
    EXPECT_EQ(ev[9].key, 67);
    EXPECT_EQ(ev[9].shift, 2);
    EXPECT_EQ(ev[10].type, EvType::KeyUp);

    ASSERT_TRUE(parseSendKeys(QStringLiteral("{LEFT 3}{+}"), &ev));
    EXPECT_EQ(ev.size(), 3 * 2 + 3);
    EXPECT_EQ(ev.back().key, 187);
    EXPECT_FALSE(parseSendKeys(QStringLiteral("{NOSUCHKEY}"), &ev));
    EXPECT_FALSE(parseSendKeys(QStringLiteral("(ab"), &ev));
}

class Recorder : public FrontEnd {
public:
    QStringList lines;
    int messageBox(const QString& text, const QString&, int) override {
        lines.append(text);
        return ButtonOk;
    }
    int errorBox(const QString& text, const QString&, int) override {
        lines.append(QStringLiteral("error: ") + text.section(u'\n', 0, 0).trimmed());
        return ButtonOk;
    }
    bool inputBox(const QString&, const QString&, const QString&, QString*) override { return false; }
};

// An engine with the headless objects on a virtual clock; `program` is run
// first (its procedures stay callable), then the clock may be moved on.
struct Headless {
    VKS engine;
    Recorder ui;
    ModelBackend* model = nullptr;
    GuiObjects* objects = nullptr;

    explicit Headless(const QString& program) {
        engine.ui = &ui;
        auto backend = std::make_unique<ModelBackend>();
        backend->useVirtualClock(true);
        model = backend.get();
        objects = &installObjects(engine, std::move(backend));
        engine.run(program, 0, QString(), -1);
        engine.control().state = 0;
    }
    void advance(int ms) {
        model->wait(ms, [this] { return engine.stopping(); });
    }
};

TEST(GuiTimers, TicksOnTheVirtualClock) {
    Headless h(QStringLiteral("タイマー1の時間は　100\r\n"
                              "手順は　タイマー1が時間になった\r\n  「tick」を表示\r\n終わり\r\n"));
    h.advance(350);
    EXPECT_EQ(h.ui.lines.size(), 3);
    // Switched off by the script: no more ticks; named again: on again.
    h.engine.runComnd(QStringLiteral("タイマー1の有効を0に変え"));
    h.advance(500);
    EXPECT_EQ(h.ui.lines.size(), 3);
    h.engine.runComnd(QStringLiteral("タイマー1の時間を表示"));
    h.advance(100);
    EXPECT_EQ(h.ui.lines.size(), 3 + 1 + 1) << h.ui.lines.join(u'|').toStdString();
}

TEST(GuiTimers, StoppingOrDeletingItselfInItsOwnTickHolds) {
    Headless stops(QStringLiteral("タイマー1の時間は　10\r\n"
                                  "手順は　タイマー1が時間になった\r\n  「tick」を表示\r\n  タイマー1の有効を0に変え\r\n終わり\r\n"));
    stops.advance(200);
    EXPECT_EQ(stops.ui.lines, QStringList{QStringLiteral("tick")});

    Headless deletes(QStringLiteral("タイマー1の時間は　10\r\n"
                                    "手順は　タイマー1が時間になった\r\n  このタイマーを消す\r\n  「tick」を表示\r\n終わり\r\n"));
    deletes.advance(200);
    EXPECT_EQ(deletes.ui.lines, QStringList{QStringLiteral("tick")});
    EXPECT_FALSE(deletes.model->eventsPossible());
}

TEST(GuiObjectsLifetime, NoNameReachesAClosedWindowOrItsObjects) {
    Headless h(QStringLiteral("ウィンドウ2を作る\r\nボタン1を決定として作る\r\nウィンドウ3を作る\r\n"));
    const ObjId window = h.objects->lookUp(QStringLiteral("ウィンドウ2"));
    const ObjId button = h.objects->lookUp(QStringLiteral("ウィンドウ2のボタン1"));
    ASSERT_TRUE(window && button);
    h.objects->setLastObject(button);
    h.objects->setTopic(button, QStringLiteral("決定"));
    h.engine.runComnd(QStringLiteral("ウィンドウ2を閉じる"));
    EXPECT_FALSE(h.objects->alive(window));
    EXPECT_FALSE(h.objects->alive(button));
    EXPECT_EQ(h.objects->lookUp(QStringLiteral("ウィンドウ2のボタン1")), 0u);
    EXPECT_EQ(h.objects->lookUp(QStringLiteral("決定")), 0u);
    EXPECT_EQ(h.objects->lastObject(), 0u);
    EXPECT_EQ(h.objects->topicObject(), 0u);
    EXPECT_FALSE(h.model->hasObject(button));
    // Pronouns and bare words find nothing and do not crash.
    h.engine.runComnd(QStringLiteral("その内容を「x」に変え"));
    h.engine.runComnd(QStringLiteral("内容を「x」に変え"));
    // The closing window was not the last one: the run goes on.
    EXPECT_FALSE(h.engine.stopping());
}

}  // namespace
}  // namespace vks::gui
