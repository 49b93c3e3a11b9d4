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
    // QSaveFile::commit does not notice a failed flush of buffered data (a full
    // disk, a size limit) and would put a cut file in place: flush and check first.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit()) return fail(file.errorString());
    return true;
}

}  // namespace vks
