// Width, kana and case forms of text, by our own tables so that every result
// stays inside the Shift-JIS (CP932) repertoire and survives saving.
#pragma once
#include <QString>

namespace vks {

// Letters, digits, symbols, space and half-width katakana to their full-width
// forms ("ｶﾞ" becomes "ガ"); "\" becomes "＼", "'" "’", "\"" "”", "~" "～".
QString fullWidthOf(const QString& text);
// The reverse: full-width ASCII forms, the ideographic space and katakana to
// half width ("ガ" becomes "ｶﾞ"); "￥" and "＼" become "\", "’" and "‘" "'",
// "”" and "“" "\"", "～", "〜" and "￣" "~". Hiragana and kanji stay.
QString halfWidthOf(const QString& text);
// Full-width katakana to hiragana; ヴ, ヵ and ヶ (no hiragana in CP932) stay.
QString hiraganaOf(const QString& text);
// Hiragana to full-width katakana.
QString katakanaOf(const QString& text);
// Simple (one character to one character) case mapping.
QString upperCaseOf(const QString& text);
QString lowerCaseOf(const QString& text);

}  // namespace vks
