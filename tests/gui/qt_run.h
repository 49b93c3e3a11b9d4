// An engine on the Qt backend for tests: message boxes are written down and
// answered OK, not shown.
#pragma once
#include <QStringList>
#include <memory>

#include "engine/vks.h"
#include "gui/gui_objects.h"
#include "gui/qt/qt_backend.h"
#include "gui/qt/qt_frontend.h"

namespace vks::gui {

struct QtRun {
    VKS engine;
    QtFrontEnd ui;
    QtBackend* backend = nullptr;
    GuiObjects* objects = nullptr;
    QStringList boxes;

    QtRun() {
        engine.ui = &ui;
        auto b = std::make_unique<QtBackend>();
        backend = b.get();
        objects = &installObjects(engine, std::move(b));
        QtFrontEnd::boxResponder = [this](const QString& text, int) {
            boxes.append(text);
            return int(ButtonOk);
        };
    }
    ~QtRun() { QtFrontEnd::boxResponder = nullptr; }
    QtRun(const QtRun&) = delete;
    QtRun& operator=(const QtRun&) = delete;

    // Runs a whole program, as `vakusu` does (objects are reset first).
    void run(const QString& program) { engine.run(program, 0, QString(), 0); }
    // Runs a program and keeps its objects and procedures for the test to use.
    void start(const QString& program) {
        engine.run(program, 0, QString(), -1);
        engine.control().state = 0;
    }
    void command(const QString& line) { engine.runComnd(line); }
    ObjId id(const QString& name) { return objects->lookUp(name); }
    QWidget* widget(const QString& name) { return backend->widget(id(name)); }
    // A property's value; "{no}" when the text names none.
    QString read(const QString& text) { return engine.readProperty(text, true).value_or(QStringLiteral("{no}")); }
};

}  // namespace vks::gui
