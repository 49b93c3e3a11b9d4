// One arithmetic operator on two numbers, as every evaluation of arithmetic applies it.
#pragma once
#include <cmath>

#include "language/numbers.h"

namespace vks {

// One operator on two numbers; a result that is no finite number leaves the left one.
[[gnu::always_inline]] inline double applyOperator(char op, double left, double right) {
    // Addition, the operator of counts and sums, before the others are told apart.
    if (op == '+') {
        const double sum = left + right;
        return std::isfinite(sum) ? sum : left;
    }
    double r = left;
    switch (op) {
    case '+': r = left + right; break;
    case '-': r = left - right; break;
    case '*': r = left * right; break;
    case '/': r = right == 0 ? left : left / right; break;
    case '^': r = std::pow(left, right); break;
    case '%': {
        // Whole numbers at hand (the usual case) need no rounding.
        if (std::fabs(left) < 9e15 && std::fabs(right) < 9e15) {
            const long long a = static_cast<long long>(left), b = static_cast<long long>(right);
            if (double(a) == left && double(b) == right && b != 0) {
                r = double(a % b);
                break;
            }
        }
        const double a = roundHalfEven(left), b = roundHalfEven(right);
        if (b == 0) r = left;
        else if (std::fabs(a) < 9e15 && std::fabs(b) < 9e15) r = double(static_cast<long long>(a) % static_cast<long long>(b));
        else r = std::fmod(a, b);
        break;
    }
    case '\\': {
        const double a = roundHalfEven(left), b = roundHalfEven(right);
        r = b == 0 ? left : std::trunc(a / b);
        break;
    }
    }
    return std::isfinite(r) ? r : left;
}

}  // namespace vks
