#include "richtext/rtf.h"

#include <iconv.h>

#include <QHash>
#include <QSet>
#include <QMap>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/text_codec.h"

namespace vks::rich {
namespace {

// Past this depth a brace only raises overflow_: words in that group change the deepest state
// kept, and the matching close brace just lowers the count, which bounds the stack for deeply
// nested input.
constexpr int kMaxDepth = 256;        // deeper groups are read as part of the last one kept
// Indents convert both ways with this: \li300 reads as 20 pixels and 20 pixels write back as
// \li300.
constexpr int kTwipsPerPixel = 15;    // 1440 twips an inch, 96 pixels an inch

// ---------------------------------------------------------------- code pages

int codePageOfCharset(int charset) {
    // Maps a font's \fcharset value to the code page its bytes are decoded with; a value not
    // listed answers 0, which leaves the font on the document's \ansicpg page.
    switch (charset) {
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 0;   // the document's
    }
}

// Bytes below 0x80 and from 0xA0 on become the character of the same number and the 32 bytes from
// 0x80 come from the table, so the result has one character per byte. Also the fallback when iconv
// cannot open a code page.
QString decodeCp1252(const QByteArray& bytes) {
    static const char16_t high[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    QString s;
    s.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        s += b >= 0x80 && b < 0xA0 ? QChar(high[b - 0x80]) : QChar(b);
    }
    return s;
}

// Converts through iconv by the name CP followed by the number. When iconv stops on a byte it
// cannot convert, the two bytes of U+FFFD in little-endian order are written, that one input byte
// is stepped over and conversion resumes, so each bad byte costs one replacement character.
QString decodeWithIconv(const QByteArray& bytes, int codePage) {
    const QByteArray name = "CP" + QByteArray::number(codePage);
    iconv_t cd = iconv_open("UTF-16LE", name.constData());
    if (cd == iconv_t(-1)) return decodeCp1252(bytes);
    QByteArray in = bytes, out(bytes.size() * 4 + 8, '\0');
    char* ip = in.data();
    char* op = out.data();
    size_t il = size_t(in.size()), ol = size_t(out.size());
    while (il > 0) {
        if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1)) {
            // A byte that forms no character: U+FFFD and on.
            if (ol < 2) break;
            *op++ = char(0xFD);
            *op++ = char(0xFF);
            ol -= 2;
            ++ip;
            --il;
        }
    }
    iconv_close(cd);
    // ol counts the unwritten bytes at the end of out, so cutting by it leaves just the converted
    // UTF-16 units.
    out.truncate(out.size() - qsizetype(ol));
    return QString(reinterpret_cast<const QChar*>(out.constData()), out.size() / 2);
}

// CP932 has its own decoder; 0 (no page set) and 1252 share the table decoder; any other number
// goes through iconv.
QString decodeBytes(const QByteArray& bytes, int codePage) {
    switch (codePage) {
    case 932: return decodeCp932(bytes);
    case 1252: case 0: return decodeCp1252(bytes);
    default: return decodeWithIconv(bytes, codePage);
    }
}

// ---------------------------------------------------------------- reader

enum class Dest : quint8 { Text, Skip, FontTable, ColorTable, FieldResult };

// One row of the font table: its name and the code page from \fcharset or \cpg, 0 when neither
// gave one.
struct FontEntry {
    QString name;
    int codePage = 0;
};

// A brace pushes a copy, so changes inside a group end with it. Skip is inherited by every inner
// group, since handleWord changes nothing in a skipped group, which is how a whole skipped
// destination vanishes.
struct State {
    Dest dest = Dest::Text;
    CharFormat format;
    int font = -1;          // \fN in use
    int ucSkip = 1;         // \ucN
    Paragraph para;         // paragraph properties (runs unused)
};

class Reader {
public:
    Reader(const QString& in, const CharFormat& base) : in_(in), base_(base) {}

