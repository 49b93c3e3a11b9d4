/*
 * Turns a command line into a program and its arguments and starts it detached, with no shell in
 * between. splitCommandLine cuts the text; planLaunch resolves the first part and fills a
 * LaunchPlan: first as a path, else on PATH, else through desktop substitutes for Windows program
 * names, else in the current folder. startDetached then runs that plan in the current folder with
 * standard input from the null device. desktopOpener stands apart and only finds the program that
 * opens documents.
 */
#include "platform/launcher.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>

#include "platform/paths.h"

namespace vks {
namespace {

// An ASCII letter followed by a colon, as in "C:" or "c:\data"; the check below 128 rejects
// letters such as full-width "Ａ", which isLetter alone would accept.
bool isDriveForm(const QString& s) {
    return s.size() >= 2 && s[1] == u':' && s[0].isLetter() && s[0].unicode() < 128;
}

// Desktop programs that do the work of the standard Windows ones, in order of preference.
const QHash<QString, QStringList>& windowsPrograms() {
    // Keys are lower-case stems without ".exe", because planLaunch lowers the stem before the
    // lookup, so "Notepad.EXE" finds the notepad list.
    static const QHash<QString, QStringList> table = {
        {QStringLiteral("notepad"), {QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"), QStringLiteral("mousepad"),
                                     QStringLiteral("kate"), QStringLiteral("kwrite"), QStringLiteral("pluma"), QStringLiteral("xed"),
                                     QStringLiteral("leafpad")}},
        {QStringLiteral("calc"), {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator"),
                                  QStringLiteral("mate-calc"), QStringLiteral("xcalc")}},
        {QStringLiteral("explorer"), {QStringLiteral("xdg-open")}},
        {QStringLiteral("pbrush"), {QStringLiteral("pinta"), QStringLiteral("kolourpaint"), QStringLiteral("mtpaint")}},
        {QStringLiteral("mspaint"), {QStringLiteral("pinta"), QStringLiteral("kolourpaint"), QStringLiteral("mtpaint")}},
    };
    return table;
}

}  // namespace

QStringList splitCommandLine(const QString& line) {
    QStringList parts;
    QString current;
    // any records that a part has begun, so a pair of quotes with nothing between them still gives
    // an empty argument, while runs of blanks give none.
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'"') {
            // Inside quotes a doubled quote is one literal quote: "a""b" gives a"b. Outside
            // quotes, "" only opens and closes, giving an empty part.
            if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
                current += u'"';
                ++i;
            } else {
                quoted = !quoted;
            }
            any = true;
        } else if (!quoted && (c == u' ' || c == u'　' || c == u'\t')) {
            if (any) parts.append(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any) parts.append(current);
    return parts;
}

LaunchFailure planLaunch(const QString& commandLine, LaunchPlan* plan) {
    QStringList parts = splitCommandLine(commandLine);
    // A line that is empty or all blanks has no program.
    if (parts.isEmpty()) return LaunchFailure::NotFound;
    const QString name = parts.takeFirst();
    plan->arguments.clear();
    for (const QString& a : parts) plan->arguments.append(isDriveForm(a) ? toNativePath(a) : a);

    // Anything with a slash, a backslash or a drive letter is treated as a path and is never
    // searched on PATH.
    const bool isPath = name.contains(u'/') || name.contains(u'\\') || isDriveForm(name);
    if (isPath) {
        const QString native = toNativePath(name);
        const QFileInfo info(native);
        // An empty result from toNativePath counts as not found.
        if (native.isEmpty() || !info.exists()) return LaunchFailure::NotFound;
        if (info.isDir() || !info.isExecutable()) return LaunchFailure::NotProgram;
        plan->program = info.absoluteFilePath();
        return LaunchFailure::None;
    }
    // PATH comes first with the name as given, so an installed program of that name wins over the
    // substitutes.
    QString found = QStandardPaths::findExecutable(name);
    QString stem = name;
    if (stem.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive)) stem.chop(4);
    if (found.isEmpty()) {
        // For example, "calc.exe" gives the stem "calc", which tries gnome-calculator, then kcalc
        // and the rest in order; the first one installed is used.
        for (const QString& candidate : windowsPrograms().value(stem.toLower())) {
            found = QStandardPaths::findExecutable(candidate);
            if (!found.isEmpty()) {
                // A bare explorer gets the current folder as its argument, so the substitute opens
                // that folder.
                if (stem.compare(QStringLiteral("explorer"), Qt::CaseInsensitive) == 0 && plan->arguments.isEmpty())
                    plan->arguments.append(QDir::currentPath());
                break;
            }
        }
    }
    // A name ending in ".exe" that matched nothing so far, such as "tool.exe", is tried once more
    // as "tool".
    if (found.isEmpty() && stem != name) found = QStandardPaths::findExecutable(stem);
    if (found.isEmpty()) {
        // Last, a program in the current folder, as Windows looks there too.
        const QFileInfo local(name);
        if (!local.exists()) return LaunchFailure::NotFound;
        if (local.isDir() || !local.isExecutable()) return LaunchFailure::NotProgram;
        found = local.absoluteFilePath();
    }
    plan->program = found;
    return LaunchFailure::None;
}

qint64 startDetached(const LaunchPlan& plan, int* err) {
    QProcess process;
    process.setProgram(plan.program);
    process.setArguments(plan.arguments);
    process.setWorkingDirectory(QDir::currentPath());
    process.setStandardInputFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        // The cause is guessed after the fact: an executable file that would not start gives
        // ENOEXEC, and anything else gives ENOENT.
        if (err) *err = QFileInfo(plan.program).isExecutable() ? ENOEXEC : ENOENT;
        return 0;
    }
    return pid;
}

QString desktopOpener() {
    // A configured value containing a slash must be an executable regular file and is returned as
    // an absolute path. A bare name is searched on PATH. A miss in either case gives empty and
    // does not fall back to xdg-open.
    const QString configured = qEnvironmentVariable("VAKUSU_OPENER");
    if (configured.isEmpty()) return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (configured.contains(u'/')) {
        const QFileInfo info(configured);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(configured);
}

}  // namespace vks
