/*
 * Converts between bytes and Base64 text, encodes bytes for URLs, and moves files through Base64.
 * Encoding works on the whole buffer at once. Decoding goes through Base64Decoder, which keeps
 * partial bits between feed calls, so base64ToFile can decode a large text in chunks and let the
 * user interface run in between. File reads and writes report their failures through the engine
 * and return empty text or false.
 */
#include "services/encodings.h"

#include <QFile>
#include <QFileInfo>

#include "engine/vks.h"
#include "services/encoded_files.h"
#include "platform/paths.h"

namespace vks {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps a Base64 character to its six-bit value; -1 marks anything else, which the decoder skips.
int base64Value(char16_t c) {
    if (c >= u'A' && c <= u'Z') return c - u'A';
    if (c >= u'a' && c <= u'z') return c - u'a' + 26;
    if (c >= u'0' && c <= u'9') return c - u'0' + 52;
    if (c == u'+') return 62;
    if (c == u'/') return 63;
    return -1;
}

// Decodes piece by piece, so that long texts can let events through.
class Base64Decoder {
public:
    // False once the "=" that ends the data was seen.
    bool feed(QStringView text) {
        for (QChar ch : text) {
            const char16_t c = ch.unicode();
            if (c == u'=') {
                ended_ = true;
                return false;
            }
            const int v = base64Value(c);
            if (v < 0) continue;
            // Bits collect at the low end and only the lowest count_ are still pending; older bits
            // shift out of the unsigned value harmlessly. For example, 'T' (19) then 'W' (22) give
            // twelve bits, and one byte 0x4D comes from the top eight while four bits stay
            // pending.
            bits_ = (bits_ << 6) | unsigned(v);
            count_ += 6;
            if (count_ >= 8) {
                count_ -= 8;
                out_.append(char((bits_ >> count_) & 0xFF));
            }
        }
        return true;
    }
    bool ended() const { return ended_; }
    QByteArray take() { return std::move(out_); }

private:
    QByteArray out_;
    unsigned bits_ = 0;
    int count_ = 0;
    bool ended_ = false;
};

}  // namespace

QString toBase64Lines(const QByteArray& bytes, int lineLength) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    QString flat;
    flat.reserve((n + 2) / 3 * 4);
    qsizetype i = 0;
    // Each full group of three bytes gives four characters: "Man" (4D 61 6E) makes v = 0x4D616E,
    // whose six-bit values 19, 22, 5, 46 give "TWFu".
    for (; i + 2 < n; i += 3) {
        const unsigned v = (unsigned(p[i]) << 16) | (unsigned(p[i + 1]) << 8) | p[i + 2];
        flat.append(QLatin1Char(kAlphabet[v >> 18])).append(QLatin1Char(kAlphabet[(v >> 12) & 63]));
        flat.append(QLatin1Char(kAlphabet[(v >> 6) & 63])).append(QLatin1Char(kAlphabet[v & 63]));
    }
    // One or two bytes remain: one byte ("M") gives "TQ==", and two bytes give three characters
    // and one "=".
    if (i < n) {
        const unsigned v = (unsigned(p[i]) << 16) | (i + 1 < n ? unsigned(p[i + 1]) << 8 : 0u);
        flat.append(QLatin1Char(kAlphabet[v >> 18])).append(QLatin1Char(kAlphabet[(v >> 12) & 63]));
        flat.append(i + 1 < n ? QLatin1Char(kAlphabet[(v >> 6) & 63]) : QLatin1Char('='));
        flat.append(QLatin1Char('='));
    }
    if (lineLength <= 0 || flat.size() <= lineLength) return flat;
    QString out;
    // Room for a CR LF before each line after the first; with 100 characters and lineLength 72 the
    // loop gives a line of 72 characters, CR LF, and a line of 28.
    out.reserve(flat.size() + flat.size() / lineLength * 2);
    for (qsizetype k = 0; k < flat.size(); k += lineLength) {
        if (k > 0) out.append(u"\r\n");
        out.append(QStringView(flat).mid(k, lineLength));
    }
    return out;
}

QByteArray fromBase64Lenient(QStringView text) {
    Base64Decoder d;
    d.feed(text);
    return d.take();
}

QString fileToBase64(VKS& e, const QString& path) {
    const QString native = toNativePath(path);
    const QFileInfo info(native);
    if (native.isEmpty() || !info.exists()) {
        e.reportError(201, Icon::Error, path);
        return QString();
    }
    QFile file(native);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        e.reportError(210, Icon::Error, path);
        return QString();
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        e.reportError(210, Icon::Error, path);
        return QString();
    }
    return toBase64Lines(bytes);
}

bool base64ToFile(VKS& e, const QString& text, const QString& path) {
    constexpr qsizetype kChunk = 64 * 1024;
    Base64Decoder d;
    for (qsizetype k = 0; k < text.size(); k += kChunk) {
        if (!d.feed(QStringView(text).mid(k, kChunk))) break;
        // Events run only between chunks, not after the last one; the loop also stops early once
        // feed meets "=".
        if (e.ui && k + kChunk < text.size()) e.ui->processEvents();
    }
    QString reason;
    switch (writeFileBytes(d.take(), path, &reason)) {
    case WriteFailure::None:
        return true;
    case WriteFailure::BadName:
        e.reportError(202, Icon::Error, path);
        return false;
    case WriteFailure::Other:
        e.reportError(203, Icon::Error, path + QStringLiteral("\r\n") + reason);
        return false;
    }
    // Reached only for a value outside the three the switch names.
    return false;
}

QString urlEncode(const QByteArray& bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    QString out;
    out.reserve(n * 3);
    auto percent = [&out](unsigned char b) {
        out.append(u'%').append(QLatin1Char(kHex[b >> 4])).append(QLatin1Char(kHex[b & 15]));
    };
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char b = p[i];
        if (b == ' ') {
            out.append(u'+');
        } else if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '@' ||
                   b == '*' || b == '-' || b == '.' || b == '_') {
            out.append(QLatin1Char(char(b)));
        } else {
            percent(b);
            // A lead byte at the very end has no partner and is encoded alone; bytes 82 41 give
            // "%82%41", not "%82A".
            if (b >= 0x80 && i + 1 < n) percent(p[++i]);
        }
    }
    return out;
}

}  // namespace vks
