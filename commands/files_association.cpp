// 関連づけ: registers a file type for this user, with the desktop (see
// platform/desktop_association.h) and in the registry store under
// HKEY_CLASSES_ROOT, where the 設定 function and 削除 find it.
#include "commands/files_common.h"
#include "engine/vks.h"
#include "platform/desktop_association.h"
#include "platform/registry_store.h"

namespace vks {
namespace {

// These subkeys are appended to the file type's name, giving for example
// TXTFile\shell\open\command.
const QString kCommandKey = QStringLiteral("\\shell\\open\\command");
const QString kIconKey = QStringLiteral("\\DefaultIcon");

// Both association paths report through this one message, numbered 999, with the extension.
void reportAssociationFailure(VKS& e, const QString& extension, const QString& reason) {
    e.reportError(QStringLiteral("%1"), Icon::Error,
                  QStringLiteral("「%1」の関連づけを変更できません。\r\n%2").arg(extension, reason), extension, 999);
}

void commandAssociate(Call& c) {
    VKS& e = c.engine;
    if (!e.gate()) return;
    QString descriptionSlot = QStringLiteral("として"), iconSlot = QStringLiteral("で");
    extractArgs(c.statement, {&descriptionSlot, &iconSlot});
    const QString extensionText = c.statement.arg1;
    const QString commandText = c.statement.arg2;
    QString extension = e.evalArg(extensionText);
    while (extension.startsWith(u'.')) extension.remove(0, 1);
    const QString command = e.evalArg(commandText);
    const QString description = e.evalArg(descriptionSlot);
    QString icon = e.evalArg(iconSlot);
    // Without an icon argument the command's own text is used as the icon.
    if (icon.isEmpty()) icon = command;
    // An extension with a slash would name a key path, so it is refused before anything is
    // written.
    if (extension.isEmpty() || extension.contains(u'\\') || extension.contains(u'/')) {
        reportAssociationFailure(e, extension, QStringLiteral("拡張子が正しくありません。"));
        return;
    }

    RegistryStore store;
    QString reason;
    const QString extensionKey = u'.' + extension;
    // An existing type name is reused, so only its description, command and icon are rewritten.
    QString type = store.readText(RegistryRoot::ClassesRoot, extensionKey, QString()).value_or(QString());
    bool ok = true;
    if (type.isEmpty()) {
        // A new type is named from the extension: txt becomes TXTFile.
        type = extension.toUpper() + QStringLiteral("File");
        ok = store.writeText(RegistryRoot::ClassesRoot, extensionKey, QString(), type, &reason);
    }
    // The writes stop at the first failure, and that write's reason is reported.
    ok = ok && store.writeText(RegistryRoot::ClassesRoot, type, QString(), description, &reason) &&
         store.writeText(RegistryRoot::ClassesRoot, type + kCommandKey, QString(), command, &reason) &&
         store.writeText(RegistryRoot::ClassesRoot, type + kIconKey, QString(), icon, &reason);
    // The desktop is told only after every registry write succeeded.
    ok = ok && registerFileType({extension, command, description, icon}, &reason);
    if (!ok) reportAssociationFailure(e, extension, reason);
}
VKS_COMMAND(304, commandAssociate);

}  // namespace

void removeFileTypeRegistration(VKS& e, const QString& extensionText) {
    QString extension = extensionText;
    while (extension.startsWith(u'.')) extension.remove(0, 1);
    // An empty extension does nothing and reports nothing.
    if (extension.isEmpty()) return;
    RegistryStore store;
    QString reason;
    const QString type = store.readText(RegistryRoot::ClassesRoot, u'.' + extension, QString()).value_or(QString());
    bool ok = true;
    // Only the type key is deleted, and only when the extension names one that exists.
    if (!type.isEmpty() && store.keyExists(RegistryRoot::ClassesRoot, type))
        ok = store.deleteKey(RegistryRoot::ClassesRoot, type, &reason);
    // Desktop unregistration is placed first so it runs even when the registry delete failed.
    ok = unregisterFileType(extension, &reason) && ok;
    if (!ok) reportAssociationFailure(e, extension, reason);
}

}  // namespace vks
