// Properties of media through the object words メディア, MIDI, 動画 (ビデオ),
// CD and MP3: "MIDIの位置", "動画の長さ", "MP3のタイトル" ...
#include <QSet>
#include <cmath>

#include "engine/vks.h"
#include "language/numbers.h"
#include "media/sound/id3_tags.h"
#include "media/sound/playback.h"

namespace vks::sound {
namespace {


int kindOfHead(const QString& head) {
    if (head == u"メディア") return -1;
    if (head == u"ＭＩＤＩ" || head == u"MIDI") return kMidi;
    if (head == u"ビデオ" || head == u"動画") return kVideo;
    if (head == u"ＣＤ" || head == u"CD") return kCd;
    if (head == u"ＭＰ３" || head == u"MP3") return kMp3;
    return 0;
}

QString number(double v) { return formatNumber(v); }

struct Access {
    VKS& e;
    Playback& p;
    int kind;
    bool read;
    QString value;   // evaluated, for sets
    Medium* m;
};

// Each kind answers for the words it has; false for a word it does not have.
bool midiProperty(Access& a, const QString& w, QString* out) {
    Medium* m = a.m;
    if (w == u"状態") {
        if (a.read) *out = a.p.status(kMidi);
    } else if (w == u"位置") {
        if (a.read) *out = m ? number(double(m->position() / 100)) : QString();
        else if (m) m->seek(qint64(std::llround(toNumber(a.value) * 100)));
    } else if (w == u"長さ") {
        if (a.read) *out = m ? number(double(m->length() / 100)) : QString();
    } else if (w == u"時間") {
        if (a.read) *out = m ? formatMinSec(m->length() / 1000.0) : QString();
    } else if (w == u"現在時間") {
        if (a.read) *out = m ? formatMinSec(double(m->position() / 1000)) : QString();
    } else if (w == u"タイトル") {
        if (a.read) *out = a.p.midiTitle();
    } else {
        return false;
    }
    return true;
}

bool videoProperty(Access& a, const QString& w, QString* out) {
    Medium* m = a.m;
    if (w == u"状態") {
        if (a.read) *out = a.p.status(kVideo);
    } else if (w == u"位置") {
        // Read in seconds, set in milliseconds (as scripts have always done).
        if (a.read) *out = m ? number(double(m->position() / 1000)) : QString();
        else if (m) m->seek(qint64(std::llround(toNumber(a.value))));
    } else if (w == u"長さ") {
        if (a.read) *out = m ? number(double(m->length() / 1000)) : QString();
    } else if (w == u"現在時間") {
        if (a.read) *out = m ? formatMinSec(double(m->position() / 1000)) : QString();
    } else if (w == u"時間") {
        if (a.read) *out = m ? formatMinSec(double(m->length() / 1000)) : QString();
    } else if (w == u"ボリューム") {
        if (a.read) *out = m ? QString::number(m->volume()) : QString();
        else if (m) m->setVolume(int(std::lround(toNumber(a.value))));
    } else {
        return false;
    }
    return true;
}

// The CD played last: its track and the times within it.
bool cdProperty(Access& a, const QString& w, QString* out) {
    Medium* m = a.m;
    if (w == u"状態") {
        if (a.read) *out = a.p.status(kCd);
    } else if (w == u"現在トラック") {
        if (a.read) *out = m ? QStringLiteral("%1").arg(a.p.cdTrack(), 2, 10, QChar(u'0')) : QString();
        else a.p.playCdTrack(a.e, toInt32(toNumber(a.value)));
    } else if (w == u"現在時間") {
        if (a.read) {
            *out = m ? formatMinSec(double(m->position() / 1000)) : QString();
        } else if (m) {
            // "mm:ss" within the track, or seconds.
            const QStringList parts = a.value.split(u':');
            const double seconds = parts.size() == 2 ? toNumber(parts[0]) * 60 + toNumber(parts[1]) : toNumber(a.value);
            m->seek(qint64(std::llround(seconds * 1000)));
        }
    } else if (w == u"時間") {
        if (a.read) *out = m ? formatMinSec(double(m->length() / 1000)) : QString();
    } else if (w == u"トラック数") {
        if (a.read) *out = m ? m->info().value(QStringLiteral("track-count")) : QString();
    } else if (w == u"総時間") {
        // The disc's table of contents is not read: only the track played is known.
        if (a.read) *out = QString();
    } else {
        return false;
    }
    return true;
}

// Tags written by the script since the file was opened: the player read the
// file's tags when it opened it.
struct WrittenTags {
    int opened = -1;
    QHash<QString, QString> values;
    QSet<QString> allowed;  // files the user let the script change
};
WrittenTags& writtenTags() {
    static WrittenTags w;
    return w;
}

void writeTag(Access& a, const char* key, const QString& value) {
    const QString path = a.p.mp3Path();
    auto fail = [&a](const QString& why) { a.e.reportError(QStringLiteral("MP3の設定を変更できませんでした。\n") + why, Icon::Information, QString(), QString(), 403); };
    if (path.isEmpty()) {
        fail(QStringLiteral("MP3ファイルが開かれていません。"));
        return;
    }
    WrittenTags& w = writtenTags();
    // Changing a file is asked once for each file.
    if (!w.allowed.contains(path)) {
        if (!a.e.gate()) return;
        w.allowed.insert(path);
    }
    QString error;
    if (!writeMp3Tags(path, {{QLatin1String(key), value}}, &error)) {
        fail(error);
        return;
    }
    if (w.opened != a.p.mp3Opened()) {
        w.opened = a.p.mp3Opened();
        w.values.clear();
    }
    w.values.insert(QLatin1String(key), value);
}

bool mp3Property(Access& a, const QString& w, QString* out) {
    Medium* m = a.m;
    auto tag = [&](const char* key) {
        const WrittenTags& w = writtenTags();
        if (w.opened == a.p.mp3Opened() && w.values.contains(QLatin1String(key))) return w.values.value(QLatin1String(key));
        return m ? m->info().value(QLatin1String(key)) : QString();
    };
    auto failed = [&a] { a.e.reportError(403, Icon::Information); };
    if (w == u"ファイル名") {
        if (a.read) *out = a.p.mp3Path();
        else a.p.openMp3Paused(a.e, a.value);
    } else if (w == u"状態") {
        if (a.read) *out = a.p.status(kMp3);
    } else if (w == u"位置") {
        if (a.read) *out = m ? number(double(m->position() / 1000)) : QStringLiteral("0");
        else if (m) m->seek(qint64(toInt32(toNumber(a.value))) * 1000);
    } else if (w == u"長さ" || w == u"秒") {
        if (a.read) *out = m ? number(double(m->length() / 1000)) : QStringLiteral("0");
    } else if (w == u"現在時間") {
        if (a.read) *out = formatMinSec(m ? double(m->position() / 1000) : 0);
    } else if (w == u"時間") {
        if (a.read) *out = m ? formatMinSec(double(m->length() / 1000)) : QString();
    } else if (w == u"タイトル" || w == u"アーティスト" || w == u"アルバム" || w == u"コメント" || w == u"ジャンル" ||
               w == u"リリース年") {
        const char* key = w == u"タイトル" ? "title" : w == u"アーティスト" ? "artist" : w == u"アルバム" ? "album"
                          : w == u"コメント" ? "comment" : w == u"ジャンル" ? "genre" : "year";
        if (a.read) {
            *out = tag(key);
            if (out->isEmpty() && qstrcmp(key, "year") == 0) *out = tag("date");
        } else if (qstrcmp(key, "year") == 0 || qstrcmp(key, "genre") == 0) {
            // Numbers: a year of up to four digits, a genre of the classic list.
            writeTag(a, key, QString::number(toInt32(toNumber(a.value))));
        } else {
            writeTag(a, key, a.value);
        }
    } else if (w == u"サンプルレート") {
        if (a.read) *out = tag("rate");
    } else if (w == u"ビットレート") {
        if (a.read) *out = tag("bitrate");
    } else if (w == u"スピーカ") {
        if (a.read) *out = m ? (tag("channels") == u"2" ? QStringLiteral("ステレオ") : QStringLiteral("モノラル")) : QString();
    } else if (w == u"ボリューム") {
        if (a.read) *out = m ? QString::number(m->volume()) : QString();
        else if (m) m->setVolume(int(std::lround(toNumber(a.value))));
    } else if (w == u"ボリューム左" || w == u"ボリューム右") {
        const bool right = w == u"ボリューム右";
        if (a.read) {
            *out = m ? QString::number(m->sideVolume(right)) : QString();
        } else if (m) {
            const int v = int(std::lround(toNumber(a.value)));
            m->setSideVolumes(right ? m->sideVolume(false) : v, right ? v : m->sideVolume(true));
        }
    } else if (w == u"レート" || w == u"モード") {
        // The rate of the sound that comes out, in Hz; モード 0 is 24000, 1 is 12000.
        if (a.read) {
            if (w == u"レート") *out = m ? QString::number(m->outputRate() ? m->outputRate() : tag("rate").toInt()) : QString();
        } else {
            int hz = toInt32(toNumber(a.value));
            if (w == u"モード") hz = hz == 0 ? 24000 : hz == 1 ? 12000 : -1;
            if (!m || !m->setOutputRate(hz)) failed();
        }
    } else if (w == u"再生速度") {
        // In percent: 200 plays twice as fast at the same pitch.
        if (a.read) *out = m ? QString::number(m->speed()) : QString();
        else if (!m || !m->setSpeed(toInt32(toNumber(a.value)))) failed();
    } else if (w == u"ピッチ") {
        // In percent: 200 sounds an octave higher at the same speed.
        if (a.read) *out = m ? QString::number(m->pitch()) : QString();
        else if (!m || !m->setPitch(toInt32(toNumber(a.value)))) failed();
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::optional<QString> mediaProperty(VKS& e, const QString& head, const QString& word, bool read, const QString& raw) {
    Playback& p = Playback::instance();
    int kind = kindOfHead(head);
    if (kind == 0) return std::nullopt;
    if (kind == -1) kind = p.lastKind();
    Access a{e, p, kind, read, read ? QString() : e.evalArg(raw), p.medium(kind)};
    QString out;
    bool known = false;
    switch (kind) {
    case kMidi: known = midiProperty(a, word, &out); break;
    case kVideo: known = videoProperty(a, word, &out); break;
    case kCd: known = cdProperty(a, word, &out); break;
    case kMp3: known = mp3Property(a, word, &out); break;
    default:
        // メディア before anything was played: its state is known, nothing else.
        known = word == u"状態";
        if (known && read) out = QStringLiteral("停止中");
        break;
    }
    // An unknown word is reported once: by the read that every set begins with.
    if (!known && read) e.reportError(102, Icon::Information, word);
    return out;
}

}  // namespace vks::sound
