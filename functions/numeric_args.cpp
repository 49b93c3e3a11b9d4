/*
 * Reads arguments and writes numeric results for the number functions, turning values that are out
 * of range, infinite or not a number into an empty result or an empty optional. normalize15 and
 * powerOfTen keep decimal scaling close to the written digits.
 */
#include "functions/numeric_args.h"

#include <cstdio>
#include <cstdlib>

#include "engine/vks.h"
#include "language/numbers.h"

namespace vks {

QStringList functionArgs(Call& c) {
    // An argument text of only spaces counts as no arguments, so callers' isEmpty checks treat it
    // as a call without any.
    if (trimSpaces(c.argumentText).isEmpty()) return {};
    return c.arguments();
}

std::optional<qint64> wholeNumber(double value, int bits) {
    if (!std::isfinite(value)) return std::nullopt;
    const double r = std::nearbyint(value);
    // Every bits value other than 16 gets the 32-bit range.
    const double limit = bits == 16 ? 32768.0 : 2147483648.0;
    // For 16 bits, 32767.5 rounds to 32768 and is refused, while -32768 is accepted.
    if (r >= limit || r < -limit) return std::nullopt;
    return qint64(r);
}

std::optional<qint64> wholeNumber(const QString& text, int bits) { return wholeNumber(toNumber(text), bits); }

void setNumberResult(Call& c, double value) {
    if (std::isfinite(value)) c.result = formatNumber(value);
}

double normalize15(double value) {
    if (!std::isfinite(value) || value == 0) return value;
    char buf[64];
    // Printing with 15 significant digits and reading back drops the binary noise in the last
    // digits.
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return std::strtod(buf, nullptr);
}

QString formatSingle(float value) {
    if (!std::isfinite(value)) return QString();
    return formatNumber(std::strtod(QByteArray::number(double(value), 'g', 7).constData(), nullptr));
}

double powerOfTen(int p) {
    if (p >= 0) return std::pow(10.0, p);
    // A negative power is taken as 1 over the exact positive power, so 10^-3 is one correctly
    // rounded division.
    return 1.0 / std::pow(10.0, -p);
}

}  // namespace vks
