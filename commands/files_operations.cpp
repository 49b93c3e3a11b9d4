// Copying, moving, renaming and deleting files and folders (コピー, 移動,
// 変更, 削除 and its other forms), ファイル属性変更 and バックアップ.
//
// A plain 削除 moves what it deletes into the desktop's trash after asking;
// すぐに削除 or すぐ削除 (or a destination ending in すぐ, or a verb with ２) deletes at once
// without asking. Copying over an existing file asks unless silent; moving
// over one always asks; renaming never replaces anything.
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cerrno>

#include "commands/files_common.h"
#include "engine/vks.h"
#include "language/brackets.h"
#include "language/numbers.h"
#include "services/registry.h"
#include "platform/file_access.h"
#include "platform/file_listing.h"
#include "platform/file_ops.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/system_errors.h"

namespace vks {
namespace {

enum class Operation { Copy, Move, Delete, Rename };

const QString kSoon = QStringLiteral("すぐ");

// Reports a failed operation on one path with the system's reason.
void reportFailure(VKS& e, const QString& what, const QString& path, int err) {
    const QString text = QStringLiteral("「%1」%2できません。\r\n%3").arg(path, what, errnoDescription(err));
    e.reportError(QStringLiteral("%1"), Icon::Error, text, path, systemErrorFromErrno(err).number);
}

QString verbWord(Operation op) {
    switch (op) {
    case Operation::Copy: return QStringLiteral("をコピー");
    case Operation::Move: return QStringLiteral("を移動");
    case Operation::Delete: return QStringLiteral("を削除");
    case Operation::Rename: return QStringLiteral("の名前を変更");
    }
    return QString();
}

bool askYes(VKS& e, const QString& question) {
    if (!e.ui) return true;
    return e.ui->messageBox(question, e.settings().title, 4 + int(Icon::Question)) == ButtonYes;
}

QString plainPath(QString native) {
    while (native.size() > 1 && native.endsWith(u'/')) native.chop(1);
    return native;
}

// The native paths a source names: one path, or the entries of its folder
// that match a pattern ("*" and "?" in its last part).
QStringList expandSource(const QString& native) {
    QStringList paths;
    if (native.isEmpty()) return paths;
    const QString name = fileNameOf(native);
    if (!hasWildcard(name)) {
        if (pathExists(plainPath(native))) paths.append(plainPath(native));
        return paths;
    }
    const QString folder = folderOf(native);
    QList<FolderEntry> entries;
    if (!folderEntries(folder.isEmpty() ? QStringLiteral(".") : folder, &entries)) return paths;
    for (const FolderEntry& en : entries) {
        if (nameMatches(name, en.name)) paths.append(folder + en.name);
    }
    return paths;
}

// Deleting the root folder or what lies directly in it is refused: a path
// made from an empty variable ("\*") must never reach the whole system.
bool protectedFromDeletion(const QString& native) {
    const QString absolute = QDir::cleanPath(QFileInfo(native).absoluteFilePath());
    return absolute == u"/" || QFileInfo(absolute).absolutePath() == u"/" ||
           absolute == QDir::cleanPath(QDir::homePath());
}

void fileOperation(Call& c, Operation op, const QString sourceText, QString destinationText) {
    VKS& e = c.engine;
    const QString verb = c.statement.verb;
    if (!e.gate()) return;
    bool silent = verb.startsWith(kSoon) || verb.contains(u'２');
    if (destinationText.endsWith(kSoon)) {
        destinationText.chop(kSoon.size());
        if (destinationText.endsWith(u'へ') || destinationText.endsWith(u'に')) destinationText.chop(1);
        destinationText = trimSpaces(destinationText);
        silent = true;
    }
    const QString source = e.evalArg(sourceText);
    const QString destination = destinationText.isEmpty() ? QString() : e.evalArg(destinationText);
    const QString sourceNative = toNativePath(source);
    const QStringList sources = expandSource(sourceNative);
    if (sources.isEmpty()) {
        e.reportError(201, Icon::Error, source);
        return;
    }

    if (op == Operation::Delete) {
        for (const QString& path : sources) {
            if (protectedFromDeletion(path)) {
                e.reportError(QStringLiteral("%1"), Icon::Error,
                              QStringLiteral("「%1」は削除できません。\r\nルート フォルダとその直下、ホーム フォルダは削除できません。").arg(source),
                              source, 75);
                return;
            }
        }
        if (!silent) {
            const QString question = sources.size() == 1
                ? QStringLiteral("「%1」をごみ箱に移動しますか？").arg(fileNameOf(sources.front()))
                : QStringLiteral("これらの %1 個の項目をごみ箱に移動しますか？").arg(sources.size());
            if (!askYes(e, question)) return;
        }
        for (const QString& path : sources) {
            int err = 0;
            const bool ok = silent ? removePermanently(path, &err) : moveToTrash(path, &err);
            if (!ok) {
                reportFailure(e, verbWord(op), path, err);
                return;
            }
        }
        return;
    }

    if (op == Operation::Rename) {
        QString target = toNativePath(destination);
        if (!destination.contains(u'\\') && !destination.contains(u'/')) target = folderOf(sources.front()) + destination;
        int err = 0;
        if (target.isEmpty() || destination.isEmpty()) err = EINVAL;
        else renameNoReplace(sources.front(), plainPath(target), &err);
        if (err) reportFailure(e, verbWord(op), source, err);
        return;
    }

    // Copy and move: into an existing folder, into a folder made for several
    // sources, or to the exact new path of a single source.
    QString target = toNativePath(destination);
    if (target.isEmpty()) {
        reportFailure(e, verbWord(op), source, ENOENT);
        return;
    }
    const bool many = hasWildcard(fileNameOf(sourceNative)) || sources.size() > 1;
    bool intoFolder = isFolder(plainPath(target)) && !(sources.size() == 1 && plainPath(target) == sources.front());
    if (!intoFolder && many) {
        if (!QDir().mkpath(target)) {
            reportFailure(e, verbWord(op), destination, pathExists(plainPath(target)) ? EEXIST : EACCES);
            return;
        }
        intoFolder = true;
    }
    for (const QString& from : sources) {
        const QString to = intoFolder ? addBackslash(target) + fileNameOf(from) : plainPath(target);
        if (plainPath(QFileInfo(to).absoluteFilePath()) == plainPath(QFileInfo(from).absoluteFilePath())) continue;
        bool replace = false;
        if (pathExists(to)) {
            const bool ask = op == Operation::Move || !silent;
            if (ask && !askYes(e, QStringLiteral("「%1」は既に存在します。\r\n置き換えますか？").arg(fileNameOf(to)))) continue;
            replace = true;
        }
        int err = 0;
        const bool ok = op == Operation::Copy ? copyPath(from, to, &err) : movePath(from, to, replace, &err);
        if (!ok) {
            reportFailure(e, verbWord(op), from, err);
            return;
        }
    }
}

void commandMove(Call& c) { fileOperation(c, Operation::Move, c.statement.arg1, c.statement.arg2); }
VKS_COMMAND(400, commandMove);

void commandRename(Call& c) { fileOperation(c, Operation::Rename, c.statement.arg1, c.statement.arg2); }
VKS_COMMAND(403, commandRename);

// コピー: files, or with no destination a text to the clipboard.
void commandCopy(Call& c) {
    VKS& e = c.engine;
    if (!c.statement.arg2.isEmpty()) {
        fileOperation(c, Operation::Copy, c.statement.arg1, c.statement.arg2);
        return;
    }
    const QString textText = c.statement.arg1;
    const QString text = e.evalArg(textText);
    e.objects->setClipboardText(e, text);
}
VKS_COMMAND(401, commandCopy);

// 削除 フォルダ PATH: an empty folder.
void deleteFolder(VKS& e, const QString& pathText) {
    const QString path = e.evalArg(pathText);
    const QString native = plainPath(toNativePath(path));
    if (!isFolder(native)) {
        e.reportError(201, Icon::Error, path);
        return;
    }
    int err = 0;
    if (protectedFromDeletion(native)) err = EACCES;
    else removeEmptyFolder(native, &err);
    if (err) reportFailure(e, QStringLiteral("を削除"), path, err);
}

// 削除 レジストリの ROOT\KEY: a key with everything below it.
void deleteRegistryKey(VKS& e, const QString& keyText) {
    const QString path = e.evalArg(keyText);
    const qsizetype slash = path.indexOf(u'\\');
    const RegistryRoot root = registryRoot(e, (slash < 0 ? path : path.left(slash)).toUpper());
    if (root == RegistryRoot::None) return;
    const QString key = slash < 0 ? QString() : path.mid(slash + 1);
    if (key.isEmpty() || !RegistryStore().deleteKey(root, key)) e.reportError(30, Icon::Warning);
}

// 削除 設定ファイルの SECTION[の KEY]: a key, or a whole section, of the settings file.
void deleteSetting(VKS& e, const QString& rest) {
    const qsizetype no = findFirstOutside(rest, u"の", kOperatorBrackets);
    const QString section = e.evalArg(no > 0 ? rest.left(no - 1) : rest);
    const QString key = no > 0 ? e.evalArg(rest.mid(no)) : QString();
    const QString native = settingsFileNativePath(e.settings().settingsFilePath);
    if (native.isEmpty()) {
        e.reportError(39, Icon::Error);
        return;
    }
    IniFile ini(native);
    const bool changed = no > 0 ? ini.removeKey(section, key) : ini.removeSection(section);
    if (changed && !ini.save()) e.reportError(39, Icon::Error);
}

void commandDelete(Call& c) {
    VKS& e = c.engine;
    const QString raw = c.statement.arg1;
    const QString destination = c.statement.arg2;
    const QString head = raw.left(5).trimmed();
    if (head == u"フォルダ" && raw.size() > 5 && QChar(raw[4]).isSpace()) {
        if (e.gate()) deleteFolder(e, raw.mid(5));
        return;
    }
    if (raw.startsWith(QStringLiteral("レジストリの"))) {
        if (e.gate()) deleteRegistryKey(e, raw.mid(6));
        return;
    }
    if (raw.startsWith(QStringLiteral("設定ファイルの"))) {
        if (e.gate()) deleteSetting(e, raw.mid(7));
        return;
    }
    if (raw.endsWith(QStringLiteral("関連付け")) || raw.endsWith(QStringLiteral("関連づけ"))) {
        if (!e.gate()) return;
        const qsizetype no = findFirstOutside(raw, u"の", kOperatorBrackets);
        removeFileTypeRegistration(e, e.evalArg(no > 0 ? raw.left(no - 1) : raw.chopped(4)));
        return;
    }
    fileOperation(c, Operation::Delete, raw, destination);
}
VKS_COMMAND(402, commandDelete);

// ファイル属性変更: read-only or writable; the other attributes have no
// counterpart on this system and are left as they are.
void commandSetAttributes(Call& c) {
    VKS& e = c.engine;
    if (!e.gate()) return;
    const QString fileText = c.statement.arg1;
    const QString attributeText = c.statement.arg2;
    int bits = 0;
    if (attributeText != u"0") {
        const QString value = e.evalWithTable(204, attributeText);
        if (!isNumeric(value) || toInt16(toNumber(value)) == -1) {
            e.reportError(QStringLiteral("取得したい属性を指定して下さい\\n%1"), Icon::Warning, attributeText);
            return;
        }
        bits = toInt16(toNumber(value));
    }
    const QString file = e.evalArg(fileText);
    const QString native = plainPath(toNativePath(file));
    if (!pathExists(native)) {
        e.reportError(201, Icon::Error, file);
        return;
    }
    int err = 0;
    if (!setReadOnly(native, bits & AttrReadOnly, &err)) reportFailure(e, QStringLiteral("の属性を変更"), file, err);
}
VKS_COMMAND(404, commandSetAttributes);

// バックアップ: copies every file that matches the pattern, in the folder and
// below it, into the same place under the destination folder, unless the copy
// there is as new as the original. Folders are made as needed; a destination
// inside the source is not copied into itself; files that fail are skipped.
void commandBackup(Call& c) {
    VKS& e = c.engine;
    if (!e.gate()) return;
    const QString sourceText = c.statement.arg1;
    const QString destinationText = c.statement.arg2;
    const QString source = e.evalArg(sourceText);
    const QString destination = addBackslash(e.evalArg(destinationText));
    const QString sourceNative = toNativePath(source);
    const QString destinationNative = toNativePath(destination);
    if (sourceNative.isEmpty() || destinationNative.isEmpty()) {
        e.reportError(201, Icon::Error, sourceNative.isEmpty() ? source : destination);
        return;
    }
    QString folder = folderOf(sourceNative);
    QString pattern = fileNameOf(sourceNative);
    if (!hasWildcard(pattern) && isFolder(sourceNative)) {
        folder = addBackslash(sourceNative);
        pattern = QStringLiteral("*");
    }
    if (folder.isEmpty()) folder = QStringLiteral("./");
    if (!isFolder(folder)) {
        e.reportError(201, Icon::Error, source);
        return;
    }
    const QString destinationClean = QDir::cleanPath(QFileInfo(destinationNative).absoluteFilePath());
    walkFolders(
        folder,
        [&](const QString& relative, const QList<FolderEntry>& entries) {
            for (const FolderEntry& en : entries) {
                if (en.isFolder || !nameMatches(pattern, en.name)) continue;
                const QString from = folder + relative + en.name;
                const QString to = destinationNative + relative + en.name;
                const QFileInfo target(to);
                if (target.exists() && QFileInfo(from).lastModified() <= target.lastModified()) continue;
                QDir().mkpath(target.absolutePath());
                int err = 0;
                copyPath(from, to, &err);
            }
        },
        [&](const QString& nativePath) {
            return QDir::cleanPath(QFileInfo(nativePath).absoluteFilePath()) != destinationClean;
        });
}
VKS_COMMAND(409, commandBackup);

}  // namespace
}  // namespace vks
