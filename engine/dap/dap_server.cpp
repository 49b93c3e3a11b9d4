/*
 * Serves the Debug Adapter Protocol over the process's own stdin and stdout while the script runs
 * in the same process. The constructor keeps copies of fds 0 and 1 for the protocol, points stdin
 * at /dev/null and routes stdout and stderr through pipes that forwarder threads turn into output
 * events. A reader thread parses framed messages into a queue; the main thread takes them in
 * waitForLaunch, in run, from the event loop through drain or poll, and inside stopped while the
 * run is held. run loads, answers deferred requests, configures, runs, reports the exit, then
 * serves until disconnect.
 */
#include "engine/dap/dap_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>
#include <QThread>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <utility>

#include "engine/access_value.h"
#include "engine/host/engine_host.h"
#include "engine/vks.h"
#include "platform/text_codec.h"

namespace vks::dap {

namespace {

// A program started from the script does not inherit the descriptor, so it cannot hold the
// protocol channel or a pipe's read end.
void closeOnExec(int fd) { fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC); }

// Loops over partial writes and retries on EINTR; an error or a zero-byte write gives false with
// the message partly sent.
bool writeAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= n;
    }
    return true;
}

// Reads one byte at a time until a header line ends; false at the end of input.
bool readLine(int fd, QByteArray* line) {
    line->clear();
    char c;
    while (true) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        if (c == '\n') {
            if (line->endsWith('\r')) line->chop(1);
            return true;
        }
        line->append(c);
        // A header line longer than 64 KiB is taken as the end of input.
        if (line->size() > 65536) return false;
    }
}

// False when input ends before size bytes arrive; out is then left partly filled.
bool readExactly(int fd, qsizetype size, QByteArray* out) {
    out->resize(size);
    qsizetype got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, out->data() + got, size_t(size - got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += n;
    }
    return true;
}

// Box texts use CR LF; editors show "\n".
QString plainLines(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// Any one of these variables counts as a display, whatever its value.
bool hasDisplay() {
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
           qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

// Stack frame ids and variable references: a level of the stack (0 innermost)
// is frame id level + 1; its own variables are reference 2 × (level + 1), the
// program's 2 × (level + 1) + 1.
int localsReference(int level) { return 2 * (level + 1); }
int globalsReference(int level) { return 2 * (level + 1) + 1; }

}  // namespace

// Windows are used only when the launch did not ask for the console and a display is present.
bool wantsWindows(const LaunchArgs& launch) { return !launch.console && hasDisplay(); }

Server::Server() {
    // The protocol keeps the original channels; after this, reads from stdin by the script get
    // /dev/null instead of protocol bytes.
    protoIn_ = ::dup(0);
    protoOut_ = ::dup(1);
    closeOnExec(protoIn_);
    closeOnExec(protoOut_);
    const int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0) {
        ::dup2(devnull, 0);
        ::close(devnull);
    }
    int out[2], err[2];
    if (::pipe(out) == 0) {
        // Buffered output is written out before fd 1 is switched, so it lands on the old
        // descriptor rather than the pipe.
        std::fflush(stdout);
        ::dup2(out[1], 1);
        ::close(out[1]);
        outRead_ = out[0];
        closeOnExec(outRead_);
    }
    if (::pipe(err) == 0) {
        std::fflush(stderr);
        ::dup2(err[1], 2);
        ::close(err[1]);
        errRead_ = err[0];
        closeOnExec(errRead_);
    }
    // One forwarder per pipe that was created; finishOutput later counts these threads against
    // forwardersDone_.
    if (outRead_ >= 0) forwarders_.emplace_back([this] { forward(outRead_, "stdout"); });
    if (errRead_ >= 0) forwarders_.emplace_back([this] { forward(errRead_, "stderr"); });
    // The reader starts only after fds 0 to 2 are rearranged.
    reader_ = std::thread([this] { readLoop(); });
}

Server::~Server() {
    finishOutput();
    // The reader may sit in a read of the client's input: the process ends with it.
    if (reader_.joinable()) reader_.detach();
}

// ---------------------------------------------------------------- transport

