// Drive objects (ドライブ「C」): what a script reads about the disk that a
// drive letter stands for. Letters map to folders as paths do (C: is the
// system's drive folder; others as mapped), so the answers are those of the
// file system that holds that folder.
#include <QStorageInfo>

#include "engine/vks.h"
#include "gui/property_words.h"
#include "language/numbers.h"
#include "language/resources.h"
#include "platform/paths.h"

namespace vks::gui {
namespace {

// Drive kinds as scripts know them: 0 unknown, 1 removable, 2 fixed,
// 3 network, 4 CD-ROM, 5 RAM disk.
int driveTypeOf(const QStorageInfo& info) {
    const QByteArray fs = info.fileSystemType().toLower();
    if (fs == "nfs" || fs == "nfs4" || fs == "cifs" || fs == "smbfs" || fs == "smb3" || fs.startsWith("fuse.sshfs"))
        return 3;
    if (fs == "iso9660" || fs == "udf") return 4;
    if (fs == "tmpfs" || fs == "ramfs") return 5;
    if (fs == "vfat" || fs == "exfat") return 1;
    return 2;
}

}  // namespace

QChar driveLetterOf(const QString& value) {
    const QString half = value.trimmed();
    if (half.isEmpty()) return QChar();
    QChar letter = half[0];
    // Full-width letters count as their half-width forms.
    if (letter.unicode() >= 0xFF21 && letter.unicode() <= 0xFF5A) letter = QChar(char16_t(letter.unicode() - 0xFEE0));
    letter = letter.toUpper();
    if (letter < u'A' || letter > u'Z') return QChar();
    return driveFolder(letter).isEmpty() ? QChar() : letter;
}

std::optional<QString> readDriveWord(QChar letter, const QString& word) {
    const QString name = tableHas(105, word) ? tableValue(105, word) : word;
    const QString folder = driveFolder(letter);
    if (folder.isEmpty()) return std::nullopt;
    const QStorageInfo info(folder);
    const bool ready = info.isValid() && info.isReady();
    auto is = [&name](const char* property) { return name.compare(QLatin1String(property), Qt::CaseInsensitive) == 0; };
    if (is("DriveLetter")) return QString(letter);
    if (is("Path")) return QString(letter) + u':';
    if (is("RootFolder")) return QString(letter) + QStringLiteral(":\\");
    if (is("IsReady")) return ready ? QStringLiteral("1") : QStringLiteral("0");
    if (is("DriveType")) return QString::number(ready ? driveTypeOf(info) : 0);
    if (!ready) return std::nullopt;
    if (is("TotalSize")) return QString::number(info.bytesTotal());
    if (is("FreeSpace")) return QString::number(info.bytesFree());
    if (is("AvailableSpace")) return QString::number(info.bytesAvailable());
    if (is("VolumeName")) return info.name();
    if (is("FileSystem")) return QString::fromLatin1(info.fileSystemType()).toUpper();
    return std::nullopt;
}

}  // namespace vks::gui
