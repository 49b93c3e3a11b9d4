// Registering a file type with the desktop for this user only: a desktop
// entry ($XDG_DATA_HOME/applications/vakusu-EXT.desktop), a MIME type for
// extensions the system does not know ($XDG_DATA_HOME/mime/packages/
// vakusu-EXT.xml) and the default application in $XDG_CONFIG_HOME/mimeapps.list.
// System folders are never touched, and removal only deletes our own files.
#pragma once
#include <QString>

namespace vks {

struct FileTypeRegistration {
    QString extension;    // without the dot
    QString commandLine;  // "program args", "%1" standing for the file
    QString description;
    QString icon;         // a picture file (PNG, SVG, XPM, ICO, JPEG); anything else is ignored
};

// False with *reason when the registration cannot be written or the command
// line cannot be expressed (it holds a line break, or names no program).
bool registerFileType(const FileTypeRegistration& registration, QString* reason);
// Removes what registerFileType made for the extension; false with *reason
// when a file cannot be removed.
bool unregisterFileType(const QString& extension, QString* reason);

// The entry's Exec value for a command line (exposed for tests): program and
// arguments quoted as desktop entries require, "%1" (or "%L", "%*") as "%f",
// "%f" added at the end when the file is not named. Empty when it cannot be made.
QString desktopExecLine(const QString& commandLine);

}  // namespace vks
