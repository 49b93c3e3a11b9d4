// The widgets behind script objects that Qt has no ready class for, and the
// filter that turns widget events into object-model events.
#pragma once
#include <QBasicTimer>
#include <QFrame>
#include <QMainWindow>
#include <QPixmap>
#include <functional>

#include "gui/backend.h"

namespace vks::gui {

class QtBackend;

// A widget that shows an object's drawing surface over its background and picture.
struct SurfaceView {
    virtual ~SurfaceView() = default;
    const QImage* surface = nullptr;
};

// The inner area of a script window.
class DrawArea : public QWidget, public SurfaceView {
public:
    explicit DrawArea(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A script window: a top-level window whose inner area holds the controls.
class VksWindow : public QMainWindow {
public:
    explicit VksWindow(ObjId id);
    QWidget* area() const { return centralWidget(); }
    // Asked when the user closes the window; false keeps it open.
    std::function<bool()> onClose;
    std::function<void()> onResize;
    // The outer rectangle (frame included) a script gave the window while the
    // window manager's frame was not yet known: applied once the frame is.
    void setPendingOuter(const QRect& outer);
    void clearPendingOuter() { pendingOuter_ = QRect(); }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitPendingOuter();
    void watchForFrame();
    QRect pendingOuter_;
    QBasicTimer frameTimer_;
    int frameChecks_ = 0;
};

// A picture box: a filled area that shows a picture and may size itself to it.
class PictureBox : public QFrame, public SurfaceView {
public:
    explicit PictureBox(QWidget* parent) : QFrame(parent) {}
    void setPicture(const QPixmap& p, bool autoSize);
    QPixmap picture;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// An image: a picture without a window of its own, natural size or stretched.
class ImageBox : public QWidget, public SurfaceView {
public:
    explicit ImageBox(QWidget* parent) : QWidget(parent) {}
    QPixmap picture;
    bool stretch = false;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Shapes and lines: drawn only; they take no mouse input.
class ShapeWidget : public QWidget {
public:
    ShapeWidget(QWidget* parent, bool line);
    bool line;
    int shape = 0;
    int borderWidth = 1;
    int borderStyle = 1;
    QColor borderColor = Qt::black;
    QColor fill;   // invalid: not filled

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The turtle: a small picture of a turtle seen from above, head up.
class TurtleBox : public QWidget, public SurfaceView {
public:
    explicit TurtleBox(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Watches the widgets of script objects and reports mouse, key, focus,
// resize and drop events to the backend.
class RelayFilter : public QObject {
public:
    explicit RelayFilter(QtBackend& backend) : backend_(backend) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QtBackend& backend_;
    ObjId pressedOn_ = 0;
};

}  // namespace vks::gui
