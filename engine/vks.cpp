#include "engine/vks.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QVarLengthArray>
#include <sys/resource.h>

#include <cmath>
#include <cstring>
#include <exception>

#include "engine/access_value.h"
#include "engine/event_wait.h"
#include "engine/host/run_hooks.h"
#include "engine/host/engine_host.h"
#include "engine/media_group.h"
#include "engine/settings_store.h"
#include "gui/browser_verbs.h"
#include "language/brackets.h"
#include "language/call.h"
#include "language/compiled_body.h"
#include "language/conditions.h"
#include "language/handler_failure.h"
#include "language/line_walk.h"
#include "language/lists.h"
#include "language/plans.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "language/variables.h"

namespace vks {

// ---------------------------------------------------------------- variables

void Value::appendText(const QString& text) {
    this->text();
    const qsizetype n = text.size(), old = text_.size();
    if (n > 0 && text_.isDetached() && text_.capacity() - old >= n) {
        // Room at the end of a text no one else holds: copied there without the
        // checks of a general append (the text appended cannot be this one, which
        // it would then share).
        text_.resize(old + n);
        std::memcpy(text_.data() + old, text.constData(), size_t(n) * sizeof(QChar));
    } else {
        text_.append(text);
    }
    state_ = kHasText;
}

const std::vector<qsizetype>& Variable::lineStarts() const {
    if (!rows_) {
        const QString& t = text();
        auto rows = std::make_shared<std::vector<qsizetype>>();
        rows->push_back(0);
        for (qsizetype br = t.indexOf(kCrLf); br >= 0; br = t.indexOf(kCrLf, br + 2)) rows->push_back(br + 2);
        rows_ = std::move(rows);
    }
    return *rows_;
}

Variable& VariableStore::insert(const QString& name, const QString& value) {
    Variable& v = slot(foldKey(name), name);
    v.setText(value);
    return v;
}

Variable& VariableStore::slot(const QString& key, const QString& name) {
    auto [it, added] = map_->try_emplace(key);
    if (added) stamp_ = nextStamp();
    Variable& v = it->second;
    revive(v, name);  // made again: empty, under the name as now written
    return v;
}

bool VariableStore::removeKey(const QString& key) {
    auto it = map_->find(key);
    if (it == map_->end() || it->second.absent_) return false;
    drop(it->second);
    return true;
}

void VariableStore::removeAll() {
    for (auto& [key, v] : *map_) {
        if (!v.absent_) drop(v);
    }
}

// ---------------------------------------------------------------- engine

VKS::VKS()
    : objects(std::make_unique<ObjectModel>()) {
    char here;
    stackBase_ = &here;
    rlimit lim{};
    size_t soft = 8u << 20;
    if (getrlimit(RLIMIT_STACK, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY) soft = lim.rlim_cur;
    if (soft > (256u << 20)) soft = 256u << 20;
    stackBudget_ = soft > (3u << 20) ? soft - (2u << 20) : soft / 2;
    commandTable();  // loads the three tables in order
    functionTable();
    settingTable();
    control().state = 1;
}

VKS::~VKS() = default;

bool VKS::stackExhausted() const {
    char here;
    const size_t used = size_t(stackBase_ > &here ? stackBase_ - &here : &here - stackBase_);
    return used > stackBudget_;
}

Completion VKS::runCondition() { return runIf(*this); }

bool VKS::runFile(const QString& fileName, quint32 accessValue, int preserve, QString* error) {
    scriptPath = fileName;
    QFile f(toNativePath(fileName));
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error) *error = f.errorString();
        return false;
    }
    run(decodeTextFile(bytes), accessValue, fileName, preserve);
    return true;
}

