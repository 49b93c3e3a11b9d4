// Readings of Japanese text in hiragana, by the MeCab morphological analyser
// with the IPA dictionary (ふりがな, and the reading order of 並び替え).
#pragma once
#include <QString>

namespace vks {

class VKS;

// The reading of a text: words with kanji read in hiragana, other words keep
// their spelling (katakana turned into hiragana); spaces and line breaks stay
// where they are. False, after reporting message 27 with the reason (error
// icon), when the dictionary cannot be opened.
bool readingOf(VKS& e, const QString& text, QString* reading);

}  // namespace vks
