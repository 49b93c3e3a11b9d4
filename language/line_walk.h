// The line walk: the one loop that runs program lines, for the program, a
// procedure's body, a loop's pass, the branches of a もし block and the cases of
// 分岐. Each runs lines as its own rule says of every line (run it, pass over
// it, or end there), and each line hands back a Completion: a jump the walk's
// lines hold goes on after the jump's line; anything else ends the walk and is
// handed up to whoever started it (the loop, block or procedure that takes it).
#pragma once
#include <climits>

#include "engine/host/run_hooks.h"
#include "engine/vks.h"
#include "language/completion.h"

namespace vks {

// The lines a jump may land on and stay in a walk: [low, high].
struct JumpScope {
    int low = INT_MIN;
    int high = INT_MAX;
    bool holds(int line) const { return line >= low && line <= high; }
};

// What a walk's rule says of a line before it runs.
enum class Step : unsigned char { Run, Skip, End };

// Where a walk goes on once line `at` ended with `c`: the next line, or -1 when
// `c` ends the walk.
inline int lineAfter(const Completion& c, int at, JumpScope scope) {
    if (c.flow == Flow::Normal) return at + 1;
    if (c.flow == Flow::Jump) return scope.holds(c.line) ? c.line + 1 : -1;
    return -1;
}

// A completion that ends a walk at line `at`, as the walk hands it up: a leave
// names the last line covered, so that the walk that drops it goes on after it.
inline Completion handedUp(Completion c, int at) {
    if (c.flow != Flow::Jump && c.line < at) c.line = at;
    return c;
}

// Runs the lines from `start`, before `end`, as `rule(i)` says of each. A jump
// within `scope` goes on after the jump's line; any other completion a line
// hands back ends the walk and is returned (handedUp); a stop ends it with
// Flow::Stop. Reaching `end`, or a line the rule ends at: Normal, with that line.
template <class Rule>
[[gnu::always_inline]] inline Completion walkLines(VKS& e, int start, int end, JumpScope scope, Rule&& rule) {
    if (Q_UNLIKELY(e.stopping())) return Completion::stop();
    for (int i = start; i < end;) {
        const Step step = rule(i);
        if (step == Step::Skip) {
            ++i;
            continue;
        }
        if (step == Step::End) return {Flow::Normal, i};
        e.contextCounter() = i;
        // A debugger may hold the run here, and may end it.
        if (Q_UNLIKELY(RunHooks::observer != nullptr) && observeLine(e, i)) return Completion::stop();
        const Completion c = e.runLine(i);
        if (Q_UNLIKELY(e.stopping())) return Completion::stop();
        if (Q_LIKELY(c.flow == Flow::Normal)) {
            ++i;
            continue;
        }
        const int next = lineAfter(c, i, scope);
        if (next < 0) return handedUp(c, i);
        i = next;
    }
    return {Flow::Normal, end};
}

// A line of a body that runs: not empty, not a label.
inline Step bodyLine(const VKS& e, int i) {
    const QString& line = std::as_const(e.programLines)[i];
    return line.isEmpty() || line.back() == u'：' ? Step::Skip : Step::Run;
}

}  // namespace vks
