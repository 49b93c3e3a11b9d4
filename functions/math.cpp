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
double firstNumber(VKS& e) {
    const QStringList args = functionArgs(e);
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
void scaledWhole(VKS& e, double x, qint64 p, F whole) {
    const double factor = powerOfTen(int(p));
    if (!std::isfinite(factor) || factor == 0) return;
    const double w = whole(normalize15(x * factor));
    // Dividing by 10^p keeps decimals exact; for negative p multiply by 10^-p.
    setNumberResult(e, p >= 0 ? w / factor : w * powerOfTen(int(-p)));
}

void functionFromHex(VKS& e) {
    const QStringList args = functionArgs(e);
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
    e.functionResult = QString::number(qint32(quint32(value)));
}
VKS_FUNCTION(300, functionFromHex);

void functionToHex(VKS& e) {
    const auto v = wholeNumber(firstNumber(e), 32);
    if (v) e.functionResult = QString::number(quint32(qint32(*v)), 16).toUpper();
}
VKS_FUNCTION(301, functionToHex);

void functionTruncate(VKS& e) {
    const QStringList args = functionArgs(e);
    const auto p = placesArgument(args);
    if (!p) return;
    scaledWhole(e, toNumber(args.value(0)), *p, [](double v) { return std::trunc(v); });
}
VKS_FUNCTION(302, functionTruncate);

void functionFloor(VKS& e) { setNumberResult(e, std::floor(firstNumber(e))); }
VKS_FUNCTION(303, functionFloor);

void functionSine(VKS& e) { setNumberResult(e, roundTwoPlaces(std::sin(firstNumber(e) * kDegree))); }
VKS_FUNCTION(304, functionSine);

void functionCosine(VKS& e) { setNumberResult(e, roundTwoPlaces(std::cos(firstNumber(e) * kDegree))); }
VKS_FUNCTION(305, functionCosine);

void functionTangent(VKS& e) { setNumberResult(e, roundTwoPlaces(std::tan(firstNumber(e) * kDegree))); }
VKS_FUNCTION(306, functionTangent);

// Half away from zero; position 3 keeps two decimals, 0 and 1 give a whole
// number, -1 rounds to tens.
void functionRound(VKS& e) {
    const QStringList args = functionArgs(e);
    auto p = placesArgument(args);
    if (!p) return;
    if (*p > 0) *p -= 1;
    const double x = toNumber(args.value(0));
    const double half = x < 0 ? -0.5 : 0.5;
    scaledWhole(e, x, *p, [half](double v) { return std::trunc(v + half); });
}
VKS_FUNCTION(307, functionRound);

void functionAbs(VKS& e) { setNumberResult(e, std::fabs(firstNumber(e))); }
VKS_FUNCTION(308, functionAbs);

void functionSqrt(VKS& e) {
    const double x = firstNumber(e);
    if (x >= 0) setNumberResult(e, std::sqrt(x));
}
VKS_FUNCTION(309, functionSqrt);

void functionExp(VKS& e) { setNumberResult(e, std::exp(firstNumber(e))); }
VKS_FUNCTION(310, functionExp);

void functionRandom(VKS& e) {
    const auto m = wholeNumber(firstNumber(e) + 1, 32);
    if (!m) {
        e.reportError(QStringLiteral("数値が大きすぎます"), Icon::Error);
        return;
    }
    e.functionResult = QString::number(qint64(std::floor(double(*m) * nextRandom())));
}
VKS_FUNCTION(311, functionRandom);

void functionLog(VKS& e) {
    const double x = firstNumber(e);
    if (x > 0) setNumberResult(e, std::log(x));
}
VKS_FUNCTION(312, functionLog);

void functionArcTangent(VKS& e) { setNumberResult(e, std::atan(firstNumber(e))); }
VKS_FUNCTION(321, functionArcTangent);

void functionRadians(VKS& e) { setNumberResult(e, firstNumber(e) * kDegree); }
VKS_FUNCTION(322, functionRadians);

void functionPi(VKS& e) { e.functionResult = QStringLiteral("3.14159"); }
VKS_FUNCTION(323, functionPi);

// Defined on -1 to 1, ends included.
void functionArcSine(VKS& e) {
    const double x = firstNumber(e);
    if (x >= -1 && x <= 1) setNumberResult(e, std::asin(x));
}
VKS_FUNCTION(324, functionArcSine);

void functionArcCosine(VKS& e) {
    const double x = firstNumber(e);
    if (x >= -1 && x <= 1) setNumberResult(e, std::acos(x));
}
VKS_FUNCTION(325, functionArcCosine);

// A true ceiling at the given number of decimal places.
void functionCeiling(VKS& e) {
    const QStringList args = functionArgs(e);
    const auto p = placesArgument(args);
    if (!p) return;
    scaledWhole(e, toNumber(args.value(0)), *p, [](double v) { return std::ceil(v); });
}
VKS_FUNCTION(326, functionCeiling);

}  // namespace
}  // namespace vks
