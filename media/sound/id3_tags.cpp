/*
 * Rewrites the ID3v2 tag at the head of an MP3 file and patches its trailing ID3v1 tag. readTag
 * parses a version 3 or 4 tag into raw frames, setFrame replaces or appends only the frames for
 * the requested fields, and tagBytes lays them out again with padding. writeMp3Tags then streams
 * the audio after the old tag into a QSaveFile, so the original is replaced only on commit.
 */
#include "media/sound/id3_tags.h"

#include <QFile>
#include <QSaveFile>
#include <vector>

#include "platform/text_codec.h"

namespace vks::sound {
namespace {

// One ID3v2 frame kept as read, with its id, flag bytes and undecoded body, so frames this writer
// does not touch are written back byte for byte.
struct Frame {
    QByteArray id;
    quint16 flags = 0;
    QByteArray data;
};

// Decodes a syncsafe integer, seven bits per byte with the top bit ignored; for example the bytes
// 00 00 02 01 give (2 << 7) | 1 = 257.
quint32 syncsafe(const char* p) {
    return (quint32(quint8(p[0]) & 0x7F) << 21) | (quint32(quint8(p[1]) & 0x7F) << 14) |
           (quint32(quint8(p[2]) & 0x7F) << 7) | quint32(quint8(p[3]) & 0x7F);
}
quint32 bigEndian(const char* p) {
    return (quint32(quint8(p[0])) << 24) | (quint32(quint8(p[1])) << 16) | (quint32(quint8(p[2])) << 8) | quint8(p[3]);
}
QByteArray fourBytes(char a, char b, char c, char d) {
    const char bytes[4] = {a, b, c, d};
    return QByteArray(bytes, 4);
}
QByteArray syncsafeBytes(quint32 v) {
    return fourBytes(char((v >> 21) & 0x7F), char((v >> 14) & 0x7F), char((v >> 7) & 0x7F), char(v & 0x7F));
}
QByteArray bigEndianBytes(quint32 v) { return fourBytes(char(v >> 24), char(v >> 16), char(v >> 8), char(v)); }

bool isLatin1(const QString& s) {
    for (QChar c : s)
        if (c.unicode() > 0xFF) return false;
    return true;
}

// A text in the frame's encoding: Latin-1 where it fits, else UTF-16 with a
// byte order mark (version 3) or UTF-8 (version 4). `end` closes it.
QByteArray encoded(const QString& text, int version, char* encoding, bool end) {
    QByteArray out;
    // The encoding byte is 0 for Latin-1, 3 for UTF-8 and 1 for UTF-16 with a byte order mark; a
    // terminator is two zero bytes for UTF-16 and one otherwise.
    if (isLatin1(text)) {
        *encoding = 0;
        out = text.toLatin1();
        if (end) out.append('\0');
    } else if (version >= 4) {
        *encoding = 3;
        out = text.toUtf8();
        if (end) out.append('\0');
    } else {
        *encoding = 1;
        out.append(char(0xFF)).append(char(0xFE));
        // Little-endian code units after the FF FE mark, so U+3042 becomes the bytes 42 30.
        for (QChar c : text) out.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        if (end) out.append('\0').append('\0');
    }
    return out;
}

QByteArray textFrame(const QString& text, int version) {
    char encoding = 0;
    const QByteArray body = encoded(text, version, &encoding, false);
    return QByteArray(1, encoding) + body;
}

// A comment without a description, language undetermined.
QByteArray commentFrame(const QString& text, int version) {
    char encoding = 0;
    const QByteArray body = encoded(text, version, &encoding, false);
    QByteArray out(1, encoding);
    out.append("und");
    // The empty description still needs a terminator in the frame's encoding, with its own mark
    // for UTF-16, before the comment text.
    if (encoding == 1) out.append(char(0xFF)).append(char(0xFE)).append('\0').append('\0');
    else out.append('\0');
    return out + body;
}

// A comment frame whose description is empty (the one this writer replaces).
bool plainComment(const QByteArray& data) {
    // Byte 0 is the encoding and bytes 1 to 3 are the language, so the description starts at
    // offset 4; anything shorter counts as plain.
    if (data.size() < 5) return true;
    const char encoding = data[0];
    const QByteArray rest = data.mid(4);
    if (encoding == 1 || encoding == 2) {
        const qsizetype skip = encoding == 1 && rest.size() >= 2 && (quint8(rest[0]) == 0xFF || quint8(rest[0]) == 0xFE) ? 2 : 0;
        return rest.size() >= skip + 2 && rest[skip] == 0 && rest[skip + 1] == 0;
    }
    return rest.startsWith('\0');
}

// The tag as read; with no tag in the file, version stays 3 and end stays 0, so a new version 3
// tag goes in front of all the audio.
struct Tag {
    int version = 3;              // 3 or 4
    qint64 end = 0;               // where the audio starts
    std::vector<Frame> frames;
};

// The ID3v2 tag at the start of the file, if any. False for a tag this writer
// cannot rewrite without losing what is in it.
bool readTag(QFile& f, Tag* tag, QString* error) {
    const QByteArray head = f.read(10);
    // A file without a tag is not an error: the frame list stays empty and a new tag is built.
    if (head.size() < 10 || !head.startsWith("ID3")) return true;
    const int major = quint8(head[3]);
    const quint8 flags = quint8(head[5]);
    if (major != 3 && major != 4) {
        *error = QStringLiteral("このファイルのタグ（ID3v2.%1）は書き換えられません。").arg(major);
        return false;
    }
    if (flags & 0x80) {
        *error = QStringLiteral("このファイルのタグ（非同期化されたID3v2）は書き換えられません。");
        return false;
    }
    const quint32 size = syncsafe(head.constData() + 6);
    const QByteArray body = f.read(size);
    if (body.size() != qsizetype(size)) {
        *error = QStringLiteral("ファイルのタグが壊れています。");
        return false;
    }
    tag->version = major;
    // The audio starts after the 10-byte header, the body and, when flag 0x10 is set, a 10-byte
    // footer.
    tag->end = 10 + qint64(size) + ((flags & 0x10) ? 10 : 0);
    qsizetype at = 0;
    if (flags & 0x40) {  // an extended header is dropped: it describes the old tag
        if (body.size() < 4) return false;
        // A version 4 extended header size counts its own four bytes and a version 3 one does not,
        // hence the added 4.
        const quint32 ext = major == 4 ? syncsafe(body.constData()) : bigEndian(body.constData()) + 4;
        at = qsizetype(ext);
    }
    // A zero byte where an id would start marks padding and ends the frame list, as does room for
    // less than one 10-byte frame header.
    while (at + 10 <= body.size() && body[at] != 0) {
        Frame frame;
        frame.id = body.mid(at, 4);
        const quint32 length = major == 4 ? syncsafe(body.constData() + at + 4) : bigEndian(body.constData() + at + 4);
        frame.flags = quint16((quint8(body[at + 8]) << 8) | quint8(body[at + 9]));
        if (length > quint32(body.size() - at - 10)) {
            *error = QStringLiteral("ファイルのタグが壊れています。");
            return false;
        }
        frame.data = body.mid(at + 10, length);
        tag->frames.push_back(std::move(frame));
        at += 10 + qsizetype(length);
    }
    return true;
}

QByteArray tagBytes(const Tag& tag) {
    QByteArray frames;
    for (const Frame& frame : tag.frames) {
        frames.append(frame.id);
        frames.append(tag.version == 4 ? syncsafeBytes(quint32(frame.data.size())) : bigEndianBytes(quint32(frame.data.size())));
        frames.append(char(frame.flags >> 8)).append(char(frame.flags & 0xFF));
        frames.append(frame.data);
    }
    frames.append(QByteArray(1024, '\0'));  // room to grow without rewriting the audio
    QByteArray out("ID3");
    // The flags byte is written as zero: no extended header, footer or unsynchronisation, matching
    // the plain frame layout above.
    out.append(char(tag.version)).append('\0').append('\0');
    out.append(syncsafeBytes(quint32(frames.size())));
    return out + frames;
}

// Overwrites the first frame with the id and clears its flags. With onlyPlainComment, comments
// that have a description are skipped, so a new COMM frame is appended when none is plain.
void setFrame(Tag& tag, const char* id, const QByteArray& data, bool onlyPlainComment = false) {
    for (Frame& f : tag.frames) {
        if (f.id != id || (onlyPlainComment && !plainComment(f.data))) continue;
        f.data = data;
        f.flags = 0;
        return;
    }
    tag.frames.push_back(Frame{id, 0, data});
}

// The fixed fields of an ID3v1 tag (the last 128 bytes, "TAG"), in the system's code page.
void updateVersion1(QByteArray& v1, const QHash<QString, QString>& fields) {
    // Each field is encoded, cut to its fixed width in bytes and padded with zeros, so the
    // 128-byte layout never shifts.
    auto put = [&v1](int at, int size, const QString& text) {
        QByteArray bytes = encodeCp932(text).left(size);
        bytes.append(QByteArray(size - bytes.size(), '\0'));
        v1.replace(at, size, bytes);
    };
    if (fields.contains(QStringLiteral("title"))) put(3, 30, fields.value(QStringLiteral("title")));
    if (fields.contains(QStringLiteral("artist"))) put(33, 30, fields.value(QStringLiteral("artist")));
    if (fields.contains(QStringLiteral("album"))) put(63, 30, fields.value(QStringLiteral("album")));
    if (fields.contains(QStringLiteral("year"))) put(93, 4, fields.value(QStringLiteral("year")));
    if (fields.contains(QStringLiteral("comment"))) {
        // A track number (byte 125 zero, 126 the number) stays.
        put(97, v1[125] == 0 && v1[126] != 0 ? 28 : 30, fields.value(QStringLiteral("comment")));
    }
    if (fields.contains(QStringLiteral("genre"))) {
        bool ok = false;
        const int n = fields.value(QStringLiteral("genre")).toInt(&ok);
        // A genre that is not a number from 0 to 255 is stored as 255.
        v1[127] = char(ok && n >= 0 && n <= 255 ? n : 255);
    }
}

}  // namespace

bool writeMp3Tags(const QString& path, const QHash<QString, QString>& fields, QString* error) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral("を開けません。");
        return false;
    }
    Tag tag;
    if (!readTag(in, &tag, error)) return false;
    const qint64 size = in.size();
    QByteArray v1;
    // ID3v1 is looked for only when at least 128 bytes follow the ID3v2 tag, so the two tags never
    // overlap.
    if (size - tag.end >= 128 && in.seek(size - 128)) {
        v1 = in.read(128);
        if (!v1.startsWith("TAG")) v1.clear();
    }
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const QString& key = it.key();
        const QString& value = it.value();
        // Unknown keys are ignored. Year goes to TDRC in version 4 and to TYER in version 3, and a
        // version 3 genre is wrapped in parentheses, so 17 becomes (17).
        if (key == u"title") setFrame(tag, "TIT2", textFrame(value, tag.version));
        else if (key == u"artist") setFrame(tag, "TPE1", textFrame(value, tag.version));
        else if (key == u"album") setFrame(tag, "TALB", textFrame(value, tag.version));
        else if (key == u"year") setFrame(tag, tag.version == 4 ? "TDRC" : "TYER", textFrame(value, tag.version));
        else if (key == u"comment") setFrame(tag, "COMM", commentFrame(value, tag.version), true);
        else if (key == u"genre")
            setFrame(tag, "TCON", textFrame(tag.version == 4 ? value : QStringLiteral("(%1)").arg(value), tag.version));
    }
    if (!v1.isEmpty()) updateVersion1(v1, fields);

    // The new file beside the old one, put in its place when complete.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = path + QStringLiteral("に書き込めません。");
        return false;
    }
    bool ok = out.write(tagBytes(tag)) >= 0 && in.seek(tag.end);
    const qint64 audioEnd = v1.isEmpty() ? size : size - 128;
    for (qint64 at = tag.end; ok && at < audioEnd;) {
        // Copied in chunks of at most 1 MiB; an empty read before audioEnd means the file ended
        // early and fails the write.
        const QByteArray chunk = in.read(std::min<qint64>(1 << 20, audioEnd - at));
        if (chunk.isEmpty()) ok = false;
        else ok = out.write(chunk) == chunk.size();
        at += chunk.size();
    }
    if (ok && !v1.isEmpty()) ok = out.write(v1) == 128;
    // On any failure the temporary file is discarded, leaving the original untouched.
    if (!ok || !out.commit()) {
        out.cancelWriting();
        *error = path + QStringLiteral("に書き込めません。");
        return false;
    }
    return true;
}

}  // namespace vks::sound
