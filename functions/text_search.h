// Searching text for a short piece (a line break, a separator, a word): the
// piece's first character is found with the library's vector search and the
// rest compared there. Many false starts hand the search to the library's own
// string search, so no text makes it slow.
#pragma once
#include <QString>
#include <QStringView>
#include <QtCore/qstringalgorithms.h>
#include <algorithm>

namespace vks {

// As QStringView::indexOf(sought, from), case sensitive.
inline qsizetype findText(QStringView text, QStringView sought, qsizetype from = 0) {
    if (sought.isEmpty() || from < 0) return text.indexOf(sought, from);
    const qsizetype last = text.size() - sought.size();  // the last place it can start
    if (from > last) return -1;
    const char16_t* t = text.utf16();
    const char16_t* s = sought.utf16();
    const qsizetype rest = sought.size() - 1;
    for (int misses = 0;; ++misses) {
        // Only places up to `last` can begin it.
        const char16_t* hit = QtPrivate::qustrchr(QStringView(t + from, last + 1 - from), s[0]);
        const qsizetype at = hit - t;
        if (at > last) return -1;
        if (std::equal(s + 1, s + 1 + rest, t + at + 1)) return at;
        if (misses == 16) return text.indexOf(sought, at + 1);
        from = at + 1;
        if (from > last) return -1;
    }
}

// The places of sought that do not overlap.
inline qsizetype countText(QStringView text, QStringView sought) {
    if (sought.isEmpty()) return text.count(sought);
    qsizetype n = 0;
    for (qsizetype at = findText(text, sought); at >= 0; at = findText(text, sought, at + sought.size())) ++n;
    return n;
}

// Character-code order (UTF-16 units, a text before any longer text it begins),
// as QStringView::compare with case: negative, 0 or positive. Quicker for the
// short keys of a sort.
inline int compareCodes(QStringView a, QStringView b) {
    const qsizetype n = a.size() < b.size() ? a.size() : b.size();
    const char16_t* p = a.utf16();
    const char16_t* q = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// A whole number written as QString::number writes it.
inline QString wholeText(qint64 value) {
    char16_t buf[24];
    char16_t* end = buf + 24;
    char16_t* p = end;
    quint64 v = value < 0 ? 0 - quint64(value) : quint64(value);
    do {
        *--p = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v);
    if (value < 0) *--p = u'-';
    return QString(reinterpret_cast<const QChar*>(p), end - p);
}

}  // namespace vks
