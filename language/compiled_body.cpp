#include "language/compiled_body.h"

#include <QVarLengthArray>
#include <cmath>

#include "engine/host/run_hooks.h"
#include "language/block_walk.h"
#include "language/event_pump.h"
#include "language/line_walk.h"
#include "language/loop_lines.h"
#include "language/number_ops.h"
#include "language/numbers.h"
#include "language/plans.h"
#include "language/statement.h"
#include "language/variables.h"

namespace vks {

namespace {

// ------------------------------------------------------------ the tree

// Arithmetic in postfix order, its operands resolved as far as the text decides.
struct NumStep {
    enum class Kind : unsigned char { Number, Variable, Call, Other, Operator };
    Kind kind = Kind::Number;
    char op = 0;
    double number = 0;
    const ExprPlan* plan = nullptr;  // Variable, Call, Other: the operand's plan
    int call = -1;                   // Call: its index in the body's calls
    int slot = -1;                   // Variable: its index in the body's names
};
struct NumCode {
    std::vector<NumStep> steps;
};

// An argument of a procedure called as a value: arithmetic compiled, a plain
// name one of the body's, any other read as every call reads its arguments (argumentOf).
struct ArgCode {
    enum class Kind : unsigned char { Empty, Arithmetic, Name, Other };
    Kind kind = Kind::Empty;
    const ExprPlan* plan = nullptr;
    NumCode code;
    int slot = -1;  // Name: its index in the body's names
};
struct CallCode {
    const ExprPlan* plan = nullptr;  // NAME（ARGS）
    std::vector<ArgCode> args;
};

// One side of a comparison, as a whole number at hand: a written number, a
// variable holding a whole number, or arithmetic on numbers and variables.
struct Side {
    enum class Kind : unsigned char { Number, Variable, Arithmetic };
    Kind kind = Kind::Number;
    double number = 0;
    const ExprPlan* plan = nullptr;
    int slot = -1;  // Variable: its index in the body's names
    NumCode code;
};
struct CondCode {
    const IfPlan* ifs = nullptr;
    bool atHand = false;  // a comparison of two sides that may be at hand
    int kind = 0;         // 0 ＝, 1 ＜＞, 2 ＞, 3 ＜, 4 ＞＝, 5 ＜＝
    Side left, right;
    // "variable op number" compared with a number (Ｉ％3＝0): decided without the general sides.
    bool variableOpNumber = false;
    const NameRef* variable = nullptr;  // that variable, its slot, the operator and the number
    int slot = -1;
    char op = 0;
    double number = 0;
    long long divisor = 0;  // ％ by a whole number, not 0, below 9e15: that number; else 0
};

struct Op;
struct BranchCode {
    CondCode cond;  // 他でもし
    std::vector<Op> ops;
};
struct BlockCode {
    BlockPlan plan;
    int depth = 0;
    int first = 0;  // the line after もし
    CondCode cond;
    std::vector<Op> thenOps;
    std::vector<BranchCode> branches;  // as plan.branches
};

struct Op {
    enum class Kind : unsigned char { Assign, AssignText, AppendText, Block, Line };
    Kind kind = Kind::Line;
    int line = 0;  // the statement's line
    int last = 0;  // the last line it covers: the walk goes on after it
    const NameRef* target = nullptr;
    const QString* targetName = nullptr;
    int targetSlot = -1;  // Assign, AssignText: the target's index in the body's names
    NumCode value;
    // Assign of "X＝X op Y", Y a number or a plain name: X is found once.
    bool updatesTarget = false;
    char updateOp = 0;
    bool sums = false;                   // op is ＋ or －
    int rightSlot = -1;                  // Y a name: its index in the body's names; -1: a number
    const NameRef* rightRef = nullptr;   // Y a name
    double rightNumber = 0;              // Y a number
    bool rightExact = false;             // Y a number that is exactWhole
    QString text;  // AssignText, AppendText
    std::unique_ptr<BlockCode> block;
};

}  // namespace

struct CompiledBody {
    std::vector<Op> ops;
    std::vector<CallCode> calls;
    // Every plain name the body reads or writes, one reference per name.
    std::vector<const NameRef*> names;
    // The body only reads and writes its variables: every line is an assignment of
    // arithmetic on numbers, names and procedures called as values with such
    // arguments, or a block deciding comparisons of numbers and names. Such a body
    // runs nothing that could make, remove or hide a variable while its variables
    // are all there (BodyVariables), but for a call that runs the procedure's
    // lines, which lets the variables go first.
    bool closed = true;
    std::vector<std::shared_ptr<const void>> kept;  // the plans the tree points into
    // A procedure's body that is one line giving the procedure's own name the value
    // of arithmetic on written numbers and its parameters (no parameter has that
    // name, none is written twice): for each of the body's names, the parameter it
    // is; empty for a body of any other form (closedLineCall).
    std::vector<int> parameterOf;
};

namespace {

// ------------------------------------------------------------ building

class Builder {
public:
    Builder(VKS& e, CompiledBody& body) : e_(e), body_(body) {}

