#include "services/regex.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <QHash>
#include <QVarLengthArray>
#include <algorithm>
#include <memory>
#include <new>

#include "engine/vks.h"

namespace vks {
namespace {

// Work allowed from one starting position before a search gives up: enough for
// any sensible pattern on large texts, under a second for a runaway one. The
// memory for backtracking is bounded too (in KiB).
constexpr uint32_t kMatchLimit = 5'000'000;
constexpr uint32_t kHeapLimitKiB = 256 * 1024;
// The stack of searches run as machine code; a search that needs more runs again
// in the interpreter, whose heap is larger.
constexpr size_t kJitStackLimit = 16 * 1024 * 1024;

// A compiled pattern. One that runs often enough is also compiled to machine code;
// the first runs use the interpreter, so a pattern used once costs no more.
struct Compiled {
    explicit Compiled(pcre2_code* c) : code(c) {
        pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups);
    }
    ~Compiled() { pcre2_code_free(code); }
    Compiled(const Compiled&) = delete;
    Compiled& operator=(const Compiled&) = delete;
    // Called before each search.
    void used() {
        if (jitTried || ++runs < kRunsBeforeJit) return;
        jitTried = true;
        jit = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
    }
    static constexpr int kRunsBeforeJit = 8;
    pcre2_code* code;
    uint32_t groups = 0;
    int runs = 0;
    bool jitTried = false;
    bool jit = false;
};
using CodePtr = std::shared_ptr<Compiled>;

// The script-visible number of a rejected pattern.
int errorNumberOf(int pcreError) {
    switch (pcreError) {
    case PCRE2_ERROR_MISSING_SQUARE_BRACKET:
        return 5019;
    case PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS:
        return 5020;
    case PCRE2_ERROR_QUANTIFIER_INVALID:
        return 5018;
    case PCRE2_ERROR_CLASS_RANGE_ORDER:
    case PCRE2_ERROR_CLASS_INVALID_RANGE:
        return 5021;
    default:
        return 5017;
    }
}

// Compiled patterns, kept per thread: scripts run the same pattern in loops.
CodePtr compile(const QString& pattern, const RegexOptions& options, int* errorNumber) {
    uint32_t flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_BSUX |
                     PCRE2_ALLOW_EMPTY_CLASS | PCRE2_MATCH_UNSET_BACKREF;
    if (options.ignoreCase) flags |= PCRE2_CASELESS;
    if (options.multiline) flags |= PCRE2_MULTILINE;

    // Loops mostly run one pattern again and again: the last one is at hand without a key.
    struct Last {
        QString pattern;
        uint32_t flags = 0;
        CodePtr code;
    };
    thread_local Last last;
    // The same text (often the very same piece of memory) as the last time.
    if (last.code && last.flags == flags &&
        ((last.pattern.constData() == pattern.constData() && last.pattern.size() == pattern.size()) ||
         last.pattern == pattern))
        return last.code;

    thread_local QHash<QString, CodePtr> cache;
    QString key = pattern;
    key.append(QChar(0)).append(QString::number(flags));
    if (auto it = cache.constFind(key); it != cache.constEnd()) {
        last = {pattern, flags, *it};
        return *it;
    }

    std::unique_ptr<pcre2_compile_context, decltype(&pcre2_compile_context_free)> context(
        pcre2_compile_context_create(nullptr), &pcre2_compile_context_free);
    // Lines end at LF; with "^" and "$" at line breaks, CR LF and CR end lines too.
    pcre2_set_newline(context.get(), options.multiline ? PCRE2_NEWLINE_ANYCRLF : PCRE2_NEWLINE_LF);
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), PCRE2_SIZE(pattern.size()), flags,
                                     &error, &errorOffset, context.get());
    if (!code) {
        if (errorNumber) *errorNumber = errorNumberOf(error);
        return nullptr;
    }
    CodePtr ptr = std::make_shared<Compiled>(code);
    if (cache.size() >= 256) cache.clear();
    cache.insert(key, ptr);
    last = {pattern, flags, ptr};
    return ptr;
}

