// How a line, a statement or a walk of lines ended: what the walk that ran it
// does next. Every line runner returns one; control flow needs no shared flags.
#pragma once

namespace vks {

enum class Flow : unsigned char {
    Normal,          // go on with the next line (or after `line`, when set)
    Jump,            // go on after `line` (a label, or the last line of a block, loop or switch)
    LeaveLoop,       // 抜ける 繰り返しから: the innermost loop ends
    LeaveBlock,      // 抜ける もしから: the innermost もし block ends
    LeaveProcedure,  // 抜ける: the running procedure ends
    Stop,            // the run (or the nested program) is ending
};

struct Completion {
    Flow flow = Flow::Normal;
    // Jump: the line after which the walk goes on. A leave: the last line the
    // statement that handed it on covered (-1: its own line), so that a walk
    // that has nothing to leave goes on after it. A walk that reached its end
    // (Normal): the line where it stopped.
    int line = -1;

    bool normal() const { return flow == Flow::Normal; }
    bool leaves() const { return flow >= Flow::LeaveLoop && flow <= Flow::LeaveProcedure; }
    static Completion jumpAfter(int line) { return {Flow::Jump, line}; }
    static Completion stop() { return {Flow::Stop, -1}; }
};

}  // namespace vks
