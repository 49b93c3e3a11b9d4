// A front end for tests of string functions: records every box and answers
// with prepared values.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>

#include "engine/frontend.h"

namespace vks::test {

// Each message and input box is appended to boxes. Error boxes only record their text in errors.
struct RecordingFrontEnd : FrontEnd {
    struct Box {
        QString text, title, initial;
        int style = 0;
    };
    QList<Box> boxes;
    QStringList errors;
    // Returned by every message box, whatever its style.
    int button = ButtonOk;
    // When false, input is treated as cancelled and answer is left untouched.
    bool inputAnswered = true;
    QString inputAnswer;
    std::function<void()> onProcessEvents;

    int messageBox(const QString& text, const QString& title, int style) override {
        boxes.append({text, title, QString(), style});
        return button;
    }
    int errorBox(const QString& text, const QString&, int) override {
        errors.append(text);
        return ButtonOk;
    }
    // Input boxes are recorded with style 0, since they take no style.
    bool inputBox(const QString& prompt, const QString& title, const QString& initial, QString* answer) override {
        boxes.append({prompt, title, initial, 0});
        if (inputAnswered) *answer = inputAnswer;
        return inputAnswered;
    }
    void processEvents() override {
        if (onProcessEvents) onProcessEvents();
    }
};

}  // namespace vks::test
