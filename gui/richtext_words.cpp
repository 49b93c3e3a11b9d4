// Property words of the rich-text box (拡張テキスト): its text, its RTF, the
// box's font and wrapping, and the selection's text and formatting. Both
// backends hand over the same document model (richtext/document.h), so a
// console run reads and changes exactly what a window would show.
#include <cmath>
#include <optional>

#include "engine/vks.h"
#include "gui/property_store.h"
#include "gui/property_words.h"
#include "gui/own_control_words.h"
#include "language/colors.h"
#include "language/numbers.h"
#include "language/value_tables.h"
#include "richtext/document.h"
#include "richtext/rtf.h"

namespace vks::gui {
namespace {

using rich::Attr;

// The index order matters: positions 0, 1 and 2 are the alignment numbers that stateText shows and
// alignOf returns.
const QStringList& alignWords() {
    static const QStringList w = {QStringLiteral("左揃え"), QStringLiteral("右揃え"), QStringLiteral("中央揃え")};
    return w;
}

// A copy of the box taken from the backend: its document plus the selection start and length.
// Changes reach the box only through a later setRichText call.
struct Box {
    rich::Document doc;
    int start = 0, length = 0;
};

// Empty when the backend reports no rich-text box under id, so both word functions answer "not
// handled".
std::optional<Box> boxOf(Backend& b, ObjId id) {
    Box box;
    if (!b.richText(id, &box.doc, &box.start, &box.length)) return std::nullopt;
    return box;
}

// A selection word: its attribute, and whether it is on/off (1/0).
struct SelWord {
    const char16_t* word;
    Attr attr;
};
// 選択余白 maps to the left indent when read; setting it also sets the right indent (see
// setRichTextWord).
const SelWord kSelWords[] = {
    {u"選択太字", Attr::Bold},           {u"選択斜体", Attr::Italic},         {u"選択下線", Attr::Underline},
    {u"選択取り消し線", Attr::Strike},   {u"選択文字ロック", Attr::Protect},  {u"選択色", Attr::Color},
    {u"選択フォント名", Attr::Font},     {u"選択フォントサイズ", Attr::Size}, {u"選択文字位置", Attr::Align},
    {u"選択左余白", Attr::LeftIndent},   {u"選択右余白", Attr::RightIndent},  {u"選択余白", Attr::LeftIndent},
};

// Exact match, first entry wins.
std::optional<Attr> selAttr(const QString& w) {
    for (const SelWord& s : kSelWords) {
        if (w == QStringView(s.word)) return s.attr;
    }
    return std::nullopt;
}

// Indents fall to the default branch and read as whole numbers.
QString stateText(Attr a, const std::optional<QVariant>& v) {
    if (!v) return QString();   // mixed
    switch (a) {
    case Attr::Bold: case Attr::Italic: case Attr::Underline: case Attr::Strike: case Attr::Protect:
        return yesNoText(v->toBool());
    case Attr::Color: return colorToText(v->toInt());
    case Attr::Font: return v->toString();
    case Attr::Size: return formatNumber(v->toDouble());
    case Attr::Align: {
        const int n = v->toInt();
        // Justified text reads as left-aligned: the box's words know three.
        return alignWords()[n >= 0 && n <= 2 ? n : 0];
    }
    default: return formatNumber(v->toInt());
    }
}

// A word of a list as written or evaluated, else the number.
int alignOf(const SetValue& v) {
    QString raw = v.raw.trimmed();
    // The word may be written quoted in 「」: 「中央揃え」 becomes 中央揃え and gives 2.
    if (raw.size() >= 2 && raw.front() == u'「' && raw.back() == u'」') raw = raw.mid(1, raw.size() - 2);
    qsizetype at = alignWords().indexOf(raw);
    if (at < 0) at = alignWords().indexOf(v.value);
    // When neither the written nor the evaluated text names an alignment, the value's whole number
    // is used; setRichTextWord ignores anything outside 0 to 2.
    return at >= 0 ? int(at) : v.whole();
}

}  // namespace

// Answers nullopt when id is not a rich-text box or the word is not one of these. An empty word
// reads the content.
std::optional<QString> readRichTextWord(GuiObjects& o, ObjId id, const QString& w) {
    Backend& b = o.backend();
    const std::optional<Box> box = boxOf(b, id);
    if (!box) return std::nullopt;
    if (w == u"内容" || w.isEmpty()) return box->doc.plainText();
    if (w == u"RTF内容" || w == u"ＲＴＦ内容") return rich::writeRtf(box->doc);
    if (w == u"フォント名") return box->doc.base().font;
    if (w == u"フォントサイズ") return formatNumber(box->doc.base().size);
    if (w == u"折り返し") return yesNoText(b.get(id, Prop::WordWrap).toBool());
    // The selection's text is cut from the plain text by start and length.
    if (w == u"選択") return box->doc.plainText().mid(box->start, box->length);
    if (w == u"選択スタート") return QString::number(box->start);
    if (w == u"選択長さ") return QString::number(box->length);
    if (w == u"制限文字数") return QString::number(b.get(id, Prop::MaxLength).toLongLong());
    if (w == u"入力ロック") return yesNoText(b.get(id, Prop::ReadOnly).toBool());
    if (const std::optional<Attr> a = selAttr(w)) return stateText(*a, box->doc.state(*a, box->start, box->length));
    return std::nullopt;
}

// Works on a copy of the document and selection, then hands it back with setRichText. Returns true
// for every known word, even when an out-of-range value changes nothing, and false when the box or
// the word is unknown.
bool setRichTextWord(GuiObjects& o, ObjId id, const QString& w, const SetValue& v) {
    Backend& b = o.backend();
    std::optional<Box> box = boxOf(b, id);
    if (!box) return false;
    rich::Document& doc = box->doc;
    // Numbers are whole 32-bit numbers, never negative for positions.
    const auto position = [&v] { return int(std::clamp(std::floor(v.number + 0.5), 0.0, 2147483647.0)); };
    if (w == u"内容" || w.isEmpty()) {
        // Rebuilds the document with the old base font and puts the caret at 0 with no selection.
        doc = rich::Document::fromPlainText(v.value, doc.base());
        b.setRichText(id, &doc, 0, 0);
        return true;
    }
    if (w == u"RTF内容" || w == u"ＲＴＦ内容") {
        // Text that is not RTF goes in as plain text, as the box takes it.
        if (!rich::readRtf(v.value, doc.base(), &doc)) doc = rich::Document::fromPlainText(v.value, doc.base());
        b.setRichText(id, &doc, 0, 0);
        return true;
    }
    if (w == u"フォント名" || w == u"フォントサイズ") {
        const bool name = w == u"フォント名";
        // A blank name or a size outside (0, 1638] is ignored, yet the word still counts as
        // handled.
        if (name ? v.value.trimmed().isEmpty() : !(v.number > 0 && v.number <= 1638)) return true;
        // Applied to every character and to the box's own font property, so both stay in step; the
        // selection is kept.
        doc.applyAll(name ? Attr::Font : Attr::Size, name ? QVariant(v.value) : QVariant(v.number));
        b.set(id, name ? Prop::FontName : Prop::FontSize, name ? QVariant(v.value) : QVariant(v.number));
        b.setRichText(id, &doc, box->start, box->length);
        return true;
    }
    if (w == u"折り返し") {
        b.set(id, Prop::WordWrap, v.number != 0);
        return true;
    }
    if (w == u"選択") {
        doc.replace(box->start, box->length, v.value);
        QString inserted = v.value;
        inserted.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        // Each line break counts twice here: "ab\r\ncd" becomes "ab\ncd", which is size 5 plus one
        // break, so the caret lands at start + 6.
        const int end = box->start + int(inserted.size() + inserted.count(u'\n'));
        b.setRichText(id, &doc, end, 0);
        return true;
    }
    if (w == u"選択スタート") {
        // Only a caret is handed over, with no document. The start is capped at the document
        // length and the selection is emptied.
        b.setRichText(id, nullptr, std::min(position(), doc.length()), 0);
        return true;
    }
    if (w == u"選択長さ") {
        // The length is capped at what follows start: with document length 10 and start 7, asking
        // for 5 selects 3.
        b.setRichText(id, nullptr, box->start, std::min(position(), doc.length() - box->start));
        return true;
    }
    if (w == u"制限文字数") {
        b.set(id, Prop::MaxLength, position());
        return true;
    }
    if (w == u"入力ロック") {
        b.set(id, Prop::ReadOnly, v.on());
        return true;
    }
    if (const std::optional<Attr> a = selAttr(w)) {
        QVariant value;
        switch (*a) {
        // The colour comes from the written text through the engine.
        case Attr::Color: value = colorOf(o.engine(), v.raw); break;
        case Attr::Font:
            if (v.value.trimmed().isEmpty()) return true;
            value = v.value;
            break;
        case Attr::Size:
            if (!(v.number > 0 && v.number <= 1638)) return true;
            value = v.number;
            break;
        case Attr::Align: {
            const int n = alignOf(v);
            if (n < 0 || n > 2) return true;
            value = n;
            break;
        }
        case Attr::LeftIndent: case Attr::RightIndent:
            // Indents beyond ±32767 are ignored; others are rounded half away from zero, so 2.5
            // gives 3.
            if (std::fabs(v.number) > 32767) return true;
            value = int(std::lround(v.number));
            break;
        default: value = v.on(); break;
        }
        doc.apply(*a, value, box->start, box->length);
        // 選択余白 sets both margins to the same value.
        if (w == u"選択余白") doc.apply(Attr::RightIndent, value, box->start, box->length);
        b.setRichText(id, &doc, box->start, box->length);
        return true;
    }
    // Not a word of the rich-text box.
    return false;
}

}  // namespace vks::gui
