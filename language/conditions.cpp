// もし: one-line and block conditions, the decision of one condition, and the
// pre-scan that gives every line its block depth.
#include "language/conditions.h"

#include <QDir>
#include <QFileInfo>

#include "engine/vks.h"
#include "language/brackets.h"
#include "language/numbers.h"
#include "language/regex.h"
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

bool evalCondition(VKS& e, int kind, const QString& rawText) {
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
            const qsizetype at = text.indexOf(QStringView(marker));
            if (at >= 0) {
                split = at;
                skip = 2;
                break;
            }
        }
    }
    if (split < 0) {
        e.reportError(3, Icon::Warning);
        return false;
    }
    QString subject = e.evalArg(trimOperand(text.left(split)));
    const QString rightText = trimOperand(text.mid(split + skip));

    QString pattern;
    if (rightText.size() >= 2 && rightText.front() == u'"' && rightText.back() == u'"') {
        pattern = rightText.mid(1, rightText.size() - 2);
        kind = testKind(pattern);
        return decideTest(e, kind, subject, pattern);
    }
    QString right, low, high;
    if (const qsizetype at = rightText.indexOf(u"　から　"); at >= 0) {
        kind = Range;
        low = e.evalArg(trimOperand(rightText.left(at)));
        high = e.evalArg(trimOperand(rightText.mid(at + 4)));
    } else if (const qsizetype at2 = rightText.indexOf(u"　または　"); at2 >= 0) {
        kind = Either;
        low = e.evalArg(trimOperand(rightText.left(at2)));
        high = e.evalArg(trimOperand(rightText.mid(at2 + 5)));
    } else {
        right = e.evalArg(rightText);
    }
    auto canonical = [](QString& a, QString& b) {
        if ((a.isEmpty() || isNumeric(a)) && (b.isEmpty() || isNumeric(b)) && a != b) {
            a = formatNumber(toNumber(a));
            b = formatNumber(toNumber(b));
        }
    };
    switch (kind) {
    case Equal:
    case NotEqual:
        canonical(subject, right);
        return (subject == right) == (kind == Equal);
    case Greater:
    case Less:
    case GreaterEqual:
    case LessEqual: {
        // An operand that is no number cannot be compared: such a decision counts as yes.
        if (!(subject.isEmpty() || isNumeric(subject)) || !(right.isEmpty() || isNumeric(right))) return true;
        const double a = toNumber(subject), b = toNumber(right);
        if (kind == Greater) return a > b;
        if (kind == Less) return a < b;
        if (kind == GreaterEqual) return a >= b;
        return a <= b;
    }
    case Range: {
        if (!(low.isEmpty() || isNumeric(low)) || !(high.isEmpty() || isNumeric(high))) return true;
        const double v = isNumeric(subject) ? toNumber(subject) : 0;
        return v >= toNumber(low) && v <= toNumber(high);
    }
    case Either: {
        QString a = subject, b = subject;
        return a == low || b == high;
    }
    }
    return false;
}