void VKS::run(const QString& program, quint32 accessValue, const QString& fileName, int preserve) {
    settings().riskyAllowed = SettingsStore::securityMode();
    if (accessValue != 0 && accessValue == todayAccessValue()) settings().trustedRun = true;
    if (preserve != -1) {
        if (!fileName.isEmpty()) {
            scriptPath = fileName;
            const QString folder = folderOf(fileName);
            if (!folder.isEmpty()) QDir::setCurrent(toNativePath(folder));
        }
        resetRunState();
    }
    if (ui) ui->processEvents();

    programLines = splitProgram(program);
    prescan();

    // The program's lines, past the procedures' bodies; a jump may land anywhere.
    const int end = int(programLines.size());
    bool skipping = false;
    auto programLine = [this, &skipping](int i) {
        if (control().nestedDepth == 0 && !retiredPlans.empty()) retiredPlans.clear();
        const QString& line = std::as_const(programLines)[i];
        const QStringView head = QStringView(line).left(3);
        if (head == u"手順は") skipping = true;
        const Step step = !skipping && !line.endsWith(u'：') ? Step::Run : Step::Skip;
        if (head == u"終わり") skipping = false;
        return step;
    };
    for (int index = 0;;) {
        const Completion c = walkLines(*this, index, end, JumpScope{}, programLine);
        // Outside every loop, block and procedure a leave has nothing to leave.
        if (!c.leaves()) break;
        index = c.line + 1;
    }
    if (control().nestedDepth == 0) retiredPlans.clear();

    if (preserve == -1) {
        control().stop = false;
    } else {
        endRun();
    }
    if (control().state == 0) control().state = 1;
}

QStringList VKS::splitProgram(const QString& program) {
    QString text = normalizeLineBreaks(program);
    text.remove(u'\t');
    text.append(u"\r\n");
    text.replace(QStringLiteral("\r\nおわり\r\n"), QStringLiteral("\r\n終わり\r\n"));
    return text.split(QStringLiteral("\r\n"));
}

void VKS::prescan() {
    joinContinuationLines();
    if (!usesHostForm) {
        scanBlocks();
        scanProcedures();
    }
}

namespace {

// Copies a kept parse into the statement record. A field that already holds the
// same text (the same statement run again) is left alone: copying a text is cheap
// but not free.
inline void assignIfOther(QString& to, const QString& from) {
    // The raw pointers: constData() of an empty text is not its stored pointer.
    if (to.data_ptr().data() != from.data_ptr().data() || to.size() != from.size()) to = from;
}
inline void assignIfOther(QStringList& to, const QStringList& from) {
    if (to.constData() != from.constData() || to.size() != from.size()) to = from;
}

// False when an operand of the arithmetic can never be read where it lies (a call,
// an element, an embedding, a text): reading them at hand would only be tried in vain.
bool operandsMayBeAtHand(const ArithmeticPlan& arithmetic) {
    for (const ArithmeticToken& t : arithmetic.tokens) {
        if (t.op != 0 || t.isNumber || !t.plan) continue;
        const ExprPlan& p = *t.plan;
        if (p.kind != ExprPlan::Kind::Name || p.embeds || !p.args.isEmpty()) return false;
    }
    return true;
}

// "X＝A＋B" of numbers and variables at hand, done without the statement runner
// (nothing runs that could read the record); false when an operand is not at hand.
bool assignAtHand(VKS& e, const StatementPlan& plan) {
    double number;
    if (!e.arithmeticAtHand(*plan.value->arithmetic, &number)) return false;
    Variable* found = e.findVariable(plan.target);
    (found ? *found : e.variableSlot(plan.target, plan.record.verb)).setNumber(number);
    return true;
}

// What follows "呼び出し元" and its "の" in a statement's object (all of it without "の").
QString hostContent(const QString& arg1) {
    const qsizetype at = arg1.indexOf(u"呼び出し元");
    const qsizetype no = at >= 0 ? arg1.indexOf(u'の', at) : -1;
    return no >= 0 ? arg1.mid(no + 1) : arg1;
}

void loadRecord(Statement& to, const Statement& from) {
    assignIfOther(to.source, from.source);
    assignIfOther(to.text, from.text);
    assignIfOther(to.verb, from.verb);
    assignIfOther(to.arg1, from.arg1);
    assignIfOther(to.arg2, from.arg2);
    assignIfOther(to.arg3, from.arg3);
    assignIfOther(to.parts, from.parts);
}

}  // namespace

