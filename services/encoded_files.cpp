/*
 * Reads and writes whole files for the script services, turning script paths into native form and
 * mapping failures onto message numbers or a WriteFailure value. readEncodedFile checks that the
 * file exists before opening it, so a missing file and an unreadable one get different messages.
 * Writing goes through writeFileBytes, which rejects malformed names itself and leaves every other
 * failure to the atomic writer.
 */
#include "services/encoded_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engine/vks.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"

namespace vks {

std::optional<QString> readEncodedFile(VKS& e, const QString& path, TextEncoding encoding) {
    const QString native = toNativePath(path);
    const QFileInfo info(native);
    if (native.isEmpty() || !info.exists()) {
        e.reportError(encoding == TextEncoding::EucJp ? 204 : 201, Icon::Warning, path);
        return std::nullopt;
    }
    QFile file(native);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        e.reportError(210, Icon::Warning, path);
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // readAll can stop short on an I/O error without failing visibly, so the device error is
    // checked before any bytes are decoded.
    if (file.error() != QFileDevice::NoError) {
        e.reportError(210, Icon::Warning, path);
        return std::nullopt;
    }
    return decodeText(bytes, encoding);
}

WriteFailure writeFileBytes(const QByteArray& bytes, const QString& path, QString* reason) {
    const QString native = toNativePath(path);
    if (native.isEmpty() || native.contains(QChar(0)) || native.endsWith(u'/')) {
        if (reason) *reason = path;
        return WriteFailure::BadName;
    }
    // A folder that does not exist is the system's failure, with its description.
    return writeFileAtomically(native, bytes, reason) ? WriteFailure::None : WriteFailure::Other;
}

WriteFailure writeEncodedFile(const QString& text, TextEncoding encoding, const QString& path, QString* reason) {
    return writeFileBytes(encodeText(text, encoding), path, reason);
}

}  // namespace vks
