// 再生, リピート再生, 一時停止, 停止, 演奏, and the group as the engine asks for it.
#include <QElapsedTimer>

#include "engine/event_wait.h"
#include "engine/vks.h"
#include "language/statement.h"
#include "language/verb_tables.h"
#include "media/sound/notes.h"
#include "media/sound/playback.h"
#include "media/sound/sound_group.h"
#include "media/sound/synth_out.h"

namespace vks::sound {

std::optional<QString> mediaProperty(VKS& e, const QString& head, const QString& word, bool read, const QString& raw);
QString mciCommand(VKS& e, const QString& command);

namespace {

// 再生 and リピート再生: the path (or a CD phrase), and for a video the object
// it would be shown in ("で"), which is taken out of the path's way.
void play(Call& c, bool repeat) {
    VKS& e = c.engine;
    QString with = QStringLiteral("で");
    extractArgs(c.statement, {&with});
    Playback::instance().play(e, c.statement.arg1, e.evalArg(c.statement.arg1), repeat, with);
}

void commandPlay(Call& c) { play(c, false); }
VKS_COMMAND(500, commandPlay);

void commandPlayRepeat(Call& c) { play(c, true); }
VKS_COMMAND(501, commandPlayRepeat);

// The media word as written, or its value (「MIDI」, a variable).
int kindArgument(Call& c) {
    VKS& e = c.engine;
    const int kind = mediaKindOf(c.statement.arg1);
    return kind != kAll || c.statement.arg1.isEmpty() ? kind : mediaKindOf(e.evalArg(c.statement.arg1));
}

void commandPause(Call& c) { Playback::instance().pause(kindArgument(c)); }
VKS_COMMAND(502, commandPause);

void commandStop(Call& c) { Playback::instance().stop(kindArgument(c)); }
VKS_COMMAND(503, commandStop);

// 演奏: plays the music text and returns when it has ended; event procedures
// run meanwhile, and a stop (or 停止 closing the device) ends it.
void commandMusic(Call& c) {
    VKS& e = c.engine;
    Playback& playback = Playback::instance();
    QString error;
    const std::shared_ptr<SynthOutput> device = playback.notesDevice(&error);
    if (!device) {
        e.reportError(499, Icon::Information, error);
        return;
    }
    const QString text = e.evalArg(c.statement.arg1);
    const int generation = playback.notesGeneration();
    QElapsedTimer clock;
    clock.start();
    NoteHost host;
    host.now = [&clock] { return clock.elapsed(); };
    host.pass = [&] {
        if (e.stopping() || playback.notesGeneration() != generation) return false;
        return waitWithEvents(e, 10, {}, 10) && playback.notesGeneration() == generation;
    };
    const FluidApi& api = device->api();
    fluid_synth_t* synth = device->synth();
    host.send = [&api, synth](quint8 status, quint8 d1, quint8 d2) {
        const int channel = status & 0x0F;
        switch (status & 0xF0) {
        case 0x90: api.synth_noteon(synth, channel, d1, d2); break;
        case 0x80: api.synth_noteoff(synth, channel, d1); break;
        case 0xC0: api.synth_program_change(synth, channel, d1); break;
        default: break;
        }
    };
    host.report = [&e](const QString& text) { e.reportError(text, Icon::Information); };
    playNotes(text, e.settings().musicInstrument, e.settings().musicTempo, host);
}
VKS_COMMAND(504, commandMusic);

class SoundGroup final : public MediaGroup {
public:
    QString command(VKS& e, const QString& text) override { return mciCommand(e, text); }
    std::optional<QString> property(VKS& e, const QString& head, const QString& word, bool read,
                                    const QString& rawValue) override {
        return mediaProperty(e, head, word, read, rawValue);
    }
    void endRun(VKS& e) override { Playback::instance().endRun(e); }
};

}  // namespace

MediaGroup& soundGroup() {
    static SoundGroup group;
    return group;
}

}  // namespace vks::sound
