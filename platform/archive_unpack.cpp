// Unpacking archives safely (see archive_files.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>

#include "platform/archive_api.h"
#include "platform/archive_files.h"
#include "platform/system_errors.h"
#include "platform/text_codec.h"

namespace vks {
namespace {

// The name of an entry as a safe path below the target ("a/b/c"), or empty
// text when it is absolute, climbs out with "..", or names nothing.
QString safeRelativeName(QString name) {
    // Backslashes count as separators too, so "a\..\b" is caught like "a/../b".
    name.replace(u'\\', u'/');
    if (name.startsWith(u'/')) return QString();
    // e.g. "C:/x" or "C:x" is refused as a drive path though it has no leading slash.
    if (name.size() >= 2 && name[1] == u':') return QString();  // a drive
    QStringList kept;
    // Empty and "." parts drop out, so "./a//b/" gives "a/b"; any ".." part refuses the whole
    // name, even "a/../b", which would stay inside.
    for (const QString& part : name.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".") continue;
        if (part == u"..") return QString();
        kept.append(part);
    }
    return kept.join(u'/');
}

QByteArray nativeBytes(const QString& path) { return QFile::encodeName(path); }

enum class PathState { Missing, Folder, File, Link, Other };

// lstat reports a link as Link, not as what it points to; makeFolders and placeFor rely on this to
// make nothing through a link.
PathState stateOf(const QString& path) {
    struct stat st;
    if (::lstat(nativeBytes(path).constData(), &st) != 0) return PathState::Missing;
    if (S_ISLNK(st.st_mode)) return PathState::Link;
    if (S_ISDIR(st.st_mode)) return PathState::Folder;
    if (S_ISREG(st.st_mode)) return PathState::File;
    return PathState::Other;
}

// Reads one archive for unpackArchive: run turns each entry's name into a relative path and hands
// it to makeFolders, writeFile, makeLink or makeHardLink. These return false only for a failure
// that ends the run; an entry left out goes through refuse and they return true, so the next
// entries are still tried. total_ counts bytes written so far, for the limits.
class Unpacker {
public:
    Unpacker(const ArchiveApi& api, const UnpackLimits& limits, const KeepGoing& keepGoing, WorkProgress* progress)
        : A(api), limits_(limits), keepGoing_(keepGoing), progress_(progress ? progress : &ownProgress_) {}

    UnpackResult run(const QString& archivePath, const QString& folder);

private:
    bool makeFolders(const QString& relative);
    enum class Place { Ready, Refused, Failed };
    // Makes the folders an entry lies in and clears its place (an old file or
    // link, never a folder); *path is then the entry's native path.
    Place placeFor(const QString& relative, QString* path, bool replaceOld);
    bool writeFile(struct archive* a, struct archive_entry* entry, const QString& relative);
    bool makeLink(struct archive_entry* entry, const QString& relative);
    bool makeHardLink(const QString& target, const QString& relative);
    bool stopped() {
        // Index -1 gives the bytes read from the archive file itself, matching the total taken
        // from the archive's size.
        if (reading_) progress_->done = A.archive_filter_bytes(reading_, -1);
        if (keepGoing_ && !keepGoing_()) {
            fail(QStringLiteral("中止しました"));
            return true;
        }
        return false;
    }
    void fail(const QString& why) {
        if (result_.error.isEmpty()) result_.error = why;
    }
    void refuse(const QString& name, const QString& why) { result_.refused.append(name + QStringLiteral("（") + why + u'）'); }

