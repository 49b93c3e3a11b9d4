/*
 * Reads a variable's text by its name reference, keeping "no such variable" apart from any text.
 */
#include "language/variables.h"

#include "engine/vks.h"

namespace vks {

std::optional<QString> variableText(VKS& e, const QString& name) {
    if (name.isEmpty()) return std::nullopt;
    if (const Variable* v = e.findVariable(*e.nameRef(name))) return v->text();
    return std::nullopt;
}

}  // namespace vks
