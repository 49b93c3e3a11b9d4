/*
 * Holds the shared write-failure messages and the comparison forms of option words and CSV names.
 */
#include "commands/files_common.h"

#include "engine/vks.h"
#include "language/text_width.h"
#include "platform/system_errors.h"

namespace vks {

void reportWriteFailure(VKS& e, WriteFailure failure, const QString& file, const QString& reason) {
    // WriteFailure values other than BadName and Other report nothing.
    if (failure == WriteFailure::BadName) e.reportError(202, Icon::Error, file);
    else if (failure == WriteFailure::Other) e.reportError(203, Icon::Error, file + QStringLiteral("\r\n") + reason);
}

void reportWriteFailure(VKS& e, const QString& file, int errnoValue) {
    reportWriteFailure(e, WriteFailure::Other, file, errnoDescription(errnoValue));
}

// The word is trimmed before it is made upper case and full width.
QString optionWord(const QString& word) { return fullWidthOf(upperCaseOf(word.trimmed())); }

bool isCsvName(const QString& path) { return path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive); }

}  // namespace vks
