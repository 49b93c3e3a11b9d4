#include "language/concat_mark.h"

#include "language/brackets.h"

namespace vks {

qsizetype findConcatMark(QStringView text) {
    static constexpr QStringView kWordBefore = u"のドラッグ";
    static constexpr QStringView kWordAfter = u"ドロップ";
    for (qsizetype amp = findFirstOutside(text, u"＆", kConcatBrackets); amp > 0;
         amp = findFirstOutside(text, u"＆", kConcatBrackets, amp)) {
        const bool inWord = text.left(amp - 1).endsWith(kWordBefore) && text.mid(amp).startsWith(kWordAfter);
        if (!inWord) return amp;
    }
    return 0;
}

}  // namespace vks
