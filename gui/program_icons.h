// Icons inside Windows program files (.exe, .dll, .cpl): the icon resources
// read straight from the file, bounds-checked at every step, so that any
// file, however made, gives an icon or a plain failure.
#pragma once
#include <QByteArray>
#include <QString>

namespace vks::gui {

// Whether a path names a program file whose icons a picture reference takes.
bool isProgramFile(const QString& path);

enum class IconResult { Found, NoSuchIcon, NotReadable };

// Icon `number` of the file (from 0 in the order of its resources; below 0
// the icon whose resource number is minus it), the image nearest to `size`
// pixels, as the bytes of an icon file (.ico) of that one image.
IconResult programIcon(const QString& path, int number, int size, QByteArray* ico);
// The same from the bytes of a file.
IconResult programIconFromBytes(const QByteArray& file, int number, int size, QByteArray* ico);

}  // namespace vks::gui
