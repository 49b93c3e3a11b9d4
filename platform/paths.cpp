#include "platform/paths.h"

#include <QDir>
#include <QStandardPaths>

namespace vks {
namespace {

QString withSlash(QString s) {
    if (!s.endsWith(u'/')) s.append(u'/');
    return s;
}

QString ensureFolder(const QString& path) {
    QDir().mkpath(path);
    return withSlash(path);
}

}  // namespace

QString vakusuDataFolder() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/vakusu");
}

QString driveCFolder() { return ensureFolder(vakusuDataFolder() + QStringLiteral("/drive_c")); }
QString windowsFolder() { return ensureFolder(driveCFolder() + QStringLiteral("windows")); }
QString systemFolder() { return ensureFolder(windowsFolder() + QStringLiteral("system32")); }

QString toNativePath(const QString& path) {
    QString p = path;
    p.replace(u'\\', u'/');
    if (p.size() >= 2 && p[1] == u':' && p[0].isLetter()) {
        const QChar drive = p[0].toUpper();
        QString rest = p.mid(2);
        if (rest.startsWith(u'/')) rest.remove(0, 1);
        if (drive == u'C') return driveCFolder() + rest;
        return QString();  // an unmapped drive names nothing
    }
    return p;
}

QString folderOf(const QString& path) {
    const qsizetype i = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return i < 0 ? QString() : path.left(i + 1);
}

QString fileNameOf(const QString& path) {
    const qsizetype i = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(i + 1);
}

}  // namespace vks
