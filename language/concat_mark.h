// Where a value is cut for concatenation.
#pragma once
#include <QStringList>
#include <QStringView>

namespace vks {

// The parts a value is joined from, in order: the text is cut at the first "＆"
// outside brackets that is not part of the property word "ドラッグ＆ドロップ"
// written after "の" (ボタン1のドラッグ＆ドロップ), and the rest is cut again the
// same way, its brackets counted in the rest alone. Empty when there is no such
// mark. Linear in the length of the text, however many parts it has.
QStringList splitConcatParts(QStringView text);

}  // namespace vks
