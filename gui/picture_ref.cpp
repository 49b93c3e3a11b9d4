/*
 * Splits a script's picture reference into file, icon number and icon size, peeling the optional
 * fields off the end so commas inside the file name survive.
 */
#include "gui/picture_ref.h"

#include <QStringList>

#include "platform/paths.h"

namespace vks::gui {

PictureRef parsePictureRef(const QString& ref) {
    PictureRef out;
    QString text = ref;
    text.replace(u'，', u',');
    QStringList parts = text.split(u',');
    // For "a,b.ico,2,小", 小 gives size 16, then 2 becomes the number, and "a,b.ico" is left as the
    // path; a size word needs three parts.
    if (parts.size() >= 3) {
        const QString word = parts.last().trimmed();
        if (word == u"小" || word == u"大") {
            out.iconSize = word == u"小" ? 16 : 32;
            parts.removeLast();
        }
    }
    if (parts.size() >= 2) {
        bool ok = false;
        const int n = parts.last().trimmed().toInt(&ok);
        if (ok) {
            out.number = n;
            parts.removeLast();
        }
    }
    // A file name may hold commas itself: whatever is left is the file.
    out.path = toNativePath(parts.join(u',').trimmed());
    return out;
}

}  // namespace vks::gui
