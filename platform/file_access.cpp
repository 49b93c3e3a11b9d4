/*
 * Maps failures to numbered error texts and reads files and attributes by script path. systemError
 * gives the text for a number, with a general text for unknown numbers, and systemErrorFromErrno
 * folds errno values onto those numbers. openFailure tells a missing file from a missing folder or
 * a folder by looking at the path. readTextFile and fileAttributes first convert with toNativePath
 * and report through the same numbers.
 */
#include "platform/file_access.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <cerrno>

#include "platform/paths.h"
#include "platform/text_codec.h"

namespace vks {

SystemError systemError(int number) {
    SystemError e;
    e.number = number;
    switch (number) {
    // 0 means no error and leaves text empty.
    case 0: break;
    case 5: e.text = QStringLiteral("プロシージャの呼び出し、または引数が不正です。"); break;
    case 52: e.text = QStringLiteral("ファイル名または番号が不正です。"); break;
    case 53: e.text = QStringLiteral("ファイルが見つかりません。"); break;
    case 57: e.text = QStringLiteral("デバイス I/O エラーです。"); break;
    case 58: e.text = QStringLiteral("既に同名のファイルが存在しています。"); break;
    case 61: e.text = QStringLiteral("ディスクの空き容量が不足しています。"); break;
    case 70: e.text = QStringLiteral("書き込みできません。"); break;
    case 75: e.text = QStringLiteral("パス名が無効です。"); break;
    case 76: e.text = QStringLiteral("パスが見つかりません。"); break;
    default: e.text = QStringLiteral("アプリケーション定義またはオブジェクト定義のエラーです。"); break;
    }
    return e;
}

SystemError systemErrorFromErrno(int errnoValue) {
    switch (errnoValue) {
    case 0: return SystemError{};
    case ENOENT: return systemError(53);
    case ENOTDIR: return systemError(76);
    case EACCES:
    case EPERM:
    case EROFS: return systemError(70);
    case EEXIST: return systemError(58);
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return systemError(61);
    case EISDIR: return systemError(75);
    case ENAMETOOLONG:
    case EINVAL: return systemError(52);
    case EIO: return systemError(57);
    // Any errno not listed maps to 5, the text for an invalid call or argument.
    default: return systemError(5);
    }
}

namespace {

// Why a path that cannot be opened fails, told from what is there.
SystemError openFailure(const QString& native) {
    if (native.isEmpty()) return systemError(53);
    const QFileInfo info(native);
    // A missing file in an existing folder gives 53; a missing folder gives 76.
    if (!info.exists()) return systemError(info.dir().exists() ? 53 : 76);
    if (info.isDir()) return systemError(75);
    return systemError(70);
}

}  // namespace

QString readTextFile(const QString& scriptPath, SystemError* error) {
    const QString native = toNativePath(scriptPath);
    QFile f(native);
    // A folder is rejected before opening and reported by openFailure as 75.
    if (native.isEmpty() || QFileInfo(native).isDir() || !f.open(QIODevice::ReadOnly)) {
        if (error) *error = openFailure(native);
        return QString();
    }
    const QByteArray bytes = f.readAll();
    // A read error after a successful open counts as 57, the device I/O error.
    if (f.error() != QFileDevice::NoError) {
        if (error) *error = systemError(57);
        return QString();
    }
    if (error) *error = SystemError{};
    return normalizeLineBreaks(decodeTextFile(bytes));
}

SystemError fileAttributes(const QString& scriptPath, int* bits) {
    *bits = 0;
    const QString native = toNativePath(scriptPath);
    if (native.isEmpty()) return systemError(53);
    // A path written with a final separator names the folder itself.
    QString plain = native;
    while (plain.size() > 1 && plain.endsWith(u'/')) plain.chop(1);
    const QFileInfo info(plain);
    if (!info.exists()) return systemError(info.dir().exists() ? 53 : 76);
    // Read-only means the owner lacks write permission, whoever calls; a dot name counts as
    // hidden, except . and ..; only regular files get Archive.
    if (!(info.permissions() & QFileDevice::WriteOwner)) *bits |= AttrReadOnly;
    if (info.fileName().startsWith(u'.') && info.fileName() != u"." && info.fileName() != u"..")
        *bits |= AttrHidden;
    if (info.isDir()) *bits |= AttrDirectory;
    else if (info.isFile()) *bits |= AttrArchive;
    return SystemError{};
}

}  // namespace vks