    // Ops for lines [first, end).
    void lines(int first, int end, std::vector<Op>& ops) {
        for (int i = first; i < end;) {
            const QString line = trimLine(std::as_const(e_.programLines)[i]);
            if (line.isEmpty() || line.endsWith(u'：')) {
                ++i;
                continue;
            }
            const std::shared_ptr<const StatementPlan> plan = e_.plans().statements->get(line, buildStatementPlan);
            keep(plan);
            if (plan->kind == StatementPlan::Kind::Nothing) {
                ++i;
                continue;
            }
            Op op;
            op.line = op.last = i;
            if (plan->kind == StatementPlan::Kind::Assignment && assignment(*plan, op)) {
            } else if (plan->kind == StatementPlan::Kind::Condition) {
                int after = -1;
                if (!block(*plan, i, end, op, &after)) {
                    op.kind = Op::Kind::Line;
                    // A block walked as a line goes on after its end.
                    if (after > i && after <= end) op.last = after - 1;
                }
            } else if (plan->kind == StatementPlan::Kind::Command && isLoopStart(line)) {
                int stop = 0;
                const int loopEnd = findLoopEnd(e_, i + 1, &stop);
                if (loopEnd > i && loopEnd < end) op.last = loopEnd;
            }
            if (op.kind == Op::Kind::Line) body_.closed = false;
            i = op.last + 1;
            ops.push_back(std::move(op));
        }
    }

private:
    template <typename T>
    void keep(const std::shared_ptr<T>& p) {
        body_.kept.push_back(std::static_pointer_cast<const void>(p));
    }
    const ExprPlan* expr(const QString& text) {
        std::shared_ptr<const ExprPlan> p = e_.plans().expr->get(text, buildExprPlan);
        keep(p);
        return p.get();
    }

