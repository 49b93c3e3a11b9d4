// Settings files in the familiar "[section]" / "key=value" form, read and
// written as CP932 text (or UTF-8 when the file is UTF-8, with its byte order
// mark when it had one), with the file's own line ends (CR LF for a new file).
// Section and key names compare without regard to case. Changes keep every
// other line as it was.
#pragma once
#include <QString>
#include <QStringList>

namespace vks {

// The native path of a settings file a script names: a name without a folder
// lies in the Windows folder (as the platform has always looked for them).
QString settingsFileNativePath(const QString& scriptPath);

class IniFile {
public:
    // Reads the file at a native path; a missing file is empty.
    explicit IniFile(const QString& nativePath);
    // The value, without surrounding spaces and one pair of quotes; the
    // default when the section or key is missing.
    QString value(const QString& section, const QString& key, const QString& defaultValue = QString()) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    // Removes a key, or a whole section; false when there was nothing to remove.
    bool removeKey(const QString& section, const QString& key);
    bool removeSection(const QString& section);
    // Writes the file back (replacing it whole); false with *reason when it cannot.
    bool save(QString* reason = nullptr) const;

private:
    qsizetype sectionLine(const QString& section) const;  // -1 when missing
    qsizetype sectionEnd(qsizetype header) const;          // one past its last line
    qsizetype keyLine(qsizetype header, const QString& key) const;
    QString path_;
    QStringList lines_;
    bool utf8_ = false;
    bool bom_ = false;  // UTF-8 with a byte order mark
    bool lf_ = false;   // lines end in LF alone
};

}  // namespace vks
