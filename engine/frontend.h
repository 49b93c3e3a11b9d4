// What the engine asks of its front end: boxes, event processing, titles.
// The console front end and the Qt front end implement it.
#pragma once
#include <QString>

namespace vks {

// Button numbers as scripts see them.
enum Button { ButtonNone = 0, ButtonOk = 1, ButtonCancel = 2, ButtonAbort = 3, ButtonRetry = 4,
              ButtonIgnore = 5, ButtonYes = 6, ButtonNo = 7 };

class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // A message box; style is the sum of a button set (0 OK, 1 OK/Cancel,
    // 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel) and an icon
    // (16 error, 32 question, 48 warning, 64 information). Returns the button.
    virtual int messageBox(const QString& text, const QString& title, int style) = 0;
    // An error report; same styles and answers as messageBox.
    virtual int errorBox(const QString& text, const QString& title, int style) = 0;
    // An input box: false when cancelled.
    virtual bool inputBox(const QString& prompt, const QString& title, const QString& initial,
                          QString* answer) = 0;
    // Lets pending events be processed once.
    virtual void processEvents() {}
    virtual void setApplicationTitle(const QString&) {}
};

}  // namespace vks
