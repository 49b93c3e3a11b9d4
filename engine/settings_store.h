// A small private store of settings: one text file in the system folder whose
// keys and values are kept scrambled, line by line.
#pragma once
#include <QString>

namespace vks {

class SettingsStore {
public:
    // The store file ("sysdatkm.krf" in the system folder).
    static QString filePath();
    // The value for a key, or the default when the file or the key is missing.
    static QString get(const QString& key, const QString& defaultValue = QString());
    // Stores, replaces or (with "{{{Del}}}") deletes a key. Never creates the file.
    static void set(const QString& key, const QString& value);
    // Creates an empty store when there is none (used by the command-line switch).
    static bool create();

    // The security mode of "VKScript\Sec": 1 risky commands allowed (the default),
    // 0 refused, 2 ask before each one.
    static int securityMode();

    // The scrambler: a length-preserving reversible substitution.
    static QString scramble(const QString& text, const QString& marker);
    static QString unscramble(const QString& text, const QString& marker);
};

}  // namespace vks
