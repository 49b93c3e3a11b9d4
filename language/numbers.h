// Numbers as the language sees them: texts that read as numbers.
#pragma once
#include <QString>
#include <QStringView>
#include <cstdint>

namespace vks {

// Optional sign, digits, decimal point, exponent, surrounding spaces; full-width
// digits and signs count like half-width ones.
bool isNumeric(QStringView text);
// The number of a numeric text; otherwise the leading number of its half-width
// form (0 when there is none).
double toNumber(QStringView text);
// The general number form: at most 15 significant digits.
QString formatNumber(double value);
// Writes formatNumber(value) of a whole number below 10^15 (exactWhole) so that
// it ends just before `end`, in at most kWholeNumberDigits characters; returns
// where it starts.
inline constexpr int kWholeNumberDigits = 24;
char16_t* writeWholeNumber(double value, char16_t* end);
// Rounds halves to even.
double roundHalfEven(double value);
// Whole-number slots: rounded (ties to even) and clamped to the type's range.
int16_t toInt16(double value);
int32_t toInt32(double value);

// Full-width digits, signs, point and letters turned half-width (numbers only).
QString halfWidthNumber(QStringView text);

}  // namespace vks
