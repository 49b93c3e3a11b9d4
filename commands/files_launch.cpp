// Starting programs and opening documents: 起動, 起動して待, 開け. Programs are
// started directly, never through a shell; documents and addresses go to the
// desktop's opener. The start styles (裏, 最小化, 最大化) cannot be imposed on
// another program's windows here and are accepted without effect.
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include "engine/vks.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/system_errors.h"

namespace vks {
namespace {

void reportStartFailure(VKS& e, const QString& what, const QString& reason) {
    e.reportError(999, Icon::Error, what + QStringLiteral("\r\n") + reason);
}

// The command line of 起動: the application names of table 203 stand for their programs.
bool plan(Call& c, LaunchPlan* launch, QString* commandLine) {
    VKS& e = c.engine;
    if (!e.gate()) return false;
    QString styleSlot = QStringLiteral("で");
    extractArgs(c.statement, {&styleSlot});
    const QString programText = c.statement.arg1;
    *commandLine = e.evalWithTable(203, programText);
    switch (planLaunch(*commandLine, launch)) {
    case LaunchFailure::None: return true;
    case LaunchFailure::NotFound: e.reportError(201, Icon::Error, *commandLine); return false;
    case LaunchFailure::NotProgram: e.reportError(209, Icon::Error, *commandLine); return false;
    }
    return false;
}

// 起動: starts the program; the answer is its task (process) number.
void commandStart(Call& c) {
    VKS& e = c.engine;
    LaunchPlan launch;
    QString commandLine;
    if (!plan(c, &launch, &commandLine)) return;
    int err = 0;
    const qint64 pid = startDetached(launch, &err);
    if (pid == 0) {
        reportStartFailure(e, commandLine, errnoDescription(err));
        return;
    }
    e.resultText = QString::number(pid);
}
VKS_COMMAND(4, commandStart);

// 起動して待: starts the program and waits until it ends, letting events run;
// a stop request ends the wait and leaves the program running.
void commandStartAndWait(Call& c) {
    VKS& e = c.engine;
    LaunchPlan launch;
    QString commandLine;
    if (!plan(c, &launch, &commandLine)) return;
    auto* process = new QProcess;
    process->setProgram(launch.program);
    process->setArguments(launch.arguments);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted(10000)) {
        reportStartFailure(e, commandLine, process->errorString());
        delete process;
        return;
    }
    e.resultText = QString::number(process->processId());
    while (!process->waitForFinished(20)) {
        if (process->state() == QProcess::NotRunning) break;
        if (e.ui) e.ui->processEvents();
        if (e.stopping()) return;  // the program goes on; its record is left to it
    }
    delete process;
}
VKS_COMMAND(5, commandStartAndWait);

bool isAddress(const QString& text) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:(//|[^\\\\/])"));
    return scheme.match(text).hasMatch() && !(text.size() >= 2 && text[1] == u':');
}

// 開け: a document or an address, with the program the desktop chooses for it.
void commandOpen(Call& c) {
    VKS& e = c.engine;
    if (!e.gate()) return;
    const QString targetText = c.statement.arg1;
    const QString target = e.evalArg(targetText);
    QString argument;
    if (isAddress(target)) {
        argument = target;
    } else {
        const QString native = toNativePath(target);
        if (native.isEmpty() || !QFileInfo::exists(native)) {
            e.reportError(201, Icon::Error, target);
            return;
        }
        argument = QFileInfo(native).absoluteFilePath();
    }
    const QString program = desktopOpener();
    if (program.isEmpty()) {
        reportStartFailure(e, target, QStringLiteral("文書を開くプログラム（xdg-open）が見つかりません。"));
        return;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments({argument});
    process.setStandardInputFile(QProcess::nullDevice());
    if (!process.startDetached()) reportStartFailure(e, target, process.errorString());
}
VKS_COMMAND(16, commandOpen);

}  // namespace
}  // namespace vks
