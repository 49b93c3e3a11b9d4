// Regular expressions: the dialect, global search, errors, limits, replacing.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "engine/frontend.h"
#include "engine/vks.h"
#include "services/regex.h"

using namespace vks;

// Prints a QString in failure messages as quoted UTF-8 text.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A match cut down to its text and its 1-based position in UTF-16 units. The defaulted == lets a
// whole list of matches be compared at once.
struct Found {
    QString value;
    qsizetype position;
    bool operator==(const Found&) const = default;
};
void PrintTo(const Found& f, std::ostream* os) { *os << "(\"" << f.value.toStdString() << "\", " << f.position << ")"; }

// Runs regexFind, searching globally unless told otherwise, and flags a refusal with the pattern
// and error number. It still returns whatever matches came back.
std::vector<Found> findAll(const QString& pattern, const QString& subject, bool global = true, bool ignoreCase = false,
                           bool multiline = false) {
    RegexOptions o;
    o.global = global;
    o.ignoreCase = ignoreCase;
    o.multiline = multiline;
    QList<RegexMatch> matches;
    int error = 0;
    EXPECT_TRUE(regexFind(pattern, subject, o, &matches, &error)) << pattern.toStdString() << " error " << error;
    std::vector<Found> out;
    for (const RegexMatch& m : matches) {
        // Length counts UTF-16 units, the same as the text, so an emoji match has length 2.
        EXPECT_EQ(m.length, m.value.size());
        out.push_back({m.value, m.position});
    }
    return out;
}

TEST(Regex, Dialect) {
    struct Case {
        const char16_t* pattern;
        const char16_t* subject;
        bool ignoreCase;
        std::vector<Found> expected;
    };
    // Positions start at 1. In "ba" the "a" is at 2; in "a😀😀" the second emoji is at 4, because
    // the first fills units 2 and 3.
    const Case cases[] = {
        {u"a$", u"a\n", false, {}},                          // "$" only at the very end
        {u"a$", u"ba", false, {{"a", 2}}},
        {u"\\w+", u"あa_1い", false, {{"a_1", 2}}},           // \w is ASCII
        {u"\\d", u"１2", false, {{"2", 2}}},                  // \d is ASCII
        {u"\\s", u"\u3000 ", false, {{" ", 2}}},              // \s: no ideographic space
        {u"ａ", u"Ａａ", true, {{"Ａ", 1}, {"ａ", 2}}},        // full-width letters fold
        {u"ａ", u"Ａａ", false, {{"ａ", 2}}},
        {u"ABC", u"xabc", true, {{"abc", 2}}},
        {u"[^]", u"\n", false, {{"\n", 1}}},                  // any character
        {u"[]", u"abc", false, {}},                           // an empty class matches nothing
        {u".", u"\nx", false, {{"x", 2}}},
        {u"\\u3042+", u"いああ", false, {{"ああ", 2}}},
        {u"(a)|\\1b", u"b", false, {{"b", 1}}},               // unset group matches empty
        {u"a{", u"a{", false, {{"a{", 1}}},                   // a brace that is no quantifier
        {u"漢字", u"この漢字と漢字", false, {{"漢字", 3}, {"漢字", 6}}},
        {u"😀", u"a😀😀", false, {{"😀", 2}, {"😀", 4}}},     // positions count code units
    };
    for (const Case& c : cases) {
        const QString pattern = QString::fromUtf16(c.pattern);
        EXPECT_EQ(findAll(pattern, QString::fromUtf16(c.subject), true, c.ignoreCase), c.expected)
            << pattern.toStdString();
    }
}

TEST(Regex, GlobalSearchAndEmptyMatches) {
    // "a*" over "baaa" gives an empty match at 1 before "b", "aaa" at 2, then an empty match at 5,
    // one past the end. An empty match right after a longer one is still reported.
    EXPECT_EQ(findAll(QStringLiteral("a*"), QStringLiteral("baaa")),
              (std::vector<Found>{{"", 1}, {"aaa", 2}, {"", 5}}));
    // After an empty match before a surrogate pair the search moves on by the whole pair.
    EXPECT_EQ(findAll(QStringLiteral("x*"), QStringLiteral("😀x")),
              (std::vector<Found>{{"", 1}, {"x", 3}, {"", 4}}));
    // The lazy quantifier always takes the empty match, so the search steps one unit at a time and
    // reports 1, 2 and 3.
    EXPECT_EQ(findAll(QStringLiteral("a*?"), QStringLiteral("aa")),
              (std::vector<Found>{{"", 1}, {"", 2}, {"", 3}}));
    EXPECT_EQ(findAll(QStringLiteral("a"), QStringLiteral("aaa"), false), (std::vector<Found>{{"a", 1}}));
    // An empty subject still gets one attempt, so "^" matches once at 1.
    EXPECT_EQ(findAll(QStringLiteral("^"), QString()), (std::vector<Found>{{"", 1}}));
}

