// MP3 tags as 再生's MP3 properties write them: the other frames and the sound
// stay byte for byte, old tags are updated in place of being duplicated, and a
// tag that cannot be rewritten leaves the file untouched.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>

#include "media/sound/id3_tags.h"
#include "platform/text_codec.h"

namespace vks::sound {
namespace {

// Big-endian 32-bit size, as version 3 frame headers hold it; for example 5000 becomes 00 00 13
// 88.
QByteArray be32(quint32 v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}
// Seven bits per byte with the top bit clear, as the tag header always holds its size and version
// 4 frame headers do too; for example 200 becomes 00 00 01 48.
QByteArray syncsafe(quint32 v) {
    const char b[4] = {char((v >> 21) & 0x7F), char((v >> 14) & 0x7F), char((v >> 7) & 0x7F), char(v & 0x7F)};
    return QByteArray(b, 4);
}

// A 10-byte frame header (4-byte id, 4-byte size, 2 zero flag bytes) and then the data; the size
// counts only the data, not the header.
QByteArray frame(int version, const char* id, const QByteArray& data) {
    return QByteArray(id) + (version == 4 ? syncsafe(quint32(data.size())) : be32(quint32(data.size()))) +
           QByteArray(2, '\0') + data;
}
// The 10-byte tag header: "ID3", major version, revision 0, the flags byte (0x80 marks an
// unsynchronised tag below), then the syncsafe size of everything after the header.
QByteArray tag(int version, const QByteArray& frames, quint8 flags = 0) {
    return QByteArray("ID3") + char(version) + '\0' + char(flags) + syncsafe(quint32(frames.size())) + frames;
}

// Stands for MPEG audio: any bytes, which must come out unchanged.
QByteArray sound() {
    // The two leading sync bytes 0xFF 0xFB let the tests find where the sound starts after a
    // written tag.
    QByteArray s("\xff\xfb\x90\x00", 4);
    for (int i = 0; i < 3000; ++i) s.append(char(i * 7));
    return s;
}

struct Written {
    int version = 0;
    // A multimap keeps frames with the same id in file order, which the COMM checks rely on.
    std::multimap<QByteArray, QByteArray> frames;  // id -> data
    QByteArray after;                              // everything after the tag
};

// Reads a file back independently of the writer; a file without an "ID3" header gives version 0,
// no frames and an empty `after`.
Written parse(const QByteArray& file) {
    Written w;
    if (!file.startsWith("ID3")) return w;
    w.version = file[3];
    const auto size = [&](const char* p) {
        return w.version == 4 ? (quint32(p[0] & 0x7F) << 21) | (quint32(p[1] & 0x7F) << 14) | (quint32(p[2] & 0x7F) << 7) | quint32(p[3] & 0x7F)
                              : (quint32(quint8(p[0])) << 24) | (quint32(quint8(p[1])) << 16) | (quint32(quint8(p[2])) << 8) | quint8(p[3]);
    };
    const quint32 tagSize = (quint32(file[6]) << 21) | (quint32(file[7]) << 14) | (quint32(file[8]) << 7) | quint32(file[9]);
    qsizetype at = 10;
    // Frames are read while a whole 10-byte header still fits inside the tag and the next byte is
    // not zero, so zero padding inside the tag ends the loop.
    while (at + 10 <= 10 + qsizetype(tagSize) && file[at] != 0) {
        const quint32 n = size(file.constData() + at + 4);
        w.frames.emplace(file.mid(at, 4), file.mid(at + 10, n));
        at += 10 + n;
    }
    // The tag size does not count the 10-byte header, so the tag ends at 10 + tagSize.
    w.after = file.mid(10 + tagSize);
    return w;
}

class Mp3Tags : public ::testing::Test {
protected:
    // Every call writes the same a.mp3, so each case in a loop replaces the previous file.
    QString put(const QByteArray& bytes) {
        const QString path = dir_.filePath(QStringLiteral("a.mp3"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir_;
};

TEST_F(Mp3Tags, AFileWithoutTagGetsOneBeforeItsSound) {
    const QString path = put(sound());
    QString error;
    ASSERT_TRUE(writeMp3Tags(path, {{"title", "Title"}, {"artist", QStringLiteral("山田")}, {"genre", "17"}, {"year", "2024"}}, &error))
        << error.toStdString();
    const Written w = parse(read(path));
    EXPECT_EQ(w.version, 3);
    // Each text frame starts with its encoding byte; 0 means Latin-1.
    EXPECT_EQ(w.frames.find("TIT2")->second, QByteArray("\0Title", 6));
    // Beyond Latin-1: UTF-16 with a byte order mark.
    EXPECT_EQ(w.frames.find("TPE1")->second, QByteArray("\x01\xff\xfe\x71\x5c\x30\x75", 7));
    EXPECT_EQ(w.frames.find("TCON")->second, QByteArray("\0(17)", 5));
    EXPECT_EQ(w.frames.find("TYER")->second, QByteArray("\0" "2024", 5));
    // Zero bytes between the tag and the sync bytes count as padding; with no padding both sides
    // are empty and the check still holds.
    EXPECT_EQ(w.after.left(w.after.indexOf("\xff\xfb")), QByteArray(w.after.indexOf("\xff\xfb"), '\0'));  // padding
    EXPECT_TRUE(w.after.endsWith(sound()));
    EXPECT_EQ(w.after.size() - sound().size(), w.after.indexOf("\xff\xfb"));
    // Writing leaves no temporary file beside the original and no other file in the directory.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".tmp")));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.mp3")});
}

TEST_F(Mp3Tags, OtherFramesAndDescribedCommentsStay) {
    const QByteArray picture = QByteArray("\0image/png\0\x03\0", 14) + QByteArray(300, '\0') + "PNG";
    const QByteArray described = QByteArray("\0engdesc\0text", 13);
    // Fifty zero bytes after the frames act as padding inside the version 4 tag.
    const QString path = put(tag(4, frame(4, "TIT2", QByteArray("\0Old", 4)) + frame(4, "APIC", picture) +
                                        frame(4, "COMM", described) + frame(4, "COMM", QByteArray("\0eng\0old", 8)) +
                                        QByteArray(50, '\0')) +
                             sound());
    QString error;
    ASSERT_TRUE(writeMp3Tags(path, {{"title", QStringLiteral("新しい")}, {"comment", "new"}, {"year", "1999"}}, &error));
    const Written w = parse(read(path));
    EXPECT_EQ(w.version, 4);
    EXPECT_EQ(w.frames.count("TIT2"), 1u);
    EXPECT_EQ(w.frames.find("TIT2")->second, QByteArray("\x03") + QStringLiteral("新しい").toUtf8());  // UTF-8 in version 4
    EXPECT_EQ(w.frames.find("APIC")->second, picture);
    EXPECT_EQ(w.frames.find("TDRC")->second, QByteArray("\0" "1999", 5));
    ASSERT_EQ(w.frames.count("COMM"), 2u);
    const auto first = w.frames.equal_range("COMM").first;
    EXPECT_EQ(first->second, described);
    // The comment without a description is the one replaced, and its language becomes "und".
    EXPECT_EQ(std::next(first)->second, QByteArray("\0und\0new", 8));
    EXPECT_TRUE(w.after.endsWith(sound()));
}

// The 128-byte old-style tag layout: title at 3, artist at 33, album at 63, year at 93, comment at
// 97 (28 bytes), a zero at 125, track at 126, genre at 127.
TEST_F(Mp3Tags, AnOldStyleTagAtTheEndIsUpdatedInPlace) {
    QByteArray v1("TAG");
    v1 += QByteArray("Old title").leftJustified(30, '\0') + QByteArray("Artist").leftJustified(30, '\0') +
          QByteArray(30, '\0') + "1990" + QByteArray("comment").leftJustified(28, '\0') + '\0' + char(5) + char(12);
    ASSERT_EQ(v1.size(), 128);
    const QString path = put(sound() + v1);
    QString error;
    ASSERT_TRUE(writeMp3Tags(path, {{"title", QStringLiteral("題名")}, {"comment", "c"}, {"genre", "17"}}, &error));
    const QByteArray file = read(path);
    const QByteArray end = file.right(128);
    EXPECT_TRUE(end.startsWith("TAG"));
    EXPECT_EQ(end.mid(3, 30), encodeCp932(QStringLiteral("題名")).leftJustified(30, '\0'));
    EXPECT_EQ(end.mid(33, 6), QByteArray("Artist"));
    EXPECT_EQ(end.mid(97, 28), QByteArray("c").leftJustified(28, '\0'));
    EXPECT_EQ(end[126], char(5));   // the track number stays
    EXPECT_EQ(end[127], char(17));  // the genre
    EXPECT_EQ(file.count("TAG"), 1);
    // `parse` gives an empty `after` for a file not starting with "ID3", so this passes only if a
    // new tag now sits before the sound as well.
    EXPECT_TRUE(parse(file).after.chopped(128).endsWith(sound()));
}

// Each case is rejected with an error text, and the file must stay byte for byte as it was.
TEST_F(Mp3Tags, TagsThatCannotBeRewrittenLeaveTheFileAsItWas) {
    const struct {
        const char* what;
        QByteArray file;
    } cases[] = {
        {"version 2.2", QByteArray("ID3\x02\0\0", 6) + syncsafe(10) + QByteArray("TT2\0\0\x04\0abc", 10) + sound()},
        {"unsynchronised", tag(3, frame(3, "TIT2", "\0abc"), 0x80) + sound()},
        {"frame beyond its tag", tag(3, QByteArray("TIT2") + be32(5000) + QByteArray(2, '\0') + "\0abc") + sound()},
        {"tag beyond the file", QByteArray("ID3\x03\0\0", 6) + syncsafe(100000) + sound()},
    };
    for (const auto& c : cases) {
        const QString path = put(c.file);
        QString error;
        EXPECT_FALSE(writeMp3Tags(path, {{"title", "x"}}, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_EQ(read(path), c.file) << c.what;
    }
    QString error;
    // A path with no file fails as well.
    EXPECT_FALSE(writeMp3Tags(dir_.filePath(QStringLiteral("none.mp3")), {{"title", "x"}}, &error));
}

}  // namespace
}  // namespace vks::sound
