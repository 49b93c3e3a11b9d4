#include "language/colors.h"

#include <utility>

#include "engine/vks.h"
#include "language/numbers.h"
#include "language/resources.h"

namespace vks {
namespace {

constexpr int kColorTable = 206;

const int32_t kBasicColors[16] = {
    rgbColor(0, 0, 0),       rgbColor(0, 0, 128),   rgbColor(0, 128, 0),   rgbColor(0, 128, 128),
    rgbColor(128, 0, 0),     rgbColor(128, 0, 128), rgbColor(128, 128, 0), rgbColor(192, 192, 192),
    rgbColor(128, 128, 128), rgbColor(0, 0, 255),   rgbColor(0, 255, 0),   rgbColor(0, 255, 255),
    rgbColor(255, 0, 0),     rgbColor(255, 0, 255), rgbColor(255, 255, 0), rgbColor(255, 255, 255),
};

// 16 button face, 17 window text, 18 desktop, 19 tooltip background,
// 20 active caption, 21 inactive caption, 22 highlight.
const int kSystemIndexes[7] = {15, 8, 1, 24, 2, 3, 13};

// The table word for a value: as it stands, else without "色", else without "いろ".
QString lookUpWord(const QString& value) {
    if (tableHas(kColorTable, value)) return tableValue(kColorTable, value);
    if (value.endsWith(u'色')) {
        const QString stem = value.left(value.size() - 1);
        if (tableHas(kColorTable, stem)) return tableValue(kColorTable, stem);
    }
    if (value.endsWith(u"いろ")) {
        const QString stem = value.left(value.size() - 2);
        if (tableHas(kColorTable, stem)) return tableValue(kColorTable, stem);
    }
    return QString();
}

int32_t fromHex(const QString& text) {
    QString digits = text.mid(2);
    bool ok = false;
    if (text.size() == 10) {
        const uint32_t raw = digits.toUInt(&ok, 16);
        return ok ? int32_t(raw) : 0;
    }
    // Red, green and blue as two digits each; fewer digits are padded on the left.
    if (digits.size() > 6) digits = digits.right(6);
    digits = digits.rightJustified(6, u'0');
    const uint32_t rgb = digits.toUInt(&ok, 16);
    if (!ok) return 0;
    return rgbColor(int(rgb >> 16), int(rgb >> 8), int(rgb));
}

}  // namespace

int32_t colorOfValue(const QString& evaluated) {
    QString value = evaluated;
    if (!isNumeric(value)) {
        const QString found = lookUpWord(value);
        if (!found.isEmpty()) value = found;
    }
    if (value.size() >= 2 && value[0] == u'&' && (value[1] == u'h' || value[1] == u'H')) return fromHex(value);
    if (value.startsWith(u'#')) return toInt32(toNumber(QStringView(value).mid(1)));
    const int32_t n = toInt32(toNumber(value));
    if (n >= 16 && n <= 22) return systemColor(kSystemIndexes[n - 16]);
    if (n >= 0 && n <= 15) return kBasicColors[n];
    return 0;
}

int32_t colorOf(VKS& e, const QString& text) {
    // The colour words must not be shadowed by words a table lends: evaluate
    // with none, and give the lent words back afterwards.
    QHash<QString, QString> kept = std::exchange(e.tableWords, {});
    QString value;
    try {
        value = e.evalArg(text);
    } catch (...) {
        e.tableWords = std::move(kept);
        throw;
    }
    e.tableWords = std::move(kept);
    return colorOfValue(value);
}

QString colorToText(int32_t color) {
    if (isSystemColor(color))
        return QStringLiteral("&h") + QString::number(uint32_t(color), 16).toUpper().rightJustified(8, u'0');
    auto two = [](int v) { return QString::number(v, 16).toUpper().rightJustified(2, u'0'); };
    return QStringLiteral("&h") + two(colorRed(color)) + two(colorGreen(color)) + two(colorBlue(color));
}

}  // namespace vks
