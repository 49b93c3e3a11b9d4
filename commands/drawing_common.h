// What the drawing commands share: reading numbers and points from their
// arguments, placing the pen and the turtle, loading picture files.
#pragma once
#include <QList>
#include <QPointF>
#include <QString>

#include "gui/backend.h"

namespace vks {
class VKS;
namespace draw {
class Drawing;
class Surface;
}

// The first n numbers of "a，b，c" (each evaluated; missing ones are 0).
QList<double> numbers(VKS& e, const QString& text, int n);
// "中央" (the middle of the target) or x，y.
QPointF positionOf(VKS& e, draw::Drawing& d, const QString& text);
// Puts the pen of the drawing target, and the turtle when it stands on the
// target, at (x, y); lets pending events run.
void placeTurtle(VKS& e, draw::Drawing& d, double x, double y);
void setPosition(VKS& e, draw::Drawing& d, const QString& text);
// Loads a picture reference ("file", "file，n，小") into a surface, with the
// messages of a failed load; false when nothing was loaded.
bool loadPicture(VKS& e, draw::Surface& surface, const QString& reference);

}  // namespace vks
