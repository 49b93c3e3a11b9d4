// Where a value is cut for concatenation.
#pragma once
#include <QStringView>

namespace vks {

// 1-based position of the "＆" at which a value is joined from two parts: the
// first one outside brackets that is not part of the property word
// "ドラッグ＆ドロップ" written after "の" (ボタン1のドラッグ＆ドロップ); 0 when none.
qsizetype findConcatMark(QStringView text);

}  // namespace vks
