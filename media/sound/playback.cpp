/*
 * Holds the open media that the playback commands act on: one file or CD medium per kind in
 * media_, a short sound in sound_, aliased media in named_, and two synthesizers. slots_[k]
 * records each kind's state (0 closed, 1 playing, 2 paused), and slots_[0] records the kind
 * started last. status(-1) reports that last kind, and stop() closes it when repeatFlag_ is set.
 * play() chooses the path from the file's ending and start() opens and registers a medium. pause()
 * toggles, stop() closes, and endRun() waits for unrepeated media before closing everything.
 */
#include "media/sound/playback.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "engine/event_wait.h"
#include "engine/vks.h"
#include "language/numbers.h"
#include "media/sound/audio_out.h"
#include "media/sound/smf.h"
#include "media/sound/synth_out.h"
#include "media/sound/video_view.h"
#include "platform/paths.h"

namespace vks::sound {
namespace {

// Exact comparison: callers pass the last four characters, so entries such as "flac" carry no dot.
bool endsWithAny(const QString& ending, std::initializer_list<const char*> list) {
    for (const char* e : list)
        if (ending == QLatin1String(e)) return true;
    return false;
}

// The sound of a system event (SystemStart_win ...) from the freedesktop sound
// theme, looked up in the data folders as that theme's rules say: each event
// has names from the most fitting to the most general. Empty (with *themeFound
// false) when no theme is installed.
QString soundEventFile(const QString& event, bool* themeFound) {
    static const struct {
        const char* event;
        std::initializer_list<const char*> sounds;
    } map[] = {
        {"systemasterisk", {"dialog-information", "message", "bell"}},
        {"systemexclamation", {"dialog-warning", "bell"}},
        {"systemhand", {"dialog-error", "dialog-warning", "bell"}},
        {"systemquestion", {"dialog-question", "window-question", "dialog-information", "bell"}},
        {"systemstart", {"desktop-login", "service-login"}},
        {"systemexit", {"desktop-logout", "service-logout"}},
        {"windowslogon", {"desktop-login", "service-login"}},
        {"windowslogoff", {"desktop-logout", "service-logout"}},
        {"systemdefault", {"bell"}},
        {".default", {"bell"}},
        {"mailbeep", {"message-new-email", "message-new-instant", "message"}},
        {"systemnotification", {"message", "bell"}},
        {"notification.default", {"message", "bell"}},
        {"deviceconnect", {"device-added"}},
        {"devicedisconnect", {"device-removed"}},
        {"emptyrecyclebin", {"trash-empty"}},
        {"printcomplete", {"complete"}},
        {"lowbatteryalarm", {"battery-low", "power-unplug"}},
        {"criticalbatteryalarm", {"battery-caution", "battery-low", "power-unplug"}},
    };
    QStringList roots;
    const QString home = qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
    roots << home;
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty()) dirs = QStringLiteral("/usr/local/share:/usr/share");
    roots << dirs.split(u':', Qt::SkipEmptyParts);
    QStringList themes;
    for (const QString& root : roots) {
        const QString dir = root + QStringLiteral("/sounds/freedesktop/stereo/");
        if (QFileInfo(dir).isDir()) themes << dir;
    }
    *themeFound = !themes.isEmpty();
    const QString key = event.toLower();
    for (const auto& m : map) {
        if (key != QLatin1String(m.event)) continue;
        // Names come before folders and folders before extensions: for systemhand, dialog-error in
        // any folder beats dialog-warning.
        for (const char* sound : m.sounds)
            for (const QString& dir : themes)
                for (const char* ext : {".oga", ".ogg", ".wav"}) {
                    const QString f = dir + QLatin1String(sound) + QLatin1String(ext);
                    if (QFileInfo::exists(f)) return f;
                }
    }
    return QString();
}

// The drive's device: VAKUSU_CD_DEVICE, else the system's usual names. Empty without a drive.
QString cdDevice() {
    const QString chosen = qEnvironmentVariable("VAKUSU_CD_DEVICE");
    // A chosen device that does not exist gives no drive; the usual names are not tried then.
    if (!chosen.isEmpty()) return QFileInfo::exists(chosen) ? chosen : QString();
    for (const char* d : {"/dev/cdrom", "/dev/sr0", "/dev/sr1"})
        if (QFileInfo::exists(QLatin1String(d))) return QLatin1String(d);
    return QString();
}

}  // namespace

