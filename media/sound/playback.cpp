#include "media/sound/playback.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "engine/event_wait.h"
#include "engine/vks.h"
#include "media/sound/smf.h"
#include "media/sound/synth_out.h"
#include "platform/paths.h"

namespace vks::sound {
namespace {

bool endsWithAny(const QString& ending, std::initializer_list<const char*> list) {
    for (const char* e : list)
        if (ending == QLatin1String(e)) return true;
    return false;
}

// The freedesktop sound theme's name for a Windows sound event.
QString soundEventFile(const QString& event) {
    static const struct {
        const char* event;
        const char* sound;
    } map[] = {{"systemasterisk", "dialog-information"}, {"systemexclamation", "dialog-warning"},
               {"systemhand", "dialog-error"},           {"systemquestion", "dialog-question"},
               {"systemstart", "service-login"},         {"systemexit", "service-logout"},
               {"systemdefault", "bell"},                {".default", "bell"},
               {"mailbeep", "message-new-email"},        {"systemnotification", "message"}};
    const QString key = event.toLower();
    for (const auto& m : map) {
        if (key != QLatin1String(m.event)) continue;
        for (const char* ext : {".oga", ".ogg", ".wav"}) {
            const QString f = QStringLiteral("/usr/share/sounds/freedesktop/stereo/") + QLatin1String(m.sound) + QLatin1String(ext);
            if (QFileInfo::exists(f)) return f;
        }
    }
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
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QChar(u'0')).arg(s % 60, 2, 10, QChar(u'0'));
}

Playback& Playback::instance() {
    // Kept to the end of the process: media close at the end of each run.
    static Playback* p = new Playback;
    return *p;
}

Medium* Playback::medium(int kind) { return kind >= 1 && kind <= 4 ? media_[kind].get() : nullptr; }

bool Playback::start(VKS&, int kind, const QString& path, bool repeat, QString* error) {
    media_[kind].reset();
    slots_[kind] = 0;
    std::unique_ptr<Medium> m;
    if (kind == kMidi) {
        if (const std::shared_ptr<SynthOutput> synth = fileSynth(error)) m = openMidi(path, synth, error);
    }
    else m = openStream(path, kind == kMp3 ? "mp3" : "video", error);
    if (!m) return false;
    if (repeat) m->setRepeat(true);
    media_[kind] = std::move(m);
    slots_[kind] = 1;
    slots_[0] = kind;
    return true;
}

void Playback::play(VKS& e, const QString& raw, const QString& value, bool repeat) {
    const auto isCd = [](const QString& text) {
        const QString head = text.trimmed().left(2).toUpper();
        return head == u"ＣＤ" || head == u"CD";
    };
    if (isCd(raw) || isCd(value)) {
        stop(kCd);
        // Audio CDs are not played on this system: the open fails as with no drive.
        e.reportError(499, Icon::Information, QStringLiteral("CDドライブが見つかりません。"));
        return;
    }
    const QString path = value.trimmed();
    const QString ending = path.right(4).toLower();
    if (ending == u".wav" || ending == u"_win") {
        const QString file = ending == u".wav" ? toNativePath(path) : soundEventFile(path.left(path.size() - 4));
        // The system's sound call: a missing file plays nothing and says nothing.
        if (file.isEmpty() || !QFileInfo(file).isFile()) {
            sound_.reset();
            return;
        }
        QString error;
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
        midiTitle_ = f.open(QIODevice::ReadOnly) ? readMidiTitle(f.read(1 << 20)) : QString();
    }
    QString error;
    if (!start(e, kind, native, repeat, &error)) {
        e.reportError(499, Icon::Information, error);
        return;
    }
    if (kind == kMp3) mp3Path_ = native;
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
    media_[kMp3]->pause();
    slots_[kMp3] = 2;
    mp3Path_ = native;
}

void Playback::pause(int kind) {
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
    if (kind == -1) kind = slots_[0];
    if (kind < 1 || kind > 4) return QStringLiteral("停止中");
    Medium* m = media_[kind].get();
    if (!m) return QString();
    switch (m->state()) {
    case MediumState::Playing: return QStringLiteral("再生中");
    case MediumState::Paused: return QStringLiteral("一時停止中");
    case MediumState::Stopped: break;
    }
    return QStringLiteral("停止中");
}

std::shared_ptr<SynthOutput> Playback::notesDevice(QString* error) {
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
    if (!e.abortFlag && !e.stopFlag) {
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
    notes_.reset();
    fileSynth_.reset();
}

}  // namespace vks::sound
