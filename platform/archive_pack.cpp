// Packing files into ZIP and TAR archives, and telling archive kinds apart.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

#include "platform/archive_api.h"
#include "platform/archive_files.h"
#include "platform/file_listing.h"
#include "platform/paths.h"

namespace vks {
namespace {

// Pairs a lower-case file-name ending with its kind; archiveKindOf and archiveExtensionWord both
// walk kKinds in order and take the first ending that matches.
struct KindName {
    const char16_t* suffix;
    ArchiveKind kind;
};

// Longer endings first.
constexpr KindName kKinds[] = {
    {u".tar.gz", ArchiveKind::TarGz}, {u".tar.bz2", ArchiveKind::TarBz2}, {u".tar.xz", ArchiveKind::TarXz},
    {u".tgz", ArchiveKind::TarGz},    {u".tbz2", ArchiveKind::TarBz2},    {u".tbz", ArchiveKind::TarBz2},
    {u".txz", ArchiveKind::TarXz},    {u".zip", ArchiveKind::Zip},        {u".tar", ArchiveKind::Tar},
    {u".lzh", ArchiveKind::Lzh},      {u".lha", ArchiveKind::Lzh},        {u".cab", ArchiveKind::Cab},
    {u".rar", ArchiveKind::Rar},      {u".gca", ArchiveKind::Gca},
};

// Turns a path into the bytes the POSIX calls below take, in the encoding QFile uses for local
// file names.
QByteArray nativeBytes(const QString& path) { return QFile::encodeName(path); }

// Absolute, and with "." and ".." parts and doubled separators removed, so two spellings of one
// path compare equal in the Gatherer's seen_ set and against exclude_.
QString absoluteClean(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// Collects PackItems for gatherPackItems. Each path is made absolute, named by its place below
// base_ and recorded in seen_, so sources that overlap (a folder and a file inside it, or two
// wildcards) add each path once; the archive being written is skipped.
class Gatherer {
public:
    // An empty base means the current folder.
    Gatherer(const QString& base, const QString& exclude, QList<PackItem>* items)
        : base_(QDir(absoluteClean(base.isEmpty() ? QStringLiteral(".") : base))),
          exclude_(absoluteClean(exclude)), items_(items) {}

    // A file, link or folder (with what it holds).
    void add(const QString& path) {
        const QString absolute = absoluteClean(path);
        if (absolute == exclude_ || seen_.contains(absolute)) return;
        seen_.insert(absolute);
        // e.g. base "/home/u" and path "/home/u/docs/a.txt" give "docs/a.txt"; a path outside the
        // base, such as "/tmp/x.txt" giving "../../tmp/x.txt", keeps only its file name "x.txt".
        QString name = base_.relativeFilePath(absolute);
        if (name.startsWith(QStringLiteral("../")) || name == u".." || QDir::isAbsolutePath(name))
            name = QFileInfo(absolute).fileName();
        const QFileInfo info(absolute);
        // A link to a folder is not walked: it falls to the else branch and is packed as a link by
        // addItem, which reads it with lstat.
        if (info.isDir() && !info.isSymLink()) {
            // The base folder itself (name ".") gets no entry of its own; what it holds is named
            // from the archive's top, e.g. "docs/" rather than "./docs/".
            if (name != u".") items_->append({absolute, name + u'/'});
            addContents(absolute + u'/', name == u"." ? QString() : name + u'/');
        } else {
            items_->append({absolute, name});
        }
    }

    // Everything below a folder, named with a prefix.
    void addContents(const QString& folder, const QString& prefix) {
        // The archive name is the prefix, the relative part the callback receives and the entry's
        // name; "/" is added only for real folders, so addItem and readers see a folder entry,
        // while a link to a folder stays a plain name.
        walkFolders(folder, [&](const QString& relative, const QList<FolderEntry>& entries) {
            for (const FolderEntry& en : entries) {
                const QString absolute = absoluteClean(folder + relative + en.name);
                if (absolute == exclude_ || seen_.contains(absolute)) continue;
                seen_.insert(absolute);
                const bool folderEntry = en.isFolder && !en.isSymLink;
                items_->append({absolute, prefix + relative + en.name + (folderEntry ? QStringLiteral("/") : QString())});
            }
        });
    }

private:
    QDir base_;
    QString exclude_;
    QList<PackItem>* items_;
    QSet<QString> seen_;
};

// ZIP gets its own format; every other kind is written as restricted pax TAR, with a gzip, bzip2
// or xz filter for the compressed kinds and none for plain Tar. False when the library rejects the
// format or filter.
bool setFormat(const ArchiveApi& A, struct archive* a, ArchiveKind kind) {
    if (kind == ArchiveKind::Zip) {
        if (A.archive_write_set_format_zip(a) != ARCHIVE_OK) return false;
        // Names are stored as UTF-8; the result of this option is not checked, so packing goes on
        // without it.
        A.archive_write_set_format_option(a, "zip", "hdrcharset", "UTF-8");
        return true;
    }
    if (A.archive_write_set_format_pax_restricted(a) != ARCHIVE_OK) return false;
    switch (kind) {
    case ArchiveKind::TarGz: return A.archive_write_add_filter_gzip(a) == ARCHIVE_OK;
    case ArchiveKind::TarBz2: return A.archive_write_add_filter_bzip2(a) == ARCHIVE_OK;
    case ArchiveKind::TarXz: return A.archive_write_add_filter_xz(a) == ARCHIVE_OK;
    default: return true;
    }
}

// Writes one archive for packArchive. run opens a temporary file beside the target, copies the old
// ZIP's kept entries, adds each item in order, and only then renames the temporary file over the
// target. a_ is the writing handle all steps share.
class Packer {
public:
    // Without a caller's progress, updates go to ownProgress_, so the code can always write
    // through progress_.
    Packer(const ArchiveApi& api, const KeepGoing& keepGoing, QString* error, WorkProgress* progress)
        : A(api), keepGoing_(keepGoing), error_(error), progress_(progress ? progress : &ownProgress_) {}

    bool run(ArchiveKind kind, const QString& archivePath, const QList<PackItem>& items) {
        const QFileInfo target(archivePath);
        // Made in the target's own folder so the final rename stays on one file system; the
        // library opens it again by name, hence the close.
        QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.vakusu-pack-XXXXXX"));
        if (!temp.open()) return fail(QStringLiteral("「%1」を書けません（%2）").arg(archivePath, temp.errorString()));
        temp.close();
        a_ = A.archive_write_new();
        bool ok = setFormat(A, a_, kind) &&
                  A.archive_write_open_filename(a_, nativeBytes(temp.fileName()).constData()) == ARCHIVE_OK;
        if (!ok) libraryFailure();
        QSet<QString> names;
        // The total counts only regular files about to be packed; entries kept from an old ZIP are
        // copied without showing in done or total.
        progress_->done = 0;
        progress_->total = 0;
        for (const PackItem& item : items) {
            names.insert(item.name);
            const QFileInfo info(item.source);
            if (info.isFile() && !info.isSymLink()) progress_->total += info.size();
        }
        // Old entries are copied before the new items, and names in `names` are left out there, so
        // a re-packed file appears once, with its new content.
        if (ok && kind == ArchiveKind::Zip && target.exists()) ok = keepOld(archivePath, names);
        for (qsizetype i = 0; ok && i < items.size(); ++i) ok = addItem(items[i]);
        if (ok && A.archive_write_close(a_) != ARCHIVE_OK) ok = libraryFailure();
        A.archive_write_free(a_);
        if (!ok) return false;
        // On any failure the QTemporaryFile removes the half-written file when it goes out of
        // scope, and an old archive stays as it was.
        return putArchiveInPlace(temp, archivePath, error_);
    }

private:
    // Keeps the first message, so a later failure does not hide the cause.
    bool fail(const QString& why) {
        if (error_->isEmpty()) *error_ = why;
        return false;
    }
    bool libraryFailure() { return fail(QString::fromUtf8(A.archive_error_string(a_))); }
    // An empty KeepGoing never stops the work.
    bool stopped() { return keepGoing_ && !keepGoing_(); }

    bool addItem(const PackItem& item) {
        struct stat st;
        const QByteArray source = nativeBytes(item.source);
        // lstat rather than stat, so a link is packed as the link itself and not what it points
        // to.
        if (::lstat(source.constData(), &st) != 0) return fail(QStringLiteral("「%1」が見つかりません").arg(item.source));
        struct archive_entry* entry = A.archive_entry_new();
        A.archive_entry_set_pathname_utf8(entry, item.name.toUtf8().constData());
        A.archive_entry_set_mtime(entry, st.st_mtime, 0);
        // Only the permission bits are kept; the file-type and set-id bits of st_mode are dropped.
        A.archive_entry_set_perm(entry, st.st_mode & 0777);
        QFile file(item.source);
        if (S_ISDIR(st.st_mode)) {
            A.archive_entry_set_filetype(entry, AE_IFDIR);
        } else if (S_ISLNK(st.st_mode)) {
            A.archive_entry_set_filetype(entry, AE_IFLNK);
            A.archive_entry_set_symlink_utf8(entry, QFile::decodeName(readLink(source)).toUtf8().constData());
        } else if (S_ISREG(st.st_mode)) {
            if (!file.open(QIODevice::ReadOnly)) {
                A.archive_entry_free(entry);
                return fail(QStringLiteral("「%1」を読めません（%2）").arg(item.source, file.errorString()));
            }
            A.archive_entry_set_filetype(entry, AE_IFREG);
            A.archive_entry_set_size(entry, st.st_size);
        } else {
            A.archive_entry_free(entry);
            // Returning true leaves such entries out without stopping the other items.
            return true;  // devices and pipes are not packed
        }
        const int r = A.archive_write_header(a_, entry);
        A.archive_entry_free(entry);
        // Warnings (ARCHIVE_WARN) are let through; only failed or fatal results stop packing.
        if (r < ARCHIVE_WARN) return libraryFailure();
        // Folders and links carry no data, but a stop request is still honoured after each one.
        if (!file.isOpen()) return !stopped() || fail(QStringLiteral("中止しました"));
        QByteArray buffer(1 << 16, Qt::Uninitialized);
        // Exactly the size lstat gave is copied, in 64 KiB pieces; a file that shrinks meanwhile
        // makes a read return 0 and fails.
        qint64 left = st.st_size;
        while (left > 0) {
            const qint64 n = file.read(buffer.data(), qMin<qint64>(left, buffer.size()));
            if (n <= 0) return fail(QStringLiteral("「%1」を読めません（%2）").arg(item.source, file.errorString()));
            if (A.archive_write_data(a_, buffer.constData(), size_t(n)) < 0) return libraryFailure();
            left -= n;
            progress_->done += n;
            if (stopped()) return fail(QStringLiteral("中止しました"));
        }
        return true;
    }

    // Reads the link's target text without following it; empty when readlink fails.
    static QByteArray readLink(const QByteArray& path) {
        QByteArray target(4096, Qt::Uninitialized);
        const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
        return n > 0 ? target.left(n) : QByteArray();
    }

    // Copies the entries of the old archive that are not written again.
    bool keepOld(const QString& archivePath, const QSet<QString>& replaced) {
        struct archive* in = A.archive_read_new();
        A.archive_read_support_filter_all(in);
        A.archive_read_support_format_all(in);
        // Old ZIP names without a UTF-8 flag are read as CP932, as the unpacking code reads them.
        A.archive_read_set_format_option(in, "zip", "hdrcharset", "CP932");
        bool ok = true;
        if (A.archive_read_open_filename(in, nativeBytes(archivePath).constData(), 1 << 16) != ARCHIVE_OK) {
            ok = fail(QString::fromUtf8(A.archive_error_string(in)));
        }
        struct archive_entry* entry = nullptr;
        while (ok) {
            const int r = A.archive_read_next_header(in, &entry);
            if (r == ARCHIVE_EOF) break;
            if (r < ARCHIVE_WARN) {
                ok = fail(QString::fromUtf8(A.archive_error_string(in)));
                break;
            }
            const char* utf8 = A.archive_entry_pathname_utf8(entry);
            // An entry whose name the library cannot give as UTF-8 is never matched, so it is
            // always kept.
            if (utf8 && replaced.contains(QString::fromUtf8(utf8))) continue;
            if (A.archive_write_header(a_, entry) < ARCHIVE_WARN) {
                ok = libraryFailure();
                break;
            }
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            int d;
            // Copies the entry's data block by block until the library reports anything but
            // ARCHIVE_OK; only a result below ARCHIVE_WARN counts as failure.
            while ((d = A.archive_read_data_block(in, &block, &size, &offset)) == ARCHIVE_OK) {
                if (A.archive_write_data(a_, block, size) < 0) {
                    ok = libraryFailure();
                    break;
                }
            }
            if (ok && d < ARCHIVE_WARN) ok = fail(QString::fromUtf8(A.archive_error_string(in)));
        }
        A.archive_read_free(in);
        return ok;
    }

    const ArchiveApi& A;
    const KeepGoing& keepGoing_;
    QString* error_;
    WorkProgress ownProgress_;
    WorkProgress* progress_;
    struct archive* a_ = nullptr;
};

}  // namespace

ArchiveKind archiveKindOf(const QString& path) {
    const QString lower = path.toLower();
    for (const KindName& k : kKinds) {
        // e.g. "Photos.Tar.GZ" is lowered to "photos.tar.gz" and matches ".tar.gz" (TarGz).
        if (lower.endsWith(QStringView(k.suffix))) return k.kind;
    }
    return ArchiveKind::Unknown;
}

QString archiveExtensionWord(const QString& path) {
    const QString lower = path.toLower();
    for (const KindName& k : kKinds) {
        // A known ending gives its own text without the dot ("x.tgz" gives "TGZ"); other names
        // fall to their last dot below, e.g. "x.7z" gives "7Z", and a name with no dot gives empty
        // text.
        if (lower.endsWith(QStringView(k.suffix))) return QStringView(k.suffix).mid(1).toString().toUpper();
    }
    const QString name = fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toUpper();
}

bool canPackKind(ArchiveKind kind) {
    switch (kind) {
    case ArchiveKind::Zip:
    case ArchiveKind::Tar:
    case ArchiveKind::TarGz:
    case ArchiveKind::TarBz2:
    case ArchiveKind::TarXz:
    case ArchiveKind::Cab:
    case ArchiveKind::Lzh: return true;
    default: return false;
    }
}

// Cuts the first path's folder parts down to the prefix each later path shares. e.g. "/a/b/c.txt"
// and "/a/d/e.txt" give ["", "a", "b"] and ["", "a", "d"], common ["", "a"], result "/a/"; "/x"
// and "/y" share only [""] and give "/". An empty list gives empty text.
QString commonFolder(const QStringList& nativePaths) {
    QStringList common;
    bool first = true;
    for (const QString& path : nativePaths) {
        const QString absolute = absoluteClean(path);
        QStringList parts = absolute.split(u'/');
        parts.removeLast();  // the name itself
        if (first) {
            common = parts;
            first = false;
            continue;
        }
        // Parts are compared as whole strings, so "/ab/x" and "/a/y" share "/" and not "/a".
        qsizetype n = 0;
        while (n < common.size() && n < parts.size() && common[n] == parts[n]) ++n;
        common = common.mid(0, n);
    }
    if (common.isEmpty()) return QString();
    return common.join(u'/') + u'/';
}

bool gatherPackItems(const QStringList& sources, const QString& base, const QString& exclude,
                     QList<PackItem>* items, QString* missing) {
    // Stops at the first source that cannot be found; items gathered before it stay in *items.
    Gatherer gather(base, exclude, items);
    for (const QString& source : sources) {
        const QString name = fileNameOf(source);
        if (name.isEmpty()) {  // a folder written with a final separator: what it holds
            if (!QFileInfo(source).isDir()) {
                *missing = source;
                return false;
            }
            gather.add(source);
            continue;
        }
        if (hasWildcard(name)) {
            // A pattern with no folder part is matched in the current folder; only the last part
            // is checked for wildcards, and at least one match is needed.
            const QString folder = folderOf(source).isEmpty() ? QStringLiteral("./") : folderOf(source);
            QList<FolderEntry> entries;
            folderEntries(folder, &entries);
            bool any = false;
            for (const FolderEntry& en : entries) {
                if (!nameMatches(name, en.name)) continue;
                gather.add(folder + en.name);
                any = true;
            }
            if (!any) {
                *missing = source;
                return false;
            }
            continue;
        }
        // lstat, so a link that leads nowhere still counts as present and is packed as a link.
        struct stat st;
        if (::lstat(nativeBytes(source).constData(), &st) != 0) {
            *missing = source;
            return false;
        }
        gather.add(source);
    }
    return true;
}

bool putArchiveInPlace(QTemporaryFile& temp, const QString& archivePath, QString* error) {
    // Qt permission flags for owner read and write, group and others read only (rw-r--r--), set
    // before the name changes.
    temp.setPermissions(QFileDevice::Permissions(0x6644));
    // rename replaces an existing archive in one step, so readers see either the old archive or
    // the whole new one.
    if (::rename(nativeBytes(temp.fileName()).constData(), nativeBytes(archivePath).constData()) != 0) {
        *error = QStringLiteral("「%1」を書けません").arg(archivePath);
        return false;
    }
    // After the rename the temporary name no longer exists; this keeps the QTemporaryFile from
    // removing anything when destroyed. On the failure path above the file is still removed.
    temp.setAutoRemove(false);
    return true;
}

bool packArchive(ArchiveKind kind, const QString& archivePath, const QList<PackItem>& items,
                 const KeepGoing& keepGoing, QString* error, WorkProgress* progress) {
    const ArchiveApi& api = archiveApi();
    if (!api.loaded) {
        *error = QStringLiteral("書庫のライブラリを読み込めません：") + api.error;
        return false;
    }
    if (!canPackKind(kind)) {
        *error = QStringLiteral("この形式は書けません");
        return false;
    }
    // CAB and LZH go to their own writers, which take no WorkProgress.
    if (kind == ArchiveKind::Cab) return writeCabinet(archivePath, items, keepGoing, error);
    if (kind == ArchiveKind::Lzh) return writeLzh(archivePath, items, keepGoing, error);
    Utf8NamesScope names;
    return Packer(api, keepGoing, error, progress).run(kind, archivePath, items);
}

}  // namespace vks