    // The index of a plain name among the body's names, added when new.
    int slot(const NameRef& ref) {
        std::vector<const NameRef*>& names = body_.names;
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i]->key == ref.key) return int(i);
        }
        names.push_back(&ref);
        return int(names.size()) - 1;
    }

    static bool plainName(const ExprPlan& p) {
        return p.kind == ExprPlan::Kind::Name && !p.embeds && p.args.isEmpty();
    }

    // Postfix arithmetic whose operators each find two operands; `atHand`: only
    // numbers and variables.
    bool arithmetic(const ArithmeticPlan& a, NumCode& code, bool atHand) {
        int depth = 0;
        for (const ArithmeticToken& t : a.tokens) {
            NumStep s;
            if (t.op != 0) {
                if (depth < 2) return false;
                --depth;
                s.kind = NumStep::Kind::Operator;
                s.op = t.op;
                code.steps.push_back(s);
                continue;
            }
            if (++depth > 16) return false;
            if (t.isNumber) {
                s.kind = NumStep::Kind::Number;
                s.number = t.number;
                code.steps.push_back(s);
                continue;
            }
            const ExprPlan* p = expr(t.text);
            s.plan = p;
            if (plainName(*p)) {
                s.kind = NumStep::Kind::Variable;
                s.slot = slot(p->ref);
            } else if (atHand) {
                return false;
            } else if (const int c = call(*p); c >= 0) {
                s.kind = NumStep::Kind::Call;
                s.call = c;
            } else {
                s.kind = NumStep::Kind::Other;
                body_.closed = false;
            }
            code.steps.push_back(s);
        }
        return depth == 1;
    }

    // NAME（ARGS） of a procedure that is no built-in word: its arguments read once.
    int call(const ExprPlan& p) {
        if (p.kind != ExprPlan::Kind::Name || !p.callForm || !e_.procedureOf(p)) return -1;
        const std::shared_ptr<const ArgumentsPlan> args = e_.plans().arguments->get(p.args, buildArgumentsPlan);
        keep(args);
        CallCode c;
        c.plan = &p;
        for (qsizetype i = 0; i < std::min(args->pieces.size(), qsizetype(64)); ++i) {
            const QString& text = args->pieces[i];
            ArgCode a;
            if (!text.isEmpty()) {
                const ExprPlan* ap = expr(text);
                a.plan = ap;
                if (plainName(*ap)) {
                    a.kind = ArgCode::Kind::Name;
                    a.slot = slot(ap->ref);
                } else if (ap->kind == ExprPlan::Kind::Arithmetic && !ap->embeds &&
                           arithmetic(*ap->arithmetic, a.code, false)) {
                    a.kind = ArgCode::Kind::Arithmetic;
                } else {
                    a.kind = ArgCode::Kind::Other;
                    body_.closed = false;
                }
            }
            c.args.push_back(std::move(a));
        }
        // A call of a procedure of any other form than one closed line may run anything.
        if (const std::shared_ptr<const CompiledBody> called = compiledProcedureBody(e_, *e_.procedureOf(p));
            !called || called->parameterOf.empty())
            body_.closed = false;
        body_.calls.push_back(std::move(c));
        return int(body_.calls.size()) - 1;
    }

    // "X＝arithmetic" or "X＝number" to a plain variable.
    bool assignment(const StatementPlan& plan, Op& op) {
        if (!plan.target.plain || plan.setting || plan.propertyTarget) return false;
        const ExprPlan* value = expr(plan.record.arg1);
        op.target = &plan.target;
        op.targetName = &plan.record.verb;
        op.targetSlot = slot(plan.target);
        if (value->kind == ExprPlan::Kind::Literal && value->plainNumber) {
            op.kind = Op::Kind::AssignText;
            op.text = value->literal;
            return true;
        }
        // "X＝X＆text" with the text written: the text grows where it is (as the walk's appendInPlace).
        if (value->kind == ExprPlan::Kind::Concat && value->parts.size() == 2 &&
            appendsToItself(e_, *value, *op.target) && isWrittenText(concatPart(e_, *value, 1))) {
            op.kind = Op::Kind::AppendText;
            op.text = concatPart(e_, *value, 1).literal;
            return true;
        }
        if (value->kind != ExprPlan::Kind::Arithmetic || value->embeds) return false;
        if (!arithmetic(*value->arithmetic, op.value, false)) {
            op.value.steps.clear();
            return false;
        }
        op.kind = Op::Kind::Assign;
        const std::vector<NumStep>& steps = op.value.steps;
        op.updatesTarget = steps.size() == 3 && steps[0].kind == NumStep::Kind::Variable &&
                           steps[0].plan->ref.key == op.target->key &&
                           (steps[1].kind == NumStep::Kind::Number || steps[1].kind == NumStep::Kind::Variable) &&
                           steps[2].kind == NumStep::Kind::Operator;
        if (op.updatesTarget) {
            op.updateOp = steps[2].op;
            op.sums = op.updateOp == '+' || op.updateOp == '-';
            if (steps[1].kind == NumStep::Kind::Variable) {
                op.rightSlot = steps[1].slot;
                op.rightRef = &steps[1].plan->ref;
            } else {
                op.rightNumber = steps[1].number;
                op.rightExact = exactWhole(op.rightNumber);
            }
        }
        return true;
    }

    bool side(const QString& text, Side& s) {
        const ExprPlan* p = expr(text);
        s.plan = p;
        if (p->kind == ExprPlan::Kind::Literal && p->plainNumber) {
            s.kind = Side::Kind::Number;
            s.number = p->number;
            return true;
        }
        if (plainName(*p)) {
            s.kind = Side::Kind::Variable;
            s.slot = slot(p->ref);
            return true;
        }
        if (p->kind == ExprPlan::Kind::Arithmetic && !p->embeds) {
            s.kind = Side::Kind::Arithmetic;
            return arithmetic(*p->arithmetic, s.code, true);
        }
        return false;
    }

    void condition(const std::shared_ptr<const IfPlan>& ifs, CondCode& c) {
        keep(ifs);
        c.ifs = ifs.get();
        // A condition that is not a comparison of two sides at hand may run anything.
        body_.closed = body_.closed && ifs->groups.isEmpty();
        if (!ifs->groups.isEmpty()) return;
        const std::shared_ptr<const ConditionPlan> cp = conditionPlanOf(e_, ifs->kind, ifs->condition);
        keep(cp);
        if (cp->malformed || cp->isTest || cp->kind < 0 || cp->kind > 5) {
            body_.closed = false;
            return;
        }
        c.kind = cp->kind;
        c.atHand = side(cp->subjectText, c.left) && side(cp->rightText, c.right);
        if (!c.atHand) body_.closed = false;
        const std::vector<NumStep>& steps = c.left.code.steps;
        c.variableOpNumber = c.atHand && c.left.kind == Side::Kind::Arithmetic && c.right.kind == Side::Kind::Number &&
                             steps.size() == 3 && steps[0].kind == NumStep::Kind::Variable &&
                             steps[1].kind == NumStep::Kind::Number && steps[2].kind == NumStep::Kind::Operator;
        if (c.variableOpNumber) {
            const double k = steps[1].number;
            c.variable = &steps[0].plan->ref;
            c.slot = steps[0].slot;
            c.op = steps[2].op;
            c.number = k;
            if (c.op == '%' && k != 0 && std::fabs(k) < 9e15 && double(static_cast<long long>(k)) == k)
                c.divisor = static_cast<long long>(k);
        }
    }

    // A もし line that opens a block with a plan of its own, the block inside [.., end).
    bool block(const StatementPlan& plan, int here, int end, Op& op, int* after) {
        // Blocks of one body nested past a bounded depth are walked: the walk checks
        // the stack at each block, the compiled form (run by recursion too) does not.
        if (nesting_ >= kMostNesting || e_.stackExhausted()) return false;
        struct Level {
            int& n;
            explicit Level(int& n) : n(++n) {}
            ~Level() { --n; }
        } level(nesting_);
        const std::shared_ptr<const IfPlan> ifs = ifPlanOf(e_, plan.record.arg1);
        if (ifs->error || !ifs->thenPart.isEmpty() || !ifs->elsePart.isEmpty()) return false;
        int depth = 0;
        const std::shared_ptr<const BlockPlan> bp = blockPlanOf(e_, here, &depth);
        if (!bp) return false;
        *after = bp->after;
        if (bp->labels || bp->after > end || bp->end >= end) return false;
        auto code = std::make_unique<BlockCode>();
        code->plan = *bp;
        code->depth = depth;
        code->first = here + 1;
        condition(ifs, code->cond);
        lines(here + 1, bp->firstStop, code->thenOps);
        for (const BlockPlan::Branch& b : bp->branches) {
            BranchCode branch;
            if (b.ifs) condition(b.ifs, branch.cond);
            lines(b.line + 1, b.stop, branch.ops);
            code->branches.push_back(std::move(branch));
        }
        op.kind = Op::Kind::Block;
        op.last = bp->after - 1;
        op.block = std::move(code);
        return true;
    }

    static constexpr int kMostNesting = 500;
    VKS& e_;
    CompiledBody& body_;
    int nesting_ = 0;  // blocks being built, one inside the other
};

