/*
 * Performs file operations on native paths with POSIX calls and reports failures through an
 * optional errno out-parameter set by failWith. copyPath and movePath check their arguments and
 * refuse to put a folder inside itself. They then hand off to copyRecursive, which recreates
 * links, folders and files. Regular files go through copyFileContents, which writes a temporary
 * file next to the target and renames it into place. movePath tries rename first and only copies
 * and then deletes when the paths lie on different file systems. removeRecursive deletes depth
 * first without following links, and the remaining functions wrap single system calls or Qt's
 * trash support.
 */
#include "platform/file_ops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vks {
namespace {

QByteArray enc(const QString& p) { return QFile::encodeName(p); }

// Always returns false, so callers can write "return failWith(err, E)"; err may be null.
bool failWith(int* err, int value) {
    if (err) *err = value;
    return false;
}

// An existing target that is a folder fails with EISDIR, and one lacking owner write permission
// fails with EACCES. One that is the source itself, compared by device and inode, fails with
// EINVAL, so a file is never copied onto itself.
bool copyFileContents(const QByteArray& from, const QByteArray& to, const struct stat& st, int* err) {
    struct stat target {};
    if (::stat(to.constData(), &target) == 0) {
        if (S_ISDIR(target.st_mode)) return failWith(err, EISDIR);
        if (!(target.st_mode & S_IWUSR)) return failWith(err, EACCES);
        if (target.st_dev == st.st_dev && target.st_ino == st.st_ino) return failWith(err, EINVAL);
    }
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return failWith(err, errno);
    QByteArray slash = to;
    // The temporary goes in the target's own folder so the final rename stays on one file system:
    // "a" gives ".", "/a" gives "/" and "d/a" gives "d".
    const qsizetype cut = slash.lastIndexOf('/');
    const QByteArray folder = cut < 0 ? QByteArray(".") : (cut == 0 ? QByteArray("/") : slash.left(cut));
    QByteArray temp = folder + "/.vakusu-copy.XXXXXX";
    // mkostemp replaces the XXXXXX with a unique suffix in place in temp and creates the file
    // exclusively.
    const int out = mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return failWith(err, e);
    }
    // abandon closes both descriptors and deletes the partial temporary file, so a failed copy
    // leaves the old target untouched.
    auto abandon = [&](int e) {
        ::close(in);
        ::close(out);
        ::unlink(temp.constData());
        return failWith(err, e);
    };
    std::vector<char> buffer(1 << 16);
    // Reads 64 KiB at a time. The inner loop repeats write until the whole chunk is out, since
    // write may accept fewer bytes. EINTR restarts either call.
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon(errno);
        }
        if (n == 0) break;
        const char* p = buffer.data();
        ssize_t left = n;
        while (left > 0) {
            const ssize_t w = ::write(out, p, size_t(left));
            if (w < 0) {
                if (errno == EINTR) continue;
                return abandon(errno);
            }
            p += w;
            left -= w;
        }
    }
    // The source's permission bits and access and modification times go onto the temporary file
    // before it takes the target's name.
    fchmod(out, st.st_mode & 07777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(out, times);
    // The data is flushed before the rename, so the new file replaces the old one only after its
    // contents are written.
    if (::fsync(out) != 0) return abandon(errno);
    ::close(in);
    if (::close(out) != 0) {
        const int e = errno;
        ::unlink(temp.constData());
        return failWith(err, e);
    }
    // rename swaps the target in one step. On any failure the temporary file is removed and the
    // old target stays as it was.
    if (::rename(temp.constData(), to.constData()) != 0) {
        const int e = errno;
        ::unlink(temp.constData());
        return failWith(err, e);
    }
    return true;
}

