// Text files in a chosen encoding, as commands and functions read and write them.
#pragma once
#include <QString>
#include <optional>

#include "platform/text_codec.h"

namespace vks {

class VKS;

// The file's text in the encoding, line breaks as CR LF (EUC-JP and ISO-2022-JP
// stop at a NUL byte). On failure the answer is nothing, after a report with the
// path (warning icon): a missing file message 204 for EUC-JP and 201 for the
// others; any other failure (a folder, no permission) message 210.
std::optional<QString> readEncodedFile(VKS& e, const QString& path, TextEncoding encoding);

enum class WriteFailure {
    None,
    BadName,  // no file name, or an unmapped drive
    Other,    // the system refused, a missing folder among others (reason given)
};

// Replaces the file with the text in the encoding, exactly as the text is (no
// line break added). The old file stays intact when writing fails. Makes no
// report: the caller names the failure (a bad name, or the reason).
WriteFailure writeEncodedFile(const QString& text, TextEncoding encoding, const QString& path,
                              QString* reason = nullptr);
// The same for bytes already encoded.
WriteFailure writeFileBytes(const QByteArray& bytes, const QString& path, QString* reason = nullptr);

}  // namespace vks