Completion VKS::runComnd(const QString& statement) {
    if (statement.isEmpty()) return {};
    // The plan is kept alive here: the statement may run others that add plans.
    const std::shared_ptr<const StatementPlan> plan = plans().statements->get(statement, buildStatementPlan);
    return runPlan(plan.get());
}

Completion VKS::runLine(int index) {
    const QString& line = std::as_const(programLines)[index];
    if (line.isEmpty()) return {};
    // Each line keeps its plan while its text stays the same piece of memory.
    if (size_t(index) >= lineSlots.size()) lineSlots.resize(programLines.size());
    LineSlot& slot = lineSlots[index];
    if (slot.text.constData() != line.constData() || slot.text.size() != line.size()) {
        // A statement running now may be this line's old plan: it is kept until
        // the program's current top-level line is done.
        if (slot.plan) retiredPlans.push_back(std::move(slot.plan));
        slot.plan = plans().statements->get(line, buildStatementPlan);
        slot.text = line;
    }
    const StatementPlan* plan = slot.plan.get();
    if (plan->arithmeticAtHand && assignAtHand(*this, *plan)) return {};
    return runPlan(plan);
}

// "X＝X＆…": appends to X's text where it lies instead of copying it, when X
// exists and still holds the text its left part read once the rest is evaluated.
// A rest of several parts ("X＝X＆A＆改行") is evaluated part by part, all parts
// before anything is appended, and each appended as it is.
bool VKS::appendInPlace(const StatementPlan& plan, const ExprPlan& value) {
    if (!appendsToItself(*this, value, plan.target)) return false;
    Variable* v = findVariable(plan.target);
    if (!v) return false;
    const size_t count = value.partPlans.size();
    if (count == 2) {
        const ExprPlan& right = concatPart(*this, value, 1);
        if (isWrittenText(right)) {  // nothing runs in between
            v->appendText(right.literal);
            return true;
        }
    }
    QString before = v->text();
    QVarLengthArray<QString, 4> parts;
    for (size_t i = 1; i < count; ++i) {
        const ExprPlan& part = concatPart(*this, value, i);
        parts.append(isWrittenText(part) ? part.literal : evalPlan(part));
    }
    Variable* now = findVariable(plan.target);
    if (now && now->holdsText(before)) {
        before = QString();  // the variable's text is no longer shared: it grows where it is
        for (const QString& part : parts) now->appendText(part);
    } else {
        for (const QString& part : parts) before += part;
        variableSlot(plan.target, plan.record.verb).setText(before);
    }
    return true;
}

// The completion a handler left, taken: it belongs to this line alone.
inline Completion VKS::runHandler(Handler handler) {
    Call call(*this, stmt);
    try {
        handler(call);
    } catch (...) {
        reportHandlerFailure(*this, stmt.verb, std::current_exception());
        return {};  // the line ends where it failed
    }
    return call.completion;
}

