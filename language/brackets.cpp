/*
 * Decides whether a mark in a script line lies inside brackets, for a chosen set of bracket pairs.
 * A pair is considered only when its opening and closing characters each occur at least once and
 * equally often over the whole text. insideBrackets counts the brackets that come before one
 * position, while bracketMap marks every character in one go. findLastOutside and findFirstOutside
 * use that map to skip marks inside brackets, returning 1-based positions, or 0 when there are
 * none.
 */
#include "language/brackets.h"

#include <vector>

namespace vks {
namespace {
const BracketPair kAll[] = {{u'（', u'）'}, {u'(', u')'}, {u'「', u'」'}, {u'［', u'］'}};
const BracketPair kConcat[] = {{u'（', u'）'}, {u'(', u')'}, {u'「', u'」'}};
const BracketPair kOperator[] = {{u'「', u'」'}, {u'（', u'）'}};
const BracketPair kList[] = {{u'（', u'）'}, {u'「', u'」'}};
const BracketPair kCall[] = {{u'（', u'）'}, {u'(', u')'}};
}  // namespace

// Each count must equal the length of its array above, since only pairs[0..count) are read.
const BracketSet kAllBrackets{kAll, 4};
const BracketSet kConcatBrackets{kConcat, 3};
const BracketSet kOperatorBrackets{kOperator, 2};
const BracketSet kListBrackets{kList, 2};
const BracketSet kCallBrackets{kCall, 2};

bool insideBrackets(QStringView text, qsizetype position, const BracketSet& set) {
    // Indices below the 1-based position include the character itself, so an opening bracket there
    // already counts as inside: in "a（b）c" position 2 gives one open and no close before it, so
    // true.
    if (position <= 0) return false;
    for (int p = 0; p < set.count; ++p) {
        const QChar open = set.pairs[p].open, close = set.pairs[p].close;
        qsizetype totalOpen = 0, totalClose = 0, open_before = 0, close_before = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == open) {
                ++totalOpen;
                if (i < position) ++open_before;
            } else if (c == close) {
                ++totalClose;
                if (i < position) ++close_before;
            }
        }
        if (totalOpen == 0 || totalOpen != totalClose) continue;
        if (open_before != close_before) return true;
    }
    return false;
}

void bracketMap(QStringView text, const BracketSet& set, std::vector<bool>& inside) {
    inside.assign(text.size(), false);
    for (int p = 0; p < set.count; ++p) {
        const QChar open = set.pairs[p].open, close = set.pairs[p].close;
        qsizetype totalOpen = 0, totalClose = 0;
        for (QChar c : text) {
            if (c == open) ++totalOpen;
            else if (c == close) ++totalClose;
        }
        if (totalOpen == 0 || totalOpen != totalClose) continue;
        qsizetype depth = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == open) ++depth;
            else if (c == close) --depth;
            // Depth changes before the test, so an opening bracket is marked inside and its
            // closing bracket, which brings depth back to 0, outside; each balanced pair adds its
            // marks to the same map.
            if (depth != 0) inside[i] = true;
        }
    }
}

qsizetype findLastOutside(QStringView text, QStringView mark, const BracketSet& set) {
    qsizetype i = text.lastIndexOf(mark);
    if (i < 0) return 0;
    std::vector<bool> inside;
    bracketMap(text, set, inside);
    while (i >= 0) {
        if (!inside[i]) return i + 1;
        // lastIndexOf with a start of -1 would search from the end again, so a mark at index 0
        // ends the loop here.
        if (i == 0) break;
        i = text.lastIndexOf(mark, i - 1);
    }
    return 0;
}

qsizetype findFirstOutside(QStringView text, QStringView mark, const BracketSet& set,
                           qsizetype start) {
    // A 1-based start equals the 0-based index of the character after it, so start 3 searches from
    // index 3, position 4.
    qsizetype i = text.indexOf(mark, start);
    if (i < 0) return 0;
    std::vector<bool> inside;
    bracketMap(text, set, inside);
    while (i >= 0) {
        if (!inside[i]) return i + 1;
        i = text.indexOf(mark, i + 1);
    }
    return 0;
}

qsizetype countOf(QStringView text, QStringView part) {
    // An empty text or an empty part counts as no occurrences.
    if (text.isEmpty() || part.isEmpty()) return 0;
    return text.count(part);
}

}  // namespace vks
