// Variables read by name where "no such variable" must stay apart from every
// text a variable can hold (the text "{no}" included).
#pragma once
#include <QString>
#include <optional>

namespace vks {

class VKS;

// The text of the variable `name` (the procedure's own first, then the
// program's); nothing when there is none.
std::optional<QString> variableText(VKS& e, const QString& name);

}  // namespace vks
