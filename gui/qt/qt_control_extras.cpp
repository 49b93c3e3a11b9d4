/*
 * Implements smaller control behaviours for the Qt backend: moving a control with the held mouse
 * button, docking a control to an edge of its parent, applying an IME mode, and loading a picture
 * reference into a pixmap. A move uses a short-lived ControlMover that filters every application
 * event until the button comes up and then deletes itself. Docking stores the edge in a widget
 * property. One DockWatcher per parent applies dockedGeometry again to each docked child on every
 * resize.
 */
#include "gui/qt/qt_control_extras.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPointer>

#include "gui/dock_layout.h"
#include "gui/picture_ref.h"
#include "gui/program_icons.h"

namespace vks::gui {
namespace {

// Moves one control with the mouse, then removes itself.
class ControlMover : public QObject {
public:
    // The filter is installed on the whole application, so moves are seen wherever the cursor
    // goes; start_ taken here is replaced on the first move.
    explicit ControlMover(QWidget* w) : QObject(qApp), widget_(w), start_(w->pos()) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseMove) {
            auto* me = static_cast<QMouseEvent*>(event);
            // A move with no button held, or a widget that has been destroyed (the QPointer is
            // null), ends the drag without consuming the event.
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
            // Example: grabbed at (100,50) with the widget at (10,10), a move to (130,45) places
            // the widget at (40,5).
            widget_->move(start_ + (at - grab_));
            // Consuming the move keeps the widget under the cursor from also reacting to it.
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
    // The filter is removed first so no more events arrive; deletion waits for the event loop
    // because finish runs inside the mover's own eventFilter.
    void finish() {
        qApp->removeEventFilter(this);
        deleteLater();
    }
    QPointer<QWidget> widget_;
    QPoint grab_, start_;
    bool started_ = false;
};

// Widget property holding the dock edge; 0 or no property means not docked.
constexpr const char* kDockProperty = "vksDock";

// Watches a widget that holds docked controls and puts them back on their
// edges when it is resized.
class DockWatcher : public QObject {
public:
    // Parented to the holder, so the watcher is destroyed with it.
    explicit DockWatcher(QWidget* holder) : QObject(holder) { holder->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            for (QWidget* child : static_cast<QWidget*>(watched)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                // Only direct children are checked, and each docked one is recomputed from its
                // current geometry; returning false lets the holder handle the resize as usual.
                if (child->property(kDockProperty).toInt() != 0) child->setGeometry(dockedGeometry(child, child->geometry()));
            }
        }
        return false;
    }
};

}  // namespace

QRect dockedGeometry(const QWidget* w, const QRect& g) {
    const int dock = w->property(kDockProperty).toInt();
    // Undocked widgets, and widgets without a parent, keep the geometry they were given.
    if (dock == 0 || !w->parentWidget()) return g;
    const Rect r = dockedRect(dock, Rect{g.x(), g.y(), g.width(), g.height()}, w->parentWidget()->size());
    return QRect(r.x, r.y, r.w, r.h);
}

void dockWidget(QWidget* w, int dock) {
    if (!w) return;
    w->setProperty(kDockProperty, dock);
    QWidget* holder = w->parentWidget();
    if (dock == 0 || !holder) return;
    // The vksDockWatched property gives a holder only one DockWatcher however many of its children
    // dock.
    if (!holder->property("vksDockWatched").toBool()) {
        holder->setProperty("vksDockWatched", true);
        new DockWatcher(holder);
    }
    // Applied at once, so the control goes to its edge without waiting for a resize.
    w->setGeometry(dockedGeometry(w, w->geometry()));
}

void applyImeMode(QWidget* w, int mode) {
    if (!w) return;
    // Only mode 3 switches the input method off; every other mode leaves it enabled.
    w->setAttribute(Qt::WA_InputMethodEnabled, mode != 3);
    // Both Latin hints are cleared first so no hint from the previous mode survives; for example,
    // mode 8 followed by mode 2 ends with only ImhPreferLatin.
    Qt::InputMethodHints hints = w->inputMethodHints() & ~(Qt::ImhLatinOnly | Qt::ImhPreferLatin);
    if (mode == 8) hints |= Qt::ImhLatinOnly;
    else if (mode == 2 || mode == 7) hints |= Qt::ImhPreferLatin;
    w->setInputMethodHints(hints);
}

void startControlMove(QWidget* w) {
    if (!w || QApplication::mouseButtons() == Qt::NoButton) return;
    // A widget that grabbed the mouse on the press would go on receiving the moves, so that grab
    // is released before the mover starts.
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    new ControlMover(w);
}

bool loadPictureRef(const QString& text, QPixmap* out) {
    const PictureRef ref = parsePictureRef(text);
    // Fails at once when the path is empty or is not a regular file.
    if (ref.path.isEmpty() || !QFileInfo(ref.path).isFile()) return false;
    if (isProgramFile(ref.path)) {
        // An icon of a program file, 32 x 32 unless 小 asks for 16 x 16.
        const int size = ref.iconSize == 16 ? 16 : 32;
        QByteArray ico;
        QImage icon;
        // std::max turns a negative icon number into 0; a missing icon or undecodable data makes
        // the whole load fail.
        if (programIcon(ref.path, std::max(ref.number, 0), size, &ico) != IconResult::Found || !icon.loadFromData(ico))
            return false;
        *out = QPixmap::fromImage(icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        return true;
    }
    QImageReader reader(ref.path);
    // Number 0 reads the first image; a higher number jumps to that image and fails when the
    // reader cannot reach it.
    if (ref.number > 0 && !reader.jumpToImage(ref.number)) return false;
    QImage image = reader.read();
    if (image.isNull()) return false;
    // A requested icon size scales with the aspect ratio kept, unlike program icons, which are
    // forced square.
    if (ref.iconSize) image = image.scaled(ref.iconSize, ref.iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    *out = QPixmap::fromImage(image);
    return true;
}

}  // namespace vks::gui