int mediaKindOf(const QString& word) {
    if (word == u"ＭＩＤＩ" || word == u"MIDI") return kMidi;
    if (word == u"動画" || word == u"音楽" || word == u"ビデオ") return kVideo;
    if (word == u"ＣＤ" || word == u"CD") return kCd;
    if (word == u"ＭＰ３" || word == u"MP3") return kMp3;
    if (word == u"演奏") return kNotes;
    return kAll;
}

QString formatMinSec(double seconds) {
    const qint64 s = std::max<qint64>(0, qint64(std::nearbyint(seconds)));  // halves to even
    // Minutes are padded but not capped: 125.4 s gives "02:05", 6000 s gives "100:00".
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QChar(u'0')).arg(s % 60, 2, 10, QChar(u'0'));
}

Playback& Playback::instance() {
    // Kept to the end of the process: media close at the end of each run.
    static Playback* p = new Playback;
    return *p;
}

// Only kinds 1 to 4 index a medium; any other value gives null.
Medium* Playback::medium(int kind) { return kind >= 1 && kind <= 4 ? media_[kind].get() : nullptr; }

bool Playback::start(VKS& e, int kind, const QString& path, bool repeat, QString* error, const QString& shownIn) {
    // The old medium closes before the new one opens, so a failed open leaves the kind closed.
    media_[kind].reset();
    slots_[kind] = 0;
    std::unique_ptr<Medium> m;
    if (kind == kMidi) {
        if (const std::shared_ptr<SynthOutput> synth = fileSynth(error)) m = openMidi(path, synth, error);
    } else {
        // With windows a video is shown in the object named, or in a window of its own.
        std::unique_ptr<VideoView> view;
        if (kind == kVideo) {
            view = videoViewFor(e, shownIn, QFileInfo(path).fileName(), error);
            // A null view with no error still opens the video, without a picture.
            if (!view && !error->isEmpty()) return false;
        }
        m = openStream(path, kind == kMp3 ? "mp3" : "video", error, false, std::move(view));
    }
    if (!m) return false;
    if (repeat) m->setRepeat(true);
    media_[kind] = std::move(m);
    slots_[kind] = 1;
    slots_[0] = kind;
    return true;
}

// "ＣＤ", "CDの3トラック", "CDのDドライブの2トラック": the drive letter means
// nothing here (the drive is the system's), the track is a value.
void Playback::playCd(VKS& e, const QString& raw) {
    int track = 0;
    // Each piece ending in トラック is evaluated without that word, so "CDのDドライブの2トラック" gives 2; no
    // such piece leaves 0, the whole disc.
    for (const QString& piece : raw.trimmed().split(u'の')) {
        if (piece.endsWith(u"トラック")) track = toInt32(toNumber(e.evalArg(piece.chopped(4))));
    }
    // Besides the CD, this also ends sound_ and, with repeatFlag_ set, the medium started last.
    stop(kCd);
    playCdTrack(e, track);
}

void Playback::playCdTrack(VKS& e, int track) {
    media_[kCd].reset();
    slots_[kCd] = 0;
    const QString device = cdDevice();
    if (device.isEmpty()) {
        e.reportError(499, Icon::Information, QStringLiteral("CDドライブが見つかりません。"));
        return;
    }
    QString error;
    std::unique_ptr<Medium> m = openCdTrack(device, track, &error);
    if (!m) {
        e.reportError(499, Icon::Information, error);
        return;
    }
    media_[kCd] = std::move(m);
    // The whole disc (0) is recorded as track 1.
    cdTrack_ = std::max(1, track);
    slots_[kCd] = 1;
    slots_[0] = kCd;
}

