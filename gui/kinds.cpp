/*
 * Describes the object kinds that scripts can create, and the text rules for object names. The
 * kKinds table gives each kind its script word, outside-control prefix, default size, caption and
 * whether it has a window of its own. kindInfo, matchKind, scriptWord, isOutsideKind and
 * isTemplateKind all read that table. foldName turns a name into its registry key by bringing
 * full-width and half-width forms to one form and folding case, and it keeps the last result per
 * thread. toWide does the reverse for ASCII, and keyName builds the text of a pressed key.
 */
#include "gui/kinds.h"

namespace vks::gui {
namespace {

// Order matters because matchKind takes the first entry whose word begins the name. リストビュー stands
// before リスト, so リストビュー1 is a list view and not a list.
const KindInfo kKinds[] = {
    {Kind::Button, u"ボタン", u"", 65, 25, u"ボタン", true},
    {Kind::Text, u"テキスト", u"", 65, 18, u"", true},
    {Kind::MultiText, u"文章テキスト", u"", 65, 57, u"", true},
    {Kind::Picture, u"ピクチャー", u"", 65, 49, u"", true},
    {Kind::Image, u"イメージ", u"", 73, 49, u"", false},
    {Kind::Label, u"ラベル", u"", 65, 12, u"ラベル", false},
    {Kind::Combo, u"選択リスト", u"", 65, 20, u"", true},
    {Kind::EditCombo, u"入力選択リスト", u"", 65, 20, u"", true},
    {Kind::VScroll, u"縦スクロールバー", u"", 17, 65, u"", true},
    {Kind::HScroll, u"横スクロールバー", u"", 73, 17, u"", true},
    {Kind::Check, u"チェック", u"", 65, 17, u"チェック", true},
    {Kind::Option, u"オプション", u"", 73, 17, u"オプション", true},
    {Kind::ListView, u"リストビュー", u"ExLV", 100, 80, u"", true},
    {Kind::List, u"リスト", u"", 65, 18, u"", true},
    {Kind::Frame, u"フレーム", u"", 73, 33, u"フレーム", true},
    {Kind::Shape, u"形", u"", 17, 17, u"", false},
    {Kind::Line, u"ライン", u"", 1, 16, u"", false},
    {Kind::Plugin, u"拡張オブジェクト", u"", 0, 0, u"", false},
    {Kind::Toolbar, u"ツールバー", u"ExTB", 100, 28, u"", true},
    {Kind::Progress, u"プロセスバー", u"ExPB", 100, 20, u"", true},
    {Kind::TreeView, u"ツリービュー", u"ExTV", 100, 80, u"", true},
    {Kind::StatusBar, u"ステータスバー", u"ExSB", 100, 20, u"", true},
    {Kind::Tab, u"タブ", u"ExTS", 100, 60, u"", true},
    {Kind::Slider, u"スライダ", u"ExSD", 100, 30, u"", true},
    {Kind::RichText, u"拡張テキスト", u"ExTx", 100, 60, u"", true},
    {Kind::Browser, u"ブラウザ", u"Web", 200, 150, u"", true},
    {Kind::Grid, u"表", u"Grid", 100, 80, u"", true},
    {Kind::Turtle, u"カメ", u"", 32, 32, u"", false},
    {Kind::Timer, u"タイマー", u"", 0, 0, u"", false},
};
constexpr int kKindCount = int(sizeof(kKinds) / sizeof(kKinds[0]));

const char16_t* const kWindowKinds[] = {
    u"ウィンドウ", u"固定ウィンドウ", u"縁無しウィンドウ", u"ツールウィンドウ", u"固定ツールウィンドウ", u"フルスクリーン",
};

// Half-width katakana U+FF61..U+FF9F and their full-width forms.
const char16_t kHalfKana[] =
    u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";

bool startsWithWord(QStringView name, QStringView word) {
    return name.size() >= word.size() && name.left(word.size()) == word;
}

}  // namespace

const KindInfo* kindTable(int* count) {
    *count = kKindCount;
    return kKinds;
}

const KindInfo* kindInfo(Kind kind) {
    for (const KindInfo& k : kKinds) {
        if (k.kind == kind) return &k;
    }
    return nullptr;
}

// *wordLength gets the length of the matched word, so the caller can read what follows it. It is
// left untouched when nothing matches.
const KindInfo* matchKind(QStringView name, bool lookup, qsizetype* wordLength) {
    for (const KindInfo& k : kKinds) {
        QStringView word(k.word);
        // A shape has two words. シェイプ is tried first and matches in either mode. 形 is tried only
        // on creation (lookup false); in a lookup the loop skips it.
        if (k.kind == Kind::Shape) {
            const QStringView other(u"シェイプ");
            if (startsWithWord(name, other)) {
                *wordLength = other.size();
                return &k;
            }
            if (lookup) continue;
        }
        if (startsWithWord(name, word)) {
            *wordLength = word.size();
            return &k;
        }
    }
    return nullptr;
}

QString scriptWord(Kind kind) {
    // Shape and Window are answered before the table. A shape's script word is シェイプ, not its table
    // word 形, and Window has no entry in kKinds.
    if (kind == Kind::Shape) return QStringLiteral("シェイプ");
    if (kind == Kind::Window) return QStringLiteral("ウィンドウ");
    const KindInfo* k = kindInfo(kind);
    return k ? QString::fromUtf16(k->word) : QString();
}

bool isOutsideKind(Kind kind) {
    const KindInfo* k = kindInfo(kind);
    // Outside kinds are those with a non-empty control-name prefix, such as リストビュー with ExLV. A
    // kind that is not in the table is not outside.
    return k && k->prefix[0] != 0;
}

bool isTemplateKind(Kind kind) {
    // Every kind in the table with an empty prefix is a template, timers and turtles among them.
    // None, Window and Plugin never are.
    return kind != Kind::None && kind != Kind::Window && kind != Kind::Plugin && !isOutsideKind(kind);
}

int windowKindCount() { return int(sizeof(kWindowKinds) / sizeof(kWindowKinds[0])); }

// index must lie between 0 and windowKindCount()-1.
QString windowKindWord(int index) { return QString::fromUtf16(kWindowKinds[index]); }

int matchWindowKind(QStringView name) {
    // Longer words first where one word begins another is not needed: no
    // window kind word begins another one.
    for (int i = 0; i < windowKindCount(); ++i) {
        if (startsWithWord(name, QStringView(kWindowKinds[i]))) return i;
    }
    return -1;
}

static QString foldNameAnew(QStringView name);

QString foldName(QStringView name) {
    // The same name is folded again and again (an object named on every pass of
    // a loop): the last one is kept.
    thread_local QString lastName, lastFolded;
    // Only one name is remembered per thread, so switching between two names folds each of them
    // again every time.
    if (name == lastName) return lastFolded;
    QString folded = foldNameAnew(name);
    lastName = name.toString();
    lastFolded = folded;
    return folded;
}

static QString foldNameAnew(QStringView name) {
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        char16_t c = name[i].unicode();
        // Full-width ASCII U+FF01..U+FF5E sits 0xFEE0 above its ASCII form: ３ (U+FF13) becomes 3
        // (U+0033).
        if (c >= 0xFF01 && c <= 0xFF5E) {
            c = char16_t(c - 0xFEE0);
        } else if (c == 0x3000) {
            c = u' ';
        } else if (c >= 0xFF61 && c <= 0xFF9F) {
            char16_t full = kHalfKana[c - 0xFF61];
            const char16_t next = i + 1 < name.size() ? name[i + 1].unicode() : 0;
            // A voiced or semi-voiced mark joins the kana in front of it.
            if (next == 0xFF9E && ((full >= u'カ' && full <= u'ト') || (full >= u'ハ' && full <= u'ホ'))) {
                full = char16_t(full + 1);
                ++i;
            } else if (next == 0xFF9E && full == u'ウ') {
                full = u'ヴ';
                ++i;
            } else if (next == 0xFF9F && full >= u'ハ' && full <= u'ホ') {
                full = char16_t(full + 2);
                ++i;
            }
            c = full;
        }
        out.append(QChar(c));
    }
    // Case folding runs last, on the whole result, so ＡＢＣ becomes ABC and then abc, the same key
    // as abc.
    return out.toCaseFolded();
}

