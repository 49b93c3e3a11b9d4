/*
 * Registers and removes a file-type association for the current user under the XDG folders.
 * registerFileType turns the command line into an Exec value and reuses the system's MIME type for
 * the extension; otherwise it writes its own package and reruns update-mime-database. It then
 * writes the desktop entry and makes it the default in mimeapps.list. unregisterFileType deletes
 * the same two files and drops a default line only when it names our desktop file. All file and
 * type names come from safeExtension, so both paths agree.
 */
#include "platform/desktop_association.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

#include "platform/atomic_file.h"
#include "platform/launcher.h"
#include "platform/paths.h"

namespace vks {
namespace {

// As XDG requires, an unset or empty variable falls back to the default under the home folder.
QString dataHome() {
    const QString v = qEnvironmentVariable("XDG_DATA_HOME");
    return v.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : v;
}

QString configHome() {
    const QString v = qEnvironmentVariable("XDG_CONFIG_HOME");
    return v.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : v;
}

// The extension as it may appear in our file names and MIME type names.
QString safeExtension(const QString& extension) {
    // Lower-cases, keeps ASCII letters, digits, '-', '+' and '_', and turns every other character
    // into '_', so Tar.GZ gives tar_gz.
    QString out;
    for (QChar c : extension.toLower()) {
        out += (c.unicode() < 128 && (c.isLetterOrNumber() || c == u'-' || c == u'+' || c == u'_')) ? c : QChar(u'_');
    }
    return out;
}

QString desktopFileName(const QString& ext) { return QStringLiteral("vakusu-") + safeExtension(ext) + QStringLiteral(".desktop"); }
QString desktopFilePath(const QString& ext) { return dataHome() + QStringLiteral("/applications/") + desktopFileName(ext); }
QString mimePackagePath(const QString& ext) {
    return dataHome() + QStringLiteral("/mime/packages/vakusu-") + safeExtension(ext) + QStringLiteral(".xml");
}
QString ownMimeType(const QString& ext) { return QStringLiteral("application/x-vakusu-") + safeExtension(ext); }

// A string value of a desktop entry: backslashes doubled, line breaks as "\n".
QString entryString(const QString& s) {
    // Carriage returns are dropped and tabs written as \t, so every value stays on one line.
    QString out;
    for (QChar c : s) {
        if (c == u'\\') out += QStringLiteral("\\\\");
        else if (c == u'\n') out += QStringLiteral("\\n");
        else if (c == u'\r') continue;
        else if (c == u'\t') out += QStringLiteral("\\t");
        else out += c;
    }
    return out;
}

// One argument of an Exec line, quoted when it holds a reserved character.
QString execArgument(const QString& arg) {
    // An empty argument is quoted too, so it survives as one argument. Inside quotes only double
    // quote, backtick, dollar and backslash get a backslash, so my file$ becomes "my file\$".
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = arg.isEmpty();
    for (QChar c : arg) {
        if (reserved.contains(c)) quote = true;
    }
    if (!quote) return arg;
    QString out = QStringLiteral("\"");
    for (QChar c : arg) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') out += u'\\';
        out += c;
    }
    return out + u'"';
}

bool writeText(const QString& path, const QString& text, QString* reason) {
    // mkpath creates missing parent folders; its result is not checked, and a failure shows up in
    // the write.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeFileAtomically(path, text.toUtf8(), reason);
}

// The system's MIME type for files with the extension; empty when it has none.
QString knownMimeType(const QString& ext) {
    // Asks Qt's database about the dummy name x.EXT. Our own types and the generic octet-stream
    // are skipped, so a type registered here earlier is not taken for the system's.
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("x.") + ext);
    for (const QMimeType& t : types) {
        if (!t.name().startsWith(QStringLiteral("application/x-vakusu-")) && t.name() != u"application/octet-stream")
            return t.name();
    }
    return QString();
}

void refreshMimeDatabase() {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (tool.isEmpty()) return;
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(tool, {dataHome() + QStringLiteral("/mime")});
    // Waits up to 20 seconds; output is discarded and the exit status is not checked.
    p.waitForFinished(20000);
}

// Rewrites the lines "mime=..." of the default applications in mimeapps.list:
// with a desktop file it becomes the default; without one, a line naming our
// desktop file is removed.
bool updateDefaults(const QString& mime, const QString& desktop, const QString& ours, QString* reason) {
    // A missing file reads as no lines; the empty last element left by the final newline is
    // dropped, so a rewrite adds no blank line.
    const QString path = configHome() + QStringLiteral("/mimeapps.list");
    QStringList lines;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        lines = QString::fromUtf8(f.readAll()).split(u'\n');
        f.close();
        if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    }
    const QString header = QStringLiteral("[Default Applications]");
    qsizetype start = lines.indexOf(header);
    bool changed = false;
    if (start >= 0) {
        // Scans only the [Default Applications] section, up to the next header; removeAt(i--)
        // keeps i on the line that moved into the removed place.
        for (qsizetype i = start + 1; i < lines.size() && !lines[i].startsWith(u'['); ++i) {
            if (!lines[i].startsWith(mime + u'=')) continue;
            if (desktop.isEmpty() && !lines[i].contains(ours)) continue;
            lines.removeAt(i--);
            changed = true;
        }
    }
    if (!desktop.isEmpty()) {
        if (start < 0) {
            lines.append(header);
            start = lines.size() - 1;
        }
        // The new default goes first in the section, which is appended at the end when missing.
        // Nothing is written when no line was removed or added.
        lines.insert(start + 1, mime + u'=' + desktop + u';');
        changed = true;
    }
    if (!changed) return true;
    return writeText(path, lines.join(u'\n') + u'\n', reason);
}

}  // namespace