void Playback::play(VKS& e, const QString& raw, const QString& value, bool repeat, const QString& shownIn) {
    const auto isCd = [](const QString& text) {
        const QString head = text.trimmed().left(2).toUpper();
        return head == u"ＣＤ" || head == u"CD";
    };
    if (isCd(raw) || isCd(value)) {
        // A repeated CD plays once: there is no file to play again.
        playCd(e, isCd(raw) ? raw : value);
        return;
    }
    const QString path = value.trimmed();
    const QString ending = path.right(4).toLower();
    if (ending == u".wav" || ending == u"_win") {
        bool themeFound = true;
        const QString file =
            ending == u".wav" ? toNativePath(path) : soundEventFile(path.left(path.size() - 4), &themeFound);
        if (!themeFound) noteNoSoundTheme();
        // The system's sound call: a missing file plays nothing and says nothing.
        if (file.isEmpty() || !QFileInfo(file).isFile()) {
            sound_.reset();
            return;
        }
        QString error;
        // Reuses the current short sound where reopen succeeds. Otherwise a new stream replaces
        // it, and on failure sound_ is null with nothing reported.
        if (!sound_ || !sound_->reopen(file, &error)) sound_ = openStream(file, "sound", &error);
        if (sound_ && repeat) {
            sound_->setRepeat(true);
            repeatFlag_ = true;
        }
        return;
    }
    const QString native = toNativePath(path);
    if (!QFileInfo(native).isFile()) {
        e.reportError(201, Icon::Information, path);
        return;
    }
    int kind = 0;
    // The kind comes from the lowercased last four characters: "song.FLAC" ends in "flac" and
    // plays as video.
    if (endsWithAny(ending, {".mid", ".rim"})) {
        kind = kMidi;
    } else if (endsWithAny(ending, {".avi", ".mpg", ".wma", ".wmv", ".wax", ".wvx", ".asf", ".ogg", ".oga", ".ogv",
                                    ".mp4", ".m4a", ".mkv", "webm", "flac", "opus", ".mov", "mpeg"})) {
        kind = kVideo;
    } else if (endsWithAny(ending, {".mp3", ".mp2", ".mp1", ".rmp"})) {
        kind = kMp3;
    } else {
        return;  // any other ending: nothing is played
    }
    if (kind == kMidi) {
        QFile f(native);
        // The title comes from at most the first 1 MiB; an unreadable file leaves it empty.
        midiTitle_ = f.open(QIODevice::ReadOnly) ? readMidiTitle(f.read(1 << 20)) : QString();
    }
    QString error;
    if (!start(e, kind, native, repeat, &error, shownIn)) {
        e.reportError(499, Icon::Information, error);
        return;
    }
    if (kind == kMp3) {
        mp3Path_ = native;
        ++mp3Opened_;
    }
    if (repeat) repeatFlag_ = true;
}

void Playback::openMp3Paused(VKS& e, const QString& path) {
    const QString native = toNativePath(path);
    if (!QFileInfo(native).isFile()) {
        e.reportError(402, Icon::Information, path + QStringLiteral("が見つかりません。"));
        return;
    }
    QString error;
    if (!start(e, kMp3, native, false, &error)) {
        e.reportError(402, Icon::Information, error);
        return;
    }
    // Started, then paused at once and marked 2, so a later pause() resumes it.
    media_[kMp3]->pause();
    slots_[kMp3] = 2;
    mp3Path_ = native;
    ++mp3Opened_;
}

void Playback::pause(int kind) {
    // Playing kinds pause and paused ones play again; closed kinds are skipped.
    for (int k = 1; k <= 4; ++k) {
        if (kind != kAll && kind != k) continue;
        Medium* m = media_[k].get();
        if (!m) continue;
        if (slots_[k] == 1) {
            m->pause();
            slots_[k] = 2;
        } else if (slots_[k] == 2) {
            m->resume();
            slots_[k] = 1;
        }
    }
}

