/*
 * Watches the engine's runs: the constructor makes it the run hooks' observer and the host's event
 * sink, so the engine calls beforeLine and the procedure and program hooks as it runs. Those hooks
 * keep a frame stack whose top frame is placed at a file id and line before each line, and
 * beforeLine then decides whether to hold. A hold calls the client's stopped(), which serves
 * requests until a resume method sets the stepping mode. Files are numbered by canonical path, and
 * breakpoints are keyed by file id and line. While an evaluation runs, busy_ silences all hooks
 * and Evaluation puts the run's statement, answer and error state back afterwards.
 */
#include "engine/host/debugger.h"

#include <QFileInfo>
#include <algorithm>

#include "engine/vks.h"
#include "language/conditions.h"
#include "language/numbers.h"
#include "language/statement.h"
#include "platform/paths.h"

namespace vks {

namespace {

// When canonicalFilePath gives an empty string (a file that does not exist), the absolute path is
// used, so the path still gets a stable key.
QString canonicalPath(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// The name of the procedure whose header is the line before `firstLine`.
QString procedureName(const VKS& e, int firstLine) {
    const QString header = firstLine >= 1 && firstLine <= e.programLines.size() ? e.programLines[firstLine - 1] : QString();
    QString name = header.startsWith(u"手順は") ? header.mid(3).trimmed() : header;
    // Headers without the 手順は prefix were not trimmed above, so a leading full-width space is
    // dropped here.
    if (name.startsWith(u'　')) name = name.mid(1);
    const qsizetype open = name.indexOf(u'（');
    return open >= 0 ? name.left(open).trimmed() : name.trimmed();
}

// A line that runs something (not empty, a label, a procedure's header or end).
bool runsSomething(const QString& line) {
    // A line ending in a full-width colon is a label, 手順は starts a procedure header and 終わり ends
    // one; none of these can take a stop.
    return !line.isEmpty() && !line.endsWith(u'：') && !line.startsWith(u"手順は") && line != u"終わり";
}

// Whether a text compares (and so is decided as a condition, not read as a value).
bool compares(const QString& text) {
    // Any one comparison mark, or the particle が anywhere, makes the text a condition: a＞3 gives
    // true, a+3 gives false.
    static const QString marks = QStringLiteral("＝=＜＞<>≠≦≧");
    for (QChar c : text) {
        if (marks.contains(c)) return true;
    }
    return text.contains(u'が');
}

// While the debugger evaluates, the run's statement, answers and error state
// wait aside, and error reports are dropped (their text is kept for the caller).
class Evaluation {
public:
    // Copies the statement, the result text and the error record, then sets error mode 1 and
    // clears the handler and message, so that message afterwards holds only what this evaluation
    // reported.
    explicit Evaluation(VKS& e) : e_(e), stmt_(e.stmt), result_(e.resultText), error_(e.errors()) {
        e.errors().mode = 1;
        e.errors().handler.clear();
        e.errors().message.clear();
    }
    // Must be read before the object is destroyed, since the destructor puts the run's own error
    // record back.
    QString error() const { return e_.errors().message; }
    ~Evaluation() {
        e_.stmt = stmt_;
        e_.resultText = result_;
        e_.errors() = error_;
    }

private:
    VKS& e_;
    Statement stmt_;
    QString result_;
    LastErrorRecord error_;
};

}  // namespace

// Takes the single RunHooks observer slot, replacing any observer set before it.
Debugger::Debugger(EngineHost& host, DebugClient& client) : host_(host), e_(host.engine()), client_(client) {
    host_.setEvents(this);
    host_.setDebugObject(true);
    host_.setDetailedErrors(true);
    RunHooks::observer = this;
}

// Each registration is undone only where this debugger still holds it, so one that took over later
// stays attached.
Debugger::~Debugger() {
    if (RunHooks::observer == this) RunHooks::observer = nullptr;
    if (host_.events() == this) host_.setEvents(nullptr);
}

// Ids are indexes into files_, given in order of first sight: the first path gets 0, the next
// distinct one 1, and a repeated path gets its old id back.
int Debugger::fileId(const QString& path) {
    const QString key = canonicalPath(path);
    auto it = fileIds_.constFind(key);
    if (it != fileIds_.constEnd()) return *it;
    files_.append(key);
    fileIds_.insert(key, int(files_.size()) - 1);
    return int(files_.size()) - 1;
}

// Cached by the name as written, so a repeated include name skips the path conversion and
// canonicalization.
int Debugger::includeFileId(const QString& name) {
    auto it = includeIds_.constFind(name);
    if (it != includeIds_.constEnd()) return *it;
    const int id = fileId(toNativePath(name));
    includeIds_.insert(name, id);
    return id;
}

// Resets the stack to the single Program frame. setBreakpoints and breakpointHolds compare against
// the main file's id set here, so it should come before the main file's stop lines are set.
void Debugger::startRun(const QString& mainPath) {
    mainFile_ = fileId(mainPath);
    frames_.clear();
    Frame main;
    main.kind = StackFrame::Kind::Program;
    main.name = QFileInfo(mainPath).fileName();
    main.program = mainFile_;
    frames_.push_back(main);
}

QList<int> Debugger::setBreakpoints(const QString& path, const QList<Breakpoint>& list) {
    const int file = fileId(path);
    QHash<int, Breakpoint>& lines = breakpoints_[file];
    lines.clear();
    QList<int> placed;
    for (Breakpoint bp : list) {
        if (file == mainFile_ && !e_.programLines.isEmpty()) {
            // Lines joined to the one before, labels and blank lines run nothing.
            int i = bp.line - 1;
            while (i >= 0 && i < e_.programLines.size() && !runsSomething(e_.programLines[i])) ++i;
            bp.line = i >= 0 && i < e_.programLines.size() ? i + 1 : 0;
        }
        placed.append(bp.line);
        if (bp.line > 0) lines.insert(bp.line, bp);
    }
    return placed;
}

void Debugger::locate(Frame& f) {
    const IncludeRange* best = nullptr;
    for (const IncludeRange& r : e_.includeMap) {
        if (r.first <= f.index && f.index < r.end && (!best || r.first > best->first)) best = &r;
    }
    if (best && best->atLine >= 0) {
        f.file = f.program;
        f.line = best->atLine + 1;
    } else if (best) {
        f.file = includeFileId(best->name);
        f.line = f.index - best->first + 1;
    } else {
        f.file = f.program;
        f.line = f.index + 1;
    }
}

// Stepping over from depth 2 gives null inside a called procedure at depth 3 and "step" at the
// next line back at depth 2. Out gives "step" only once the depth is below the recorded one.
const char* Debugger::stepReason() const {
    switch (mode_) {
    case Mode::In: return "step";
    case Mode::Over: return depth() <= stepDepth_ ? "step" : nullptr;
    case Mode::Out: return depth() < stepDepth_ ? "step" : nullptr;
    case Mode::Run: return nullptr;
    }
    return nullptr;
}

// A stop line set on a file holds unless its condition is non-empty and false. The host's stop
// lines count only in the main program's own frames, and only while no nested program is on the
// stack.
bool Debugger::breakpointHolds(const Frame& f, int index) {
    if (f.file >= 0) {
        auto file = breakpoints_.constFind(f.file);
        if (file != breakpoints_.constEnd()) {
            auto bp = file->constFind(f.line);
            if (bp != file->constEnd()) return bp->condition.trimmed().isEmpty() || condition(bp->condition);
        }
    }
    // The host's stop lines mark the main program's lines.
    return f.program == mainFile_ && f.kind != StackFrame::Kind::Nested && host_.isStopLine(index) &&
           std::none_of(frames_.begin(), frames_.end(), [](const Frame& g) { return g.kind == StackFrame::Kind::Nested; });
}

// Ignores other engines, evaluations in progress and runs before startRun. It places the top
// frame, lets the client serve requests, and returns without holding if a stop was requested
// during that. Otherwise it picks one reason, in the order entry, step, pause, breakpoint.
void Debugger::beforeLine(VKS& engine, int index) {
    if (&engine != &e_ || busy_ || frames_.empty()) return;
    // An empty line (a comment, a line joined to the one before) runs nothing: no stop there.
    if (index >= e_.programLines.size() || std::as_const(e_.programLines)[index].isEmpty()) return;
    Frame& f = frames_.back();
    f.index = index;
    locate(f);
    client_.poll();
    if (e_.stopping()) return;
    QString reason;
    if (entry_) reason = QStringLiteral("entry");
    else if (const char* step = stepReason()) reason = QString::fromLatin1(step);
    else if (pauseRequested_) reason = QStringLiteral("pause");
    else if (breakpointHolds(f, index)) reason = QStringLiteral("breakpoint");
    if (!reason.isEmpty()) hold(reason, QString());
}

// The caller's frame records the store vector and slot where its own variables are put away, so
// ownVariables can reach them while the callee runs; the new frame keeps the caller's program file
// id.
void Debugger::procedureEntered(VKS& engine, int firstLine, const std::vector<VariableStore>& frames, size_t slot) {
    if (&engine != &e_ || busy_ || frames_.empty()) return;
    frames_.back().away = &frames;
    frames_.back().awaySlot = slot;
    Frame f;
    f.kind = StackFrame::Kind::Procedure;
    f.name = procedureName(e_, firstLine);
    f.program = frames_.back().program;
    f.index = firstLine;
    locate(f);
    frames_.push_back(f);
}

// Never pops the bottom Program frame; clearing away marks the caller's own variables as back in
// the engine's locals.
void Debugger::procedureLeft(VKS& engine) {
    if (&engine != &e_ || busy_ || frames_.size() < 2) return;
    frames_.pop_back();
    frames_.back().away = nullptr;
}

// A nested program that names an existing file gets its own file id. Otherwise its program stays
// -1, and locate gives it no file unless an include range holds its line.
void Debugger::programEntered(VKS& engine, const QString& what) {
    if (&engine != &e_ || busy_ || frames_.empty()) return;
    Frame f;
    f.kind = StackFrame::Kind::Nested;
    const QString native = toNativePath(what);
    if (!native.isEmpty() && QFileInfo(native).isFile()) {
        f.program = fileId(native);
        f.name = QStringLiteral("実行 ") + QFileInfo(native).fileName();
    } else {
        f.name = what;
    }
    frames_.push_back(f);
}

void Debugger::programLeft(VKS& engine) {
    if (&engine != &e_ || busy_ || frames_.size() < 2) return;
    frames_.pop_back();
}

// Clears the stepping mode, entry and pause before calling the client, so only the resume method
// called inside stopped() decides what comes next; held_ counts holds that nest.
void Debugger::hold(const QString& reason, const QString& text) {
    mode_ = Mode::Run;
    entry_ = false;
    pauseRequested_ = false;
    ++held_;
    client_.stopped(reason, text);
    --held_;
}

// Only while a run is going and no hold is active, so it never nests inside a hold.
void Debugger::holdNow(const QString& reason) {
    if (!held_ && running_) hold(reason, QString());
}

QList<StackFrame> Debugger::stack() const {
    QList<StackFrame> out;
    for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
        StackFrame s;
        s.kind = it->kind;
        s.name = it->name;
        s.index = it->index;
        s.path = it->file >= 0 ? files_[it->file] : QString();
        s.line = it->index >= 0 ? it->line : 0;
        out.append(s);
    }
    return out;
}

// Level 0 is always the engine's current locals. An outer level reads the slot recorded at its
// call, or gives null when there is none.
const VariableStore* Debugger::ownVariables(int level) const {
    if (level < 0 || level >= depth()) return nullptr;
    const Frame& f = frames_[frames_.size() - 1 - size_t(level)];
    if (level == 0) return &e_.locals;
    return f.away && f.awaySlot < f.away->size() ? &(*f.away)[f.awaySlot] : nullptr;
}

// Names are sorted first. At level 0 それ is then put first and, in a procedure, the variable named
// after it goes second unless it is already listed.
QList<QPair<QString, QString>> Debugger::variables(int level, bool local) const {
    QList<QPair<QString, QString>> out;
    if (!local) {
        e_.globals.forEach([&](const Variable& v) { out.append({v.name, v.text()}); });
    } else if (const VariableStore* own = ownVariables(level)) {
        own->forEach([&](const Variable& v) { out.append({v.name, v.text()}); });
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (local && level == 0) {
        out.prepend({QStringLiteral("それ"), e_.resultText});
        // What a procedure returns: the value of its own name.
        const Frame& f = frames_.back();
        if (f.kind == StackFrame::Kind::Procedure && !f.name.isEmpty()) {
            const Variable* v = e_.locals.isEmpty() ? nullptr : const_cast<VariableStore&>(e_.locals).find(f.name);
            if (!v) v = const_cast<VariableStore&>(e_.globals).find(f.name);
            if (v && !std::any_of(out.begin(), out.end(), [&](const auto& p) { return p.first == f.name; }))
                out.insert(1, {f.name, v->text()});
        }
    }
    return out;
}

// busy_ keeps the hooks quiet while the engine runs the text, so a procedure called here neither
// pushes frames nor holds the run.
QString Debugger::evaluate(const QString& text, QString* error, int level) {
    ++busy_;
    QString value, failed;
    // An outer frame's variables are in the store its call put away: lend them
    // to the engine for the evaluation and take them back after.
    VariableStore* outer = level > 0 ? const_cast<VariableStore*>(ownVariables(level)) : nullptr;
    // Swapping the outer store into the engine's locals lets the text see that frame's variables;
    // the swap further down trades them back.
    if (outer) e_.locals.swap(*outer);
    {
        Evaluation keep(e_);
        value = compares(text) ? QString::fromLatin1(evalCondition(e_, 0, text) ? "1" : "0") : e_.evalArg(text);
        failed = keep.error();
    }
    // A procedure called by the evaluation may have moved the put-away stores: find it again.
    if (outer) e_.locals.swap(*const_cast<VariableStore*>(ownVariables(level)));
    --busy_;
    if (error) *error = failed;
    return value;
}

// An error counts as holding. Otherwise an empty value, 0 or numeric text equal to zero is false,
// and any other text is true.
bool Debugger::condition(const QString& text, QString* error) {
    QString failed;
    const QString value = evaluate(text, &failed);
    if (error) *error = failed;
    if (!failed.isEmpty()) return true;  // a condition that cannot be read holds the run, so that it is seen
    return !value.isEmpty() && value != u"0" && !(isNumeric(value) && toNumber(value) == 0);
}

// The text stored by hostNotify is used once. The run holds only when errors stop it, nothing is
// being evaluated, a run is going and no hold is active.
void Debugger::hostRequest(QString& result, const QString& keyword) {
    if (keyword == u"エラー") {
        // The report holds the run where it happened; the run then goes on (OK).
        const QString text = pendingError_;
        pendingError_.clear();
        if (stopOnErrors_ && !busy_ && running_ && !held_) hold(QStringLiteral("exception"), text);
        result = QStringLiteral("1");
    }
}

// An error report is kept for the hostRequest that follows and passed to the client; every other
// name goes to notified. The cancel flag is never set.
void Debugger::hostNotify(bool&, const QString& content, const QString& name) {
    if (name == u"エラー") {
        pendingError_ = content;
        client_.errorReported(content);
        return;
    }
    client_.notified(name, content);
}

}  // namespace vks
