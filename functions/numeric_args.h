// Argument reading and result writing shared by the date and number functions.
// A value that cannot be read or computed leaves the result empty: never "inf",
// "nan" or an undefined conversion.
#pragma once
#include <QString>
#include <QStringList>
#include <optional>

namespace vks {

struct Call;

// The evaluated arguments of the call; empty when it was written without any.
QStringList functionArgs(Call& c);
// A whole-number slot of `bits` (16 or 32): the value rounded, ties to even;
// nothing when it lies outside the slot or is no finite number.
std::optional<qint64> wholeNumber(double value, int bits);
std::optional<qint64> wholeNumber(const QString& text, int bits);
// Writes a number as the result when it is finite; otherwise the result stays empty.
void setNumberResult(Call& c, double value);
// The value rounded to 15 significant digits, so that 0.29 × 100 counts as 29.
double normalize15(double value);
// A single-precision value written with 7 significant digits.
QString formatSingle(float value);
// 10 to the power p for whole p, exact where doubles can hold it.
double powerOfTen(int p);

}  // namespace vks
