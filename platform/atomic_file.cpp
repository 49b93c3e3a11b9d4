#include "platform/atomic_file.h"

#include <QFileInfo>
#include <QSaveFile>

namespace vks {

bool writeFileAtomically(const QString& nativePath, const QByteArray& bytes, QString* reason) {
    auto fail = [reason](const QString& why) {
        if (reason) *reason = why;
        return false;
    };
    if (nativePath.isEmpty()) return fail(QStringLiteral("No such file or directory"));
    if (QFileInfo(nativePath).isDir()) return fail(QStringLiteral("Is a directory"));
    QSaveFile file(nativePath);
    if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit()) return fail(file.errorString());
    return true;
}

}  // namespace vks
