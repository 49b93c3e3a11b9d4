#include "platform/text_codec.h"

#include <cstring>

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <mutex>

#include "platform/japanese_codecs.h"

namespace vks {
namespace {

// iconv descriptors are not thread-safe; one pair per process guarded by a lock.
struct Converter {
    iconv_t handle;
    std::mutex lock;
    Converter(const char* to, const char* from) : handle(iconv_open(to, from)) {}
    ~Converter() {
        if (handle != iconv_t(-1)) iconv_close(handle);
    }
};

Converter& decoder() {
    static Converter c("UTF-16LE", "CP932");
    return c;
}
Converter& encoder() {
    static Converter c("CP932", "UTF-16LE");
    return c;
}

}  // namespace

QString decodeCp932(const QByteArray& bytes) {
    if (bytes.isEmpty()) return QString();
    // Pure ASCII needs no table (and CP932 keeps 0x5C and 0x7E as they are).
    bool ascii = true;
    for (char b : bytes) {
        if (static_cast<unsigned char>(b) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) return QString::fromLatin1(bytes);
    Converter& c = decoder();
    std::lock_guard<std::mutex> guard(c.lock);
    QString out;
    out.reserve(bytes.size());
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char16_t buf[4096];
    iconv(c.handle, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        char* outPtr = reinterpret_cast<char*>(buf);
        size_t outLeft = sizeof buf;
        const size_t r = iconv(c.handle, &in, &inLeft, &outPtr, &outLeft);
        out.append(reinterpret_cast<const QChar*>(buf), qsizetype((sizeof buf - outLeft) / 2));
        if (r == size_t(-1)) {
            if (errno == E2BIG) continue;
            // An invalid or truncated sequence: one replacement character, skip a byte
            // (two when a lead byte is followed by a byte that cannot trail).
            out.append(QChar(0xFFFD));
            ++in;
            --inLeft;
            iconv(c.handle, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

namespace {

// Converts units [from, to) and appends the bytes; a character the code page
// cannot hold becomes "?". False when one did.
bool encodeRun(Converter& c, const char16_t* units, qsizetype from, qsizetype to, QByteArray& out) {
    bool allMapped = true;
    char buf[8192];
    iconv(c.handle, nullptr, nullptr, nullptr, nullptr);
    qsizetype i = from;
    while (i < to) {
        // Convert in runs; on an unmappable character write "?" and go on.
        char* in = reinterpret_cast<char*>(const_cast<char16_t*>(units + i));
        size_t inLeft = size_t(to - i) * 2;
        char* outPtr = buf;
        size_t outLeft = sizeof buf;
        const size_t r = iconv(c.handle, &in, &inLeft, &outPtr, &outLeft);
        out.append(buf, qsizetype(sizeof buf - outLeft));
        i = to - qsizetype(inLeft / 2);
        if (r == size_t(-1) && errno != E2BIG) {
            allMapped = false;
            out.append('?');
            // Skip a whole surrogate pair as one character.
            if (i < to && QChar::isHighSurrogate(units[i]) && i + 1 < to && QChar::isLowSurrogate(units[i + 1])) ++i;
            ++i;
            iconv(c.handle, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return allMapped;
}

// The bytes of each character of the basic plane, learnt from the converter the
// first time the character is written (guarded by the encoder's lock): 0 not
// known yet, kUnmapped none ("?"), up to 0xFF one byte, else two.
constexpr uint16_t kUnmapped = 0xFFFF;
uint16_t* knownCodes() {
    static std::unique_ptr<uint16_t[]> codes(new uint16_t[0x10000]());
    return codes.get();
}

}  // namespace

QByteArray encodeCp932(const QString& text) {
    if (text.isEmpty()) return QByteArray();
    bool ascii = true;
    for (QChar ch : text) {
        if (ch.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) return text.toLatin1();
    Converter& c = encoder();
    std::lock_guard<std::mutex> guard(c.lock);
    uint16_t* const known = knownCodes();
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    // Written through a pointer into room for two bytes a character; a run through
    // the converter appends after the bytes so far.
    QByteArray out(n * 2, Qt::Uninitialized);
    char* p = out.data();
    const auto throughConverter = [&](qsizetype from, qsizetype to) {
        out.resize(p - out.constData());
        const bool mapped = encodeRun(c, units, from, to, out);
        const qsizetype made = out.size();
        out.resize(made + (n - to) * 2);
        p = out.data() + made;
        return mapped;
    };
    for (qsizetype i = 0; i < n;) {
        const char16_t u = units[i];
        if (u < 0x80) {
            *p++ = char(u);
            ++i;
            continue;
        }
        if (QChar::isSurrogate(u)) {
            // A pair, or a surrogate alone: through the converter.
            const qsizetype len = QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(units[i + 1]) ? 2 : 1;
            throughConverter(i, i + len);
            i += len;
            continue;
        }
        const uint16_t code = known[u];
        if (code == 0) {
            const qsizetype at = p - out.constData();
            const bool mapped = throughConverter(i, i + 1);
            const char* before = out.constData() + at;
            const qsizetype made = p - before;
            const auto byte = [&](qsizetype k) { return uint16_t(static_cast<unsigned char>(before[k])); };
            if (!mapped) known[u] = kUnmapped;
            else if (made == 1 && byte(0) != 0) known[u] = byte(0);
            else if (made == 2 && byte(0) != 0) known[u] = uint16_t(byte(0) << 8 | byte(1));
        } else if (code == kUnmapped) {
            *p++ = '?';
        } else if (code <= 0xFF) {
            *p++ = char(code);
        } else {
            *p++ = char(code >> 8);
            *p++ = char(code & 0xFF);
        }
        ++i;
    }
    out.resize(p - out.constData());
    return out;
}

namespace {

// Whether a byte of a UTF-8 sequence could not also be CP932 half-width kana
// (A1-DF): a text of such kana alone can be valid UTF-8 by chance ("ﾃｽ" is C3 BD).
inline bool beyondKana(unsigned char b) { return b < 0xA1 || b > 0xDF; }

// Reads the bytes as UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF) and, when `out` is given, writes them there as UTF-16. The number of
// UTF-16 units, or -1 at the first fault or when no non-ASCII byte lies outside
// A1-DF (the text then reads as CP932).
qsizetype walkUtf8(const QByteArray& bytes, char16_t* out) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    bool decisive = false;
    qsizetype units = 0;
    for (qsizetype i = 0; i < n;) {
        // Eight ASCII bytes at a time.
        if (i + 8 <= n) {
            quint64 word;
            std::memcpy(&word, p + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                if (out) {
                    for (int k = 0; k < 8; ++k) out[units + k] = p[i + k];
                }
                units += 8;
                i += 8;
                continue;
            }
        }
        const unsigned char b = p[i];
        if (b < 0x80) {
            if (out) out[units] = b;
            ++units;
            ++i;
            continue;
        }
        if (!decisive && beyondKana(b)) decisive = true;
        int len;
        unsigned int cp;
        if (b >= 0xC2 && b <= 0xDF) len = 2, cp = b & 0x1F;
        else if (b >= 0xE0 && b <= 0xEF) len = 3, cp = b & 0x0F;
        else if (b >= 0xF0 && b <= 0xF4) len = 4, cp = b & 0x07;
        else return -1;
        if (i + len > n) return -1;
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return -1;
            if (!decisive && beyondKana(p[i + k])) decisive = true;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return -1;
        if (cp >= 0x10000) {
            if (out) {
                out[units] = char16_t(0xD800 + ((cp - 0x10000) >> 10));
                out[units + 1] = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
            }
            units += 2;
        } else {
            if (out) out[units] = char16_t(cp);
            ++units;
        }
        i += len;
    }
    return decisive ? units : -1;
}

}  // namespace

bool looksLikeUtf8(const QByteArray& bytes) { return walkUtf8(bytes, nullptr) >= 0; }

QString decodeTextFile(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        return QString(reinterpret_cast<const QChar*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    }
    // Checked and decoded in one walk; a UTF-16 unit never takes more than one byte.
    QString text(bytes.size(), Qt::Uninitialized);
    const qsizetype units = walkUtf8(bytes, reinterpret_cast<char16_t*>(text.data()));
    if (units >= 0) {
        text.truncate(units);
        text.squeeze();
        return text;
    }
    return decodeCp932(bytes);
}

QString normalizeLineBreaks(const QString& text) {
    const qsizetype n = text.size();
    const QChar* s = text.constData();
    // A text whose every CR is followed by LF and every LF preceded by CR stays as
    // it is: the library's character search counts them in two quick passes.
    {
        const QStringView all(s, n);
        qsizetype pairs = 0, returns = 0;
        bool onlyPairs = true;
        for (const char16_t* at = QtPrivate::qustrchr(all, u'\n'); at != all.utf16() + n;
             at = QtPrivate::qustrchr(all.sliced(at - all.utf16() + 1), u'\n')) {
            if (at == all.utf16() || at[-1] != u'\r') {
                onlyPairs = false;
                break;
            }
            ++pairs;
        }
        if (onlyPairs) {
            for (const char16_t* at = QtPrivate::qustrchr(all, u'\r'); at != all.utf16() + n && returns <= pairs;
                 at = QtPrivate::qustrchr(all.sliced(at - all.utf16() + 1), u'\r'))
                ++returns;
            if (returns == pairs) return text;
        }
    }
    // Up to the first line break that is not CR LF.
    qsizetype first = 0;
    for (; first < n; ++first) {
        const char16_t c = s[first].unicode();
        if (c == u'\n') break;
        if (c == u'\r') {
            if (first + 1 < n && s[first + 1] == u'\n') {
                ++first;
                continue;
            }
            break;
        }
    }
    if (first == n) return text;
    QString out;
    out.reserve(n + n / 32);
    out.append(QStringView(s, first));
    for (qsizetype i = first; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            out.append(u"\r\n");
            if (i + 1 < n && text[i + 1] == u'\n') ++i;
        } else if (c == u'\n') {
            out.append(u"\r\n");
        } else {
            out.append(c);
        }
    }
    return out;
}

bool encodingFromWord(const QString& word, TextEncoding* encoding) {
    QString w;
    w.reserve(word.size());
    for (QChar c : word) {
        char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E) u = char16_t(u - 0xFEE0);  // full width to half width
        if (u == u'-' || u == 0x2212 || u == 0x30FC) continue;     // "UTF-8", "ＵＴＦ－８"
        w.append(QChar(u).toUpper());
    }
    w = w.trimmed();
    if (w == u"EUC") *encoding = TextEncoding::EucJp;
    else if (w == u"JIS") *encoding = TextEncoding::Iso2022Jp;
    else if (w == u"UTF8") *encoding = TextEncoding::Utf8;
    else return false;
    return true;
}

QString decodeText(const QByteArray& bytes, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::EucJp:
        return decodeEucJp(bytes);
    case TextEncoding::Iso2022Jp:
        return decodeIso2022Jp(bytes);
    case TextEncoding::Utf8:
        return normalizeLineBreaks(QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes));
    case TextEncoding::Ansi:
        break;
    }
    return normalizeLineBreaks(decodeTextFile(bytes));
}

QByteArray encodeText(const QString& text, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::EucJp:
        return encodeEucJp(text);
    case TextEncoding::Iso2022Jp:
        return encodeIso2022Jp(text);
    case TextEncoding::Utf8:
        return text.toUtf8();
    case TextEncoding::Ansi:
        break;
    }
    return encodeCp932(text);
}

}  // namespace vks
