// Functions that read files and their facts: 開け, ＥＵＣで開け, ＪＩＳで開け,
// 符号化, ファイルサイズ, ファイル更新日, ファイル属性, the path pieces
// フォルダだけ, 名前だけ, 拡張子だけ, ファイルサイズ形式, 今の位置 and アプリのファイル名.
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "commands/files_common.h"
#include "engine/vks.h"
#include "functions/date_core.h"
#include "functions/func_args.h"
#include "language/csv.h"
#include "services/encoded_files.h"
#include "services/encodings.h"
#include "services/file_attributes.h"
#include "platform/file_access.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

namespace vks {
namespace {

// Reads the file named by a function's first argument in the form the code
// names ("ＥＵＣ", "ＪＩＳ", "ＵＴＦ８", "バイナリ", or text); a ".csv" text
// file becomes a table.
void readFileAs(Call& c, const QString& rawFile, const QString& code) {
    VKS& e = c.engine;
    const QString file = e.evalArg(rawFile);
    const QString native = toNativePath(file);
    const QFileInfo info(native);
    if (native.isEmpty() || !info.exists()) {
        // An unquoted path with "\" divides and gives 0: say how to write it.
        if (file == u"0") e.reportError(204, Icon::Warning, rawFile, file);
        else e.reportError(201, Icon::Warning, file, rawFile);
        return;
    }
    QFile f(native);
    if (info.isDir() || !f.open(QIODevice::ReadOnly)) {
        e.reportError(210, Icon::Warning, file, rawFile);
        return;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        e.reportError(210, Icon::Warning, file, rawFile);
        return;
    }
    TextEncoding encoding;
    if (code == u"バイナリ") {
        QString out;
        out.reserve(bytes.size() * 4);
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (i) out += u',';
            out += QString::number(uchar(bytes[i]));
        }
        c.result = out;
    } else if (!code.isEmpty() && encodingFromWord(code, &encoding)) {
        c.result = decodeText(bytes, encoding);
    } else {
        const QString text = normalizeLineBreaks(decodeTextFile(bytes));
        c.result = isCsvName(file) ? csvToList(text) : text;
    }
}

void functionOpen(Call& c) {
    VKS& e = c.engine;
    const QStringList a = functionArgs(c, false);
    const QString code = a.size() > 1 ? optionWord(e.evalArg(a[1])) : QString();
    readFileAs(c, a.value(0), code);
}
VKS_FUNCTION(400, functionOpen);

void functionOpenEuc(Call& c) { readFileAs(c, functionArgs(c, false).value(0), QStringLiteral("ＥＵＣ")); }
void functionOpenJis(Call& c) { readFileAs(c, functionArgs(c, false).value(0), QStringLiteral("ＪＩＳ")); }
VKS_FUNCTION(410, functionOpenEuc);
VKS_FUNCTION(411, functionOpenJis);

void functionEncodeFile(Call& c) {
    VKS& e = c.engine;
    const QString file = functionArgs(c).value(0);
    c.result = fileToBase64(e, file);
}
VKS_FUNCTION(417, functionEncodeFile);

// The file's facts; a folder or a missing file has no size.
QFileInfo fileInfo(const QString& scriptPath) {
    QString native = toNativePath(scriptPath);
    while (native.size() > 1 && native.endsWith(u'/')) native.chop(1);
    return QFileInfo(native);
}

void functionFileSize(Call& c) {
    const QFileInfo info = fileInfo(functionArgs(c).value(0));
    if (info.isFile()) c.result = QString::number(info.size());
}
VKS_FUNCTION(404, functionFileSize);

void functionFileDate(Call& c) {
    const QFileInfo info = fileInfo(functionArgs(c).value(0));
    if (!info.exists()) return;
    const QDateTime t = info.lastModified().toLocalTime();
    date::DateTime d;
    d.day = date::daysFromCivil(t.date().year(), t.date().month(), t.date().day());
    d.second = t.time().hour() * 3600 + t.time().minute() * 60 + t.time().second();
    c.result = date::format(d);
}
VKS_FUNCTION(405, functionFileDate);

void functionFileAttribute(Call& c) {
    VKS& e = c.engine;
    const QStringList a = functionArgs(c);
    c.result = hasFileAttribute(e, a.value(0), a.value(1)) ? QStringLiteral("-1") : QStringLiteral("0");
}
VKS_FUNCTION(406, functionFileAttribute);

qsizetype lastSeparator(const QString& path) { return std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/')); }

void functionFolderPart(Call& c) {
    const QString path = functionArgs(c).value(0);
    const qsizetype i = lastSeparator(path);
    c.result = i < 0 ? path : path.left(i + 1);
}
VKS_FUNCTION(407, functionFolderPart);

void functionNamePart(Call& c) {
    const QString path = functionArgs(c).value(0);
    c.result = path.mid(lastSeparator(path) + 1);
}
VKS_FUNCTION(408, functionNamePart);

// The part after the last "." of the name; a dot in a folder name does not count.
void functionExtensionPart(Call& c) {
    const QString path = functionArgs(c).value(0);
    const qsizetype dot = path.lastIndexOf(u'.');
    c.result = dot > lastSeparator(path) ? path.mid(dot + 1) : path;
}
VKS_FUNCTION(409, functionExtensionPart);

// Sizes written short: "532 バイト", "1.50 KB", "9.99 KB", "1.00 MB" (three
// significant digits, cut, not rounded). A negative size counts as 0.
QString shortByteSize(double bytes) {
    if (!(bytes > 0)) bytes = 0;
    if (bytes < 1024) return QString::number(qint64(bytes)) + QStringLiteral(" バイト");
    static const char* units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double v = bytes / 1024;
    int unit = 0;
    while (v >= 1000 && unit < 5) {
        v /= 1024;
        ++unit;
    }
    int decimals = v < 10 ? 2 : v < 100 ? 1 : 0;
    const double scale = std::pow(10.0, decimals);
    const double cut = std::floor(v * scale + 1e-9) / scale;
    return QString::number(cut, 'f', decimals) + u' ' + QLatin1String(units[unit]);
}

void functionShortSize(Call& c) { c.result = shortByteSize(toNumber(functionArgs(c).value(0))); }
VKS_FUNCTION(462, functionShortSize);

void functionScriptFolder(Call& c) {
    VKS& e = c.engine;
    const QString folder = folderOf(e.scriptPath);
    c.result = folder.isEmpty() ? currentFolder() : addBackslash(toNativePath(folder));
}
VKS_FUNCTION(461, functionScriptFolder);

void functionScriptName(Call& c) {
    VKS& e = c.engine;
    c.result = fileNameOf(e.scriptPath);
}
VKS_FUNCTION(463, functionScriptName);

}  // namespace
}  // namespace vks
