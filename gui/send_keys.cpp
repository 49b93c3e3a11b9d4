/*
 * Turns send-keys text into key events. parseSendKeys reads the text once, gathering modifier bits
 * (1 Shift, 2 Ctrl, 4 Alt) that hold for the next key or for a "( )" group. Each character, "~" or
 * braced name then becomes a key-down, an optional typed character and a key-up, built by addKey.
 * codeOfChar and codeOfNamedKey supply the key codes, and typedOfNamedKey supplies the character
 * that some named keys also type. The caller's list is written only when the whole text parses.
 */
#include "gui/send_keys.h"

#include <QHash>

namespace vks::gui {
namespace {

// F1 to F16 map to 111 + n, so "F5" gives 116. A lone "F", "F17" or any unknown name gives 0,
// which parseSendKeys treats as broken.
int codeOfNamedKey(const QString& upper) {
    static const QHash<QString, int> names = {
        {QStringLiteral("ENTER"), 13},   {QStringLiteral("TAB"), 9},        {QStringLiteral("BS"), 8},
        {QStringLiteral("BKSP"), 8},     {QStringLiteral("BACKSPACE"), 8},  {QStringLiteral("ESC"), 27},
        {QStringLiteral("ESCAPE"), 27},  {QStringLiteral("LEFT"), 37},      {QStringLiteral("UP"), 38},
        {QStringLiteral("RIGHT"), 39},   {QStringLiteral("DOWN"), 40},      {QStringLiteral("HOME"), 36},
        {QStringLiteral("END"), 35},     {QStringLiteral("PGUP"), 33},      {QStringLiteral("PGDN"), 34},
        {QStringLiteral("INSERT"), 45},  {QStringLiteral("INS"), 45},       {QStringLiteral("DELETE"), 46},
        {QStringLiteral("DEL"), 46},     {QStringLiteral("BREAK"), 19},     {QStringLiteral("CAPSLOCK"), 20},
        {QStringLiteral("NUMLOCK"), 144}, {QStringLiteral("SCROLLLOCK"), 145}, {QStringLiteral("HELP"), 47},
        {QStringLiteral("PRTSC"), 44},
    };
    auto it = names.constFind(upper);
    if (it != names.constEnd()) return *it;
    if (upper.startsWith(u'F')) {
        bool ok = false;
        const int n = upper.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 16) return 111 + n;
    }
    return 0;
}

int codeOfChar(QChar c) {
    // Letters are upper-cased first, so "a" and "A" share a code. Letters, digits and space use
    // their own character code.
    const char16_t u = c.toUpper().unicode();
    if ((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u' ') return u;
    switch (u) {
    // Each pair of punctuation characters shares one key code.
    case u'*': case u':': return 186;
    case u'+': case u';': return 187;
    case u',': case u'<': return 188;
    case u'-': case u'=': return 189;
    case u'.': case u'>': return 190;
    case u'/': case u'?': return 191;
    case u'@': case u'`': return 192;
    case u'[': case u'{': return 219;
    case u'\\': case u'|': return 220;
    case u']': case u'}': return 221;
    case u'^': case u'~': return 222;
    case u'_': return 226;
    // Other ASCII characters have no key (0), and any non-ASCII character gets 229.
    default: return u < 128 ? 0 : 229;
    }
}

// Named keys that type a character as well: Enter, Tab, BackSpace and Esc.
QString typedOfNamedKey(int code) {
    switch (code) {
    case 13: return QStringLiteral("\r");
    case 9: return QStringLiteral("\t");
    case 8: return QStringLiteral("\b");
    case 27: return QString(QChar(27));
    default: return QString();
    }
}

void addKey(QList<UiEvent>* out, int code, int shift, const QString& typed) {
    UiEvent ev;
    ev.key = code;
    ev.shift = shift;
    ev.type = EvType::KeyDown;
    out->append(ev);
    // The typed character is left out when Ctrl (2) or Alt (4) is held; Shift alone (1) still
    // types.
    if (!typed.isEmpty() && (shift & 6) == 0) {
        ev.type = EvType::KeyPress;
        ev.text = typed;
        out->append(ev);
        ev.text.clear();
    }
    ev.type = EvType::KeyUp;
    out->append(ev);
}

void addChar(QList<UiEvent>* out, QChar c, int shift) {
    // An upper-case character adds Shift: 'A' gives code 65 with Shift and types "A".
    const bool upper = c.isUpper();
    addKey(out, codeOfChar(c), shift | (upper ? 1 : 0), QString(c));
}

}  // namespace

bool parseSendKeys(const QString& keys, QList<UiEvent>* events) {
    QList<UiEvent> out;
    int pending = 0;   // modifiers waiting for the next key
    int group = 0;     // modifiers held for a "( )" group
    bool inGroup = false;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QChar c = keys[i];
        // Taken before the modifier check, so the key after "+^" gets both bits (3), plus any bits
        // of an open group.
        const int held = pending | (inGroup ? group : 0);
        if (c == u'+' || c == u'^' || c == u'%') {
            pending |= c == u'+' ? 1 : c == u'^' ? 2 : 4;
            continue;
        }
        if (c == u'(') {
            if (inGroup) return false;
            inGroup = true;
            // Modifiers written just before "(" hold for every key up to ")"; a second "(" inside
            // a group breaks the text.
            group = pending;
            pending = 0;
            continue;
        }
        if (c == u')') {
            if (!inGroup) return false;
            inGroup = false;
            group = 0;
            continue;
        }
        if (c == u'~') {
            addKey(&out, 13, held, QStringLiteral("\r"));
        } else if (c == u'{') {
            // "{}}" names the closing brace itself.
            qsizetype close = keys.indexOf(u'}', i + 2);
            // The search starts two past the brace, so in "{}}" the first "}" is the name. A brace
            // that never closes breaks the text.
            if (close < 0) return false;
            QString name = keys.mid(i + 1, close - i - 1);
            i = close;
            int repeat = 1;
            const qsizetype space = name.lastIndexOf(u' ');
            // A count follows the last space: "{LEFT 3}" gives LEFT three times and "{LEFT 0}"
            // gives nothing. In "{ }" the space is at position 0, so it is not a count and a space
            // is typed.
            if (space > 0) {
                bool ok = false;
                repeat = name.mid(space + 1).toInt(&ok);
                if (!ok || repeat < 0) return false;
                name.truncate(space);
            }
            for (int n = 0; n < repeat; ++n) {
                // A one-character name types that character, as in "{+}" or "{(}".
                if (name.size() == 1) {
                    addChar(&out, name[0], held);
                } else {
                    const int code = codeOfNamedKey(name.toUpper());
                    if (code == 0) return false;
                    addKey(&out, code, held, typedOfNamedKey(code));
                }
            }
        } else {
            addChar(&out, c, held);
        }
        // Modifiers outside a group last for one key only.
        pending = 0;
    }
    // An unclosed group breaks the text, and events is left as it was.
    if (inGroup) return false;
    *events = out;
    return true;
}

}  // namespace vks::gui