// Match data with room for at least `pairs` offsets, kept per thread: a search
// runs no other search while it uses it.
pcre2_match_data* matchData(uint32_t pairs) {
    struct Holder {
        pcre2_match_data* data = nullptr;
        ~Holder() {
            if (data) pcre2_match_data_free(data);
        }
    };
    thread_local Holder holder;
    if (!holder.data || pcre2_get_ovector_count(holder.data) < pairs) {
        if (holder.data) pcre2_match_data_free(holder.data);
        holder.data = pcre2_match_data_create(pairs, nullptr);
    }
    return holder.data;
}

pcre2_match_context* matchContext() {
    struct Holder {
        pcre2_match_context* context = pcre2_match_context_create(nullptr);
        // Machine-code searches keep their backtracking here, grown as needed up to the limit.
        pcre2_jit_stack* stack = pcre2_jit_stack_create(32 * 1024, kJitStackLimit, nullptr);
        Holder() {
            pcre2_set_match_limit(context, kMatchLimit);
            pcre2_set_heap_limit(context, kHeapLimitKiB);
            if (stack) pcre2_jit_stack_assign(context, nullptr, stack);
        }
        ~Holder() {
            pcre2_match_context_free(context);
            if (stack) pcre2_jit_stack_free(stack);
        }
    };
    thread_local Holder holder;
    return holder.context;
}

// Runs the compiled pattern over the subject and calls found(start, end, ovector,
// rc) for each match (the first only unless global). False at the match limit.
template <typename Found>
bool forEachMatch(Compiled& compiled, const QString& subject, const RegexOptions& options, Found found) {
    compiled.used();
    pcre2_match_data* const data = matchData(compiled.groups + 1);
    if (!data) throw std::bad_alloc();
    const auto* units = reinterpret_cast<PCRE2_SPTR>(subject.utf16());
    const qsizetype length = subject.size();
    qsizetype offset = 0;
    bool jit = compiled.jit;
    pcre2_match_context* const context = matchContext();
    while (offset <= length) {
        int rc = jit ? pcre2_jit_match(compiled.code, units, PCRE2_SIZE(length), PCRE2_SIZE(offset), 0, data, context)
                     : PCRE2_ERROR_JIT_STACKLIMIT;
        if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
            // Not compiled to machine code, or the machine code ran out of room where
            // the interpreter, with its larger heap, may not: this search and the rest
            // of this run use the interpreter.
            jit = false;
            rc = pcre2_match(compiled.code, units, PCRE2_SIZE(length), PCRE2_SIZE(offset), PCRE2_NO_JIT, data, context);
        }
        if (rc == PCRE2_ERROR_NOMATCH) break;
        // The match or memory limit: the pattern backtracks without end.
        if (rc < 0) return false;
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
        const qsizetype start = qsizetype(ov[0]);
        const qsizetype end = qsizetype(ov[1]) < start ? start : qsizetype(ov[1]);  // "\K" in a lookahead
        found(start, end, ov, rc);
        if (!options.global) break;
        if (end > start) {
            offset = end;
        } else {
            // An empty match: the next search starts one character later.
            const bool pair = end + 1 < length && QChar::isHighSurrogate(subject[end].unicode()) &&
                              QChar::isLowSurrogate(subject[end + 1].unicode());
            offset = end + (pair ? 2 : 1);
        }
    }
    return true;
}

// Group g (1..groups) of a match: empty text for a group that did not take part.
inline QStringView groupOf(const QString& subject, const PCRE2_SIZE* ov, int rc, uint32_t g) {
    if (int(g) >= rc || ov[2 * g] == PCRE2_UNSET) return {};
    return QStringView(subject).mid(qsizetype(ov[2 * g]), qsizetype(ov[2 * g + 1] - ov[2 * g]));
}

bool findAll(const QString& pattern, const QString& subject, const RegexOptions& options, QList<RegexMatch>* matches,
             int* errorNumber) {
    if (matches) matches->clear();
    const CodePtr code = compile(pattern, options, errorNumber);
    if (!code) return false;
    const uint32_t groups = code->groups;
    const bool done = forEachMatch(*code, subject, options, [&](qsizetype start, qsizetype end, const PCRE2_SIZE* ov, int rc) {
        if (!matches) return;
        RegexMatch m;
        m.position = start + 1;
        m.length = end - start;
        m.value = subject.mid(start, end - start);
        for (uint32_t g = 1; g <= groups; ++g) m.submatches.append(groupOf(subject, ov, rc, g).toString());
        matches->append(std::move(m));
    });
    if (!done) {
        if (errorNumber) *errorNumber = kRegexTooComplex;
        if (matches) matches->clear();
        return false;
    }
    return true;
}