// ------------------------------------------------------------ running

// Postfix arithmetic whose operands `operand(step, &value)` gives (false: one is not
// at hand, and neither is the whole).
template <typename Operand>
[[gnu::always_inline]] inline bool postfix(const NumCode& code, double* out, Operand&& operand) {
    double stack[16];
    size_t depth = 0;
    for (const NumStep& s : code.steps) {
        if (s.kind == NumStep::Kind::Operator) {
            const double right = stack[--depth];
            stack[depth - 1] = applyOperator(s.op, stack[depth - 1], right);
            continue;
        }
        if (!operand(s, &stack[depth])) return false;
        ++depth;
    }
    *out = stack[0];
    return true;
}

// An operand of the line of a procedure of one closed line (CompiledBody::parameterOf):
// a written number, or a parameter as it would hold argument i (storeHandedOn).
[[gnu::always_inline]] inline double closedOperand(const NumStep& s, const CompiledBody& body, const Value* args,
                                                   size_t count) {
    if (s.kind == NumStep::Kind::Number) return s.number;
    const size_t i = size_t(body.parameterOf[size_t(s.slot)]);
    if (Q_UNLIKELY(i >= count)) return Value().number();
    double n;
    return args[i].exactNumber(&n) ? n : args[i].number();
}

[[gnu::noinline]] double closedValueLonger(const CompiledBody& body, const Value* args, size_t count) {
    double value = 0;
    postfix(body.ops.front().value, &value, [&](const NumStep& s, double* v) {
        *v = closedOperand(s, body, args, count);
        return true;
    });
    return value;
}

// The value of that line for the arguments of a call.
[[gnu::always_inline]] inline double closedProcedureValue(const CompiledBody& body, const Value* args, size_t count) {
    const std::vector<NumStep>& steps = body.ops.front().value.steps;
    if (steps.size() != 3) return closedValueLonger(body, args, count);
    return applyOperator(steps[2].op, closedOperand(steps[0], body, args, count), closedOperand(steps[1], body, args, count));
}

// closedValueCall for a procedure of one closed line.
[[gnu::noinline]] bool closedLineCall(VKS& e, const ExprPlan& p, const CompiledBody& body, const Value* args,
                                      size_t count, double* value, bool* removed) {
    if (!p.ref.plain) return false;
    // While a debugger watches it sees the body run; a call that would be refused
    // is refused by the procedure runner.
    if (Q_UNLIKELY(RunHooks::observer != nullptr) || e.control().abort) return false;
    // A variable of the caller of the own name holds the arguments afterwards and
    // is what the call gives: the procedure runs.
    Variable* own = e.findVariable(p.ref);
    if ((own && own != p.ref.global) || e.stackExhausted()) return false;
    *value = closedProcedureValue(body, args, count);
    if (!p.args.isEmpty()) argumentsAreResult(e, p);
    // The program's variable of the own name held the arguments, then the value,
    // and is removed (as findVariable has just found it).
    if (removed) *removed = own != nullptr;
    if (own) VariableStore::drop(*own);
    return true;
}

