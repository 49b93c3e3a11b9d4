// もし: one-line and block conditions, the decision of one condition, and the
// pre-scan that gives every line its block depth.
#include "language/conditions.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

#include "engine/vks.h"
#include "language/block_walk.h"
#include "language/brackets.h"
#include "language/deep_nesting.h"
#include "language/line_walk.h"
#include "language/numbers.h"
#include "language/plans.h"
#include "services/regex.h"
#include "language/text_width.h"
#include "platform/paths.h"

namespace vks {
namespace {

const QString kEnd = QStringLiteral("もし終わり");
const QString kMissingEnd = QStringLiteral("「もし終わり」がありません。または正しく「もし」が処理できませんでした。");

bool isOpener(const QString& line) {
    return line.startsWith(u"もし") && line != kEnd && line.endsWith(u"なら");
}

// A procedure's end or the head of the next procedure: an unclosed block stops there.
bool isProcedureBoundary(const QString& line) {
    return line == u"終わり" || line.startsWith(u"手順は");
}

QString trimOperand(const QString& s) { return trimLine(s); }

// ------------------------------------------------------------ one condition

enum Kind {
    Equal = 0, NotEqual = 1, Greater = 2, Less = 3, GreaterEqual = 4, LessEqual = 5, Range = 6, Either = 7,
    Exists = 10, Upper = 11, Lower = 12, Hiragana = 13, Katakana = 14, HalfWidth = 15, FullWidth = 16,
    Digits = 17, Letters = 18, Pattern = 19, Object = 20, AnyFile = 101, Folder = 102
};

struct Operator {
    const char16_t* text;
    int length;
    int kind;
};
const Operator kOperators[] = {{u"＞＝", 2, GreaterEqual}, {u"＜＝", 2, LessEqual}, {u"＜＞", 2, NotEqual},
                               {u"＞", 1, Greater},       {u"＜", 1, Less},       {u"＝", 1, Equal}};
const char16_t* const kMarkers[] = {u"は　", u"は、", u"が"};

// The first subject marker in the text; the "は　" of the word "　または　" is none.
qsizetype findMarker(const QString& text, QStringView marker) {
    static const QString either = QStringLiteral("　または　");
    for (qsizetype at = text.indexOf(marker); at >= 0; at = text.indexOf(marker, at + 1)) {
        if (at < 3 || QStringView(text).mid(at - 3, either.size()) != either) return at;
    }
    return -1;
}

int testKind(const QString& word) {
    static const QHash<QString, int> words = {
        {QStringLiteral("存在する"), Exists}, {QStringLiteral("ファイル"), AnyFile}, {QStringLiteral("フォルダ"), Folder},
        {QStringLiteral("大文字"), Upper},    {QStringLiteral("小文字"), Lower},     {QStringLiteral("ひらがな"), Hiragana},
        {QStringLiteral("カタカナ"), Katakana}, {QStringLiteral("半角"), HalfWidth},  {QStringLiteral("全角"), FullWidth},
        {QStringLiteral("数字"), Digits},     {QStringLiteral("文字"), Letters},     {QStringLiteral("オブジェクト"), Object}};
    return words.value(word, Pattern);
}

bool hasWildcard(const QString& s) { return s.contains(u'*') || s.contains(u'?'); }

// Files (not folders) matching a path or a wildcard pattern; hidden files only when asked.
bool fileExists(const QString& scriptPath, bool includeHidden) {
    const QString native = toNativePath(scriptPath);
    if (native.isEmpty()) return false;
    if (!hasWildcard(fileNameOf(native))) {
        const QFileInfo info(native);
        return info.isFile() && (includeHidden || !info.isHidden());
    }
    const QString folder = folderOf(native);
    QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    QDir::Filters filters = QDir::Files;
    if (includeHidden) filters |= QDir::Hidden | QDir::System;
    dir.setFilter(filters);
    dir.setNameFilters({fileNameOf(native)});
    return !dir.entryList().isEmpty();
}

bool folderExists(const QString& scriptPath) {
    const QString native = toNativePath(scriptPath);
    return !native.isEmpty() && QFileInfo(native).isDir();
}

bool decideTest(VKS& e, int kind, const QString& subject, const QString& pattern) {
    switch (kind) {
    case Exists: return fileExists(subject, false);
    case AnyFile: return fileExists(subject, true);
    case Folder: return folderExists(subject);
    case Upper:
        return !subject.isEmpty() && !isNumeric(subject) && fullWidthOf(subject) != subject &&
               subject == upperCaseOf(subject);
    case Lower:
        return !subject.isEmpty() && !isNumeric(subject) && fullWidthOf(subject) != subject &&
               subject == lowerCaseOf(subject);
    case Hiragana:
        return !subject.isEmpty() && !isNumeric(subject) && fullWidthOf(subject) == subject &&
               hiraganaOf(subject) == subject;
    case Katakana:
        return !subject.isEmpty() && !isNumeric(subject) && fullWidthOf(subject) == subject &&
               katakanaOf(subject) == subject;
    case HalfWidth: return !subject.isEmpty() && halfWidthOf(subject) == subject;
    case FullWidth: return !subject.isEmpty() && fullWidthOf(subject) == subject;
    case Digits: return !subject.isEmpty() && isNumeric(subject);
    case Letters: return !isNumeric(subject);
    case Object: return e.objects->exists(e, subject);
    case Pattern: {
        QList<RegexMatch> matches;
        int error = 0;
        RegexOptions options;
        options.ignoreCase = true;
        // A pattern that is rejected counts as yes, as every failure while deciding does.
        if (!regexFind(pattern, subject, options, &matches, &error)) return true;
        return !matches.isEmpty();
    }
    }
    return false;
}

}  // namespace

static ConditionPlan buildConditionPlan(int kind, const QString& rawText) {
    ConditionPlan p;
    const QString text = trimOperand(rawText);
    qsizetype split = -1;
    int skip = 0;
    if (kind == Equal) {
        for (const Operator& op : kOperators) {
            const qsizetype at = text.indexOf(QStringView(op.text, op.length));
            if (at >= 0) {
                split = at;
                skip = op.length;
                kind = op.kind;
                break;
            }
        }
    }
    if (split < 0) {
        for (const char16_t* marker : kMarkers) {
            const qsizetype at = findMarker(text, QStringView(marker));
            if (at >= 0) {
                split = at;
                skip = 2;
                break;
            }
        }
    }
    if (split < 0) {
        p.malformed = true;
        return p;
    }
    p.subjectText = trimOperand(text.left(split));
    const QString rightText = trimOperand(text.mid(split + skip));
    if (rightText.size() >= 2 && rightText.front() == u'"' && rightText.back() == u'"') {
        p.pattern = rightText.mid(1, rightText.size() - 2);
        p.kind = testKind(p.pattern);
        p.isTest = true;
        return p;
    }
    if (const qsizetype at = rightText.indexOf(u"　から　"); at >= 0) {
        kind = Range;
        p.lowText = trimOperand(rightText.left(at));
        p.highText = trimOperand(rightText.mid(at + 4));
    } else if (const qsizetype at2 = rightText.indexOf(u"　または　"); at2 >= 0) {
        kind = Either;
        p.lowText = trimOperand(rightText.left(at2));
        p.highText = trimOperand(rightText.mid(at2 + 5));
    } else {
        p.rightText = rightText;
    }
    p.kind = kind;
    return p;
}

namespace {

// An operand of a condition: an exact number where one is at hand, else the text.
Value evalOperand(VKS& e, const QString& text, std::shared_ptr<const ExprPlan>& slot) {
    if (!slot) slot = e.plans().expr->get(text, buildExprPlan);
    const ExprPlan& p = *slot;  // kept by the condition's plan
    switch (p.kind) {
    case ExprPlan::Kind::Literal:
        if (p.plainNumber) return Value::of(p.number);
        break;
    case ExprPlan::Kind::Arithmetic:
        if (!p.embeds) return Value::of(e.arithmetic(*p.arithmetic));
        break;
    case ExprPlan::Kind::Name:
        if (!p.embeds && p.args.isEmpty()) {
            if (const Variable* v = e.findVariable(p.ref); v && v->isExact()) return Value::of(v->exact());
        }
        break;
    default:
        break;
    }
    return e.evalPlan(p);
}

// An operand's whole number when it is at hand without running anything: a
// written number, an existing variable holding a whole number, or arithmetic on
// such; false (nothing done) otherwise.
bool wholeAtHand(VKS& e, const QString& text, std::shared_ptr<const ExprPlan>& slot, double* value) {
    if (!slot) slot = e.plans().expr->get(text, buildExprPlan);
    const ExprPlan& p = *slot;  // kept by the condition's plan
    switch (p.kind) {
    case ExprPlan::Kind::Literal:
        if (!p.plainNumber) return false;
        *value = p.number;
        return true;
    case ExprPlan::Kind::Arithmetic:
        if (p.embeds || !e.arithmeticAtHand(*p.arithmetic, value) || !exactWhole(*value)) return false;
        if (*value == 0) *value = 0;
        return true;
    case ExprPlan::Kind::Name:
        if (p.embeds || !p.args.isEmpty()) return false;
        if (const Variable* v = e.findVariable(p.ref)) return v->exactNumber(value);
        return false;
    default:
        return false;
    }
}

}  // namespace

namespace {
std::shared_ptr<const ConditionPlan> conditionPlan(VKS& e, int kind, const QString& rawText) {
    if (kind < 0 || kind >= 6) return std::make_shared<const ConditionPlan>(buildConditionPlan(kind, rawText));
    return e.plans().conditions->byKind[kind].get(rawText, [kind](const QString& t) { return buildConditionPlan(kind, t); });
}
bool decideCondition(VKS& e, const ConditionPlan& p);
}  // namespace

bool evalCondition(VKS& e, int kind, const QString& rawText) {
    const std::shared_ptr<const ConditionPlan> plan = conditionPlan(e, kind, rawText);
    return decideCondition(e, *plan);
}

namespace {
bool decideCondition(VKS& e, const ConditionPlan& p) {
    if (p.malformed) {
        e.reportError(3, Icon::Warning);
        return false;
    }
    if (!p.isTest && p.kind >= Equal && p.kind <= LessEqual && !e.control().plainWalk) {
        // Two whole numbers at hand compare as numbers; nothing has run when they are not.
        double a, b;
        if (wholeAtHand(e, p.subjectText, p.subject, &a) && wholeAtHand(e, p.rightText, p.right, &b)) {
            switch (p.kind) {
            case Equal: return a == b;
            case NotEqual: return a != b;
            case Greater: return a > b;
            case Less: return a < b;
            case GreaterEqual: return a >= b;
            case LessEqual: return a <= b;
            default: break;
            }
        }
    }
    Value subject = evalOperand(e, p.subjectText, p.subject);
    if (p.isTest) return decideTest(e, p.kind, subject.text(), p.pattern);

    Value right, low, high;
    if (p.kind == Range || p.kind == Either) {
        low = evalOperand(e, p.lowText, p.low);
        high = evalOperand(e, p.highText, p.high);
    } else {
        right = evalOperand(e, p.rightText, p.right);
    }
    // Two numbers whose texts are exactly their formatted forms compare as numbers.
    const bool numbers = subject.isExact() && right.isExact();
    auto canonical = [](QString& a, QString& b) {
        if ((a.isEmpty() || isNumeric(a)) && (b.isEmpty() || isNumeric(b)) && a != b) {
            a = formatNumber(toNumber(a));
            b = formatNumber(toNumber(b));
        }
    };
    switch (p.kind) {
    case Equal:
    case NotEqual: {
        if (numbers) return (subject.exact() == right.exact()) == (p.kind == Equal);
        QString a = subject.text();
        QString b = right.text();
        canonical(a, b);
        return (a == b) == (p.kind == Equal);
    }
    case Greater:
    case Less:
    case GreaterEqual:
    case LessEqual: {
        double a, b;
        if (numbers) {
            a = subject.exact();
            b = right.exact();
        } else {
            const QString& sa = subject.text();
            const QString& sb = right.text();
            // An operand that is no number cannot be compared: such a decision counts as yes.
            if (!(sa.isEmpty() || isNumeric(sa)) || !(sb.isEmpty() || isNumeric(sb))) return true;
            a = toNumber(sa);
            b = toNumber(sb);
        }
        if (p.kind == Greater) return a > b;
        if (p.kind == Less) return a < b;
        if (p.kind == GreaterEqual) return a >= b;
        return a <= b;
    }
    case Range: {
        const QString& l = low.text();
        const QString& h = high.text();
        if (!(l.isEmpty() || isNumeric(l)) || !(h.isEmpty() || isNumeric(h))) return true;
        const QString& sv = subject.text();
        const double v = isNumeric(sv) ? toNumber(sv) : 0;
        return v >= toNumber(l) && v <= toNumber(h);
    }
    case Either: {
        const QString& sv = subject.text();
        return sv == low.text() || sv == high.text();
    }
    }
    return false;
}

// ------------------------------------------------------------ block pre-scan

// Every line's depth: how many blocks enclose it, a block reaching from the
// line after its opener to its もし終わり, or, without one, to the end of its
// procedure or of the program. One pass, without recursion however deep.
void computeDepths(VKS& e) {
    const int count = int(e.programLines.size());
    int open = 0;  // the blocks open at this line
    for (int i = 0; i < count; ++i) {
        const QString& line = std::as_const(e.programLines)[i];
        if (open > 0 && isProcedureBoundary(line)) open = 0;  // unclosed blocks end with their procedure
        e.blockDepth[i] = open;
        if (line == kEnd) {
            e.blockInside[i] = true;  // a stray もし終わり outside every block too
            if (open > 0) --open;
            continue;
        }
        e.blockInside[i] = open > 0;
        if (isOpener(line)) ++open;
    }
}

// The tables of `shallower` and `labelsBefore` for the current depths.
void makeSkipTables(VKS& e) {
    ConditionPlans& c = *e.plans().conditions;
    const int count = int(e.blockDepth.size());
    c.shallower.assign(size_t(count), count);
    c.labelsBefore.assign(size_t(count) + 1, 0);
    std::vector<int> below;  // lines after i, each of a smaller depth than the one before it
    for (int i = count - 1; i >= 0; --i) {
        while (!below.empty() && e.blockDepth[size_t(below.back())] >= e.blockDepth[size_t(i)]) below.pop_back();
        c.shallower[size_t(i)] = below.empty() ? count : below.back();
        below.push_back(i);
    }
    for (int i = 0; i < count && i < int(e.programLines.size()); ++i)
        c.labelsBefore[size_t(i) + 1] = c.labelsBefore[size_t(i)] + (std::as_const(e.programLines)[i].endsWith(u'：') ? 1 : 0);
}

// The first line after `i` whose depth is below `bound` (the line count when
// none); line i lies at `bound` or deeper.
int firstShallower(VKS& e, int i, int bound) {
    ConditionPlans& c = *e.plans().conditions;
    if (c.shallower.size() != e.blockDepth.size()) makeSkipTables(e);
    const int count = int(e.blockDepth.size());
    int j = c.shallower[size_t(i)];
    while (j < count && e.blockDepth[size_t(j)] >= bound) j = c.shallower[size_t(j)];
    return j;
}

bool labelsWithin(VKS& e, int first, int last) {
    ConditionPlans& c = *e.plans().conditions;
    if (c.shallower.size() != e.blockDepth.size()) makeSkipTables(e);
    return c.labelsBefore[size_t(last) + 1] > c.labelsBefore[size_t(first)];
}

LineInfo infoOf(const QString& line) {
    LineInfo info;
    info.label = line.endsWith(u'：');
    if (line == kEnd) info.role = LineRole::BlockEnd;
    else if (line == u"他なら" || line == u"でないなら") info.role = LineRole::Otherwise;
    else if (line.startsWith(u"他でもし")) info.role = LineRole::OtherwiseIf;
    else if (isProcedureBoundary(line)) info.role = LineRole::ProcedureBoundary;
    return info;
}

// What line i is; lines added since the last scan are read now.
LineInfo lineInfo(VKS& e, int i) {
    ConditionPlans& c = *e.plans().conditions;
    while (c.roles.size() <= size_t(i)) {
        const QString& line = std::as_const(e.programLines)[qsizetype(c.roles.size())];
        const LineInfo info = infoOf(line);
        c.roles.push_back(info);
        c.otherwiseIfConditions.append(info.role == LineRole::OtherwiseIf ? line.mid(4) : QString());
    }
    return c.roles[size_t(i)];
}

}  // namespace

void scanAllBlocks(VKS& e) {
    e.plans().conditions->roles.clear();
    e.plans().conditions->otherwiseIfConditions.clear();
    e.plans().conditions->blockExtents.clear();
    e.plans().conditions->blockPlans.clear();
    computeDepths(e);
    makeSkipTables(e);
}

namespace {

// ------------------------------------------------------------ the block walk

// Splits "X なら S1 でないなら S2": the condition, its word and the two parts.
IfPlan buildIfPlan(const QString& rawArg) {
    IfPlan plan;
    const QString arg = trimLine(rawArg);
    QString copy = arg;
    copy.replace(u' ', u'　');
    const qsizetype nara0 = copy.indexOf(u"なら");
    if (nara0 < 0) {
        plan.error = 2;
        return plan;
    }
    const qsizetype space0 = copy.lastIndexOf(u'　', nara0);
    if (space0 < 0) {
        plan.error = 7;
        return plan;
    }
    // Positions below count from 1, as the rules for the branches are written.
    const qsizetype P = nara0 + 1, S = space0 + 1;
    const QString condition = arg.left(S - 1);
    const QString word = arg.mid(S, P - S - 1);
    int kind = 0;
    bool any = false;
    qsizetype L = word.size();
    if (word == u"より上") kind = 2;
    else if (word == u"より下") kind = 3;
    else if (word == u"以上") kind = 4;
    else if (word == u"以下") kind = 5;
    else if (word == u"のどれか") any = true;
    else if (word == u"でない") L = 0;
    else if (!word.isEmpty()) {
        plan.error = 2;
        return plan;
    }
    qsizetype N = (word.isEmpty() || word == u"でない") ? P : S + 1;
    const qsizetype D = arg.indexOf(u"でないなら") + 1;
    if (D > 0 && D == N - 3) {
        const qsizetype next = arg.indexOf(u"なら", D + 4);
        N = next < 0 ? 0 : next + 1;
    }
    // A part starts right after its "なら" and ends before "でないなら"; the spaces
    // around them are trimmed below, so "なら「A」を表示" (no space) keeps its 「.
    const qsizetype thenStart = N + L + 2;
    QString thenPart, elsePart;
    if (D == 0) {
        thenPart = arg.mid(thenStart - 1);
    } else if (N == 0) {
        elsePart = arg.mid(D + 4);
    } else if (N < D) {
        thenPart = arg.mid(thenStart - 1, (D - 1) - thenStart + 1);
        elsePart = arg.mid(D + 4);
    } else {
        elsePart = arg.mid(D + 4 + L, (N - 2) - (D + 5 + L) + 1);
        thenPart = arg.mid(thenStart - 1);
    }
    plan.thenPart = trimLine(thenPart);
    plan.elsePart = trimLine(elsePart);
    plan.kind = kind;
    plan.any = any;
    plan.otherwise = D != 0;
    plan.condition = condition;
    // Groups ［…］ outside 「」 and （）: every one must hold, or one of them with のどれか.
    std::vector<bool> inside;
    bracketMap(condition, kListBrackets, inside);
    for (qsizetype i = condition.indexOf(u'［'); i >= 0; i = condition.indexOf(u'［', i + 1)) {
        if (inside[i]) continue;
        const qsizetype close = condition.indexOf(u'］', i + 1);
        if (close < 0) break;
        plan.groups.append(condition.mid(i + 1, close - i - 1));
        i = close;
    }
    return plan;
}

// The statement handler: decides the condition and runs the right part.
std::shared_ptr<const IfPlan> ifPlan(VKS& e, const QString& arg) {
    ConditionPlans& c = *e.plans().conditions;
    ConditionPlans::Recent& r = c.recent[(quintptr(arg.data_ptr().data()) >> 4) % std::size(c.recent)];
    if (r.plan && r.text.data_ptr().data() == arg.data_ptr().data() && r.text.size() == arg.size()) return r.plan;
    std::shared_ptr<const IfPlan> plan = c.ifs.get(arg, buildIfPlan);
    if (arg.data_ptr().data()) {
        r.text = arg;
        r.plan = plan;
    }
    return plan;
}

Completion runIfText(VKS& e, const QString& arg);

// Whether the condition of `plan` holds (before "でないなら" turns it round).
bool decideIf(VKS& e, const IfPlan& plan) {
    const int kind = plan.kind;
    const bool any = plan.any;
    // The condition plans are set once and kept by the if-plan.
    if (plan.groups.isEmpty()) {
        if (!plan.conditionPlan) plan.conditionPlan = conditionPlan(e, kind, plan.condition);
        return decideCondition(e, *plan.conditionPlan);
    }
    if (plan.groupPlans.empty()) {
        for (const QString& g : plan.groups) plan.groupPlans.push_back(conditionPlan(e, kind, g));
    }
    for (const auto& g : plan.groupPlans) {
        const bool r = decideCondition(e, *g);
        if (any && r) return true;
        if (!any && !r) return false;
    }
    return !any;
}

}  // namespace

namespace {

Completion blockWalk(VKS& e, bool result, int first, int depth, int start);

// The branches of a block whose lines start at `first` at `depth`; null when the
// block takes the line walk.
std::shared_ptr<const BlockPlan> buildBlockPlan(VKS& e, int first, int depth) {
    const int last = int(e.programLines.size()) - 1;
    auto plan = std::make_shared<BlockPlan>();
    int walkFirst = first;
    for (int i = first; i <= last; ++i) {
        const int d = e.blockDepth[i];
        if (d < depth) return nullptr;  // the block has no end line of its own
        if (d > depth) {
            // The lines of a block inside, at once.
            i = firstShallower(e, i, depth + 1) - 1;
            continue;
        }
        const LineRole role = lineInfo(e, i).role;
        if (role == LineRole::BlockEnd) {
            plan->end = i;
            plan->labels = labelsWithin(e, first, i);
            for (size_t k = 0; k < plan->branches.size(); ++k)
                plan->branches[k].stop = k + 1 < plan->branches.size() ? plan->branches[k + 1].line : i;
            plan->firstStop = plan->branches.empty() ? i : plan->branches.front().line;
            plan->after = firstShallower(e, i, depth);
            return plan;
        }
        if (role == LineRole::ProcedureBoundary) return nullptr;
        if (role == LineRole::Otherwise) {
            plan->branches.push_back({i, nullptr, walkFirst});
        } else if (role == LineRole::OtherwiseIf) {
            std::shared_ptr<const IfPlan> ifs =
                ifPlan(e, std::as_const(e.plans().conditions->otherwiseIfConditions)[i]);
            // A branch with an error or with its statements on its own line is left to the walk.
            if (ifs->error || !ifs->thenPart.isEmpty() || !ifs->elsePart.isEmpty()) return nullptr;
            // Its lines, and so the following branches, are walked from the line after it.
            const int next = i + 1 < int(e.blockDepth.size()) ? e.blockDepth[i + 1] : -1;
            if (next != d) return nullptr;
            plan->branches.push_back({i, std::move(ifs), walkFirst});
            walkFirst = i + 1;
        }
    }
    return nullptr;
}

// Shared: the block's lines may read the program again (参照) and drop every plan.
std::shared_ptr<const BlockPlan> blockPlan(VKS& e, int here, int first, int depth) {
    std::vector<std::shared_ptr<const BlockPlan>>& plans = e.plans().conditions->blockPlans;
    if (plans.size() != e.blockDepth.size()) plans.assign(e.blockDepth.size(), {});
    if (size_t(here) >= plans.size()) return nullptr;
    std::shared_ptr<const BlockPlan>& p = plans[size_t(here)];
    if (!p) {
        p = buildBlockPlan(e, first, depth);
        // A block left to the walk is remembered as one with no end.
        if (!p) p = std::make_shared<const BlockPlan>();
    }
    return p->end >= 0 ? p : nullptr;
}

// The last line of the block whose lines start at `first` at `depth`: every line
// from its opener to there lies at least at that depth.
int blockLast(VKS& e, int first, int depth) {
    const int last = int(e.programLines.size()) - 1;
    std::vector<ConditionPlans::BlockExtent>& extents = e.plans().conditions->blockExtents;
    if (extents.size() != e.blockDepth.size()) extents.assign(e.blockDepth.size(), {});
    if (size_t(first) < extents.size() && extents[first].depth == depth && extents[first].last <= last)
        return extents[first].last;
    const int blockEnd = first <= last && e.blockDepth[first] >= depth ? firstShallower(e, first, depth) - 1 : first - 1;
    if (size_t(first) < extents.size()) extents[first] = {depth, blockEnd};
    return blockEnd;
}

// The line after which the program goes on once the block whose lines start at
// `first` ended its walk at line i.
int blockExit(VKS& e, int i, int first, int depth) {
    const int last = int(e.programLines.size()) - 1;
    const int blockEnd = blockLast(e, first, depth);
    int j = i >= first && i <= blockEnd + 1 ? blockEnd + 1 : i;
    if (j <= last && e.blockDepth[j] >= depth) j = firstShallower(e, j, depth);
    return j - 1;
}

// A leave ended the lines of the block whose walk began at `first`: the block
// ends, taking a 抜ける もし; a leave of something further out is handed on.
Completion blockLeft(VKS& e, const Completion& c, int first, int depth) {
    const int line = blockExit(e, c.line + 1, first, depth);
    return c.flow == Flow::LeaveBlock ? Completion::jumpAfter(line) : Completion{c.flow, line};
}

}  // namespace

Completion branchEnded(VKS& e, const BlockPlan& block, int depth, BranchLines lines, Completion c) {
    switch (c.flow) {
    case Flow::Normal:
        return blockDone(block);
    case Flow::Stop:
        return c;
    case Flow::Jump: {
        const int target = c.line;
        // A jump out of the block: the enclosing context goes on at the label.
        if (target < lines.walkFirst - 1 || target >= block.after) return c;
        if (target >= lines.from - 1 && target < lines.stop)
            return runBranch(e, block, depth, {lines.walkFirst, target + 1, lines.stop});
        return blockWalk(e, true, lines.walkFirst, depth, target + 1);
    }
    default:
        return blockLeft(e, c, lines.walkFirst, depth);
    }
}

// The lines of the branch chosen in `block`, as the walk begun at
// `lines.walkFirst` would run them; a label in the block hands them to the walk.
Completion runBranch(VKS& e, const BlockPlan& block, int depth, BranchLines lines) {
    if (block.labels) return blockWalk(e, true, lines.walkFirst, depth, lines.from);
    const Completion c =
        walkLines(e, lines.from, lines.stop, JumpScope{lines.from - 1, lines.stop - 1}, [](int) { return Step::Run; });
    return branchEnded(e, block, depth, lines, c);
}

namespace {

// The depth of the lines of the block opened by the もし line `here`.
int blockDepthAfter(const VKS& e, int here) {
    const int first = here + 1;
    const int own = here < int(e.blockDepth.size()) ? e.blockDepth[here] : 0;
    const int next = first < int(e.blockDepth.size()) ? e.blockDepth[first] : -1;
    return next == own ? own : own + 1;
}

// Decides the condition `arg` ("X なら ...") and runs the right part or block.
Completion runIfText(VKS& e, const QString& arg) {
    const std::shared_ptr<const IfPlan> plan = ifPlan(e, arg);
    if (plan->error) {
        e.reportError(plan->error, Icon::Warning);
        return {};
    }
    bool result = decideIf(e, *plan);
    const QString& thenPart = plan->thenPart;
    const QString& elsePart = plan->elsePart;

    if (!thenPart.isEmpty() || !elsePart.isEmpty()) {
        const QString part = result ? thenPart : elsePart;
        return part.isEmpty() ? Completion() : e.runComnd(part);
    }
    if (plan->otherwise) result = !result;
    if (nestedTooDeeply(e, QStringLiteral("もし　") + arg)) return {};
    const int here = e.contextCounter();
    const int first = here + 1;
    const int depth = blockDepthAfter(e, here);
    const std::shared_ptr<const BlockPlan> block = e.stopping() ? nullptr : blockPlan(e, here, first, depth);
    if (!block) return blockWalk(e, result, first, depth, first);
    // Decide the branches in turn and walk only the lines of the one chosen.
    const int chosen = chooseBranch(e, *block, result, [&](size_t k) {
        const IfPlan& ifs = *block->branches[k].ifs;
        return decideIf(e, ifs) != ifs.otherwise;
    });
    if (chosen == kStopped) return Completion::stop();
    if (chosen == int(block->branches.size())) return blockDone(*block);
    return runBranch(e, *block, depth, branchLines(*block, first, chosen));
}

// The block's lines from `start`, line by line: those of the branch that holds
// run, the others are passed over, down to the block's もし終わり.
Completion blockWalk(VKS& e, bool result, int first, int depth, int start) {
    const int last = int(e.programLines.size()) - 1;
    enum class Ended { AtEnd, MissingEnd, OtherwiseIf } ended = Ended::AtEnd;
    const Completion c = walkLines(e, start, last + 1, JumpScope{first - 1, blockLast(e, first, depth)}, [&](int i) {
        const LineInfo info = lineInfo(e, i);
        const LineRole role = info.role;
        const int d = e.blockDepth[i];
        if (role == LineRole::ProcedureBoundary && d < depth) {
            ended = Ended::MissingEnd;
            return Step::End;
        }
        if (d < depth) return Step::Skip;
        if (d == depth) {
            if (role == LineRole::BlockEnd) return Step::End;
            if (role == LineRole::Otherwise) {
                if (result) return Step::End;
                result = true;
                return Step::Skip;
            }
            if (role == LineRole::OtherwiseIf) {
                if (!result) ended = Ended::OtherwiseIf;
                return Step::End;
            }
        }
        return !result || info.label ? Step::Skip : Step::Run;
    });
    if (c.flow == Flow::Stop || c.flow == Flow::Jump) return c;  // a jump out of the block
    if (c.leaves()) return blockLeft(e, c, first, depth);
    const int i = c.line;
    if (i > last || ended == Ended::MissingEnd) {
        e.contextCounter() = first - 1;  // the report names the もし line
        e.reportError(kMissingEnd, Icon::Information);
        // The block's lines have run: the walk goes on from its last line (in
        // front of the procedure's end, so that the procedure ends there), and a
        // block around it goes on from there, to its own report of a missing end.
        return Completion::jumpAfter(i - 1);
    }
    if (ended == Ended::OtherwiseIf) {
        // 他でもし decides the rest of the block as a もし of its own.
        e.contextCounter() = i;
        const Completion r = runIfText(e, std::as_const(e.plans().conditions->otherwiseIfConditions)[i]);
        if (!r.normal()) return r;
    }
    if (e.stopping()) return Completion::stop();
    return Completion::jumpAfter(blockExit(e, i, first, depth));
}

}  // namespace

Completion runIf(VKS& e) { return runIfText(e, e.stmt.arg1); }

std::shared_ptr<const IfPlan> ifPlanOf(VKS& e, const QString& arg) { return ifPlan(e, arg); }

bool decideIfPlan(VKS& e, const IfPlan& plan) { return decideIf(e, plan); }

std::shared_ptr<const ConditionPlan> conditionPlanOf(VKS& e, int kind, const QString& text) {
    return conditionPlan(e, kind, text);
}

std::shared_ptr<const BlockPlan> blockPlanOf(VKS& e, int here, int* depth) {
    *depth = blockDepthAfter(e, here);
    return blockPlan(e, here, here + 1, *depth);
}


bool isStrayBlockLine(const QString& verb) {
    return verb == kEnd || verb == u"他なら" || verb.startsWith(u"他でもし");
}

}  // namespace vks