QString desktopExecLine(const QString& commandLine) {
    if (commandLine.contains(u'\n') || commandLine.contains(u'\r')) return QString();
    QStringList parts = splitCommandLine(commandLine);
    if (parts.isEmpty()) return QString();
    LaunchPlan plan;
    QString program = parts.takeFirst();
    // The program is quoted for planLaunch when it holds a reserved character, so it reads as one
    // word; on success the resolved program replaces it.
    if (planLaunch(execArgument(program) == program ? program : u'"' + program + u'"', &plan) == LaunchFailure::None) {
        program = plan.program;
    } else if (program.contains(u'\\') || program.contains(u'/') || (program.size() >= 2 && program[1] == u':')) {
        program = toNativePath(program);
        if (program.isEmpty()) return QString();
    }
    QStringList out{execArgument(program)};
    bool namesFile = false;
    for (const QString& a : parts) {
        // Each of these placeholders becomes %f; in other arguments a literal % is doubled, so 50%
        // becomes 50%%.
        if (a == u"%1" || a == u"%L" || a == u"%l" || a == u"%*") {
            out.append(QStringLiteral("%f"));
            namesFile = true;
            continue;
        }
        QString arg = a;
        arg.replace(u'%', QStringLiteral("%%"));
        // An argument with a colon as second character, like C:\data, is converted as a path.
        if (arg.size() >= 2 && arg[1] == u':') arg = toNativePath(arg);
        out.append(execArgument(arg));
    }
    if (!namesFile) out.append(QStringLiteral("%f"));
    return out.join(u' ');
}

bool registerFileType(const FileTypeRegistration& r, QString* reason) {
    QString ext = r.extension;
    while (ext.startsWith(u'.')) ext.remove(0, 1);
    const QString exec = desktopExecLine(r.commandLine);
    if (ext.isEmpty() || exec.isEmpty()) {
        if (reason) *reason = QStringLiteral("拡張子またはコマンドラインが正しくありません。");
        return false;
    }
    QString mime = knownMimeType(ext);
    if (mime.isEmpty()) {
        mime = ownMimeType(ext);
        QString comment = r.description.toHtmlEscaped();
        const QString xml = QStringLiteral(
                                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                                "  <mime-type type=\"%1\">\n"
                                "    <comment>%2</comment>\n"
                                "    <glob pattern=\"*.%3\"/>\n"
                                "  </mime-type>\n"
                                "</mime-info>\n")
                                .arg(mime, comment.remove(u'\r').replace(u'\n', u' '), ext.toHtmlEscaped());
        // The MIME database is refreshed only after writing a package of our own; a known type
        // needs no package.
        if (!writeText(mimePackagePath(ext), xml, reason)) return false;
        refreshMimeDatabase();
    }
    QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nMimeType=%3;\nNoDisplay=true\n")
                        .arg(entryString(r.description.isEmpty() ? ext.toUpper() + QStringLiteral("File") : r.description),
                             entryString(exec), mime);
    // Only the part of icon before the first comma is used. It must be an existing file with one
    // of these picture suffixes.
    const QString icon = toNativePath(r.icon.section(u',', 0, 0).trimmed());
    static const QStringList pictures{QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("xpm"),
                                      QStringLiteral("ico"), QStringLiteral("jpg"), QStringLiteral("jpeg")};
    if (!icon.isEmpty() && QFileInfo(icon).isFile() && pictures.contains(QFileInfo(icon).suffix().toLower())) entry += QStringLiteral("Icon=") + entryString(QFileInfo(icon).absoluteFilePath()) + u'\n';
    if (!writeText(desktopFilePath(ext), entry, reason)) return false;
    // With a desktop name given, every existing default line for the type is removed before ours
    // is inserted.
    return updateDefaults(mime, desktopFileName(ext), desktopFileName(ext), reason);
}

bool unregisterFileType(const QString& extension, QString* reason) {
    QString ext = extension;
    while (ext.startsWith(u'.')) ext.remove(0, 1);
    // Nothing can have been registered for an empty extension, so there is nothing to remove.
    if (ext.isEmpty()) return true;
    // ok collects failures without stopping, so the later steps still run; *reason keeps the last
    // message.
    bool ok = true;
    auto removeFile = [&](const QString& path) {
        if (QFile::exists(path) && !QFile::remove(path)) {
            ok = false;
            if (reason) *reason = QStringLiteral("「%1」を削除できません。").arg(path);
        }
    };
    removeFile(desktopFilePath(ext));
    // Checked before removal: a package of our own means the type was ours; otherwise the system's
    // type is looked up.
    const bool ownType = QFile::exists(mimePackagePath(ext));
    removeFile(mimePackagePath(ext));
    if (ownType) refreshMimeDatabase();
    QString mime = ownType ? ownMimeType(ext) : knownMimeType(ext);
    // Only default lines naming our desktop file are removed; another application's default for
    // the type stays.
    if (!mime.isEmpty() && !updateDefaults(mime, QString(), desktopFileName(ext), reason)) ok = false;
    return ok;
}

}  // namespace vks
