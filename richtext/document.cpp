/*
 * Keeps formatted text as paragraphs of runs and maps the flat positions a script uses onto them,
 * counting each paragraph break as two characters. Each range method clamps its range to the text
 * and turns both ends into a Place with place. Edits of character formats then cut runs at those
 * ends with splitAt, so whole runs can be changed or dropped. Those edits, and replace, end with
 * normalize, so neighbouring runs of one format merge again and empty runs vanish. formatBefore
 * decides both what an empty range reads and the format new text takes.
 */
#include "richtext/document.h"

#include <algorithm>

namespace vks::rich {
namespace {

// Two because plainText joins paragraphs with CR LF; length, place and every range depend on this
// count matching that string.
constexpr int kBreak = 2;   // CR LF between paragraphs

// Relies on the order of Attr: character attributes are declared before Align and paragraph
// attributes from Align on, so an enumerator added to the wrong block changes kind.
bool isCharAttr(Attr a) { return a < Attr::Align; }

// Align is answered as its number so that state can compare paragraphs by QVariant equality;
// character attributes answer an invalid QVariant here.
QVariant paragraphAttr(const Paragraph& p, Attr a) {
    switch (a) {
    case Attr::Align: return int(p.align);
    case Attr::LeftIndent: return p.leftIndent;
    case Attr::RightIndent: return p.rightIndent;
    default: return {};
    }
}

void setParagraphAttr(Paragraph& p, Attr a, const QVariant& v) {
    switch (a) {
    // A number outside 0..3 is clamped, e.g. 7 gives Justify and -1 gives Left, so align never
    // holds a value outside its enumerators.
    case Attr::Align: p.align = Align(std::clamp(v.toInt(), 0, 3)); break;
    case Attr::LeftIndent: p.leftIndent = v.toInt(); break;
    case Attr::RightIndent: p.rightIndent = v.toInt(); break;
    default: break;
    }
}

}  // namespace

// Answers whether the format took the value: an empty font name or a size outside (0, 1638] points
// leaves the format as it was and answers false, while the boolean and colour attributes take
// whatever toBool or toInt makes of the value.
bool setCharAttr(CharFormat& f, Attr attr, const QVariant& v) {
    switch (attr) {
    case Attr::Bold: f.bold = v.toBool(); return true;
    case Attr::Italic: f.italic = v.toBool(); return true;
    case Attr::Underline: f.underline = v.toBool(); return true;
    case Attr::Strike: f.strike = v.toBool(); return true;
    case Attr::Protect: f.protect = v.toBool(); return true;
    case Attr::Color: f.color = v.toInt(); return true;
    case Attr::Font:
        if (v.toString().isEmpty()) return false;
        f.font = v.toString();
        return true;
    case Attr::Size:
        // Written as a negated range test so that a NaN size is refused as well.
        if (!(v.toDouble() > 0 && v.toDouble() <= 1638)) return false;
        f.size = v.toDouble();
        return true;
    default: return false;
    }
}

QVariant charAttr(const CharFormat& f, Attr attr) {
    switch (attr) {
    case Attr::Bold: return f.bold;
    case Attr::Italic: return f.italic;
    case Attr::Underline: return f.underline;
    case Attr::Strike: return f.strike;
    case Attr::Protect: return f.protect;
    case Attr::Color: return f.color;
    case Attr::Font: return f.font;
    case Attr::Size: return f.size;
    default: return {};
    }
}

// Counts the characters of the paragraph without its break; a paragraph with no runs has length 0.
int Paragraph::length() const {
    int n = 0;
    for (const Run& r : runs) n += int(r.text.size());
    return n;
}

QString Paragraph::text() const {
    QString s;
    for (const Run& r : runs) s += r.text;
    return s;
}

// Built through replace on an empty document so that CR, LF and CR LF split paragraphs as they do
// in edits; base_ is set first because formatBefore on an empty document answers it, and the text
// takes that format without protection.
Document Document::fromPlainText(const QString& text, const CharFormat& format) {
    Document d;
    d.base_ = format;
    d.replace(0, 0, text);
    return d;
}

// Paragraphs read from RTF or a widget pass through normalize like edited ones; the one empty
// paragraph keeps place and the other methods from indexing an empty list.
void Document::setParagraphs(QList<Paragraph> paragraphs) {
    paragraphs_ = std::move(paragraphs);
    if (paragraphs_.isEmpty()) paragraphs_.append(Paragraph{});
    normalize();
}

QString Document::plainText() const {
    QString s;
    for (int i = 0; i < paragraphs_.size(); ++i) {
        if (i) s += QStringLiteral("\r\n");
        s += paragraphs_[i].text();
    }
    return s;
}

// One break fewer than paragraphs: paragraphs of 3 and 2 characters give 3 + 2 + 2 = 7, the size
// of abc CR LF de.
int Document::length() const {
    int n = (int(paragraphs_.size()) - 1) * kBreak;
    for (const Paragraph& p : paragraphs_) n += p.length();
    return n;
}

// Subtracts each paragraph's length plus its break until the position fits. With lengths 3 and 2,
// pos 3 gives {0,3}, pos 4 falls inside the CR LF and also gives {0,3}, pos 5 gives {1,0} and pos
// 7 gives {1,2}. A negative position reads as 0, and one past the end lands at the end of the last
// paragraph.
Document::Place Document::place(int pos) const {
    pos = std::max(0, pos);
    for (int i = 0; i < paragraphs_.size(); ++i) {
        const int len = paragraphs_[i].length();
        if (pos <= len) return {i, pos};
        pos -= len + kBreak;
        // Inside the CR LF: the end of this paragraph.
        if (pos < 0) return {i, len};
    }
    return {int(paragraphs_.size()) - 1, paragraphs_.back().length()};
}

// Answers the index of the run that begins at offset, cutting the run that holds it. Runs
// "abc","de" with offset 1 become "a","bc","de" and answer 1; offset 3 answers 1 with no cut; an
// offset at or past the end answers runs.size(). The paragraph changes in place, so replace splits
// copies.
int Document::splitAt(Paragraph& p, int offset) {
    int at = 0;
    for (int i = 0; i < p.runs.size(); ++i) {
        const int len = int(p.runs[i].text.size());
        if (offset == at) return i;
        if (offset < at + len) {
            Run tail{p.runs[i].text.mid(offset - at), p.runs[i].format};
            p.runs[i].text.truncate(offset - at);
            p.runs.insert(i + 1, tail);
            return i + 1;
        }
        at += len;
    }
    return int(p.runs.size());
}

// Answers the format of the first non-empty run whose end reaches at.offset, so offset 0 also
// reads the first non-empty run. With no such run the first run answers; an empty paragraph looks
// back to the last run of an earlier paragraph, and base_ answers only when none has runs.
CharFormat Document::formatBefore(Place at) const {
    const Paragraph& p = paragraphs_[at.paragraph];
    int pos = 0;
    for (const Run& r : p.runs) {
        pos += int(r.text.size());
        if (at.offset <= pos && !r.text.isEmpty()) return r.format;
    }
    if (!p.runs.isEmpty()) return p.runs.front().format;
    // An empty paragraph: the end of the one before, else the base.
    for (int i = at.paragraph - 1; i >= 0; --i) {
        if (!paragraphs_[i].runs.isEmpty()) return paragraphs_[i].runs.back().format;
    }
    return base_;
}

// Paragraph attributes compare every paragraph from the one holding start to the one holding end.
// Character attributes visit each run overlapping the range, cut per paragraph to [from, to); the
// first value seen is kept and any different one makes the answer nullopt. With "ab" bold and "cd"
// plain, (Bold, 1, 2) is mixed and (Bold, 0, 2) is true.
std::optional<QVariant> Document::state(Attr attr, int start, int length) const {
    start = std::clamp(start, 0, this->length());
    const int end = std::clamp(start + std::max(0, length), start, this->length());
    const Place a = place(start), b = place(end);
    if (!isCharAttr(attr)) {
        const QVariant first = paragraphAttr(paragraphs_[a.paragraph], attr);
        for (int i = a.paragraph + 1; i <= b.paragraph; ++i) {
            if (paragraphAttr(paragraphs_[i], attr) != first) return std::nullopt;
        }
        return first;
    }
    // An empty range reads the character before start, the format typing there would take.
    if (start == end) return charAttr(formatBefore(a), attr);
    std::optional<QVariant> seen;
    for (int i = a.paragraph; i <= b.paragraph; ++i) {
        const int from = i == a.paragraph ? a.offset : 0;
        const int to = i == b.paragraph ? b.offset : paragraphs_[i].length();
        int pos = 0;
        for (const Run& r : paragraphs_[i].runs) {
            const int rs = pos, re = pos + int(r.text.size());
            pos = re;
            // A run that only touches the range at an edge is left out, so a run ending exactly at
            // from does not count.
            if (re <= from || rs >= to) continue;
            const QVariant v = charAttr(r.format, attr);
            if (!seen) seen = v;
            else if (*seen != v) return std::nullopt;
        }
    }
    // Only paragraph breaks selected: the format there.
    if (!seen) return charAttr(formatBefore(a), attr);
    return seen;
}

// Paragraph attributes go to every paragraph the range touches, even when the range is empty;
// character attributes need a non-empty range. The two splitAt calls make runs begin at from and
// at to, so the runs between the two indices are exactly the selected text. The first index stays
// valid because splitting at to only inserts after it.
void Document::apply(Attr attr, const QVariant& value, int start, int length) {
    start = std::clamp(start, 0, this->length());
    const int end = std::clamp(start + std::max(0, length), start, this->length());
    const Place a = place(start), b = place(end);
    if (!isCharAttr(attr)) {
        for (int i = a.paragraph; i <= b.paragraph; ++i) setParagraphAttr(paragraphs_[i], attr, value);
        return;
    }
    if (start == end) return;
    for (int i = a.paragraph; i <= b.paragraph; ++i) {
        Paragraph& p = paragraphs_[i];
        const int from = i == a.paragraph ? a.offset : 0;
        const int to = i == b.paragraph ? b.offset : p.length();
        // Skips a paragraph whose part of the range is empty, e.g. the last one when the range
        // ends at its offset 0, just after a break.
        if (from >= to) continue;
        const int first = splitAt(p, from);
        const int last = splitAt(p, to);
        for (int r = first; r < last; ++r) setCharAttr(p.runs[r].format, attr, value);
    }
    normalize();
}

// Character attributes also go to base_, so text typed later into an empty box takes the new
// value; a value setCharAttr refuses changes nothing.
void Document::applyAll(Attr attr, const QVariant& value) {
    if (isCharAttr(attr)) {
        setCharAttr(base_, attr, value);
        for (Paragraph& p : paragraphs_) {
            for (Run& r : p.runs) setCharAttr(r.format, attr, value);
        }
        normalize();
    } else {
        for (Paragraph& p : paragraphs_) setParagraphAttr(p, attr, value);
    }
}

// Builds new paragraphs from head (the runs of a's paragraph before a.offset), the lines of text
// and tail (the runs of b's paragraph from b.offset on). The first line joins head; each further
// line starts a paragraph with head's alignment and side indents, and tail joins the last.
// Replacing "c" in "abcd" by X LF Y gives "abX" and "Yd".
void Document::replace(int start, int length, const QString& text) {
    start = std::clamp(start, 0, this->length());
    const int end = std::clamp(start + std::max(0, length), start, this->length());
    const Place a = place(start), b = place(end);
    // New text takes the format before it, but is never protected itself.
    CharFormat format = formatBefore(a);
    format.protect = false;
    // Cut [a, b): the head of a's paragraph joins the tail of b's.
    Paragraph head = paragraphs_[a.paragraph];
    Paragraph tail = paragraphs_[b.paragraph];
    // Copies are split, not the stored paragraphs, so when a and b share a paragraph both head and
    // tail are cut from the same unchanged runs.
    head.runs = head.runs.mid(0, splitAt(head, a.offset));
    tail.runs = tail.runs.mid(splitAt(tail, b.offset));
    QString t = text;
    // CR LF is folded first, then lone CR, so a CR LF pair makes one break and not two.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QStringList lines = t.split(u'\n');
    QList<Paragraph> made;
    Paragraph current = head;
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            made.append(current);
            current = Paragraph{};
            current.align = head.align;
            current.leftIndent = head.leftIndent;
            current.rightIndent = head.rightIndent;
        }
        // An empty line adds no run; a paragraph without runs is how an empty line is kept.
        if (!lines[i].isEmpty()) current.runs.append(Run{lines[i], format});
    }
    current.runs.append(tail.runs);
    made.append(current);
    paragraphs_.remove(a.paragraph, b.paragraph - a.paragraph + 1);
    for (int i = 0; i < made.size(); ++i) paragraphs_.insert(a.paragraph + i, made[i]);
    normalize();
}