TEST(Regex, MultilineAcceptsCrLf) {
    // In multiline mode "$" holds before the CR of a CRLF and "^" after its LF, so "cd" starts at
    // 5.
    EXPECT_EQ(findAll(QStringLiteral("^\\w+$"), QStringLiteral("ab\r\ncd"), true, false, true),
              (std::vector<Found>{{"ab", 1}, {"cd", 5}}));
    // Without multiline, "^" holds only at the start, so the search succeeds with no matches.
    EXPECT_TRUE(findAll(QStringLiteral("^cd"), QStringLiteral("ab\r\ncd")).empty());
}

TEST(Regex, Submatches) {
    RegexOptions o;
    QList<RegexMatch> m;
    int error = 0;
    ASSERT_TRUE(regexFind(QStringLiteral("(\\d+)-(x)?(\\d+)"), QStringLiteral("tel 03-1234"), o, &m, &error));
    ASSERT_EQ(m.size(), 1);
    // "tel " fills four units, so the match starts at 5.
    EXPECT_EQ(m[0].position, 5);
    // A group that took no part gives an empty string, which keeps one entry per group in order.
    EXPECT_EQ(m[0].submatches, (QStringList{"03", "", "1234"}));
}

TEST(Regex, RejectedPatterns) {
    // Each malformed pattern must fail with its listed number, and several patterns share a
    // number.
    const std::pair<const char16_t*, int> cases[] = {
        {u"(a", 5020}, {u"[a", 5019}, {u"*a", 5018}, {u"a|+", 5018}, {u"[z-a]", 5021},
        {u"a)", 5017}, {u"\\", 5017}, {u"(?<n", 5017},
    };
    for (const auto& [pattern, number] : cases) {
        // The list starts non-empty, so the check below proves that a failed search clears it.
        QList<RegexMatch> m{RegexMatch{}};
        int error = 0;
        EXPECT_FALSE(regexFind(QString::fromUtf16(pattern), QStringLiteral("abc"), {}, &m, &error));
        EXPECT_EQ(error, number) << QString::fromUtf16(pattern).toStdString();
        EXPECT_TRUE(m.isEmpty());
    }
}

TEST(Regex, RunawayPatternStopsPromptly) {
    // Forty a's then a b means "$" never holds, and the nested "+" leaves a backtracking search
    // exponentially many ways to split the a's.
    const QString subject = QString(40, u'a') + u'b';
    QElapsedTimer timer;
    timer.start();
    QList<RegexMatch> m;
    int error = 0;
    RegexOptions o;
    o.global = true;
    EXPECT_FALSE(regexFind(QStringLiteral("(a+)+$"), subject, o, &m, &error));
    EXPECT_EQ(error, kRegexTooComplex);
    EXPECT_TRUE(m.isEmpty());
    EXPECT_LT(timer.elapsed(), 3000);
    // An ordinary pattern over a long text is not cut short.
    const QString big = QString(200000, u'a');
    // A long match that needs no backtracking must not hit that limit: all 200000 units form one
    // match.
    ASSERT_TRUE(regexFind(QStringLiteral("(a|b)+"), big, o, &m, &error));
    EXPECT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].length, 200000);
}

