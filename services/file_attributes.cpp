/*
 * Looks the attribute word up in value table 204 and tests the file's attribute bits against it;
 * the word "0" asks for no bits, so any file whose attributes can be read gives yes.
 */
#include "services/file_attributes.h"

#include "engine/vks.h"
#include "language/resources.h"
#include "language/value_tables.h"
#include "platform/file_access.h"

namespace vks {

bool hasFileAttribute(VKS& e, const QString& path, const QString& word) {
    int wanted = 0;
    if (word != u"0") {
        if (!tableHas(204, word)) {
            e.reportError(QStringLiteral("取得したい属性を指定して下さい"), Icon::Warning);
            return false;
        }
        wanted = tableNumber(204, word);
    }
    int bits = 0;
    const SystemError error = fileAttributes(path, &bits);
    // These two system error numbers are reported as a missing file.
    if (error.number == 53 || error.number == 76) {
        e.reportError(201, Icon::Error, path);
        return false;
    }
    if (error.failed()) {
        e.reportError(210, Icon::Error, path);
        return false;
    }
    return (bits & wanted) == wanted;
}

}  // namespace vks