void Server::readLoop() {
    while (true) {
        QByteArray line;
        qsizetype length = -1;
        bool ok = true;
        // Header lines are read up to the blank line; Content-Length is matched without case and
        // any other header is ignored.
        while ((ok = readLine(protoIn_, &line)) && !line.isEmpty()) {
            if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
        }
        QByteArray body;
        // The loop ends on end of input, a missing length, a body over 64 MiB or a body cut short.
        if (!ok || length < 0 || length > (64 << 20) || !readExactly(protoIn_, length, &body)) break;
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        // A body that is not a JSON object is dropped and reading goes on.
        if (!doc.isObject()) continue;
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            queue_.push_back(doc.object());
        }
        // pending_ lets poll see queued messages without taking the lock.
        ++pending_;
        queueReady_.notify_all();
        // While the engine waits for events, the request is served from its event loop.
        if (appReady_.load())
            QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { drain(); }, Qt::QueuedConnection);
    }
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // nextMessage waiters and drain both read inputEnded_ to learn that the client is gone.
        inputEnded_ = true;
    }
    ++pending_;
    queueReady_.notify_all();
    if (appReady_.load())
        QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { drain(); }, Qt::QueuedConnection);
}

bool Server::nextMessage(QJsonObject* message) {
    std::unique_lock<std::mutex> lock(queueMutex_);
    // Messages already queued are still handed out after input ended; false comes only when the
    // queue is empty and input has ended.
    queueReady_.wait(lock, [this] { return !queue_.empty() || inputEnded_; });
    if (queue_.empty()) return false;
    *message = queue_.front();
    queue_.pop_front();
    --pending_;
    return true;
}

void Server::forward(int fd, const char* category) {
    // The decoder keeps state across reads, so a UTF-8 character split between two reads is joined
    // instead of garbled.
    QStringDecoder decoder(QStringDecoder::Utf8);
    char buffer[8192];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        const QString text = decoder.decode(QByteArrayView(buffer, n));
        if (!text.isEmpty()) output(QString::fromLatin1(category), text);
    }
    // Counted when the pipe reaches end of file or fails.
    ++forwardersDone_;
}

