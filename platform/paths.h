// Paths: every path a script names reaches the OS through toNativePath.
// "\" and "/" both separate; "C:" maps to a per-user folder.
#pragma once
#include <QString>

namespace vks {

// The per-user data folder of the system ($XDG_DATA_HOME/vakusu), without a final "/".
QString vakusuDataFolder();
// The folder that stands for drive C: ($XDG_DATA_HOME/vakusu/drive_c), with a final "/".
QString driveCFolder();
// drive_c/windows/ and drive_c/windows/system32/, created on demand, with a final "/".
QString windowsFolder();
QString systemFolder();

// A script's path in the OS's form: "\" becomes "/", "C:" the mapped folder.
// Other drive letters are unmapped: the answer is empty text, which names nothing.
QString toNativePath(const QString& path);

// Folder part of a path, up to and including the last separator.
QString folderOf(const QString& path);
// The file name after the last separator.
QString fileNameOf(const QString& path);

}  // namespace vks