Completion VKS::runPlan(const StatementPlan* plan) {
    const QString& text = plan->text;
    switch (plan->kind) {
    case StatementPlan::Kind::Nothing:
        return {};
    case StatementPlan::Kind::Chain: {
        // The statements after one that leaves a loop or a block, or jumps, still
        // run; what it handed on is handed on once the chain is done.
        Completion ended = runComnd(plan->pieces.front());
        for (qsizetype i = 1; i < plan->pieces.size() && !stopping() && ended.flow != Flow::LeaveProcedure; ++i) {
            const Completion c = runComnd(plan->pieces[i]);
            if (!c.normal()) ended = c;
        }
        return ended;
    }
    case StatementPlan::Kind::Condition:
        loadRecord(stmt, plan->record);
        return runCondition();
    case StatementPlan::Kind::Assignment: {
        if (const ExprPlan* value = plan->value.get();
            !control().plainWalk && value && value->kind == ExprPlan::Kind::Concat && value->partPlans.size() == 2 &&
            value->partPlans[1] && plan->target.plain && !plan->setting && !plan->propertyTarget) {
            // "X＝X＆「text」": appending a written text runs nothing that could read the record.
            const ExprPlan& right = *value->partPlans[1];
            if (isWrittenText(right) && appendInPlace(*plan, *value))
                return {};
        }
        if (plan->arithmeticAtHand && assignAtHand(*this, *plan)) return {};
        loadRecord(stmt, plan->record);
        if (plan->propertyTarget && finishPropertyAssignment(*this)) return {};
        if (const VerbEntry* item = plan->setting) return item->handler ? runHandler(item->handler) : Completion();
        if (!plan->value) plan->value = plans().expr->get(plan->record.arg1, buildExprPlan);
        const ExprPlan& value = *plan->value;
        const QString& target = plan->record.verb;
        if (!plan->target.plain) {
            setVariable(target, evalPlan(value));
        } else if (value.kind == ExprPlan::Kind::Concat && !control().plainWalk && appendInPlace(*plan, value)) {
        } else if (value.kind == ExprPlan::Kind::Arithmetic && !value.embeds) {
            // A number is stored as a number; its text is made when read.
            const double number = arithmetic(*value.arithmetic);
            // The operands' plans are all known now.
            plan->arithmeticAtHand = !control().plainWalk && !plan->propertyTarget && operandsMayBeAtHand(*value.arithmetic);
            variableSlot(plan->target, target).setNumber(number);
        } else {
            const QString text = evalPlan(value);
            variableSlot(plan->target, target).setText(text);
        }
        return {};
    }
    case StatementPlan::Kind::Command:
        loadRecord(stmt, plan->record);
        // 呼び出し元のX を V: a notification named V with content X for the host; a
        // host that refuses it lets the statement go on to the commands.
        if (plan->toHost && (!host || host->notify(stmt.verb, hostContent(stmt.arg1)))) return {};
        if (objects->runStatement(*this, text)) return {};
        break;
    }

    // A verb that names no command is kept with no handler: the procedures are
    // looked for again at each run, the table of commands (which does not
    // change) is not searched again for its exact name.
    Handler handler = nullptr;
    auto cached = verbCache.constFind(stmt.verb);
    if (cached != verbCache.constEnd() && *cached) {
        handler = *cached;
    } else {
        const bool noCommand = cached != verbCache.constEnd();
        const VerbEntry* e = noCommand ? nullptr : commandTable().find(stmt.verb);
        if (e) {
            handler = e->handler;
        } else {
            if (!noCommand) verbCache.insert(stmt.verb, nullptr);
            resultText.clear();
            if (plan->wholeTextNoProcedure != procedureGeneration + 1) {
                if (runProcedure(text)) return {};
                plan->wholeTextNoProcedure = procedureGeneration + 1;
            }
            const qsizetype wo = text.lastIndexOf(u'を');
            resultText = wo >= 0 ? text.left(wo) : QString();
            if (plan->verbProcedureGeneration != procedureGeneration + 1) {
                const auto it = procedures.constFind(foldKey(stmt.verb));
                plan->verbProcedure = it != procedures.constEnd() ? &*it : nullptr;
                plan->verbProcedureGeneration = procedureGeneration + 1;
            }
            if (const Procedure* called = plan->verbProcedure) {
                runProcedure(*called);
                return {};
            }
            if (runProcedureBySuffix()) return {};
            resultText.clear();
            if (const VerbEntry* inc = commandTable().findIncluded(stmt.verb)) handler = inc->handler;
        }
        if (handler) verbCache.insert(stmt.verb, handler);
    }
    if (handler) return runHandler(handler);
    // ブラウザ1を更新: a browser's action written as a verb.
    if (gui::runBrowserVerb(*this)) return {};
    if (stmt.verb == u"\r") return {};
    if (isStrayBlockLine(stmt.verb)) {
        reportError(QStringLiteral("「%1」に対応する「もし」がありません。"), Icon::Warning, stmt.verb);
        return {};
    }
    reportError(1, Icon::Information, stmt.verb.isEmpty() ? stmt.plainText() : stmt.verb);
    return {};
}

