// Regular expressions with ECMAScript-like rules on UTF-16 text (PCRE2, 16-bit).
// Positions count characters from 1. A match limit keeps any pattern from
// hanging the engine.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace vks {

class VKS;

struct RegexMatch {
    qsizetype position = 0;  // 1-based
    qsizetype length = 0;
    QString value;
    QStringList submatches;  // groups 1..n; empty text for a group that did not take part
};

struct RegexOptions {
    bool ignoreCase = false;
    bool global = false;     // all matches, not only the first
    bool multiline = false;  // "^" and "$" at line breaks
};

// The error number of a search that gave up at the match limit (a pattern that
// backtracks without end, such as "(a+)+$" on a long text that fails).
constexpr int kRegexTooComplex = 28;

// Runs the pattern over the subject. False when the pattern is rejected, with
// *errorNumber set to the script-visible number: 5019 a missing "]", 5020 a
// missing ")", 5018 nothing to repeat, 5021 a range out of order, 5017 any
// other fault. A search that reaches the match limit also gives false, with
// kRegexTooComplex, and no matches.
//
// The dialect is ECMAScript-like: "$" only at the very end (unless multiline),
// "." anything but LF, "\w", "\d", "\s" and "\b" ASCII only, "[^]" any
// character, "\uHHHH", a reference to a group that did not take part matches
// empty text; ignoring case folds full-width letters too. In a global search
// an empty match moves the next search on by one character (a surrogate pair
// counts as one).
bool regexFind(const QString& pattern, const QString& subject, const RegexOptions& options,
               QList<RegexMatch>* matches, int* errorNumber);

// Replaces the matches; the replacement may use $1..$99, $&, $`, $' and $$.
bool regexReplace(const QString& pattern, const QString& subject, const QString& replacement,
                  const RegexOptions& options, QString* result, int* errorNumber);

// As scripts see it: a rejected pattern reports message 38 with its number and
// gives 0; otherwise the number of matches.
int regexMatches(VKS& engine, const QString& subject, const QString& pattern, QList<RegexMatch>* matches,
                 bool ignoreCase, bool global);

}  // namespace vks
