// The window front end as one table of entry points. The program opens the
// code behind it only when it runs with windows (engine/gui_module.h), so that
// a run in the terminal does not load the window libraries.
#pragma once
#include <QString>
#include <memory>

class QCoreApplication;

namespace vks {
class VKS;
class FrontEnd;
}

namespace vks::gui {

int runPrintHelper();

struct QtModule {
    std::unique_ptr<QCoreApplication> (*createGuiApplication)(int& argc, char** argv);
    std::unique_ptr<FrontEnd> (*createFrontEnd)();
    void (*installQtObjects)(VKS& engine);
    QString (*askScriptFile)();
    // The print helper of a run without windows (gui/print_protocol.h), in
    // an application made by createGuiApplication; its exit status.
    int (*runPrintHelper)();
};

}  // namespace vks::gui

// The table, under a plain name the loader can look up.
extern "C" const vks::gui::QtModule* vakusuQtModule();