void Server::finishOutput() {
    // A second call does nothing, because the list is cleared at the end.
    if (forwarders_.empty()) return;
    std::fflush(stdout);
    std::fflush(stderr);
    // The pipes close once nothing writes to them any more (a program the script
    // started may keep one open: then what it writes later is not waited for).
    const int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
        ::close(devnull);
    }
    // Each forwarder ends when its pipe closes; one whose pipe a program the script
    // started still holds is left behind after a second.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    // Polls every 2 ms for at most one second.
    while (forwardersDone_.load() < int(forwarders_.size()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const bool allDone = forwardersDone_.load() == int(forwarders_.size());
    for (std::thread& t : forwarders_) {
        // Threads are joined only when all finished; otherwise every one is detached, finished or
        // not.
        if (allDone) t.join();
        else t.detach();
    }
    forwarders_.clear();
}

void Server::send(QJsonObject message) {
    // Forwarder threads and the main thread both send; seq is taken under the lock so numbers rise
    // in the order messages are written.
    std::lock_guard<std::mutex> lock(sendMutex_);
    message.insert(QStringLiteral("seq"), seq_++);
    const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
    // Each message is framed as a Content-Length header, a blank line and compact JSON.
    writeAll(protoOut_, "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
}

void Server::respond(const QJsonObject& request, bool success, const QJsonObject& body, const QString& message) {
    // request_seq and command are echoed from the request; body and message are left out when
    // empty.
    QJsonObject r{{QStringLiteral("type"), QStringLiteral("response")},
                  {QStringLiteral("request_seq"), request.value(QStringLiteral("seq"))},
                  {QStringLiteral("command"), request.value(QStringLiteral("command"))},
                  {QStringLiteral("success"), success}};
    if (!body.isEmpty()) r.insert(QStringLiteral("body"), body);
    if (!message.isEmpty()) r.insert(QStringLiteral("message"), message);
    send(r);
}

void Server::event(const QString& name, const QJsonObject& body) {
    QJsonObject e{{QStringLiteral("type"), QStringLiteral("event")}, {QStringLiteral("event"), name}};
    if (!body.isEmpty()) e.insert(QStringLiteral("body"), body);
    send(e);
}

void Server::output(const QString& category, const QString& text) {
    event(QStringLiteral("output"), {{QStringLiteral("category"), category}, {QStringLiteral("output"), text}});
}

// ---------------------------------------------------------------- requests

QJsonObject Server::capabilities() const {
    // The single exception filter "error" is on by default; handle's setExceptionBreakpoints turns
    // stopping on errors on or off from it.
    QJsonObject filter{{QStringLiteral("filter"), QStringLiteral("error")},
                       {QStringLiteral("label"), QStringLiteral("エラー報告で止まる")},
                       {QStringLiteral("default"), true}};
    return {
        {QStringLiteral("supportsConfigurationDoneRequest"), true},
        {QStringLiteral("supportsConditionalBreakpoints"), true},
        {QStringLiteral("supportsHitConditionalBreakpoints"), false},
        {QStringLiteral("supportsEvaluateForHovers"), true},
        {QStringLiteral("supportsTerminateRequest"), true},
        {QStringLiteral("supportsFunctionBreakpoints"), false},
        {QStringLiteral("supportsSetVariable"), false},
        {QStringLiteral("supportsStepBack"), false},
        {QStringLiteral("supportsRestartRequest"), false},
        {QStringLiteral("exceptionBreakpointFilters"), QJsonArray{filter}},
    };
}

// Serves requests until a launch passes its checks; false on disconnect, terminate or end of
// input. Failed checks are answered with an error and the wait goes on.
bool Server::waitForLaunch(LaunchArgs* launch) {
    QJsonObject m;
    while (nextMessage(&m)) {
        const QString command = m.value(QStringLiteral("command")).toString();
        const QJsonObject args = m.value(QStringLiteral("arguments")).toObject();
        if (command == u"initialize") {
            respond(m, true, capabilities());
        } else if (command == u"launch") {
            launch->program = args.value(QStringLiteral("program")).toString();
            for (const QJsonValue& a : args.value(QStringLiteral("args")).toArray()) launch->args.append(a.toString());
            launch->stopOnEntry = args.value(QStringLiteral("stopOnEntry")).toBool();
            launch->cwd = args.value(QStringLiteral("cwd")).toString();
            launch->console = args.value(QStringLiteral("console")).toBool();
            launch->noDebug = args.value(QStringLiteral("noDebug")).toBool();
            noDebug_ = launch->noDebug;
            if (launch->program.isEmpty()) {
                respond(m, false, {}, QStringLiteral("起動の設定に「program」（実行するスクリプト）がありません。"));
                continue;
            }
            if (!launch->cwd.isEmpty() && !QDir::setCurrent(launch->cwd)) {
                respond(m, false, {}, QStringLiteral("作業フォルダ「%1」がありません。").arg(launch->cwd));
                continue;
            }
            // Resolved after the working folder changed, so a relative program path is taken from
            // the launch's cwd.
            launch->program = QFileInfo(launch->program).absoluteFilePath();
            QFile f(launch->program);
            if (!f.open(QIODevice::ReadOnly)) {
                respond(m, false, {}, QStringLiteral("スクリプト「%1」を読み込めません: %2").arg(launch->program, f.errorString()));
                continue;
            }
            // setBreakpoints requests and the launch wait here because no debugger exists yet; run
            // answers them in this order.
            earlyBreakpoints_.push_back(m);  // answered once the program is loaded
            return true;
        } else if (command == u"setBreakpoints") {
            earlyBreakpoints_.push_back(m);
        } else if (command == u"disconnect" || command == u"terminate") {
            respond(m, true);
            return false;
        } else if (command == u"attach") {
            respond(m, false, {}, QStringLiteral("実行中のスクリプトへの接続はできません。「launch」で起動してください。"));
        } else if (command == u"threads") {
            // Before launch no thread exists, so the list is empty.
            respond(m, true, {{QStringLiteral("threads"), QJsonArray{}}});
        } else {
            // Any other request before launch is answered with success and no body.
            respond(m, true);
        }
    }
    return false;
}

int Server::run(VKS& engine, const LaunchArgs& launch) {
    engine_ = &engine;
    // host and debugger live only for this call; debugger_ and engine_ point at them until the end
    // of run.
    EngineHost host(engine);
    Debugger debugger(host, *this);
    debugger_ = &debugger;
    {
        QFile f(launch.program);
        f.open(QIODevice::ReadOnly);
        host.loadProgram(decodeTextFile(f.readAll()));
    }
    debugger.startRun(launch.program);
    if (launch.stopOnEntry && !launch.noDebug) debugger.stopOnEntry();
    // Run without debugging: the script runs to its end as from the command line.
    if (launch.noDebug) debugger.setStopOnErrors(false);
    // From here the reader posts drain into the event loop for each message, which serves requests
    // while the script waits for events.
    appReady_ = QCoreApplication::instance() != nullptr;

    // The launch request (kept first) and any breakpoints sent before it.
    for (const QJsonObject& m : std::exchange(earlyBreakpoints_, {})) {
        // The launch is answered only now that the program is loaded, and deferred breakpoints are
        // placed against it.
        if (m.value(QStringLiteral("command")).toString() == u"launch") respond(m, true);
        else setBreakpoints(m);
    }
    // initialized tells the client to send its configuration; run then serves requests until
    // configurationDone or disconnect.
    event(QStringLiteral("initialized"));

    QJsonObject m;
    while (!configured_ && !disconnected_ && nextMessage(&m)) handle(m);
    int status = 0;
    if (configured_ && !disconnected_) {
        debugger.setRunning(true);
        QString error;
        // The run gets today's access value; failing to load is reported as stderr output.
        if (!engine.runFile(launch.program, todayAccessValue(), 0, &error))
            output(QStringLiteral("stderr"), QStringLiteral("スクリプトを読み込めません: %1\n").arg(error));
        debugger.setRunning(false);
        // The exit code is 1 only when getStatus() returns 3, and 0 otherwise.
        status = engine.getStatus() == 3 ? 1 : 0;
    }
    // Cleared before output is finished, so the reader posts no more drains once the run is over.
    appReady_ = false;
    finishOutput();
    // exited and terminated come after finishOutput, so the script's output reaches the client
    // before them.
    event(QStringLiteral("exited"), {{QStringLiteral("exitCode"), status}});
    event(QStringLiteral("terminated"));
    // The client ends the session with disconnect.
    while (!disconnected_ && nextMessage(&m)) handle(m);
    // Both pointed into this call's locals and must not outlive it.
    debugger_ = nullptr;
    engine_ = nullptr;
    return status;
}

void Server::drain() {
    // handling_ guards against re-entry when handle processes events; while held, stopped serves
    // requests itself.
    if (handling_ || !debugger_ || debugger_->held()) return;
    ++handling_;
    QJsonObject m;
    while (true) {
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            if (queue_.empty()) {
                // An empty queue after end of input means the client is gone, so the run is
                // stopped once.
                if (inputEnded_ && !disconnected_) {
                    // The client is gone: end the run.
                    disconnected_ = true;
                    if (engine_) engine_->doStop();
                }
                break;
            }
            m = queue_.front();
            queue_.pop_front();
            --pending_;
        }
        // The lock is released before handling, so the reader can queue new messages meanwhile.
        handle(m);
    }
    --handling_;
}

void Server::poll() {
    // A relaxed read keeps the check cheap when nothing is queued.
    if (pending_.load(std::memory_order_relaxed) == 0) return;
    // polling_ tells the pause handler that requests come through poll, where requestPause is
    // enough; from the event loop it also holds the run at once.
    polling_ = true;
    drain();
    polling_ = false;
}

void Server::stopped(const QString& reason, const QString& text) {
    // The program has one thread, id 1, and every stop halts all of it.
    QJsonObject body{{QStringLiteral("reason"), reason},
                     {QStringLiteral("threadId"), 1},
                     {QStringLiteral("allThreadsStopped"), true}};
    if (reason == u"exception") {
        body.insert(QStringLiteral("description"), QStringLiteral("エラー"));
        body.insert(QStringLiteral("text"), plainLines(text));
    }
    event(QStringLiteral("stopped"), body);
    // Blocks on nextMessage here, not the event loop, until a resume, disconnect or stop;
    // handling_ makes any drain posted meanwhile return at once.
    resumed_ = false;
    QJsonObject m;
    // Held: only the client's requests are served (no window events, no timers).
    while (!resumed_ && !disconnected_ && !engine_->stopping()) {
        if (!nextMessage(&m)) {
            // End of input while held: the session ends and the run is stopped.
            disconnected_ = true;
            engine_->doStop();
            break;
        }
        ++handling_;
        handle(m);
        --handling_;
    }
}

void Server::notified(const QString& name, const QString& content) {
    // 報告 values are printed as they are; any other name is put before its content as "name: ".
    if (name == u"報告") output(QStringLiteral("console"), plainLines(content) + u'\n');
    else output(QStringLiteral("console"), name + QStringLiteral(": ") + plainLines(content) + u'\n');
}

void Server::errorReported(const QString& text) { output(QStringLiteral("stderr"), plainLines(text) + u'\n'); }

void Server::setBreakpoints(const QJsonObject& m) {
    const QJsonObject args = m.value(QStringLiteral("arguments")).toObject();
    const QString path = args.value(QStringLiteral("source")).toObject().value(QStringLiteral("path")).toString();
    QList<Breakpoint> list;
    for (const QJsonValue& v : args.value(QStringLiteral("breakpoints")).toArray()) {
        const QJsonObject b = v.toObject();
        list.append({b.value(QStringLiteral("line")).toInt(), b.value(QStringLiteral("condition")).toString()});
    }
    // An empty path or a run without debugging places nothing, so every breakpoint is reported as
    // unverified.
    const QList<int> placed = path.isEmpty() || noDebug_ ? QList<int>() : debugger_->setBreakpoints(path, list);
    QJsonArray out;
    for (int k = 0; k < list.size(); ++k) {
        const int line = k < placed.size() ? placed[k] : 0;
        QJsonObject b{{QStringLiteral("id"), k + 1}, {QStringLiteral("verified"), line > 0}};
        if (line > 0) b.insert(QStringLiteral("line"), line);
        else if (noDebug_) b.insert(QStringLiteral("message"), QStringLiteral("デバッグなしの実行では止まりません。"));
        else b.insert(QStringLiteral("message"), QStringLiteral("この行では止まれません。"));
        out.append(b);
    }
    respond(m, true, {{QStringLiteral("breakpoints"), out}});
}

void Server::handle(const QJsonObject& m) {
    // Events and responses from the client are ignored; handle is only called while debugger_ is
    // set.
    if (m.value(QStringLiteral("type")).toString() != u"request") return;
    const QString command = m.value(QStringLiteral("command")).toString();
    const QJsonObject args = m.value(QStringLiteral("arguments")).toObject();
    Debugger& d = *debugger_;
    if (command == u"setBreakpoints") {
        setBreakpoints(m);
    } else if (command == u"setExceptionBreakpoints") {
        bool on = false;
        // The error filter in the list turns stopping on; an empty list turns it off.
        for (const QJsonValue& f : args.value(QStringLiteral("filters")).toArray()) on = on || f.toString() == u"error";
        d.setStopOnErrors(on && !noDebug_);
        respond(m, true);
    } else if (command == u"configurationDone") {
        // Ends run's configuration loop, which then starts the script.
        configured_ = true;
        respond(m, true);
    } else if (command == u"threads") {
        respond(m, true, {{QStringLiteral("threads"),
                           QJsonArray{QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("name"), QStringLiteral("メイン")}}}}});
    } else if (command == u"stackTrace") {
        const QList<StackFrame> stack = d.stack();
        const int start = args.value(QStringLiteral("startFrame")).toInt();
        const int levels = args.value(QStringLiteral("levels")).toInt();
        QJsonArray frames;
        // levels 0 or missing means every frame from startFrame; startFrame 1 with levels 2 gives
        // stack levels 1 and 2.
        for (int level = start; level < stack.size() && (levels <= 0 || level < start + levels); ++level) {
            const StackFrame& f = stack[level];
            QJsonObject frame{{QStringLiteral("id"), level + 1},
                              {QStringLiteral("name"), f.name},
                              {QStringLiteral("line"), f.line},
                              {QStringLiteral("column"), f.line > 0 ? 1 : 0}};
            if (!f.path.isEmpty())
                frame.insert(QStringLiteral("source"), QJsonObject{{QStringLiteral("name"), QFileInfo(f.path).fileName()},
                                                                   {QStringLiteral("path"), f.path}});
            frames.append(frame);
        }
        respond(m, true, {{QStringLiteral("stackFrames"), frames}, {QStringLiteral("totalFrames"), int(stack.size())}});
    } else if (command == u"scopes") {
        // Frame ids are level + 1, so frameId 1 is the innermost level 0.
        const int level = args.value(QStringLiteral("frameId")).toInt() - 1;
        QJsonArray scopes{
            QJsonObject{{QStringLiteral("name"), QStringLiteral("ローカル")},
                        {QStringLiteral("presentationHint"), QStringLiteral("locals")},
                        {QStringLiteral("variablesReference"), localsReference(level)},
                        {QStringLiteral("expensive"), false}},
            QJsonObject{{QStringLiteral("name"), QStringLiteral("グローバル")},
                        {QStringLiteral("variablesReference"), globalsReference(level)},
                        {QStringLiteral("expensive"), false}},
        };
        respond(m, true, {{QStringLiteral("scopes"), scopes}});
    } else if (command == u"variables") {
        const int ref = args.value(QStringLiteral("variablesReference")).toInt();
        QJsonArray vars;
        // References below 2 name no scope and give an empty list. Reference 5 decodes to level 5
        // / 2 − 1 = 1 and, being odd, that level's globals.
        if (ref >= 2) {
            for (const auto& [name, value] : d.variables(ref / 2 - 1, ref % 2 == 0))
                vars.append(QJsonObject{{QStringLiteral("name"), name},
                                        {QStringLiteral("value"), plainLines(value)},
                                        {QStringLiteral("variablesReference"), 0}});
        }
        respond(m, true, {{QStringLiteral("variables"), vars}});
    } else if (command == u"evaluate") {
        const QString expression = args.value(QStringLiteral("expression")).toString().trimmed();
        // Locals at the frame are searched first, then globals, for a name equal to the trimmed
        // expression.
        if (args.value(QStringLiteral("context")).toString() == u"hover") {
            // A hover shows a variable's value and runs nothing (a procedure's name would call it).
            const int level = qMax(0, args.value(QStringLiteral("frameId")).toInt() - 1);
            for (bool local : {true, false}) {
                for (const auto& [name, value] : d.variables(level, local)) {
                    if (name == expression) {
                        respond(m, true, {{QStringLiteral("result"), plainLines(value)}, {QStringLiteral("variablesReference"), 0}});
                        return;
                    }
                }
            }
            respond(m, false, {}, QStringLiteral("変数ではありません。"));
            return;
        }
        QString error;
        // Other contexts evaluate the expression at the frame's level; a reported error fails the
        // request.
        const int level = qMax(0, args.value(QStringLiteral("frameId")).toInt() - 1);
        const QString value = d.evaluate(expression, &error, level);
        if (!error.isEmpty()) respond(m, false, {}, plainLines(error));
        else respond(m, true, {{QStringLiteral("result"), plainLines(value)}, {QStringLiteral("variablesReference"), 0}});
    } else if (command == u"continue" || command == u"next" || command == u"stepIn" || command == u"stepOut") {
        if (command == u"continue") d.resumeContinue();
        else if (command == u"next") d.resumeNext();
        else if (command == u"stepIn") d.resumeStepIn();
        else d.resumeStepOut();
        // resumed_ ends the wait in stopped, which returns so the script goes on.
        resumed_ = true;
        if (command == u"continue") respond(m, true, {{QStringLiteral("allThreadsContinued"), true}});
        else respond(m, true);
    } else if (command == u"pause") {
        // The answer goes out first; the pause then takes effect only while the script runs and is
        // not already held.
        respond(m, true);
        if (!d.held() && d.running()) {
            d.requestPause();
            // Waiting for events, no line runs: the run is held where it waits.
            if (!polling_) d.holdNow(QStringLiteral("pause"));
        }
    } else if (command == u"disconnect" || command == u"terminate") {
        // terminate only stops the run; disconnect also ends the serving loops in run and stopped.
        if (command == u"disconnect") disconnected_ = true;
        if (d.running()) engine_->doStop();
        // Releases a held stop so stopped returns and the stopping run can end.
        resumed_ = true;
        respond(m, true);
    } else if (command == u"initialize") {
        respond(m, true, capabilities());
    } else {
        respond(m, false, {}, QStringLiteral("「%1」には対応していません。").arg(command));
    }
}

}  // namespace vks::dap
