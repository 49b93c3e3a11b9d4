// Whether a file has the attributes a word of the attribute table names.
#pragma once
#include <QString>

namespace vks {

class VKS;

// Yes when the file at the script path has every attribute bit of the word
// (通常ファイル, 読み取り専用ファイル, 隠しファイル, システムファイル, フォルダ,
// アーカイブ, or "0"). An unknown word, a missing file (message 201) or
// another failure (message 210) is reported and gives no.
bool hasFileAttribute(VKS& e, const QString& path, const QString& word);

}  // namespace vks
