#include "language/concat_mark.h"

#include <array>
#include <vector>

namespace vks {

namespace {

// The pairs that hide a "＆": （）, () and 「」.
constexpr std::array<std::pair<char16_t, char16_t>, 3> kPairs{{{u'（', u'）'}, {u'(', u')'}, {u'「', u'」'}}};

}  // namespace

QStringList splitConcatParts(QStringView text) {
    static constexpr QStringView kWordBefore = u"のドラッグ";
    static constexpr QStringView kWordAfter = u"ドロップ";
    const qsizetype n = text.size();
    if (!text.contains(u'＆')) return {};
    // How many open and close characters of each pair lie before each position.
    std::array<std::vector<int>, kPairs.size()> opens, closes;
    for (size_t p = 0; p < kPairs.size(); ++p) {
        opens[p].assign(size_t(n) + 1, 0);
        closes[p].assign(size_t(n) + 1, 0);
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = text[i].unicode();
            opens[p][size_t(i) + 1] = opens[p][size_t(i)] + (c == kPairs[p].first);
            closes[p][size_t(i) + 1] = closes[p][size_t(i)] + (c == kPairs[p].second);
        }
    }
    QStringList parts;
    qsizetype start = 0;     // where the rest begins
    qsizetype amp = text.indexOf(u'＆');
    while (amp >= 0) {
        // A pair counts in the rest when the rest holds as many of its open as close
        // characters, and some; a mark is hidden when such a pair is open before it.
        bool hidden = false;
        for (size_t p = 0; p < kPairs.size() && !hidden; ++p) {
            const int o = opens[p][size_t(n)] - opens[p][size_t(start)];
            const int c = closes[p][size_t(n)] - closes[p][size_t(start)];
            if (o == 0 || o != c) continue;
            hidden = opens[p][size_t(amp)] - opens[p][size_t(start)] != closes[p][size_t(amp)] - closes[p][size_t(start)];
        }
        const bool inWord =
            text.mid(start, amp - start).endsWith(kWordBefore) && text.mid(amp + 1).startsWith(kWordAfter);
        if (!hidden && !inWord) {
            parts.append(text.mid(start, amp - start).toString());
            start = amp + 1;
        }
        amp = text.indexOf(u'＆', amp + 1);
    }
    if (parts.isEmpty()) return {};
    parts.append(text.mid(start).toString());
    return parts;
}

}  // namespace vks
