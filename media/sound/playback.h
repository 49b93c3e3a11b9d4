// The playback service: one medium of each kind (MIDI, video or music, CD,
// MP3) plus the sound of the system's sound call, their states as the
// commands 再生, リピート再生, 一時停止 and 停止 leave them, and the music
// device of 演奏. Everything here runs on the engine's thread.
#pragma once
#include <QString>
#include <memory>

#include "media/sound/medium.h"

namespace vks {
class VKS;
}

namespace vks::sound {

class SynthOutput;

enum Kind { kAll = 0, kMidi = 1, kVideo = 2, kCd = 3, kMp3 = 4, kNotes = 5 };

// The kind a word names (一時停止, 停止): メディア or any other word is every kind.
int mediaKindOf(const QString& word);
// 187 gives 03:07, 6000 gives 100:00.
QString formatMinSec(double seconds);

class Playback {
public:
    static Playback& instance();

    // 再生 / リピート再生: `raw` as written, `value` its value; `shownIn` the
    // object a video is shown in (the name given with "で"), or empty.
    void play(VKS& e, const QString& raw, const QString& value, bool repeat, const QString& shownIn = QString());
    void pause(int kind);
    void stop(int kind);
    // "停止中", "再生中", "一時停止中"; empty when that kind is not open.
    QString status(int kind);
    Medium* medium(int kind);
    int lastKind() const { return slots_[0]; }
    QString midiTitle() const { return midiTitle_; }
    QString mp3Path() const { return mp3Path_; }
    // Counts the MP3 files opened: tags written since are known by it.
    int mp3Opened() const { return mp3Opened_; }
    // The track of the CD played last (from 1).
    int cdTrack() const { return cdTrack_; }
    // Plays another track of the CD (現在トラック).
    void playCdTrack(VKS& e, int track);
    // Opens a file as MP3 without playing it (MP3のファイル名は …).
    void openMp3Paused(VKS& e, const QString& path);

    // The music device of 演奏, opened on first use; null with *error.
    std::shared_ptr<SynthOutput> notesDevice(QString* error);
    // The synthesizer of MIDI files, opened on first use and kept for the run.
    std::shared_ptr<SynthOutput> fileSynth(QString* error);
    // Changes whenever 停止 closes the music device: a running 演奏 ends then.
    int notesGeneration() const { return notesGeneration_; }

    // Media opened by name through command strings (命令 … MCI).
    std::unique_ptr<Medium>& named(const QString& alias);
    void closeNamed(const QString& alias);
    // close all: every medium opened by name.
    void endRunNamed() { named_.clear(); }

    // The run ends: media that end by themselves may finish first unless the run was stopped.
    void endRun(VKS& e);

private:
    bool start(VKS& e, int kind, const QString& path, bool repeat, QString* error, const QString& shownIn = QString());
    void playCd(VKS& e, const QString& raw);

    std::unique_ptr<Medium> media_[5];
    std::unique_ptr<Medium> sound_;  // the system's sound call (.wav, sound events)
    int slots_[5] = {0, 0, 0, 0, 0};
    bool repeatFlag_ = false;
    QString midiTitle_;
    QString mp3Path_;
    int cdTrack_ = 0;
    int mp3Opened_ = 0;
    std::shared_ptr<SynthOutput> notes_;
    std::shared_ptr<SynthOutput> fileSynth_;
    bool notesOpen_ = false;
    int notesGeneration_ = 0;
    std::vector<std::pair<QString, std::unique_ptr<Medium>>> named_;
};

}  // namespace vks::sound
