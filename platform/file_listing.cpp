/*
 * Matches file names against script wildcard patterns and lists folders for scripts. nameMatches
 * folds case on both sides and handles the "*", "*.*" and trailing-dot forms itself. It passes
 * every other pattern to globMatch, a backtracking matcher that calls setMatches for bracket sets
 * in listing mode. folderEntries reads one folder and sorts it by case-folded name. walkFolders
 * runs folderEntries over a whole tree with an explicit stack, recording each opened folder's
 * device and inode so that no folder is listed twice.
 */
#include "platform/file_listing.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace vks {
namespace {

// One set "[...]" at pattern position p (just after "["); *end is set past "]".
bool setMatches(const QString& p, qsizetype i, QChar c, qsizetype* end) {
    // A leading "!" inverts the set, because the result is hit != negate; "[!a]" therefore
    // succeeds for every character except "a".
    bool negate = false;
    if (i < p.size() && p[i] == u'!') {
        negate = true;
        ++i;
    }
    bool hit = false;
    bool first = true;
    // first lets a "]" directly after "[" or "[!" count as a member instead of closing the set, so
    // "[]a]" holds "]" and "a".
    while (i < p.size() && (p[i] != u']' || first)) {
        first = false;
        QChar lo = p[i];
        // A range needs a character after "-" that is not "]", so "[a-]" holds "a" and "-" as
        // single members. Bounds compare as UTF-16 code units: "[a-c]" against "b" checks "a" <=
        // "b" <= "c" and hits.
        if (i + 2 < p.size() && p[i + 1] == u'-' && p[i + 2] != u']') {
            const QChar hi = p[i + 2];
            if (c >= lo && c <= hi) hit = true;
            i += 3;
        } else {
            if (c == lo) hit = true;
            ++i;
        }
    }
    if (i >= p.size()) return false;  // no closing "]": the pattern matches nothing
    *end = i + 1;
    return hit != negate;
}

// starP and starS remember the pattern position just after the last "*" and the name position
// where it was tried. On a mismatch the star takes one more character and matching resumes from
// there. For example, "a*c" against "abbc" lets the star take "", then "b", then "bb" until "c"
// lines up. A mismatch with no earlier star fails at once.
bool globMatch(const QString& p, const QString& s, bool listing) {
    qsizetype pi = 0, si = 0, starP = -1, starS = 0;
    while (si < s.size()) {
        if (pi < p.size()) {
            const QChar pc = p[pi];
            if (pc == u'*') {
                starP = ++pi;
                starS = si;
                continue;
            }
            // next is where the pattern resumes after this character; setMatches moves it past the
            // closing "]".
            qsizetype next = pi + 1;
            bool ok = false;
            if (pc == u'?') ok = true;
            else if (listing && pc == u'#') ok = s[si].isDigit();
            else if (listing && pc == u'[') ok = setMatches(p, pi + 1, s[si], &next);
            else ok = pc == s[si];
            if (ok) {
                pi = next;
                ++si;
                continue;
            }
        }
        if (starP < 0) return false;
        pi = starP;
        si = ++starS;
    }
    while (pi < p.size() && p[pi] == u'*') ++pi;
    return pi == p.size();
}

}  // namespace

// Only "*" and "?" count here; "#" and "[" do not, even though listing patterns give them a
// meaning.
bool hasWildcard(const QString& text) { return text.contains(u'*') || text.contains(u'?'); }

bool nameMatches(const QString& pattern, const QString& name, bool listing) {
    const QString p = pattern.toCaseFolded();
    const QString s = name.toCaseFolded();
    if (p == u"*" || p == u"*.*") return true;
    // For a name without a dot, "x.*" also matches plain "x": "re*.*" against "readme" tries "re*"
    // and succeeds. A pattern ending in one "." is matched without that dot, so "read." matches
    // "read". The else branch makes such a pattern fail on every name that has a dot, such as
    // "read.me".
    if (!s.contains(u'.')) {
        if (p.endsWith(QStringLiteral(".*")) && globMatch(p.chopped(2), s, listing)) return true;
        if (p.endsWith(u'.') && p.size() > 1 && !p.endsWith(QStringLiteral(".."))) return globMatch(p.chopped(1), s, listing);
    } else if (p.endsWith(u'.') && p.size() > 1 && !p.endsWith(QStringLiteral(".."))) {
        return false;
    }
    return globMatch(p, s, listing);
}

bool folderEntries(const QString& nativeFolder, QList<FolderEntry>* entries) {
    entries->clear();
    // An empty folder name means the current folder.
    QDir dir(nativeFolder.isEmpty() ? QStringLiteral(".") : nativeFolder);
    if (!dir.exists() || !dir.isReadable()) return false;
    const QFileInfoList infos =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& info : infos) entries->append({info.fileName(), info.isDir(), info.isSymLink()});
    // Names that fold to the same text fall back to a case-sensitive compare, so the order is
    // total and repeatable; for example, "B" sorts before "b".
    std::sort(entries->begin(), entries->end(), [](const FolderEntry& a, const FolderEntry& b) {
        const int c = QString::compare(a.name.toCaseFolded(), b.name.toCaseFolded(), Qt::CaseSensitive);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return true;
}

void walkFolders(const QString& nativeFolder,
                 const std::function<void(const QString&, const QList<FolderEntry>&)>& visit,
                 const std::function<bool(const QString&)>& enter) {
    // Relative paths are appended directly to base, so it must end in "/"; an empty start becomes
    // "./".
    QString base = nativeFolder.isEmpty() ? QStringLiteral("./") : nativeFolder;
    if (!base.endsWith(u'/')) base += u'/';
    QSet<QPair<quint64, quint64>> seen;  // device and inode of each folder entered
    // stat follows links, so the key is the folder actually reached. A folder already seen, or one
    // that cannot be stat'ed, is skipped. Off Unix every folder counts as new.
    auto firstVisit = [&seen](const QString& path) {
#ifdef Q_OS_UNIX
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
        const QPair<quint64, quint64> id(quint64(st.st_dev), quint64(st.st_ino));
        if (seen.contains(id)) return false;
        seen.insert(id);
#else
        Q_UNUSED(path);
#endif
        return true;
    };
    // The empty relative path stands for the start folder itself.
    std::vector<QString> pending{QString()};  // relative folders, the next on top
    while (!pending.empty()) {
        const QString relative = pending.back();
        pending.pop_back();
        const QString path = base + relative;
        if (!firstVisit(path)) continue;
        QList<FolderEntry> entries;
        if (!folderEntries(path, &entries)) continue;
        visit(relative, entries);
        // Children are pushed in reverse so the first entry ends up on top of the stack and is
        // walked first. This gives depth-first order that follows the sorted listing.
        for (qsizetype i = entries.size() - 1; i >= 0; --i) {
            const FolderEntry& en = entries[i];
            // Links are skipped even when isFolder is set, so they appear in the listing but are
            // never followed. enter is asked with the native path of the sub-folder.
            if (!en.isFolder || en.isSymLink) continue;
            if (enter && !enter(path + en.name)) continue;
            pending.push_back(relative + en.name + u'/');
        }
    }
}

}  // namespace vks