    const ArchiveApi& A;
    const UnpackLimits& limits_;
    const KeepGoing& keepGoing_;
    WorkProgress ownProgress_;
    WorkProgress* progress_;
    struct archive* reading_ = nullptr;  // the archive being read, for progress
    QString root_;  // the target folder, absolute, without a final "/"
    qint64 total_ = 0;
    UnpackResult result_;
};

UnpackResult Unpacker::run(const QString& archivePath, const QString& folder) {
    // The archive must be a regular file; a link to one is reported as not found.
    if (stateOf(archivePath) != PathState::File) {
        fail(QStringLiteral("「%1」が見つかりません").arg(archivePath));
        return result_;
    }
    // root_ is absolute and clean, so every entry's path is root_ + "/" + its relative name.
    root_ = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(root_) || stateOf(root_) == PathState::File) {
        fail(QStringLiteral("フォルダ「%1」を作れません").arg(folder));
        return result_;
    }
    struct archive* a = A.archive_read_new();
    A.archive_read_support_filter_all(a);
    A.archive_read_support_format_all(a);
    // Names without a character set of their own are the Japanese ANSI code page.
    A.archive_read_set_format_option(a, "zip", "hdrcharset", "CP932");
    A.archive_read_set_format_option(a, "lha", "hdrcharset", "CP932");
    if (A.archive_read_open_filename(a, nativeBytes(archivePath).constData(), 1 << 16) != ARCHIVE_OK) {
        fail(QString::fromUtf8(A.archive_error_string(a)));
        A.archive_read_free(a);
        return result_;
    }
    progress_->done = 0;
    progress_->total = QFileInfo(archivePath).size();
    reading_ = a;
    qint64 entries = 0;
    for (;;) {
        struct archive_entry* entry = nullptr;
        const int r = A.archive_read_next_header(a, &entry);
        if (r == ARCHIVE_EOF) break;
        if (r < ARCHIVE_WARN) {
            fail(QString::fromUtf8(A.archive_error_string(a)));
            break;
        }
        // Every header counts, refused and skipped ones too; with the default limit the 1000001st
        // header ends the run.
        if (++entries > limits_.maxEntries) {
            fail(QStringLiteral("項目が多すぎます（%1個まで）").arg(limits_.maxEntries));
            break;
        }
        const char* utf8 = A.archive_entry_pathname_utf8(entry);
        // Without a UTF-8 name the raw bytes are decoded as CP932.
        const QString name = utf8 ? QString::fromUtf8(utf8) : decodeCp932(QByteArray(A.archive_entry_pathname(entry)));
        const QString relative = safeRelativeName(name);
        // "." and "./" name the target itself and are skipped silently; any other name
        // safeRelativeName rejects is refused.
        if (relative.isEmpty()) {
            if (!name.isEmpty() && name != u"." && name != u"./") refuse(name, QStringLiteral("対象のフォルダの外を指す名前"));
            continue;
        }
        const char* hardlink = A.archive_entry_hardlink_utf8(entry);
        bool done = true;
        // A hard-link entry refers to an earlier entry and goes to makeHardLink whatever its file
        // type says.
        if (hardlink && *hardlink) {
            done = makeHardLink(QString::fromUtf8(hardlink), relative);
        } else {
            switch (A.archive_entry_filetype(entry)) {
            case AE_IFDIR: done = makeFolders(relative); break;
            case AE_IFREG: done = writeFile(a, entry, relative); break;
            case AE_IFLNK: done = makeLink(entry, relative); break;
            default: refuse(name, QStringLiteral("装置などの特別なファイル")); break;
            }
        }
        // A false from a handler has already recorded its error; stopped also refreshes progress
        // after each entry.
        if (!done || stopped()) break;
    }
    reading_ = nullptr;
    A.archive_read_free(a);
    // ok needs no error and no refused name; refused names then become the error text, at most 10,
    // plus a line with the count of the rest (13 refused show 10 names and 3 more).
    result_.ok = result_.error.isEmpty() && result_.refused.isEmpty();
    if (result_.error.isEmpty() && !result_.refused.isEmpty()) {
        QStringList shown = result_.refused.mid(0, 10);
        if (result_.refused.size() > 10) shown.append(QStringLiteral("ほか%1個").arg(result_.refused.size() - 10));
        result_.error = QStringLiteral("安全のため展開しなかった項目があります：\r\n") + shown.join(QStringLiteral("\r\n"));
    }
    return result_;
}

// Makes the folders of a relative path below the target; false when a part
// is a link or a file (nothing is ever made through a link).
bool Unpacker::makeFolders(const QString& relative) {
    // Parts are checked and made one by one from the target down, so a link or file placed by an
    // earlier entry is met before anything is made past it.
    QString path = root_;
    for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + part;
        switch (stateOf(path)) {
        case PathState::Folder: continue;
        case PathState::Missing:
            // EEXIST is accepted for a folder that appeared between the check and mkdir.
            if (::mkdir(nativeBytes(path).constData(), 0777) == 0 || errno == EEXIST) continue;
            fail(QStringLiteral("フォルダ「%1」を作れません（%2）").arg(path, errnoDescription(errno)));
            return false;
        default:
            refuse(relative, QStringLiteral("途中がリンクかファイル"));
            // Callers tell this case apart by comparing the refused count before and after.
            return true;  // the next entries may still be fine
        }
    }
    return true;
}

