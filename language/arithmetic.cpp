// Arithmetic in values: operators with precedence, turned into postfix order
// once per text and kept in the engine's cache.
#include "engine/vks.h"
#include "language/brackets.h"
#include "language/number_ops.h"
#include "language/numbers.h"
#include "language/plans.h"

namespace vks {

namespace {

inline bool isOperatorChar(QChar c) {
    switch (c.unicode()) {
    case u'＋': case u'－': case u'＊': case u'×': case u'／': case u'÷': case u'＾': case u'％': case u'￥':
    case u'+': case u'-': case u'*': case u'/': case u'^': case u'%': case u'\\':
        return true;
    default:
        return false;
    }
}

QChar normalise(QChar c) {
    switch (c.unicode()) {
    case u'＋': return u'+';
    case u'－': return u'-';
    case u'＊': case u'×': return u'*';
    case u'／': case u'÷': return u'/';
    case u'＾': return u'^';
    case u'（': return u'(';
    case u'）': return u')';
    case u'￥': return u'\\';
    case u'％': return u'%';
    default: return c;
    }
}

int rank(char op) {
    switch (op) {
    case '+': case '-': return 1;
    case '*': case '/': case '\\': case '%': return 2;
    case '^': return 3;
    default: return 4;
    }
}

using Token = ArithmeticToken;

Token operand(const QString& text) {
    Token t;
    t.text = text;
    t.isNumber = isNumeric(text);
    if (t.isNumber) t.number = toNumber(text);
    return t;
}

Token opToken(char op) {
    Token t;
    t.op = op;
    return t;
}

// `error`: the message to report instead of evaluating (a bracket or quote left open).
std::vector<Token> toPostfix(const QString& source, int* error) {
    // Tokenise
    std::vector<Token> infix;  // op '(' and ')' are brackets here
    QString current;
    bool lastWasOperandChar = false;
    int depth = 0;
    int quoted = 0;  // inside 「」 every character is text of the operand
    auto flush = [&]() {
        const QString t = trimSpaces(current);
        if (!t.isEmpty()) infix.push_back(operand(t));
        current.clear();
    };
    for (QChar raw : source) {
        if (raw == u'「') {
            ++quoted;
        } else if (raw == u'」' && quoted > 0) {
            --quoted;
            current.append(raw);
            continue;
        }
        if (quoted > 0) {
            current.append(raw);
            lastWasOperandChar = true;
            continue;
        }
        const QChar c = normalise(raw);
        const char16_t u = c.unicode();
        const bool special = u == u'+' || u == u'-' || u == u'*' || u == u'/' || u == u'^' || u == u'%' ||
                             u == u'(' || u == u')' || u == u'\\';
        if (!special) {
            current.append(raw == u'（' || raw == u'）' ? raw : c);
            lastWasOperandChar = c != u' ';
            continue;
        }
        if (depth > 0) {
            if (u == u'(') {
                current.append(u'（');
                ++depth;
            } else if (u == u')') {
                current.append(u'）');
                --depth;
            } else {
                current.append(c);
            }
            continue;
        }
        if (u == u'(' && lastWasOperandChar && !trimSpaces(current).isEmpty()) {
            current.append(u'（');
            depth = 1;
            continue;
        }
        if (u == u'-' && trimSpaces(current).isEmpty()) {
            // Unary minus at the start, after "(" or after another operator.
            const bool unary = infix.empty() || infix.back().op == '(' ||
                               (infix.back().op != 0 && infix.back().op != ')');
            if (unary) {
                infix.push_back(operand(QStringLiteral("-1")));
                infix.push_back(opToken('*'));
                lastWasOperandChar = false;
                continue;
            }
        }
        flush();
        infix.push_back(opToken(char(u)));
        lastWasOperandChar = false;
    }
    flush();
    // An operand that never closed holds the rest of the text: evaluating it
    // would evaluate this text again.
    *error = quoted > 0 ? 22 : depth > 0 ? 23 : 0;
    if (*error) return {};

    // Postfix (left-associative, "^" above "*", "/", "\", "%" above "+", "-").
    std::vector<Token> out, stack;
    for (Token& t : infix) {
        if (t.op == 0) {
            out.push_back(std::move(t));
        } else if (t.op == '(') {
            stack.push_back(t);
        } else if (t.op == ')') {
            while (!stack.empty() && stack.back().op != '(') {
                out.push_back(stack.back());
                stack.pop_back();
            }
            if (!stack.empty()) stack.pop_back();
        } else {
            while (!stack.empty() && stack.back().op != '(' && rank(stack.back().op) >= rank(t.op)) {
                out.push_back(stack.back());
                stack.pop_back();
            }
            stack.push_back(t);
        }
    }
    while (!stack.empty()) {
        if (stack.back().op != '(') out.push_back(stack.back());
        stack.pop_back();
    }
    return out;
}

}  // namespace

bool VKS::isArithmetic(QStringView text) const { return isArithmeticText(text); }

bool isArithmeticText(QStringView text) {
    if (text.size() >= 2 && text.front() == u'（' && text.back() == u'）') text = text.mid(1, text.size() - 2);
    const qsizetype last = text.size() - 1;
    qsizetype first = -1;
    for (qsizetype i = 0; i < last; ++i) {
        if (isOperatorChar(text[i])) {
            first = i;
            break;
        }
    }
    if (first < 0) return false;
    std::vector<bool> inside;
    bracketMap(text, kOperatorBrackets, inside);
    for (qsizetype i = first; i < last; ++i) {
        if (isOperatorChar(text[i]) && !inside[i]) return true;
    }
    return false;
}

ArithmeticPlan buildArithmeticPlan(const QString& text) {
    ArithmeticPlan plan;
    plan.tokens = toPostfix(text, &plan.error);
    return plan;
}

double VKS::arithmetic(const QString& text) {
    // Kept alive while evaluation adds plans.
    const std::shared_ptr<const ArithmeticPlan> plan = plans().arithmetic->get(text, buildArithmeticPlan);
    return arithmetic(*plan);
}

namespace {

// An operand: a number written in the text, or an existing plain variable's number.
[[gnu::always_inline]] inline bool operandAtHand(VKS& e, const Token& t, double* value) {
    if (t.isNumber) {
        *value = t.number;
        return true;
    }
    // Set once and kept by the token, which outlives this evaluation.
    if (!t.plan) t.plan = e.plans().expr->get(t.text, buildExprPlan);
    const ExprPlan& operand = *t.plan;
    if (operand.kind == ExprPlan::Kind::Name && !operand.embeds && operand.args.isEmpty()) {
        if (const Variable* v = e.findVariable(operand.ref)) {
            *value = v->number();
            return true;
        }
    }
    return false;
}

// Evaluates postfix arithmetic. An operand that is no number and no existing
// plain variable is evaluated by `other`; when that answers false, so does this.
template <typename Other>
bool evaluateLonger(VKS& e, const ArithmeticPlan& plan, double* value, Other other);

template <typename Other>
bool evaluate(VKS& e, const ArithmeticPlan& plan, double* value, Other other) {
    const std::vector<Token>& tokens = plan.tokens;
    // "A op B", the usual case, without the stack that longer expressions need.
    if (tokens.size() == 3 && tokens[2].op != 0 && tokens[0].op == 0 && tokens[1].op == 0) {
        double a, b;
        if (!operandAtHand(e, tokens[0], &a) && !other(*tokens[0].plan, &a)) return false;
        if (!operandAtHand(e, tokens[1], &b) && !other(*tokens[1].plan, &b)) return false;
        *value = applyOperator(tokens[2].op, a, b);
        return true;
    }
    return evaluateLonger(e, plan, value, other);
}

template <typename Other>
[[gnu::noinline]] bool evaluateLonger(VKS& e, const ArithmeticPlan& plan, double* value, Other other) {
    const std::vector<Token>& tokens = plan.tokens;
    double small[24];
    std::vector<double> large;
    double* stack = small;
    if (tokens.size() > std::size(small)) {
        large.resize(tokens.size());
        stack = large.data();
    }
    size_t depth = 0;
    for (const Token& t : tokens) {
        if (t.op == 0) {
            if (!operandAtHand(e, t, &stack[depth])) {
                if (!other(*t.plan, &stack[depth])) return false;
            }
            ++depth;
            continue;
        }
        if (depth == 0) continue;
        const double right = stack[--depth];
        if (depth == 0) {
            stack[depth++] = right;
            continue;
        }
        double& left = stack[depth - 1];
        left = applyOperator(t.op, left, right);
    }
    *value = depth == 0 ? 0 : stack[0];
    return true;
}

}  // namespace

double VKS::arithmetic(const ArithmeticPlan& plan) {
    if (Q_UNLIKELY(plan.error)) {
        reportError(plan.error, Icon::Warning);
        return 0;
    }
    double value = 0;
    evaluate(*this, plan, &value, [this](const ExprPlan& operand, double* slot) {
        *slot = evalPlanNumber(operand);
        return true;
    });
    return value;
}

bool VKS::arithmeticAtHand(const ArithmeticPlan& plan, double* value) {
    if (Q_UNLIKELY(plan.error)) return false;
    return evaluate(*this, plan, value, [](const ExprPlan&, double*) { return false; });
}

}  // namespace vks
