// CSV files and the language's tables (rows joined with CR LF, items with ",",
// separators inside an item escaped as lists escape them).
#pragma once
#include <QString>

namespace vks {

// CSV text to a table. Rows end at line breaks; fields are cut at ","; a field
// that begins with a double quote runs to the next lone double quote, so it may
// hold ",", doubled quotes (""), which become one, and line breaks, which become
// one LF each inside the item (rows stay separated by CR LF alone). A quote that
// is never closed ends with its line. Every field is escaped as a list item.
QString csvToList(const QString& text);

// A table to CSV text. Per line, per item (cut at ","): a number without
// escaped separators is written as it is; anything else (an item holding a
// line break among them) is unescaped and written inside double quotes, an
// embedded double quote doubled. An empty line stays empty. Lines are joined
// with CR LF.
QString listToCsv(const QString& table);

}  // namespace vks
