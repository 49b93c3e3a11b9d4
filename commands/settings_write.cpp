// 設定: a value stored outside the script: a registry value
// (レジストリの「ROOT\KEY\NAME」), an entry of the settings file
// (設定ファイルの SECTION の KEY) or the program's own setting (SECTION の KEY;
// an empty value deletes the key, or the whole section when no key is named).
// The 設定 function reads them back.
#include "engine/vks.h"
#include "services/registry.h"
#include "language/text_helpers.h"
#include "platform/app_settings.h"
#include "platform/ini_file.h"
#include "platform/registry_store.h"

namespace vks {
namespace {

void writeRegistry(VKS& e, const QString& path, const QString& value) {
    const qsizetype first = path.indexOf(u'\\');
    const qsizetype last = path.lastIndexOf(u'\\');
    if (first < 0 || last == first) {
        e.reportError(32, Icon::Warning, path);
        return;
    }
    const RegistryRoot root = registryRoot(e, path.left(first).toUpper());
    if (root == RegistryRoot::None) return;
    if (!e.settings().trustedRun && !e.confirmRisky()) return;
    if (!RegistryStore().writeText(root, path.mid(first + 1, last - first), path.mid(last + 1), value))
        e.reportError(26, Icon::Warning);
}

// A line break in any part, "]" in a section or "=" in a key would add lines
// or entries of its own to the file.
bool safeEntry(const QString& section, const QString& key, const QString& value) {
    const auto hasBreak = [](const QString& s) { return s.contains(u'\r') || s.contains(u'\n') || s.contains(QChar(0)); };
    return !hasBreak(section) && !hasBreak(key) && !hasBreak(value) && !section.contains(u']') &&
           !key.contains(u'=') && !key.trimmed().startsWith(u'[') && !key.trimmed().isEmpty() &&
           !section.trimmed().isEmpty();
}

void writeSettingsFile(VKS& e, const QStringList& pieces, const QString& value) {
    if (pieces.size() != 3 || e.settings().settingsFilePath.isEmpty()) {
        e.reportError(QStringLiteral("設定に必要な情報が不足しています。"), Icon::Error);
        return;
    }
    if (!e.gate()) return;
    const QString native = settingsFileNativePath(e.settings().settingsFilePath);
    if (native.isEmpty() || !safeEntry(pieces[1], pieces[2], value)) {
        e.reportError(39, Icon::Error);
        return;
    }
    IniFile ini(native);
    ini.setValue(pieces[1], pieces[2], value);
    if (!ini.save()) e.reportError(39, Icon::Error);
}

void writeAppSetting(const QStringList& pieces, const QString& value) {
    const QString section = pieces[0];
    const QString key = pieces.value(1);
    if (section.isEmpty()) return;
    if (!value.isEmpty()) {
        if (!key.isEmpty()) setAppSetting(section, key, value);
        return;  // a value without a key has nowhere to go
    }
    RegistryStore store;
    if (key.isEmpty()) store.deleteKey(RegistryRoot::CurrentUser, appSettingsKey(section));
    else store.deleteValue(RegistryRoot::CurrentUser, appSettingsKey(section), key);
}

void commandSetting(Call& c) {
    VKS& e = c.engine;
    const QStringList pieces = splitOutside(e, c.statement.arg2, QStringLiteral("の"), true);
    const QString value = e.evalArg(c.statement.arg1);
    if (pieces.isEmpty()) return;
    if (pieces[0] == u"レジストリ") writeRegistry(e, pieces.value(1), value);
    else if (pieces[0] == u"設定ファイル") writeSettingsFile(e, pieces, value);
    else writeAppSetting(pieces, value);
}
VKS_COMMAND(29, commandSetting);

}  // namespace
}  // namespace vks