Unpacker::Place Unpacker::placeFor(const QString& relative, QString* path, bool replaceOld) {
    const int refusedBefore = int(result_.refused.size());
    const qsizetype slash = relative.lastIndexOf(u'/');
    if (slash >= 0 && !makeFolders(relative.left(slash))) return Place::Failed;
    if (result_.refused.size() != refusedBefore) return Place::Refused;
    *path = root_ + u'/' + relative;
    const PathState state = stateOf(*path);
    // An existing folder or special file at the name is never removed.
    if (state == PathState::Folder || state == PathState::Other) {
        refuse(relative, QStringLiteral("同じ名前のフォルダがあります"));
        return Place::Refused;
    }
    // Only links ask for this, since symlink() and link() fail on an existing name; writeFile
    // keeps the old file and replaces it by rename.
    if (replaceOld && state != PathState::Missing) ::unlink(nativeBytes(*path).constData());
    return Place::Ready;
}

bool Unpacker::writeFile(struct archive* a, struct archive_entry* entry, const QString& relative) {
    QString path;
    // The old file stays until the new one is whole.
    const Place place = placeFor(relative, &path, false);
    if (place != Place::Ready) return place == Place::Refused;
    // In the entry's own folder, so the final rename stays on one file system; on any early return
    // the QTemporaryFile deletes the partial file.
    QTemporaryFile temp(QFileInfo(path).path() + QStringLiteral("/.vakusu-unpack-XXXXXX"));
    if (!temp.open()) {
        fail(QStringLiteral("「%1」を書けません（%2）").arg(path, temp.errorString()));
        return false;
    }
    for (;;) {
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int r = A.archive_read_data_block(a, &block, &size, &offset);
        if (r == ARCHIVE_EOF) break;
        if (r < ARCHIVE_WARN) {
            fail(QStringLiteral("「%1」：%2").arg(relative, QString::fromUtf8(A.archive_error_string(a))));
            return false;
        }
        // total_ runs over all files of the archive, not this one alone.
        total_ += qint64(size);
        if (total_ > limits_.maxTotalBytes) {
            fail(QStringLiteral("展開後の大きさが上限（%1 MB）を超えるため中止しました").arg(limits_.maxTotalBytes >> 20));
            return false;
        }
        // At least 1, so the division never divides by zero. e.g. 40 MiB written (above the 32 MiB
        // floor) after 64 KiB read gives 640, above 500, and unpacking stops.
        const qint64 read = qMax<qint64>(1, A.archive_filter_bytes(a, -1));
        if (total_ > limits_.ratioFloorBytes && total_ / read > limits_.maxRatio) {
            fail(QStringLiteral("圧縮率が異常に高い（%1倍を超える）ため中止しました").arg(limits_.maxRatio));
            return false;
        }
        // Blocks may skip ahead (sparse entries); seeking leaves the skipped range unwritten.
        if ((offset != temp.pos() && !temp.seek(offset)) ||
            temp.write(static_cast<const char*>(block), qint64(size)) != qint64(size)) {
            fail(QStringLiteral("「%1」を書けません（%2）").arg(path, temp.errorString()));
            return false;
        }
        if (stopped()) return false;
    }
    // Extends the file to the header's size when trailing holes were never written.
    if (A.archive_entry_size(entry) > temp.size() && !temp.resize(A.archive_entry_size(entry))) {
        fail(QStringLiteral("「%1」を書けません（%2）").arg(path, temp.errorString()));
        return false;
    }
    if (!temp.flush()) {
        fail(QStringLiteral("「%1」を書けません（%2）").arg(path, temp.errorString()));
        return false;
    }
    const mode_t perm = A.archive_entry_perm(entry);
    // Qt permission flags: rwxr-xr-x when the entry has the owner execute bit (0100), else
    // rw-r--r--; no other bits are carried over.
    temp.setPermissions((perm & 0100) ? QFileDevice::Permissions(0x7755) : QFileDevice::Permissions(0x6644));
    const time_t mtime = A.archive_entry_mtime(entry);
    // A time of 0 or less leaves the time of writing.
    if (mtime > 0) temp.setFileTime(QDateTime::fromSecsSinceEpoch(mtime), QFileDevice::FileModificationTime);
    // Replaces an old file of the same name in one step, so a half-written file never appears
    // under the final name.
    if (::rename(nativeBytes(temp.fileName()).constData(), nativeBytes(path).constData()) != 0) {
        fail(QStringLiteral("「%1」を書けません（%2）").arg(path, errnoDescription(errno)));
        return false;
    }
    // The temporary name is gone after the rename; this keeps the destructor from removing
    // anything.
    temp.setAutoRemove(false);
    ++result_.written;
    return true;
}