    // The loop ends at the end of the text or when a close brace finds only the bottom state left;
    // that bottom state holds the base format and is never popped.
    Document read() {
        State top;
        top.format = base_;
        stack_.push_back(top);
        const qsizetype n = in_.size();
        while (pos_ < n && !done_) {
            const QChar c = in_[pos_];
            if (c == u'{') {
                ++pos_;
                // Bytes gathered so far are decoded under the state they were written in, before
                // the new group can change it.
                flushBytes();
                if (stack_.size() >= kMaxDepth) ++overflow_;
                else stack_.push_back(stack_.back());
                skipPending_ = 0;
            } else if (c == u'}') {
                ++pos_;
                flushBytes();
                closeGroup();
                skipPending_ = 0;
            } else if (c == u'\\') {
                controlWord();
            } else if (c.unicode() < 0x20 && c != u'\t') {
                ++pos_;   // line breaks and control characters carry nothing
            } else {
                ++pos_;
                if (skipOne()) continue;
                if (c.unicode() >= 0x80) {
                    // Already decoded text (the file was read as text).
                    flushBytes();
                    addText(QString(c));
                } else {
                    // ASCII joins the byte buffer with any \'hh bytes around it, so a double-byte
                    // character written as one hex byte and one plain byte still decodes as one
                    // character.
                    addByte(char(c.unicode()));
                }
            }
        }
        flushBytes();
        finishFontEntry();
        // A closing \par ends the last paragraph already.
        if (paraStarted_ || paragraphs_.isEmpty()) endParagraph();
        Document d;
        d.setBase(base_);
        d.setParagraphs(paragraphs_);
        return d;
    }

private:
    State& st() { return stack_.back(); }

    // An overflowed level is only uncounted. Leaving the font table stores its last entry and,
    // when the outer group has chosen no \f, selects the \deff font so that later text uses its
    // name.
    void closeGroup() {
        if (overflow_ > 0) {
            --overflow_;
            return;
        }
        const Dest was = st().dest;
        if (stack_.size() <= 1) {
            done_ = true;   // the outermost group ends the document
            return;
        }
        stack_.pop_back();
        if (was == Dest::FontTable && st().dest != Dest::FontTable) {
            finishFontEntry();
            if (st().font < 0) useFont(defaultFont_);
        }
    }

    // After \uN the next N characters are the fallback for readers without \u.
    bool skipOne() {
        if (skipPending_ <= 0) return false;
        --skipPending_;
        return true;
    }

    // In the colour table only semicolons matter, each ending one entry; other bytes there are
    // dropped. bytesCodePage_ follows the latest byte, so the buffer must be flushed before the
    // font or destination changes, which braces and handleWord do.
    void addByte(char b) {
        if (st().dest == Dest::Skip) return;
        if (st().dest == Dest::ColorTable) {
            if (b == ';') endColor();
            return;
        }
        bytes_ += b;
        bytesCodePage_ = currentCodePage();
    }

    void flushBytes() {
        if (bytes_.isEmpty()) return;
        const QByteArray b = bytes_;
        bytes_.clear();
        addText(decodeBytes(b, bytesCodePage_));
    }

    // Inside the font table the bytes are a font name, decoded with that entry's own \fcharset or
    // \cpg page; elsewhere the page of the font in use, or \ansicpg when the font is unknown or
    // has no page.
    int currentCodePage() const {
        const State& s = stack_.back();
        if (s.dest == Dest::FontTable) return fontCodePage_ ? fontCodePage_ : codePage_;
        auto it = fonts_.constFind(s.font);
        if (it != fonts_.constEnd() && it->codePage) return it->codePage;
        return codePage_;
    }

