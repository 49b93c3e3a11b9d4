// 並び替え: sorts a list, or the lines of a table by one column, held in a
// variable. The orders keep the exact algorithms scripts rely on (selection
// sort, Shell sort), since the order of equal keys shows in tables.
#include <QDateTime>
#include <algorithm>
#include <random>
#include <vector>

#include "engine/vks.h"
#include "functions/date_core.h"
#include "functions/text_search.h"
#include "language/brackets.h"
#include "language/lists.h"
#include "language/numbers.h"
#include "services/readings.h"
#include "language/variables.h"

namespace vks {
namespace {

// A record sees its text where it lies: a line in the variable's text, a list
// item in the list, a key made for the order (a reading) in a list of its own.
struct Record {
    QStringView key;
    QStringView text;  // the whole element or line
};

enum class Order { None, Random, Date, Ascending, Descending, Reverse, Name, Reading };

Order orderOf(const QString& word) {
    if (word == u"ランダム" || word == u"適当") return Order::Random;
    if (word == u"日付順") return Order::Date;
    if (word == u"小さい順") return Order::Ascending;
    if (word == u"大きい順") return Order::Descending;
    if (word == u"逆" || word == u"降順") return Order::Reverse;
    if (word == u"名前順") return Order::Name;
    if (word == u"漢字順") return Order::Reading;
    return Order::None;
}

// Fisher-Yates: every order equally likely.
void shuffle(std::vector<Record>& r) {
    std::mt19937_64 generator(std::random_device{}() ^ quint64(QDateTime::currentMSecsSinceEpoch()));
    for (size_t n = r.size(); n > 1; --n) {
        std::uniform_int_distribution<size_t> pick(0, n - 1);
        std::swap(r[n - 1], r[pick(generator)]);
    }
}

// For each position, the first of the rest that comes strictly before the best so far.
template <typename Before>
void selectionSort(std::vector<Record>& r, const std::vector<double>& value, Before before) {
    std::vector<size_t> at(r.size());
    for (size_t i = 0; i < at.size(); ++i) at[i] = i;  // at[i]: index into value of the record now at i
    for (size_t i = 0; i + 1 < r.size(); ++i) {
        size_t best = i;
        for (size_t j = i + 1; j < r.size(); ++j) {
            if (before(value[at[j]], value[at[best]])) best = j;
        }
        if (best != i) {
            std::swap(r[i], r[best]);
            std::swap(at[i], at[best]);
        }
    }
}

// Gaps 1, 4, 13, 40 ...; within a gap an element moves down past greater keys
// (character-code order).
void shellSort(std::vector<Record>& r) {
    const size_t n = r.size();
    if (n < 2) return;
    // When no two keys are equal there is only one sorted order, whatever the
    // algorithm: take it in n log n steps. Equal keys keep the Shell sort's order.
    {
        // The beginning all keys share is skipped; the units after it are packed
        // into a number that orders as the keys do (eight units of a byte when all
        // fit, else four), so that most comparisons compare numbers. Equal numbers
        // compare the whole keys.
        size_t common = size_t(r[0].key.size());
        for (size_t i = 1; i < n && common > 0; ++i) {
            const QStringView a = r[0].key, b = r[i].key;
            size_t k = 0;
            const size_t m = std::min({common, size_t(a.size()), size_t(b.size())});
            while (k < m && a[k] == b[k]) ++k;
            common = k;
        }
        bool narrow = true;
        for (size_t i = 0; i < n && narrow; ++i) {
            const QStringView key = r[i].key;
            for (size_t k = common; k < common + 8 && k < size_t(key.size()); ++k) {
                if (key[k].unicode() > 0xFF) {
                    narrow = false;
                    break;
                }
            }
        }
        const int width = narrow ? 8 : 4;
        const int bits = narrow ? 8 : 16;
        struct Entry {
            quint64 packed;
            size_t index;
        };
        std::vector<Entry> order(n);
        for (size_t i = 0; i < n; ++i) {
            const QStringView key = r[i].key;
            quint64 packed = 0;
            for (int k = 0; k < width; ++k) {
                const size_t at = common + size_t(k);
                packed = packed << bits | (at < size_t(key.size()) ? key[at].unicode() : 0u);
            }
            order[i] = {packed, i};
        }
        std::sort(order.begin(), order.end(), [&r](const Entry& a, const Entry& b) {
            return a.packed != b.packed ? a.packed < b.packed : compareCodes(r[a.index].key, r[b.index].key) < 0;
        });
        bool distinct = true;
        for (size_t i = 1; i < n && distinct; ++i)
            distinct = order[i - 1].packed != order[i].packed || r[order[i - 1].index].key != r[order[i].index].key;
        if (distinct) {
            std::vector<Record> sorted;
            sorted.reserve(n);
            for (const Entry& e : order) sorted.push_back(std::move(r[e.index]));
            r = std::move(sorted);
            return;
        }
    }
    size_t gap = 1;
    while (gap * 3 + 1 <= n - 1) gap = gap * 3 + 1;
    for (; gap >= 1; gap /= 3) {
        for (size_t i = gap; i < n; ++i) {
            Record moving = std::move(r[i]);
            size_t j = i;
            while (j >= gap && compareCodes(r[j - gap].key, moving.key) > 0) {
                r[j] = std::move(r[j - gap]);
                j -= gap;
            }
            r[j] = std::move(moving);
        }
    }
}

// Dates as day numbers with the seconds as a fraction; a text that is no date
// sorts after every date.
double dateValue(const QString& key) {
    date::DateTime d;
    if (!date::parse(key, &d)) return std::numeric_limits<double>::infinity();
    return double(d.day) + d.second / 86400.0;
}

// `readings` holds the keys made for the order.
bool sortRecords(VKS& e, std::vector<Record>& r, Order order, std::vector<QString>& readings) {
    std::vector<double> value;
    switch (order) {
    case Order::None: break;
    case Order::Random: shuffle(r); break;
    case Order::Reverse: std::reverse(r.begin(), r.end()); break;
    case Order::Date:
    case Order::Ascending:
    case Order::Descending:
        for (const Record& x : r) value.push_back(order == Order::Date ? dateValue(x.key.toString()) : toNumber(x.key));
        if (order == Order::Descending) selectionSort(r, value, [](double a, double b) { return a > b; });
        else selectionSort(r, value, [](double a, double b) { return a < b; });
        break;
    case Order::Reading:
        readings.resize(r.size());
        for (size_t i = 0; i < r.size(); ++i) {
            if (!readingOf(e, r[i].key.toString(), &readings[i])) return false;
            r[i].key = readings[i];
        }
        shellSort(r);
        break;
    case Order::Name: shellSort(r); break;
    }
    return true;
}

void commandSort(Call& c) {
    VKS& e = c.engine;
    const QString target = c.statement.arg1;
    const QString orderText = c.statement.arg2;
    QString name = target;
    int column = 1;
    std::optional<QString> found = variableText(e, target);
    if (!found) {
        const qsizetype no = findLastOutside(target, u"の");
        if (no == 0) return;
        name = target.left(no - 1);
        QString columnText = target.mid(no);
        if (columnText.endsWith(QStringLiteral("列目"))) columnText.chop(2);
        found = variableText(e, name);
        if (!found) return;
        const double n = e.evalNumber(columnText);
        if (!(n >= 1 && n <= 1e6)) {
            e.reportError(columnText + QStringLiteral("列目はありません。"), Icon::Information);
            return;
        }
        column = int(n);
    }
    const QString text = std::move(*found);
    const Order order = orderOf(e.evalArg(orderText));
    // `text` holds the value read while the records look into it.
    QStringView body(text);
    if (body.endsWith(kCrLf)) body.chop(2);

    std::vector<Record> records;
    QStringList items;  // a list's items, seen by the records
    const bool table = findText(body, kCrLf) >= 0;
    if (table) {
        records.reserve(size_t(countText(body, kCrLf)) + 1);
        for (qsizetype from = 0;;) {
            const qsizetype br = findText(body, kCrLf, from);
            const QStringView line = body.mid(from, (br < 0 ? body.size() : br) - from);
            Record r{QStringView(), line};
            if (!line.isEmpty()) {
                // The column's item: the text between its separators ("," "、" "，").
                qsizetype start = 0;
                int at = 1;
                for (qsizetype i = 0; i < line.size() && at < column; ++i) {
                    const QChar ch = line[i];
                    if (ch == u',' || ch == u'、' || ch == u'，') {
                        ++at;
                        start = i + 1;
                    }
                }
                if (at < column) {
                    e.reportError(QString::number(column) + QStringLiteral("列目はありません。"), Icon::Information);
                    return;
                }
                qsizetype end = start;
                while (end < line.size() && line[end] != u',' && line[end] != u'、' && line[end] != u'，') ++end;
                r.key = line.mid(start, end - start);
            }
            records.push_back(std::move(r));
            if (br < 0) break;
            from = br + 2;
        }
    } else {
        items = splitList(body.toString());
        records.reserve(size_t(items.size()));
        for (const QString& item : std::as_const(items)) records.push_back({item, item});
    }
    std::vector<QString> readings;
    if (!sortRecords(e, records, order, readings)) return;
    const QStringView separator = table ? QStringView(kCrLf) : QStringView(u",");
    qsizetype size = 0;
    for (const Record& r : records) size += r.text.size() + separator.size();
    QString out(size > 0 ? size - separator.size() : 0, Qt::Uninitialized);
    QChar* at = out.data();
    for (size_t i = 0; i < records.size(); ++i) {
        if (i > 0) at = std::copy(separator.begin(), separator.end(), at);
        at = std::copy(records[i].text.begin(), records[i].text.end(), at);
    }
    e.setVariable(name, out);
}
VKS_COMMAND(36, commandSort);

}  // namespace
}  // namespace vks
