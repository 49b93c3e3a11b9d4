/*
 * Builds a 44100 Hz FluidSynth synthesizer with the sound font loaded, then connects it to one
 * output. The output is either an audio driver tried in the order deviceOutputs gives, or a
 * Renderer thread that pulls samples at clock pace into a WAV file or discards them. The Renderer
 * holds its mutex while it renders and releases it only while waiting, so betweenPasses can slip
 * changes in between passes. Teardown stops whatever reads the synth before freeing the synth and
 * its settings.
 */
#include "media/sound/synth_out.h"

#include <QFile>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "media/sound/audio_out.h"
#include "media/sound/wav_writer.h"

namespace vks::sound {
namespace {

constexpr int kRate = 44100;

}  // namespace

// Renders the synthesizer as time passes, every 10 ms, into a WAV file or nowhere.
struct SynthOutput::Renderer {
    Renderer(SynthOutput& owner, const QString& wavPath) {
        if (!wavPath.isEmpty()) wav = std::make_unique<WavWriter>(wavPath, kRate, 2);
        // The thread starts last, after wav is set, because run reads it; owner is captured by
        // reference, so the SynthOutput must outlive this Renderer.
        thread = std::thread([this, &owner] { run(owner); });
    }
    ~Renderer() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        wake.notify_all();
        // Setting done under the mutex and notifying wakes the wait at once, so the join does not
        // wait out the rest of a 10 ms period.
        thread.join();
    }
    void run(SynthOutput& owner) {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        qint64 rendered = 0;
        std::vector<qint16> buffer(2 * 1024);
        int sinceFlush = 0;
        // The lock is released only inside wait_for, so code holding this mutex never runs during
        // a rendering pass.
        std::unique_lock<std::mutex> lock(mutex);
        while (!done) {
            wake.wait_for(lock, std::chrono::milliseconds(10));
            // Frames due since start: microseconds × 44100 / 1000000, multiplied first to keep
            // precision; after 10000 µs, due is 441.
            const qint64 due = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count() *
                               kRate / 1000000;
            while (rendered < due) {
                // Passes are capped at 1024 frames to fit the stereo buffer; a backlog of 1500
                // frames renders as 1024 and then 476.
                const int n = int(std::min<qint64>(1024, due - rendered));
                // Left and right go into the same buffer at offsets 0 and 1 with a stride of 2,
                // giving interleaved stereo.
                owner.api_.synth_write_s16(owner.synth_, n, buffer.data(), 0, 2, buffer.data(), 1, 2);
                // Each frame is 2 channels × 2 bytes, so n frames make n × 4 bytes.
                if (wav) wav->write(reinterpret_cast<const char*>(buffer.data()), qint64(n) * 4);
                rendered += n;
            }
            // The header is rewritten every 20 wakes, about every 200 ms when the waits time out.
            if (wav && ++sinceFlush >= 20) {
                wav->flush();
                sinceFlush = 0;
            }
        }
    }
    std::unique_ptr<WavWriter> wav;
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::thread thread;
};

std::shared_ptr<SynthOutput> SynthOutput::create(const char* kind, QString* error) {
    QString why;
    const FluidApi* api = fluidApi(&why);
    if (!api) {
        *error = QStringLiteral("MIDI の音源（FluidSynth）を読み込めません。") + why;
        return nullptr;
    }
    const QString font = soundFontPath();
    if (font.isEmpty()) {
        *error = QStringLiteral("MIDI の音色ファイル（SoundFont）が見つかりません。");
        return nullptr;
    }
    // The constructor is private, so the object is made with new rather than make_shared; on the
    // later failure returns, its destructor frees what was created so far.
    std::shared_ptr<SynthOutput> out(new SynthOutput(*api));
    out->settings_ = api->new_settings();
    api->settings_setnum(out->settings_, "synth.sample-rate", kRate);
    // Samples are read as notes need them: opening the sound font stays quick.
    api->settings_setint(out->settings_, "synth.dynamic-sample-loading", 1);
    out->synth_ = api->new_synth(out->settings_);
    if (!out->synth_ || api->synth_sfload(out->synth_, font.toLocal8Bit().constData(), 1) == FLUID_FAILED) {
        *error = QStringLiteral("MIDI の音色ファイルを開けません。") + font;
        return nullptr;
    }
    OutMode mode = outMode();
    if (mode == OutMode::Device) {
        for (const char* driver : deviceOutputs(false)) {
            // A driver the settings reject is skipped, and the first one that opens ends the
            // search.
            if (api->settings_setstr(out->settings_, "audio.driver", driver) == FLUID_FAILED) continue;
            out->driver_ = api->new_audio_driver(out->settings_, out->synth_);
            if (out->driver_) break;
        }
        if (!out->driver_) {
            noteNoDevice();
            // Without a device, a Renderer with an empty path still advances the synth at clock
            // pace, writing nowhere.
            mode = OutMode::Null;
        }
    }
    if (mode != OutMode::Device)
        out->renderer_ = std::make_unique<Renderer>(*out, mode == OutMode::Wav ? nextWavFile(kind) : QString());
    return out;
}

SynthOutput::SynthOutput(const FluidApi& api) : api_(api) {}

SynthOutput::~SynthOutput() {
    // The driver goes first and the renderer is joined next, so nothing is still calling into the
    // synth when it is deleted.
    if (driver_) api_.delete_audio_driver(driver_);
    renderer_.reset();
    if (synth_) api_.delete_synth(synth_);
    if (settings_) api_.delete_settings(settings_);
}

void SynthOutput::silence() {
    // Channel -1 makes FluidSynth act on every channel.
    if (synth_) api_.synth_all_sounds_off(synth_, -1);
}

// With a device driver there is no lock of ours to take, so change runs at once.
void SynthOutput::betweenPasses(const std::function<void()>& change) {
    if (renderer_) {
        std::lock_guard<std::mutex> lock(renderer_->mutex);
        change();
    } else {
        change();
    }
}

void SynthOutput::reset() {
    if (!synth_) return;
    // A reset lets go of the samples loaded on demand.
    betweenPasses([this] { api_.synth_system_reset(synth_); });
}

}  // namespace vks::sound
