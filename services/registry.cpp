/*
 * Gives scripts the registry through RegistryStore. registryRoot maps a root name and reports
 * message 32 for an unknown name. regRead and regWrite pass the engine's gate first; then
 * RegistryRoot::None gives the default or false without touching the store.
 */
#include "services/registry.h"

#include "engine/vks.h"
#include "language/text_helpers.h"

namespace vks {

RegistryRoot registryRoot(VKS& e, const QString& name) {
    const RegistryRoot root = registryRootByName(name);
    if (root == RegistryRoot::None) e.reportError(32, Icon::Error, name);
    return root;
}

QString regRead(VKS& e, RegistryRoot root, const QString& keyPath, const QString& name, bool noConfirm,
                const QString& defaultValue) {
    // A refusal yields empty text, not defaultValue; with noConfirm the gate is skipped.
    if (!noConfirm && !e.gate()) return QString();
    if (root == RegistryRoot::None) return defaultValue;
    const std::optional<QString> text = RegistryStore().readText(root, keyPath, name);
    return text ? cutAtNul(*text) : defaultValue;
}

bool regWrite(VKS& e, RegistryRoot root, const QString& keyPath, const QString& name, const QString& text) {
    if (!e.gate()) return false;
    if (root == RegistryRoot::None) return false;
    return RegistryStore().writeText(root, keyPath, name, text);
}

}  // namespace vks
