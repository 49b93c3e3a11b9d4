// Number functions: １０進数, １６進数, rounding, trigonometry, roots, powers,
// logarithms, 乱数 and 円周率.
#include "engine/vks.h"
#include "functions/numeric_args.h"
#include "language/numbers.h"
#include "platform/clock.h"

namespace vks {
namespace {

// π as the language defines it, and the degree that follows from it.
constexpr double kPi = 3.14159;
constexpr double kDegree = kPi / 180;

// The first argument as a number (full-width digits allowed; a text that is no
// number reads as far as its leading digits go, or 0).
double firstNumber(Call& c) {
    const QStringList args = functionArgs(c);
    return args.isEmpty() ? 0 : toNumber(args[0]);
}

// The optional second argument as a whole number; 0 when missing.
std::optional<qint64> placesArgument(const QStringList& args) {
    if (args.size() < 2) return qint64(0);
    return wholeNumber(args[1], 16);
}

// Half away from zero to two decimal places.
double roundTwoPlaces(double v) {
    const double scaled = normalize15(v * 100);
    return std::trunc(scaled + (scaled < 0 ? -0.5 : 0.5)) / 100;
}

// Scales x by 10^p, applies `whole` to the scaled value (normalised to 15 digits), scales back.
template <typename F>
void scaledWhole(Call& c, double x, qint64 p, F whole) {
    const double factor = powerOfTen(int(p));
    if (!std::isfinite(factor) || factor == 0) return;
    const double w = whole(normalize15(x * factor));
    // Dividing by 10^p keeps decimals exact; for negative p multiply by 10^-p.
    setNumberResult(c, p >= 0 ? w / factor : w * powerOfTen(int(-p)));
}

void functionFromHex(Call& c) {
    const QStringList args = functionArgs(c);
    QString t = halfWidthNumber(args.value(0));
    t.remove(u' ');
    if (t.startsWith(QStringLiteral("&h"), Qt::CaseInsensitive)) t.remove(0, 2);
    // Digits up to the first character that is no hexadecimal digit.
    qsizetype i = 0;
    while (i < t.size() && t[i] == u'0') ++i;
    quint64 value = 0;
    int digits = 0;
    for (; i < t.size(); ++i) {
        const int d = QChar(t[i]).isDigit() ? t[i].unicode() - u'0'
                      : (t[i].toLower() >= u'a' && t[i].toLower() <= u'f') ? t[i].toLower().unicode() - u'a' + 10
                                                                            : -1;
        if (d < 0) break;
        if (++digits > 8) return;  // beyond 32 bits
        value = value * 16 + quint64(d);
    }
    // Up to eight digits are a 32-bit number: FFFF is 65535, FFFFFFFF is -1.
    c.result = QString::number(qint32(quint32(value)));
}
VKS_FUNCTION(300, functionFromHex);

void functionToHex(Call& c) {
    const auto v = wholeNumber(firstNumber(c), 32);
    if (v) c.result = QString::number(quint32(qint32(*v)), 16).toUpper();
}
VKS_FUNCTION(301, functionToHex);

void functionTruncate(Call& c) {
    const QStringList args = functionArgs(c);
    const auto p = placesArgument(args);
    if (!p) return;
    scaledWhole(c, toNumber(args.value(0)), *p, [](double v) { return std::trunc(v); });
}
VKS_FUNCTION(302, functionTruncate);

void functionFloor(Call& c) { setNumberResult(c, std::floor(firstNumber(c))); }
VKS_FUNCTION(303, functionFloor);

void functionSine(Call& c) { setNumberResult(c, roundTwoPlaces(std::sin(firstNumber(c) * kDegree))); }
VKS_FUNCTION(304, functionSine);

void functionCosine(Call& c) { setNumberResult(c, roundTwoPlaces(std::cos(firstNumber(c) * kDegree))); }
VKS_FUNCTION(305, functionCosine);

void functionTangent(Call& c) { setNumberResult(c, roundTwoPlaces(std::tan(firstNumber(c) * kDegree))); }
VKS_FUNCTION(306, functionTangent);

// Half away from zero; position 3 keeps two decimals, 0 and 1 give a whole
// number, -1 rounds to tens.
void functionRound(Call& c) {
    const QStringList args = functionArgs(c);
    auto p = placesArgument(args);
    if (!p) return;
    if (*p > 0) *p -= 1;
    const double x = toNumber(args.value(0));
    const double half = x < 0 ? -0.5 : 0.5;
    scaledWhole(c, x, *p, [half](double v) { return std::trunc(v + half); });
}
VKS_FUNCTION(307, functionRound);

void functionAbs(Call& c) { setNumberResult(c, std::fabs(firstNumber(c))); }
VKS_FUNCTION(308, functionAbs);

void functionSqrt(Call& c) {
    const double x = firstNumber(c);
    if (x >= 0) setNumberResult(c, std::sqrt(x));
}
VKS_FUNCTION(309, functionSqrt);

void functionExp(Call& c) { setNumberResult(c, std::exp(firstNumber(c))); }
VKS_FUNCTION(310, functionExp);

void functionRandom(Call& c) {
    VKS& e = c.engine;
    const auto m = wholeNumber(firstNumber(c) + 1, 32);
    if (!m) {
        e.reportError(QStringLiteral("数値が大きすぎます"), Icon::Error);
        return;
    }
    c.result = QString::number(qint64(std::floor(double(*m) * nextRandom())));
}
VKS_FUNCTION(311, functionRandom);

void functionLog(Call& c) {
    const double x = firstNumber(c);
    if (x > 0) setNumberResult(c, std::log(x));
}
VKS_FUNCTION(312, functionLog);

void functionArcTangent(Call& c) { setNumberResult(c, std::atan(firstNumber(c))); }
VKS_FUNCTION(321, functionArcTangent);

void functionRadians(Call& c) { setNumberResult(c, firstNumber(c) * kDegree); }
VKS_FUNCTION(322, functionRadians);

void functionPi(Call& c) { c.result = QStringLiteral("3.14159"); }
VKS_FUNCTION(323, functionPi);

// Defined on -1 to 1, ends included.
void functionArcSine(Call& c) {
    const double x = firstNumber(c);
    if (x >= -1 && x <= 1) setNumberResult(c, std::asin(x));
}
VKS_FUNCTION(324, functionArcSine);

void functionArcCosine(Call& c) {
    const double x = firstNumber(c);
    if (x >= -1 && x <= 1) setNumberResult(c, std::acos(x));
}
VKS_FUNCTION(325, functionArcCosine);

// A true ceiling at the given number of decimal places.
void functionCeiling(Call& c) {
    const QStringList args = functionArgs(c);
    const auto p = placesArgument(args);
    if (!p) return;
    scaledWhole(c, toNumber(args.value(0)), *p, [](double v) { return std::ceil(v); });
}
VKS_FUNCTION(326, functionCeiling);

}  // namespace
}  // namespace vks
