// Functions that search and list folders: ファイル検索, フォルダ検索,
// ドライブ検索, ファイル一覧, フォルダ一覧, ドライブ一覧, 全ファイル一覧 and
// 全フォルダ一覧. Names come in a stable order (by name, without regard to
// case), hidden ones included; each name is listed once, however many of the
// patterns it matches; symbolic links to folders are never entered.
#include <QHash>

#include "engine/vks.h"
#include "functions/func_args.h"
#include "language/lists.h"
#include "platform/file_listing.h"
#include "platform/paths.h"

namespace vks {
namespace {

// A folder-and-patterns argument: the folder up to the last separator (the
// current folder when there is none) and the patterns after it, cut at ";".
struct Listing {
    QString folder;  // native, ending in "/"
    QStringList patterns;  // empty: every name
};

Listing listingOf(const QString& argument) {
    Listing l;
    const QString folder = folderOf(argument);
    l.folder = folder.isEmpty() ? QStringLiteral("./") : addBackslash(toNativePath(folder));
    for (const QString& p : argument.mid(folder.size()).split(u';')) {
        if (!p.trimmed().isEmpty()) l.patterns.append(p.trimmed());
    }
    return l;
}

bool matchesAny(const QStringList& patterns, const QString& name) {
    if (patterns.isEmpty()) return true;
    for (const QString& p : patterns) {
        if (nameMatches(p, name, true)) return true;
    }
    return false;
}

QString joined(const QStringList& names) {
    QStringList out;
    out.reserve(names.size());
    for (const QString& n : names) out.append(escapeListItem(n));
    return out.join(u',');
}

QStringList listFolder(const QString& argument, bool folders) {
    const Listing l = listingOf(argument);
    QList<FolderEntry> entries;
    QStringList names;
    if (toNativePath(argument).isEmpty() && !argument.isEmpty()) return names;
    if (!folderEntries(l.folder, &entries)) return names;
    for (const FolderEntry& en : entries) {
        if (en.isFolder == folders && matchesAny(l.patterns, en.name)) names.append(en.name);
    }
    return names;
}

void functionFileList(Call& c) { c.result = joined(listFolder(functionArgs(c).value(0), false)); }
void functionFolderList(Call& c) { c.result = joined(listFolder(functionArgs(c).value(0), true)); }
VKS_FUNCTION(412, functionFileList);
VKS_FUNCTION(413, functionFolderList);

// 全ファイル一覧 and 全フォルダ一覧: paths relative to the starting folder.
QStringList listTree(const QString& argument, bool folders) {
    QStringList names;
    if (argument.isEmpty() && folders) return names;
    if (toNativePath(argument).isEmpty() && !argument.isEmpty()) return names;
    const Listing l = listingOf(argument);
    walkFolders(l.folder, [&](const QString& relative, const QList<FolderEntry>& entries) {
        for (const FolderEntry& en : entries) {
            if (en.isFolder == folders && matchesAny(l.patterns, en.name)) names.append(relative + en.name);
        }
    });
    return names;
}

void functionAllFiles(Call& c) { c.result = joined(listTree(functionArgs(c).value(0), false)); }
void functionAllFolders(Call& c) { c.result = joined(listTree(functionArgs(c).value(0), true)); }
VKS_FUNCTION(415, functionAllFiles);
VKS_FUNCTION(416, functionAllFolders);

// ファイル検索: the first matching file; an empty argument gives the next one
// of the previous search, and empty text once they are used up.
struct FileSearch {
    QStringList names;
    qsizetype next = 0;
};
QHash<const VKS*, FileSearch>& searches() {
    static QHash<const VKS*, FileSearch> map;
    return map;
}

void functionFileSearch(Call& c) {
    VKS& e = c.engine;
    const QString argument = functionArgs(c).value(0);
    FileSearch& s = searches()[&e];
    if (!argument.isEmpty()) {
        QString pattern = argument;
        if (fileNameOf(pattern).isEmpty()) pattern += u'*';
        s.names = listFolder(pattern, false);
        s.next = 0;
    }
    if (s.next < s.names.size()) c.result = s.names[s.next++];
}
VKS_FUNCTION(401, functionFileSearch);

// フォルダ検索: the first entry of the folder whose name has no extension, folders included.
void functionFolderSearch(Call& c) {
    const QString folder = functionArgs(c).value(0);
    const QString native = folder.isEmpty() ? QStringLiteral("./") : addBackslash(toNativePath(folder));
    QList<FolderEntry> entries;
    if (native.isEmpty() || !folderEntries(native, &entries)) return;
    for (const FolderEntry& en : entries) {
        if (!en.name.contains(u'.')) {
            c.result = en.name;
            return;
        }
    }
}
VKS_FUNCTION(402, functionFolderSearch);

void functionDriveSearch(Call& c) { c.result = driveRoot(slotInt32(functionArgs(c).value(0))); }
VKS_FUNCTION(403, functionDriveSearch);

void functionDriveList(Call& c) { c.result = driveRoots().join(u','); }
VKS_FUNCTION(414, functionDriveList);

}  // namespace
}  // namespace vks
