/*
 * Lets script boxes work in a terminal: texts go to stdout (errors to stderr) with line breaks
 * made "\n", and answers are typed lines read from stdin and matched to a button of the set in
 * style & 15. Empty input, end of input or a word the set lacks gives the set's first button.
 */
#include "engine/console_frontend.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

namespace vks {
namespace {

bool readLine(QString* line) {
    std::string s;
    if (!std::getline(std::cin, s)) return false;
    if (!s.empty() && s.back() == '\r') s.pop_back();
    *line = QString::fromUtf8(s.data(), qsizetype(s.size()));
    return true;
}

// The answer used when nothing usable was typed; set 1 falls to OK like every set not listed.
int firstButton(int set) {
    switch (set) {
    case 2: return ButtonAbort;
    case 3: case 4: return ButtonYes;
    case 5: return ButtonRetry;
    default: return ButtonOk;
    }
}

}  // namespace

QByteArray ConsoleFrontEnd::terminalText(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t.toUtf8();
}

int ConsoleFrontEnd::answerFor(const QString& typed, int set) {
    const QString l = typed.trimmed().toLower();
    const bool hasYes = set == 3 || set == 4;
    // The sets that have Yes also have No, so one test serves both.
    const bool hasNo = hasYes;
    const bool hasCancel = set == 1 || set == 3 || set == 5;
    if (l.isEmpty()) return firstButton(set);
    // Yes-like words in a set without Yes pick its first button: in set 1, typing "y" gives OK.
    if (l == u"はい" || l == u"y" || l == u"yes" || l == u"ok") return hasYes ? ButtonYes : firstButton(set);
    if ((l == u"いいえ" || l == u"n" || l == u"no") && hasNo) return ButtonNo;
    if ((l == u"キャンセル" || l == u"c" || l == u"cancel") && hasCancel) return ButtonCancel;
    if (set == 2) {
        if (l == u"中止" || l == u"abort") return ButtonAbort;
        if (l == u"再試行" || l == u"retry") return ButtonRetry;
        if (l == u"無視" || l == u"ignore") return ButtonIgnore;
    }
    // In set 5, typing "abort" matches nothing here and falls through to Retry, that set's first
    // button.
    if (set == 5 && (l == u"再試行" || l == u"retry")) return ButtonRetry;
    return firstButton(set);
}

int ConsoleFrontEnd::messageBox(const QString& text, const QString&, int style) {
    const QByteArray out = terminalText(text) + '\n';
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fflush(stdout);
    const int set = style & 15;
    // Set 0 has only OK, so nothing is read from stdin.
    if (set == 0) return ButtonOk;
    QString line;
    // At end of input the first button answers, so a closed stdin never blocks the script.
    if (!readLine(&line)) return firstButton(set);
    return answerFor(line, set);
}

int ConsoleFrontEnd::errorBox(const QString& text, const QString&, int style) {
    // stdout is flushed first so that text already printed comes before the error when both
    // streams share one terminal.
    std::fflush(stdout);
    const QByteArray out = terminalText(text) + '\n';
    std::fwrite(out.constData(), 1, size_t(out.size()), stderr);
    std::fflush(stderr);
    const int set = style & 15;
    // With stopOnError set, an error box of set 1 answers Cancel; otherwise nothing is read and
    // the first button answers.
    if (stopOnError_ && set == 1) return ButtonCancel;
    return firstButton(set);
}

bool ConsoleFrontEnd::inputBox(const QString& prompt, const QString&, const QString&, QString* answer) {
    const QByteArray out = terminalText(prompt) + '\n';
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fflush(stdout);
    return readLine(answer);
}

void ConsoleFrontEnd::processEvents() { QCoreApplication::processEvents(); }

}  // namespace vks
