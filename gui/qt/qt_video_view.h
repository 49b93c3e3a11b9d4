// Videos shown in script objects: the window front end's side of
// media/sound/video_view.h.
#pragma once

namespace vks::gui {

// Lets the player make its views from now on.
void installVideoViews();

}  // namespace vks::gui
