// The engine's debugger: holds the run at stop lines (by file and line, with an
// optional condition, and the host's stop lines), at a pause request and after
// a step; keeps the stack of procedures and nested programs with the source file
// and line of each; reads the variables of each level and evaluates values while
// the run is held. It watches the engine through the run hooks (run_hooks.h)
// and is the host's debug object (engine_host.h): error reports and 報告 reach
// it as host events.
//
// Everything here runs on the engine's thread. A client (the protocol server,
// a test) is told when the run is held and resumes it by calling one of the
// resume methods before returning from stopped().
#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <vector>

#include "engine/host/engine_host.h"
#include "engine/host/run_hooks.h"

namespace vks {

class VKS;

class DebugClient {
public:
    virtual ~DebugClient() = default;
    // The run is held before a line (reason: entry, breakpoint, step, pause,
    // exception; `text` describes an exception). Returns once resumed.
    virtual void stopped(const QString& reason, const QString& text) = 0;
    // Before every line while the run goes on: a chance to serve requests.
    virtual void poll() {}
    // 報告 and the statement 呼び出し元のX を V (name V).
    virtual void notified(const QString& name, const QString& content) { (void)name, (void)content; }
    // An error report, as its box would read.
    virtual void errorReported(const QString& text) { (void)text; }
};

struct StackFrame {
    enum class Kind { Program, Procedure, Nested };
    Kind kind = Kind::Program;
    QString name;
    QString path;   // the source file; empty when the lines come from no file
    int line = 0;   // 1-based line in that file; 0 before the first line ran
    int index = -1; // the program line
};

struct Breakpoint {
    int line = 0;  // 1-based
    QString condition;
};

class Debugger : public RunObserver, public HostEvents {
public:
    // Attaches to the host's engine as its debug object and watches its runs.
    // Only one debugger watches at a time in a process.
    Debugger(EngineHost& host, DebugClient& client);
    ~Debugger() override;
    Debugger(const Debugger&) = delete;
    Debugger& operator=(const Debugger&) = delete;

    // A run of the main program file starts (call before running it).
    void startRun(const QString& mainPath);
    // Replaces the stop lines of one file; gives the lines they take (a line that
    // runs nothing moves to the next one that runs, in the loaded main program),
    // 0 for a line past the end.
    QList<int> setBreakpoints(const QString& path, const QList<Breakpoint>& breakpoints);
    // Whether error reports hold the run (they are always passed to the client).
    void setStopOnErrors(bool on) { stopOnErrors_ = on; }
    // Hold the run before the first line.
    void stopOnEntry() { entry_ = true; }

    // ---- while held (or between lines)
    void resumeContinue() { mode_ = Mode::Run; }
    void resumeNext() { mode_ = Mode::Over, stepDepth_ = depth(); }
    void resumeStepIn() { mode_ = Mode::In; }
    void resumeStepOut() { mode_ = Mode::Out, stepDepth_ = depth(); }
    // Holds the run before the next line (thread-safe flag; the client calls it
    // from poll() or from its own event handling).
    void requestPause() { pauseRequested_ = true; }
    // Holds the run here, outside any line (the engine waits for events).
    void holdNow(const QString& reason);
    bool held() const { return held_ > 0; }
    bool running() const { return running_; }
    void setRunning(bool on) { running_ = on; }

    // The stack, innermost first.
    QList<StackFrame> stack() const;
    // The variables of a stack level (0 innermost): its own (with それ and, in a
    // procedure, the value it returns) or the program's.
    QList<QPair<QString, QString>> variables(int level, bool local) const;
    // Evaluates a value (or, when it compares, a condition: "1" or "0") at the
    // current line; the run's state is left as it was. An error gives its text in
    // *error. Level 0 is the innermost frame; at an outer level the value sees
    // that frame's own variables.
    QString evaluate(const QString& text, QString* error = nullptr, int level = 0);
    bool condition(const QString& text, QString* error = nullptr);

    // ---- RunObserver
    void beforeLine(VKS& engine, int index) override;
    void procedureEntered(VKS& engine, int firstLine, const std::vector<VariableStore>& frames,
                          size_t callerSlot) override;
    void procedureLeft(VKS& engine) override;
    void programEntered(VKS& engine, const QString& what) override;
    void programLeft(VKS& engine) override;

    // ---- HostEvents
    void hostRequest(QString& result, const QString& keyword) override;
    void hostNotify(bool& cancel, const QString& content, const QString& name) override;

private:
    enum class Mode { Run, Over, In, Out };
    struct Frame {
        StackFrame::Kind kind = StackFrame::Kind::Program;
        QString name;
        int program = -1;  // the file id of the program its lines belong to
        int index = -1;
        int file = -1;     // where the line is
        int line = 0;
        const std::vector<VariableStore>* away = nullptr;  // its own variables while it calls
        size_t awaySlot = 0;
    };
    int depth() const { return int(frames_.size()); }
    int fileId(const QString& path);
    int includeFileId(const QString& name);
    void locate(Frame& f);
    const char* stepReason() const;
    bool breakpointHolds(const Frame& f, int index);
    void hold(const QString& reason, const QString& text);
    const VariableStore* ownVariables(int level) const;

    EngineHost& host_;
    VKS& e_;
    DebugClient& client_;
    std::vector<Frame> frames_;
    QStringList files_;                 // by file id
    QHash<QString, int> fileIds_;       // canonical path -> id
    QHash<QString, int> includeIds_;    // name as the script wrote it -> id
    QHash<int, QHash<int, Breakpoint>> breakpoints_;  // file id -> line -> breakpoint
    int mainFile_ = -1;
    Mode mode_ = Mode::Run;
    int stepDepth_ = 0;
    bool entry_ = false;
    bool stopOnErrors_ = true;
    bool running_ = false;
    int held_ = 0;
    int busy_ = 0;  // evaluating: nothing holds the run
    QString pendingError_;
    std::atomic<bool> pauseRequested_{false};
};

}  // namespace vks