// The body of the procedure a value NAME（ARGS） calls, when it is one closed line.
[[gnu::always_inline]] inline const CompiledBody* closedLineOf(VKS& e, const ExprPlan& p) {
    const Procedure* called = e.procedureOf(p);
    return called && called->compiled && !called->compiled->parameterOf.empty() ? called->compiled.get() : nullptr;
}

class Runner {
public:
    Runner(VKS& e, const CompiledBody& body) : e_(e), body_(body) {}

    // Reads and writes the body's variables where `found` holds them (the
    // variables of a closed body, all there), until something else may run.
    void use(BodyVariables* found) {
        found_ = found;
        vars_ = found->found.data();
    }

    // The top of a body: a line that ends otherwise than with the next line hands
    // the rest to the walk.
    [[gnu::always_inline]] CompiledEnd top(const std::vector<Op>& ops) {
        CompiledEnd end;
        countLines();
        pass(ops, &end);
        return end;
    }

    // Passes of a counted loop whose counter is the variable found with the body's
    // (runCountedPasses), while the body uses the variables found.
    bool counted(const std::vector<Op>& ops, double end, bool down, EventPump& pump, CompiledEnd* last) {
        Variable& counter = *found_->counter;
        countLines();
        while (true) {
            if (!pass(ops, last) || !vars_) return false;
            double value;
            if (!counter.exactNumber(&value) || !pump.quiet()) return false;
            // One step from an exact number stays exact below the bound.
            const double next = down ? value - 1 : value + 1;
            if (!(exactWholeSum(next) && counter.replaceExact(next))) counter.setNumber(next);
            if (down ? value <= end : value >= end) return true;
        }
    }

private:
    // The line counter of the context the body runs in (a procedure's or the
    // program's): a call made by the body leaves it as it found it, unless the
    // run is ending, and then the body hands over at once.
    void countLines() { line_ = &e_.contextCounter(); }

    // One run of the lines; false when a line handed the rest to the walk (`end` says where).
    [[gnu::always_inline]] bool pass(const std::vector<Op>& ops, CompiledEnd* end) {
        for (const Op& op : ops) {
            *line_ = op.line;
            const Completion c = run(op);
            if (Q_UNLIKELY(!c.normal() || e_.stopping())) {
                if (continuesAfter(op, c)) continue;
                release();
                *end = {true, op.line, e_.stopping() ? Completion::stop() : c};
                return false;
            }
        }
        return true;
    }

    // The variable of a name of the body: where it was found for this pass, or
    // looked up now.
    [[gnu::always_inline]] Variable* variable(const NameRef& ref, int slot) {
        return vars_ ? vars_[slot] : e_.findVariable(ref);
    }

    // Something that may run anything comes next: the variables are looked up
    // again from here on, and found again for the next pass.
    void release() {
        if (!vars_) return;
        vars_ = nullptr;
        found_->ready = false;
    }

    // A line that jumped just past the lines it covers: the next op is where the
    // walk would go on.
    bool continuesAfter(const Op& op, const Completion& c) const {
        return c.flow == Flow::Jump && c.line == op.last && !e_.stopping();
    }

    [[gnu::always_inline]] Completion run(const Op& op) {
        switch (op.kind) {
        case Op::Kind::Assign: {
            if (op.updatesTarget && update(op)) return {};
            double value = 0;
            evaluate(op.value, &value, false);
            Variable* v = variable(*op.target, op.targetSlot);
            (v ? *v : e_.variableSlot(*op.target, *op.targetName)).setNumber(value);
            return {};
        }
        case Op::Kind::AssignText:
            if (vars_) vars_[op.targetSlot]->setText(op.text);
            else e_.variableSlot(*op.target, *op.targetName).setText(op.text);
            return {};
        case Op::Kind::AppendText:
            if (Variable* v = variable(*op.target, op.targetSlot)) {
                v->appendText(op.text);
                return {};
            }
            release();
            return e_.runLine(op.line);  // no such variable yet: the walk makes it
        case Op::Kind::Block:
            return block(*op.block);
        case Op::Kind::Line:
            release();
            return e_.runLine(op.line);
        }
        return {};
    }

