// 設定（WHERE，DEFAULT）: a stored setting read back: a registry value
// (レジストリの「ROOT\KEY\NAME」), an entry of the settings file
// (設定ファイルの SECTION の KEY), or the program's own setting (SECTION の KEY).
#include "engine/vks.h"
#include "services/registry.h"
#include "language/text_helpers.h"
#include "platform/app_settings.h"
#include "platform/ini_file.h"

namespace vks {
namespace {

// The text before the first backslash names the root, the text after the last one the value, and
// the key lies between, its trailing backslash included: "R\A\B\N" gives key "A\B\" and name "N";
// "R\N" gives an empty key.
QString registryValue(VKS& e, const QString& path, const QString& defaultValue) {
    const qsizetype first = path.indexOf(u'\\');
    if (first < 0) {
        // Without any backslash the warning is reported and the result stays empty, not the
        // default.
        e.reportError(32, Icon::Warning, path);
        return QString();
    }
    const RegistryRoot root = registryRoot(e, path.left(first).toUpper());
    // An unknown root also returns empty rather than the default.
    if (root == RegistryRoot::None) return QString();
    const qsizetype last = path.lastIndexOf(u'\\');
    return regRead(e, root, path.mid(first + 1, last - first), path.mid(last + 1), false, defaultValue);
}

void functionSetting(Call& c) {
    VKS& e = c.engine;
    // The default is evaluated here with evalArg, while the first argument's own text is split on
    // の outside quoted parts.
    const QStringList args = c.arguments(false, 2);
    const QString defaultValue = args.size() > 1 ? e.evalArg(args[1]) : QString();
    const QStringList pieces = splitOutside(e, args.value(0), QStringLiteral("の"), true);
    // At least a source and one name are needed.
    if (pieces.size() < 2) {
        e.reportError(35, Icon::Error);
        return;
    }
    QString value;
    if (pieces[0] == u"レジストリ") {
        value = registryValue(e, pieces[1], defaultValue);
    } else if (pieces[0] == u"設定ファイル") {
        const QString file = settingsFileNativePath(e.settings().settingsFilePath);
        // Without a settings file the default is returned; with only two pieces the key reads as
        // empty.
        value = file.isEmpty() ? defaultValue
                               : IniFile(file).value(pieces[1], pieces.value(2), defaultValue);
    } else {
        value = appSetting(pieces[0], pieces[1], defaultValue);
    }
    // The value is cut at its first NUL character.
    c.result = cutAtNul(value);
}
VKS_FUNCTION(220, functionSetting);

}  // namespace
}  // namespace vks
