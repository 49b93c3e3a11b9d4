// The Qt front end: message boxes, input boxes and error reports as real
// dialogs, events through the application's event loop, and the objects on
// real widgets.
#pragma once
#include <QString>
#include <functional>
#include <memory>

#include "engine/frontend.h"
#include "engine/work_progress.h"

class QCoreApplication;

namespace vks {
class VKS;
}

namespace vks::gui {

class QtFrontEnd : public FrontEnd, public ProgressView {
public:
    QtFrontEnd();
    ~QtFrontEnd() override;
    QtFrontEnd(const QtFrontEnd&) = delete;
    QtFrontEnd& operator=(const QtFrontEnd&) = delete;

    int messageBox(const QString& text, const QString& title, int style) override;
    int errorBox(const QString& text, const QString& title, int style) override;
    bool inputBox(const QString& prompt, const QString& title, const QString& initial, QString* answer) override;
    void processEvents() override;
    void setApplicationTitle(const QString& title) override;
    // A progress dialog with a Cancel button once the work has run for half a second.
    void beginProgress(const QString& title, const QString& what) override;
    bool stepProgress(qint64 done, qint64 total) override;
    void endProgress() override;

    // Tests answer boxes themselves: given the text and the style, the button.
    static std::function<int(const QString& text, int style)> boxResponder;
    static std::function<bool(const QString& prompt, QString* answer)> inputResponder;

private:
    struct ProgressState;
    std::unique_ptr<ProgressState> progress_;
};

// The application object for the window front end (Fusion style, a font
// that shows Japanese, the run does not end when a window closes).
std::unique_ptr<QCoreApplication> createGuiApplication(int& argc, char** argv);
// Gives the engine its objects on real widgets.
void installQtObjects(VKS& engine);
// Asks for a script file with the open-file dialog; empty when cancelled.
QString askScriptFile();

}  // namespace vks::gui
