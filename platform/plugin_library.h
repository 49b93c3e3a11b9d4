// Finding and opening plug-in libraries (plugins/vakusu_plugin.h). Only the
// user's plug-in folder and the system's are searched, never the current
// folder or the script's; a library whose ABI mark or class table is wrong is
// refused before any of its code is trusted.
#pragma once
#include <QString>
#include <QStringList>

#include "plugins/vakusu_plugin.h"

namespace vks {

// The folders searched, in order: the user's ($XDG_DATA_HOME/vakusu/plugins)
// and the system's.
QStringList pluginFolders();
// The user's plug-in folder (where プラグインのインストール puts libraries).
QString userPluginFolder();

struct PluginLookup {
    const vakusu_plugin_class* cls = nullptr;
    int message = 0;     // 603 (no such class, or a library that is no plug-in) or 606 (no library file)
    QString detail;      // the class identifier (603) or the library's file name (606)
    QString why;         // for a refused library: what was wrong
};

// The class of an identifier "Library.Class".
PluginLookup findPluginClass(const QString& classId);

}  // namespace vks