bool VKS::runProcedure(const QString& name, void* event) {
    auto it = procedures.constFind(foldKey(name));
    if (it == procedures.constEnd()) return false;
    return runProcedure(*it, event);
}

// The body of a procedure a call is made of.
const CompiledBody* VKS::procedureBody(const Procedure& called) {
    if (!called.compileTried) {
        called.compileTried = true;
        // While a debugger watches, every line runs through the line walk.
        if (!RunHooks::observer) called.compiled = compiledProcedureBody(*this, called);
    }
    return called.compiled.get();
}

bool VKS::reportDeepCall(const QString& name) {
    reportError(QStringLiteral("手順の呼び出しが深すぎます。\n手順が自分自身を終わりなく呼び出していないか確認してください。\n%1"),
                Icon::Error, name, QString(), 1001);
    control().abort = true;
    control().state = 3;
    return true;
}

Variable& VKS::variableSlot(const NameRef& ref, const QString& name) {
    if (Variable* v = findVariable(ref)) return *v;
    // findVariable has just read the name's place among the program's variables.
    if (ref.global) {
        VariableStore::revive(*ref.global, name);
        return *ref.global;
    }
    return globals.slot(ref.key, name);
}


void VKS::removeGlobal(const NameRef& ref) {
    if (ref.globalStamp != globals.stamp()) {
        ref.global = globals.placeOf(ref);
        ref.globalStamp = globals.stamp();
    }
    if (ref.global && !ref.global->absent()) VariableStore::drop(*ref.global);
}

// The procedure's own variable of a plain name, made when missing (the frame's
// store usually has its place from the last call at this depth).
[[gnu::always_inline]] inline Variable& VKS::localSlot(const NameRef& ref, const QString& name) {
    if (ref.localStamp != locals.stamp()) {
        ref.local = locals.placeOf(ref);
        ref.localStamp = locals.stamp();
    }
    if (ref.local) {
        VariableStore::revive(*ref.local, name);
        return *ref.local;
    }
    return locals.slot(ref.key, name);
}

[[gnu::always_inline]] inline void VKS::enterFrame() {
    if (procedureDepth == procedureFrames.size()) procedureFrames.emplace_back();
    locals.swap(procedureFrames[procedureDepth++]);
}

bool VKS::runProcedure(const Procedure& called, void* event) { return runProcedureCopied(called, nullptr, event); }

// A call that copies what it reads of the procedure first (the procedures may be
// scanned again while it runs): a statement calling it (no `args`: its arguments
// are read from the statement), or a value call of a procedure with parameters
// that cannot be read (reported at each call; the others take the arguments in order).
bool VKS::runProcedureCopied(const Procedure& called, const QList<Value>* args, void* event) {
    if (callRefused(called.name)) return true;
    const QString name = called.name;
    const QList<ProcedureParam> paramList = called.paramList;
    const int firstLine = called.firstLine;
    procedureBody(called);
    const std::shared_ptr<const CompiledBody> compiled = called.compiled;  // kept while the body runs

    QVarLengthArray<const ProcedureParam*, 8> params;
    for (const ProcedureParam& p : paramList) {
        if (!p.valid) {
            reportError(QStringLiteral("引数の指定が正しくありません。"), Icon::Warning, p.text);
            continue;
        }
        params.append(&p);
    }
    if (args) {
        enterFrame();
        for (qsizetype i = 0; i < params.size(); ++i) {
            Variable& v = localSlot(*params[i]->ref, params[i]->name);
            if (i < args->size()) storeHandedOn(v, (*args)[i]);
            else v.setText(QString());
        }
        runProcedureBody(firstLine, compiled.get(), event);
        return true;
    }

    // Arguments are evaluated in the caller's scope. Take every argument text
    // first: evaluating one may run statements that reuse the statement record.
    QVarLengthArray<QString, 8> texts;
    for (const ProcedureParam* p : params) {
        QString slot = p->particle;
        extractArgs(stmt, {&slot});
        texts.append(slot);
    }
    QVarLengthArray<Value, 8> values;
    for (const QString& t : texts) values.append(evalArgValue(t));
    const QString callVerb = stmt.verb;
    const QString callArg = stmt.arg1;
    bool ownName = false;
    std::shared_ptr<const NameRef> ownRef;
    Value ownValue;
    std::optional<QString> keptOwn;
    if (foldKey(name) == foldKey(callVerb) && !callArg.isEmpty()) {
        ownName = true;
        ownRef = nameRef(callVerb);
        if (const Variable* v = findVariable(*ownRef)) keptOwn = v->text();
        ownValue = evalListValue(callArg);
    }

    // The caller's variables wait aside; the procedure's start from the emptied store
    // of the last call at this depth.
    enterFrame();
    for (qsizetype i = 0; i < params.size(); ++i) storeHandedOn(localSlot(*params[i]->ref, params[i]->name), values[i]);
    if (ownName) {
        if (ownRef->plain) storeHandedOn(variableSlot(*ownRef, callVerb), ownValue);
        else setVariable(callVerb, ownValue.text());
    }
    runProcedureBody(firstLine, compiled.get(), event);
    if (ownName) {
        if (!keptOwn) deleteVariable(callVerb);
        else setVariable(callVerb, *keptOwn);
    }
    return true;
}

