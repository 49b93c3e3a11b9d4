/*
 * Plays music text (演奏) by stepping every part at once in a polling loop. Each part becomes a
 * Track with its own tokens, cursor, channel and timing. Player::run gives each ready track one
 * token per pass of the host's wait. A token that starts notes sets the track's offTime, and the
 * track then sits untouched until the host clock passes that time. At that point its notes are
 * turned off and its next token plays. Lengths come from the tempo and the track's current default
 * length, and note numbers from its base plus the name's semitones.
 */
#include "media/sound/notes.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

#include "language/lists.h"
#include "language/text_width.h"

namespace vks::sound {
namespace {

// The channel is kept with the note because a later ＠ token can change the track's channel before
// the note-off is sent.
struct Sounding {
    quint8 channel;
    quint8 note;
};

struct Track {
    QStringList tokens;
    qsizetype position = 0;
    int channel = 0;
    int velocity = 127;
    int instrument = 1;
    // Note number of ド. 上 and 下 move it by 12, so ミ at the start is 64.
    int base = 60;
    int defaultLength = 4;
    // -1 while the track is ready for its next token; otherwise the host time at which its
    // sounding notes are turned off.
    qint64 offTime = -1;
    std::vector<Sounding> sounding;
    // Seconds given to each note of an open ｛…｝ group; nonzero only while such a group is playing.
    double groupShare = 0;
};

quint8 clampByte(qint64 v) { return quint8(std::clamp<qint64>(v, 0, 127)); }

// A whole number read from the front of a text (full-width digits allowed); 0 when none.
qint64 leadingNumber(const QString& text) {
    const QString narrow = halfWidthOf(text).trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < narrow.size() && (narrow[i] == u'-' || narrow[i] == u'+')) negative = narrow[i++] == u'-';
    qint64 v = 0;
    // Stops reading once the value reaches 100000000, so "1234567890" gives 123456789 and the
    // result cannot overflow.
    for (; i < narrow.size() && narrow[i].isDigit() && v < 100000000; ++i) v = v * 10 + narrow[i].digitValue();
    return negative ? -v : v;
}

class Player {
public:
    Player(const NoteHost& host, int tempo) : host_(host), tempo_(tempo <= 0 ? 120 : tempo) {}

    void run(const QStringList& parts, int instrument) {
        for (qsizetype i = 0; i < parts.size(); ++i) {
            Track t;
            t.tokens = parts[i].split(u' ');
            // Parts take channels in order and wrap after 16, so a seventeenth part shares channel
            // 0 with the first.
            t.channel = int(i % 16);
            t.instrument = instrument;
            sendProgram(t, instrument);
            tracks_.push_back(std::move(t));
        }
        // The part with most tokens (the first of equal ones) decides when playing ends; notes of
        // other parts still sounding then are cut off by the final turnOff.
        size_t longest = 0;
        for (size_t i = 1; i < tracks_.size(); ++i)
            if (tracks_[i].tokens.size() > tracks_[longest].tokens.size()) longest = i;
        bool go = true;
        // Allows the cursor one step past the last token, so the longest part's last note is
        // waited out before its empty trailing token ends the loop.
        while (go && tracks_[longest].position <= tracks_[longest].tokens.size()) {
            for (Track& t : tracks_) {
                if (t.offTime != -1) continue;
                std::vector<Sounding> started = playToken(t);
                // Only a token that started notes replaces the list; the previous notes were
                // already turned off when the track became ready.
                if (!started.empty()) t.sounding = std::move(started);
                ++t.position;
            }
            const qint64 now = host_.now();
            for (Track& t : tracks_) {
                // A zero-length note's offTime is already reached here, so it is turned off in the
                // same pass it starts.
                if (t.offTime == -1 || now < t.offTime) continue;
                turnOff(t);
                t.offTime = -1;
            }
            go = host_.pass();
        }
        for (Track& t : tracks_) turnOff(t);
    }

private:
    void sendProgram(const Track& t, qint64 program) {
        host_.send(quint8(0xC0 + t.channel), clampByte(program), 0);
    }
    void turnOff(Track& t) {
        for (const Sounding& s : t.sounding) host_.send(quint8(0x80 + s.channel), s.note, 0);
        t.sounding.clear();
    }

    // Seconds of a length text; a given length becomes the track's default.
    double noteLength(const QString& text, Track& t) {
        // A given length becomes the default even inside a tie, so after ド4＾8 later bare notes are
        // eighths.
        if (!text.isEmpty()) t.defaultLength = int(std::clamp<qint64>(leadingNumber(text), -32768, 32767));
        const double beat = 60.0 / tempo_;
        double d = 0;
        switch (t.defaultLength) {
        case 1: d = beat * 4; break;
        case 2: d = beat * 2; break;
        case 4: d = beat; break;
        case 8: d = beat * 0.5; break;
        case 16: d = beat * 0.25; break;
        case 32: d = beat * 0.125; break;
        default: d = 0;
        }
        // A dot anywhere adds half. At tempo 120 a beat is 0.5 s, and "8." lasts 0.25 × 1.5 =
        // 0.375 s.
        if (text.contains(u'.') || text.contains(u'．')) d *= 1.5;
        return d;
    }

    void setOffAfter(Track& t, double seconds) { t.offTime = host_.now() + qint64(std::llround(seconds * 1000)); }