namespace {

// ------------------------------------------------------------ block pre-scan

// Walks lines from `from`; when `inside`, every line gets one more level and the
// first unmarked もし終わり ends the computation. Returns the index where it ended.
int computeDepths(VKS& e, int from, bool inside) {
    const int last = int(e.programLines.size()) - 1;
    for (int i = from; i <= last; ++i) {
        const QString& line = e.programLines[i];
        if (inside && isProcedureBoundary(line)) return i - 1;  // an unclosed block ends with its procedure
        if (isOpener(line) && !e.blockInside[i]) computeDepths(e, i + 1, true);
        if (line == kEnd && !e.blockInside[i]) {
            e.blockInside[i] = true;
            if (inside) {
                ++e.blockDepth[i];
                return i;
            }
            continue;  // a stray もし終わり outside every block
        }
        if (inside) {
            ++e.blockDepth[i];
            e.blockInside[i] = true;
        }
    }
    return last;
}

void scanAllBlocks(VKS& e) {
    if (e.stackExhausted()) return;
    computeDepths(e, 0, false);
}

// ------------------------------------------------------------ the block walk

void blockWalk(VKS& e, bool result, int first, int depth);

// The statement handler: splits "X なら S1 でないなら S2" and runs the right part.
void runIf(VKS& e) {
    const QString arg = trimLine(e.stmt.arg1);
    QString copy = arg;
    copy.replace(u' ', u'　');
    const qsizetype nara0 = copy.indexOf(u"なら");
    if (nara0 < 0) {
        e.reportError(2, Icon::Warning);
        return;
    }
    const qsizetype space0 = copy.lastIndexOf(u'　', nara0);
    if (space0 < 0) {
        e.reportError(7, Icon::Warning);
        return;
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
        e.reportError(2, Icon::Warning);
        return;
    }
    qsizetype N = (word.isEmpty() || word == u"でない") ? P : S + 1;
    const qsizetype D = arg.indexOf(u"でないなら") + 1;
    if (D > 0 && D == N - 3) {
        const qsizetype next = arg.indexOf(u"なら", D + 4);
        N = next < 0 ? 0 : next + 1;
    }
    const qsizetype thenStart = N + L + 3;
    QString thenPart, elsePart;
    if (D == 0) {
        thenPart = arg.mid(thenStart - 1);
    } else if (N == 0) {
        elsePart = arg.mid(D + 5);
    } else if (N < D) {
        thenPart = arg.mid(thenStart - 1, (D - 2) - thenStart + 1);
        elsePart = arg.mid(D + 5);
    } else {
        elsePart = arg.mid(D + 5 + L, (N - 2) - (D + 6 + L) + 1);
        thenPart = arg.mid(thenStart - 1);
    }
    thenPart = trimLine(thenPart);
    elsePart = trimLine(elsePart);

    bool result;
    {
        // Groups ［…］ outside 「」 and （）: every one must hold, or one of them with のどれか.
        std::vector<bool> inside;
        bracketMap(condition, kListBrackets, inside);
        QStringList groups;
        for (qsizetype i = condition.indexOf(u'［'); i >= 0; i = condition.indexOf(u'［', i + 1)) {
            if (inside[i]) continue;
            const qsizetype close = condition.indexOf(u'］', i + 1);
            if (close < 0) break;
            groups.append(condition.mid(i + 1, close - i - 1));
            i = close;
        }
        if (groups.isEmpty()) {
            result = evalCondition(e, kind, condition);
        } else {
            result = !any;
            for (const QString& g : groups) {
                const bool r = evalCondition(e, kind, g);
                if (any && r) {
                    result = true;
                    break;
                }
                if (!any && !r) {
                    result = false;
                    break;
                }
            }
        }
    }

    if (!thenPart.isEmpty() || !elsePart.isEmpty()) {
        const QString part = result ? thenPart : elsePart;
        if (!part.isEmpty()) e.runComnd(part);
        return;
    }
    if (D != 0) result = !result;
    const int here = e.contextCounter();
    const int first = here + 1;
    const int own = here < int(e.blockDepth.size()) ? e.blockDepth[here] : 0;
    const int next = first < int(e.blockDepth.size()) ? e.blockDepth[first] : -1;
    blockWalk(e, result, first, next == own ? own : own + 1);
}

void blockWalk(VKS& e, bool result, int first, int depth) {
    const int last = int(e.programLines.size()) - 1;
    // The block reaches from its opener to the last line of its depth.
    int blockEnd = first;
    while (blockEnd <= last && e.blockDepth[blockEnd] >= depth) ++blockEnd;
    --blockEnd;
    int i = first;
    for (; !e.stopping() && !e.leaveProcedureFlag && !e.leaveBlockFlag; ++i) {
        if (i > last || (isProcedureBoundary(e.programLines[i]) && e.blockDepth[i] < depth)) {
            const int reached = e.contextCounter();
            e.contextCounter() = first - 1;  // the report names the もし line
            e.reportError(kMissingEnd, Icon::Information);
            e.contextCounter() = reached;
            if (i <= last) {
                // Leave the counter in front of the procedure's end so the procedure ends there.
                e.contextCounter() = i - 1;
                e.jumpFlag = true;
            }
            e.leaveBlockFlag = false;
            return;
        }
        const QString& line = e.programLines[i];
        const int d = e.blockDepth[i];
        if (d < depth) continue;
        if (d == depth) {
            if (line == kEnd) break;
            if (line == u"他なら" || line == u"でないなら") {
                if (result) break;
                result = true;
                continue;
            }
            if (line.startsWith(u"他でもし")) {
                if (result) break;
                e.stmt.arg1 = line.mid(4);
                e.contextCounter() = i;
                runIf(e);
                if (e.jumpFlag) return;  // its own walk has moved past the block
                break;
            }
        }
        if (!result || line.endsWith(u'：')) continue;
        e.contextCounter() = i;
        e.runComnd(line);
        if (e.jumpFlag) {
            const int target = e.contextCounter();
            // A jump out of the block: the enclosing context goes on at the label.
            if (target < first - 1 || target > blockEnd) return;
            e.jumpFlag = false;
            i = target;
        }
    }
    if (e.stopping()) return;
    e.leaveBlockFlag = false;
    int j = i;
    while (j <= last && e.blockDepth[j] >= depth) ++j;
    e.contextCounter() = j - 1;
    e.jumpFlag = true;
}

struct Install {
    Install() {
        VKS::conditionRunner = &runIf;
        VKS::blockScanner = &scanAllBlocks;
    }
};
const Install install;

}  // namespace

bool isStrayBlockLine(const QString& verb) {
    return verb == kEnd || verb == u"他なら" || verb.startsWith(u"他でもし");
}

}  // namespace vks
