/*
 * Sets the engine up for console runs with the data-only ModelBackend. An optional events file is
 * read and parsed into scripted actions, and the backend is handed to the engine's object set.
 * Callbacks are then wired so the backend can look objects up by name, print problems on stderr
 * and ask questions through the engine's input box. HeadlessFrontEnd's event pass runs Qt's
 * pending events and then the object set's own pass.
 */
#include "gui/model/headless.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "engine/vks.h"
#include "gui/gui_objects.h"
#include "gui/model/event_script.h"
#include "gui/model/model_backend.h"
#include "platform/text_codec.h"

namespace vks::gui {
namespace {

bool stderrIsTerminal() {
#if defined(_WIN32)
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

void printProblem(const QString& text) {
    const QByteArray b = QStringLiteral("vakusu: %1\n").arg(text).toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
}

}  // namespace

void HeadlessFrontEnd::processEvents() {
    QCoreApplication::processEvents();
    if (engine_.objects) engine_.objects->processEvents(engine_);
}

bool installHeadless(VKS& engine, const QString& eventsFile, QString* error) {
    auto backend = std::make_unique<ModelBackend>();
    ModelBackend* model = backend.get();
    if (!eventsFile.isEmpty()) {
        QFile f(eventsFile);
        if (!f.open(QIODevice::ReadOnly)) {
            if (error) *error = f.errorString();
            return false;
        }
        QStringList problems;
        // Parse problems are printed but do not fail the install; only a file that cannot be
        // opened returns false.
        model->setEvents(parseEventScript(decodeTextFile(f.readAll()), &problems));
        for (const QString& p : problems) printProblem(p);
    }
    // Ownership of the backend passes to the engine here; model stays a plain pointer for the
    // wiring below.
    GuiObjects& objects = installObjects(engine, std::move(backend));
    model->setResolver([&objects](const QString& name) { return objects.lookUp(name); });
    model->setProblemReporter(printProblem);
    // A dialog asks like an input box: its title, then one line from stdin.
    model->setAsker([&engine](const QString& prompt, QString* answer) {
        return engine.ui && engine.ui->inputBox(prompt, QString(), QString(), answer);
    });
    // At a terminal, say why no window appears and how to end a script that
    // waits for its windows.
    if (eventsFile.isEmpty() && stderrIsTerminal()) {
        // The backend calls this notice once, on the first window made visible, and then drops it.
        model->setWindowShownNotice([] {
            printProblem(QStringLiteral("画面がないので、ウィンドウは表示されません。終わらないときは Ctrl+C で止めてください。"));
        });
    }
    return true;
}

}  // namespace vks::gui
