// Standard MIDI files through FluidSynth's player; times come from the file's
// own tempo map, so position, length and seek are exact milliseconds. The
// player's tick hook (on the synthesizer's thread) applies seeks, repeats at
// the end and notes the end.
#include <QFile>
#include <atomic>
#include <cmath>

#include "media/sound/medium.h"
#include "media/sound/smf.h"
#include "media/sound/synth_out.h"

namespace vks::sound {
namespace {

class MidiMedium final : public Medium {
public:
    ~MidiMedium() override {
        if (player_) {
            // The player's hook runs on the synthesizer's thread: it has stopped
            // calling it once the player has come to rest.
            out_->api().player_stop(player_);
            out_->api().player_join(player_);
            // The player's timer is called from inside a rendering pass.
            out_->betweenPasses([this] { out_->api().delete_player(player_); });
        }
        if (out_) out_->reset();
    }

    bool open(const QString& path, const std::shared_ptr<SynthOutput>& synth, QString* error, bool paused) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = path;
            return false;
        }
        file_ = readMidiFile(f.readAll());
        if (!file_.valid) {
            *error = QStringLiteral("MIDI ファイルとして読めません。\n") + path;
            return false;
        }
        out_ = synth;
        out_->reset();
        const FluidApi& api = out_->api();
        // A new player adds its timer to the synthesizer's list that rendering walks.
        out_->betweenPasses([&] { player_ = api.new_player(out_->synth()); });
        if (!player_ || api.player_add_mem(player_, file_.smf.constData(), size_t(file_.smf.size())) == FLUID_FAILED) {
            *error = QStringLiteral("MIDI ファイルとして読めません。\n") + path;
            return false;
        }
        total_ = int(std::min<qint64>(file_.totalTicks, INT_MAX));
        api.player_set_tick_callback(player_, &MidiMedium::onTick, this);
        paused_ = paused;
        if (!paused) api.player_play(player_);
        return true;
    }

    void resume() override {
        if (!paused_) return;
        paused_ = false;
        ended_ = false;
        if (pendingSeek_ < 0) pendingSeek_ = lastTick_.load();
        out_->api().player_play(player_);
    }
    void pause() override {
        if (paused_ || ended_) return;
        pendingSeek_ = lastTick_.load();
        out_->api().player_stop(player_);
        out_->api().synth_all_notes_off(out_->synth(), -1);
        paused_ = true;
    }
    void seek(qint64 ms) override {
        const int tick = int(std::min<qint64>(file_.msToTicks(double(std::max<qint64>(0, ms))), total_));
        if (ended_) {
            // Sought at the end: it waits there, paused.
            ended_ = false;
            paused_ = true;
        }
        pendingSeek_ = tick;
        if (!paused_) out_->api().synth_all_notes_off(out_->synth(), -1);
    }
    qint64 position() override {
        if (ended_) return length();
        const int pending = pendingSeek_.load();
        return msOf(pending >= 0 ? pending : lastTick_.load());
    }
    qint64 length() override { return msOf(total_); }
    MediumState state() override {
        if (paused_) return MediumState::Paused;
        return ended_ ? MediumState::Stopped : MediumState::Playing;
    }
    void setRepeat(bool on) override { repeat_ = on; }

private:
    qint64 msOf(qint64 tick) const { return std::llround(file_.ticksToMs(tick)); }

    static int onTick(void* data, int tick) {
        auto* self = static_cast<MidiMedium*>(data);
        const FluidApi& api = self->out_->api();
        const int pending = self->pendingSeek_.exchange(-1);
        if (pending >= 0) {
            api.player_seek(self->player_, pending);
            self->lastTick_ = pending;
            return FLUID_OK;
        }
        self->lastTick_ = std::min(tick, self->total_);
        if (tick >= self->total_ && !self->ended_) {
            if (self->repeat_) {
                api.player_seek(self->player_, 0);
                self->lastTick_ = 0;
            } else {
                self->ended_ = true;
            }
        }
        return FLUID_OK;
    }

    MidiFileInfo file_;
    std::shared_ptr<SynthOutput> out_;
    fluid_player_t* player_ = nullptr;
    int total_ = 0;
    std::atomic<bool> paused_{false};
    std::atomic<bool> ended_{false};
    std::atomic<bool> repeat_{false};
    std::atomic<int> pendingSeek_{-1};
    std::atomic<int> lastTick_{0};
};

}  // namespace

std::unique_ptr<Medium> openMidi(const QString& path, const std::shared_ptr<SynthOutput>& synth, QString* error,
                                 bool paused) {
    auto medium = std::make_unique<MidiMedium>();
    if (!medium->open(path, synth, error, paused)) return nullptr;
    return medium;
}

}  // namespace vks::sound
