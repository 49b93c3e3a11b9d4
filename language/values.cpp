// Evaluating argument texts: concatenation, quoting, embedding, arithmetic,
// variables and array elements, functions, object properties and procedures.
#include <cmath>
#include <exception>
#include <memory>
#include <vector>

#include "engine/vks.h"
#include "language/brackets.h"
#include "language/call_values.h"
#include "language/compiled_body.h"
#include "language/concat_mark.h"
#include "language/handler_failure.h"
#include "language/lists.h"
#include "language/numbers.h"
#include "language/plans.h"
#include "language/resources.h"
#include "language/variables.h"

namespace vks {

namespace {

// The argument lists of procedures called as values, kept from call to call (one
// per level of calls running inside each other) so that a call allocates none.
class ArgumentListLease {
public:
    ArgumentListLease() {
        if (spare().empty()) {
            list_ = std::make_unique<std::vector<Value>>();
        } else {
            list_ = std::move(spare().back());
            spare().pop_back();
        }
    }
    ~ArgumentListLease() {
        list_->clear();
        if (spare().size() < 32) spare().push_back(std::move(list_));
    }
    ArgumentListLease(const ArgumentListLease&) = delete;
    ArgumentListLease& operator=(const ArgumentListLease&) = delete;
    std::vector<Value>& list() { return *list_; }

private:
    static std::vector<std::unique_ptr<std::vector<Value>>>& spare() {
        static thread_local std::vector<std::unique_ptr<std::vector<Value>>> lists;
        return lists;
    }
    std::unique_ptr<std::vector<Value>> list_;
};

// Empty rows and items that an index past the end may add, in characters.
constexpr qint64 kMaxElementGrowth = qint64(1) << 26;

inline bool isQuoted(const QString& t) {
    return t.size() >= 2 && t.front() == u'「' && t.back() == u'」';
}

// Reads one element of the array value `v` at the indexes in `argText`; `ref`
// names the variable it was read from, whose line index serves while it still
// holds this value.
QString readElement(VKS& e, const QString& v, const NameRef& ref, const QString& argText) {
    const QStringList idx = e.splitFuncArgs(argText, true, 2);
    QString row;
    int col;
    if (idx.size() < 2) {
        const qsizetype br = v.indexOf(kCrLf);
        row = br < 0 ? v : v.left(br);
        col = toInt32(toNumber(idx.value(0)));
    } else {
        const int r = toInt32(toNumber(idx[0]));
        col = toInt32(toNumber(idx[1]));
        if (r < 0) {
            e.reportError(37, Icon::Warning);
            return QString();
        }
        if (r == 0) {
            row = v;
        } else if (const Variable* var = e.findVariable(ref); var && var->holdsText(v)) {
            const std::vector<qsizetype>& starts = var->lineStarts();
            if (size_t(r) > starts.size()) return QString();
            const qsizetype start = starts[r - 1];
            const qsizetype end = size_t(r) < starts.size() ? starts[r] - 2 : v.size();
            row = v.mid(start, end - start);
        } else {
            // Walk to line r without splitting the whole table.
            qsizetype start = 0;
            for (int k = 1; k < r; ++k) {
                const qsizetype br = v.indexOf(kCrLf, start);
                if (br < 0) return QString();
                start = br + 2;
            }
            const qsizetype end = v.indexOf(kCrLf, start);
            row = end < 0 ? v.mid(start) : v.mid(start, end - start);
        }
    }
    if (col < 0) {
        e.reportError(37, Icon::Warning);
        return QString();
    }
    if (col == 0) return row;
    const QStringList items = splitList(row);
    if (col > items.size()) return QString();
    return unescapeListItem(items[col - 1]);
}


// The plan of a call's argument text: the one its call keeps, or the cached one,
// which `kept` holds alive while evaluation adds plans.
const ArgumentsPlan& argumentsPlanOf(const Call& call, std::shared_ptr<const ArgumentsPlan>& kept) {
    if (call.argumentsPlan) return *call.argumentsPlan;
    kept = call.engine.plans().arguments->get(call.argumentText, buildArgumentsPlan);
    return *kept;
}

// Argument i of a list, evaluated: a whole number at hand stays a number.
Value argumentValue(VKS& e, const ArgumentsPlan& args, qsizetype i) {
    const QString& text = args.pieces[i];
    if (text.isEmpty()) return Value();  // empty stays empty
    std::shared_ptr<const ExprPlan>& slot = args.plans[size_t(i)];
    if (!slot) slot = e.plans().expr->get(text, buildExprPlan);
    return argumentOf(e, *slot);  // the plan is kept by the arguments' plan
}

}  // namespace

namespace {

// Calls the procedure of a value NAME（ARGS） with its arguments read.
Value callWithArguments(VKS& e, const ExprPlan& p) {
    ArgumentListLease lease;
    std::vector<Value>& argValues = lease.list();
    if (!p.args.isEmpty()) {
        if (!p.argsPlan) p.argsPlan = e.plans().arguments->get(p.args, buildArgumentsPlan);
        const std::shared_ptr<const ArgumentsPlan> args = p.argsPlan;  // kept while arguments run
        const qsizetype n = std::min(args->pieces.size(), qsizetype(64));
        argValues.reserve(size_t(n));
        for (qsizetype i = 0; i < n; ++i) argValues.push_back(argumentValue(e, *args, i));
    }
    if (double value; closedValueCall(e, p, argValues.data(), argValues.size(), &value)) return Value::of(value);
    return e.callProcedureValue(p, argValues.data(), argValues.size());
}

}  // namespace

ArgumentsPlan buildArgumentsPlan(const QString& text) {
    ArgumentsPlan p;
    p.pieces = splitOutsideSeparators(text);
    p.plans.resize(size_t(p.pieces.size()));
    return p;
}

ExprPlan buildExprPlan(const QString& input) {
    using Kind = ExprPlan::Kind;
    ExprPlan p;
    const QString text = trimSpaces(input);
    p.text = text;
    if (text.isEmpty() || isNumeric(text)) {
        p.kind = Kind::Literal;
        p.literal = text;
        if (!text.isEmpty()) {
            const double v = toNumber(text);
            p.plainNumber = exactWhole(v) && formatNumber(v) == text;
            if (p.plainNumber) p.number = v;
        }
        return p;
    }

    // Concatenation at the first "＆" outside brackets: 「A＆B」＆C gives A＆B and C.
    if (text.contains(u'＆')) {
        p.parts = splitConcatParts(text);
        if (!p.parts.isEmpty()) {
            p.kind = Kind::Concat;
            p.partPlans.resize(size_t(p.parts.size()));
            return p;
        }
    }

    p.quoted = isQuoted(text);
    const qsizetype firstOpen = text.indexOf(u'［');
    if (firstOpen >= 0 && (p.quoted || !insideBrackets(text, firstOpen + 1, kCallBrackets))) {
        // Each ［name］ in turn; a ［ without its ］ ends the embedding.
        p.embeds = true;
        qsizetype from = 0;
        for (qsizetype pos = firstOpen; pos >= 0; pos = text.indexOf(u'［', from)) {
            const qsizetype close = text.indexOf(u'］', pos + 1);
            if (close < 0) break;
            p.embedText.append(text.mid(from, pos - from));
            p.embedNames.append(text.mid(pos + 1, close - pos - 1));
            from = close + 1;
        }
        p.embedTail = text.mid(from);
    }
    if (p.quoted) {
        p.kind = Kind::Quoted;
        p.literal = text.mid(1, text.size() - 2);
        return p;
    }

    if (isArithmeticText(text)) {
        p.kind = Kind::Arithmetic;
        p.arithmetic = std::make_shared<const ArithmeticPlan>(buildArithmeticPlan(text));
        return p;
    }

    // A call NAME（ARGS）, or a plain name.
    p.kind = Kind::Name;
    QString t = text;
    if (t.startsWith(u'（') && t.endsWith(u'）')) t = t.mid(1, t.size() - 2);
    if (t.startsWith(u'(') && t.endsWith(u')')) t = t.mid(1, t.size() - 2);
    qsizetype open = t.indexOf(u'（');
    if (open < 0) open = t.indexOf(u'(');
    const bool endsClosed = t.endsWith(u'）') || t.endsWith(u')');
    if (open > 0 && endsClosed) {
        p.name = t.left(open);
        p.args = t.mid(open + 1, t.size() - open - 2);
    } else if (open == 0 && endsClosed) {
        p.name = t.mid(1, t.size() - 2);
    } else {
        p.name = t;
    }
    p.bare = t;
    p.ref.key = foldKey(p.name);
    p.ref.hash = qHash(p.ref.key);
    p.ref.plain = !p.name.contains(u'（') && !p.name.contains(u'(');
    p.function = functionTable().find(p.name);
    p.constantTable = !p.function && tableHas(205, p.name);
    p.callForm = !p.embeds && !p.args.isEmpty() && p.ref.plain && !p.function && !p.constantTable && !text.contains(u'の');
    return p;
}

const ExprPlan& concatPart(VKS& e, const ExprPlan& concat, size_t i) {
    std::shared_ptr<const ExprPlan>& part = concat.partPlans[i];
    if (!part) part = e.plans().expr->get(concat.parts[qsizetype(i)], buildExprPlan);
    return *part;
}

bool appendsToItself(VKS& e, const ExprPlan& concat, const NameRef& target) {
    const ExprPlan& left = concatPart(e, concat, 0);
    return left.kind == ExprPlan::Kind::Name && !left.embeds && left.args.isEmpty() && left.ref.hash == target.hash &&
           left.ref.key == target.key;
}

NameRef buildNameRef(const QString& name) {
    NameRef r;
    r.plain = !name.contains(u'（') && !name.contains(u'(');
    r.key = foldKey(name);
    r.hash = qHash(r.key);
    return r;
}

std::shared_ptr<const NameRef> VKS::nameRef(const QString& name) { return plans().names->get(name, buildNameRef); }

QString VKS::evalArg(const QString& input) { return evalArgValue(input).text(); }

Value VKS::evalArgValue(const QString& input) {
    if (input.isEmpty()) return input;
    // Kept alive while evaluation adds plans.
    const std::shared_ptr<const ExprPlan> plan = plans().expr->get(input, buildExprPlan);
    return evalPlanValue(*plan);
}

QString VKS::evalPlan(const ExprPlan& p) {
    return evalPlanValue(p).text();
}

Value VKS::evalPlanValue(const ExprPlan& p) {
    using Kind = ExprPlan::Kind;
    switch (p.kind) {
    case Kind::Literal:
        return p.literal;
    case Kind::Concat: {
        // Each part's plan is set once and kept by this plan, which outlives this evaluation.
        QString joined = evalPlan(concatPart(*this, p, 0));
        for (size_t i = 1; i < p.partPlans.size(); ++i) joined += evalPlan(concatPart(*this, p, i));
        return joined;
    }
    default:
        break;
    }

    if (p.embeds) {
        const qsizetype n = p.embedNames.size();
        if (p.embedPlans.size() != size_t(n)) p.embedPlans.resize(size_t(n));
        QString t;
        t.reserve(p.text.size() + 8 * n);
        for (qsizetype i = 0; i < n; ++i) {
            t += p.embedText[i];
            const QString& name = p.embedNames[i];
            if (name.isEmpty()) continue;
            // Each name's plan is set once and kept by this plan, which outlives this evaluation.
            std::shared_ptr<const ExprPlan>& part = p.embedPlans[size_t(i)];
            if (!part) part = plans().expr->get(name, buildExprPlan);
            const QString value = evalPlan(*part);
            if (value != name) t += value;
        }
        t += p.embedTail;
        if (p.quoted) {
            // Its quotes taken off where it lies.
            t.chop(1);
            t.remove(0, 1);
            return t;
        }
        if (t != p.text) return t;
    }
    if (p.kind == Kind::Quoted) return p.literal;
    if (p.kind == Kind::Arithmetic) return formatNumber(arithmetic(*p.arithmetic));

    // NAME（ARGS） of a procedure that declares parameters calls it even while a
    // variable of that name exists (its result variable would otherwise hide its
    // own recursive calls). A procedure without parameters finds its arguments in
    // its own name: NAME（i） reads item i of that list while it is there.
    if (directCallOf(*this, p)) return callWithArguments(*this, p);
    auto isProcedure = [this, &p]() { return procedureOf(p) != nullptr; };
    const Procedure* called = p.args.isEmpty() ? nullptr : procedureOf(p);
    const bool procedureCall = called && !called->params.isEmpty();
    if (!procedureCall) {
        if (Variable* var = findVariable(p.ref)) {
            if (p.args.isEmpty()) return var->text();
            const QString value = var->text();
            return readElement(*this, value, p.ref, p.args);
        }
    }
    if (!tableWords.isEmpty()) {
        auto it = tableWords.constFind(p.name);
        if (it != tableWords.constEnd()) return *it;
    }
    if (p.function) {
        if (!p.args.isEmpty() && !p.argsPlan) p.argsPlan = plans().arguments->get(p.args, buildArgumentsPlan);
        return callFunction(*p.function, p.args, p.argsPlan.get());
    } else if (p.constantTable) {
        return tableValue(205, p.name);
    }
    // A word without "の" can only be a property of the object last named.
    if (p.text.contains(u'の') || objects->hasTopicObject(*this)) {
        if (std::optional<QString> prop = readProperty(p.text, true)) return *std::move(prop);
    }

    // A procedure called as a value returns what it assigns to its own name.
    if (isProcedure()) return callWithArguments(*this, p);
    if (!p.args.isEmpty()) reportError(6, Icon::Information, p.name);
    return p.bare;
}

const Procedure* findProcedureAgain(VKS& e, const ExprPlan& p) {
    const auto it = e.procedures.constFind(p.ref.key);
    p.procedure = it != e.procedures.constEnd() ? &*it : nullptr;
    p.procedureGeneration = e.procedureGeneration;
    return p.procedure;
}

double VKS::evalPlanNumber(const ExprPlan& p) {
    switch (p.kind) {
    case ExprPlan::Kind::Arithmetic:
        if (!p.embeds) {
            // The number its text reads back as.
            return Value::of(arithmetic(*p.arithmetic)).number();
        }
        break;
    case ExprPlan::Kind::Name:
        if (!p.embeds && p.args.isEmpty()) {
            if (Variable* var = findVariable(p.ref)) return var->number();
        }
        break;
    default:
        break;
    }
    return evalPlanValue(p).number();
}

double VKS::evalNumber(const QString& text) { return toNumber(evalArg(text)); }

void VKS::setVariable(const QString& name, const QString& value) {
    const std::shared_ptr<const NameRef> ref = nameRef(name);
    if (ref->plain) {
        variableSlot(*ref, name).setText(value);
        return;
    }
    qsizetype open = name.indexOf(u'（');
    if (open < 0) open = name.indexOf(u'(');
    const QString varName = trimSpaces(name.left(open));
    qsizetype close = name.indexOf(u'）');
    if (close < 0) close = name.indexOf(u')');
    int first, second = 0;
    bool two = false;
    if (close < 0 || close < open) {
        reportError(23, Icon::Warning, name);
        first = 1;
    } else {
        const QStringList idx = splitFuncArgs(name.mid(open + 1, close - open - 1), true, 2);
        first = toInt32(toNumber(idx.value(0)));
        if (idx.size() >= 2) {
            two = true;
            second = toInt32(toNumber(idx[1]));
        }
    }
    QString current = variableText(*this, varName).value_or(QString());

    // The row to change lies at [rowStart, rowEnd) of the current value; rows
    // missing up to it are added as empty rows.
    qsizetype rowStart = 0, rowEnd = current.size();
    qint64 missingRows = 0;
    int col;
    QString item;
    if (two) {
        const int r = first;
        col = second;
        item = col == 0 ? value : escapeListItem(value);
        if (col == 0) col = 1;
        if (r < 0) {
            reportError(37, Icon::Warning);
            return;
        }
        if (r == 0) return;
        // Walk to row r without cutting the whole table into rows.
        int k = 1;
        for (; k < r; ++k) {
            const qsizetype br = current.indexOf(kCrLf, rowStart);
            if (br < 0) break;
            rowStart = br + 2;
        }
        if (k < r) {
            missingRows = r - k;
            rowStart = rowEnd = current.size();
        } else {
            const qsizetype br = current.indexOf(kCrLf, rowStart);
            rowEnd = br < 0 ? current.size() : br;
        }
    } else {
        col = first;
        item = escapeListItem(value);
    }
    if (col < 0) {
        reportError(37, Icon::Warning);
        return;
    }
    if (col == 0) return;
    QStringList items = missingRows > 0 ? QStringList{QString()} : splitList(current.mid(rowStart, rowEnd - rowStart));
    // An index far past the end would fill memory with empty rows and items.
    if (missingRows * 2 + (col - items.size()) > kMaxElementGrowth) {
        reportError(QStringLiteral("配列の番号が大きすぎます。"), Icon::Warning);
        return;
    }
    while (items.size() < col) items.append(QString());
    items[col - 1] = item;
    const QString row = items.join(u',');
    QString result;
    if (two) {
        result.reserve(current.size() + missingRows * 2 + row.size());
        result.append(QStringView(current).left(rowStart));
        for (qint64 m = 0; m < missingRows; ++m) result.append(kCrLf);
        result.append(row);
        result.append(QStringView(current).mid(rowEnd));
    } else {
        result = row;
    }
    if (Variable* v = locals.find(varName)) v->setText(result);
    else globals.insert(varName, result);
}

void VKS::setVariableNumber(const QString& name, double value) {
    const std::shared_ptr<const NameRef> ref = nameRef(name);
    if (!ref->plain) {
        setVariable(name, formatNumber(value));
        return;
    }
    variableSlot(*ref, name).setNumber(value);
}

void VKS::deleteVariable(const QString& name) { globals.remove(name); }


namespace {

// The first `maxSlots` pieces of an argument list, evaluated unless told.
QStringList argumentTexts(VKS& e, const ArgumentsPlan& plan, bool evaluate, int maxSlots) {
    const qsizetype n = std::min(plan.pieces.size(), qsizetype(maxSlots));
    if (!evaluate) return n == plan.pieces.size() ? plan.pieces : plan.pieces.first(n);
    QStringList values;
    values.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const QString& text = plan.pieces[i];
        if (text.isEmpty()) {  // empty stays empty
            values.append(text);
            continue;
        }
        std::shared_ptr<const ExprPlan>& piece = plan.plans[size_t(i)];
        if (!piece) piece = e.plans().expr->get(text, buildExprPlan);
        values.append(e.evalPlan(*piece));  // the plan is kept by the arguments' plan
    }
    return values;
}

}  // namespace

