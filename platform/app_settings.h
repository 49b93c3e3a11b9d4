// The program's own settings (section and key, as scripts name them). They
// live in this user's registry store under
// HKEY_CURRENT_USER\Software\VKScript\AppSettings\SECTION, so scripts can also
// reach them as registry values.
#pragma once
#include <QString>

namespace vks {

// The key path of a section, below HKEY_CURRENT_USER.
QString appSettingsKey(const QString& section);
// The value of a key; the default when the section or the key is missing.
QString appSetting(const QString& section, const QString& key, const QString& defaultValue);
// Stores a value, creating the section; false when the store cannot be written.
bool setAppSetting(const QString& section, const QString& key, const QString& value);

}  // namespace vks