    // Font table text goes to the pending font name; colour table and skipped text is dropped.
    // Document text opens a paragraph with the group's paragraph properties on its first
    // character, and extends the last run when its format is unchanged.
    void addText(QString text) {
        // Control characters other than the tab carry nothing a box shows.
        text.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\t'; });
        if (text.isEmpty()) return;
        State& s = st();
        switch (s.dest) {
        case Dest::Skip:
        case Dest::ColorTable:
            return;
        case Dest::FontTable:
            fontName_ += text;
            return;
        case Dest::Text:
        case Dest::FieldResult:
            break;
        }
        if (!paraStarted_) {
            current_ = s.para;
            current_.runs.clear();
            paraStarted_ = true;
        }
        if (!current_.runs.isEmpty() && current_.runs.back().format == s.format) current_.runs.back().text += text;
        else current_.runs.append(Run{text, s.format});
    }

    // A \par with no text before it still makes a paragraph, with the properties in force now, so
    // empty lines survive.
    void endParagraph() {
        if (!paraStarted_) {
            current_ = st().para;
            current_.runs.clear();
        }
        paragraphs_.append(current_);
        paraStarted_ = false;
    }

    // Stores the pending font under its \f number, trimmed and without its closing semicolon; does
    // nothing until some \f has begun an entry. A repeated number replaces the earlier entry.
    void finishFontEntry() {
        if (fontId_ < 0) return;
        QString name = fontName_.trimmed();
        if (name.endsWith(u';')) name.chop(1);
        fonts_.insert(fontId_, FontEntry{name.trimmed(), fontCodePage_});
        fontId_ = -1;
        fontName_.clear();
        fontCodePage_ = 0;
    }

    // Packs red, green and blue as 0x00BBGGRR like CharFormat::color. An entry without colour
    // words, such as the leading empty one, becomes 0, the automatic colour, so \cfN indexes this
    // list directly.
    void endColor() {
        colors_.append(colorSet_ ? (red_ | (green_ << 8) | (blue_ << 16)) : 0);
        red_ = green_ = blue_ = 0;
        colorSet_ = false;
    }

    // A control word or symbol at pos_ (a backslash).
    void controlWord() {
        const qsizetype n = in_.size();
        ++pos_;
        // A backslash at the very end of the text is dropped.
        if (pos_ >= n) return;
        const QChar c = in_[pos_];
        if (!(c.isLetter() && c.unicode() < 0x80)) {
            ++pos_;
            controlSymbol(c);
            return;
        }
        const qsizetype start = pos_;
        while (pos_ < n && pos_ - start < 32 && in_[pos_].unicode() < 0x80 && in_[pos_].isLetter()) ++pos_;
        const QString word = in_.mid(start, pos_ - start);
        bool hasParam = false;
        bool negative = false;
        qint64 param = 0;
        if (pos_ < n && in_[pos_] == u'-' && pos_ + 1 < n && in_[pos_ + 1].isDigit()) {
            negative = true;
            ++pos_;
        }
        int digits = 0;
        while (pos_ < n && in_[pos_].unicode() < 0x80 && in_[pos_].isDigit()) {
            // Past ten digits the number is nonsense: keep it large, read on.
            if (digits < 10) param = param * 10 + (in_[pos_].unicode() - u'0');
            ++digits;
            ++pos_;
            hasParam = true;
        }
        if (negative) param = -param;
        if (pos_ < n && in_[pos_] == u' ') ++pos_;
        handleWord(word, hasParam, param);
    }

    void controlSymbol(QChar c) {
        switch (c.unicode()) {
        case u'\'': {
            // Two hex digits; a cut or broken pair is dropped.
            int value = 0, got = 0;
            while (got < 2 && pos_ < in_.size()) {
                const char16_t h = in_[pos_].unicode();
                const int d = h >= u'0' && h <= u'9'   ? h - u'0'
                              : h >= u'a' && h <= u'f' ? h - u'a' + 10
                              : h >= u'A' && h <= u'F' ? h - u'A' + 10
                                                       : -1;
                if (d < 0) break;
                value = value * 16 + d;
                ++got;
                ++pos_;
            }
            if (skipOne()) return;
            if (got == 2) addByte(char(value));
            return;
        }
        case u'*':
            // An ignorable destination: skipped unless it is one we know.
            starred_ = true;
            return;
        case u'\\': case u'{': case u'}':
            if (skipOne()) return;
            flushBytes();
            addText(QString(c));
            return;
        case u'~':
            if (skipOne()) return;
            flushBytes();
            addText(QString(QChar(0x00A0)));
            return;
        case u'_':
            if (skipOne()) return;
            flushBytes();
            addText(QString(QChar(0x2011)));
            return;
        // The optional hyphen is dropped.
        case u'-':
            return;
        // A backslash before a line break ends a paragraph, as \par does.
        case u'\r': case u'\n':
            flushBytes();
            if (st().dest == Dest::Text || st().dest == Dest::FieldResult) endParagraph();
            return;
        case u'|': case u':':
            return;
        default:
            return;
        }
    }

