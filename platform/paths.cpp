/*
 * Maps script paths, which may use either slash and a drive letter, onto folders of this system,
 * and hands out the per-user folders the interpreter works in. Drive letters resolve through a
 * process-wide table filled by setDriveFolder, then an environment variable per letter, and for C
 * alone a folder under the user's data folder. toNativePath, driveRoots and the drive C helpers
 * all go through driveFolder. One mutex guards the drive table, the set of folders already created
 * and the temporary-folder fallbacks, and it is released before mkpath runs. Non-empty folder
 * results, other than the data and configuration folders, end in a slash so callers can append
 * names directly.
 */
#include "platform/paths.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <mutex>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#endif

namespace vks {
namespace {

// The mutex and the table are function-local statics, so they exist before first use whatever
// order other files initialise in.
std::mutex& pathLock() {
    static std::mutex lock;
    return lock;
}

QHash<QChar, QString>& driveMap() {
    static QHash<QChar, QString> map;  // letter (upper case) -> folder with a final "/"
    return map;
}

// Takes its argument by value, so the caller's string is never changed: "a" gives "a/", and "a/"
// stays as it is.
QString withSlash(QString s) {
    if (!s.endsWith(u'/')) s.append(u'/');
    return s;
}

// Creates a folder the first time it is asked for in this process.
QString ensureFolder(const QString& path) {
    // Holds the paths already created in this process, compared by exact text, so "x" and "x/"
    // count as two entries.
    static QSet<QString> made;
    {
        std::lock_guard<std::mutex> guard(pathLock());
        if (made.contains(path)) return withSlash(path);
    }
    // Runs without the lock so slow file-system calls do not hold up other lookups. Two threads
    // may both reach it for one path, and mkpath also succeeds on an existing folder.
    QDir().mkpath(path);
    std::lock_guard<std::mutex> guard(pathLock());
    made.insert(path);
    return withSlash(path);
}

// For example, with XDG_DATA_HOME unset or empty and home /home/u, the fallback "/.local/share"
// gives /home/u/.local/share.
QString xdgFolder(const char* variable, const char* fallback) {
    QString base = qEnvironmentVariable(variable);
    if (base.isEmpty()) base = QDir::homePath() + QLatin1String(fallback);
    return base;
}

// In script paths, both slash kinds separate parts.
inline bool isSeparator(QChar c) { return c == u'/' || c == u'\\'; }

}  // namespace

#ifdef Q_OS_UNIX
// Uses base/vakusu-UID, creating it with mode 0700 or reusing it. lstat does not follow a symbolic
// link at that name, and the folder is accepted only as a real directory owned by this user. Its
// permission bits are reset to 0700 if they differ.
QString privateTempFolder(const QString& base) {
    const QString name = base + QStringLiteral("/vakusu-") + QString::number(getuid());
    const QByteArray path = QFile::encodeName(name);
    // EEXIST lets an existing folder go on to the same ownership and type check as a new one.
    if (mkdir(path.constData(), 0700) == 0 || errno == EEXIST) {
        struct stat st;
        if (lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid()) {
            if ((st.st_mode & 0777) != 0700) chmod(path.constData(), 0700);
            return withSlash(name);
        }
    }
    // Made once per process; checked again like the named one.
    static QHash<QString, QString> fallbacks;  // base -> folder
    std::lock_guard<std::mutex> guard(pathLock());
    // operator[] inserts an empty entry the first time a base is seen, which the isEmpty check
    // below treats as not yet made.
    QString& fallback = fallbacks[base];
    struct stat st;
    // A fallback made earlier is reused only while it is still a directory owned by this user;
    // otherwise a new one is made.
    if (!fallback.isEmpty() && lstat(QFile::encodeName(fallback).constData(), &st) == 0 &&
        S_ISDIR(st.st_mode) && st.st_uid == getuid())
        return fallback;
    // mkdtemp fills in the six X characters in place and creates the folder with mode 0700. If it
    // fails, the cached entry is set to empty text, so the next call tries again.
    QByteArray pattern = path + "-XXXXXX";
    fallback = mkdtemp(pattern.data()) ? withSlash(QFile::decodeName(pattern)) : QString();
    return fallback;
}
#endif

// These have no final slash, because callers append "/drive_c", "/plugins" or "/registry.reg".
QString vakusuDataFolder() { return xdgFolder("XDG_DATA_HOME", "/.local/share") + QStringLiteral("/vakusu"); }
QString vakusuConfigFolder() { return xdgFolder("XDG_CONFIG_HOME", "/.config") + QStringLiteral("/vakusu"); }

// Lookup order: a letter outside A–Z gives empty text; next comes the table, then
// VAKUSU_DRIVE_<letter>, then for C alone a created folder. For example, "d" becomes "D", and with
// no table entry and VAKUSU_DRIVE_D=/mnt/x the result is "/mnt/x/".
QString driveFolder(QChar letter) {
    const QChar drive = letter.toUpper();
    if (drive < u'A' || drive > u'Z') return QString();
    {
        std::lock_guard<std::mutex> guard(pathLock());
        auto it = driveMap().constFind(drive);
        if (it != driveMap().constEnd()) return *it;
    }
    // The variable is read on every call and never stored, so a table entry set by setDriveFolder
    // always takes precedence over it.
    const QString configured = qEnvironmentVariable(("VAKUSU_DRIVE_" + QString(drive)).toLatin1().constData());
    if (!configured.isEmpty()) return withSlash(configured);
    if (drive == u'C') return ensureFolder(vakusuDataFolder() + QStringLiteral("/drive_c"));
    return QString();
}

void setDriveFolder(QChar letter, const QString& folder) {
    std::lock_guard<std::mutex> guard(pathLock());
    // Letters are stored in upper case, so the upper-case lookup in driveFolder finds them.
    if (folder.isEmpty()) driveMap().remove(letter.toUpper());
    else driveMap().insert(letter.toUpper(), withSlash(folder));
}

QString driveCFolder() { return driveFolder(u'C'); }
// Each step ensures its own folder, so asking for system32 also creates windows under drive C.
QString windowsFolder() { return ensureFolder(driveCFolder() + QStringLiteral("windows")); }
QString systemFolder() { return ensureFolder(windowsFolder() + QStringLiteral("system32")); }
QString programFilesFolder() { return ensureFolder(driveCFolder() + QStringLiteral("Program Files")); }

QStringList driveRoots() {
    QStringList roots{QStringLiteral("/")};
    // Each letter goes through driveFolder, so C always appears (and is created), while other
    // letters appear only when mapped.
    for (char16_t c = u'A'; c <= u'Z'; ++c) {
        const QString folder = driveFolder(QChar(c));
        if (!folder.isEmpty()) roots.append(folder);
    }
    return roots;
}

// Rebuilds the whole list on each call. Any n outside 0 to size-1, negatives included, gives empty
// text.
QString driveRoot(int n) {
    const QStringList roots = driveRoots();
    return n >= 0 && n < roots.size() ? roots[n] : QString();
}

// Example: with C mapped to /h/drive_c/, "c:\a\b.txt" skips the backslash after the colon, turns
// the rest into "a/b.txt" and gives "/h/drive_c/a/b.txt". Relative paths stay relative.
QString toNativePath(const QString& path) {
    if (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\') return QString();  // \\server\share
    // Without the ASCII check, a non-ASCII letter before a colon would count as an unmapped drive
    // and give empty text; with it, such a path passes through as a plain path.
    if (path.size() >= 2 && path[1] == u':' && path[0].isLetter() && path[0].unicode() < 128) {
        const QString folder = driveFolder(path[0]);
        if (folder.isEmpty()) return QString();  // an unmapped drive names nothing
        // Because every separator after the colon is skipped, "C:" and "C:\" both give the drive
        // folder itself, and "C:a" gives the folder plus "a".
        qsizetype skip = 2;
        while (skip < path.size() && isSeparator(path[skip])) ++skip;
        QString rest = path.mid(skip);
        rest.replace(u'\\', u'/');
        return folder + rest;
    }
    QString p = path;
    p.replace(u'\\', u'/');
    return p;
}

QString addBackslash(const QString& path) {
    // Only appends; "a\" stays as it is, since either separator counts.
    if (path.isEmpty() || isSeparator(path.back())) return path;
    return path + u'/';
}

QString folderOf(const QString& path) {
    // Takes the later of the last slash and the last backslash, each -1 when absent. Example:
    // "a/b\c.txt" gives 3 and so "a/b\".
    const qsizetype i = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return i < 0 ? QString() : path.left(i + 1);
}

QString fileNameOf(const QString& path) {
    const qsizetype i = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    // With no separator i is -1, so mid(0) is the whole path; a path ending in a separator gives
    // empty text.
    return path.mid(i + 1);
}

QString tempFolder() {
    const QString env = qEnvironmentVariable("TMPDIR");
    // TMPDIR is used as given and created if needed, with no ownership or mode check.
    if (!env.isEmpty()) return ensureFolder(env);
#ifdef Q_OS_UNIX
    return privateTempFolder(QStringLiteral("/tmp"));
#else
    return withSlash(QDir::tempPath());
#endif
}

// Numbers 2 and 11 both give the applications folder. Unknown numbers, and an empty location from
// QStandardPaths, give empty text.
QString specialFolder(int number) {
    QString folder;
    switch (number) {
    case 0: folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); break;
    case 5: folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); break;
    case 2:
    case 11: folder = xdgFolder("XDG_DATA_HOME", "/.local/share") + QStringLiteral("/applications"); break;
    case 7: folder = xdgFolder("XDG_CONFIG_HOME", "/.config") + QStringLiteral("/autostart"); break;
    default: return QString();  // favourites, send-to and the rest have no equivalent
    }
    return folder.isEmpty() ? QString() : withSlash(folder);
}

QString currentFolder() { return withSlash(QDir::currentPath()); }

bool setCurrentFolder(const QString& scriptPath) {
    const QString native = toNativePath(scriptPath);
    // An empty path, a network path or an unmapped drive all make toNativePath return empty text,
    // so the call fails before any change of folder is tried.
    return !native.isEmpty() && QDir::setCurrent(native);
}

}  // namespace vks
