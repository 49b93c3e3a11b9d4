/*
 * Gives the window front end's entry table: from the embedded library image, opened on the first
 * call only, or else straight from the entry point linked into the program.
 */
#include "engine/gui_module.h"

#if VKS_EMBEDDED_QT_MODULE
#include "platform/embedded_module.h"

VKS_EMBED_MODULE(vks_qt_module, VKS_QT_MODULE_FILE);

namespace vks {

const gui::QtModule* guiModule(QString* error) {
    static QString failure;
    // The static initializer runs once, so a failed load is not retried; each later caller gets
    // the same null and the kept failure text.
    static const gui::QtModule* module = [] () -> const gui::QtModule* {
        void* handle = openEmbeddedModule(vks_qt_module_begin, vks_qt_module_end, "vakusu-qt", &failure);
        if (!handle) return nullptr;
        using Entry = const gui::QtModule* (*)();
        const auto entry = reinterpret_cast<Entry>(embeddedModuleSymbol(handle, "vakusuQtModule", &failure));
        return entry ? entry() : nullptr;
    }();
    if (!module && error) *error = failure;
    return module;
}

}  // namespace vks

#else

namespace vks {

const gui::QtModule* guiModule(QString*) { return vakusuQtModule(); }

}  // namespace vks

#endif
