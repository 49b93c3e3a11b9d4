// The engine: one run of one program, its state, the run loop and the
// statement runner. Everything else is called from here.
#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/frontend.h"
#include "engine/last_error.h"
#include "engine/plan_caches.h"
#include "engine/run_control.h"
#include "engine/run_settings.h"
#include "gui/objects.h"
#include "language/call.h"
#include "language/completion.h"
#include "language/numbers.h"
#include "language/procedure.h"
#include "language/statement.h"
#include "language/value.h"
#include "language/variable_store.h"
#include "language/verb_tables.h"

namespace vks {

class EngineHost;
class MediaGroup;
struct StatementPlan;
struct ExprPlan;
struct ArithmeticPlan;
struct ConditionPlans;
struct ArgumentsPlan;
struct CompiledBodies;
template <typename Plan>
class PlanCache;

// What a host is answered when the engine has no value for what it asked (the
// engine itself tells absence apart from every text: std::optional).
inline const QString kNo = QStringLiteral("{no}");

struct IncludeRange {
    int first = 0;   // index of the first line of the included text
    int end = 0;     // one past its last line
    QString name;    // the file name as the script wrote it
    int atLine = -1; // lines a statement generated (宣言) report that statement's line
};

enum class Icon { None = 0, Error = 16, Question = 32, Warning = 48, Information = 64 };

class VKS {
    // The engine's state in groups, reached through control(), errors(),
    // settings() and plans(); first, so that they outlive everything else.
    RunControl control_;
    LastErrorRecord errors_;
    Settings settings_;
    PlanCaches plans_;

public:
    VKS();
    ~VKS();
    VKS(const VKS&) = delete;
    VKS& operator=(const VKS&) = delete;

    // ---- interface for hosts and the process entry
    void run(const QString& program, quint32 accessValue, const QString& fileName, int preserve);
    // Reads a script file; false (and nothing run) when it cannot be read.
    bool runFile(const QString& fileName, quint32 accessValue, int preserve, QString* error = nullptr);
    // Runs one statement; how it ended tells the walk running it what comes next.
    Completion runComnd(const QString& statement);
    // Runs programLines[index] as runComnd does.
    Completion runLine(int index);
    void doPause();
    void doStop();
    int getStatus() const { return control_.state; }

    // ---- run loop pieces
    bool runProcedure(const QString& name, void* eventObject = nullptr);
    // Runs a procedure of `procedures` (copied first: the procedure may scan them again).
    bool runProcedure(const Procedure& proc, void* eventObject = nullptr);
    // Runs a procedure called as a value: its parameters take the arguments in order.
    bool runProcedureWith(const Procedure& proc, const Value* args, size_t count, void* eventObject = nullptr);
    void resetRunState();
    void endRun();
    void joinContinuationLines();
    void scanBlocks();
    void scanProcedures();
    void prescan();  // all three, after the lines changed
    // A program text as lines: tabs removed, line breaks normalised, a line
    // "おわり" read as "終わり".
    static QStringList splitProgram(const QString& program);
    int currentLine() const { return lineCounter[1] != 0 ? lineCounter[1] : lineCounter[0]; }
    // Whether the current context is a procedure (slot 1 in use).
    bool inProcedure() const { return lineCounter[1] != 0; }
    // The counter slot of the current context.
    int& contextCounter() { return lineCounter[1] != 0 ? lineCounter[1] : lineCounter[0]; }
    // The run is ending: line walks end with Flow::Stop once they see it.
    bool stopping() const { return control_.stop || control_.abort; }
    // Guards recursion of procedures, nested runs and evaluation.
    bool stackExhausted() const;

    // ---- values (values.cpp)
    QString evalArg(const QString& text);
    // evalArg as a value: a whole number is handed on without a text made for it.
    Value evalArgValue(const QString& text);
    double evalNumber(const QString& text);
    void setVariable(const QString& name, const QString& value);
    void deleteVariable(const QString& name);
    bool isArithmetic(QStringView text) const;
    double arithmetic(const QString& text);
    double arithmetic(const ArithmeticPlan& plan);
    // The value of arithmetic whose operands are all numbers or existing plain
    // variables, found without running anything; false (and nothing done) otherwise.
    bool arithmeticAtHand(const ArithmeticPlan& plan, double* value);
    QString evalPlan(const ExprPlan& plan);
    // evalPlan, where a procedure called as a value may hand on its number.
    Value evalPlanValue(const ExprPlan& plan);
    // The procedure a value NAME（ARGS） calls, or null.
    inline const Procedure* procedureOf(const ExprPlan& plan);
    // Calls the procedure of a value NAME（ARGS） with its arguments evaluated, and
    // gives what it assigned to its own name.
    Value callProcedureValue(const ExprPlan& plan, const Value* args, size_t count);
    // toNumber(evalPlan(plan)), without making a text where a number is at hand.
    double evalPlanNumber(const ExprPlan& plan);
    // The variable a name stands for (the procedure's own first, then the
    // program's), or null.
    [[gnu::always_inline]] Variable* findVariable(const NameRef& ref) {
        if (ref.localStamp != locals.stamp()) {
            ref.local = locals.placeOf(ref);
            ref.localStamp = locals.stamp();
        }
        if (ref.local && !ref.local->absent()) return ref.local;
        if (ref.globalStamp != globals.stamp()) {
            ref.global = globals.placeOf(ref);
            ref.globalStamp = globals.stamp();
        }
        return ref.global && !ref.global->absent() ? ref.global : nullptr;
    }
    // The variable a plain name stands for, made (as a program variable) when missing.
    Variable& variableSlot(const NameRef& ref, const QString& name);
    // The procedure's own variable of a plain name, made when missing.
    Variable& localSlot(const NameRef& ref, const QString& name);
    // Removes the program's variable of a plain name, if there is one.
    void removeGlobal(const NameRef& ref);
    // The plan of a plain variable name (no element index); null for other names.
    std::shared_ptr<const NameRef> nameRef(const QString& name);
    // Assigns a number to a variable or element, as setVariable with formatNumber(value).
    void setVariableNumber(const QString& name, double value);
    QStringList splitFuncArgs(const QString& text, bool evaluate, int maxSlots = 64);
    QString evalList(const QString& text, bool evaluate);
    // evalList(text, true) as a value: one piece keeps its value as evaluated.
    Value evalListValue(const QString& text);
    // Runs a function of the function table and gives its result (empty when it failed).
    // Runs a built-in function on its argument text as written (kept alive by the
    // caller while it runs), with that text's plan when known; its value.
    QString callFunction(const VerbEntry& function, const QString& args, const ArgumentsPlan* plan);
    QString evalWithTable(int table, const QString& text);

