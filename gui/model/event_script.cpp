/*
 * Turns the text of an events file into ScriptedEvent records, one for each line that has an
 * action and an object, keeping the line number for later messages. A line whose time or word
 * count cannot be read is skipped and, when a problems list is given, described there.
 */
#include "gui/model/event_script.h"

#include <QRegularExpression>

namespace vks::gui {

QList<ScriptedEvent> parseEventScript(const QString& text, QStringList* problems) {
    static const QRegularExpression spaces(QStringLiteral("[ \\t\\x{3000}]+"));
    QList<ScriptedEvent> events;
    // Windows line ends become plain newlines first, so no last word keeps a stray carriage
    // return.
    const QStringList lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        const qsizetype hash = line.indexOf(u'#');
        if (hash >= 0) line.truncate(hash);
        QStringList words = line.split(spaces, Qt::SkipEmptyParts);
        if (words.isEmpty()) continue;
        ScriptedEvent ev;
        ev.line = i + 1;
        if (words.front().startsWith(u'@')) {
            bool ok = false;
            // '@250' gives at = 250; a line without '@' keeps ScriptedEvent's default time.
            ev.at = words.takeFirst().mid(1).toLongLong(&ok);
            if (!ok || ev.at < 0) {
                if (problems) problems->append(QStringLiteral("events line %1: bad time").arg(ev.line));
                continue;
            }
        }
        if (words.size() < 2) {
            if (problems) problems->append(QStringLiteral("events line %1: an action and an object are needed").arg(ev.line));
            continue;
        }
        ev.action = words.takeFirst().toLower();
        ev.target = words.takeFirst();
        // Every word after the object stays an argument: 'drop ウィンドウ1 a.txt b.txt' gives args
        // [a.txt, b.txt].
        ev.args = words;
        events.append(ev);
    }
    return events;
}

}  // namespace vks::gui
