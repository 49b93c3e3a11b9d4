// Variables read by name where "no such variable" must stay apart from every
// text a variable can hold (the text "{no}" included).
#pragma once
#include <QString>
#include <optional>

#include "engine/vks.h"

namespace vks {

// The text of the variable `name` (the procedure's own first, then the
// program's); nothing when there is none.
std::optional<QString> variableText(VKS& e, const QString& name);

// A value handed to a procedure or back from it: an exact number as it is (its
// text, when made, is the number's own), any other value as its text.
inline Value handedOn(const Value& v) { return v.isExact() ? v : Value(v.text()); }
// Stored as the number alone: cheaper than copying a text along.
inline void storeHandedOn(Variable& to, const Value& v) {
    if (v.isExact()) to.setNumber(v.exact());
    else to.setText(v.text());
}

}  // namespace vks
