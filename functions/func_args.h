// Reading the arguments of a built-in function.
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

#include "engine/vks.h"
#include "language/numbers.h"

namespace vks {

// The call's arguments, split and (unless told) evaluated.
inline QStringList functionArgs(Call& c, bool evaluate = true) { return c.arguments(evaluate); }

// Whole-number slots: the value rounded (ties to even); a value that is not a
// number (or a missing argument) leaves the slot 0.
inline int32_t slotInt32(const QString& value) {
    return isNumeric(value) ? toInt32(toNumber(value)) : 0;
}
inline int16_t slotInt16(const QString& value) {
    return isNumeric(value) ? toInt16(toNumber(value)) : 0;
}

// Results larger than this many characters are refused (empty result) rather
// than exhausting memory.
inline constexpr qsizetype kMaxResultChars = qsizetype(1) << 26;

}  // namespace vks
