// What the interpreter says about itself: ＶＫＳのバージョン, ＶＫＳの最終更新日,
// 実行形式.
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

#include "engine/vks.h"

namespace vks {
namespace {

// The build number of this interpreter, appended to the language version.
constexpr int kBuildNumber = 1;

void functionVersion(Call& c) { c.result = QStringLiteral("0.982.") + QString::number(kBuildNumber); }
VKS_FUNCTION(36, functionVersion);

// The date and time of the running executable (for a packaged program, the
// packaged file itself), in the short regional form.
void functionLastUpdated(Call& c) {
    QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    if (path.isEmpty()) path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QFileInfo info(path);
    if (!info.exists()) return;
    c.result = info.lastModified().toString(QStringLiteral("yyyy/MM/dd H:mm:ss"));
}
VKS_FUNCTION(37, functionLastUpdated);

void functionRunMode(Call& c) {
    VKS& e = c.engine;
    switch (e.control().mode) {
    case 0: c.result = QStringLiteral("VKSA"); break;
    case 1: c.result = QStringLiteral("エディタ"); break;
    case 2: c.result = QStringLiteral("VKSファイル"); break;
    case 3: c.result = QStringLiteral("実行ファイル"); break;
    default: break;
    }
}
VKS_FUNCTION(51, functionRunMode);

}  // namespace
}  // namespace vks
