// Paths: every path a script names reaches the OS through toNativePath.
// "\" and "/" both separate; "C:" maps to a per-user folder. Paths handed back
// to scripts are native, and folder paths end in "/".
#pragma once
#include <QString>
#include <QStringList>

namespace vks {

// The per-user data folder of the system ($XDG_DATA_HOME/vakusu), without a final "/".
QString vakusuDataFolder();
// The per-user configuration folder ($XDG_CONFIG_HOME/vakusu), without a final "/".
QString vakusuConfigFolder();
// The folder that stands for drive C: ($XDG_DATA_HOME/vakusu/drive_c, or the
// folder VAKUSU_DRIVE_C names), created on demand, with a final "/".
QString driveCFolder();
// drive_c/windows/ and drive_c/windows/system32/, created on demand, with a final "/".
QString windowsFolder();
QString systemFolder();
// drive_c/Program Files/, created on demand, with a final "/".
QString programFilesFolder();

// The folder a drive letter stands for, with a final "/"; empty text when the
// letter is unmapped. C: is always mapped; any other letter X is mapped by
// setDriveFolder or by the environment variable VAKUSU_DRIVE_X.
QString driveFolder(QChar letter);
// Maps a drive letter to a folder (an empty folder removes the mapping).
void setDriveFolder(QChar letter, const QString& folder);
// The drive roots: "/" first, then the folder of every mapped drive in letter order.
QStringList driveRoots();
// The n-th (from 0) drive root; empty text past the end.
QString driveRoot(int n);

// A script's path in the OS's form: "\" becomes "/", "X:" the mapped folder.
// An unmapped drive or a network path ("\\server\share") names nothing: the
// answer is empty text.
QString toNativePath(const QString& path);

// The path with a separator at its end: "/" unless it already ends in "/" or
// "\". An empty path stays empty (it names the current folder).
QString addBackslash(const QString& path);
// Folder part of a path, up to and including the last "\" or "/"; empty when none.
QString folderOf(const QString& path);
// The file name after the last "\" or "/"; the whole path when it has neither.
QString fileNameOf(const QString& path);

// The temporary folder, with a final "/": $TMPDIR when set, otherwise a
// private folder of this user (mode 0700, owned by the user) under the
// system's temporary folder. Never a shared folder.
QString tempFolder();
// The private folder of this user under `base` ("base/vakusu-UID"): a folder
// of that name that is not a real folder owned by the user is never used; a
// fresh folder with a random name is made instead (once per process).
QString privateTempFolder(const QString& base);

// A shell special folder by its number, with a final "/": 0 desktop, 2 programs,
// 5 documents, 7 start-up, 11 start menu (the XDG user folders and their
// closest equivalents). Empty text where the system has none (6 favourites,
// 9 send-to, anything else).
QString specialFolder(int number);

// The current folder, native, with a final "/".
QString currentFolder();
// Makes the folder current; false when it cannot.
bool setCurrentFolder(const QString& scriptPath);

}  // namespace vks
