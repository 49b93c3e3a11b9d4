// The progress dialog of long work (packing, unpacking, transfers): shown
// only when the work runs longer than half a second, with a bar by bytes
// (moving to and fro when the size is not known) and a Cancel button.
#include <QElapsedTimer>
#include <QLocale>
#include <QPointer>
#include <QProgressDialog>

#include "gui/qt/qt_frontend.h"

namespace vks::gui {

namespace {

constexpr int kShowAfterMillis = 500;
constexpr int kSteps = 1000;

QString megabytes(qint64 bytes) { return QLocale::c().toString(double(bytes) / (1 << 20), 'f', 1) + QStringLiteral(" MB"); }

}  // namespace

struct QtFrontEnd::ProgressState {
    QString title;
    QString what;
    QElapsedTimer since;
    bool running = false;
    bool cancelled = false;
    QPointer<QProgressDialog> dialog;
};

QtFrontEnd::QtFrontEnd() : progress_(std::make_unique<ProgressState>()) {}

QtFrontEnd::~QtFrontEnd() { endProgress(); }

void QtFrontEnd::beginProgress(const QString& title, const QString& what) {
    endProgress();
    progress_->title = title;
    progress_->what = what;
    progress_->cancelled = false;
    progress_->running = true;
    progress_->since.start();
}

bool QtFrontEnd::stepProgress(qint64 done, qint64 total) {
    ProgressState& p = *progress_;
    if (!p.running) return true;
    if (!p.dialog && !p.cancelled && p.since.elapsed() >= kShowAfterMillis) {
        auto* dialog = new QProgressDialog(p.what, QStringLiteral("キャンセル"), 0, kSteps);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(p.title);
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->setAutoReset(false);
        dialog->setAutoClose(false);
        dialog->setMinimumDuration(0);
        ProgressState* state = &p;
        QObject::connect(dialog, &QProgressDialog::canceled, dialog, [state] { state->cancelled = true; });
        dialog->show();
        p.dialog = dialog;
    }
    if (p.dialog && !p.cancelled) {
        if (total > 0) {
            p.dialog->setMaximum(kSteps);
            p.dialog->setLabelText(p.what + u'\n' + megabytes(qMin(done, total)) + QStringLiteral(" / ") + megabytes(total));
            p.dialog->setValue(int(qBound<qint64>(0, done, total) * kSteps / total));
        } else {
            p.dialog->setMaximum(0);  // size not known: a busy bar
            p.dialog->setValue(0);
        }
    }
    return !p.cancelled;
}

void QtFrontEnd::endProgress() {
    ProgressState& p = *progress_;
    p.running = false;
    if (p.dialog) {
        p.dialog->disconnect();
        p.dialog->close();
    }
    p.dialog = nullptr;
}

}  // namespace vks::gui