QString toWide(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        // Printable ASCII moves up by 0xFEE0 to its full-width form (3 becomes ３, A becomes Ａ).
        // Control characters and all non-ASCII text pass through unchanged.
        if (c > 0x20 && c < 0x7F) out.append(QChar(char16_t(c + 0xFEE0)));
        else if (c == 0x20) out.append(QChar(0x3000));
        else out.append(ch);
    }
    return out;
}

QString keyName(int code, int modifiers) {
    QString text = QString::number(code);
    // Codes 47 to 90 show as that character, so 65 gives "A". Codes 91 to 126 keep their number,
    // so 112 gives "112".
    if (code >= 47 && code <= 90) {
        text = QChar(char16_t(code));
    } else if (code <= 46 || code >= 127) {
        // Codes 186 to 191 move down by 144 (186 gives "*"), and 192 to 223 move down by 128 (192
        // gives "@"). Other low or high codes without a name stay as numbers.
        if (code >= 186 && code <= 191) text = QChar(char16_t(code - 144));
        else if (code >= 192 && code <= 223) text = QChar(char16_t(code - 128));
        else if (code == 13) text = QStringLiteral("エンター");
        else if (code == 8) text = QStringLiteral("BackSpace");
        else if (code == 9) text = QStringLiteral("Tab");
        else if (code == 226) text = QStringLiteral("_");
    }
    // The prefixes are prepended in the order Shift, Alt, Control, so they read Control, Alt,
    // Shift: code 83 with modifiers 3 gives コントロール＋シフト＋S. A modifier key itself (16, 17 or 18)
    // does not get its own prefix.
    if ((modifiers & 1) && code != 16) text.prepend(QStringLiteral("シフト＋"));
    if ((modifiers & 4) && code != 18) text.prepend(QStringLiteral("オルト＋"));
    if ((modifiers & 2) && code != 17) text.prepend(QStringLiteral("コントロール＋"));
    return text;
}

}  // namespace vks::gui