    void handleWord(const QString& w, bool hasParam, qint64 param) {
        const bool starred = starred_;
        starred_ = false;
        State& s = st();
        // A toggle word without a number, or with a nonzero one, turns on; \b0 turns off.
        const auto on = [&] { return !hasParam || param != 0; };
        // Clamped to plus or minus one billion so the int arithmetic below cannot overflow.
        const int p = int(std::clamp<qint64>(param, -1000000000, 1000000000));
        if (w == u"u") {
            if (!hasParam) return;
            flushBytes();
            qint64 code = param < 0 ? param + 65536 : param;
            if (code < 0 || code > 0xFFFF) code = 0xFFFD;
            if (s.dest != Dest::Skip) addText(QString(QChar(char16_t(code))));
            // The next ucSkip characters, symbols or words are the fallback, dropped by skipOne.
            skipPending_ = s.ucSkip;
            return;
        }
        // Skipping the fallback of \u: a control word counts as one character.
        if (skipOne()) return;
        if (w == u"bin") {
            // Binary data: skipped, never longer than what is left.
            flushBytes();
            // Steps over param characters of the text, clamped to what is left; a missing or
            // negative count skips nothing.
            pos_ += std::clamp<qint64>(param, 0, in_.size() - pos_);
            return;
        }
        flushBytes();
        // Destinations.
        static const QSet<QString> skipped = {
            QStringLiteral("info"),     QStringLiteral("stylesheet"), QStringLiteral("pict"),
            QStringLiteral("object"),   QStringLiteral("objdata"),    QStringLiteral("header"),
            QStringLiteral("footer"),   QStringLiteral("headerl"),    QStringLiteral("headerr"),
            QStringLiteral("headerf"),  QStringLiteral("footerl"),    QStringLiteral("footerr"),
            QStringLiteral("footerf"),  QStringLiteral("fldinst"),    QStringLiteral("footnote"),
            QStringLiteral("annotation"), QStringLiteral("xe"),       QStringLiteral("tc"),
            QStringLiteral("txe"),      QStringLiteral("rxe"),        QStringLiteral("listtable"),
            QStringLiteral("listoverridetable"), QStringLiteral("revtbl"), QStringLiteral("themedata"),
            QStringLiteral("colorschememapping"), QStringLiteral("latentstyles"), QStringLiteral("datastore"),
            QStringLiteral("generator"), QStringLiteral("nonshppict"), QStringLiteral("shp"),
            QStringLiteral("falt"),     QStringLiteral("panose"),     QStringLiteral("template"),
            QStringLiteral("filetbl"),  QStringLiteral("rsidtbl"),    QStringLiteral("mmathPr"),
            QStringLiteral("xmlnstbl"), QStringLiteral("pgdsctbl"),   QStringLiteral("userprops"),
        };
        if (s.dest == Dest::Skip) return;
        if (w == u"fonttbl") { s.dest = Dest::FontTable; return; }
        // A new colour table replaces any earlier one.
        if (w == u"colortbl") { s.dest = Dest::ColorTable; colors_.clear(); return; }
        if (w == u"fldrslt") { s.dest = Dest::FieldResult; return; }
        if (skipped.contains(w) || starred) {
            // Inside the font table the other skip words are ignored, so they never switch the
            // table off. falt, panose or a starred word make only their own group Skip, so their
            // text never joins the font name.
            if (s.dest == Dest::FontTable && w != u"falt" && w != u"panose" && !starred) return;
            s.dest = Dest::Skip;
            return;
        }
        if (s.dest == Dest::FontTable) {
            // \f first stores the previous entry and begins a new one; \fcharset and \cpg both set
            // its page, so the later one wins.
            if (w == u"f") {
                finishFontEntry();
                fontId_ = p;
            } else if (w == u"fcharset") {
                fontCodePage_ = codePageOfCharset(p);
            } else if (w == u"cpg" && p > 0) {
                fontCodePage_ = p;
            }
            return;
        }
        if (s.dest == Dest::ColorTable) {
            const int v = std::clamp(p, 0, 255);
            if (w == u"red") red_ = v, colorSet_ = true;
            else if (w == u"green") green_ = v, colorSet_ = true;
            else if (w == u"blue") blue_ = v, colorSet_ = true;
            return;
        }
        // Document.
        if (w == u"ansicpg") { if (p > 0) codePage_ = p; return; }
        if (w == u"deff") { defaultFont_ = p; return; }
        // Clamped to 0..10 and kept per group, so it ends with the group that set it.
        if (w == u"uc") { s.ucSkip = std::clamp(p, 0, 10); return; }
        // Paragraphs.
        if (w == u"par" || w == u"line" || w == u"sect" || w == u"page") {
            if (s.dest == Dest::Text || s.dest == Dest::FieldResult) endParagraph();
            return;
        }
        // Back to default paragraph properties; a paragraph whose text has already begun takes
        // them too.
        if (w == u"pard") {
            s.para = Paragraph{};
            applyParaToCurrent();
            return;
        }
        if (w == u"ql" || w == u"qr" || w == u"qc" || w == u"qj") {
            s.para.align = w == u"qr" ? Align::Right : w == u"qc" ? Align::Centre : w == u"qj" ? Align::Justify : Align::Left;
            applyParaToCurrent();
            return;
        }
        if (w == u"li" || w == u"ri" || w == u"fi") {
            // Twips to pixels, rounded: \li-725 gives -48.
            const int px = int(std::lround(std::clamp(p, -1000000, 1000000) / double(kTwipsPerPixel)));
            (w == u"li" ? s.para.leftIndent : w == u"ri" ? s.para.rightIndent : s.para.firstIndent) = px;
            applyParaToCurrent();
            return;
        }
        // Characters.
        if (w == u"plain") {
            const int font = s.font;
            s.format = base_;
            s.font = font;
            useFont(defaultFont_);
            return;
        }
        if (w == u"b") { s.format.bold = on(); return; }
        if (w == u"i") { s.format.italic = on(); return; }
        if (w == u"ul" || w == u"uld" || w == u"uldb" || w == u"ulw" || w == u"uldash" || w == u"ulwave" ||
            w == u"ulth" || w == u"uldashd" || w == u"uldashdd") {
            s.format.underline = on();
            return;
        }
        if (w == u"ulnone") { s.format.underline = false; return; }
        if (w == u"strike" || w == u"striked") { s.format.strike = on(); return; }
        if (w == u"protect") { s.format.protect = on(); return; }
        if (w == u"fs") {
            // Half points: \fs24 is 12 points. Zero, negative or above 3276 keeps the size; 3276
            // half points is setCharAttr's 1638-point limit.
            if (hasParam && p > 0 && p <= 3276) s.format.size = p / 2.0;
            return;
        }
        if (w == u"f") { useFont(p); return; }
        if (w == u"cf") {
            // Index 0 and any index past the table give 0, the automatic colour.
            s.format.color = p > 0 && p < colors_.size() ? colors_[p] : 0;
            return;
        }
        // Special characters.
        static const QHash<QString, char16_t> chars = {
            {QStringLiteral("tab"), u'\t'},        {QStringLiteral("emdash"), 0x2014},
            {QStringLiteral("endash"), 0x2013},    {QStringLiteral("lquote"), 0x2018},
            {QStringLiteral("rquote"), 0x2019},    {QStringLiteral("ldblquote"), 0x201C},
            {QStringLiteral("rdblquote"), 0x201D}, {QStringLiteral("bullet"), 0x2022},
            {QStringLiteral("emspace"), 0x2003},   {QStringLiteral("enspace"), 0x2002},
        };
        // A word no test above matched is dropped unless it names a special character.
        if (auto it = chars.constFind(w); it != chars.constEnd()) addText(QString(QChar(*it)));
    }

