/*
 * Regular-expression search and replace over QString text with PCRE2 in 16-bit code units. compile
 * turns a pattern and options into flags and returns the thread's last code when both repeat, then
 * looks in a per-thread hash, and only then compiles and caches. findAll runs pcre2_match from
 * advancing offsets, using per-thread match data and a match context that bounds work and heap,
 * and collects RegexMatch records with 1-based positions. regexReplace rebuilds the subject around
 * those matches through expand, and regexMatches reports failures to the engine. Pattern errors
 * and exceeded limits come back through errorNumber.
 */
#include "language/regex.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <QHash>
#include <memory>
#include <new>

#include "engine/vks.h"

namespace vks {
namespace {

// Work allowed from one starting position before a search gives up: enough for
// any sensible pattern on large texts, under a second for a runaway one. The
// memory for backtracking is bounded too (in KiB).
constexpr uint32_t kMatchLimit = 5'000'000;
// 256 * 1024 KiB is 256 MiB of heap for one match.
constexpr uint32_t kHeapLimitKiB = 256 * 1024;

// The code is freed only when its last shared_ptr drops, so code already handed out outlives a
// cache clear or a change of the last-used entry.
struct CodeDeleter {
    void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
using CodePtr = std::shared_ptr<pcre2_code>;

// The script-visible number of a rejected pattern.
int errorNumberOf(int pcreError) {
    // Four compile errors get numbers of their own (the two range errors share one); every other
    // error becomes 5017.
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
    // A repeat of the last pattern and flags skips building the hash key.
    if (last.code && last.flags == flags && last.pattern == pattern) return last.code;

    thread_local QHash<QString, CodePtr> cache;
    QString key = pattern;
    // The key is the pattern, a NUL and the flags in decimal. The newline choice below follows
    // multiline, which is in the flags, so the key covers it.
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
        // errorNumber may be null; the caller then learns only that compiling failed.
        if (errorNumber) *errorNumber = errorNumberOf(error);
        return nullptr;
    }
    CodePtr ptr(code, CodeDeleter());
    // The cache is emptied whole at 256 entries; codes still held by `last` or a running search
    // stay alive through their shared_ptr.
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
    // The match data only grows: it is reused while it has room for the pattern's groups plus the
    // whole match, and replaced by a larger one otherwise.
    if (!holder.data || pcre2_get_ovector_count(holder.data) < pairs) {
        if (holder.data) pcre2_match_data_free(holder.data);
        holder.data = pcre2_match_data_create(pairs, nullptr);
    }
    return holder.data;
}

pcre2_match_context* matchContext() {
    struct Holder {
        // Made once per thread on first use, with both limits set before any match runs.
        pcre2_match_context* context = pcre2_match_context_create(nullptr);
        Holder() {
            pcre2_set_match_limit(context, kMatchLimit);
            pcre2_set_heap_limit(context, kHeapLimitKiB);
        }
        ~Holder() { pcre2_match_context_free(context); }
    };
    thread_local Holder holder;
    return holder.context;
}

bool findAll(const QString& pattern, const QString& subject, const RegexOptions& options, QList<RegexMatch>* matches,
             int* errorNumber) {
    // The list is cleared first, so a failure leaves it empty.
    if (matches) matches->clear();
    const CodePtr code = compile(pattern, options, errorNumber);
    if (!code) return false;
    uint32_t groups = 0;
    pcre2_pattern_info(code.get(), PCRE2_INFO_CAPTURECOUNT, &groups);
    pcre2_match_data* const data = matchData(groups + 1);
    // pcre2_match_data_create gives null when memory runs out.
    if (!data) throw std::bad_alloc();
    const auto* units = reinterpret_cast<PCRE2_SPTR>(subject.utf16());
    const qsizetype length = subject.size();
    qsizetype offset = 0;
    // offset == length is still searched, so a pattern like "x*" can match empty at the very end.
    while (offset <= length) {
        const int rc = pcre2_match(code.get(), units, PCRE2_SIZE(length), PCRE2_SIZE(offset), 0, data,
                                   matchContext());
        if (rc == PCRE2_ERROR_NOMATCH) break;
        if (rc < 0) {
            // The match or memory limit: the pattern backtracks without end.
            if (errorNumber) *errorNumber = kRegexTooComplex;
            if (matches) matches->clear();
            return false;
        }
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
        const qsizetype start = qsizetype(ov[0]);
        const qsizetype end = qsizetype(ov[1]) < start ? start : qsizetype(ov[1]);  // "\K" in a lookahead
        if (matches) {
            RegexMatch m;
            // 1-based: a match at unit 0 has position 1; expand and regexReplace subtract 1 again.
            m.position = start + 1;
            m.length = end - start;
            m.value = subject.mid(start, end - start);
            for (uint32_t g = 1; g <= groups; ++g) {
                // Only groups below rc were set by this match. For "(a)|(b)" on "b", rc is 3 and
                // group 1 is PCRE2_UNSET, so it gives an empty text.
                const bool set = int(g) < rc && ov[2 * g] != PCRE2_UNSET;
                m.submatches.append(set ? subject.mid(qsizetype(ov[2 * g]), qsizetype(ov[2 * g + 1] - ov[2 * g]))
                                        : QString());
            }
            matches->append(std::move(m));
        }
        if (!options.global) break;
        if (end > start) {
            offset = end;
        } else {
            // An empty match: the next search starts one character later.
            const bool pair = end + 1 < length && QChar::isHighSurrogate(subject[end].unicode()) &&
                              QChar::isLowSurrogate(subject[end + 1].unicode());
            // The next search starts one unit later, or two before a surrogate pair, so it never
            // starts inside a character. "x*" on "ab" finds empty matches at 0, 1 and 2, and
            // offset 3 ends the loop.
            offset = end + (pair ? 2 : 1);
        }
    }
    return true;
}

// The replacement text for one match: $1..$99, $&, $`, $', $$.
void expand(const QString& replacement, const QString& subject, const RegexMatch& m, QString* out) {
    const qsizetype n = replacement.size();
    const qsizetype groups = m.submatches.size();
    const qsizetype start = m.position - 1;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = replacement[i];
        // A '$' that is the last character is copied as it is.
        if (c != u'$' || i + 1 >= n) {
            out->append(c);
            continue;
        }
        const QChar next = replacement[i + 1];
        if (next == u'$') {
            out->append(u'$');
            ++i;
        } else if (next == u'&') {
            out->append(m.value);
            ++i;
        } else if (next == u'`') {
            out->append(QStringView(subject).left(start));
            ++i;
        } else if (next == u'\'') {
            out->append(QStringView(subject).mid(start + m.length));
            ++i;
        } else if (next >= u'0' && next <= u'9') {
            const int d1 = next.unicode() - u'0';
            const int d2 = (i + 2 < n && replacement[i + 2] >= u'0' && replacement[i + 2] <= u'9')
                               ? replacement[i + 2].unicode() - u'0'
                               : -1;
            // Two digits win when they name an existing group: with 12 groups "$12" is group 12,
            // but with 3 groups it is group 1 followed by "2".
            if (d2 >= 0 && d1 * 10 + d2 >= 1 && d1 * 10 + d2 <= groups) {
                out->append(m.submatches[d1 * 10 + d2 - 1]);
                i += 2;
            } else if (d1 >= 1 && d1 <= groups) {
                out->append(m.submatches[d1 - 1]);
                ++i;
            } else {
                // No such group: the '$' is kept and the digits are copied by the following
                // iterations.
                out->append(c);
            }
        } else {
            out->append(c);
        }
    }
}

}  // namespace

