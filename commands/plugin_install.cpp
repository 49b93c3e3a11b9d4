// プラグインのインストール: puts a plug-in library into the user's plug-in folder,
// where 拡張オブジェクト and the fixed plug-in words find it. No code of the
// library runs here: it is checked to be a shared library that carries the
// plug-in ABI mark, and copied.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engine/vks.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/plugin_library.h"

namespace vks {
namespace {

// An ELF shared object whose symbols name the plug-in ABI mark.
bool looksLikePlugin(const QByteArray& bytes) {
    if (bytes.size() < 64 || !bytes.startsWith("\x7f" "ELF")) return false;
    const bool big = bytes[5] == 2;
    const uchar* d = reinterpret_cast<const uchar*>(bytes.constData());
    const int type = big ? (d[16] << 8 | d[17]) : (d[17] << 8 | d[16]);
    return type == 3 /* ET_DYN */ && bytes.contains(QByteArrayLiteral("vakusu_plugin_abi\0")) &&
           bytes.contains(QByteArrayLiteral("vakusu_plugin_find\0"));
}

void commandInstallPlugin(Call& c) {
    VKS& e = c.engine;
    if (!e.gate()) return;
    const QString given = e.evalArg(c.statement.arg1).trimmed();
    QString path = toNativePath(given);
    // A Windows library name stands for the library of the same name here.
    const QString lower = path.toLower();
    if (lower.endsWith(QStringLiteral(".dll")) || lower.endsWith(QStringLiteral(".ocx"))) path = path.left(path.size() - 4) + QStringLiteral(".so");
    QFile in(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !in.open(QIODevice::ReadOnly)) {
        e.reportError(606, Icon::Error, given);
        return;
    }
    const QByteArray bytes = in.readAll();
    if (!looksLikePlugin(bytes)) {
        e.reportError(QStringLiteral("「%1」はVakusuのプラグインではありません。"), Icon::Error, given);
        return;
    }
    const QString folder = userPluginFolder();
    QDir().mkpath(folder);
    QString why;
    if (!writeFileAtomically(folder + u'/' + QFileInfo(path).fileName(), bytes, &why))
        e.reportError(QStringLiteral("プラグイン「%1」をインストールできません。"), Icon::Error, given + QStringLiteral("\n") + why);
}
VKS_COMMAND(47, commandInstallPlugin);

}  // namespace
}  // namespace vks
