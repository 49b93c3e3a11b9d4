/*
 * Reads rows of the resource value tables as whole numbers and converts between the words of a
 * list and their positions from 0.
 */
#include "language/value_tables.h"

#include "language/numbers.h"
#include "language/resources.h"

namespace vks {

int32_t tableNumber(int table, const QString& word) {
    if (!tableHas(table, word)) return -1;
    const QString value = tableValue(table, word);
    return isNumeric(value) ? toInt32(toNumber(value)) : 0;
}

int wordToIndex(const QString& text, const QStringList& words) {
    const qsizetype i = words.indexOf(text);
    // A matching word wins over reading the text as a number: with the words "0" and "5", the text
    // "5" gives 1.
    return i >= 0 ? int(i) : toInt32(toNumber(text));
}

QString indexToWord(double number, const QStringList& words) {
    const int32_t i = toInt32(number);
    return i >= 0 && i < words.size() ? words[i] : formatNumber(number);
}

}  // namespace vks