// The pieces of a replaced text, joined once all are known.
using Pieces = QVarLengthArray<QStringView, 16>;

// The replacement text for one match (from start to end, groups in ov): $1..$99,
// $&, $`, $', $$. Text between references goes in runs.
void expand(const QString& replacement, const QString& subject, qsizetype start, qsizetype end,
            const PCRE2_SIZE* ov, int rc, uint32_t groups, Pieces* out) {
    const QStringView r(replacement);
    const qsizetype n = r.size();
    qsizetype run = 0;  // start of the text not yet appended
    for (qsizetype i = r.indexOf(u'$'); i >= 0 && i + 1 < n; i = r.indexOf(u'$', i + 1)) {
        const QChar next = r[i + 1];
        QStringView part;
        qsizetype skip = 0;  // characters of the reference after "$"
        if (next == u'$') {
            part = r.mid(i, 1);
            skip = 1;
        } else if (next == u'&') {
            part = QStringView(subject).mid(start, end - start);
            skip = 1;
        } else if (next == u'`') {
            part = QStringView(subject).left(start);
            skip = 1;
        } else if (next == u'\'') {
            part = QStringView(subject).mid(start + (end - start));
            skip = 1;
        } else if (next >= u'0' && next <= u'9') {
            const int d1 = next.unicode() - u'0';
            const int d2 = (i + 2 < n && r[i + 2] >= u'0' && r[i + 2] <= u'9') ? r[i + 2].unicode() - u'0' : -1;
            if (d2 >= 0 && d1 * 10 + d2 >= 1 && uint32_t(d1 * 10 + d2) <= groups) {
                part = groupOf(subject, ov, rc, uint32_t(d1 * 10 + d2));
                skip = 2;
            } else if (d1 >= 1 && uint32_t(d1) <= groups) {
                part = groupOf(subject, ov, rc, uint32_t(d1));
                skip = 1;
            }
        }
        if (skip == 0) continue;  // not a reference: the "$" stays as written
        out->append(r.mid(run, i - run));
        out->append(part);
        i += skip;
        run = i + 1;
    }
    out->append(r.mid(run));
}

QString joined(const Pieces& pieces) {
    qsizetype size = 0;
    for (QStringView p : pieces) size += p.size();
    QString text(size, Qt::Uninitialized);
    QChar* at = text.data();
    for (QStringView p : pieces) at = std::copy(p.begin(), p.end(), at);
    return text;
}

}  // namespace

bool regexFind(const QString& pattern, const QString& subject, const RegexOptions& options, QList<RegexMatch>* matches,
               int* errorNumber) {
    return findAll(pattern, subject, options, matches, errorNumber);
}

bool regexReplace(const QString& pattern, const QString& subject, const QString& replacement,
                  const RegexOptions& options, QString* result, int* errorNumber) {
    const CodePtr code = compile(pattern, options, errorNumber);
    if (!code) return false;
    const uint32_t groups = code->groups;
    Pieces out;
    qsizetype done = 0;
    const bool finished = forEachMatch(*code, subject, options, [&](qsizetype start, qsizetype end, const PCRE2_SIZE* ov, int rc) {
        out.append(QStringView(subject).mid(done, start - done));
        expand(replacement, subject, start, end, ov, rc, groups, &out);
        done = start + (end - start);
    });
    if (!finished) {
        if (errorNumber) *errorNumber = kRegexTooComplex;
        return false;
    }
    out.append(QStringView(subject).mid(done));
    if (result) *result = joined(out);
    return true;
}

int regexMatches(VKS& engine, const QString& subject, const QString& pattern, QList<RegexMatch>* matches,
                 bool ignoreCase, bool global) {
    RegexOptions options;
    options.ignoreCase = ignoreCase;
    options.global = global;
    QList<RegexMatch> found;
    int error = 0;
    if (!findAll(pattern, subject, options, &found, &error)) {
        if (matches) matches->clear();
        engine.reportError(38, Icon::Error, QString::number(error));
        return 0;
    }
    const int count = int(found.size());
    if (matches) *matches = std::move(found);
    return count;
}

}  // namespace vks
