// What the engine and the object model ask of sound and video; the playback
// group installs these when it is linked in. While a hook is null, nothing plays.
#pragma once
#include <QString>
#include <optional>

namespace vks {

class VKS;

struct SoundHooks {
    // "メディアの状態", "MIDIの位置は　10" ...: `head` is the word before "の".
    // Answers nothing when the head is no media word; an unknown property is reported.
    static inline std::optional<QString> (*property)(VKS&, const QString& head, const QString& word, bool read,
                                      const QString& rawValue) = nullptr;
    // The run ends: sounds that end by themselves may finish (unless the run was
    // stopped), then every medium closes.
    static inline void (*endRun)(VKS&) = nullptr;
};

}  // namespace vks
