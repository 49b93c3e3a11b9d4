// What the text-data and file commands ask of script objects (追加 into a
// list, 検索 and 置き換え in a text box, 保存 of a window's picture), and how
// the object model answers.
#pragma once
#include <QString>

namespace vks {

enum class ObjectAnswer {
    NoObject,   // no object of that name (追加 has reported message 104 where not quiet)
    OtherKind,  // an object, but of a kind the operation does not apply to
    Done,       // carried out, or a failure already reported
};

// 追加 into an object.
struct AddRequest {
    QString objectName;    // the object's name as written (the text before "の")
    QString position;      // the evaluated text after "の"
    bool hasPosition = false;
    QString items;         // the evaluated item; with `many`, the whole list or table
    bool many = false;     // "…の一覧": add every element. A list view or tree view takes
                           // them at once; a grid is filled from its current cell, one line a
                           // row, growing as needed; any other object gets one item per
                           // element (cut at CR LF when the value holds one, else at ",";
                           // protected commas restored), stopping at the first that fails.
    QString with;          // the evaluated "で" text
    QString as;            // the "として" text as written
};

}  // namespace vks
