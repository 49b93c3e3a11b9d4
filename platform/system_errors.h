// The system's description of an error, in Japanese, for reports that say why
// a file could not be written, copied or started.
#pragma once
#include <QString>

namespace vks {

// The description of an errno value ("アクセスが拒否されました。" for EACCES ...).
QString errnoDescription(int errnoValue);

}  // namespace vks
