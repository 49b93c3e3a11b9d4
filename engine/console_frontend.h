// The console front end: boxes become lines on stdout/stderr, answers come
// from stdin (see the README's console protocol).
#pragma once
#include "engine/frontend.h"

namespace vks {

class ConsoleFrontEnd : public FrontEnd {
public:
    explicit ConsoleFrontEnd(bool stopOnError) : stopOnError_(stopOnError) {}
    int messageBox(const QString& text, const QString& title, int style) override;
    int errorBox(const QString& text, const QString& title, int style) override;
    bool inputBox(const QString& prompt, const QString& title, const QString& initial, QString* answer) override;
    void processEvents() override;

    // Text for the terminal: CR LF and lone CR become "\n".
    static QByteArray terminalText(const QString& text);
    // The answer a typed line gives for a button set (style & 15).
    static int answerFor(const QString& line, int buttonSet);

private:
    bool stopOnError_;
};

}  // namespace vks