QStringList VKS::splitFuncArgs(const QString& text, bool evaluate, int maxSlots) {
    const std::shared_ptr<const ArgumentsPlan> plan = plans().arguments->get(text, buildArgumentsPlan);
    return argumentTexts(*this, *plan, evaluate, maxSlots);  // held while evaluation adds plans
}

QStringList Call::arguments(bool evaluate, int maxSlots) const {
    std::shared_ptr<const ArgumentsPlan> kept;
    return argumentTexts(engine, argumentsPlanOf(*this, kept), evaluate, maxSlots);
}

CallValues Call::values() const {
    std::shared_ptr<const ArgumentsPlan> kept;
    const ArgumentsPlan& plan = argumentsPlanOf(*this, kept);
    const qsizetype n = std::min(plan.pieces.size(), qsizetype(64));
    CallValues values;
    for (qsizetype i = 0; i < n; ++i) values.append(argumentValue(engine, plan, i));
    return values;
}

Value VKS::evalListValue(const QString& text) {
    return hasListSeparator(text) ? Value(evalList(text, true)) : evalArgValue(text);
}

QString VKS::evalList(const QString& text, bool evaluate) {
    if (!hasListSeparator(text)) return evaluate ? evalArg(text) : text;  // one piece
    QStringList pieces = splitOutsideSeparators(text);
    if (pieces.size() == 1) return evaluate ? evalArg(pieces[0]) : pieces[0];
    for (QString& p : pieces) p = escapeListItem(evaluate ? evalArg(p) : p);
    return pieces.join(u',');
}

QString VKS::callFunction(const VerbEntry& e, const QString& args, const ArgumentsPlan* plan) {
    if (!e.handler) return QString();
    Call call(*this, stmt, args, plan);
    try {
        e.handler(call);
    } catch (...) {
        reportHandlerFailure(*this, e.name, std::current_exception());
        return QString();  // a failed function gives empty text
    }
    return std::move(call.result);
}

QString VKS::evalWithTable(int table, const QString& text) {
    QHash<QString, QString> kept = std::move(tableWords);
    tableWords.clear();
    for (const TableRow& row : tableRows(table)) tableWords.insert(row.word, row.value);
    const QString value = evalArg(text);
    tableWords = std::move(kept);
    return value;
}

}  // namespace vks
