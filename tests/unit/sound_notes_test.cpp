// Music from notes on a virtual clock: every MIDI message with its time.
#include <gtest/gtest.h>

#include <QStringList>
#include <map>

#include "media/sound/notes.h"

namespace vks::sound {
namespace {

struct Event {
    qint64 t;
    int status, d1, d2;
};

struct Played {
    std::vector<Event> events;
    QStringList reports;
};

// Plays on a clock that moves 10 ms a pass; `stopAt` ends the run from the host.
Played play(const QString& text, int tempo = 120, int instrument = 1, qint64 stopAt = -1) {
    Played r;
    qint64 t = 0;
    NoteHost host;
    host.now = [&] { return t; };
    host.pass = [&] {
        t += 10;
        if (stopAt >= 0 && t >= stopAt) return false;
        return t < 120000;  // a run that never ends fails below
    };
    host.send = [&](quint8 s, quint8 a, quint8 b) { r.events.push_back({t, s, a, b}); };
    host.report = [&](const QString& text) { r.reports.append(text); };
    playNotes(text, instrument, tempo, host);
    EXPECT_LT(t, 120000) << "never ended: " << text.toStdString();
    return r;
}

// "on 60 @0" style: note messages only (program changes left out).
QString notesOf(const Played& r) {
    QStringList out;
    for (const Event& e : r.events) {
        const int kind = e.status & 0xF0;
        if (kind != 0x90 && kind != 0x80) continue;
        QString s = QStringLiteral("%1 %2 @%3").arg(kind == 0x90 ? "on" : "off").arg(e.d1).arg(e.t);
        if (e.status & 0x0F) s += QStringLiteral(" ch%1").arg(e.status & 0x0F);
        out.append(s);
    }
    return out.join(u", ");
}

TEST(Notes, LengthsTimesAndPitches) {
    struct Case {
        const char* text;
        int tempo;
        const char* expected;
    } cases[] = {
        {"ド レ ミ", 120, "on 60 @0, off 60 @500, on 62 @510, off 62 @1010, on 64 @1020, off 64 @1520"},
        // A given length is the default from then on.
        {"ド8 レ ミ", 120, "on 60 @0, off 60 @250, on 62 @260, off 62 @510, on 64 @520, off 64 @770"},
        {"ソ4. ラ8", 120, "on 67 @0, off 67 @750, on 69 @760, off 69 @1010"},
        {"ド4＾8", 120, "on 60 @0, off 60 @750"},
        {"ド4^8", 120, "on 60 @0, off 60 @750"},
        {"休み4 ド", 120, "on 60 @510, off 60 @1010"},
        {"ド", 0, "on 60 @0, off 60 @500"},
        {"ド", 60, "on 60 @0, off 60 @1000"},
        {"ド＃ ミｂ ドｂ", 240, "on 61 @0, off 61 @250, on 63 @260, off 63 @510, on 59 @520, off 59 @770"},
        {"上 ド 下 下 ファ", 120, "on 72 @10, off 72 @510, on 53 @540, off 53 @1040"},
        {"（ド ミ ソ）2 レ", 120,
         "on 60 @0, on 64 @0, on 67 @0, off 60 @1000, off 64 @1000, off 67 @1000, on 62 @1010, off 62 @2010"},
        // Three notes share a half note; the 2 carries on to the next note.
        {"｛ド レ ミ｝2 ファ", 120,
         "on 60 @0, off 60 @340, on 62 @350, off 62 @690, on 64 @700, off 64 @1040, on 65 @1050, off 65 @2050"},
        {"ド レ，ミ", 120, "on 60 @0, on 64 @0 ch1, off 60 @500, off 64 @500 ch1, on 62 @510, off 62 @1010"},
        {"音量50 ド", 120, "on 60 @10, off 60 @510"},
    };
    for (const Case& c : cases) {
        const Played r = play(QString::fromUtf8(c.text), c.tempo);
        EXPECT_EQ(notesOf(r), QString::fromUtf8(c.expected)) << c.text;
        EXPECT_TRUE(r.reports.isEmpty()) << c.text;
    }
}

TEST(Notes, InstrumentsAndVolumeReachTheMessages) {
    const Played r = play(QStringLiteral("音量50 ＃41 ド，ミ"), 120, 12);
    // One program change a part with the starting instrument, then the part's own.
    ASSERT_GE(r.events.size(), 4u);
    EXPECT_EQ(r.events[0].status, 0xC0);
    EXPECT_EQ(r.events[0].d1, 12);
    EXPECT_EQ(r.events[1].status, 0xC1);
    bool sawChange = false, sawVelocity = false;
    for (const Event& e : r.events) {
        if (e.status == 0xC0 && e.d1 == 41) sawChange = true;
        if (e.status == 0x90 && e.d1 == 60) sawVelocity = e.d2 == 50;
    }
    EXPECT_TRUE(sawChange);
    EXPECT_TRUE(sawVelocity);
}

TEST(Notes, OutOfRangeValuesNeverMakeMalformedMessages) {
    QStringList parts;
    for (int i = 0; i < 17; ++i) parts.append(QStringLiteral("ド"));
    const QString texts[] = {parts.join(u','), QStringLiteral("＠20 ド"), QStringLiteral("＃200 ド"),
                             QStringLiteral("音量-5 ド 音量300 レ"), QStringLiteral("下 下 下 下 下 下 ド レ"),
                             QStringLiteral("上 上 上 上 上 上 ド")};
    for (const QString& text : texts) {
        const Played r = play(text, 480, 500);
        for (const Event& e : r.events) {
            EXPECT_TRUE(e.status >= 0x80 && e.status <= 0xEF) << text.toStdString() << " status " << e.status;
            EXPECT_LT(e.d1, 0x80) << text.toStdString();
            EXPECT_LT(e.d2, 0x80) << text.toStdString();
        }
    }
    // Six octaves down is below the keyboard: nothing sounds, and the part still takes its time.
    EXPECT_EQ(notesOf(play(QStringLiteral("下 下 下 下 下 下 ド"))), QString());
    EXPECT_EQ(notesOf(play(QStringLiteral("＠20 ド"))), QStringLiteral("on 60 @10 ch15, off 60 @510 ch15"));
}

TEST(Notes, FaultsAreReportedAndTheMusicGoesOn) {
    struct Case {
        const char* text;
        const char* report;
        const char* notes;
    } cases[] = {
        {"ハ ド", "正しくない音階が入力されています。\r\nハ", "on 60 @10, off 60 @510"},
        {"ハ＃", "正しくない音階が入力されています。\r\nハ＃", ""},
        {"（ド ミ", "）がありません。\r\n（ド", "on 60 @0, on 64 @0, off 60 @0, off 64 @0"},
        {"｛ド レ", "｝がありません。\r\n｛ド", "on 62 @10, off 62 @510"},
    };
    for (const Case& c : cases) {
        const Played r = play(QString::fromUtf8(c.text));
        EXPECT_EQ(r.reports, QStringList{QString::fromUtf8(c.report)}) << c.text;
        EXPECT_EQ(notesOf(r), QString::fromUtf8(c.notes)) << c.text;
    }
}

TEST(Notes, EveryNoteEndsWhenTheMusicReturns) {
    // The longer part decides the end; a stop from outside ends it at once.
    for (const Played& r : {play(QStringLiteral("ド1，ミ ソ ド ミ ソ")), play(QStringLiteral("ド1 レ1"), 120, 1, 300),
                         play(QStringLiteral("（ド ミ ソ）1"), 120, 1, 200)}) {
        std::map<std::pair<int, int>, int> sounding;
        for (const Event& e : r.events) {
            if ((e.status & 0xF0) == 0x90) ++sounding[{e.status & 0x0F, e.d1}];
            if ((e.status & 0xF0) == 0x80) --sounding[{e.status & 0x0F, e.d1}];
        }
        for (const auto& [key, count] : sounding) EXPECT_EQ(count, 0) << "note " << key.second;
    }
    EXPECT_EQ(notesOf(play(QStringLiteral("ド1 レ1"), 120, 1, 300)), QStringLiteral("on 60 @0, off 60 @300"));
}

}  // namespace
}  // namespace vks::sound