    // An unknown number or an entry without a name keeps the current font name; only s.font
    // follows.
    void useFont(int id) {
        State& s = st();
        s.font = id;
        auto it = fonts_.constFind(id);
        if (it != fonts_.constEnd() && !it->name.isEmpty()) s.format.font = it->name;
    }

    // Paragraph words inside a paragraph already begun count for it.
    void applyParaToCurrent() {
        if (!paraStarted_) return;
        // Only the properties change; the runs gathered so far are kept.
        QList<Run> runs = current_.runs;
        current_ = st().para;
        current_.runs = runs;
    }

    // Held by reference: the text must outlive the reader, which readRtf ensures by reading at
    // once.
    const QString& in_;
    CharFormat base_;
    qsizetype pos_ = 0;
    bool done_ = false;
    std::vector<State> stack_;
    int overflow_ = 0;
    int skipPending_ = 0;
    bool starred_ = false;
    QByteArray bytes_;
    // The page recorded with the last byte buffered, used when the buffer is decoded.
    int bytesCodePage_ = 1252;
    // The \ansicpg page, 1252 until the header sets another.
    int codePage_ = 1252;
    int defaultFont_ = 0;
    QMap<int, FontEntry> fonts_;
    int fontId_ = -1;
    int fontCodePage_ = 0;
    QString fontName_;
    QList<qint32> colors_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colorSet_ = false;
    QList<Paragraph> paragraphs_;
    Paragraph current_;
    bool paraStarted_ = false;
};

