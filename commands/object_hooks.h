// What the text-data and file commands ask of script objects (追加 into a
// list, 検索 and 置き換え in a text box, 保存 of a window's picture). The object model installs these hooks; while a hook is
// null, no object answers (as when no object of that name exists).
#pragma once
#include <QString>

namespace vks {

class VKS;

enum class ObjectAnswer {
    NoObject,   // no object of that name (the hook has reported message 104 where not quiet)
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

struct ObjectHooks {
    // 追加: adds to the object; reports message 104 itself when there is no such object.
    static inline ObjectAnswer (*addToObject)(VKS&, const AddRequest&) = nullptr;
    // 追加 to "タスクトレイ": the current window's icon in the notification area.
    static inline void (*addTrayIcon)(VKS&) = nullptr;
    // 検索 in an object, found quietly: a list box selects the first item that
    // begins with the text (ignoring case) or clears its selection; a text box
    // opens the find dialog; a browser opens its search page.
    static inline ObjectAnswer (*findInObject)(VKS&, const QString& name, const QString& sought) = nullptr;
    // 置き換え: the replace dialog on a text box, found quietly.
    static inline ObjectAnswer (*replaceInObject)(VKS&, const QString& name, const QString& find,
                                                  const QString& replacement) = nullptr;
    // 保存 of a window, picture box or image (found quietly) as a picture file;
    // NoObject or OtherKind let the command save the name's value as text.
    static inline ObjectAnswer (*savePicture)(VKS&, const QString& name, const QString& file) = nullptr;
};

}  // namespace vks
