// The resource tables compiled into the binary: verb tables, the message
// table and the value tables, each a list of "word=value" rows.
#pragma once
#include <QHash>
#include <QList>
#include <QString>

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

// The rows of one table in their order; empty when the table does not exist.
const QList<TableRow>& tableRows(int number);

// The value of a word in a value table, exact match; empty text when absent.
QString tableValue(int number, const QString& word);
bool tableHas(int number, const QString& word);

}  // namespace vks