void Playback::stop(int kind) {
    // The short sound ends whatever kind is given.
    sound_.reset();
    for (int k = 1; k <= 4; ++k) {
        if ((kind != kAll && kind != k) || slots_[k] == 0) continue;
        media_[k].reset();
        slots_[k] = 0;
    }
    // The music device closes: what it plays ends and its instruments start afresh.
    // The synthesizer itself is kept for the next 演奏 (opening it takes long).
    if (notesOpen_) {
        notes_->reset();
        notesOpen_ = false;
        ++notesGeneration_;
    }
    // After a repeated start the last-started medium closes even when another kind was asked for:
    // stop(kCd) after a repeated MIDI file closes that file too.
    if (repeatFlag_) {
        repeatFlag_ = false;
        const int last = slots_[0];
        if (last >= 1 && last <= 4) {
            media_[last].reset();
            slots_[last] = 0;
        }
    }
}

QString Playback::status(int kind) {
    // -1 means the kind started last; 0 or anything outside 1 to 4 reads as stopped.
    if (kind == -1) kind = slots_[0];
    if (kind < 1 || kind > 4) return QStringLiteral("停止中");
    Medium* m = media_[kind].get();
    // A kind that is not open answers an empty string, unlike the 停止中 of a medium that has played
    // to its end.
    if (!m) return QString();
    switch (m->state()) {
    case MediumState::Playing: return QStringLiteral("再生中");
    case MediumState::Paused: return QStringLiteral("一時停止中");
    case MediumState::Stopped: break;
    }
    return QStringLiteral("停止中");
}

std::shared_ptr<SynthOutput> Playback::notesDevice(QString* error) {
    // Created on first use and kept; a failed creation stays null and is tried again next call.
    if (!notes_) notes_ = SynthOutput::create("notes", error);
    notesOpen_ = notes_ != nullptr;
    return notes_;
}

std::shared_ptr<SynthOutput> Playback::fileSynth(QString* error) {
    if (!fileSynth_) fileSynth_ = SynthOutput::create("midi", error);
    return fileSynth_;
}

std::unique_ptr<Medium>& Playback::named(const QString& alias) {
    const QString key = alias.toLower();
    // Two names alias the MIDI and video slots; any other name, lowercased, is found or added with
    // no medium.
    if (key == u"midifile") return media_[kMidi];
    if (key == u"animation") return media_[kVideo];
    for (auto& [name, m] : named_)
        if (name == key) return m;
    named_.emplace_back(key, nullptr);
    return named_.back().second;
}

void Playback::closeNamed(const QString& alias) {
    const QString key = alias.toLower();
    if (key == u"midifile" || key == u"animation") {
        const int k = key == u"midifile" ? kMidi : kVideo;
        media_[k].reset();
        slots_[k] = 0;
        return;
    }
    std::erase_if(named_, [&](const auto& p) { return p.first == key; });
}

void Playback::endRun(VKS& e) {
    if (!e.control().abort && !e.control().stop) {
        // A script that ends while a sound plays lets it finish; repeated sounds stop.
        auto stillPlaying = [this] {
            auto playing = [](const std::unique_ptr<Medium>& m) { return m && m->state() == MediumState::Playing; };
            if (repeatFlag_) return false;
            if (playing(sound_)) return true;
            for (int k = 1; k <= 4; ++k)
                if (playing(media_[k])) return true;
            for (const auto& n : named_)
                if (playing(n.second)) return true;
            return false;
        };
        if (stillPlaying()) waitWithEvents(e, -1, [&] { return !stillPlaying(); }, 20);
    }
    repeatFlag_ = true;  // the medium started last goes too
    stop(kAll);
    named_.clear();
    slots_[0] = 0;
    // Both synthesizers are released, so the next run creates them afresh.
    notes_.reset();
    fileSynth_.reset();
}

}  // namespace vks::sound
