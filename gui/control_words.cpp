// Property words of the simple controls: text boxes, picture boxes, scroll
// bars, lists, check and option buttons, buttons, images, labels, shapes and
// timers.
#include <cmath>

#include "engine/vks.h"
#include "gui/property_words.h"
#include "language/colors.h"
#include "language/lists.h"
#include "language/numbers.h"
#include "language/value_tables.h"

namespace vks::gui {
namespace {

const QStringList& imeWords() {
    static const QStringList w = {QStringLiteral("普通"),     QStringLiteral("オン"),     QStringLiteral("オフ"),
                                  QStringLiteral("無効"),     QStringLiteral("ひらがな"), QStringLiteral("カタカナ"),
                                  QStringLiteral("半角カタカナ"), QStringLiteral("英数字"), QStringLiteral("半角英数字")};
    return w;
}

const QStringList& shapeWords() {
    static const QStringList w = {QStringLiteral("長方形"), QStringLiteral("正方形"), QStringLiteral("楕円"),
                                  QStringLiteral("円"), QStringLiteral("丸めの長方形")};
    return w;
}

const QStringList& alignWords() {
    static const QStringList w = {QStringLiteral("左"), QStringLiteral("右"), QStringLiteral("中央")};
    return w;
}

// A word of a list, or a number. The word is taken as written first: some
// of these words (ひらがな, 左, 右) are also names of functions, which the
// evaluated value would have called.
int listWord(const SetValue& v, const QStringList& words) {
    // Trimming and removing one enclosing 「」 pair lets a quoted word such as 「左」 match the list
    // entry 左 before any evaluation is involved.
    QString raw = v.raw.trimmed();
    if (raw.size() >= 2 && raw.front() == u'「' && raw.back() == u'」') raw = raw.mid(1, raw.size() - 2);
    const qsizetype at = words.indexOf(raw);
    // The written word is looked up first. For example, a raw 右 gives index 1 straight away. Only
    // when the word is not in the list is the evaluated value handed to wordToIndex.
    return at >= 0 ? int(at) : wordToIndex(v.value, words);
}

bool isTextBox(Kind k) { return k == Kind::Text || k == Kind::MultiText; }
bool isScroll(Kind k) { return k == Kind::VScroll || k == Kind::HScroll; }
// Combo and EditCombo take the same list words as List.
bool isList(Kind k) { return k == Kind::List || k == Kind::Combo || k == Kind::EditCombo; }

// Line and column of the caret in a text whose lines end in CR LF (or LF).
void caretPlace(const QString& text, int caret, int* line, int* column) {
    // A caret past the end counts as the end of the text, and a negative caret counts as its
    // start.
    caret = std::clamp(caret, 0, int(text.size()));
    int lines = 1, lineStart = 0;
    for (int i = 0; i < caret; ++i) {
        if (text[i] == u'\n') {
            ++lines;
            lineStart = i + 1;
        }
    }
    *line = lines;
    *column = caret - lineStart + 1;
}

}  // namespace

// Any word other than these four gives 0, which setControl takes as "leave ScaleMode as it is".
int scaleModeOf(const QString& word) {
    if (word == u"標準") return 3;
    if (word == u"印刷用") return 2;
    if (word == u"ミリメートル") return 6;
    if (word == u"センチメートル") return 7;
    return 0;
}

// Any other stored mode reads back as an empty text.
QString scaleModeWord(int mode) {
    switch (mode) {
    case 3: return QStringLiteral("標準");
    case 2: return QStringLiteral("印刷用");
    case 6: return QStringLiteral("ミリメートル");
    case 7: return QStringLiteral("センチメートル");
    default: return QString();
    }
}

// Dispatches first on the control's kind and then on the word. It gives nullopt when this kind has
// no such word.
std::optional<QString> PropertyWords::readControl(const QString& w) {
    const Kind k = r_.kind;
    if (isTextBox(k)) {
        if (w == u"隠し文字") return get(Prop::PasswordChar).toString();
        if (w == u"選択") return get(Prop::SelText).toString();
        if (w == u"選択スタート") return number(Prop::SelStart);
        if (w == u"選択長さ") return number(Prop::SelLength);
        if (w == u"行数" || w == u"桁数") {
            int line = 1, column = 1;
            // 行数 and 桁数 are not stored. Both are worked out from where SelStart falls in Text, so
            // they follow every change to the selection start.
            caretPlace(get(Prop::Text).toString(), get(Prop::SelStart).toInt(), &line, &column);
            return QString::number(w == u"行数" ? line : column);
        }
        if (w == u"制限文字数") return number(Prop::MaxLength);
        if (w == u"入力ロック") return yesNo(Prop::ReadOnly);
        if (w == u"ＩＭＥの状態") return indexToWord(get(Prop::ImeMode).toInt(), imeWords());
        // A single-line text box always reports 0 for 折り返し.
        if (w == u"折り返し") return k == Kind::MultiText ? yesNo(Prop::WordWrap) : QStringLiteral("0");
    } else if (k == Kind::Picture) {
        if (w == u"自動調整") return yesNo(Prop::AutoSize);
        // Border is written as a whole number but read back only as yes or no, depending on
        // whether it is nonzero.
        if (w == u"枠") return yesNoText(get(Prop::Border).toInt() != 0);
        if (w == u"再描画") return yesNo(Prop::AutoRedraw);
        if (w == u"描画モード") return number(Prop::DrawMode);
        if (w == u"描画スタイル") return number(Prop::DrawStyle);
        if (w == u"座標") return scaleModeWord(get(Prop::ScaleMode).toInt());
    } else if (isScroll(k)) {
        if (w == u"最大幅") return number(Prop::LargeChange);
        if (w == u"最小幅") return number(Prop::SmallChange);
        if (w == u"最大値" || w == u"最高値") return number(Prop::Max);
        if (w == u"最小値" || w == u"最低値") return number(Prop::Min);
        if (w == u"数字") return number(Prop::Value);
    } else if (isList(k)) {
        // The count comes from the backend's item list, not from a property.
        if (w == u"数") return QString::number(b_.items(id_).size());
        if (w == u"番号") return number(Prop::ListIndex);
        if (w == u"ソート") return yesNo(Prop::Sorted);
        if (w == u"一覧") {
            QStringList items = b_.items(id_);
            // Each item is escaped before the items are joined with commas. setControl's 一覧 runs
            // unescapeListItem on each part it splits.
            for (QString& item : items) item = escapeListItem(item);
            return items.join(u',');
        }
    } else if (k == Kind::Check || k == Kind::Option) {
        if (w == u"チェック") return number(Prop::Value);
    } else if (k == Kind::Button) {
        if (w == u"エンター") return yesNo(Prop::Default);
        if (w == u"キャンセル") return yesNo(Prop::Cancel);
    } else if (k == Kind::Image) {
        if (w == u"拡大縮小") return yesNo(Prop::Stretch);
    } else if (k == Kind::Label) {
        if (w == u"透明化") return yesNo(Prop::Transparent);
        if (w == u"自動調整") return yesNo(Prop::AutoSize);
        if (w == u"表示位置") return indexToWord(get(Prop::Alignment).toInt(), alignWords());
    } else if (k == Kind::Shape) {
        if (w == u"形") {
            const int shape = get(Prop::ShapeKind).toInt();
            // setControl accepts 0 to 5 but the list has five words, so a stored 5 reads back as
            // the last word, the same as 4.
            return shape == 5 ? shapeWords()[4] : indexToWord(shape, shapeWords());
        }
        if (w == u"線の太さ") return number(Prop::BorderWidth);
        if (w == u"線の色") return colorText(Prop::BorderColor);
        if (w == u"線の種類") return number(Prop::BorderStyle);
    } else if (k == Kind::Timer) {
        if (w == u"時間") return formatNumber(get(Prop::Interval).toInt());
        // 有効 stays on while a tick is running even if TimerOn is off, because changes made during
        // a tick go to stoppedInTick instead.
        if (w == u"有効") return yesNoText(get(Prop::TimerOn).toBool() || r_.tickRunning);
    }
    return std::nullopt;
}

// Returns true whenever the word belongs to this kind, even when the value is refused and nothing
// changes. It returns false only when the kind has no such word.
bool PropertyWords::setControl(const QString& w, const SetValue& v) {
    const Kind k = r_.kind;
    if (isTextBox(k)) {
        // Only the first character is kept; an empty value clears the character.
        if (w == u"隠し文字") return set(Prop::PasswordChar, v.value.left(1)), true;
        if (w == u"選択") return set(Prop::SelText, v.value), true;
        // Negative positions and lengths are raised to 0.
        if (w == u"選択スタート") return set(Prop::SelStart, std::max(0, v.whole())), true;
        if (w == u"選択長さ") return set(Prop::SelLength, std::max(0, v.whole())), true;
        if (w == u"制限文字数") return set(Prop::MaxLength, std::max(0, v.whole())), true;
        if (w == u"入力ロック") return set(Prop::ReadOnly, v.on()), true;
        if (w == u"ＩＭＥの状態") return set(Prop::ImeMode, listWord(v, imeWords())), true;
        // On a single-line box 折り返し is not taken, and setControl falls through to return false.
        if (w == u"折り返し" && k == Kind::MultiText) {
            set(Prop::WordWrap, v.whole() == 1);
            o_.setLastObject(id_);
            return true;
        }
    } else if (k == Kind::Picture) {
        if (w == u"自動調整") return set(Prop::AutoSize, v.on()), true;
        if (w == u"枠") return set(Prop::Border, v.whole()), true;
        // One value sets both AutoRedraw and ClipControls, so the two always change together.
        if (w == u"再描画") {
            set(Prop::AutoRedraw, v.on());
            set(Prop::ClipControls, v.on());
            return true;
        }
        if (w == u"描画モード") return set(Prop::DrawMode, v.whole()), true;
        if (w == u"描画スタイル") return set(Prop::DrawStyle, v.whole()), true;
        if (w == u"座標") {
            // An unknown word leaves ScaleMode unchanged but still counts as handled.
            if (const int mode = scaleModeOf(v.value)) set(Prop::ScaleMode, mode);
            return true;
        }
    } else if (isScroll(k)) {
        // The word only picks the property here. The size check and the range rules below are
        // shared by all five words.
        Prop p;
        if (w == u"最大幅") p = Prop::LargeChange;
        else if (w == u"最小幅") p = Prop::SmallChange;
        else if (w == u"最大値" || w == u"最高値") p = Prop::Max;
        else if (w == u"最小値" || w == u"最低値") p = Prop::Min;
        else if (w == u"数字") p = Prop::Value;
        else return false;
        // The limit is tested on the unrounded number. For example, 40000 reports an error and
        // leaves the bar as it was.
        if (std::fabs(v.number) > 32767) {
            e_.reportError(QStringLiteral("数値が大きすぎます。"), Icon::Error);
            return true;
        }
        int n = v.whole();
        if (p == Prop::Value) {
            // Past the maximum gives the maximum; past the minimum the bar refuses
            // the value and keeps its own (the range may run either way).
            const int lo = get(Prop::Min).toInt(), hi = get(Prop::Max).toInt();
            const bool rising = lo <= hi;
            // With Min 0 and Max 100, a value of 150 becomes 100 and -5 is refused. With Min 100
            // and Max 0, -5 becomes 0 and 150 is refused.
            if (rising ? n > hi : n < hi) n = hi;
            if (rising ? n < lo : n > lo) return true;
        }
        // A step size below 1 is ignored.
        if ((p == Prop::SmallChange || p == Prop::LargeChange) && n < 1) return true;
        set(p, n);
        return true;
    } else if (isList(k)) {
        if (w == u"番号") {
            const int n = v.whole();
            // Values from -1 up to the item count minus one are taken; anything else leaves
            // ListIndex as it was.
            if (n >= -1 && n < b_.items(id_).size()) set(Prop::ListIndex, n);
            return true;
        }
        if (w == u"一覧") {
            QString text = v.value;
            // The full-width commas 、 and ， also separate items.
            text.replace(u'、', u',').replace(u'，', u',');
            QStringList parts;
            // If the text holds any line break, each line is one item and commas stay inside
            // items. For example, "a,b\nc" gives "a,b" and "c". CR LF and lone CR are turned into
            // LF first.
            if (text.contains(u'\n') || text.contains(u'\r')) {
                text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
                parts = text.split(u'\n');
            } else {
                parts = text.split(u',');
            }
            // Without this, splitting an empty text would leave one empty item instead of an empty
            // list.
            if (text.isEmpty()) parts.clear();
            for (QString& p : parts) p = unescapeListItem(p);
            b_.setItems(id_, parts);
            return true;
        }
        if (w == u"追加") {
            b_.addItem(id_, v.value);
            return true;
        }
        if (w == u"削除") {
            const int n = v.whole();
            // An index outside the list removes nothing.
            if (n >= 0 && n < b_.items(id_).size()) b_.removeItem(id_, n);
            return true;
        }
    } else if (k == Kind::Check || k == Kind::Option) {
        if (w == u"チェック") {
            const int n = v.whole();
            // A check box takes 0 to 2, an option button only 0 or 1.
            if (n >= 0 && n <= (k == Kind::Check ? 2 : 1)) set(Prop::Value, n);
            return true;
        }
    } else if (k == Kind::Button) {
        if (w == u"エンター") return set(Prop::Default, v.on()), true;
        if (w == u"キャンセル") return set(Prop::Cancel, v.on()), true;
    } else if (k == Kind::Image) {
        if (w == u"拡大縮小") return set(Prop::Stretch, v.on()), true;
    } else if (k == Kind::Label) {
        // Only an exact 1 turns 透明化 on, unlike the v.on() test used by the other yes/no words.
        if (w == u"透明化") return set(Prop::Transparent, v.whole() == 1), true;
        if (w == u"自動調整") return set(Prop::AutoSize, v.on()), true;
        if (w == u"表示位置") {
            const int a = listWord(v, alignWords());
            // listWord can give any number through its fallback, so anything outside 0 to 2 is
            // ignored.
            if (a >= 0 && a <= 2) set(Prop::Alignment, a);
            return true;
        }
    } else if (k == Kind::Shape) {
        if (w == u"形") {
            const int shape = listWord(v, shapeWords());
            if (shape >= 0 && shape <= 5) set(Prop::ShapeKind, shape);
            return true;
        }
        // A line width below 1 becomes 1.
        if (w == u"線の太さ") return set(Prop::BorderWidth, std::max(1, v.whole())), true;
        if (w == u"線の色") return set(Prop::BorderColor, colorOf(e_, v.raw)), true;
        if (w == u"線の種類") return set(Prop::BorderStyle, v.whole()), true;
    } else if (k == Kind::Timer) {
        if (w == u"時間") {
            // A negative interval is stored as 0.
            const int ms = std::max(0, v.whole());
            b_.set(id_, Prop::Interval, ms);
            // Setting the interval to 0 while a tick runs marks the timer as stopped once the tick
            // ends.
            if (ms == 0 && r_.tickRunning) r_.stoppedInTick = true;
            return true;
        }
        if (w == u"有効") {
            // During a tick only stoppedInTick is recorded and TimerOn is left untouched. Outside
            // a tick, TimerOn is written directly.
            if (r_.tickRunning) r_.stoppedInTick = !v.on();
            else b_.set(id_, Prop::TimerOn, v.on());
            return true;
        }
    }
    return false;
}

}  // namespace vks::gui
