// Names and listings of folders as scripts see them: name patterns with the
// platform's wildcard meaning, entries in a stable order, walks that never
// loop through symbolic links.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace vks {

// Whether a file name matches a pattern, letters without regard to case:
// "*" any run of characters, "?" one character; with `listing` also "#" one
// digit and "[a-c]" / "[!a]" sets. "*.*" matches every name (also names
// without a dot); a pattern ending in "." matches names without an extension.
bool nameMatches(const QString& pattern, const QString& name, bool listing = false);
// Whether a text holds a wildcard character ("*" or "?").
bool hasWildcard(const QString& text);

struct FolderEntry {
    QString name;
    bool isFolder = false;   // a folder, or a symbolic link to one
    bool isSymLink = false;
};

// The entries of a native folder, "." and ".." left out, hidden ones included,
// ordered by name without regard to case. False when the folder cannot be read.
bool folderEntries(const QString& nativeFolder, QList<FolderEntry>* entries);

// Walks a native folder and everything below it, folder by folder: `visit` is
// called with each folder's path relative to the start ("" for the start,
// then "sub/", "sub/deeper/" ...) and its entries; sub-folders are entered in
// the order of their entries, depth first. Symbolic links to folders are
// listed but never entered; a folder that cannot be read is skipped.
// `enter` may refuse a sub-folder (by its native path).
void walkFolders(const QString& nativeFolder,
                 const std::function<void(const QString& relative, const QList<FolderEntry>& entries)>& visit,
                 const std::function<bool(const QString& nativePath)>& enter = {});

}  // namespace vks
