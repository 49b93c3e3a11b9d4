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

// Runs the pattern over the subject. False when the pattern is rejected, with
// *errorNumber set to the script-visible number (5017 and up).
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