bool VKS::runProcedureWith(const Procedure& called, const Value* args, size_t count, void* event) {
    for (const ProcedureParam& p : called.paramList) {
        // A parameter that cannot be read is reported at each call, as the call reads them.
        if (!p.valid) {
            QList<Value> values;
            for (size_t i = 0; i < count; ++i) values.append(args[i]);
            return runProcedureCopied(called, &values, event);
        }
    }
    if (Q_UNLIKELY(callRefused(called.name))) return true;
    const int firstLine = called.firstLine;
    // Compiled bodies replaced while they run are kept until none runs (CompiledBodies).
    const CompiledBody* compiled = Q_LIKELY(called.compileTried) ? called.compiled.get() : procedureBody(called);
    // Nothing runs before the parameters are bound: the procedure is read where it lies.
    enterFrame();
    size_t i = 0;
    for (const ProcedureParam& p : called.paramList) {
        Variable& v = localSlot(*p.ref, p.name);
        if (i < count) storeHandedOn(v, args[i]);
        else v.setText(QString());
        ++i;
    }
    runProcedureBody(firstLine, compiled, event);
    return true;
}

void VKS::runProcedureBody(int firstLine, const CompiledBody* compiled, void* event) {
    void* keptEvent = eventObject;
    void* keptLast = lastObject;
    const int keptSlot = lineCounter[1];
    const int keptMode = errors().mode;
    if (event) eventObject = event;

    // The body's lines up to its "終わり"; a jump may land anywhere.
    const int end = int(programLines.size());
    auto bodyLine = [this](int i) {
        // Read without writing: a write would make the line a new piece of memory.
        if (const QString& raw = std::as_const(programLines)[i];
            !raw.isEmpty() && (raw.front() == u' ' || raw.front() == u'　' || raw.back() == u' ' || raw.back() == u'　'))
            programLines[i] = trimLine(raw);
        const QString& line = std::as_const(programLines)[i];
        if (line.size() == 3 && line[0] == u'終' && line[1] == u'わ' && line[2] == u'り') return Step::End;
        return line.isEmpty() || line.back() == u'：' ? Step::Skip : Step::Run;
    };
    lineCounter[1] = firstLine;  // from here on the procedure's own counter is the current one
    // Whether a debugger watches is read once: it sees this body's start and end.
    const bool watched = RunHooks::observer != nullptr;
    if (Q_UNLIKELY(watched)) observeProcedureEntered(*this, firstLine, procedureFrames, procedureDepth - 1);
    int index = firstLine;
    if (compiled) {
        const RunningBody running(*this);
        const CompiledEnd r = runCompiledBody(*this, *compiled);
        index = end;
        if (r.handover) {
            // The walk goes on after the line that handed over, as after any line.
            const Completion c = handedUp(r.completion, r.line);
            if (c.flow == Flow::Jump || c.flow == Flow::LeaveLoop || c.flow == Flow::LeaveBlock) index = c.line + 1;
        }
    }
    while (index < end) {
        const Completion c = walkLines(*this, index, end, JumpScope{}, bodyLine);
        // 抜ける from a loop or block outside the procedure's own: nothing to leave.
        if (c.flow != Flow::LeaveLoop && c.flow != Flow::LeaveBlock) break;
        index = c.line + 1;
    }

    if (!stopping()) lineCounter[1] = keptSlot;
    locals.removeAll();
    locals.swap(procedureFrames[--procedureDepth]);
    eventObject = keptEvent;
    lastObject = keptLast;
    errors().mode = keptMode;
    if (Q_UNLIKELY(watched)) observeProcedureLeft(*this);
}

