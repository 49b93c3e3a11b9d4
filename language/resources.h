// The resource tables compiled into the binary: verb tables, the message
// table and the value tables, each a list of "word=value" rows.
#pragma once
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace vks {

struct EmbeddedTable {
    int number;
    const char* data;
    int size;
};
extern const EmbeddedTable kEmbeddedTables[];

struct TableRow {
    QString word;
    QString value;
};

// Each "word=value" row of a table in its order, as the UTF-8 bytes compiled in
// (lines without "=" are skipped). For readers that build their own index.
void forEachTableRow(int number, const std::function<void(QByteArrayView word, QByteArrayView value)>& row);
// How many rows a table can have at most (its lines), to reserve room for them.
qsizetype tableLineCount(int number);

// The rows of one table in their order; empty when the table does not exist.
const QList<TableRow>& tableRows(int number);

// The value of a word in a value table, exact match; empty text when absent.
QString tableValue(int number, const QString& word);
bool tableHas(int number, const QString& word);

}  // namespace vks
