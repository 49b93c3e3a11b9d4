#include "engine/gui_module.h"

#if VKS_EMBEDDED_QT_MODULE
#include "platform/embedded_module.h"

// The module's image, placed in the program by the assembler.
extern "C" const unsigned char vks_qt_module_begin[];
extern "C" const unsigned char vks_qt_module_end[];
asm(".section .rodata\n"
    ".balign 64\n"
    ".global vks_qt_module_begin\n"
    "vks_qt_module_begin:\n"
    ".incbin \"" VKS_QT_MODULE_FILE "\"\n"
    ".global vks_qt_module_end\n"
    "vks_qt_module_end:\n"
    ".previous\n");

namespace vks {

const gui::QtModule* guiModule(QString* error) {
    static QString failure;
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
