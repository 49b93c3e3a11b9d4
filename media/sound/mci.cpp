// Multimedia command strings (命令 … を MCI に): open, play, pause, resume,
// stop, seek, set time format, status and close, over the same playback as
// 再生. Nothing else is accepted: no recording, no saving, no capture.
#include <QFileInfo>
#include <QSet>

#include "engine/event_wait.h"
#include "engine/vks.h"
#include "language/numbers.h"
#include "media/sound/playback.h"
#include "platform/paths.h"

namespace vks::sound {
namespace {

// Words of a command string; a quoted part is one word without its quotes.
QStringList words(const QString& command) {
    // A quote toggles quoting and counts as content, so "" yields an empty word, while spaces and
    // tabs split words only outside quotes; for example open "a b.mid" alias m gives open, a
    // b.mid, alias and m.
    QStringList out;
    QString word;
    bool quoted = false, any = false;
    for (QChar c : command) {
        if (c == u'"') {
            quoted = !quoted;
            any = true;
        } else if ((c == u' ' || c == u'\t') && !quoted) {
            if (any) out.append(word);
            word.clear();
            any = false;
        } else {
            word.append(c);
            any = true;
        }
    }
    if (any) out.append(word);
    return out;
}

// Opened by a command string and not yet played: their mode is "stopped".
QSet<QString>& heldAtStart() {
    // Keyed by the lowered alias; while an alias is in this set its mode is reported as stopped,
    // whatever the medium's own state.
    static QSet<QString> held;
    return held;
}

QString lower(const QString& s) { return s.toLower(); }

// Returns "1" when a medium was opened under the alias and empty otherwise. The alias defaults to
// the path word as written; type and alias take the word after them, and other words are passed
// over.
QString open(VKS& e, const QStringList& w) {
    if (w.size() < 2) return QString();
    const QString path = toNativePath(w[1]);
    QString type, alias = w[1];
    for (qsizetype i = 2; i + 1 < w.size(); ++i) {
        if (lower(w[i]) == u"type") type = lower(w[++i]);
        else if (lower(w[i]) == u"alias") alias = w[++i];
    }
    // CD audio, and anything that is not an existing file, is refused.
    if (type == u"cdaudio" || lower(w[1]) == u"cdaudio" || !QFileInfo(path).isFile()) return QString();
    const QString ending = path.right(4).toLower();
    // MIDI is chosen by type sequencer or by the file ending; everything else goes through the
    // stream player.
    const bool midi = type == u"sequencer" || ending == u".mid" || ending == u".rmi" || ending == u".rim";
    QString error;
    std::unique_ptr<Medium> m;
    if (!midi) m = openStream(path, "video", &error, true, videoViewFor(e, QString(), QFileInfo(path).fileName(), &error));
    else if (const auto synth = Playback::instance().fileSynth(&error)) m = openMidi(path, synth, &error, true);
    if (!m) return QString();
    // Replaces any medium already held under this alias and marks it held, so status reports
    // stopped until it is played.
    Playback::instance().named(alias) = std::move(m);
    heldAtStart().insert(lower(alias));
    return QStringLiteral("1");
}

}  // namespace

QString mciCommand(VKS& e, const QString& command) {
    const QStringList w = words(command);
    if (w.isEmpty()) return QString();
    const QString verb = lower(w[0]);
    if (verb == u"open") return open(e, w);
    // Every verb but open needs an alias as its second word.
    if (w.size() < 2) return QString();
    Playback& p = Playback::instance();
    const QString alias = w[1];
    if (verb == u"close") {
        if (lower(alias) == u"all") p.endRunNamed();
        else p.closeNamed(alias);
        heldAtStart().remove(lower(alias));
        return QString();
    }
    std::unique_ptr<Medium>& slot = p.named(alias);
    Medium* m = slot.get();
    // An alias with no open medium gives empty for every verb.
    if (!m) return QString();
    const QString key = lower(alias);
    auto valueAfter = [&](const char* word) -> QString {
        for (qsizetype i = 2; i + 1 < w.size(); ++i)
            if (lower(w[i]) == QLatin1String(word)) return w[i + 1];
        return QString();
    };
    if (verb == u"play") {
        const QString from = valueAfter("from");
        if (!from.isEmpty()) m->seek(qint64(toNumber(from)));
        else if (m->state() == MediumState::Stopped) m->seek(0);
        heldAtStart().remove(key);
        m->resume();
        // With wait, event procedures keep running until the medium is no longer Playing.
        if (w.contains(QStringLiteral("wait"), Qt::CaseInsensitive))
            waitWithEvents(e, -1, [m] { return m->state() != MediumState::Playing; }, 20);
    } else if (verb == u"pause" || verb == u"stop") {
        m->pause();
        // stop only pauses; putting the alias in the held set is what makes status report stopped,
        // and a later play without from resumes from the paused position.
        if (verb == u"stop") heldAtStart().insert(key);
    } else if (verb == u"resume") {
        heldAtStart().remove(key);
        m->resume();
    } else if (verb == u"seek") {
        const QString to = lower(valueAfter("to"));
        // to end seeks to the length, to start seeks to 0, and anything else seeks to its number.
        m->seek(to == u"end" ? m->length() : to == u"start" ? 0 : qint64(toNumber(to)));
    } else if (verb == u"status") {
        // The words after the alias are joined again in lower case, so status m Time Format
        // matches the two-word item.
        const QString what = lower(w.mid(2).join(u' '));
        if (what == u"mode") {
            if (heldAtStart().contains(key)) return QStringLiteral("stopped");
            switch (m->state()) {
            case MediumState::Playing: return QStringLiteral("playing");
            case MediumState::Paused: return QStringLiteral("paused");
            case MediumState::Stopped: return QStringLiteral("stopped");
            }
        }
        if (what == u"position") return QString::number(m->position());
        if (what == u"length") return QString::number(m->length());
        if (what == u"ready") return QStringLiteral("true");
        if (what == u"time format") return QStringLiteral("milliseconds");
    }
    // "set … time format milliseconds" is what every medium here uses already.
    return QString();
}

}  // namespace vks::sound
