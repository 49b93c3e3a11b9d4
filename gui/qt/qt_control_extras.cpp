#include "gui/qt/qt_control_extras.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPointer>

#include "gui/picture_spec.h"

namespace vks::gui {
namespace {

// Moves one control with the mouse, then removes itself.
class ControlMover : public QObject {
public:
    explicit ControlMover(QWidget* w) : QObject(qApp), widget_(w), start_(w->pos()) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseMove) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (!widget_ || me->buttons() == Qt::NoButton) {
                finish();
                return false;
            }
            // The first move after the start is the point of reference: the
            // cursor's position is not known on every platform before it.
            const QPoint at = me->globalPosition().toPoint();
            if (!started_) {
                started_ = true;
                grab_ = at;
                start_ = widget_->pos();
            }
            widget_->move(start_ + (at - grab_));
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            // The release ends the move and is no click: a pressed button comes up.
            if (auto* b = qobject_cast<QAbstractButton*>(widget_.data())) b->setDown(false);
            finish();
            return true;
        }
        return false;
    }

private:
    void finish() {
        qApp->removeEventFilter(this);
        deleteLater();
    }
    QPointer<QWidget> widget_;
    QPoint grab_, start_;
    bool started_ = false;
};

}  // namespace

void applyImeMode(QWidget* w, int mode) {
    if (!w) return;
    w->setAttribute(Qt::WA_InputMethodEnabled, mode != 3);
    Qt::InputMethodHints hints = w->inputMethodHints() & ~(Qt::ImhLatinOnly | Qt::ImhPreferLatin);
    if (mode == 8) hints |= Qt::ImhLatinOnly;
    else if (mode == 2 || mode == 7) hints |= Qt::ImhPreferLatin;
    w->setInputMethodHints(hints);
}

void startControlMove(QWidget* w) {
    if (!w || QApplication::mouseButtons() == Qt::NoButton) return;
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    new ControlMover(w);
}

bool loadPictureSpec(const QString& text, QPixmap* out) {
    const PictureSpec spec = parsePictureSpec(text);
    if (spec.path.isEmpty() || !QFileInfo(spec.path).isFile()) return false;
    QImageReader reader(spec.path);
    if (spec.number > 0 && !reader.jumpToImage(spec.number)) return false;
    QImage image = reader.read();
    if (image.isNull()) return false;
    if (spec.iconSize) image = image.scaled(spec.iconSize, spec.iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    *out = QPixmap::fromImage(image);
    return true;
}

}  // namespace vks::gui