    // One note token; with `timed` the note-off time is set from its length.
    // Answers whether a note was started.
    bool note(const QString& token, Track& t, bool timed, std::vector<Sounding>& started) {
        static const struct {
            QStringView name;
            int value;
        } names[] = {{u"ファ", 5}, {u"ド", 0}, {u"レ", 2}, {u"ミ", 4}, {u"ソ", 7}, {u"ラ", 9}, {u"シ", 11}};
        int value = -1;
        QString rest;
        for (const auto& n : names) {
            if (token.startsWith(n.name)) {
                value = n.value;
                rest = token.mid(n.name.size());
                break;
            }
        }
        if (value < 0) {
            host_.report(QStringLiteral("正しくない音階が入力されています。\r\n") + token);
            return false;
        }
        // A sharp anywhere in the token raises the note and drops the first character after the
        // name, taken to be the sign; ｂ lowers it likewise.
        if (token.contains(u'＃') || token.contains(u'#')) {
            ++value;
            rest = rest.mid(1);
        } else if (token.contains(u'ｂ')) {
            --value;
            rest = rest.mid(1);
        }
        if (timed) {
            double seconds;
            if (t.groupShare != 0) {
                seconds = t.groupShare;
                if (token.contains(u'｝')) t.groupShare = 0;
            } else if (rest.contains(u'＾')) {
                seconds = 0;
                for (const QString& piece : rest.split(u'＾')) seconds += noteLength(piece, t);
            } else {
                seconds = noteLength(rest, t);
            }
            setOffAfter(t, seconds);
        }
        const int number = t.base + value;
        if (number < 0 || number > 127) return false;  // beyond the keyboard: silent
        host_.send(quint8(0x90 + t.channel), quint8(number), clampByte(t.velocity));
        started.push_back({quint8(t.channel), quint8(number)});
        return true;
    }

    std::vector<Sounding> playToken(Track& t) {
        std::vector<Sounding> started;
        const QString token = t.position < t.tokens.size() ? t.tokens[t.position] : QString();
        // Cleared first so that tokens which set no time (settings, errors, the empty one past the
        // end) let the track go on next pass.
        t.offTime = -1;
        if (token.isEmpty()) return started;
        const QChar c = token[0];
        if (c == u'＠') {
            t.channel = int(std::clamp<qint64>(leadingNumber(token.mid(1)), 0, 15));
        } else if (c == u'＃') {
            t.instrument = int(std::clamp<qint64>(leadingNumber(token.mid(1)), 0, 127));
            sendProgram(t, t.instrument);
        } else if (c == u'（') {
            chord(t, token, started);
        } else if (c == u'｛') {
            group(t, token, started);
        } else if (token == u"上") {
            t.base += 12;
        } else if (token == u"下") {
            t.base -= 12;
        } else if (token.startsWith(u"音量")) {
            t.velocity = int(std::clamp<qint64>(leadingNumber(token.mid(2)), 0, 127));
        } else if (token.startsWith(u"休み")) {
            setOffAfter(t, noteLength(token.mid(2), t));
        } else {
            note(token, t, true, started);
        }
        return started;
    }

    void chord(Track& t, const QString& first, std::vector<Sounding>& started) {
        // A chord spans tokens up to the one holding ）, as in （ド ミ ソ）4. Its notes start untimed,
        // and the length after ） times them all.
        QString token = first.mid(1);
        const qsizetype start = t.position;
        for (;;) {
            const qsizetype close = token.indexOf(u'）');
            if (close >= 0) {
                note(token.left(close), t, false, started);
                setOffAfter(t, noteLength(token.mid(close + 1), t));
                return;
            }
            note(token, t, false, started);
            if (t.position + 1 >= t.tokens.size()) break;
            // Moves the cursor onto the token just read, so run's increment lands after the chord.
            token = t.tokens[++t.position];
        }
        host_.report(QStringLiteral("）がありません。\r\n") + t.tokens[start]);
        t.offTime = host_.now();  // the notes started end at once
    }

    void group(Track& t, const QString& first, std::vector<Sounding>& started) {
        qsizetype close = -1;
        for (qsizetype i = t.position; i < t.tokens.size(); ++i) {
            if (t.tokens[i].contains(u'｝')) {
                close = i;
                break;
            }
        }
        if (close < 0) {
            host_.report(QStringLiteral("｝がありません。\r\n") + first);
            return;
        }
        const QString& last = t.tokens[close];
        const double whole = noteLength(last.mid(last.indexOf(u'｝') + 1), t);
        // The length is shared evenly from ｛ to ｝ inclusive: ｛ド レ ミ｝4 at tempo 120 gives 0.5 / 3 ≈
        // 0.167 s each.
        t.groupShare = whole / double(close - t.position + 1);
        if (t.groupShare == 0) t.groupShare = 1e-9;  // a zero length still ends with the group
        // Only the first note plays now; the rest come as ordinary tokens in later passes, and the
        // one holding ｝ clears the share.
        note(first.mid(1), t, true, started);
    }

    const NoteHost& host_;
    const int tempo_;
    std::vector<Track> tracks_;
};

}  // namespace

void playNotes(const QString& text, int instrument, int tempo, const NoteHost& host) {
    QString music = text.trimmed();
    if (music.isEmpty()) return;
    // Full-width spaces become token separators, and ^ becomes the full-width tie sign that note()
    // looks for.
    music.replace(u'　', u' ').replace(u'^', u'＾');
    const QStringList parts = splitList(music);
    if (parts.isEmpty()) return;
    Player(host, tempo).run(parts, instrument);
}

}  // namespace vks::sound
