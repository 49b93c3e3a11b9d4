#include "gui/model/headless.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

#include "engine/vks.h"
#include "gui/gui_objects.h"
#include "gui/model/event_script.h"
#include "gui/model/model_backend.h"
#include "platform/text_codec.h"

namespace vks::gui {
namespace {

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
        model->setEvents(parseEventScript(decodeTextFile(f.readAll()), &problems));
        for (const QString& p : problems) printProblem(p);
    }
    GuiObjects& objects = installObjects(engine, std::move(backend));
    model->setResolver([&objects](const QString& name) { return objects.lookUp(name); });
    model->setProblemReporter(printProblem);
    return true;
}

}  // namespace vks::gui
