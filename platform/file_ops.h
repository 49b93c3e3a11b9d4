// Copying, moving, renaming and deleting files and folders at native paths.
// Each answers false with the errno value of the failure. A file that is
// replaced is replaced whole or not at all; a read-only file (no write
// permission for its owner) is never overwritten.
#pragma once
#include <QString>

namespace vks {

// Copies a file, or a folder with everything in it, to the exact path `to`.
// An existing file there is replaced; a folder there receives the contents.
// Modes and modification times are kept; symbolic links are copied as links.
bool copyPath(const QString& from, const QString& to, int* err);
// Moves (renames) to the exact path `to`, across file systems by copying and
// then deleting. An existing target is replaced only when `replace` is set.
bool movePath(const QString& from, const QString& to, bool replace, int* err);
// Renames; fails with EEXIST when `to` exists.
bool renameNoReplace(const QString& from, const QString& to, int* err);
// Deletes a file, or a folder with everything in it, for good. Symbolic links
// are removed, never followed.
bool removePermanently(const QString& path, int* err);
// Moves a file or folder into the desktop's trash (the freedesktop.org trash
// of this user, in $XDG_DATA_HOME/Trash), from where it can be restored.
bool moveToTrash(const QString& path, int* err);
// Removes an empty folder.
bool removeEmptyFolder(const QString& path, int* err);
// Whether the path exists (a dangling symbolic link counts).
bool pathExists(const QString& path);
bool isFolder(const QString& path);
// Sets or clears the read-only state: read-only takes every write permission
// away; writable gives the owner write permission back (and the group and
// others what the file-creation mask allows).
bool setReadOnly(const QString& path, bool readOnly, int* err);

}  // namespace vks