// The call path is inlined whole into callProcedureValue. Not under the
// sanitizers: instrumented, the inlined whole takes the compiler tens of
// minutes and gigabytes.
#if defined(__SANITIZE_ADDRESS__)
#define VKS_FLATTEN
#else
#define VKS_FLATTEN [[gnu::flatten]]
#endif

VKS_FLATTEN Value VKS::callProcedureValue(const ExprPlan& p, const Value* args, size_t count) {
    const QString& name = p.name;  // the plan is kept by the caller
    if (!p.args.isEmpty()) {
        // The procedure's own name holds the arguments while it runs.
        if (count == 1) {
            if (p.ref.plain) storeHandedOn(variableSlot(p.ref, name), args[0]);
            else setVariable(name, args[0].text());
        } else {
            // The arguments as one list text, gathered here and made in one
            // piece (a whole number's digits need no escaping and no text of their own).
            QVarLengthArray<char16_t, 128> list;
            for (size_t i = 0; i < count; ++i) {
                if (i) list.append(u',');
                double whole;
                if (args[i].exactNumber(&whole)) {
                    char16_t digits[kWholeNumberDigits];
                    const char16_t* start = writeWholeNumber(whole, std::end(digits));
                    list.append(start, std::end(digits) - start);
                } else {
                    const QString item = escapeListItem(args[i].text());
                    list.append(reinterpret_cast<const char16_t*>(item.constData()), item.size());
                }
            }
            const QString bound(reinterpret_cast<const QChar*>(list.constData()), list.size());
            if (p.ref.plain) variableSlot(p.ref, name).setText(bound);
            else setVariable(name, bound);
        }
        argumentsAreResult(*this, p);
    }
    // Evaluating the arguments may have scanned the procedures again.
    if (const Procedure* procedure = procedureOf(p)) runProcedureWith(*procedure, args, count);
    Variable* v = findVariable(p.ref);
    // Not found at all: the program has no variable of that name to remove.
    if (!v) return Value();
    Value value = handedOn(*v);
    // The program's variable itself, as findVariable has just found it.
    if (v == p.ref.global && p.ref.globalStamp == globals.stamp()) VariableStore::drop(*v);
    else removeGlobal(p.ref);
    return value;
}

// "「太郎」を3で挨拶": a procedure whose parameters take particles that the
// parser does not separate by itself (で, と, から ...) is found by its name at
// the end of the verb, after one of its own particles.
bool VKS::runProcedureBySuffix() {
    for (const Procedure& p : std::as_const(procedures)) {
        if (p.params.isEmpty() || p.name.isEmpty()) continue;
        if (stmt.verb.size() <= p.name.size() || !stmt.verb.endsWith(p.name, Qt::CaseInsensitive)) continue;
        const QStringView prefix = QStringView(stmt.verb).left(stmt.verb.size() - p.name.size());
        for (const QString& param : p.params.split(u',')) {
            const qsizetype close = param.indexOf(u'］');
            if (close < 0) continue;
            const QString particle = trimSpaces(param.mid(close + 1));
            if (!particle.isEmpty() && prefix.endsWith(particle)) return runProcedure(p.name);
        }
    }
    return false;
}

