// Properties of media through the object words メディア, MIDI, 動画 (ビデオ),
// CD and MP3: "MIDIの位置", "動画の長さ", "MP3のタイトル" ...
#include <cmath>

#include "engine/vks.h"
#include "language/numbers.h"
#include "media/sound/playback.h"

namespace vks::sound {
namespace {

const QString kNoValue = QStringLiteral("{no}");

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

// No audio CD is played here: every CD word reads empty and sets nothing.
bool cdProperty(Access&, const QString& w, QString*) {
    static const QStringList words = {QStringLiteral("状態"),   QStringLiteral("現在時間"), QStringLiteral("現在トラック"),
                                      QStringLiteral("時間"),   QStringLiteral("総時間"),   QStringLiteral("トラック数")};
    return words.contains(w);
}

bool mp3Property(Access& a, const QString& w, QString* out) {
    Medium* m = a.m;
    auto tag = [&](const char* key) { return m ? m->info().value(QLatin1String(key)) : QString(); };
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
        // The file's tags are read; writing them is not offered.
        if (!a.read) {
            a.e.reportError(403, Icon::Information);
        } else {
            const char* key = w == u"タイトル" ? "title" : w == u"アーティスト" ? "artist" : w == u"アルバム" ? "album"
                              : w == u"コメント" ? "comment" : w == u"ジャンル" ? "genre" : "date";
            *out = tag(key);
        }
    } else if (w == u"サンプルレート") {
        if (a.read) *out = tag("rate");
    } else if (w == u"ビットレート") {
        if (a.read) *out = tag("bitrate");
    } else if (w == u"スピーカ") {
        if (a.read) *out = m ? (tag("channels") == u"2" ? QStringLiteral("ステレオ") : QStringLiteral("モノラル")) : QString();
    } else if (w == u"ボリューム" || w == u"ボリューム左" || w == u"ボリューム右") {
        if (a.read) *out = m ? QString::number(m->volume()) : QString();
        else if (m) m->setVolume(int(std::lround(toNumber(a.value))));
    } else if (w == u"レート" || w == u"モード" || w == u"再生速度" || w == u"ピッチ") {
        // Changing the output rate, speed or pitch is not offered: a set fails as the library's would.
        if (!a.read) a.e.reportError(403, Icon::Information);
    } else {
        return false;
    }
    return true;
}

}  // namespace

QString mediaProperty(VKS& e, const QString& head, const QString& word, bool read, const QString& raw) {
    Playback& p = Playback::instance();
    int kind = kindOfHead(head);
    if (kind == 0) return kNoValue;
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
