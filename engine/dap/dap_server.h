// `vakusu --dap`: a Debug Adapter Protocol server on stdin and stdout, built on
// the engine's host interface and debugger (engine/host/). Messages are framed
// by "Content-Length" headers and carry JSON.
//
// The server takes the process's standard streams for the protocol: the
// script's own console output (stdout, stderr) is caught in pipes and sent on as
// "output" events, and the script reads its console input from /dev/null. A
// reader thread takes the requests; they are served on the engine's thread,
// between lines, while the engine waits for events, and while the run is held.
#pragma once
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/host/debugger.h"

namespace vks {

class VKS;

namespace dap {

// The launch request's arguments (debug type "vakusu").
struct LaunchArgs {
    QString program;       // the script (required)
    QStringList args;      // its command line (コマンドライン)
    bool stopOnEntry = false;
    QString cwd;           // where a relative program path is found
    bool console = false;  // true: no windows, as --console; false: windows when there is a display
    bool noDebug = false;  // run without debugging: no stop lines, no stop on entry or on errors
};

// Whether the launched script runs with windows.
bool wantsWindows(const LaunchArgs& launch);

class Server : public DebugClient {
public:
    // Takes over stdin, stdout and stderr (see above).
    Server();
    ~Server() override;

    // Serves requests until a launch request arrives; false when the client
    // left first.
    bool waitForLaunch(LaunchArgs* launch);
    // Loads the launched program into the engine (whose front end is set up),
    // runs it once the client's configuration is done, and serves the client
    // until it disconnects. Returns the process's exit status.
    int run(VKS& engine, const LaunchArgs& launch);

    // ---- DebugClient
    void stopped(const QString& reason, const QString& text) override;
    void poll() override;
    void notified(const QString& name, const QString& content) override;
    void errorReported(const QString& text) override;

private:
    void readLoop();
    void forward(int fd, const char* category);
    bool nextMessage(QJsonObject* message);  // blocks; false at the end of input
    void drain();
    void handle(const QJsonObject& request);
    void send(QJsonObject message);
    void respond(const QJsonObject& request, bool success, const QJsonObject& body = {},
                 const QString& message = QString());
    void event(const QString& name, const QJsonObject& body = {});
    void output(const QString& category, const QString& text);
    void setBreakpoints(const QJsonObject& request);
    QJsonObject capabilities() const;
    void finishOutput();

    int protoIn_ = -1, protoOut_ = -1;
    int outRead_ = -1, errRead_ = -1;
    std::mutex sendMutex_;
    int seq_ = 1;
    std::mutex queueMutex_;
    std::condition_variable queueReady_;
    std::deque<QJsonObject> queue_;
    bool inputEnded_ = false;
    std::atomic<int> pending_{0};
    std::atomic<bool> appReady_{false};
    std::thread reader_;
    std::vector<std::thread> forwarders_;
    std::atomic<int> forwardersDone_{0};

    VKS* engine_ = nullptr;
    Debugger* debugger_ = nullptr;
    std::vector<QJsonObject> earlyBreakpoints_;  // setBreakpoints before the program was loaded
    bool stopOnErrors_ = true;
    bool noDebug_ = false;
    bool configured_ = false;
    bool resumed_ = false;
    bool disconnected_ = false;
    bool polling_ = false;
    int handling_ = 0;
};

}  // namespace dap
}  // namespace vks