// A symbolic link is made only when what it points to lies inside the target.
bool Unpacker::makeLink(struct archive_entry* entry, const QString& relative) {
    const char* target = A.archive_entry_symlink_utf8(entry);
    const QString to = target ? QString::fromUtf8(target) : QString();
    const qsizetype slash = relative.lastIndexOf(u'/');
    const QString from = slash < 0 ? QString() : relative.left(slash + 1);
    // The target is taken from the link's own folder and must stay inside: "a/b/l" pointing to
    // "../c" gives "a/c" and is made, while "../../../x" cleans to "../x" and is refused. Absolute
    // targets and ones with a backslash are refused too.
    if (to.isEmpty() || to.startsWith(u'/') || to.contains(u'\\') ||
        safeRelativeName(QDir::cleanPath(from + to)).isEmpty() || QDir::cleanPath(from + to).startsWith(u'.')) {
        refuse(relative, QStringLiteral("対象のフォルダの外を指すリンク"));
        return true;
    }
    QString path;
    // Folders are made and the name cleared only after the target check passed.
    const Place place = placeFor(relative, &path, true);
    if (place != Place::Ready) return place == Place::Refused;
    if (::symlink(nativeBytes(to).constData(), nativeBytes(path).constData()) != 0) {
        fail(QStringLiteral("「%1」を作れません（%2）").arg(path, errnoDescription(errno)));
        return false;
    }
    return true;
}

// A hard link to a file unpacked before, inside the target.
bool Unpacker::makeHardLink(const QString& target, const QString& relative) {
    // The source must already be a regular file in the target (a link there reads as Link and is
    // refused), so only files unpacked earlier can be linked.
    const QString source = safeRelativeName(target);
    if (source.isEmpty() || stateOf(root_ + u'/' + source) != PathState::File) {
        refuse(relative, QStringLiteral("対象のフォルダの外を指すリンク"));
        return true;
    }
    // Walking the source's parts again makes sure none of them is a link.
    const int refusedBefore = int(result_.refused.size());
    const qsizetype sourceSlash = source.lastIndexOf(u'/');
    // On an existing chain this makes nothing but refuses when a part has become a link; the
    // refused count below tells that case apart.
    if (sourceSlash >= 0 && !makeFolders(source.left(sourceSlash))) return false;
    if (result_.refused.size() != refusedBefore) return true;
    QString path;
    const Place place = placeFor(relative, &path, true);
    if (place != Place::Ready) return place == Place::Refused;
    // Both names lie under root_; a failing link() ends the run.
    if (::link(nativeBytes(root_ + u'/' + source).constData(), nativeBytes(path).constData()) != 0) {
        fail(QStringLiteral("「%1」を作れません（%2）").arg(path, errnoDescription(errno)));
        return false;
    }
    ++result_.written;
    return true;
}

}  // namespace

UnpackResult unpackArchive(const QString& archivePath, const QString& folder, const UnpackLimits& limits,
                           const KeepGoing& keepGoing, WorkProgress* progress) {
    const ArchiveApi& api = archiveApi();
    if (!api.loaded) {
        UnpackResult r;
        r.error = QStringLiteral("書庫のライブラリを読み込めません：") + api.error;
        return r;
    }
    Utf8NamesScope names;
    return Unpacker(api, limits, keepGoing, progress).run(archivePath, folder);
}

}  // namespace vks
