// The engine driven by a host program: an editor with a debugger, or any program
// that runs scripts as a component. The host makes one EngineHost for an engine
// and talks to the engine only through it:
//
//   - running: run a program text or file, one statement, one procedure; load a
//     program without running it; pause and stop;
//   - reading: values (any expression), the variables, the procedures, the place
//     and word of the last error;
//   - showing an error box through the engine;
//   - stop lines (a yes/no mark per program line), kept for the debugger;
//   - the three events back to the host (HostEvents), raised on the engine's
//     thread inside the statement that raised them: the run waits until the
//     host returns. A host that keeps an event waiting must let its window
//     events be processed meanwhile.
//
// Scripts reach the host with 呼び出し元のX (a request, or a value when
// assigned), the statement 呼び出し元のX を V (a notification named V), and
// 報告; with detailed errors on, error reports go to the host first.
#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <vector>

namespace vks {

class VKS;

// The host's side of the three events. Each default leaves the event
// unanswered (nothing set, nothing cancelled).
class HostEvents {
public:
    virtual ~HostEvents() = default;
    // The engine asks for a value: the host fills `result` (left empty, or "True":
    // the host has no such value).
    virtual void hostRequest(QString& result, const QString& keyword) { (void)result, (void)keyword; }
    // A script assigns a value to the host: the raw text as written, its number,
    // its value. Setting `cancel` refuses it.
    virtual void hostValue(bool& cancel, const QString& raw, double number, const QString& value,
                           const QString& keyword) {
        (void)cancel, (void)raw, (void)number, (void)value, (void)keyword;
    }
    // A notification or a command for the host (報告, 中断, エラー, or the verb of
    // 呼び出し元のX を V). Setting `cancel` refuses it.
    virtual void hostNotify(bool& cancel, const QString& content, const QString& name) {
        (void)cancel, (void)content, (void)name;
    }
};

struct ProcedureInfo {
    QString name;
    QString params;  // as declared: "［A］を,［B］へ"; empty when none
    int line = 0;    // the line of its header, 1-based
};

class EngineHost {
public:
    // Becomes the engine's host (engine.host) until destroyed.
    explicit EngineHost(VKS& engine);
    ~EngineHost();
    EngineHost(const EngineHost&) = delete;
    EngineHost& operator=(const EngineHost&) = delete;

    VKS& engine() { return e_; }

    // ---- subscribing and attaching
    // Where the events go (null: nowhere; every event is then unanswered).
    void setEvents(HostEvents* events) { events_ = events; }
    HostEvents* events() const { return events_; }
    // SetDebugObj: an editor attaches its debug object (run mode 1: 報告 and
    // error reports reach the host) or detaches it (run mode 0, a component).
    void setDebugObject(bool attached);
    // SetObj: the window object (as findObject gives it) becomes the current
    // window and the runs keep the host's windows and skip the block and
    // procedure pre-scans; 0 gives the engine its own windows back. False when
    // the number names no window.
    bool setWindow(quint32 window);
    // A run's risky commands pass without asking (the host vouches for the script).
    void setTrusted(bool trusted);

    // ---- running
    void run(const QString& program);
    bool runFile(const QString& path, QString* error = nullptr);
    void runStatement(const QString& statement);
    // Runs a procedure of the loaded program; false when there is none of that name.
    bool runProcedure(const QString& name);
    // Loads a program text without running it: tabs removed, "'" read as "’",
    // lines split and scanned as a run does.
    void loadProgram(const QString& program);
    void pause();  // DoPause: pauses, or resumes a paused run
    void stop();   // DoStop
    int status() const;

    // ---- reading
    QString evaluate(const QString& text);  // GetFunc
    // The variables: the program's (global) and the running procedure's own
    // (local), as name and value.
    QList<QPair<QString, QString>> variables(bool local) const;
    QList<ProcedureInfo> procedures() const;
    quint32 findObject(const QString& name);  // 0 when there is none
    QString objectName(quint32 object) const;  // GetObjName
    int errorLine() const;                     // GetErrLine: the line that ran last, 1-based
    QString errorWord() const;                 // GetErrWord
    QString errorMessage() const;              // the last error's text
    // GetForEditor: 1 the global variables ("◆", name, value, each on a line), 2
    // nothing, 3 the local names (with 手順内のみ) and then the global names.
    QString forEditor(int kind) const;

    // ---- stop lines: one yes/no per program line (index 0 = line 1). The
    // engine keeps them for the debugger, which acts on them.
    void setStopLines(const std::vector<bool>& lines) { stopLines_ = lines; }
    const std::vector<bool>& stopLines() const { return stopLines_; }
    bool isStopLine(int index) const { return index >= 0 && size_t(index) < stopLines_.size() && stopLines_[index]; }

    // ---- errors
    // ErrMessage: shows an error report of `text` with error number `number`, or,
    // with empty text, message `number` of the message table. `icon` is the box
    // style (16, 48, 64); `word` is kept as the error's word.
    void showError(const QString& text, int number, int icon, const QString& word);

    // GetSetInfo: the items the host reads and sets by name.
    QString getSetInfo(const QString& item, const QString& text);

    // ---- flags kept across runs
    bool detailedErrors() const { return detailedErrors_; }
    void setDetailedErrors(bool on) { detailedErrors_ = on; }
    bool runningFlag() const { return runningFlag_; }
    void setRunningFlag(bool on) { runningFlag_ = on; }

    // ---- the events (xCallBack): kind 0 request, 1 value, 2 notification
    QString callBack(int kind, const QString& a, const QString& e);
    // Kind 0: the host's answer; nothing when it answered "True".
    std::optional<QString> request(const QString& keyword);
    // Kind 1 with the raw value text (evaluated here); false when cancelled.
    bool assign(const QString& keyword, const QString& rawValue);
    // Kind 2; false when cancelled.
    bool notify(const QString& name, const QString& content);

private:
    VKS& e_;
    HostEvents* events_ = nullptr;
    std::vector<bool> stopLines_;
    bool detailedErrors_ = false;
    bool runningFlag_ = false;
};

// The engine's host, or null (for the engine's own code).
EngineHost* hostOf(VKS& engine);

}  // namespace vks