// For an empty range, before is set by the run that ends at or holds the character before the
// place, and after by the run holding the character after it. At offset 0 nothing comes before, so
// the start of a paragraph never counts. A non-empty range counts when state reports protection as
// true or as mixed (nullopt).
bool Document::touchesProtected(int start, int length) const {
    start = std::clamp(start, 0, this->length());
    const int end = std::clamp(start + std::max(0, length), start, this->length());
    if (start == end) {
        // Typing between two protected characters.
        const Place at = place(start);
        const Paragraph& p = paragraphs_[at.paragraph];
        int pos = 0;
        bool before = false, after = false;
        for (const Run& r : p.runs) {
            const int rs = pos, re = pos + int(r.text.size());
            pos = re;
            if (rs < at.offset && at.offset <= re) before = r.format.protect;
            if (rs <= at.offset && at.offset < re) after = r.format.protect;
        }
        return before && after;
    }
    const std::optional<QVariant> s = state(Attr::Protect, start, end - start);
    return !s || s->toBool();
}

// Rebuilds each run list: empty runs are dropped and a run whose format equals the last one kept
// is appended to it, so afterwards no run is empty and no two neighbours share a format.
void Document::normalize() {
    for (Paragraph& p : paragraphs_) {
        QList<Run> runs;
        for (Run& r : p.runs) {
            if (r.text.isEmpty()) continue;
            if (!runs.isEmpty() && runs.back().format == r.format) runs.back().text += r.text;
            else runs.append(std::move(r));
        }
        p.runs = std::move(runs);
    }
}

}  // namespace vks::rich
