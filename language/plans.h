// Plans: what the engine learns from a statement or value text by reading the
// text alone, kept per text so that a statement run again (in a loop, in a
// procedure) is not read again. A plan never holds anything that depends on
// the run: variables, procedures and objects are looked up when it is used (a
// name keeps the variable it found, checked against the variables' epoch).
#pragma once
#include <QHash>
#include <QString>
#include <cmath>
#include <QStringList>
#include <memory>
#include <vector>

#include "engine/vks.h"
#include "language/statement.h"
#include "language/verb_tables.h"

namespace vks {

// A cache of plans by text. It forgets everything when it grows past its limit,
// so texts made while a script runs cannot fill the memory.
template <typename Plan>
class PlanCache {
public:
    template <typename Build>
    std::shared_ptr<const Plan> get(const QString& text, Build build) {
        auto it = map_.constFind(text);
        if (it != map_.constEnd()) return *it;
        if (text.size() > kLongestKey) return std::make_shared<const Plan>(build(text));
        if (map_.size() >= kLimit) map_.clear();
        auto plan = std::make_shared<const Plan>(build(text));
        map_.insert(text, plan);
        return plan;
    }
    void clear() { map_.clear(); }

private:
    static constexpr qsizetype kLimit = 10000;
    static constexpr qsizetype kLongestKey = 2000;
    QHash<QString, std::shared_ptr<const Plan>> map_;
};

NameRef buildNameRef(const QString& name);

struct ExprPlan;
struct ArgumentsPlan;

// Arithmetic in postfix order.
struct ArithmeticToken {
    char op = 0;  // '+', '-', '*', '/', '^', '%', '\\'; 0 for an operand
    bool isNumber = false;
    double number = 0;
    QString text;  // an operand as written
    // How to evaluate an operand that is no number: taken from the engine's plans
    // when first needed.
    mutable std::shared_ptr<const ExprPlan> plan;
};
struct ArithmeticPlan {
    std::vector<ArithmeticToken> tokens;
    int error = 0;  // a message reported instead of a value: a bracket or 「 left open
};
ArithmeticPlan buildArithmeticPlan(const QString& text);
// Whether a value text holds an operator outside 「」 and （） (the whole text may be in （）).
bool isArithmeticText(QStringView text);

// How a value text is evaluated (VKS::evalArg), as far as the text alone decides.
struct ExprPlan {
    enum class Kind : unsigned char {
        Literal,     // empty or a number: the text itself
        Concat,      // A＆B
        Quoted,      // 「…」: the text inside
        Arithmetic,  // operators outside brackets
        Name         // a variable, element, function, property or procedure
    };
    Kind kind = Kind::Literal;
    QString text;     // trimmed
    QString literal;  // Literal, Quoted
    // A literal number written exactly as formatNumber writes it (whole, below 10^15).
    bool plainNumber = false;
    double number = 0;
    QStringList parts;  // Concat: the texts joined, two or more
    mutable std::vector<std::shared_ptr<const ExprPlan>> partPlans;  // their plans, when first needed
    // ［name］ embedded: the text before each name, the names, and the rest. The
    // embedded result is the value of a quoted text; otherwise it is the value when
    // it differs from the text, else evaluation goes on by `kind`.
    bool embeds = false;
    bool quoted = false;
    QStringList embedText, embedNames;
    QString embedTail;
    mutable std::vector<std::shared_ptr<const ExprPlan>> embedPlans;  // the names' plans, when first needed
    std::shared_ptr<const ArithmeticPlan> arithmetic;
    // Name: `bare` is the text without enclosing brackets, split into name and arguments.
    QString bare, name, args;
    mutable std::shared_ptr<const ArgumentsPlan> argsPlan;  // args split, when first needed
    NameRef ref;                         // the name folded
    const VerbEntry* function = nullptr;  // a built-in function of that name
    bool constantTable = false;           // a word of the constants table (205)
    // NAME（ARGS） of a plain name that is no built-in word and names no property
    // (no "の"): it can only call a procedure or read a variable's items.
    bool callForm = false;
    // The procedure of that name (in VKS::procedures), as of VKS::procedureGeneration.
    mutable const Procedure* procedure = nullptr;
    mutable quint64 procedureGeneration = ~quint64(0);
};
ExprPlan buildExprPlan(const QString& text);
// The plan of part i of a Concat plan (made when first asked for, then kept by it).
const ExprPlan& concatPart(VKS& e, const ExprPlan& concat, size_t i);
// A text written in place: a number, or a quoted text with nothing embedded;
// evaluating it runs nothing.
inline bool isWrittenText(const ExprPlan& p) {
    return p.kind == ExprPlan::Kind::Literal || (p.kind == ExprPlan::Kind::Quoted && !p.embeds);
}
// Whether the first part of a Concat plan is the plain name `target` itself
// ("X＝X＆…"): its value is that variable's text and nothing else runs.
bool appendsToItself(VKS& e, const ExprPlan& concat, const NameRef& target);
// A number as a value: a whole number below 10^15 stays a number, any other is its text.
inline Value numberValue(double v) { return Value::of(v); }

// A list of arguments cut at the separators outside brackets.
struct ArgumentsPlan {
    QStringList pieces;
    mutable std::vector<std::shared_ptr<const ExprPlan>> plans;  // each piece's, when first needed
};

ArgumentsPlan buildArgumentsPlan(const QString& text);

// One condition ("Ａ＝５", "Ｘが　\"数字\"" ...): where it splits, and into what.
struct ConditionPlan {
    bool malformed = false;  // neither an operator nor a marker
    bool isTest = false;     // a quoted test word or pattern on the right
    int kind = 0;
    QString subjectText, rightText, lowText, highText, pattern;
    mutable std::shared_ptr<const ExprPlan> subject, right, low, high;  // when first needed
};

// A もし statement's argument: the condition, its comparison word, and the parts
// for yes and no.
struct IfPlan {
    int error = 0;  // a message to report instead (the text cannot be read)
    int kind = 0;
    bool any = false;        // のどれか
    bool otherwise = false;  // "でないなら" present
    QString condition, thenPart, elsePart;
    QStringList groups;  // ［…］ groups of the condition
    // The plans of the condition and of each group, when first needed.
    mutable std::shared_ptr<const ConditionPlan> conditionPlan;
    mutable std::vector<std::shared_ptr<const ConditionPlan>> groupPlans;
};

// What a program line is to the block walk, read once per scan of the program.
enum class LineRole : unsigned char { Plain, BlockEnd, Otherwise, OtherwiseIf, ProcedureBoundary };
struct LineInfo {
    LineRole role = LineRole::Plain;
    bool label = false;  // ends with "："
};

struct BlockPlan;  // conditions.cpp

struct ConditionPlans {
    PlanCache<ConditionPlan> byKind[6];  // by the kind the caller gives
    PlanCache<IfPlan> ifs;
    // A few if-plans by the very text they were asked for (the same piece of
    // memory, kept here so that it cannot be reused for another text).
    struct Recent {
        QString text;
        std::shared_ptr<const IfPlan> plan;
    };
    Recent recent[64];
    std::vector<LineInfo> roles;        // by line index
    QStringList otherwiseIfConditions;  // by line index: the text after 他でもし
    // By the index of a block's first line: its depth and its last line, read once per scan.
    struct BlockExtent {
        int depth = -1;
        int last = -1;
    };
    std::vector<BlockExtent> blockExtents;
    // By line index: the next line of a smaller depth (or the line count), and
    // how many label lines lie before it; made with the depths.
    std::vector<int> shallower, labelsBefore;
    // By the index of a もし line that opens a block: its branch lines and their
    // conditions, read once per scan (null until first needed).
    std::vector<std::shared_ptr<const BlockPlan>> blockPlans;
};

struct StatementPlan {
    enum class Kind : unsigned char { Nothing, Chain, Condition, Command, Assignment };
    Kind kind = Kind::Nothing;
    QString text;           // comment cut, trimmed: what the statement runner works on
    QStringList pieces;     // a chain "A。B。C": its statements
    Statement record;       // the parse, copied into the engine's record when run
    const VerbEntry* setting = nullptr;  // an assignment to a setting item
    bool propertyTarget = false;         // an assignment whose target may be a property
    bool toHost = false;                 // a statement addressed to the host
    NameRef target;                      // an assignment's target
    mutable std::shared_ptr<const ExprPlan> value;  // an assignment's value, when first needed
    // A plain target and an arithmetic value: tried first with the operands at hand.
    mutable bool arithmeticAtHand = false;
    // A command whose whole text was found to name no procedure: the procedure
    // generation then, plus one (0: not looked for yet).
    mutable quint64 wholeTextNoProcedure = 0;
    // The procedure its verb names (null: none), as of that generation plus one.
    mutable const Procedure* verbProcedure = nullptr;
    mutable quint64 verbProcedureGeneration = 0;
};

StatementPlan buildStatementPlan(const QString& statement);

// Finds the procedure of a value NAME（ARGS） again after the procedures were scanned.
const Procedure* findProcedureAgain(VKS& e, const ExprPlan& p);

inline const Procedure* VKS::procedureOf(const ExprPlan& p) {
    if (Q_LIKELY(p.procedureGeneration == procedureGeneration)) return p.procedure;
    return findProcedureAgain(*this, p);
}

// The value of an argument of a call, as calls read their arguments: a whole
// number at hand stays a number.
[[gnu::always_inline]] inline Value argumentOf(VKS& e, const ExprPlan& p) {
    switch (p.kind) {
    case ExprPlan::Kind::Literal:
        if (p.plainNumber) return Value::of(p.number);
        break;
    case ExprPlan::Kind::Arithmetic:
        if (!p.embeds) return numberValue(e.arithmetic(*p.arithmetic));
        break;
    case ExprPlan::Kind::Name:
        if (!p.embeds && p.args.isEmpty()) {
            if (const Variable* v = e.findVariable(p.ref)) return v->isExact() ? Value(*v) : Value(v->text());
        }
        break;
    default:
        break;
    }
    return e.evalPlanValue(p);
}

// The argument text of a value call NAME（ARGS） is それ afterwards (the same text
// again is left as it is: copying a text is cheap, not free).
inline void argumentsAreResult(VKS& e, const ExprPlan& p) {
    if (e.resultText.data_ptr().data() != p.args.data_ptr().data() || e.resultText.size() != p.args.size())
        e.resultText = p.args;
}

// The procedure a value NAME（ARGS） calls with nothing else to ask first: no
// word of the tables and no property of the object last named can answer it,
// and a procedure without parameters yields to a variable of its name (NAME（i）
// reads that variable's items). Null: the value is evaluated the general way.
inline const Procedure* directCallOf(VKS& e, const ExprPlan& p) {
    if (!p.callForm) return nullptr;
    const Procedure* called = e.procedureOf(p);
    if (!called || !e.tableWords.isEmpty() || e.objects->hasTopicObject(e)) return nullptr;
    if (called->params.isEmpty() && e.findVariable(p.ref)) return nullptr;
    return called;
}

}  // namespace vks
