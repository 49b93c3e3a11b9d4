// Text on drawing surfaces, rendered with FreeType from fonts that fontconfig
// finds: the same pixels with a display and without one (Qt's own text needs
// the window system).
#pragma once
#include <QImage>
#include <QPointF>
#include <QString>

#include "media/surface.h"

namespace vks::draw {

// Draws the text at (x, y) (top left of the first line); returns the pen
// position after it (see Surface::text).
QPointF drawText(QImage& image, double x, double y, const QString& text, QRgb color, const TextStyle& style);

}  // namespace vks::draw
