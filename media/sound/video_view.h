// Where a video's pictures are shown: a view the window front end makes inside
// a script object's widget (or as a window of its own), fed with frames from
// the player's own threads. The core knows it only through this table, so that
// no window library is loaded by sound; headless there is no view.
#pragma once
#include <QByteArray>
#include <QString>
#include <memory>

namespace vks {
class VKS;
}

namespace vks::sound {

// One picture: rows of width × 4 bytes, red, green, blue and one unused byte.
struct VideoFrame {
    int width = 0;
    int height = 0;
    QByteArray rgbx;
};

class VideoView {
public:
    virtual ~VideoView() = default;
    // Called from the player's threads: the view takes the newest frame and
    // draws it when its own thread is free.
    virtual void show(const VideoFrame& frame) = 0;
};

// Installed by the window front end. `parentWidget` is the object's widget (the
// front end's own pointer), or null for a window of its own titled `title`.
using MakeVideoView = std::unique_ptr<VideoView> (*)(void* parentWidget, const QString& title);
extern MakeVideoView makeVideoView;

// The view for a video titled `title` when the run has windows: inside the
// object named `shownIn`, or (empty name) in a window of its own. Null without
// windows, and null with *error when the object is not there.
std::unique_ptr<VideoView> videoViewFor(VKS& e, const QString& shownIn, const QString& title, QString* error);

}  // namespace vks::sound
