// What a built-in command, function or setting item is handed, and what it
// hands back. In: the statement being run and, for a function, its argument
// text as written (with the plan of that text when the call has one). Out: the
// function's value and the completion that tells the line walk where to go on.
// The engine stays at hand for what every handler needs of it (evaluating a
// text, reporting an error, the objects, the settings).
#pragma once
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include "language/completion.h"
#include "language/statement.h"
#include "language/value.h"

namespace vks {

class VKS;
struct ArgumentsPlan;

// A function's arguments as values: a whole number at hand stays a number.
using CallValues = QVarLengthArray<Value, 4>;

// The argument text of a call written without any (a command's).
inline const QString kNoArguments;

struct Call {
    Call(VKS& engine, Statement& statement, const QString& argumentText = kNoArguments,
         const ArgumentsPlan* argumentsPlan = nullptr)
        : engine(engine), statement(statement), argumentText(argumentText), argumentsPlan(argumentsPlan) {}
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    VKS& engine;
    // The statement being run: a command's or setting item's own; for a
    // function, the statement it is read in. Reading a particle refreshes it.
    Statement& statement;
    // A function's arguments as written (empty for a command). The caller keeps
    // the text alive while the call runs; nested calls have texts of their own.
    const QString& argumentText;
    const ArgumentsPlan* argumentsPlan;

    QString result;         // a function's value: empty text unless it gives one
    Completion completion;  // normal unless a command changes where the walk goes

    // The arguments, split at the commas outside brackets and quotes, at most
    // `maxSlots`; evaluated unless told.
    QStringList arguments(bool evaluate = true, int maxSlots = 64) const;
    // The arguments evaluated in order, at most 64, each as arguments() would
    // give it once written as text; a whole number at hand stays a number.
    CallValues values() const;
};

}  // namespace vks
