/*
 * Finds the widget a video view should live in and asks the front end's installed factory to make
 * the view there. An empty name gives a window of its own, and an unknown object gives an error.
 */
#include "media/sound/video_view.h"

#include "gui/gui_objects.h"

namespace vks::sound {

MakeVideoView makeVideoView = nullptr;

std::unique_ptr<VideoView> videoViewFor(VKS& e, const QString& shownIn, const QString& title, QString* error) {
    gui::GuiObjects* g = gui::guiObjects(e);
    // Only the window front end gives its objects' widgets.
    if (!makeVideoView || !g || !g->backend().nativeWidget(g->mainWindow())) return nullptr;
    if (shownIn.isEmpty()) return makeVideoView(nullptr, title);
    const gui::ObjId target = g->lookUp(shownIn);
    void* widget = target ? g->backend().nativeWidget(target) : nullptr;
    if (!widget) {
        *error = QStringLiteral("動画を映す「%1」が見つかりません。").arg(shownIn);
        return nullptr;
    }
    return makeVideoView(widget, title);
}

}  // namespace vks::sound
