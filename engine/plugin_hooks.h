// The statement runner's door to plug-ins: a statement addressed to a plug-in
// object goes to it before the verb is looked up. Installed by the object model.
#pragma once
#include <QString>

namespace vks {

class VKS;

struct PluginHooks {
    // True when a plug-in took the statement (the engine's record holds its parse).
    static inline bool (*statement)(VKS&, const QString& text) = nullptr;
};

}  // namespace vks