    // ---- objects
    // Nothing when the text names no readable property.
    std::optional<QString> readProperty(const QString& text, bool quiet) {
        return objects->readProperty(*this, text, quiet);
    }
    void writeProperty(const QString& text, const QString& raw) { objects->writeProperty(*this, text, raw); }

    // ---- errors (language/errors.cpp)
    int reportError(const QString& message, Icon icon, const QString& detail = QString(),
                    const QString& word = QString(), int number = -1);
    int reportError(int messageNumber, Icon icon, const QString& detail = QString(),
                    const QString& word = QString());
    bool confirmRisky();
    // The security gate as risky commands use it: trusted runs pass.
    bool gate() { return settings_.trustedRun || confirmRisky(); }

    // ---- conditions (language/conditions.cpp)
    Completion runCondition();

    // ---- state in groups
    // How the run goes: stopping, the running handler's completion, the state and kind of run.
    RunControl& control() { return control_; }
    const RunControl& control() const { return control_; }
    // The last error reported and how errors are handled.
    LastErrorRecord& errors() { return errors_; }
    const LastErrorRecord& errors() const { return errors_; }
    // The setting items' values, the script's title, what risky commands may do.
    Settings& settings() { return settings_; }
    const Settings& settings() const { return settings_; }
    // What was read once and is kept for reading again.
    PlanCaches& plans() { return plans_; }

    // ---- state
    QStringList programLines;
    int lineCounter[2] = {0, 0};
    QString scriptPath;
    bool usesHostForm = false;
    QString commandLineText;
    QHash<QString, Procedure> procedures;  // key: folded name
    quint64 procedureGeneration = 0;       // moves whenever procedures are scanned again
    std::vector<int> blockDepth;
    std::vector<bool> blockInside;
    std::vector<IncludeRange> includeMap;

    Statement stmt;
    QString resultText;
    VariableStore globals;
    VariableStore locals;
    QHash<QString, QString> tableWords;
    QHash<QString, Handler> verbCache;
    // The full paths of the files last dropped onto a window, joined by ",".
    QString droppedFiles;
    void* eventObject = nullptr;
    void* lastObject = nullptr;

    FrontEnd* ui = nullptr;
    std::unique_ptr<ObjectModel> objects;
    // The sound and video group (engine/media_group.h), installed by whoever
    // makes the engine; null in a build without it.
    MediaGroup* media = nullptr;
    // The program driving this engine (engine/host/engine_host.h), or null.
    EngineHost* host = nullptr;

private:
    bool runProcedureBySuffix();
    bool runProcedureCopied(const Procedure& proc, const QList<Value>* args, void* eventObject);
    // The compiled body of a procedure, made when first needed (null: its lines are walked).
    const CompiledBody* procedureBody(const Procedure& proc);
    // Whether a procedure call must not run: the run is being ended (the rest of an
    // expression still being evaluated calls nothing more), or the call is nested
    // too deeply, which is reported and ends the run. Every call asks here first.
    bool callRefused(const QString& name) { return control_.abort || (stackExhausted() && reportDeepCall(name)); }
    // Reports a call nested too deeply and ends the run; true.
    bool reportDeepCall(const QString& name);
    // The procedure's own variables take the place of the caller's.
    void enterFrame();
    // Runs the lines of a procedure whose frame is entered, then leaves the frame.
    void runProcedureBody(int firstLine, const CompiledBody* compiled, void* eventObject);
    Completion runPlan(const StatementPlan* plan);
    Completion runHandler(Handler handler);
    bool appendInPlace(const StatementPlan& plan, const ExprPlan& value);
    struct LineSlot {
        QString text;
        std::shared_ptr<const StatementPlan> plan;
    };
    std::vector<LineSlot> lineSlots;  // the plan of each program line, by index
    // Line plans replaced while statements may still run them; dropped between
    // the program's top-level lines.
    std::vector<std::shared_ptr<const StatementPlan>> retiredPlans;
    // By the depth of procedure calls: the caller's variables while a call runs, and
    // the emptied store of the last call at that depth in between (its places are
    // kept for the same names in the next call).
    std::vector<VariableStore> procedureFrames;
    size_t procedureDepth = 0;
    char* stackBase_ = nullptr;
    size_t stackBudget_ = 0;
};

}  // namespace vks
