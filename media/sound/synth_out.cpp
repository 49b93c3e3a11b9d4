#include "media/sound/synth_out.h"

#include <QFile>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "media/sound/audio_out.h"

namespace vks::sound {
namespace {

constexpr int kRate = 44100;

void putLe32(char* p, quint32 v) {
    for (int i = 0; i < 4; ++i) p[i] = char((v >> (8 * i)) & 0xFF);
}

// A 16-bit stereo WAV file whose header is brought up to date at every flush,
// so that a run ended any way leaves a valid file.
class WavWriter {
public:
    explicit WavWriter(const QString& path) : file_(path) {
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
        char header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 2, 0};
        putLe32(header + 24, kRate);
        putLe32(header + 28, kRate * 4);
        header[32] = 4;
        header[34] = 16;
        memcpy(header + 36, "data", 4);
        file_.write(header, 44);
    }
    ~WavWriter() { flush(); }
    void write(const qint16* frames, int count) {
        if (!file_.isOpen()) return;
        file_.write(reinterpret_cast<const char*>(frames), qint64(count) * 4);
        bytes_ += quint32(count) * 4;
    }
    void flush() {
        if (!file_.isOpen()) return;
        const qint64 end = file_.pos();
        char size[4];
        putLe32(size, bytes_ + 36);
        file_.seek(4);
        file_.write(size, 4);
        putLe32(size, bytes_);
        file_.seek(40);
        file_.write(size, 4);
        file_.seek(end);
        file_.flush();
    }

private:
    QFile file_;
    quint32 bytes_ = 0;
};

}  // namespace

// Renders the synthesizer as time passes, every 10 ms, into a WAV file or nowhere.
struct SynthOutput::Renderer {
    Renderer(SynthOutput& owner, const QString& wavPath) {
        if (!wavPath.isEmpty()) wav = std::make_unique<WavWriter>(wavPath);
        thread = std::thread([this, &owner] { run(owner); });
    }
    ~Renderer() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        wake.notify_all();
        thread.join();
    }
    void run(SynthOutput& owner) {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        qint64 rendered = 0;
        std::vector<qint16> buffer(2 * 1024);
        int sinceFlush = 0;
        std::unique_lock<std::mutex> lock(mutex);
        while (!done) {
            wake.wait_for(lock, std::chrono::milliseconds(10));
            const qint64 due = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count() *
                               kRate / 1000000;
            while (rendered < due) {
                const int n = int(std::min<qint64>(1024, due - rendered));
                owner.api_.synth_write_s16(owner.synth_, n, buffer.data(), 0, 2, buffer.data(), 1, 2);
                if (wav) wav->write(buffer.data(), n);
                rendered += n;
            }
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
            if (api->settings_setstr(out->settings_, "audio.driver", driver) == FLUID_FAILED) continue;
            out->driver_ = api->new_audio_driver(out->settings_, out->synth_);
            if (out->driver_) break;
        }
        if (!out->driver_) {
            noteNoDevice();
            mode = OutMode::Null;
        }
    }
    if (mode != OutMode::Device)
        out->renderer_ = std::make_unique<Renderer>(*out, mode == OutMode::Wav ? nextWavFile(kind) : QString());
    return out;
}

SynthOutput::SynthOutput(const FluidApi& api) : api_(api) {}

SynthOutput::~SynthOutput() {
    if (driver_) api_.delete_audio_driver(driver_);
    renderer_.reset();
    if (synth_) api_.delete_synth(synth_);
    if (settings_) api_.delete_settings(settings_);
}

void SynthOutput::silence() {
    if (synth_) api_.synth_all_sounds_off(synth_, -1);
}

void SynthOutput::reset() {
    if (synth_) api_.synth_system_reset(synth_);
}

}  // namespace vks::sound
