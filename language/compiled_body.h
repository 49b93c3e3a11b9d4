// Loop and procedure bodies in compiled form: assignments of arithmetic and
// もし blocks deciding comparisons of numbers run from a tree built once per
// body, without reading the statement again or walking the lines. Every other
// line runs as the line walk runs it; a line that leaves a jump, a request to
// leave or a stop hands the rest of the body back to the walk at that line,
// with the line's completion.
#pragma once
#include <QtGlobal>
#include <memory>
#include <vector>

#include "engine/vks.h"

namespace vks {

struct CompiledBody;

// Where a compiled run of a body ended.
struct CompiledEnd {
    bool handover = false;  // false: every line ran
    int line = -1;          // handover: the line that ran last; the walk goes on after it
    Completion completion;  // handover: how that line ended
};

// Compiled bodies, by the index of their first line, until the program's lines change.
struct CompiledBodies {
    struct Entry {
        bool tried = false;
        int end = -1;
        std::shared_ptr<const CompiledBody> body;  // null: the lines are walked
    };
    quint64 generation = ~quint64(0);
    std::vector<Entry> loops, procedures;
    // Bodies replaced while a body held by a plain pointer runs (RunningBody),
    // kept until none does.
    std::vector<std::shared_ptr<const CompiledBody>> retired;
    int running = 0;
    // For each line, where a block loop whose body starts there ends (findLoopEnd),
    // found for all lines at once, until the program's lines change.
    quint64 loopEndsGeneration = ~quint64(0);
    std::vector<int> loopEnds, loopStops;
};

// The body of a block loop whose lines are [first, end), compiled; null when it
// is better walked.
std::shared_ptr<const CompiledBody> compiledLoopBody(VKS& e, int first, int end);
// The body of a procedure, its lines up to its "終わり"; null when it is better walked.
std::shared_ptr<const CompiledBody> compiledProcedureBody(VKS& e, const Procedure& called);
// A value call NAME（ARGS） of a procedure whose body is one line giving its own
// name the value of arithmetic on written numbers and its parameters ("二倍は　Ｘ×2"),
// made without running the body, which runs nothing else: `value` is what the
// call gives, and the call leaves behind what running it would (the arguments'
// text is それ, the own name is removed). False, and nothing done, where the
// procedure must run (VKS::callProcedureValue): a body of another form, a
// variable of the caller of the own name, a debugger watching, a refused call.
bool closedValueCall(VKS& e, const ExprPlan& p, const Value* args, size_t count, double* value);
// The variables of a closed body (one that only reads and writes its variables),
// found once for many passes of one loop instead of at every use. They hold until
// something else may have run: the body hands a line to the walk, decides a
// condition the general way or calls a procedure that runs its lines (the body
// drops them itself), or the loop lets window
// messages through (the loop calls forget()).
struct BodyVariables {
    static constexpr int kMostMisses = 4;  // tries while some name has no variable
    // Tries while the body's calls of procedures that run their lines (and let the
    // variables go) are few.
    static constexpr int kMostCallsRun = 16;
    std::vector<Variable*> found;  // by the body's names
    bool ready = false;
    int misses = 0;
    int callsRun = 0;  // calls that ran a procedure's lines
    const NameRef* counterRef = nullptr;  // a loop counter, found with the body's names
    Variable* counter = nullptr;
    void forget() { ready = false; }
};

// Runs a body once, as the line walk would; `variables` (may be null) keeps the
// variables of a closed body between passes.
CompiledEnd runCompiledBody(VKS& e, const CompiledBody& body, BodyVariables* variables = nullptr);

// Whether a body only reads and writes its variables (BodyVariables).
bool isClosed(const CompiledBody& body);

class EventPump;
// The passes of a counted loop whose counter is variables.counterRef: runs one
// pass as runCompiledBody does, then, while the body is closed, its variables
// hold, the counter holds an exact number and the pump has nothing to do
// (EventPump::quiet), steps the counter by one towards `end` (downwards when
// `down`) and runs the next pass. True when a step reached the end: the loop is
// done. False: `last` is how the last pass ended, before its step; the caller
// goes on with it as after runCompiledBody.
bool runCountedPasses(VKS& e, const CompiledBody& body, BodyVariables& variables, double end, bool down,
                      EventPump& pump, CompiledEnd* last);


// While it lives, bodies replaced in the cache are kept: a body held by a plain
// pointer may run.
class RunningBody {
public:
    explicit RunningBody(VKS& e) : bodies_(*e.plans().bodies) { ++bodies_.running; }
    ~RunningBody() {
        if (--bodies_.running == 0 && !bodies_.retired.empty()) bodies_.retired.clear();
    }
    RunningBody(const RunningBody&) = delete;
    RunningBody& operator=(const RunningBody&) = delete;

private:
    CompiledBodies& bodies_;
};

}  // namespace vks
