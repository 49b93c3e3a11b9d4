// Pictures of the desktop for 画像コピー: the clipboard's picture, the
// screen, the active window with its frame.
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "gui/qt/qt_backend.h"

namespace vks::gui {

namespace {

// Encodes in memory; a null image or a failed save gives an empty array, which callers pass on as
// no picture.
QByteArray pngOf(const QImage& image) {
    if (image.isNull()) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG") ? bytes : QByteArray();
}

}  // namespace

QByteArray QtBackend::clipboardPicture() const {
    const QClipboard* c = QGuiApplication::clipboard();
    return c ? pngOf(c->image()) : QByteArray();
}

void QtBackend::setClipboardPicture(const QByteArray& png) {
    QImage image;
    // Data that does not load as PNG leaves the clipboard as it was.
    if (QClipboard* c = QGuiApplication::clipboard(); c && image.loadFromData(png, "PNG")) c->setImage(image);
}

QByteArray QtBackend::screenPicture(bool activeWindow) const {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    // Window id 0 grabs the whole primary screen.
    if (!activeWindow) return pngOf(screen->grabWindow(0).toImage());
    const QWidget* w = QApplication::activeWindow();
    if (!w) return {};
    // A window on another screen is grabbed from that screen.
    if (QScreen* own = w->screen()) screen = own;
    // grabWindow takes coordinates on the screen, so the frame is moved by the screen's origin: a
    // frame at (2000, 100) on a screen starting at (1920, 0) is grabbed from (80, 100).
    const QRect frame = w->frameGeometry().translated(-screen->geometry().topLeft());
    return pngOf(screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage());
}

}  // namespace vks::gui
