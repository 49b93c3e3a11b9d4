// 宣言 and 呼び出せ: routines of shared libraries declared by a script and
// called for real (dlopen and libffi), and other names for built-in commands.
#include <QFileInfo>
#include <dlfcn.h>
#include <ffi.h>

#include "engine/vks.h"
#include "language/lists.h"
#include "language/numbers.h"
#include "language/verb_tables.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "language/variables.h"

namespace vks {
namespace {

// Removes one pair of corner brackets around the trimmed text; text that lacks either bracket
// comes back trimmed only.
QString stripQuotes(const QString& s) {
    const QString t = trimLine(s);
    if (t.size() >= 2 && t.startsWith(u'「') && t.endsWith(u'」')) return t.mid(1, t.size() - 2);
    return t;
}

void commandDeclare(Call& c) {
    VKS& e = c.engine;
    // The new name comes from the として argument, falling back to と.
    QString newName = extractArg(c.statement, QStringLiteral("として"));
    if (newName.isEmpty()) newName = extractArg(c.statement, QStringLiteral("と"));
    newName = stripQuotes(newName);
    const QString target = c.statement.arg1;
    if (newName.isEmpty()) {
        e.reportError(35, Icon::Information);
        return;
    }
    const VerbEntry* builtin = commandTable().find(newName);
    // A target containing の names a routine in a library, so a five-line procedure named newName
    // is appended whose body calls the target with 呼び出せ and keeps its result.
    if (target.contains(u'の')) {
        if (builtin) {
            e.reportError(605, Icon::Warning, newName);
            return;
        }
        const int added = 5;
        e.programLines.append(QStringLiteral("終了"));
        e.programLines.append(QStringLiteral("手順は　") + newName);
        e.programLines.append(target + u'で' + newName + QStringLiteral("を呼び出せ"));
        e.programLines.append(newName + QStringLiteral("は　それ"));
        e.programLines.append(QStringLiteral("終わり"));
        // includeMap records the five appended lines with the current line as their source.
        // blockDepth and blockInside are grown to the program's new length so they stay parallel
        // to programLines before scanProcedures reads them.
        e.includeMap.push_back({int(e.programLines.size()) - added, int(e.programLines.size()),
                                QStringLiteral("宣言"), e.currentLine()});
        e.blockDepth.resize(e.programLines.size(), 0);
        e.blockInside.resize(e.programLines.size(), false);
        e.scanProcedures();
        return;
    }
    if (builtin && builtin->handler) {
        e.reportError(605, Icon::Warning, newName);
        return;
    }
    // Otherwise the target is taken as another name for a built-in command, and its handler is
    // cached under the new name; an unknown target is ignored without a report.
    if (const VerbEntry* inc = commandTable().findIncluded(stripQuotes(target))) {
        if (inc->handler) e.verbCache.insert(newName, inc->handler);
    }
}
VKS_COMMAND(32, commandDeclare);

// Finds a library the way a script names it: a path, a file beside the script,
// or a name the system's loader knows.
void* openLibrary(const QString& name) {
    const QString native = toNativePath(name);
    if (native.isEmpty()) return nullptr;
    // An existing file is loaded by its absolute path. A name with a slash that is not a file
    // gives null instead of a loader search, and only bare names go to the system's search.
    // RTLD_NOW resolves every symbol at load time, so unresolved symbols make the load fail here.
    if (QFileInfo(native).isFile()) {
        return dlopen(QFileInfo(native).absoluteFilePath().toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    }
    if (native.contains(u'/')) return nullptr;
    return dlopen(native.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
}

struct Argument {
    bool isText = false;
    ffi_arg number = 0;
    int32_t value = 0;
    QByteArray buffer;  // zero-terminated text in CP932
    char* pointer = nullptr;
    QString variable;   // written back when the argument named a variable
};

void commandCall(Call& c) {
    VKS& e = c.engine;
    if (!e.gate()) return;
    // Copied first, since resultText is overwritten with the routine's answer later.
    const QString argText = e.resultText;
    QString where = QStringLiteral("で");
    extractArgs(c.statement, {&where});
    where = stripQuotes(where);
    // The place splits at the first の: 「libm.so.6の abs」 gives library libm.so.6 and routine abs.
    const qsizetype no = where.indexOf(u'の');
    const QString libraryName = stripQuotes(no < 0 ? where : where.left(no));
    const QString routineName = stripQuotes(no < 0 ? QString() : where.mid(no + 1));
    void* library = openLibrary(libraryName);
    if (!library) {
        e.reportError(601, Icon::Warning, libraryName);
        return;
    }
    void* routine = routineName.isEmpty() ? nullptr : dlsym(library, routineName.toLatin1().constData());
    if (!routine) {
        e.reportError(602, Icon::Warning, routineName);
        dlclose(library);
        return;
    }

    std::vector<Argument> args;
    if (!trimSpaces(argText).isEmpty()) {
        for (const QString& piece : splitOutsideSeparators(argText)) {
            Argument a;
            const QString name = trimLine(piece);
            const std::optional<QString> held = variableText(e, name);
            QString value;
            if (held) {
                value = *held;
                a.variable = name;
            } else {
                value = e.evalArg(piece);
            }
            // Numeric values go as 32-bit integers; anything else goes as a pointer to
            // zero-terminated CP932 text.
            if (isNumeric(value)) {
                a.value = toInt32(toNumber(value));
            } else {
                a.isText = true;
                a.buffer = encodeCp932(stripQuotes(value));
                a.buffer.append('\0');
                a.pointer = a.buffer.data();
            }
            args.push_back(std::move(a));
        }
    }
    // values is built only after args is complete, so the addresses it holds into args elements do
    // not move before the call.
    std::vector<ffi_type*> types;
    std::vector<void*> values;
    for (Argument& a : args) {
        types.push_back(a.isText ? &ffi_type_pointer : &ffi_type_sint32);
        values.push_back(a.isText ? static_cast<void*>(&a.pointer) : static_cast<void*>(&a.value));
    }
    ffi_cif cif;
    ffi_arg result = 0;
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, unsigned(types.size()), &ffi_type_sint32, types.data()) != FFI_OK) {
        e.reportError(604, Icon::Information);
        e.resultText = QStringLiteral("0");
        dlclose(library);
        return;
    }
    ffi_call(&cif, FFI_FN(routine), &result, values.data());
    for (const Argument& a : args) {
        if (a.variable.isEmpty()) continue;
        if (a.isText) {
            // The text written back is read up to the first zero byte in the buffer, so a routine
            // may shorten it in place.
            e.setVariable(a.variable, decodeCp932(QByteArray(a.buffer.constData())));
        } else {
            e.setVariable(a.variable, QString::number(a.value));
        }
    }
    // The routine is called as returning a 32-bit signed integer, so the result is narrowed back
    // to that width before it becomes text.
    e.resultText = QString::number(int32_t(result));
    dlclose(library);
}
VKS_COMMAND(35, commandCall);

}  // namespace
}  // namespace vks
