// The drawing module, placed in the program like the window front end and
// opened when a script first draws or loads a picture.
#include "media/surface.h"

#if VKS_EMBEDDED_DRAW_MODULE
#include "platform/embedded_module.h"

VKS_EMBED_MODULE(vks_draw_module, VKS_DRAW_MODULE_FILE);

namespace vks::draw {
namespace {

const DrawModule* loadDrawModule(QString* error) {
    static QString failure;
    static const DrawModule* module = [] () -> const DrawModule* {
        void* handle = openEmbeddedModule(vks_draw_module_begin, vks_draw_module_end, "vakusu-draw", &failure);
        if (!handle) return nullptr;
        using Entry = const DrawModule* (*)();
        const auto entry = reinterpret_cast<Entry>(embeddedModuleSymbol(handle, "vakusuDrawModule", &failure));
        return entry ? entry() : nullptr;
    }();
    if (!module && error) *error = failure;
    return module;
}

}  // namespace
}  // namespace vks::draw

#else

extern "C" const vks::draw::DrawModule* vakusuDrawModule();

namespace vks::draw {
namespace {
const DrawModule* loadDrawModule(QString*) { return vakusuDrawModule(); }
}  // namespace
}  // namespace vks::draw

#endif

namespace vks::draw {
namespace {
[[maybe_unused]] const bool installed = [] {
    drawModuleLoader = loadDrawModule;
    return true;
}();
}  // namespace
}  // namespace vks::draw
