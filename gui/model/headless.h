// The console front end with the headless object model: objects exist as
// data, timers run, and user actions can be played from an events file.
#pragma once
#include <QString>

#include "engine/console_frontend.h"

namespace vks {
class VKS;
}

namespace vks::gui {

class HeadlessFrontEnd : public ConsoleFrontEnd {
public:
    HeadlessFrontEnd(bool stopOnError, VKS& engine) : ConsoleFrontEnd(stopOnError), engine_(engine) {}
    void processEvents() override;

private:
    VKS& engine_;
};

// Gives the engine the headless object model. With an events file, the
// clock is virtual and the file's actions are played as events run; false
// (with a reason) when the file cannot be read.
bool installHeadless(VKS& engine, const QString& eventsFile, QString* error);

}  // namespace vks::gui
