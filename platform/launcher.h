// Starting programs without a shell: a command line is cut into the program
// and its arguments by our own rules, the program is looked up, and it is
// started directly. Nothing in a command line is ever read by /bin/sh.
#pragma once
#include <QString>
#include <QStringList>

namespace vks {

// Cuts a command line at spaces (half or full width) outside double quotes.
// Double quotes group and are removed; a doubled quote inside quotes gives one.
// A backslash is an ordinary character (it separates folders).
QStringList splitCommandLine(const QString& line);

struct LaunchPlan {
    QString program;        // the native path of the program to run
    QStringList arguments;  // drive forms ("C:\...") turned into native paths
};

enum class LaunchFailure {
    None,
    NotFound,    // no such program
    NotProgram,  // the file exists but is no program that can be run
};

// Finds the program of a command line: a path (with "\" or "/" or a drive) is
// taken as it is; a bare name is looked up on PATH. Names of the standard
// Windows programs (notepad.exe, calc.exe, explorer.exe ...) stand for the
// desktop's programs of the same kind when they are installed, a name
// ending in ".exe" that is not found is tried without it, and a name found
// nowhere on PATH may name a program in the current folder.
LaunchFailure planLaunch(const QString& commandLine, LaunchPlan* plan);

// Starts the program on its own (it keeps running after this process ends),
// in the current folder; its process id, or 0 with *err set.
qint64 startDetached(const LaunchPlan& plan, int* err);

// The program that opens documents and addresses with the user's preferred
// application ($VAKUSU_OPENER when set, else xdg-open), as a path; empty
// when there is none.
QString desktopOpener();

}  // namespace vks
