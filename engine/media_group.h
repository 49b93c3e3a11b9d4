// What the engine and the object model ask of the sound and video group
// (media/sound). Not every build links that group, so the engine holds it as
// an interface (VKS::media) that whoever makes the engine installs; while none
// is installed, nothing plays, 命令 "MCI" answers nothing and no media word is
// a property.
#pragma once
#include <QString>
#include <optional>

namespace vks {

class VKS;

class MediaGroup {
public:
    virtual ~MediaGroup() = default;
    // 命令 with "MCI": a multimedia command string, and its answer.
    virtual QString command(VKS& e, const QString& text) = 0;
    // "メディアの状態", "MIDIの位置は　10" ...: `head` is the word before "の".
    // Answers nothing when the head is no media word; an unknown property is reported.
    virtual std::optional<QString> property(VKS& e, const QString& head, const QString& word, bool read,
                                            const QString& rawValue) = 0;
    // The run ends: sounds that end by themselves may finish (unless the run was
    // stopped), then every medium closes.
    virtual void endRun(VKS& e) = 0;
};

}  // namespace vks
