// パターン置き換え（text，pattern，replacement）: the first match of the regular
// expression, ignoring case, replaced ($1..$99, $&, $`, $' and $$ in the
// replacement). A rejected pattern reports message 38 with its number.
#include "engine/vks.h"
#include "language/call_values.h"
#include "services/regex.h"

namespace vks {
namespace {

void functionPatternReplace(Call& c) {
    VKS& e = c.engine;
    const CallValues a = c.values();
    RegexOptions options;
    options.ignoreCase = true;
    QString result;
    int error = 0;
    if (!regexReplace(valueText(a, 1), valueText(a, 0), valueText(a, 2), options, &result, &error)) {
        e.reportError(38, Icon::Error, QString::number(error));
        return;
    }
    c.result = result;
}
VKS_FUNCTION(35, functionPatternReplace);

}  // namespace
}  // namespace vks
