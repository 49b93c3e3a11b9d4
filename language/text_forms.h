// Character forms: full width and half width, hiragana and katakana.
#pragma once
#include <QString>

namespace vks {

// Half-width letters, digits, signs, spaces and katakana (with their sound marks
// joined: ｶﾞ becomes ガ) become full width; everything else stays.
QString toFullWidth(const QString& text);
// The reverse: full-width ASCII forms, spaces, katakana (ガ becomes ｶﾞ) and the
// Japanese punctuation that has a half-width form become half width.
QString toHalfWidth(const QString& text);
// Full-width katakana become hiragana.
QString toHiragana(const QString& text);
// Hiragana become full-width katakana.
QString toKatakana(const QString& text);

}  // namespace vks
