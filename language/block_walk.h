// The block form of もし as other parts of the engine drive it: the plans of a
// block's branches and the walk that runs them.
#pragma once
#include <QString>
#include <memory>
#include <vector>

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

// Whether a block's lines stop running: a stop, or a request to leave the
// procedure, the loop or the block itself. The walk then finds the block's end.
inline bool blockWalkEnds(const VKS& e) {
    return e.stopping() || e.leaveProcedureFlag || e.leaveLoopFlag || e.leaveBlockFlag;
}

// The plan of a もし statement's text (its argument).
std::shared_ptr<const IfPlan> ifPlanOf(VKS& e, const QString& arg);
// Whether the condition of `plan` holds (before "でないなら" turns it round).
bool decideIfPlan(VKS& e, const IfPlan& plan);
// The plan of one condition, as decideIfPlan reads it (kind: the comparison word's).
std::shared_ptr<const ConditionPlan> conditionPlanOf(VKS& e, int kind, const QString& text);
// The block opened by the もし line `here`, with its depth; null when the block
// takes the line walk (no end of its own, an error in a branch line...).
std::shared_ptr<const BlockPlan> blockPlanOf(VKS& e, int here, int* depth);
// The line walk of a block from `start`, as the もし statement runs it.
void walkBlock(VKS& e, bool result, int first, int depth, int start);
// Runs lines [from, stop) of a branch of `block` and goes on after the block.
void runBlockBranch(VKS& e, const BlockPlan& block, int walkFirst, int depth, int from, int stop);

}  // namespace vks
