/*
 * Finds the web engine module in whichever way this build has it: an embedded image opened on
 * first use, a linked module, or none. The last two cases, and an image that will not open, give a
 * sentence the user can read.
 */
#include "gui/web/web_module.h"

#include "gui/web/web_view.h"

#if VKS_EMBEDDED_WEB_MODULE
#include "platform/embedded_module.h"

VKS_EMBED_MODULE(vks_web_module, VKS_WEB_MODULE_FILE);
#endif

namespace vks::gui {

const WebModule* webModule(QString* error) {
#if VKS_EMBEDDED_WEB_MODULE
    static QString failure;
    // A function-local static, so the image is opened once; after a failure, later calls return
    // null and report the same reason.
    static const WebModule* module = []() -> const WebModule* {
        void* handle = openEmbeddedModule(vks_web_module_begin, vks_web_module_end, "vakusu-web", &failure);
        if (!handle) return nullptr;
        using Entry = const WebModule* (*)();
        const auto entry = reinterpret_cast<Entry>(embeddedModuleSymbol(handle, "vakusuWebModule", &failure));
        return entry ? entry() : nullptr;
    }();
    if (!module && error) {
        *error = QStringLiteral("ブラウザの部品（Qt WebEngine）を開けないため、ページを表示できません: %1").arg(failure);
    }
    return module;
#elif VKS_LINKED_WEB_MODULE
    (void)error;
    return vakusuWebModule();
#else
    if (error) {
        *error = QStringLiteral("この Vakusu はブラウザの部品（Qt WebEngine）なしで作られたため、ページを表示できません。");
    }
    return nullptr;
#endif
}

}  // namespace vks::gui
