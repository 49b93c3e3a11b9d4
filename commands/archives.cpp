// 圧縮 and 解凍: packing files into an archive and unpacking one into a
// folder, in this process (platform/archive_files.h). ZIP and TAR (plain or
// with gzip, bzip2 or xz) are written; those and LZH, CAB and RAR are read.
//
// The option words (LHA非表示, LHAフォルダ有効 ...) and other option text are
// accepted; none changes the result: folders are always taken with all they
// hold and stored with their names, nothing is shown but progress and errors.
#include <QElapsedTimer>
#include <QFileInfo>
#include <memory>

#include "engine/vks.h"
#include "engine/work_progress.h"
#include "language/lists.h"
#include "language/statement.h"
#include "platform/archive_api.h"
#include "platform/archive_files.h"
#include "platform/paths.h"

namespace vks {
namespace {

// Lets the window react and shows how far the work has come every tenth of a
// second; stopping the run stops the work, and so does Cancel in the progress
// dialog (then only this command fails).
KeepGoing keepGoingFor(VKS& e, const WorkProgress& progress, ProgressScope& shown) {
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    return [&e, &progress, &shown, since] {
        if (since->elapsed() >= 100) {
            if (e.ui) e.ui->processEvents();
            shown.step(progress.done, progress.total);
            since->restart();
        }
        return !e.stopping() && !shown.cancelled();
    };
}

bool isAbsoluteScriptPath(const QString& path) {
    return path.startsWith(u'/') || path.startsWith(u'\\') || (path.size() >= 2 && path[1] == u':');
}

// The library is needed by both commands: a missing one is message 999.
bool libraryReady(VKS& e) {
    const ArchiveApi& api = archiveApi();
    if (api.loaded) return true;
    e.reportError(999, Icon::Warning, QStringLiteral("書庫のライブラリを読み込めません。\r\n") + api.error);
    return false;
}

void commandPack(Call& c) {
    VKS& e = c.engine;
    QString optionSlot = QStringLiteral("で");
    QString fromSlot = QStringLiteral("から");
    extractArgs(c.statement, {&optionSlot, &fromSlot});
    const QString filesText = e.evalArg(c.statement.arg1);
    const QString archive = e.evalArg(c.statement.arg2);
    const QString base = fromSlot.isEmpty() ? QString() : e.evalArg(fromSlot);
    const ArchiveKind kind = archiveKindOf(archive);
    if (kind == ArchiveKind::Unknown) {
        e.reportError(206, Icon::Error);
        return;
    }
    if (!canPackKind(kind)) {
        e.reportError(205, Icon::Error, archiveExtensionWord(archive));
        return;
    }
    if (!e.gate() || !libraryReady(e)) return;
    const QString archiveNative = toNativePath(archive);
    if (archiveNative.isEmpty()) {
        e.reportError(207, Icon::Warning, QStringLiteral("「%1」に書けません").arg(archive));
        return;
    }
    const bool several = filesText.contains(u',') || filesText.contains(u'、') || filesText.contains(u'，');
    const QStringList files = several ? splitList(filesText) : QStringList{filesText};
    QStringList sources;
    for (const QString& f : files) {
        const QString trimmed = f.trimmed();
        if (trimmed.isEmpty()) continue;
        const QString path = isAbsoluteScriptPath(trimmed) || base.isEmpty() ? trimmed : addBackslash(base) + trimmed;
        sources.append(toNativePath(path));
    }
    if (sources.isEmpty() || sources.contains(QString())) {
        e.reportError(207, Icon::Warning, QStringLiteral("「%1」が見つかりません").arg(filesText));
        return;
    }
    // Names inside the archive are the paths below this folder.
    QString baseNative;
    if (sources.size() > 1) baseNative = commonFolder(sources);
    else if (isAbsoluteScriptPath(files.first().trimmed())) baseNative = folderOf(sources.first());
    else baseNative = base.isEmpty() ? currentFolder() : toNativePath(addBackslash(base));
    QList<PackItem> items;
    QString missing;
    if (!gatherPackItems(sources, baseNative, archiveNative, &items, &missing)) {
        e.reportError(207, Icon::Warning, QStringLiteral("「%1」が見つかりません").arg(missing));
        return;
    }
    QString error;
    WorkProgress progress;
    ProgressScope shown(e.ui, e.settings().title, QStringLiteral("「%1」に圧縮しています").arg(QFileInfo(archiveNative).fileName()));
    const bool ok = packArchive(kind, archiveNative, items, keepGoingFor(e, progress, shown), &error, &progress);
    shown.end();
    if (!ok && !e.stopping()) e.reportError(207, Icon::Warning, error);
}
VKS_COMMAND(405, commandPack);

void commandUnpack(Call& c) {
    VKS& e = c.engine;
    QString optionSlot = QStringLiteral("で");
    extractArgs(c.statement, {&optionSlot});
    const QString archive = e.evalArg(c.statement.arg1);
    const QString folder = e.evalArg(c.statement.arg2);
    const ArchiveKind kind = archiveKindOf(archive);
    if (kind == ArchiveKind::Unknown) {
        e.reportError(206, Icon::Error);
        return;
    }
    if (kind == ArchiveKind::Gca) {
        e.reportError(999, Icon::Warning, QStringLiteral("GCA形式の展開には対応していません。"));
        return;
    }
    if (!e.gate() || !libraryReady(e)) return;
    const QString archiveNative = toNativePath(archive);
    const QString folderNative = folder.isEmpty() ? currentFolder() : toNativePath(addBackslash(folder));
    if (archiveNative.isEmpty() || folderNative.isEmpty()) {
        e.reportError(208, Icon::Warning, QStringLiteral("「%1」が見つかりません").arg(archiveNative.isEmpty() ? archive : folder));
        return;
    }
    WorkProgress progress;
    ProgressScope shown(e.ui, e.settings().title, QStringLiteral("「%1」を解凍しています").arg(QFileInfo(archiveNative).fileName()));
    const UnpackResult result =
        unpackArchive(archiveNative, folderNative, UnpackLimits(), keepGoingFor(e, progress, shown), &progress);
    shown.end();
    if (!result.ok && !e.stopping()) e.reportError(208, Icon::Warning, result.error);
}
VKS_COMMAND(406, commandUnpack);

}  // namespace
}  // namespace vks
