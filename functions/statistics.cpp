// Number lists: 合計, 平均, 偏差値. The elements are taken from a list or, with a
// column number, from that column of each line of a table.
#include "engine/vks.h"
#include "functions/numeric_args.h"
#include "language/lists.h"
#include "language/numbers.h"
#include "language/text_helpers.h"

namespace vks {
namespace {

// The elements of the call (list, column), or nothing when the column is no
// 16-bit number.
std::optional<QStringList> elements(Call& c) {
    const QStringList args = functionArgs(c);
    qint64 column = 0;
    if (args.size() >= 2) {
        const auto n = wholeNumber(args[1], 16);
        if (!n) return std::nullopt;
        column = *n;
    }
    return columnList(args.value(0), int(column));
}

double sumOf(const QStringList& items) {
    double sum = 0;
    for (const QString& item : items) sum += toNumber(item);
    return sum;
}

void functionSum(Call& c) {
    if (const auto items = elements(c)) setNumberResult(c, normalize15(sumOf(*items)));
}
VKS_FUNCTION(315, functionSum);

void functionAverage(Call& c) {
    if (const auto items = elements(c)) setNumberResult(c, sumOf(*items) / double(items->size()));
}
VKS_FUNCTION(314, functionAverage);

// Each element becomes 50 + 10 × its standard score, to two decimal places.
// With no spread at all the elements stay as they are.
void functionStandardScore(Call& c) {
    const auto items = elements(c);
    if (!items) return;
    const double n = double(items->size());
    std::vector<double> values;
    values.reserve(items->size());
    for (const QString& item : *items) values.push_back(toNumber(item));
    double mean = 0;
    for (double v : values) mean += v;
    mean /= n;
    double variance = 0;
    for (double v : values) variance += (v - mean) * (v - mean);
    const double sigma = std::sqrt(variance / n);
    if (!std::isfinite(sigma)) return;
    if (sigma == 0) {
        c.result = items->join(u',');
        return;
    }
    QStringList out;
    for (double v : values) {
        const double score = 50 + std::nearbyint(normalize15((v - mean) / sigma * 1000)) / 100;
        if (!std::isfinite(score)) return;
        out.append(formatNumber(score));
    }
    c.result = out.join(u',');
}
VKS_FUNCTION(313, functionStandardScore);

}  // namespace
}  // namespace vks
