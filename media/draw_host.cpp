/*
 * Hands out the drawing module through a loader hook that may be set; without a loader, drawing
 * reports an error and returns null.
 */
#include "media/surface.h"

namespace vks::draw {

const DrawModule* (*drawModuleLoader)(QString* error) = nullptr;

const DrawModule* drawModule(QString* error) {
    if (drawModuleLoader) return drawModuleLoader(error);
    if (error) *error = QStringLiteral("drawing is not part of this program");
    return nullptr;
}

}  // namespace vks::draw
