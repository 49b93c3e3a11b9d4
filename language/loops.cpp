// Loops, leaving, jumps and switches: 繰り返, 抜ける, 飛べ, 分岐.
#include <limits>
#include <unordered_map>

#include "engine/vks.h"
#include "language/brackets.h"
#include "language/compiled_body.h"
#include "language/deep_nesting.h"
#include "language/event_pump.h"
#include "language/flow_command.h"
#include "language/line_walk.h"
#include "language/lists.h"
#include "language/loop_lines.h"
#include "language/numbers.h"
#include "language/plans.h"
#include "language/variables.h"

namespace vks {
namespace {

bool isLoopEnd(const QString& line) { return line.contains(u"繰り返") && line.contains(u"終わり"); }

}  // namespace

bool isLoopStart(const QString& line) {
    const qsizetype at = line.indexOf(u"繰り返");
    if (at < 0 || line.contains(u"終わり")) return false;
    if (line.startsWith(u"もし") || line.contains(u"抜ける") || line.contains(u"ぬける")) return false;
    return !QStringView(line).left(at).contains(u"」を");
}

namespace {

// The answer of findLoopEnd for every line, in one pass from the last line up. The
// end of a body starting at f is the first end marker at or after f, before the
// next "終わり" or procedure head, with as many loop starts as end markers
// between f and it: with h(i) the starts less the end markers above line i,
// the first end marker i with h(i) = h(f).
void findAllLoopEnds(VKS& e, std::vector<int>& ends, std::vector<int>& stops) {
    const int count = int(e.programLines.size());
    std::vector<int> height(size_t(count) + 1, 0);
    std::vector<signed char> kind(size_t(count), 0);  // 1 start, -1 end marker, 2 boundary
    for (int i = 0; i < count; ++i) {
        const QString& line = std::as_const(e.programLines)[i];
        if (line == u"終わり" || line.startsWith(u"手順は")) kind[size_t(i)] = 2;
        else if (isLoopEnd(line)) kind[size_t(i)] = -1;
        else if (isLoopStart(line)) kind[size_t(i)] = 1;
        height[size_t(i) + 1] = height[size_t(i)] + (kind[size_t(i)] == 2 ? 0 : kind[size_t(i)]);
    }
    ends.assign(size_t(count), -1);
    stops.assign(size_t(count), count);
    // The nearest end marker below by its height, for the lines since the last boundary.
    std::unordered_map<int, int> nearest;
    int stop = count;
    for (int i = count - 1; i >= 0; --i) {
        const int h = height[size_t(i)];
        if (kind[size_t(i)] == 2) {
            nearest.clear();
            stop = i;
        } else {
            if (kind[size_t(i)] == -1) nearest[h] = i;
            const auto it = nearest.find(h);
            if (it != nearest.end()) ends[size_t(i)] = it->second;
        }
        stops[size_t(i)] = stop;
    }
}

}  // namespace

int findLoopEnd(VKS& e, int first, int* stop) {
    CompiledBodies& b = *e.plans().bodies;
    const size_t count = size_t(e.programLines.size());
    if (b.loopEndsGeneration != e.procedureGeneration || b.loopEnds.size() != count) {
        findAllLoopEnds(e, b.loopEnds, b.loopStops);
        b.loopEndsGeneration = e.procedureGeneration;
    }
    if (first < 0 || size_t(first) >= count) {
        *stop = int(count);
        return -1;
    }
    const int end = b.loopEnds[size_t(first)];
    if (end < 0) *stop = b.loopStops[size_t(first)];
    return end;
}

namespace {

const QString kNoCounter = QStringLiteral("繰り返しの変数が正しくありません。\\n「から」「まで」で繰り返すときは、数える変数を「に」の前に書いてください。\\n%1");

// Whether a counter read back as `text` holds the number written to it.
bool keepsNumber(const std::optional<QString>& text, double written) {
    return text && toNumber(*text) == toNumber(formatNumber(written));
}

// A count as the loop runs it: rounded, and the largest count for one beyond
// what a pass counter holds (such a loop runs until it is left or stopped).
long long wholeCount(double value) {
    const double whole = roundHalfEven(value);
    if (!(whole > -9.2e18)) return 0;  // below the range, or not a number
    if (whole >= 9.2e18) return std::numeric_limits<long long>::max();
    return static_cast<long long>(whole);
}

// The walk of a pass over the body lines [first, end) from line `start`. A jump
// to the loop's own line goes on with its first body line.
[[gnu::noinline]] Completion walkPass(VKS& e, int first, int end, int start) {
    return walkLines(e, start, end, JumpScope{first - 1, end - 1}, [&e](int i) { return bodyLine(e, i); });
}

// A pass over the body lines [first, end) whose compiled run ended with `r`: the
// walk runs the rest when it handed over. Normal: the pass ran to its end;
// anything else ends the loop.
[[gnu::always_inline]] inline Completion passEnded(VKS& e, int first, int end, const CompiledEnd& r) {
    if (Q_LIKELY(!r.handover)) return {};
    // The walk goes on after the line that handed over, as after any line.
    const int next = lineAfter(r.completion, r.line, JumpScope{first - 1, end - 1});
    if (next < 0) return handedUp(r.completion, r.line);
    return walkPass(e, first, end, next);
}

// One pass over the body lines [first, end), compiled when the body allows it.
[[gnu::always_inline]] inline Completion runPass(VKS& e, int first, int end, const CompiledBody* compiled,
                                                 BodyVariables* variables = nullptr) {
    if (!compiled) return walkPass(e, first, end, first);
    return passEnded(e, first, end, runCompiledBody(e, *compiled, variables));
}

// What a loop whose last line is `end` hands on once it ended with `c`: the walk
// goes on after the loop, unless the loop was left for something further out.
Completion loopEnded(const Completion& c, int end) {
    switch (c.flow) {
    case Flow::Normal:
    case Flow::LeaveLoop:
        return Completion::jumpAfter(end);
    case Flow::Jump:
    case Flow::Stop:
        return c;
    default:
        return {c.flow, end};
    }
}

// The body of a one-line loop: between the first "「" and the last "」" outside other brackets.
bool oneLineBody(const QString& arg, QString* body) {
    const qsizetype open = arg.indexOf(u'「');
    const qsizetype close = findLastOutside(arg, u"」", kCallBrackets);
    if (open < 0 || close <= 0 || close - 1 <= open) return false;
    *body = arg.mid(open + 1, close - 1 - open - 1);
    return true;
}

Completion commandRepeat(Call& call) {
    VKS& e = call.engine;
    QString countText = QStringLiteral("回"), ni = QStringLiteral("に"), endText = QStringLiteral("まで"),
            startText = QStringLiteral("から");
    extractArgs(call.statement, {&countText, &ni, &endText, &startText});
    // Copies: evaluating the arguments may run statements that reuse the record.
    const QString arg1 = call.statement.arg1;
    const QString arg2 = call.statement.arg2;
    const QString verb = call.statement.verb;
    const QString plain = call.statement.plainText();
    const bool hasCount = !countText.isEmpty();
    const QString counterName = arg2;
    const bool endless = arg2 == u"永遠" || ni == u"永遠" || plain.startsWith(u"永遠");
    if (!endless && !hasCount && endText.isEmpty()) {
        if (verb.contains(u"終わり")) {
            e.reportError(QStringLiteral("繰り返しのバグです。\\n原因調査中です"), Icon::Information);
        } else {
            e.reportError(35, Icon::Information);
        }
        return {};
    }
    const bool conditional = endless || !endText.isEmpty();
    const bool hasCounter = !counterName.isEmpty() && !endless;
    // The block form's end is found before anything is evaluated or set.
    const int here = e.contextCounter();
    const int first = here + 1;
    int end = -1;
    // A loop that cannot run: reported, and a block loop's body is passed over.
    auto refuse = [&](const QString& detail) -> Completion {
        e.reportError(kNoCounter, Icon::Information, detail);
        if (end < 0) return {};
        return Completion::jumpAfter(end);
    };
    if (arg1.isEmpty()) {
        if (nestedTooDeeply(e, plain)) return {};
        int stop = 0;
        end = findLoopEnd(e, first, &stop);
        if (end < 0) {
            e.reportError(QStringLiteral("「繰り返し終わり」がありません。"), Icon::Information);
            return Completion::jumpAfter(stop - 1);
        }
    }
    // A range counts with a variable: without one it could never reach its end.
    if (conditional && !endless && !hasCounter) return refuse(plain);
    const double countValue = hasCount ? e.evalNumber(countText) : 0;
    const double endValue = endText.isEmpty() ? 0 : roundHalfEven(e.evalNumber(endText));
    // The counter: a plain name is kept as a number between passes.
    const std::shared_ptr<const NameRef> counter = hasCounter ? e.nameRef(counterName) : nullptr;
    auto readCounter = [&]() -> double {
        if (counter->plain) {
            const Variable* v = e.findVariable(*counter);
            return v ? v->number() : 0;
        }
        const std::optional<QString> v = variableText(e, counterName);
        return v ? toNumber(*v) : 0;
    };
    auto writeCounter = [&](double value) {
        if (counter->plain) e.variableSlot(*counter, counterName).setNumber(value);
        else e.setVariable(counterName, formatNumber(value));
    };
    double start = 0;
    if (hasCounter) {
        start = startText.isEmpty() ? readCounter() : e.evalNumber(startText);
        writeCounter(start);
        // A name that does not keep the number (an element index that cannot be
        // stored...) would leave a range running for ever.
        if (conditional && !counter->plain && !keepsNumber(variableText(e, counterName), start))
            return refuse(counterName);
    }
    // A range whose start lies above its end counts down.
    const bool down = conditional && !endless && hasCounter && start > endValue;
    const long long count = hasCount ? wholeCount(countValue) : 0;

    // After a pass: step the counter; true when the loop has reached its end.
    auto stepCounter = [&]() -> bool {
        if (!hasCounter) return false;
        double value;
        if (counter->plain) {
            // The variable is read and written in one place (made, empty, when gone).
            Variable* found = e.findVariable(*counter);
            Variable& v = found ? *found : e.variableSlot(*counter, counterName);
            value = v.number();
            v.setNumber(down ? value - 1 : value + 1);
        } else {
            value = readCounter();
            writeCounter(down ? value - 1 : value + 1);
        }
        if (!conditional) return false;
        if (endless) return false;
        return down ? value <= endValue : value >= endValue;
    };

    EventPump pump(e);
    if (!arg1.isEmpty()) {
        QString body;
        if (!oneLineBody(arg1, &body)) {
            e.reportError(22, Icon::Information);
            return {};
        }
        // A body that hands on anything but the next line ends the loop.
        Completion c;
        if (conditional) {
            while (true) {
                c = e.runComnd(body);
                pump.maybe();
                if (!c.normal() || e.stopping()) break;
                if (stepCounter()) break;
            }
        } else {
            for (long long k = 0; k < count; ++k) {
                c = e.runComnd(body);
                pump.maybe();
                if (!c.normal() || e.stopping()) break;
                stepCounter();
            }
        }
        return c.flow == Flow::LeaveLoop ? Completion() : c;
    }

    // Block form: the body runs from the next line to the matching end marker.
    // Kept while the loop runs: the program's lines may be scanned again meanwhile.
    // While a debugger watches, every line runs through the line walk.
    const std::shared_ptr<const CompiledBody> compiled =
        RunHooks::observer ? nullptr : compiledLoopBody(e, first, end);
    Completion c;
    if (conditional && !endless && hasCounter && counter->plain && !e.control().plainWalk) {
        // The usual counted loop: the counter is read and stepped where it lies,
        // found once with the body's variables while they hold.
        const NameRef& ref = *counter;
        const CompiledBody* body = compiled.get();
        const bool closed = body && isClosed(*body);
        BodyVariables variables;
        variables.counterRef = &ref;
        while (true) {
            if (closed) {
                // While the body keeps to its variables, its passes and the steps
                // run back to back in the compiled form.
                CompiledEnd last;
                if (runCountedPasses(e, *body, variables, endValue, down, pump, &last)) break;
                c = passEnded(e, first, end, last);
            } else {
                c = runPass(e, first, end, body, &variables);
            }
            if (!c.normal()) break;
            if (pump.maybe()) variables.forget();
            Variable* found = variables.ready ? variables.counter : e.findVariable(ref);
            Variable& v = found ? *found : e.variableSlot(ref, counterName);
            double value;
            if (!v.exactNumber(&value)) value = v.number();
            v.setNumber(down ? value - 1 : value + 1);
            if (down ? value <= endValue : value >= endValue) break;
        }
    } else if (conditional) {
        while (true) {
            c = runPass(e, first, end, compiled.get());
            if (!c.normal()) break;
            pump.maybe();
            if (stepCounter()) break;
        }
    } else {
        // Without a counter the body's variables may be found once for many passes.
        BodyVariables variables;
        for (long long k = 0; k < count; ++k) {
            c = runPass(e, first, end, compiled.get(), hasCounter ? nullptr : &variables);
            if (!c.normal()) break;
            if (pump.maybe()) variables.forget();
            stepCounter();
        }
    }
    if (e.stopping()) return Completion::stop();
    return loopEnded(c, end);
}
VKS_FLOW_COMMAND(2, commandRepeat);

Completion commandLeave(Call& call) {
    QString what = call.statement.arg1;
    if (what.isEmpty()) what = extractArg(call.statement, QStringLiteral("から"));
    if (what == u"もし") return {Flow::LeaveBlock};
    if (what == u"繰り返し") return {Flow::LeaveLoop};
    return {Flow::LeaveProcedure};
}
VKS_FLOW_COMMAND(17, commandLeave);

Completion commandJump(Call& call) {
    VKS& e = call.engine;
    QString label = call.statement.arg2;
    if (label.isEmpty()) {
        e.reportError(29, Icon::Error, label);
        return {};
    }
    if (!label.endsWith(u'：')) label.append(u'：');
    const int index = int(e.programLines.indexOf(label));
    if (index < 0) {
        e.reportError(29, Icon::Error, label);
        return {};
    }
    return Completion::jumpAfter(index);
}
VKS_FLOW_COMMAND(12, commandJump);

QString normalisedCase(const QString& v) {
    return isNumeric(v) ? formatNumber(roundHalfEven(toNumber(v))) : v;
}

Completion commandSwitch(Call& call) {
    VKS& e = call.engine;
    if (call.statement.arg2.isEmpty()) {
        e.reportError(QStringLiteral("変数を指定してください"), Icon::Information);
        return {};
    }
    if (nestedTooDeeply(e, call.statement.plainText())) return {};
    const QString value = normalisedCase(e.evalArg(call.statement.arg2));
    const int last = int(e.programLines.size()) - 1;
    const int start = e.contextCounter();
    auto isEnd = [](const QString& line) { return line == u"分岐終わり" || line == u"終わり"; };
    int i = start + 1;
    bool matched = false;
    for (; i <= last; ++i) {
        const QString& line = e.programLines[i];
        if (isEnd(line)) break;
        if (line == u"他の場合") {
            matched = true;
            break;
        }
        if (!line.endsWith(u"の場合")) continue;
        const QString caseText = line.left(line.size() - 3);
        const QStringList pieces = splitOutsideSeparators(caseText);
        for (const QString& piece : pieces) {
            if (normalisedCase(e.evalArg(piece)) == value) {
                matched = true;
                break;
            }
        }
        if (matched) break;
    }
    Completion left;  // a leave that ended the case's lines, handed on after the switch
    if (matched) {
        // The case's lines, up to the next case or the switch's end.
        const Completion c = walkLines(e, i + 1, last + 1, JumpScope{start, last}, [&](int k) {
            const QString& line = std::as_const(e.programLines)[k];
            if (line.endsWith(u"の場合") || isEnd(line)) return Step::End;
            return line.isEmpty() || line.endsWith(u'：') ? Step::Skip : Step::Run;
        });
        if (c.flow == Flow::Stop || c.flow == Flow::Jump) return c;
        if (c.leaves()) left = c;
        i = c.line;
        while (i <= last && !isEnd(e.programLines[i])) ++i;
    }
    if (e.stopping()) return Completion::stop();
    int line = i;
    if (i > last) {
        // No 分岐終わり: the switch ends with the program.
        line = last;
    } else if (e.programLines[i] == u"終わり") {
        line = i - 1;  // the procedure ends at its own end line
    }
    if (left.leaves()) return {left.flow, line};
    return Completion::jumpAfter(line);
}
VKS_FLOW_COMMAND(46, commandSwitch);

}  // namespace
}  // namespace vks
