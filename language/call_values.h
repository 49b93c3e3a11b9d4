// The arguments of a built-in function as values: a whole number that is at hand
// (a number written, a variable holding one, arithmetic) stays a number, so a
// handler reading it as a number neither writes nor reads its text.
#pragma once
#include <QString>
#include <QVarLengthArray>

#include "engine/vks.h"
#include "language/call.h"
#include "language/numbers.h"

namespace vks {

// Argument i as text; empty when missing.
inline QString valueText(const CallValues& a, qsizetype i) {
    return i < a.size() ? a[i].text() : QString();
}
// Argument i as a whole-number slot of 32 bits: 0 when missing or no number.
inline int32_t valueInt32(const CallValues& a, qsizetype i) {
    if (i >= a.size()) return 0;
    const Value& v = a[i];
    if (v.isExact()) return toInt32(v.exact());
    return isNumeric(v.text()) ? toInt32(v.number()) : 0;
}

}  // namespace vks
