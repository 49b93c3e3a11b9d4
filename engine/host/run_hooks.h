// What the engine tells an attached debugger while it runs: each line a line
// walk is about to run, each procedure body entered and left, each program run
// nested (実行, 日本語処理). One observer per process. While none is attached
// nothing is called: each place that would call tests one pointer.
#pragma once
#include <QString>
#include <cstddef>
#include <vector>

namespace vks {

class VKS;
class VariableStore;

class RunObserver {
public:
    virtual ~RunObserver() = default;
    // programLines[index] runs next (the engine's current line is already index).
    virtual void beforeLine(VKS& engine, int index) = 0;
    // The body of the procedure whose first line is `firstLine` starts; the
    // caller's own variables wait in frames[callerSlot] until it ends.
    virtual void procedureEntered(VKS& engine, int firstLine, const std::vector<VariableStore>& frames,
                                  size_t callerSlot) = 0;
    virtual void procedureLeft(VKS& engine) = 0;
    // A program runs nested in the current line; `what` names it (the file 実行
    // runs, or 日本語処理).
    virtual void programEntered(VKS& engine, const QString& what) = 0;
    virtual void programLeft(VKS& engine) = 0;
};

struct RunHooks {
    static inline RunObserver* observer = nullptr;
};

// The calls to the observer, out of line and cold, so that the places that make
// them (the line walk, the procedure runner) stay as small and fast as they were.
// observeLine answers whether the run is to end before the line.
[[gnu::cold, gnu::noinline]] bool observeLine(VKS& engine, int index);
[[gnu::cold, gnu::noinline]] void observeProcedureEntered(VKS& engine, int firstLine,
                                                          const std::vector<VariableStore>& frames, size_t callerSlot);
[[gnu::cold, gnu::noinline]] void observeProcedureLeft(VKS& engine);

}  // namespace vks
