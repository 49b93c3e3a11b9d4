// Picture references as scripts write them: a file, or "file,number"
// with an optional ",小" (small icon) or ",大" (large icon).
#pragma once
#include <QString>

namespace vks::gui {

struct PictureRef {
    QString path;      // in the system's form (drive letters mapped); empty when it names nothing
    int number = -1;   // the icon (image) number; -1 when none was given
    int iconSize = 0;  // 16 for 小, 32 for 大, 0 for the picture's own size
};

PictureRef parsePictureRef(const QString& ref);

}  // namespace vks::gui
