/*
 * Exports the window front end as one static table holding the module's entry points, under a C
 * name the loader can look up.
 */
#include "gui/qt/qt_module.h"

#include <QCoreApplication>

#include "gui/qt/qt_frontend.h"

namespace vks::gui {
namespace {
std::unique_ptr<FrontEnd> createFrontEnd() { return std::make_unique<QtFrontEnd>(); }
}  // namespace
}  // namespace vks::gui

extern "C" const vks::gui::QtModule* vakusuQtModule() {
    using namespace vks::gui;
    static const QtModule module{&createGuiApplication, &createFrontEnd, &installQtObjects, &askScriptFile, &runPrintHelper};
    return &module;
}