// ---------------------------------------------------------------- writer

// CP932 bytes of one character, or empty when CP932 does not hold it.
QByteArray cp932Of(QChar c) {
    // A result of a single ? or one that does not decode back to the same character counts as not
    // held, so only exact round trips are written as bytes.
    const QByteArray b = encodeCp932(QString(c));
    if (b == "?" || decodeCp932(b) != QString(c)) return QByteArray();
    return b;
}

void writeText(QString& out, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += u'\\';
            out += c;
        } else if (u == u'\t') {
            out += QStringLiteral("\\tab ");
        } else if (u >= 0x20 && u < 0x7F) {
            out += c;
        } else if (u < 0x20) {
            // Other control characters carry nothing a reader shows.
        } else if (const QByteArray b = c.isSurrogate() ? QByteArray() : cp932Of(c); !b.isEmpty()) {
            for (char byte : b) out += QStringLiteral("\\'%1").arg(uint(static_cast<unsigned char>(byte)), 2, 16, QChar(u'0'));
        } else {
            out += QStringLiteral("\\u%1?").arg(int(qint16(u)));
        }
    }
}

}  // namespace

// Leading white space is allowed; the test is just the five characters {\rtf.
bool looksLikeRtf(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    return text.mid(i, 5) == u"{\\rtf";
}

// Text that does not begin like RTF leaves *out untouched and answers false; otherwise reading
// answers true.
bool readRtf(const QString& rtf, const CharFormat& base, Document* out) {
    if (!looksLikeRtf(rtf)) return false;
    Reader reader(rtf, base);
    *out = reader.read();
    return true;
}

