/*
 * Reads and writes the program's text settings through the current user's registry store, one key
 * path per section.
 */
#include "platform/app_settings.h"

#include "platform/registry_store.h"

namespace vks {

QString appSettingsKey(const QString& section) {
    // Section "Main" becomes Software\VKScript\AppSettings\Main.
    return QStringLiteral("Software\\VKScript\\AppSettings\\") + section;
}

QString appSetting(const QString& section, const QString& key, const QString& defaultValue) {
    // An empty section or key never touches the store.
    if (section.isEmpty() || key.isEmpty()) return defaultValue;
    return RegistryStore().readText(RegistryRoot::CurrentUser, appSettingsKey(section), key).value_or(defaultValue);
}

bool setAppSetting(const QString& section, const QString& key, const QString& value) {
    if (section.isEmpty() || key.isEmpty()) return false;
    return RegistryStore().writeText(RegistryRoot::CurrentUser, appSettingsKey(section), key, value);
}

}  // namespace vks
