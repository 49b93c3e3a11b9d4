// Replacing a file's content so that a failure never loses the old file: the
// bytes go to a new file beside it, which then takes the old one's place.
// A file without write permission for its owner counts as read-only and is
// never replaced. Reasons are the system's descriptions in Japanese.
#pragma once
#include <QByteArray>
#include <QString>

namespace vks {

// nativePath is an OS path (see toNativePath). False with *reason set (the
// system's description) when the file could not be written; the old file, if
// any, is then unchanged.
bool writeFileAtomically(const QString& nativePath, const QByteArray& bytes, QString* reason = nullptr);

}  // namespace vks
