#include "language/resources.h"

#include <map>
#include <mutex>

namespace vks {
namespace {

struct ParsedTable {
    QList<TableRow> rows;
    QHash<QString, int> index;  // word -> first row
};

const ParsedTable& parsed(int number) {
    static std::map<int, ParsedTable> cache;
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    auto it = cache.find(number);
    if (it != cache.end()) return it->second;
    ParsedTable table;
    for (const EmbeddedTable* t = kEmbeddedTables; t->data; ++t) {
        if (t->number != number) continue;
        const QString text = QString::fromUtf8(t->data, t->size);
        for (QStringView line : QStringView(text).split(u'\n')) {
            if (line.endsWith(u'\r')) line.chop(1);
            const qsizetype eq = line.indexOf(u'=');
            if (eq < 0) continue;
            TableRow row{line.left(eq).toString(), line.mid(eq + 1).toString()};
            if (!table.index.contains(row.word)) table.index.insert(row.word, table.rows.size());
            table.rows.append(row);
        }
    }
    return cache.emplace(number, std::move(table)).first->second;
}

}  // namespace

const QList<TableRow>& tableRows(int number) { return parsed(number).rows; }

QString tableValue(int number, const QString& word) {
    const ParsedTable& t = parsed(number);
    auto it = t.index.find(word);
    return it == t.index.end() ? QString() : t.rows[*it].value;
}

bool tableHas(int number, const QString& word) { return parsed(number).index.contains(word); }

}  // namespace vks
