#include "gui/qt/qt_video_view.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <mutex>

#include "media/sound/video_view.h"

namespace vks::gui {
namespace {

using sound::VideoFrame;

// The picture of a video: a child placed at the top left of its object's inner
// area at the video's own size (smaller, keeping its proportions, where the
// area is smaller), above the object's other contents; or a window of its own.
class VideoWidget : public QWidget {
public:
    VideoWidget(QWidget* parent, bool topLevel) : QWidget(parent), topLevel_(topLevel) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents, !topLevel);
        // The picture follows its object's size.
        if (parent) parent->installEventFilter(this);
        hide();
    }

    void setFrame(const VideoFrame& frame) {
        const bool newSize = frame.width != frame_.width || frame.height != frame_.height;
        frame_ = frame;
        // A window of its own that the user closed stays closed.
        if ((newSize || isHidden()) && !closedByUser_) place();
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize && !isHidden()) place();
        return false;
    }
    void closeEvent(QCloseEvent* event) override {
        closedByUser_ = true;
        QWidget::closeEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (frame_.rgbx.size() < qsizetype(frame_.width) * frame_.height * 4) {
            p.fillRect(rect(), Qt::black);
            return;
        }
        const QImage image(reinterpret_cast<const uchar*>(frame_.rgbx.constData()), frame_.width, frame_.height,
                           frame_.width * 4, QImage::Format_RGBX8888);
        if (image.size() == size()) p.drawImage(0, 0, image);
        else p.drawImage(rect(), image);
    }

private:
    void place() {
        QSize size(frame_.width, frame_.height);
        if (size.isEmpty()) return;
        if (topLevel_) {
            resize(size);
        } else {
            QWidget* area = parentWidget();
            QRect inner = area->contentsRect();
            if (size.width() > inner.width() || size.height() > inner.height())
                size = size.scaled(inner.size(), Qt::KeepAspectRatio);
            setGeometry(QRect(inner.topLeft(), size));
            raise();
        }
        show();
    }

    bool topLevel_;
    bool closedByUser_ = false;
    VideoFrame frame_;
};

// Frames arrive on the player's threads; the newest waits here until the
// window thread takes it, so a slow screen skips frames instead of piling them up.
struct Mailbox {
    std::mutex lock;
    VideoFrame newest;
    bool posted = false;
    QPointer<VideoWidget> widget;  // touched on the window thread only
};

class QtVideoView final : public sound::VideoView {
public:
    QtVideoView(QWidget* parent, const QString& title) : box_(std::make_shared<Mailbox>()) {
        if (auto* window = qobject_cast<QMainWindow*>(parent)) parent = window->centralWidget();
        box_->widget = new VideoWidget(parent, parent == nullptr);
        if (!parent) {
            box_->widget->setWindowTitle(title);
            box_->widget->setAttribute(Qt::WA_DeleteOnClose, false);
        }
    }
    // The player has stopped sending frames before its view goes.
    ~QtVideoView() override { delete box_->widget.data(); }

    void show(const VideoFrame& frame) override {
        std::lock_guard<std::mutex> hold(box_->lock);
        box_->newest = frame;
        if (box_->posted) return;
        box_->posted = true;
        std::shared_ptr<Mailbox> box = box_;
        QMetaObject::invokeMethod(qApp, [box] {
            VideoFrame frame;
            {
                std::lock_guard<std::mutex> hold(box->lock);
                frame = std::move(box->newest);
                box->posted = false;
            }
            if (box->widget) box->widget->setFrame(frame);
        }, Qt::QueuedConnection);
    }

private:
    std::shared_ptr<Mailbox> box_;
};

std::unique_ptr<sound::VideoView> makeView(void* parentWidget, const QString& title) {
    return std::make_unique<QtVideoView>(static_cast<QWidget*>(parentWidget), title);
}

}  // namespace

void installVideoViews() { sound::makeVideoView = &makeView; }

}  // namespace vks::gui