    // "X＝X op Y" where X and Y (when a name) are variables: X is read and
    // written where it lies. False (nothing done) when either is missing.
    [[gnu::always_inline]] bool update(const Op& op) {
        Variable* x = variable(*op.target, op.targetSlot);
        if (!x) return false;
        double left, right;
        bool exact;
        if (op.rightSlot < 0) {
            right = op.rightNumber;
            exact = op.rightExact;
        } else if (const Variable* v = variable(*op.rightRef, op.rightSlot)) {
            exact = v->exactNumber(&right);
            if (!exact) right = v->number();
        } else {
            return false;
        }
        if (!x->exactNumber(&left)) {
            left = x->number();
            exact = false;
        }
        // A sum or difference of exact numbers: finite, and exact below the bound,
        // then put in place of the number the variable holds.
        if (exact && op.sums) {
            const double r = op.updateOp == '+' ? left + right : left - right;
            if (!(exactWholeSum(r) && x->replaceExact(r))) x->setNumber(r);
            return true;
        }
        x->setNumber(applyOperator(op.updateOp, left, right));
        return true;
    }

    // The number of a value, at once when it holds an exact one.
    [[gnu::always_inline]] static double number(const Value& v) {
        double n;
        return v.exactNumber(&n) ? n : v.number();
    }

    // ---- blocks, as the block walk runs them

    // A block whose branch ran to its end hands on the next line: the line after
    // the block, where the walk would go on (blockDone).
    [[gnu::noinline]] Completion block(const BlockCode& b) {
        const bool result = decide(b.cond);
        if (e_.stopping()) return Completion::stop();
        const int chosen = chooseBranch(e_, b.plan, result, [&](size_t k) { return decide(b.branches[k].cond); });
        if (chosen == kStopped) return Completion::stop();
        if (chosen == int(b.branches.size())) return {};
        const std::vector<Op>& ops = chosen == kThenBranch ? b.thenOps : b.branches[size_t(chosen)].ops;
        return branch(b, ops, branchLines(b.plan, b.first, chosen));
    }

    // The lines of a branch; what they hand on goes on as the block walk's branch takes it.
    Completion branch(const BlockCode& b, const std::vector<Op>& ops, BranchLines lines) {
        for (const Op& op : ops) {
            *line_ = op.line;
            const Completion c = run(op);
            if (Q_UNLIKELY(!c.normal() || e_.stopping())) {
                if (continuesAfter(op, c)) continue;
                if (e_.stopping()) return Completion::stop();
                return branchEnded(e_, b.plan, b.depth, lines, handedUp(c, op.line));
            }
        }
        return {};
    }

    [[gnu::always_inline]] bool side(const Side& s, double* value) {
        switch (s.kind) {
        case Side::Kind::Number:
            *value = s.number;
            return true;
        case Side::Kind::Variable:
            if (const Variable* v = variable(s.plan->ref, s.slot)) return v->exactNumber(value);
            return false;
        case Side::Kind::Arithmetic:
            if (!evaluate(s.code, value, true) || !exactWhole(*value)) return false;
            if (*value == 0) *value = 0;
            return true;
        }
        return false;
    }

    // Whether a もし or 他でもし condition holds, "でないなら" applied.
    [[gnu::always_inline]] bool decide(const CondCode& c) {
        bool r;
        double a, b;
        bool atHand;
        if (c.variableOpNumber) {
            const Variable* v = variable(*c.variable, c.slot);
            atHand = v != nullptr;
            if (atHand) {
                double x;
                // The remainder of an exact whole number by a whole number (Ｉ％3), the
                // usual case, at once: a whole number no larger than x, never a negative zero.
                if (c.divisor != 0 && v->exactNumber(&x)) {
                    a = double(static_cast<long long>(x) % c.divisor);
                } else {
                    x = number(*v);
                    // x is cast only where it fits.
                    const bool fits = std::fabs(x) < 9e15;
                    const long long whole = fits ? static_cast<long long>(x) : 0;
                    if (c.divisor != 0 && fits && double(whole) == x) a = double(whole % c.divisor);
                    else a = applyOperator(c.op, x, c.number);
                    atHand = exactWhole(a);
                    if (a == 0) a = 0;
                }
                b = c.right.number;
            }
        } else {
            atHand = c.atHand && side(c.left, &a) && side(c.right, &b);
        }
        if (atHand) {
            switch (c.kind) {
            case 0: r = a == b; break;
            case 1: r = a != b; break;
            case 2: r = a > b; break;
            case 3: r = a < b; break;
            case 4: r = a >= b; break;
            default: r = a <= b; break;
            }
        } else {
            release();
            r = decideIfPlan(e_, *c.ifs);
        }
        return c.ifs->otherwise ? !r : r;
    }

    // ---- values

    [[gnu::always_inline]] bool operand(const NumStep& s, double* value, bool atHand) {
        if (s.kind == NumStep::Kind::Number) {
            *value = s.number;
            return true;
        }
        if (s.kind == NumStep::Kind::Variable) {
            if (const Variable* v = variable(s.plan->ref, s.slot)) {
                *value = number(*v);
                return true;
            }
            if (atHand) return false;
        }
        *value = otherOperand(s);
        return true;
    }

