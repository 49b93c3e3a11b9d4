// Where sound goes: the sound device, nowhere (at the pace of real playback),
// or WAV files for tests. VAKUSU_AUDIO_OUT=device|null|wav:FOLDER chooses; the
// default is the device, and without one nothing is heard while timing stays.
#pragma once
#include <QString>
#include <vector>

namespace vks::sound {

enum class OutMode { Device, Null, Wav };

OutMode outMode();
// With OutMode::Wav: a new file FOLDER/NNN-KIND.wav for one medium.
QString nextWavFile(const char* kind);
// Said once a run, the first time a sound finds no device.
void noteNoDevice();
// Said once a run, the first time a system event's sound finds no sound theme.
void noteNoSoundTheme();

// The sound system this machine offers, found once without opening anything
// (trying a missing device makes the sound libraries print their own errors).
// The output names to try, in order: FluidSynth's drivers, or GStreamer's sinks.
std::vector<const char*> deviceOutputs(bool gstreamer);

}  // namespace vks::sound
