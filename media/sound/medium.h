// One opened medium (a sound, MIDI or video file) as the playback commands see
// it: started, paused, resumed, sought and closed, with its position, length
// and state, in milliseconds. Playback runs in threads of its own: nothing here
// waits for the sound.
#pragma once
#include <QHash>
#include <QString>
#include <algorithm>
#include <memory>

#include "media/sound/video_view.h"

namespace vks::sound {

enum class MediumState { Stopped = 0, Playing = 1, Paused = 2 };

class Medium {
public:
    virtual ~Medium() = default;
    virtual void resume() = 0;
    virtual void pause() = 0;
    // Keeps it playing or paused as it was.
    virtual void seek(qint64 ms) = 0;
    virtual qint64 position() = 0;
    virtual qint64 length() = 0;
    // Stopped once it has played to its end (unless it repeats).
    virtual MediumState state() = 0;
    virtual void setRepeat(bool on) = 0;
    // Plays another file in its place, reusing what it can; false when it cannot
    // (the medium is then unusable and is closed).
    virtual bool reopen(const QString&, QString*) { return false; }
    // 0 to 100, both sides.
    virtual void setVolume(int) {}
    virtual int volume() { return 100; }
    // Each side on its own, 0 to 100.
    virtual void setSideVolumes(int left, int right) { setVolume(std::max(left, right)); }
    virtual int sideVolume(bool right) { return (void)right, volume(); }
    // Speed and pitch in percent of the file's own (100), the rate of the
    // sound that comes out in Hz (0: the file's). False when the value cannot be used.
    virtual bool setSpeed(int) { return false; }
    virtual int speed() { return 100; }
    virtual bool setPitch(int) { return false; }
    virtual int pitch() { return 100; }
    virtual bool setOutputRate(int) { return false; }
    virtual int outputRate() { return 0; }
    // Tags read from the file (title, artist, album, comment, genre, date) and
    // the stream's figures (channels, rate, bitrate), where the file has them.
    virtual QHash<QString, QString> info() { return {}; }
};

// Opens a file through GStreamer and starts it (or holds it at its start); null with *error on failure.
// `kind` names the WAV file in test output. Its pictures go to `view` where one is given; with
// test output the picture shown last is kept beside the WAV file (NNN-KIND.ppm).
std::unique_ptr<Medium> openStream(const QString& path, const char* kind, QString* error, bool paused = false,
                                   std::unique_ptr<VideoView> view = nullptr);
// Opens an audio CD's track (from 1; 0: the whole disc) on the drive's device.
std::unique_ptr<Medium> openCdTrack(const QString& device, int track, QString* error);
class SynthOutput;
// Opens a Standard MIDI file and starts it on the synthesizer given (kept open
// between files: loading the sound font takes long).
std::unique_ptr<Medium> openMidi(const QString& path, const std::shared_ptr<SynthOutput>& synth, QString* error,
                                 bool paused = false);

}  // namespace vks::sound
