// Window helpers of the Qt backend: the repaint event, window icons given as
// "file,number", and window shapes made from what the window shows.
#pragma once
#include <QIcon>
#include <QImage>
#include <QRegion>
#include <QString>
#include <functional>

class QWidget;

namespace vks::gui {

// Calls `onExpose` once control is back in the event loop whenever the system
// shows, uncovers or grows the window's surface; several exposures before
// that count once. Drawing by the program itself does not count, so a
// repaint procedure that draws does not call itself again.
void watchExposure(QWidget* window, std::function<void()> onExpose);

// The icon named by "FILE" or "FILE,NUMBER" ("，" also separates):
// the NUMBER-th picture (from 0) of a file that holds several (an icon file
// with its sizes), every size of it that the file holds. A null icon when
// the file or that picture cannot be read.
QIcon iconFromText(const QString& ref);

// The shape of a picture: every pixel whose colour differs from the colour of
// the top-left pixel, collected row by row as runs.
QRegion shapeOfImage(const QImage& image);

}  // namespace vks::gui