// Recursion deeper than 256 levels fails with ELOOP. lstat makes links show up as links rather
// than as what they point to.
bool copyRecursive(const QByteArray& from, const QByteArray& to, int depth, int* err) {
    if (depth > 256) return failWith(err, ELOOP);
    struct stat st {};
    if (::lstat(from.constData(), &st) != 0) return failWith(err, errno);
    if (S_ISLNK(st.st_mode)) {
        std::vector<char> target(4096);
        // At most 4095 bytes are read, leaving room for the terminating NUL that readlink does not
        // write.
        const ssize_t n = ::readlink(from.constData(), target.data(), target.size() - 1);
        if (n < 0) return failWith(err, errno);
        target[size_t(n)] = 0;
        struct stat existing {};
        // symlink does not overwrite, so an existing non-folder at the target is unlinked first; a
        // folder there fails with EISDIR.
        if (::lstat(to.constData(), &existing) == 0) {
            if (S_ISDIR(existing.st_mode)) return failWith(err, EISDIR);
            if (::unlink(to.constData()) != 0) return failWith(err, errno);
        }
        if (::symlink(target.data(), to.constData()) != 0) return failWith(err, errno);
        return true;
    }
    if (!S_ISDIR(st.st_mode)) return copyFileContents(from, to, st, err);
    struct stat existing {};
    // An existing folder at the target receives the contents, merged with what is already there.
    // Anything else there fails with EEXIST. A new folder gets the source's mode plus owner rwx,
    // so its children can be created inside it.
    if (::stat(to.constData(), &existing) == 0) {
        if (!S_ISDIR(existing.st_mode)) return failWith(err, EEXIST);
    } else if (::mkdir(to.constData(), (st.st_mode & 07777) | S_IRWXU) != 0) {
        return failWith(err, errno);
    }
    DIR* dir = ::opendir(from.constData());
    if (!dir) return failWith(err, errno);
    std::vector<QByteArray> names;
    // Names are collected and the handle is closed before recursing, so no directory handle stays
    // open down the tree.
    while (const dirent* d = ::readdir(dir)) {
        const QByteArray name(d->d_name);
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    // The first failing child stops the copy, and whatever was already copied stays in place.
    for (const QByteArray& name : names) {
        if (!copyRecursive(from + '/' + name, to + '/' + name, depth + 1, err)) return false;
    }
    // Folder times are set only after its children are written, because adding entries changes the
    // folder's modification time.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    utimensat(AT_FDCWD, to.constData(), times, 0);
    return true;
}

// lstat means a link to a folder is unlinked, never entered. Children go first, then rmdir removes
// the emptied folder.
bool removeRecursive(const QByteArray& path, int depth, int* err) {
    if (depth > 256) return failWith(err, ELOOP);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return failWith(err, errno);
    if (!S_ISDIR(st.st_mode)) {
        if (::unlink(path.constData()) != 0) return failWith(err, errno);
        return true;
    }
    DIR* dir = ::opendir(path.constData());
    if (!dir) return failWith(err, errno);
    std::vector<QByteArray> names;
    while (const dirent* d = ::readdir(dir)) {
        const QByteArray name(d->d_name);
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    for (const QByteArray& name : names) {
        if (!removeRecursive(path + '/' + name, depth + 1, err)) return false;
    }
    if (::rmdir(path.constData()) != 0) return failWith(err, errno);
    return true;
}

// Whether `inner` is `outer` or lies inside it (both made absolute and clean).
bool isInside(const QString& outer, const QString& inner) {
    const QString a = QDir::cleanPath(QFileInfo(outer).absoluteFilePath());
    const QString b = QDir::cleanPath(QFileInfo(inner).absoluteFilePath());
    return b == a || b.startsWith(a + u'/');
}

}  // namespace

bool pathExists(const QString& path) {
    struct stat st {};
    return !path.isEmpty() && ::lstat(enc(path).constData(), &st) == 0;
}

// stat follows links, so a link to a folder counts as a folder here, while pathExists also accepts
// a dangling link.
bool isFolder(const QString& path) {
    struct stat st {};
    return !path.isEmpty() && ::stat(enc(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool copyPath(const QString& from, const QString& to, int* err) {
    if (from.isEmpty() || to.isEmpty()) return failWith(err, ENOENT);
    // Copying a folder into itself or below itself would never finish, so it fails with EINVAL.
    if (isFolder(from) && isInside(from, to)) return failWith(err, EINVAL);
    return copyRecursive(enc(from), enc(to), 0, err);
}

bool movePath(const QString& from, const QString& to, bool replace, int* err) {
    if (from.isEmpty() || to.isEmpty()) return failWith(err, ENOENT);
    struct stat src {};
    if (::lstat(enc(from).constData(), &src) != 0) return failWith(err, errno);
    struct stat target {};
    // When replacing, a folder may only replace a folder and a file only a file. A file without
    // owner write permission is not replaced.
    if (::lstat(enc(to).constData(), &target) == 0) {
        if (!replace) return failWith(err, EEXIST);
        if (S_ISDIR(target.st_mode) != S_ISDIR(src.st_mode)) return failWith(err, S_ISDIR(target.st_mode) ? EISDIR : ENOTDIR);
        if (!S_ISDIR(target.st_mode) && !(target.st_mode & S_IWUSR)) return failWith(err, EACCES);
    }
    if (S_ISDIR(src.st_mode) && isInside(from, to)) return failWith(err, EINVAL);
    if (::rename(enc(from).constData(), enc(to).constData()) == 0) return true;
    // Only EXDEV, meaning different file systems, falls back to copying and then deleting. If the
    // delete fails, the copy stays at to and the delete's error is returned.
    if (errno != EXDEV) return failWith(err, errno);
    if (!copyPath(from, to, err)) return false;
    return removePermanently(from, err);
}

bool renameNoReplace(const QString& from, const QString& to, int* err) {
    if (from.isEmpty() || to.isEmpty()) return failWith(err, ENOENT);
#ifdef RENAME_NOREPLACE
    // renameat2 with RENAME_NOREPLACE checks for the target and renames in one call. EINVAL or
    // ENOSYS, meaning the flag or the call is unsupported, falls through to an existence check
    // followed by a plain rename.
    if (::renameat2(AT_FDCWD, enc(from).constData(), AT_FDCWD, enc(to).constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return failWith(err, errno);
#endif
    if (pathExists(to)) return failWith(err, EEXIST);
    if (::rename(enc(from).constData(), enc(to).constData()) != 0) return failWith(err, errno);
    return true;
}

bool removePermanently(const QString& path, int* err) {
    if (path.isEmpty()) return failWith(err, ENOENT);
    return removeRecursive(enc(path), 0, err);
}

bool moveToTrash(const QString& path, int* err) {
    if (!pathExists(path)) return failWith(err, ENOENT);
    QFile file(path);
    if (file.moveToTrash()) return true;
    // Qt does not say why; an unwritable folder is the usual cause.
    return failWith(err, QFileInfo(QFileInfo(path).absolutePath()).isWritable() ? EIO : EACCES);
}

bool removeEmptyFolder(const QString& path, int* err) {
    if (path.isEmpty()) return failWith(err, ENOENT);
    if (::rmdir(enc(path).constData()) != 0) return failWith(err, errno);
    return true;
}

// Making a file writable gives the owner write permission, and gives group or others write
// permission only where they can already read and the umask allows it. For example, 0444 with
// umask 022: (0444 & 0044) >> 1 = 0022, 0222 & ~022 = 0200, and 0200 & 0022 = 0, so the result is
// 0644. With umask 002 the same steps give 0664.
bool setReadOnly(const QString& path, bool readOnly, int* err) {
    struct stat st {};
    if (path.isEmpty() || ::stat(enc(path).constData(), &st) != 0) return failWith(err, path.isEmpty() ? ENOENT : errno);
    mode_t mode = st.st_mode & 07777;
    if (readOnly) {
        mode &= ~mode_t(0222);
    } else if (!(mode & S_IWUSR)) {
        // umask can only be read by setting it, so it is set to 0 and restored at once.
        const mode_t mask = umask(0);
        umask(mask);
        mode |= S_IWUSR | (0222 & ~mask & ((mode & 0044) >> 1));
    }
    if (::chmod(enc(path).constData(), mode) != 0) return failWith(err, errno);
    return true;
}

}  // namespace vks