    // An operand that runs something: a call, or a name that is no variable.
    [[gnu::noinline]] double otherOperand(const NumStep& s) {
        if (s.kind == NumStep::Kind::Call) return call(body_.calls[size_t(s.call)]);
        release();
        return e_.evalPlanNumber(*s.plan);
    }

    // A procedure called as a value, when it is called directly (directCallOf);
    // otherwise the value is evaluated as written. The variables found hold while
    // the call only gives the value of a procedure of one closed line.
    double call(const CallCode& c) {
        const ExprPlan& p = *c.plan;
        if (!directCallOf(e_, p)) {
            release();
            return e_.evalPlanValue(p).number();
        }
        if (c.args.size() == 1) {
            const Value a = argument(c.args.front());
            return callWith(p, &a, 1);
        }
        QVarLengthArray<Value, 4> args;
        for (const ArgCode& a : c.args) args.append(argument(a));
        return callWith(p, args.data(), size_t(args.size()));
    }
    [[gnu::always_inline]] double callWith(const ExprPlan& p, const Value* args, size_t count) {
        double value;
        bool removed = false;
        if (const CompiledBody* line = closedLineOf(e_, p); line && closedLineCall(e_, p, *line, args, count, &value, &removed)) {
            // The program's variable of the procedure's name, removed, may be one of the body's.
            if (removed) release();
            return value;
        }
        if (vars_) ++found_->callsRun;
        release();
        return e_.callProcedureValue(p, args, count).number();
    }

    [[gnu::always_inline]] bool evaluate(const NumCode& code, double* out, bool atHand) {
        const std::vector<NumStep>& steps = code.steps;
        if (steps.size() == 3 && steps[2].kind == NumStep::Kind::Operator) {
            double a, b;
            if (!operand(steps[0], &a, atHand) || !operand(steps[1], &b, atHand)) return false;
            *out = applyOperator(steps[2].op, a, b);
            return true;
        }
        return evaluateLonger(code, out, atHand);
    }

    [[gnu::noinline]] bool evaluateLonger(const NumCode& code, double* out, bool atHand) {
        return postfix(code, out, [&](const NumStep& s, double* value) { return operand(s, value, atHand); });
    }

    [[gnu::always_inline]] Value argument(const ArgCode& a) {
        switch (a.kind) {
        case ArgCode::Kind::Empty:
            return Value();
        case ArgCode::Kind::Arithmetic: {
            double v = 0;
            evaluate(a.code, &v, false);
            return numberValue(v);
        }
        case ArgCode::Kind::Name:
            if (const Variable* v = variable(a.plan->ref, a.slot)) return handedOn(*v);
            break;
        case ArgCode::Kind::Other:
            break;
        }
        release();
        return argumentOf(e_, *a.plan);
    }

    VKS& e_;
    const CompiledBody& body_;
    int* line_ = nullptr;  // the line counter the body's lines are counted in (top)
    BodyVariables* found_ = nullptr;
    Variable* const* vars_ = nullptr;  // null: every name is looked up where it is used
};

// Finds every variable of a closed body; false when one is missing (the body then
// looks them up as it runs, and they are tried again a few times).
bool findVariables(VKS& e, const CompiledBody& body, BodyVariables& v) {
    v.found.resize(body.names.size());
    for (size_t i = 0; i < body.names.size(); ++i) {
        v.found[i] = e.findVariable(*body.names[i]);
        if (!v.found[i]) {
            ++v.misses;
            return false;
        }
    }
    v.counter = v.counterRef ? e.findVariable(*v.counterRef) : nullptr;
    if (v.counterRef && !v.counter) {
        ++v.misses;
        return false;
    }
    v.ready = true;
    return true;
}

// The variables of a closed body, found now unless they are: false when they are
// missing or not worth finding (tried too often).
[[gnu::always_inline]] inline bool variablesFound(VKS& e, const CompiledBody& body, BodyVariables& v) {
    if (v.ready) return true;
    if (v.misses >= BodyVariables::kMostMisses || v.callsRun >= BodyVariables::kMostCallsRun) return false;
    return findVariables(e, body, v);
}

CompiledBodies& bodies(VKS& e) {
    CompiledBodies& b = *e.plans().bodies;
    const size_t lines = size_t(e.programLines.size());
    if (b.generation != e.procedureGeneration || b.loops.size() != lines) {
        if (b.running > 0) {
            for (const std::vector<CompiledBodies::Entry>* list : {&b.loops, &b.procedures}) {
                for (const CompiledBodies::Entry& entry : *list) {
                    if (entry.body) b.retired.push_back(entry.body);
                }
            }
        }
        b.generation = e.procedureGeneration;
        b.loops.assign(lines, {});
        b.procedures.assign(lines, {});
    }
    return b;
}

