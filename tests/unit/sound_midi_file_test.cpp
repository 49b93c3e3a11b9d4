// MIDI files as playback reads them: the title, the tempo map, damaged files.
#include <gtest/gtest.h>

#include "media/sound/smf.h"

namespace vks::sound {
namespace {

// Each int is cast to char, so only its low 8 bits are kept; callers can pass shifted words whole,
// as be32 and smf do.
QByteArray bytes(std::initializer_list<int> list) {
    QByteArray out;
    for (int b : list) out.append(char(b));
    return out;
}

// Big-endian order, most significant byte first, as MIDI chunk lengths need: be32(6) gives 00 00
// 00 06.
QByteArray be32(quint32 v) { return bytes({int(v >> 24), int(v >> 16), int(v >> 8), int(v)}); }

// Builds a MIDI variable-length number. The last byte holds the low 7 bits with the top bit clear,
// and each earlier 7-bit group is prepended with the top bit set. For 480 (0x1E0) the low group is
// 0x60 and 480>>7 is 3, giving 83 60.
QByteArray vlq(quint32 v) {
    QByteArray out(1, char(v & 0x7F));
    for (v >>= 7; v; v >>= 7) out.prepend(char((v & 0x7F) | 0x80));
    return out;
}

// The meta event starts at delta time zero, and its data length is written as a variable-length
// number, so data of 128 bytes or more takes two length bytes.
QByteArray meta(int type, const QByteArray& data) { return vlq(0) + char(0xFF) + char(type) + vlq(quint32(data.size())) + data; }

// The header chunk has length 6, format 0 and a track count of 1, then the division split into
// high and low bytes (480 gives 01 E0). One MTrk chunk follows, whose length is the track's real
// size.
QByteArray smf(const QByteArray& track, int division = 480) {
    return QByteArray("MThd") + be32(6) + bytes({0, 0, 0, 1, division >> 8, division & 0xFF}) +
           "MTrk" + be32(quint32(track.size())) + track;
}

// End-of-track meta event at delta zero with an empty body.
const QByteArray kEnd = QByteArray(1, 0) + QByteArray("\xff\x2f\x00", 3);

TEST(MidiFile, Titles) {
    const QByteArray notes = QByteArray(1, 0) + QByteArray("\x90\x3c\x40", 3) + vlq(480) + QByteArray("\x80\x3c\x00", 3);
    const QByteArray long200(200, 'a');
    struct Case {
        const char* what;
        QByteArray file;
        QString title;
    } cases[] = {
        {"track name", smf(meta(3, "Song") + notes + kEnd), "Song"},
        {"text event", smf(notes + meta(1, "Later") + kEnd), "Later"},
        {"Shift-JIS", smf(meta(3, QByteArray("\x83\x65\x83\x58\x83\x67", 6)) + kEnd), QStringLiteral("テスト")},
        {"a title of 200 bytes", smf(meta(3, long200) + kEnd), QString::fromLatin1(long200)},
        {"no name", smf(notes + kEnd), ""},
        {"not a MIDI file", QByteArray("RIFF") + QByteArray(40, 0), ""},
        {"20 bytes", smf(QByteArray()).left(20), ""},
        {"track longer than the file", smf(meta(3, "Song") + kEnd).left(30), ""},
        {"text longer than the track", smf(QByteArray(1, 0) + QByteArray("\xff\x03\x50", 3) + "abc"), ""},
        {"event at the very end", smf(notes + QByteArray("\x00\xff", 2)), ""},
    };
    // The case name is streamed into the failure message, so a failing row can be identified.
    for (const Case& c : cases) EXPECT_EQ(readMidiTitle(c.file), c.title) << c.what;
}

TEST(MidiFile, TempoMapGivesMilliseconds) {
    // A quarter of 500 ms for two beats, then of 250 ms; the last event at tick 1440.
    const QByteArray track = meta(0x51, QByteArray("\x07\xa1\x20", 3)) + vlq(960) + char(0xFF) + char(0x51) + char(3) +
                             QByteArray("\x03\xd0\x90", 3) + vlq(480) + QByteArray("\x90\x3c\x40", 3) + kEnd;
    // With division 480, 480 ticks is one quarter. The first two beats (ticks 0 to 960) take 500
    // ms each, which gives 1000 ms. The remaining 480 ticks up to 1440 take 250 ms, which gives
    // 1250 ms in total.
    const MidiFileInfo info = readMidiFile(smf(track));
    ASSERT_TRUE(info.valid);
    EXPECT_EQ(info.totalTicks, 1440);
    EXPECT_DOUBLE_EQ(info.ticksToMs(480), 500);
    EXPECT_DOUBLE_EQ(info.ticksToMs(960), 1000);
    EXPECT_DOUBLE_EQ(info.lengthMs(), 1250);
    // 1125 ms is 125 ms past the tempo change at 1000 ms. At 250 ms a quarter that is 240 ticks,
    // and 960 + 240 = 1200.
    EXPECT_EQ(info.msToTicks(1125), 1200);
    EXPECT_EQ(info.msToTicks(500), 480);

    // The same data inside a RIFF-RMID wrapper plays the same.
    const QByteArray data = smf(track);
    // The RIFF size field is left at zero. The data chunk id follows the form type directly.
    QByteArray rmid = QByteArray("RIFF") + QByteArray(4, 0) + "RMIDdata";
    const quint32 n = quint32(data.size());
    // The RIFF data chunk length is little-endian, the opposite of the SMF chunks.
    rmid += bytes({int(n), int(n >> 8), int(n >> 16), int(n >> 24)}) + data;
    EXPECT_DOUBLE_EQ(readMidiFile(rmid).lengthMs(), 1250);
}

TEST(MidiFile, DamagedFilesAreReadAsFarAsTheyGo) {
    const QByteArray good = smf(meta(3, "x") + vlq(480) + QByteArray("\x90\x3c\x40", 3) + vlq(480) +
                                QByteArray("\x80\x3c\x00", 3) + kEnd);
    // Runs every prefix, from empty up to one byte short of the whole file. No prefix may report
    // more ticks than the whole file's 480 + 480.
    for (int cut = 0; cut < good.size(); ++cut) {
        const MidiFileInfo info = readMidiFile(good.left(cut));
        EXPECT_LE(info.totalTicks, 960) << cut;
        // The title result is not checked; the call is only run over each truncated prefix.
        readMidiTitle(good.left(cut));
    }
    // A running status with nothing before it, a length that never ends.
    EXPECT_TRUE(readMidiFile(smf(QByteArray("\x00\x3c\x40", 3))).valid);
    // Every byte of the delta time has its continuation bit set, so the number never ends inside
    // the track.
    EXPECT_TRUE(readMidiFile(smf(QByteArray("\xff\xff\xff\xff\xff", 5))).valid);
    // A bare header id with no length or track is not valid.
    EXPECT_FALSE(readMidiFile("MThd").valid);
}

}  // namespace
}  // namespace vks::sound
