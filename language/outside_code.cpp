// Code from outside the script: 実行 runs another script, 参照 includes one,
// 命令 hands a command text on.
#include <QFile>
#include <QFileInfo>

#include "engine/media_group.h"
#include "engine/vks.h"
#include "engine/vkx_format.h"
#include "language/flow_command.h"
#include "language/nested_run.h"
#include "platform/file_access.h"
#include "platform/paths.h"

namespace vks {

namespace {

// Reads a script named by a script path; reports message 201 and gives empty
// text when it cannot be read.
QString readScript(VKS& e, const QString& path) {
    if (isVkxName(path)) {
        const QString native = toNativePath(path);
        QFile f(native);
        QString program;
        if (!native.isEmpty() && f.open(QIODevice::ReadOnly) && decodeVkx(f.readAll(), &program)) {
            f.close();
            // A scrambled script unpacked into the temporary folder is removed once read;
            // one that lives anywhere else belongs to the user and stays.
            const QString temp = QFileInfo(tempFolder()).canonicalFilePath();
            if (!temp.isEmpty() && QFileInfo(native).canonicalFilePath().startsWith(temp + u'/')) f.remove();
            return program;
        }
        e.reportError(201, Icon::Error, path);
        return QString();
    }
    SystemError error;
    const QString text = readTextFile(path, &error);
    if (error.failed()) e.reportError(201, Icon::Error, path);
    return text;
}

void commandRunScript(Call& c) {
    VKS& e = c.engine;
    const QString path = e.evalArg(c.statement.arg1);
    const QString program = readScript(e, path);
    runNestedProgram(e, program, path);
}
VKS_COMMAND(33, commandRunScript);

void commandInclude(Call& c) {
    VKS& e = c.engine;
    const QString path = e.evalArg(c.statement.arg1);
    QString program = readScript(e, path);
    program.replace(u'\'', u'’');
    const QStringList lines = VKS::splitProgram(program);
    e.programLines.append(QStringLiteral("終了"));
    const int first = int(e.programLines.size());
    e.programLines.append(lines);
    e.includeMap.push_back({first, int(e.programLines.size()), path});
    e.prescan();
}
VKS_COMMAND(34, commandInclude);

// 命令: a statement handed to the interpreter ends this line as it ends.
Completion commandOrder(Call& c) {
    VKS& e = c.engine;
    const QString to = c.statement.arg2;
    if (to == u"VKS" || to == u"ＶＫＳ") return e.runComnd(e.evalArg(c.statement.arg1));
    if (to == u"MCI" || to == u"ＭＣＩ") {
        const QString command = e.evalArg(c.statement.arg1);
        e.resultText = e.media ? e.media->command(e, command) : QString();
    }
    return {};
}
VKS_FLOW_COMMAND(27, commandOrder);

}  // namespace
}  // namespace vks
