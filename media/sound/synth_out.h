// A FluidSynth synthesizer with the General MIDI sound font, and its output:
// the sound device through FluidSynth's driver, or a thread of our own that
// renders at the pace of the clock into a WAV file or into nothing.
#pragma once
#include <QString>
#include <functional>
#include <memory>

#include "media/sound/fluid_api.h"

namespace vks::sound {

class SynthOutput {
public:
    // A synthesizer whose output is named `kind` in WAV mode; null with *error
    // set when FluidSynth or the sound font is missing.
    static std::shared_ptr<SynthOutput> create(const char* kind, QString* error);
    ~SynthOutput();
    SynthOutput(const SynthOutput&) = delete;
    SynthOutput& operator=(const SynthOutput&) = delete;

    const FluidApi& api() const { return api_; }
    fluid_synth_t* synth() const { return synth_; }
    // Every note off at once (and sustained sounds cut).
    void silence();
    // Silence, and every channel back to its first instrument and settings.
    void reset();
    // Runs change between two rendering passes of our own renderer (WAV or no
    // output): for what the renderer reads without a lock, such as a player's
    // timer or the samples loaded on demand.
    void betweenPasses(const std::function<void()>& change);

private:
    explicit SynthOutput(const FluidApi& api);
    struct Renderer;
    const FluidApi& api_;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_audio_driver_t* driver_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace vks::sound
