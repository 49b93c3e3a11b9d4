/*
 * Resolves an identifier "Library.Class" to the class table a plug-in shared library exports.
 * findPluginClass checks both parts, picks the file name (the one tableValue gives for the
 * library, or "Library.so") and takes the first existing file among pluginFolders. openLibrary
 * then loads and checks that file, and checkClass vets the table that the library's find function
 * returns. Failures come back in PluginLookup as a message number and detail, with a reason when a
 * library or class was refused.
 */
#include "platform/plugin_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include "language/resources.h"
#include "platform/paths.h"

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#endif

namespace vks {
namespace {

// Accepts one or more ASCII letters, digits or underscores, so dots, slashes and ".." never reach
// the file name built from the library part.
bool plainPart(const QString& s) {
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9_]+$"));
    return word.match(s).hasMatch();
}

#ifdef Q_OS_UNIX
// Opened libraries stay open for the life of the process: their classes may be in use.
void* openLibrary(const QString& path, QString* why) {
    // Keyed by absolute path, so each accepted file is opened and checked only once.
    static QHash<QString, void*> opened;
    if (void* h = opened.value(path)) return h;
    // RTLD_NOW resolves every symbol at load time, so a missing one fails here rather than
    // mid-call. RTLD_LOCAL keeps the library's symbols away from libraries loaded later.
    void* h = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        *why = QString::fromLocal8Bit(::dlerror());
        return nullptr;
    }
    // The mark is read as a 32-bit value and compared with this build's VAKUSU_PLUGIN_ABI. Each
    // refusal releases the handle without caching it, so a later lookup tries the file again.
    const auto* abi = static_cast<const uint32_t*>(::dlsym(h, "vakusu_plugin_abi"));
    if (!abi) {
        *why = QStringLiteral("vakusu_plugin_abi がありません（Vakusuのプラグインではありません）");
        ::dlclose(h);
        return nullptr;
    }
    if (*abi != VAKUSU_PLUGIN_ABI) {
        *why = QStringLiteral("プラグインの版 %1 はこのVakusu（版 %2）では使えません").arg(*abi).arg(VAKUSU_PLUGIN_ABI);
        ::dlclose(h);
        return nullptr;
    }
    // Only its presence is checked here; findPluginClass looks the function up again.
    if (!::dlsym(h, "vakusu_plugin_find")) {
        *why = QStringLiteral("vakusu_plugin_find がありません");
        ::dlclose(h);
        return nullptr;
    }
    opened.insert(path, h);
    return h;
}
#endif

// A class table that the engine can call safely, or the reason it cannot.
QString checkClass(const vakusu_plugin_class* c, const QString& name) {
    // A larger size passes, so tables with extra trailing fields still load; a smaller one would
    // leave fields of this build's struct unread.
    if (c->abi != VAKUSU_PLUGIN_ABI || c->size < sizeof(vakusu_plugin_class))
        return QStringLiteral("クラス %1 の版が合いません").arg(name);
    // The table must carry the name it was asked for, compared as UTF-8 text.
    if (!c->name || QString::fromUtf8(c->name) != name) return QStringLiteral("クラス %1 の名前が合いません").arg(name);
    if (!c->create || !c->destroy || !c->set_data || !c->get_data || !c->run_cmd || !c->last_error)
        return QStringLiteral("クラス %1 に欠けている関数があります").arg(name);
    return QString();
}

}  // namespace

QString userPluginFolder() { return vakusuDataFolder() + QStringLiteral("/plugins"); }

// The user's folder comes first, so a user's library shadows a system one of the same file name.
// Repeated system folders are skipped.
QStringList pluginFolders() {
    QStringList folders{userPluginFolder()};
#ifdef VAKUSU_SYSTEM_PLUGIN_DIRS
    for (const QString& folder : QStringLiteral(VAKUSU_SYSTEM_PLUGIN_DIRS).split(u':'))
        if (!folders.contains(folder)) folders.append(folder);
#endif
#if defined(VAKUSU_BUILD_DIR) && defined(Q_OS_LINUX)
    // The interpreter run where it was built uses the plug-ins built with it.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    // Both paths are resolved to canonical form, so symbolic links do not change the comparison.
    if (!self.isEmpty() && self == QFileInfo(QStringLiteral(VAKUSU_BUILD_DIR)).canonicalFilePath())
        folders.append(self + QStringLiteral("/plugins"));
#endif
    return folders;
}

PluginLookup findPluginClass(const QString& classId) {
    PluginLookup r;
    // dot <= 0 rejects both a missing dot and a leading one. Everything after the first dot is the
    // class name, so "A.B.C" gives "B.C", which plainPart rejects.
    const qsizetype dot = classId.indexOf(u'.');
    const QString library = classId.left(dot);
    const QString name = dot > 0 ? classId.mid(dot + 1) : QString();
    if (dot <= 0 || !plainPart(library) || !plainPart(name)) {
        r.message = 603;
        r.detail = classId;
        return r;
    }
    // The libraries that ship with the system may have their own file names; any other "Lib" is "Lib.so".
    QString file = tableValue(211, library);
    if (file.isEmpty()) file = library + QStringLiteral(".so");
    QString path;
    for (const QString& folder : pluginFolders()) {
        const QFileInfo info(folder + u'/' + file);
        if (info.isFile()) {
            path = info.absoluteFilePath();
            break;
        }
    }
    if (path.isEmpty()) {
        r.message = 606;
        r.detail = file;
        return r;
    }
    // From here on, every failure reports the identifier. why stays empty when the library simply
    // has no class of that name.
    r.message = 603;
    r.detail = classId;
#ifdef Q_OS_UNIX
    void* h = openLibrary(path, &r.why);
    if (!h) return r;
    const auto find = reinterpret_cast<vakusu_plugin_find_fn>(::dlsym(h, "vakusu_plugin_find"));
    const QByteArray utf8 = name.toUtf8();
    // utf8 must outlive the call, since find receives a pointer into it.
    const vakusu_plugin_class* c = find(utf8.constData());
    if (!c) return r;
    r.why = checkClass(c, name);
    if (!r.why.isEmpty()) return r;
    r.cls = c;
    // Only this line makes the lookup succeed; where Q_OS_UNIX is not defined, every lookup ends
    // with message 603.
    r.message = 0;
#endif
    return r;
}

}  // namespace vks
