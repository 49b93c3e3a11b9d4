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
#include "language/completion.h"
#include "language/numbers.h"
#include "language/statement.h"
#include "language/value.h"
#include "language/verb_tables.h"

namespace vks {

class EngineHost;
class MediaGroup;
struct StatementPlan;
struct ExprPlan;
struct NameRef;
struct ArithmeticPlan;
struct ConditionPlans;
struct ArgumentsPlan;
struct CompiledBodies;
template <typename Plan>
class PlanCache;

// What a host is answered when the engine has no value for what it asked (the
// engine itself tells absence apart from every text: std::optional).
inline const QString kNo = QStringLiteral("{no}");

struct ProcedureParam {
    QString name;
    QString key;       // the name folded
    QString particle;  // "に" is read as "へ"
    QString text;      // as written, for the report when it has no "］"
    bool valid = false;  // false: no "］", the text is reported at each call
    std::shared_ptr<const NameRef> ref;  // the name, when valid
};

struct CompiledBody;

struct Procedure {
    QString name;
    QString params;   // "［A］を,［B］へ"; empty when none
    int firstLine = 0;  // index of the first body line
    QList<ProcedureParam> paramList;  // params, read
    // The body in compiled form once it was tried (null: the lines are walked).
    mutable std::shared_ptr<const CompiledBody> compiled;
    mutable bool compileTried = false;
};

// A variable: a name and its value (language/value.h). A removed variable keeps
// its place in its store, marked absent.
class Variable : public Value {
public:
    QString name;

    bool absent() const { return absent_; }
    void setText(const QString& text) {
        Value::setText(text);
        rows_.reset();
    }
    // Stores formatNumber(value) as the value (the number alone while exactWhole).
    void setNumber(double value) {
        Value::setNumber(value);
        if (rows_) rows_.reset();
    }
    void setValue(const Value& value) {
        assign(value);
        if (rows_) rows_.reset();
    }
    // Appends to the text in place.
    void appendText(const QString& text) {
        Value::appendText(text);
        rows_.reset();
    }
    // Where each line of the text starts, made once per text (element reads).
    const std::vector<qsizetype>& lineStarts() const;

private:
    friend class VariableStore;
    mutable std::shared_ptr<std::vector<qsizetype>> rows_;
    bool absent_ = false;
};

// Variables are found by folded name; a name read once keeps its hash (NameRef).
struct VariableKey {
    const QString* key;
    size_t hash;
};
struct VariableHash {
    using is_transparent = void;
    // Not noexcept on purpose: the standard maps then keep each key's hash with it,
    // so moving a store (on every procedure call) and growing it hash no name again.
    size_t operator()(const QString& s) const { return qHash(s); }
    size_t operator()(const VariableKey& k) const noexcept { return k.hash; }
};
struct VariableKeyEqual {
    using is_transparent = void;
    bool operator()(const QString& a, const QString& b) const noexcept { return a == b; }
    bool operator()(const VariableKey& a, const QString& b) const noexcept { return *a.key == b; }
    bool operator()(const QString& a, const VariableKey& b) const noexcept { return a == *b.key; }
};

// A plain variable name (no element index), folded and hashed once. It keeps the
// variable it found in each store, with the store's stamp at the time: the stamp
// moves whenever a store gains a new name or loses its variables for good, so a
// kept answer holds while the stamp is unchanged (a removed variable stays where
// it is, marked absent).
struct NameRef {
    QString key;         // folded name
    size_t hash = 0;     // of the key, as the variable stores hash it
    bool plain = false;  // no element index: the name is the whole text
    mutable Variable* local = nullptr;
    mutable Variable* global = nullptr;
    mutable quint64 localStamp = 0;
    mutable quint64 globalStamp = 0;
};

// Variables by folded name. A Variable stays where it is while the store lives:
// removing a name marks its variable absent (its value dropped) and the same name
// made again takes the same place. stamp() identifies the store and its set of
// places; it changes when a place is added or the places are dropped (clear), and
// moves with the places when the store is moved.
class VariableStore {
public:
    VariableStore() : map_(std::make_unique<Map>()) {}
    VariableStore(VariableStore&& other) : map_(std::move(other.map_)), stamp_(other.stamp_) {
        other.map_ = std::make_unique<Map>();
        other.stamp_ = nextStamp();
    }
    VariableStore& operator=(VariableStore&& other) {
        map_ = std::move(other.map_);
        stamp_ = other.stamp_;
        other.map_ = std::make_unique<Map>();
        other.stamp_ = nextStamp();
        return *this;
    }

    // Exchanges the variables and places (with the stamp) of two stores.
    void swap(VariableStore& other) noexcept {
        map_.swap(other.map_);
        std::swap(stamp_, other.stamp_);
    }

    Variable* find(const QString& name) { return findKey(foldKey(name)); }
    Variable* findKey(const QString& key) {
        if (map_->empty()) return nullptr;
        auto it = map_->find(key);
        return it == map_->end() || it->second.absent() ? nullptr : &it->second;
    }
    // The place of a name, absent or not; null when the name never had one.
    Variable* placeOf(const NameRef& ref) {
        if (map_->empty()) return nullptr;
        auto it = map_->find(VariableKey{&ref.key, ref.hash});
        return it == map_->end() ? nullptr : &it->second;
    }
    Variable& insert(const QString& name, const QString& value);
    // The variable under a folded key, made (named `name`, empty) when missing.
    Variable& slot(const QString& key, const QString& name);
    bool remove(const QString& name) { return removeKey(foldKey(name)); }
    bool removeKey(const QString& key);
    // Drops every variable and place.
    void clear() {
        map_->clear();
        stamp_ = nextStamp();
    }
    // Marks every variable absent, keeping the places for the same names later.
    void removeAll();
    // A place of this store made a variable again (empty, named `name`) when absent.
    static void revive(Variable& v, const QString& name) {
        if (v.absent_) {
            v.absent_ = false;
            // The name as now written (the same name is usually the same text).
            if (v.name.data_ptr().data() != name.data_ptr().data() && v.name != name) v.name = name;
        } else if (v.name.isEmpty()) {
            v.name = name;
        }
    }
    // Marks the variable at a place of this store absent, its value dropped (the
    // place keeps the name it had).
    static void drop(Variable& v) {
        v.clear();
        if (v.rows_) v.rows_.reset();
        v.absent_ = true;
    }
    quint64 stamp() const { return stamp_; }
    // Calls f(const Variable&) for every variable (removed ones are passed over),
    // in no particular order.
    template <class F>
    void forEach(F&& f) const {
        for (const auto& entry : *map_) {
            if (!entry.second.absent_) f(entry.second);
        }
    }
    // No variable (places of removed ones do not count).
    bool isEmpty() const {
        for (const auto& entry : *map_) {
            if (!entry.second.absent_) return false;
        }
        return true;
    }

private:
    static quint64 nextStamp() { return ++lastStamp_; }
    using Map = std::unordered_map<QString, Variable, VariableHash, VariableKeyEqual>;  // key: folded name
    std::unique_ptr<Map> map_;  // held apart, so that swapping stores swaps two pointers
    quint64 stamp_ = nextStamp();
    static inline quint64 lastStamp_ = 0;
};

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
    // Runs a function of the function table and gives its result (empty when it failed).
    QString callFunction(const VerbEntry& function);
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
    QString functionArgText;
    QString functionResult;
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