// The body is written first because the font and colour tables fill as runs use them; the header
// and tables go in front. The base font is registered first so it is \f0, the font \deff0 names.
// Each run is its own group giving its whole format, so nothing carries from run to run.
QString writeRtf(const Document& doc) {
    QStringList fonts;
    QList<qint32> colors;
    auto fontIndex = [&](const QString& name) {
        qsizetype i = fonts.indexOf(name);
        if (i < 0) {
            fonts.append(name);
            i = fonts.size() - 1;
        }
        return int(i);
    };
    auto colorIndex = [&](qint32 c) {
        if (c == 0) return 0;   // \cf0: the automatic colour, black
        qsizetype i = colors.indexOf(c);
        if (i < 0) {
            colors.append(c);
            i = colors.size() - 1;
        }
        // Colours start at \cf1 because the table opens with an empty entry.
        return int(i) + 1;
    };
    fontIndex(doc.base().font);
    QString body;
    const QList<Paragraph>& paras = doc.paragraphs();
    for (int pi = 0; pi < paras.size(); ++pi) {
        const Paragraph& p = paras[pi];
        body += QStringLiteral("\\pard");
        switch (p.align) {
        case Align::Right: body += QStringLiteral("\\qr"); break;
        case Align::Centre: body += QStringLiteral("\\qc"); break;
        case Align::Justify: body += QStringLiteral("\\qj"); break;
        case Align::Left: break;
        }
        // Only non-zero indents are written; \pard already resets them to 0 in the reader.
        if (p.leftIndent) body += QStringLiteral("\\li%1").arg(p.leftIndent * kTwipsPerPixel);
        if (p.rightIndent) body += QStringLiteral("\\ri%1").arg(p.rightIndent * kTwipsPerPixel);
        if (p.firstIndent) body += QStringLiteral("\\fi%1").arg(p.firstIndent * kTwipsPerPixel);
        body += u' ';
        QList<Run> runs = p.runs;
        // An empty paragraph still says its format, so the size of its line survives.
        if (runs.isEmpty()) runs.append(Run{QString(), pi > 0 && !paras[pi - 1].runs.isEmpty() ? paras[pi - 1].runs.back().format : doc.base()});
        for (const Run& r : runs) {
            const CharFormat& f = r.format;
            // \fs is in half points, rounded: 10.5 points writes \fs21.
            body += QStringLiteral("{\\f%1\\fs%2").arg(fontIndex(f.font)).arg(int(std::lround(f.size * 2)));
            if (f.color) body += QStringLiteral("\\cf%1").arg(colorIndex(f.color));
            if (f.bold) body += QStringLiteral("\\b");
            if (f.italic) body += QStringLiteral("\\i");
            if (f.underline) body += QStringLiteral("\\ul");
            if (f.strike) body += QStringLiteral("\\strike");
            if (f.protect) body += QStringLiteral("\\protect");
            body += u' ';
            writeText(body, r.text);
            body += u'}';
        }
        // Breaks go between paragraphs only; the last paragraph's \par comes before the closing
        // brace.
        if (pi + 1 < paras.size()) body += QStringLiteral("\\par\r\n");
    }
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1041{\\fonttbl");
    for (int i = 0; i < fonts.size(); ++i) {
        // Every font says \fcharset128, which codePageOfCharset maps to 932, so the reader decodes
        // text in these fonts with the same page as the CP932 bytes writeText emits.
        out += QStringLiteral("{\\f%1\\fnil\\fcharset128 ").arg(i);
        writeText(out, fonts[i]);
        out += QStringLiteral(";}");
    }
    out += QStringLiteral("}\r\n{\\colortbl ;");
    for (qint32 c : colors) {
        // Unpacks 0x00BBGGRR, the order endColor packs.
        out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c & 0xFF).arg((c >> 8) & 0xFF).arg((c >> 16) & 0xFF);
    }
    out += QStringLiteral("}\r\n\\uc1");
    out += body;
    // This \par ends the last paragraph, and read then adds no empty one after it.
    out += QStringLiteral("\\par\r\n}\r\n");
    return out;
}

}  // namespace vks::rich
