// ふりがな: the reading of a text in hiragana (see services/readings.h).
#include "engine/vks.h"
#include "functions/func_args.h"
#include "services/readings.h"

namespace vks {
namespace {

void functionFurigana(Call& c) {
    VKS& e = c.engine;
    const QString text = functionArgs(c).value(0);
    QString reading;
    if (readingOf(e, text, &reading)) c.result = reading;
}
VKS_FUNCTION(24, functionFurigana);

}  // namespace
}  // namespace vks
