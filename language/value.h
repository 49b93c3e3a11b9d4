// The one value of the language: a text, which may carry the number it reads
// as. A value made from a number keeps only the number while its text reads
// back exactly (exactWhole); the text is made the first time it is asked for,
// and is then exactly what formatNumber writes. Variables, the values that
// evaluation hands on, the operands of conditions and the arguments of
// functions all hold one. "No value at all" is not a Value: whoever can find
// nothing says so beside it (std::optional, a null pointer).
#pragma once
#include <QString>
#include <cmath>

#include "language/numbers.h"

namespace vks {

// Whole and below 10^15: the numbers whose text (formatNumber) reads back as
// exactly the same number, so a value may keep the number alone.
inline constexpr double kExactBound = 1e15;
[[gnu::always_inline]] inline bool exactWhole(double v) {
    return std::fabs(v) < kExactBound && double(static_cast<long long>(v)) == v;
}
// Whether the sum or difference of two exactWhole numbers is exactWhole: it is
// whole, so its size alone decides (never a negative zero either).
[[gnu::always_inline]] inline bool exactWholeSum(double sum) { return std::fabs(sum) < kExactBound; }

class Value {
public:
    Value() = default;
    Value(QString text) : text_(std::move(text)) {}
    // A number as a value: an exact whole number is kept as a number, any other
    // becomes its text.
    static Value of(double number) {
        Value v;
        v.setNumber(number);
        return v;
    }

    // The text; made from the number when the value holds only the number.
    const QString& text() const {
        if (!(state_ & kHasText)) {
            text_ = formatNumber(number_);
            state_ |= kHasText;
        }
        return text_;
    }
    // toNumber(text()), kept once read.
    double number() const {
        if (!(state_ & kHasNumber)) {
            number_ = toNumber(text_);
            state_ |= kHasNumber;
        }
        return number_;
    }
    // Whether the value was made from an exact whole number: its text is exactly
    // formatNumber(exact()).
    bool isExact() const { return state_ & kExact; }
    // The exact whole number (isExact only).
    double exact() const { return number_; }
    // True, with the number, when isExact.
    bool exactNumber(double* value) const {
        if (!(state_ & kExact)) return false;
        *value = number_;
        return true;
    }

    // Stores an exactWhole number (not a negative zero) in place of the exact
    // number the value holds alone, and says so; false, and nothing done, when it
    // holds anything else (a text made since, and whatever was made from it).
    [[gnu::always_inline]] bool replaceExact(double value) {
        if (state_ != (kHasNumber | kExact)) return false;
        number_ = value;
        return true;
    }

    void setText(const QString& text) {
        text_ = text;
        state_ = kHasText;
    }
    void setNumber(double value) {
        if (exactWhole(value)) {
            number_ = value + 0.0;  // no negative zero: it reads back as 0
            state_ = kHasNumber | kExact;
            if (!text_.isNull()) text_ = QString();
            return;
        }
        text_ = formatNumber(value);
        state_ = kHasText;
    }
    // The value of another, its text made only when it has one already.
    void assign(const Value& other) {
        text_ = other.text_;
        number_ = other.number_;
        state_ = other.state_;
    }
    // Appends to the text in place.
    void appendText(const QString& text);
    // Whether the text is this very piece of memory (not changed since it was read).
    bool holdsText(const QString& text) const {
        return (state_ & kHasText) && text_.constData() == text.constData() && text_.size() == text.size();
    }
    // Drops the value, leaving empty text.
    void clear() {
        if (!text_.isNull()) text_ = QString();
        number_ = 0;
        state_ = kHasText;
    }

private:
    static constexpr unsigned char kHasText = 1, kHasNumber = 2, kExact = 4;
    mutable QString text_;
    mutable double number_ = 0;
    mutable unsigned char state_ = kHasText;
};

}  // namespace vks
