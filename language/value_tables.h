// Lookups in the value tables of the resources, and words that stand for
// positions in a word list. (The plain lookup is tableValue in resources.h;
// evaluating with a table's words lent to the evaluator is VKS::evalWithTable.)
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

namespace vks {

// The value of the word's row read as a whole number: -1 when the table has
// no such row, 0 when the value is no number.
int32_t tableNumber(int table, const QString& word);

// The position (from 0) of the first word equal to the text; otherwise the
// text read as a number, rounded.
int wordToIndex(const QString& text, const QStringList& words);
// The word at the position (the number rounded); the number as text when the
// list has no word there.
QString indexToWord(double number, const QStringList& words);

}  // namespace vks
