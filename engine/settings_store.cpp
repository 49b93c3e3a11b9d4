/*
 * Keeps key=value lines in one CP932 text file, the key with its "=" and the value each scrambled
 * with a fixed marker. get and set read the whole file and find a line by its scrambled prefix;
 * set rewrites the whole file through QSaveFile. securityMode reads one key to decide how risky
 * commands are treated.
 */
#include "engine/settings_store.h"

#include <QFile>
#include <QSaveFile>

#include "platform/paths.h"
#include "platform/text_codec.h"

namespace vks {
namespace {

const QString kMarker = QStringLiteral("VKSm");

// Printable ASCII (0x21-0x7E) is rotated by an amount that depends on the
// position and the marker; everything else stays, so line breaks and "=" of
// the file's own structure can never be produced by scrambling.
int shiftAt(qsizetype i, const QString& marker) {
    // Example with marker "A" (65): i=0 gives 455 % 94 = 79, and i=1 gives 468 % 94 = 92.
    const int m = marker.isEmpty() ? 7 : marker[int(i % marker.size())].unicode();
    return int((m * 7 + i * 13) % 94);
}

QString rotate(const QString& text, const QString& marker, int direction) {
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = out[i].unicode();
        if (c < 0x21 || c > 0x7E) continue;
        const int s = shiftAt(i, marker) * direction;
        // Adding 94 before the second modulo keeps the negative shifts of unscrambling within
        // 0..93.
        out[i] = QChar(char16_t(0x21 + ((c - 0x21 + s) % 94 + 94) % 94));
    }
    return out;
}

bool readStore(QString* text) {
    QFile f(SettingsStore::filePath());
    // Fails when the file is missing, so get falls back to its default and set does nothing.
    if (!f.open(QIODevice::ReadOnly)) return false;
    *text = normalizeLineBreaks(decodeCp932(f.readAll()));
    return true;
}

}  // namespace

QString SettingsStore::filePath() { return systemFolder() + QStringLiteral("sysdatkm.krf"); }

QString SettingsStore::scramble(const QString& text, const QString& marker) { return rotate(text, marker, 1); }
QString SettingsStore::unscramble(const QString& text, const QString& marker) { return rotate(text, marker, -1); }

QString SettingsStore::get(const QString& key, const QString& defaultValue) {
    QString text;
    if (!readStore(&text)) return defaultValue;
    const QString head = scramble(key + u'=', kMarker);
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        // The value is unscrambled from position 0, as set scrambled it apart from its key.
        if (line.startsWith(head)) return unscramble(line.mid(head.size()), kMarker);
    }
    return defaultValue;
}

void SettingsStore::set(const QString& key, const QString& value) {
    QString text;
    if (!readStore(&text)) return;
    QString v = value;
    // Removing line feeds keeps the value from splitting the CRLF-separated lines.
    v.remove(u'\n');
    const QString head = scramble(key + u'=', kMarker);
    QStringList lines = text.split(QStringLiteral("\r\n"));
    while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    bool found = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(head)) continue;
        found = true;
        if (v == u"{{{Del}}}") lines.removeAt(i);
        else lines[i] = head + scramble(v, kMarker);
        break;
    }
    // A new key goes at the top of the file.
    if (!found && v != u"{{{Del}}}") lines.prepend(head + scramble(v, kMarker));
    QSaveFile f(filePath());
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(encodeCp932(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    f.commit();
}

bool SettingsStore::create() {
    QFile f(filePath());
    if (f.exists()) return true;
    // Opening for writing creates the empty file.
    return f.open(QIODevice::WriteOnly);
}

int SettingsStore::securityMode() {
    const QString v = get(QStringLiteral("VKScript\\Sec"), QStringLiteral("True")).trimmed();
    const QString l = v.toLower();
    // Anything else, including a missing key (read as "True"), gives 1.
    if (l == u"false" || l == u"0" || l == u"no" || l == u"off" || v == u"いいえ" || v == u"オフ") return 0;
    if (l == u"ask" || v == u"確認") return 2;
    return 1;
}

}  // namespace vks
