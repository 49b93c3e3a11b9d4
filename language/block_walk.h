// The block form of もし as other parts of the engine drive it: the plans of a
// block's branches and the walk that runs them.
#pragma once
#include <QString>
#include <memory>
#include <vector>

#include "engine/vks.h"
#include "language/completion.h"
#include "language/plans.h"

namespace vks {

class VKS;

// A block's branch lines after its もし line, in order, each with what decides
// it, and the line of its もし終わり. Only blocks whose branches all decide in
// the block form and that end properly get one; others take the line walk.
struct BlockPlan {
    struct Branch {
        int line = -1;                      // the 他でもし or 他なら line
        std::shared_ptr<const IfPlan> ifs;  // 他でもし: its condition; null for 他なら
        int walkFirst = -1;                 // where the walk that reaches this branch began
        int stop = -1;                      // the next branch line or the もし終わり line
    };
    std::vector<Branch> branches;
    int end = -1;        // the もし終わり line
    int after = -1;      // the line the program goes on at once the block is done
    int firstStop = -1;  // where the lines of the もし branch stop
    bool labels = false; // some line of the block is a label
};

// Once a block's もし condition decided `result`: the branch that runs, as
// kThenBranch (the lines after もし), k (branches[k]) or branches.size() (none);
// kStopped when the run stops meanwhile. decide(k) decides the condition of
// branch k (a 他でもし), "でないなら" applied, with the counter on its line.
inline constexpr int kThenBranch = -1, kStopped = -2;
template <class Decide>
int chooseBranch(VKS& e, const BlockPlan& block, bool result, Decide&& decide) {
    if (result) return kThenBranch;
    const size_t count = block.branches.size();
    for (size_t k = 0; k < count; ++k) {
        if (e.stopping()) return kStopped;
        const BlockPlan::Branch& b = block.branches[k];
        if (!b.ifs) return int(k);
        e.contextCounter() = b.line;
        if (decide(k)) return int(k);
    }
    return e.stopping() ? kStopped : int(count);
}

// The lines of a chosen branch: [from, stop), and where a walk that reaches
// them begins (the line after もし or after the 他でもし that holds).
struct BranchLines {
    int walkFirst = 0;
    int from = 0;
    int stop = 0;
};
inline BranchLines branchLines(const BlockPlan& block, int first, int chosen) {
    if (chosen == kThenBranch) return {first, first, block.firstStop};
    const BlockPlan::Branch& b = block.branches[size_t(chosen)];
    return {b.ifs ? b.line + 1 : b.walkFirst, b.line + 1, b.stop};
}

// A block whose branch ran to its end: the walk goes on after the block.
inline Completion blockDone(const BlockPlan& block) { return Completion::jumpAfter(block.after - 1); }

// The plan of a もし statement's text (its argument).
std::shared_ptr<const IfPlan> ifPlanOf(VKS& e, const QString& arg);
// Whether the condition of `plan` holds (before "でないなら" turns it round).
bool decideIfPlan(VKS& e, const IfPlan& plan);
// The plan of one condition, as decideIfPlan reads it (kind: the comparison word's).
std::shared_ptr<const ConditionPlan> conditionPlanOf(VKS& e, int kind, const QString& text);
// The block opened by the もし line `here`, with its depth; null when the block
// takes the line walk (no end of its own, an error in a branch line...).
std::shared_ptr<const BlockPlan> blockPlanOf(VKS& e, int here, int* depth);
// Runs the lines of a chosen branch and goes on after the block.
Completion runBranch(VKS& e, const BlockPlan& block, int depth, BranchLines lines);
// What a branch hands on once the line that ran last in it ended with `c`:
// after the block when its lines ran to their end (Normal), a jump within the
// block goes on there, a leave ends the block (taking a 抜ける もし).
Completion branchEnded(VKS& e, const BlockPlan& block, int depth, BranchLines lines, Completion c);

}  // namespace vks