std::shared_ptr<CompiledBody> build(VKS& e, int first, int end) {
    auto body = std::make_shared<CompiledBody>();
    Builder builder(e, *body);
    builder.lines(first, end, body->ops);
    return body;
}

}  // namespace

std::shared_ptr<const CompiledBody> compiledLoopBody(VKS& e, int first, int end) {
    if (e.control().plainWalk || e.usesHostForm || first < 0) return nullptr;
    CompiledBodies& b = bodies(e);
    if (size_t(first) >= b.loops.size()) return nullptr;
    CompiledBodies::Entry& entry = b.loops[size_t(first)];
    if (!entry.tried || entry.end != end) {
        entry.tried = true;
        entry.end = end;
        entry.body = build(e, first, end);
    }
    return entry.body;
}

namespace {

// Whether a procedure's body is one line "NAME＝arithmetic" giving its own name a
// value from written numbers and its parameters alone; then notes which parameter
// each name of the body is (CompiledBody::parameterOf).
void findParameterValue(CompiledBody& body, const Procedure& called) {
    if (body.ops.size() != 1 || !body.closed) return;
    const Op& op = body.ops.front();
    const QString own = foldKey(called.name);
    if (op.kind != Op::Kind::Assign || op.target->key != own) return;
    std::vector<int> parameterOf(body.names.size(), -1);
    for (qsizetype i = 0; i < called.paramList.size(); ++i) {
        const ProcedureParam& param = called.paramList[i];
        // A parameter that cannot be read is reported at each call; one that is
        // the own name takes the value in place of it.
        if (!param.valid || param.ref->key == own) return;
        for (size_t k = 0; k < body.names.size(); ++k) {
            if (body.names[k]->key != param.ref->key) continue;
            if (parameterOf[k] >= 0) return;  // the same name twice
            parameterOf[k] = int(i);
        }
    }
    for (const NumStep& s : op.value.steps) {
        const bool known = s.kind == NumStep::Kind::Variable
                               ? parameterOf[size_t(s.slot)] >= 0
                               : s.kind == NumStep::Kind::Number || s.kind == NumStep::Kind::Operator;
        if (!known) return;
    }
    body.parameterOf = std::move(parameterOf);
}

}  // namespace

std::shared_ptr<const CompiledBody> compiledProcedureBody(VKS& e, const Procedure& called) {
    const int first = called.firstLine;
    if (e.control().plainWalk || e.usesHostForm || first < 0) return nullptr;
    CompiledBodies& b = bodies(e);
    if (size_t(first) >= b.procedures.size()) return nullptr;
    CompiledBodies::Entry& entry = b.procedures[size_t(first)];
    if (!entry.tried) {
        entry.tried = true;
        // The body ends at its "終わり"; a procedure without one is walked.
        const int last = int(e.programLines.size()) - 1;
        for (int i = first; i <= last; ++i) {
            const QString line = trimLine(std::as_const(e.programLines)[i]);
            if (line == u"終わり") {
                entry.end = i;
                std::shared_ptr<CompiledBody> body = build(e, first, i);
                findParameterValue(*body, called);
                entry.body = std::move(body);
                break;
            }
            if (line.startsWith(u"手順は")) break;
        }
    }
    return entry.body;
}

CompiledEnd runCompiledBody(VKS& e, const CompiledBody& body, BodyVariables* variables) {
    Runner runner(e, body);
    if (variables && body.closed && variablesFound(e, body, *variables)) runner.use(variables);
    return runner.top(body.ops);
}

namespace {

[[gnu::noinline]] bool countedPasses(VKS& e, const CompiledBody& body, BodyVariables& variables, double end,
                                     bool down, EventPump& pump, CompiledEnd* last) {
    Runner runner(e, body);
    runner.use(&variables);
    return runner.counted(body.ops, end, down, pump, last);
}

}  // namespace

bool isClosed(const CompiledBody& body) { return body.closed; }

bool closedValueCall(VKS& e, const ExprPlan& p, const Value* args, size_t count, double* value) {
    const CompiledBody* line = closedLineOf(e, p);
    return line && closedLineCall(e, p, *line, args, count, value, nullptr);
}

bool runCountedPasses(VKS& e, const CompiledBody& body, BodyVariables& variables, double end, bool down,
                      EventPump& pump, CompiledEnd* last) {
    if (body.closed && variablesFound(e, body, variables))
        return countedPasses(e, body, variables, end, down, pump, last);
    *last = runCompiledBody(e, body);
    return false;
}


}  // namespace vks
