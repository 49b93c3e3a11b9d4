// Functions that read the engine's own state: それ / 応答, タイトル.
#include "engine/vks.h"

namespace vks {
namespace {

void functionResultText(Call& c) {
    VKS& e = c.engine;
    c.result = e.resultText;
}
VKS_FUNCTION(34, functionResultText);

void functionTitle(Call& c) {
    VKS& e = c.engine;
    c.result = e.settings().title;
}
VKS_FUNCTION(48, functionTitle);

}  // namespace
}  // namespace vks