bool regexFind(const QString& pattern, const QString& subject, const RegexOptions& options, QList<RegexMatch>* matches,
               int* errorNumber) {
    return findAll(pattern, subject, options, matches, errorNumber);
}

bool regexReplace(const QString& pattern, const QString& subject, const QString& replacement,
                  const RegexOptions& options, QString* result, int* errorNumber) {
    QList<RegexMatch> matches;
    if (!findAll(pattern, subject, options, &matches, errorNumber)) return false;
    QString out;
    out.reserve(subject.size() + replacement.size() * matches.size());
    qsizetype done = 0;
    for (const RegexMatch& m : matches) {
        const qsizetype start = m.position - 1;
        // Matches come in order and never overlap, because the offset only moves forward; the text
        // between the previous match end and this start is copied unchanged.
        out.append(QStringView(subject).mid(done, start - done));
        expand(replacement, subject, m, &out);
        done = start + m.length;
    }
    out.append(QStringView(subject).mid(done));
    // result is written only on success and may be null.
    if (result) *result = out;
    return true;
}

int regexMatches(VKS& engine, const QString& subject, const QString& pattern, QList<RegexMatch>* matches,
                 bool ignoreCase, bool global) {
    RegexOptions options;
    options.ignoreCase = ignoreCase;
    options.global = global;
    QList<RegexMatch> found;
    int error = 0;
    // On failure, message 38 is reported with the error number as its text and 0 is returned, the
    // same count as no match.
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
