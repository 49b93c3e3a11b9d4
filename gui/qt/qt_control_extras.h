// Smaller behaviours of controls on Qt: input-method modes of text boxes,
// dragging a control with the mouse, and pictures named by a file and an icon number.
#pragma once
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace vks::gui {

// IME modes: 0 no control, 1 on, 2 off, 3 disabled, 4 hiragana, 5 katakana,
// 6 half-width katakana, 7 full-width alphanumeric, 8 half-width alphanumeric.
// Qt can switch input methods off for a widget and hint at Latin input; the
// kana modes and "on" cannot be forced and leave the input method as it is.
void applyImeMode(QWidget* w, int mode);

// The control follows the mouse until the button held now is released (a
// window is moved by the window system instead). Nothing happens when no
// button is held.
void startControlMove(QWidget* w);

// Docks a control to an edge of the widget that holds it (1 top, 2 bottom,
// 3 left, 4 right; 0 ends docking) and keeps it there when that widget is resized.
void dockWidget(QWidget* w, int dock);
// Where a docked control must be after it is given geometry `g`; `g` when not docked.
QRect dockedGeometry(const QWidget* w, const QRect& g);

// A picture reference: a file, or "file,number" with an optional ",小"
// (16×16) or ",大" (32×32) for one icon of an icon file. Paths are the
// language's (drive letters, "\"). False when nothing could be loaded.
bool loadPictureRef(const QString& ref, QPixmap* out);

}  // namespace vks::gui
