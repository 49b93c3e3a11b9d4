// The registry as scripts reach it: root names, reading and writing text
// values through the security gate. The values live in this user's own store.
#pragma once
#include <QString>

#include "platform/registry_store.h"

namespace vks {

class VKS;

// The root of that name ("HKEY_CURRENT_USER" ...); any other name reports
// message 32 with the name and gives RegistryRoot::None.
RegistryRoot registryRoot(VKS& e, const QString& name);

// A text value up to its first NUL. Unless noConfirm is set or the run is
// trusted, the security gate is asked first; when it refuses the answer is
// empty text. A missing key or value, or a value that is no text, gives the default.
QString regRead(VKS& e, RegistryRoot root, const QString& keyPath, const QString& name, bool noConfirm,
                const QString& defaultValue);

// Sets a text value, creating the key; passes the security gate first. Yes when set.
bool regWrite(VKS& e, RegistryRoot root, const QString& keyPath, const QString& name, const QString& text);

}  // namespace vks
