/*
 * Decodes the word=value tables compiled into the binary. forEachTableRow walks their raw bytes
 * line by line, and the lookups go through parsed, which turns a table into rows plus a word index
 * the first time it is asked for and keeps it for the rest of the run.
 */
#include "language/resources.h"

#include <map>
#include <mutex>

namespace vks {
namespace {

struct ParsedTable {
    QList<TableRow> rows;
    QHash<QString, int> index;  // word -> first row
};

// The cache is filled under the mutex and never pruned. std::map nodes do not move on insertion,
// so a returned reference stays valid. A number with no table caches an empty entry.
const ParsedTable& parsed(int number) {
    static std::map<int, ParsedTable> cache;
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    auto it = cache.find(number);
    if (it != cache.end()) return it->second;
    ParsedTable table;
    forEachTableRow(number, [&table](QByteArrayView word, QByteArrayView value) {
        TableRow row{QString::fromUtf8(word), QString::fromUtf8(value)};
        // A repeated word keeps the index of its first row, but every row is still appended to
        // rows.
        if (!table.index.contains(row.word)) table.index.insert(row.word, table.rows.size());
        table.rows.append(std::move(row));
    });
    return cache.emplace(number, std::move(table)).first->second;
}

}  // namespace

void forEachTableRow(int number, const std::function<void(QByteArrayView, QByteArrayView)>& row) {
    // The array ends at an entry with null data. Every entry carrying the number is read, in array
    // order.
    for (const EmbeddedTable* t = kEmbeddedTables; t->data; ++t) {
        if (t->number != number) continue;
        QByteArrayView rest(t->data, t->size);
        while (!rest.isEmpty()) {
            qsizetype end = rest.indexOf('\n');
            if (end < 0) end = rest.size();
            QByteArrayView line = rest.first(end);
            rest = rest.sliced(end < rest.size() ? end + 1 : end);
            if (line.endsWith('\r')) line.chop(1);
            const qsizetype eq = line.indexOf('=');
            if (eq >= 0) row(line.first(eq), line.sliced(eq + 1));
        }
    }
}

qsizetype tableLineCount(int number) {
    qsizetype lines = 0;
    for (const EmbeddedTable* t = kEmbeddedTables; t->data; ++t) {
        // Counts newlines plus one per entry, so a trailing newline or a line without '=' makes
        // the count exceed the rows.
        if (t->number == number) lines += QByteArrayView(t->data, t->size).count('\n') + 1;
    }
    return lines;
}

const QList<TableRow>& tableRows(int number) { return parsed(number).rows; }

QString tableValue(int number, const QString& word) {
    const ParsedTable& t = parsed(number);
    auto it = t.index.find(word);
    return it == t.index.end() ? QString() : t.rows[*it].value;
}

bool tableHas(int number, const QString& word) { return parsed(number).index.contains(word); }

}  // namespace vks