void VKS::resetRunState() {
    settings().title = QStringLiteral("Vakusu");
    if (ui) ui->setApplicationTitle(settings().title);
    settings().resetItems();
    errors().message.clear();
    errors().number = 0;
    errors().mode = 0;
    verbCache.clear();
    tableWords.clear();
    globals.clear();
    locals.clear();
    lineCounter[0] = lineCounter[1] = 0;
    objects->reset(*this);
    includeMap.clear();
    control().stop = false;
    control().abort = false;
    control().state = 0;
    reseedRandom();
}

void VKS::endRun() {
    objects->endRun(*this);
    if (media) media->endRun(*this);
}

void VKS::doPause() {
    if (control().state == 2) {
        control().state = 0;
        return;
    }
    control().state = 2;
    // A host that wants the run held keeps this notification waiting.
    if (host) host->notify(QStringLiteral("中断"), stmt.arg1);
}

void VKS::doStop() {
    control().abort = true;
    wakeWaits();  // waiting commands end at once
    // Teardown waits for the run loop to unwind unless nothing runs.
    if (control().state != 0) endRun();
}

// ---------------------------------------------------------------- pre-scans

void VKS::joinContinuationLines() {
    QString pending;
    int firstPending = -1;
    std::vector<bool> inside;
    for (int i = 0; i < programLines.size(); ++i) {
        QString line = programLines[i];
        qsizetype mark = -1;
        if (line.contains(u'’') || line.contains(u'\'')) {
            bracketMap(line, kListBrackets, inside);
            for (QChar m : {QChar(u'’'), QChar(u'\'')}) {
                for (qsizetype k = line.indexOf(m); k >= 0; k = line.indexOf(m, k + 1)) {
                    if (!inside[k]) {
                        mark = k;
                        break;
                    }
                }
                if (mark >= 0) break;
            }
        }
        QString rest = trimLine(mark >= 0 ? line.left(mark) : line);
        if (rest.endsWith(u'、')) {
            if (firstPending < 0) firstPending = i;
            pending += rest;
            programLines[i].clear();
            continue;
        }
        if (firstPending >= 0) {
            programLines[firstPending] = pending + rest;
            programLines[i].clear();
            pending.clear();
            firstPending = -1;
            continue;
        }
        programLines[i] = mark >= 0 ? rest : trimLine(line);
    }
    if (firstPending >= 0) programLines[firstPending] = pending;  // a continuation at the very end
}

void VKS::scanBlocks() {
    blockDepth.assign(programLines.size(), 0);
    blockInside.assign(programLines.size(), false);
    scanAllBlocks(*this);
}

void VKS::scanProcedures() {
    procedures.clear();
    ++procedureGeneration;
    for (int i = 0; i < programLines.size(); ++i) {
        const QString& line = programLines[i];
        if (!line.startsWith(u"手順は") || line.size() < 4) continue;
        if (line[3] != u'　' && line[3] != u' ') continue;
        const QString head = line.mid(4);
        Procedure p;
        const qsizetype open = head.indexOf(u'（');
        if (open >= 0) {
            QString params = head.mid(open);
            if (params.startsWith(u'（') && params.endsWith(u'）')) params = params.mid(1, params.size() - 2);
            params.replace(u'、', u',').replace(u'，', u',');
            p.params = params;
            p.name = trimSpaces(head.left(open));
            if (!params.isEmpty()) {
                for (const QString& text : params.split(u',')) {
                    ProcedureParam param;
                    param.text = text;
                    const qsizetype open = text.indexOf(u'［');
                    const qsizetype close = text.indexOf(u'］');
                    if (close >= 0) {
                        param.particle = trimSpaces(text.mid(close + 1));
                        if (param.particle == u"に") param.particle = QStringLiteral("へ");
                        param.name = trimSpaces(text.mid(open + 1, close - open - 1));
                        param.valid = true;
                        param.key = foldKey(param.name);
                        param.ref = std::make_shared<const NameRef>(buildNameRef(param.name));
                    }
                    p.paramList.append(param);
                }
            }
        } else {
            p.name = trimSpaces(head);
        }
        p.firstLine = i + 1;
        procedures.insert(foldKey(p.name), p);
    }
}

}  // namespace vks
