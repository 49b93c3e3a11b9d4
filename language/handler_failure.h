// A command or function whose handler fails (an exception escapes it) is
// reported as the line's error, as any other error, and the run goes on as the
// error setting says: never silence, never a crash.
#pragma once
#include <QString>
#include <exception>

namespace vks {

class VKS;

// Reports the failure `failure` of the handler of `verb`.
void reportHandlerFailure(VKS& e, const QString& verb, std::exception_ptr failure);

}  // namespace vks
