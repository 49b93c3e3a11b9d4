/*
 * Holds a settings file as a list of text lines and edits those lines in place. The constructor
 * decodes the bytes, records whether they were UTF-8, had a byte order mark or used bare LF, and
 * splits the text on CR LF. sectionLine, sectionEnd and keyLine find lines by case-insensitive
 * name, and the public readers and editors work only through them. save joins the lines with the
 * recorded line end, encodes them the recorded way and replaces the file atomically.
 */
#include "platform/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

namespace vks {
namespace {

// "[ Main ] x" gives "Main", and text after "]" is ignored. A missing "]" gives an empty name,
// although isSection still treats that line as a header that ends the previous section.
QString sectionName(const QString& line) {
    const QString t = line.trimmed();
    if (!t.startsWith(u'[')) return QString();
    const qsizetype close = t.indexOf(u']');
    return close < 0 ? QString() : t.mid(1, close - 1).trimmed();
}

bool isSection(const QString& line) { return line.trimmed().startsWith(u'['); }

}  // namespace

QString settingsFileNativePath(const QString& scriptPath) {
    if (scriptPath.isEmpty()) return QString();
    // A bare name such as "app.ini" goes in windowsFolder(). A name with a folder, or with a drive
    // letter as in "C:x.ini", goes through toNativePath.
    if (folderOf(scriptPath).isEmpty() && !(scriptPath.size() >= 2 && scriptPath[1] == u':'))
        return windowsFolder() + scriptPath;
    return toNativePath(scriptPath);
}

IniFile::IniFile(const QString& nativePath) : path_(nativePath) {
    QFile f(nativePath);
    if (nativePath.isEmpty() || !f.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = f.readAll();
    bom_ = bytes.startsWith("\xEF\xBB\xBF");
    utf8_ = bom_ || looksLikeUtf8(bytes);
    // lf_ is set only when LF appears and CR LF never does. A file with both, or with no line
    // break at all, is saved with CR LF.
    lf_ = bytes.contains('\n') && !bytes.contains("\r\n");
    QString text = normalizeLineBreaks(decodeTextFile(bytes));
    // The final line end is dropped before splitting so it yields no empty last line; save adds
    // one back.
    if (text.endsWith(QStringLiteral("\r\n"))) text.chop(2);
    if (!text.isEmpty()) lines_ = text.split(QStringLiteral("\r\n"));
}

qsizetype IniFile::sectionLine(const QString& section) const {
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        if (isSection(lines_[i]) && sectionName(lines_[i]).compare(section.trimmed(), Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

qsizetype IniFile::sectionEnd(qsizetype header) const {
    qsizetype i = header + 1;
    while (i < lines_.size() && !isSection(lines_[i])) ++i;
    return i;
}

// Lines starting with ";" are comments. A key needs "=" after at least one character. The first
// matching line in the section wins, so a duplicated key is read, changed and removed at its first
// occurrence.
qsizetype IniFile::keyLine(qsizetype header, const QString& key) const {
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const QString& line = lines_[i];
        if (line.trimmed().startsWith(u';')) continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && line.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

QString IniFile::value(const QString& section, const QString& key, const QString& defaultValue) const {
    const qsizetype header = sectionLine(section);
    if (header < 0) return defaultValue;
    const qsizetype at = keyLine(header, key);
    if (at < 0) return defaultValue;
    // Text after the first "=" is trimmed, then one matching pair of quotes is removed: "\"a b\""
    // gives "a b", while a lone "\"" is kept because at least two characters are required.
    QString v = lines_[at].mid(lines_[at].indexOf(u'=') + 1).trimmed();
    if (v.size() >= 2 && ((v.startsWith(u'"') && v.endsWith(u'"')) || (v.startsWith(u'\'') && v.endsWith(u'\''))))
        v = v.mid(1, v.size() - 2);
    return v;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    const QString line = key.trimmed() + u'=' + value;
    qsizetype header = sectionLine(section);
    if (header < 0) {
        // A missing section is appended at the end of the file, with no blank line before it.
        lines_.append(u'[' + section.trimmed() + u']');
        lines_.append(line);
        return;
    }
    const qsizetype at = keyLine(header, key);
    if (at >= 0) {  // the key keeps the spelling the file gave it
        lines_[at] = lines_[at].left(lines_[at].indexOf(u'=')).trimmed() + u'=' + value;
        return;
    }
    // A new key goes after the section's last non-blank line, so blank lines that separate it from
    // the next section stay below it.
    qsizetype end = sectionEnd(header);
    while (end > header + 1 && lines_[end - 1].trimmed().isEmpty()) --end;  // before blank lines
    lines_.insert(end, line);
}

bool IniFile::removeKey(const QString& section, const QString& key) {
    const qsizetype header = sectionLine(section);
    if (header < 0) return false;
    const qsizetype at = keyLine(header, key);
    if (at < 0) return false;
    lines_.removeAt(at);
    return true;
}

bool IniFile::removeSection(const QString& section) {
    const qsizetype header = sectionLine(section);
    if (header < 0) return false;
    // Removes the header and every line up to the next header, including comments and blank lines
    // in between.
    lines_.remove(header, sectionEnd(header) - header);
    return true;
}

bool IniFile::save(QString* reason) const {
    // The file keeps its encoding, its byte order mark and its line ends.
    const QString lineEnd = lf_ ? QStringLiteral("\n") : QStringLiteral("\r\n");
    QString text = lines_.join(lineEnd);
    // Every non-empty file ends with a line end; an empty list writes an empty file.
    if (!lines_.isEmpty()) text += lineEnd;
    QByteArray bytes = encodeText(text, utf8_ ? TextEncoding::Utf8 : TextEncoding::Ansi);
    if (bom_) bytes.prepend("\xEF\xBB\xBF");
    return writeFileAtomically(path_, bytes, reason);
}

}  // namespace vks
