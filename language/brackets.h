// Bracket rules: a mark inside 「」, （）, () or ［］ belongs to the bracketed
// text and does not count.
#pragma once
#include <QString>
#include <QStringView>

namespace vks {

struct BracketPair {
    QChar open;
    QChar close;
};

struct BracketSet {
    const BracketPair* pairs;
    int count;
};

// The four pairs used for particles, assignment and comment marks and chains.
extern const BracketSet kAllBrackets;
// （） () 「」: for "＆" in values.
extern const BracketSet kConcatBrackets;
// 「」（）: for operators in values.
extern const BracketSet kOperatorBrackets;
// （）「」: for list separators and comment marks in the pre-scan.
extern const BracketSet kListBrackets;
// （）(): for the embedding test.
extern const BracketSet kCallBrackets;

// Yes when the character at the 1-based position lies inside brackets of one of
// the pairs. A pair that is unbalanced over the whole text is ignored.
bool insideBrackets(QStringView text, qsizetype position, const BracketSet& set);

// 1-based position of the last `mark` outside the four bracket pairs; 0 when none.
qsizetype findLastOutside(QStringView text, QStringView mark, const BracketSet& set = kAllBrackets);

// 1-based position of the first `mark` after `start` (1-based; 0 searches from the
// beginning) that is outside the given pairs; 0 when none.
qsizetype findFirstOutside(QStringView text, QStringView mark, const BracketSet& set,
                           qsizetype start = 0);

// Marks every character of the text as inside (true) or outside brackets, in one pass.
// depth[i] != 0 means position i+1 is inside.
void bracketMap(QStringView text, const BracketSet& set, std::vector<bool>& inside);

qsizetype countOf(QStringView text, QStringView part);

}  // namespace vks
