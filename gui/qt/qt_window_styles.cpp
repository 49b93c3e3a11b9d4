/*
 * Turns the system's exposures of a window into one deferred callback, builds window icons from a
 * file reference, and derives a window shape from an image. An ExposeWatcher is a Qt child of the
 * window, so it is deleted with it. It filters the widget to notice when its native QWindow is
 * made or made again, and filters that QWindow for Expose events. Exposures are merged into one
 * zero-delay timer call, which runs only while the window still exists and is visible.
 * iconFromText reads pictures through QImageReader, and shapeOfImage scans each row for runs that
 * differ from the top-left colour.
 */
#include "gui/qt/qt_window_styles.h"

#include <QEvent>
#include <QImageReader>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "gui/window_styles.h"

namespace vks::gui {
namespace {

// Lives as a child of the window: watches the window widget for a new native
// surface (made when first shown, made again when the frame style changes)
// and that surface for exposures.
class ExposeWatcher : public QObject {
public:
    ExposeWatcher(QWidget* window, std::function<void()> onExpose)
        : QObject(window), window_(window), onExpose_(std::move(onExpose)) {
        window->installEventFilter(this);
        attach();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show)) {
            attach();
        } else if (watched == surface_ && event->type() == QEvent::Expose && surface_->isExposed()) {
            schedule();
        }
        return false;
    }

private:
    void attach() {
        QWindow* handle = window_ ? window_->windowHandle() : nullptr;
        // The surface has not changed, so the filter stays where it is; without this check the
        // same surface would get a second filter.
        if (handle == surface_) return;
        if (surface_) surface_->removeEventFilter(this);
        surface_ = handle;
        if (surface_) surface_->installEventFilter(this);
    }
    void schedule() {
        // Exposures that arrive before the timer fires are folded into the one call already
        // pending.
        if (pending_) return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            // Between the exposure and this call the window may have been hidden or deleted; the
            // QPointer is null once the widget is gone.
            if (window_ && window_->isVisible()) onExpose_();
        });
    }

    QPointer<QWidget> window_;
    QPointer<QWindow> surface_;
    std::function<void()> onExpose_;
    bool pending_ = false;
};

}  // namespace

void watchExposure(QWidget* window, std::function<void()> onExpose) {
    // The watcher is owned by the window as its Qt child, so no pointer needs to be kept here.
    new ExposeWatcher(window, std::move(onExpose));
}

QIcon iconFromText(const QString& ref) {
    QString file;
    int number = 0;
    if (!splitIconText(ref, &file, &number)) return {};
    QImageReader reader(file);
    if (!reader.canRead()) return {};
    const int count = std::max(1, reader.imageCount());
    if (number >= count) return {};
    // An icon file holds one icon in several sizes; in other files that
    // hold several pictures each picture is an icon of its own.
    const bool iconFile = reader.format() == "ico" || reader.format() == "icns";
    // In an icon file only number 0 is valid, because its frames are sizes of one icon rather than
    // separate icons.
    if (iconFile && number > 0) return {};
    QList<QImage> pictures;
    // For an icon file every frame is read; otherwise only the frame asked for, so number 2 of a
    // four-picture file reads just frame 2.
    for (int i = iconFile ? 0 : number; i < (iconFile ? count : number + 1); ++i) {
        // Frame 0 is where the reader starts, so it needs no jump.
        if (i > 0 && !reader.jumpToImage(i)) return {};
        QImage image = reader.read();
        if (image.isNull()) break;
        pictures.append(image);
    }
    if (pictures.isEmpty()) return {};
    QIcon icon;
    for (const QImage& p : pictures) icon.addPixmap(QPixmap::fromImage(p));
    return icon;
}

QRegion shapeOfImage(const QImage& source) {
    QRegion region;
    if (source.isNull()) return region;
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    // Alpha is masked off so that only RGB decides; the top-left pixel gives the background
    // colour.
    const QRgb background = image.pixel(0, 0) & 0xFFFFFF;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        while (x < image.width()) {
            while (x < image.width() && (row[x] & 0xFFFFFF) == background) ++x;
            const int start = x;
            while (x < image.width() && (row[x] & 0xFFFFFF) != background) ++x;
            // Each run becomes a rectangle one pixel high; if pixels 5 to 9 of row 3 differ from
            // the background, the run adds QRect(5, 3, 5, 1).
            if (x > start) region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}

}  // namespace vks::gui