TEST(Regex, Replace) {
    struct Case {
        const char16_t* pattern;
        const char16_t* subject;
        const char16_t* replacement;
        bool global;
        const char16_t* expected;
    };
    // $n names a group, $& the match, $` and $' the text before and after it, and $$ a single
    // dollar sign. "$10" means group 10 only when ten groups exist.
    const Case cases[] = {
        {u"a", u"banana", u"o", false, u"bonana"},          // the first match only
        {u"a", u"banana", u"o", true, u"bonono"},
        {u"(\\w+)@(\\w+)", u"x joe@host y", u"$2 at $1", false, u"x host at joe y"},
        {u"b", u"abc", u"[$`|$&|$']", false, u"a[a|b|c]c"},
        {u"b", u"abc", u"$$1", false, u"a$1c"},
        {u"(b)", u"abc", u"$10", false, u"ab0c"},           // group 1 then "0": there is no group 10
        {u"(b)", u"abc", u"$2$0$", false, u"a$2$0$c"},      // unknown references stay as written
        {u"x*", u"ab", u"-", true, u"-a-b-"},
        {u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", u"abcdefghij", u"$10$1", false, u"ja"},
        {u"z", u"abc", u"$&", true, u"abc"},
    };
    // "x*" over "ab" matches empty at both ends and between the letters, giving three dashes. A
    // pattern that never matches leaves the subject unchanged.
    for (const Case& c : cases) {
        RegexOptions o;
        o.global = c.global;
        QString result;
        int error = 0;
        ASSERT_TRUE(regexReplace(QString::fromUtf16(c.pattern), QString::fromUtf16(c.subject),
                                 QString::fromUtf16(c.replacement), o, &result, &error));
        EXPECT_EQ(result, QString::fromUtf16(c.expected)) << QString::fromUtf16(c.replacement).toStdString();
    }
    QString result = QStringLiteral("kept");
    int error = 0;
    // A bad pattern fails here with the same number regexFind gives for "(a".
    EXPECT_FALSE(regexReplace(QStringLiteral("(a"), QStringLiteral("a"), QStringLiteral("b"), {}, &result, &error));
    EXPECT_EQ(error, 5020);
}

// Answers every box with OK, cancels input boxes, and keeps each error box's text and style for
// checking.
class RecordingFrontEnd : public FrontEnd {
public:
    struct Box {
        QString text;
        int style;
    };
    std::vector<Box> errors;
    int messageBox(const QString&, const QString&, int) override { return ButtonOk; }
    int errorBox(const QString& text, const QString&, int style) override {
        errors.push_back({text, style});
        return ButtonOk;
    }
    bool inputBox(const QString&, const QString&, const QString&, QString*) override { return false; }
};

TEST(Regex, EngineFormReportsRejectedPattern) {
    VKS e;
    RecordingFrontEnd ui;
    e.ui = &ui;
    QList<RegexMatch> m;
    // With both flags on, "B" gives two matches in "abcabc" and no box is shown.
    EXPECT_EQ(regexMatches(e, QStringLiteral("abcabc"), QStringLiteral("B"), &m, true, true), 2);
    EXPECT_EQ(m.size(), 2);
    EXPECT_TRUE(ui.errors.empty());

    // A bad pattern returns 0, empties the list, shows one error box quoting the regex error
    // number, and sets the engine's error record.
    EXPECT_EQ(regexMatches(e, QStringLiteral("abc"), QStringLiteral("(a"), &m, false, false), 0);
    EXPECT_TRUE(m.isEmpty());
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_TRUE(ui.errors[0].text.startsWith(QStringLiteral("正規表現が正しくありません。エラー番号:5020")))
        << ui.errors[0].text.toStdString();
    // The 0xF0 bits of the style hold the icon.
    EXPECT_EQ(ui.errors[0].style & 0xF0, int(Icon::Error));
    EXPECT_EQ(e.errors().number, 38);
}

}  // namespace

// A pattern run many times switches to a faster way of matching: every run
// must give what the first gave, limits and malformed text included.
TEST(Regex, RepeatedRunsGiveTheSameResults) {
    struct Case {
        QString pattern, subject;
        bool ignoreCase;
    };
    // 0xD800 is a high surrogate with no low half after it. The result is malformed UTF-16, which
    // every run must treat the same way.
    const QString lone = QStringLiteral("x") + QChar(0xD800) + QStringLiteral("yx");  // a lone surrogate
    // The cases cover submatches, full-width case folding, the malformed text, the long linear
    // match and the runaway pattern, so the complexity failure must repeat as well.
    const Case cases[] = {
        {QStringLiteral("(\\d+)-(x)?(\\d+)"), QStringLiteral("03-1234 5-6"), false},
        {QStringLiteral("ｂ+"), QStringLiteral("aＢｂB"), true},
        {QStringLiteral("x."), lone, false},
        {QStringLiteral("(a|b)+"), QString(200000, u'a'), false},
        {QStringLiteral("(a+)+$"), QString(40, u'a') + u'b', false},
    };
    RegexOptions o;
    o.global = true;
    for (const Case& c : cases) {
        o.ignoreCase = c.ignoreCase;
        QList<RegexMatch> first;
        int firstError = 0;
        const bool firstOk = regexFind(c.pattern, c.subject, o, &first, &firstError);
        QString firstReplaced;
        // "<$1$&>" brings in group 1 and the whole match. When a pattern has no group, "$1" stays
        // as written, so that rule is compared too.
        regexReplace(c.pattern, c.subject, QStringLiteral("<$1$&>"), o, &firstReplaced, &firstError);
        for (int run = 0; run < 20; ++run) {
            QList<RegexMatch> m;
            int error = 0;
            // Success or failure must repeat. ASSERT ends the case at the first difference, before
            // the lists are indexed.
            ASSERT_EQ(regexFind(c.pattern, c.subject, o, &m, &error), firstOk) << c.pattern.toStdString();
            EXPECT_EQ(error, firstError);
            ASSERT_EQ(m.size(), first.size());
            for (qsizetype i = 0; i < m.size(); ++i) {
                EXPECT_EQ(m[i].position, first[i].position);
                EXPECT_EQ(m[i].value, first[i].value);
                EXPECT_EQ(m[i].submatches, first[i].submatches);
            }
            QString replaced;
            regexReplace(c.pattern, c.subject, QStringLiteral("<$1$&>"), o, &replaced, &error);
            EXPECT_EQ(replaced, firstReplaced);
        }
    }
}
