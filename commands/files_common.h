// Pieces the file commands share: how a write failure is reported, and the
// form in which option words are compared.
#pragma once
#include <QString>

#include "services/encoded_files.h"

namespace vks {

class VKS;

// A bad name: message 202 with the file; anything else: message 203 with the
// file and the reason (error icon both).
void reportWriteFailure(VKS& e, WriteFailure failure, const QString& file, const QString& reason);
// A reason for message 203 from an errno value.
void reportWriteFailure(VKS& e, const QString& file, int errnoValue);

// An option word as the commands compare it: upper case and full width.
QString optionWord(const QString& word);

// Whether the script path ends with ".csv" in any case.
bool isCsvName(const QString& path);

// Removes the desktop registration and the registry record of a file type
// (削除 of "…の関連付け"); failures are reported.
void removeFileTypeRegistration(VKS& e, const QString& extension);
}  // namespace vks
