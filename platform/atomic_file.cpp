/*
 * Replaces a file's content by writing the bytes to a temporary file in the same folder and
 * renaming it over the target, so a failure leaves the old file as it was. On Unix the temporary
 * file is made with mkostemp and filled by a retrying write loop. It then gets the old file's
 * owner and mode, or a umask-derived mode for a new file, and is synced and closed before the
 * rename. Every failure after it is created unlinks it and reports errno through errnoDescription.
 * Elsewhere QSaveFile takes these steps, with an explicit flush and error check before commit.
 */
#include "platform/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/system_errors.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#endif

namespace vks {

#ifdef Q_OS_UNIX

namespace {

// umask can only be read by setting it, so it is set to 0 and put straight back; with the usual
// mask 022 the result is 0666 & ~022 = 0644.
mode_t newFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool writeFileAtomically(const QString& nativePath, const QByteArray& bytes, QString* reason) {
    auto fail = [reason](int err) {
        if (reason) *reason = errnoDescription(err);
        return false;
    };
    // An empty path reports ENOENT without touching the file system.
    if (nativePath.isEmpty()) return fail(ENOENT);
    QString target = nativePath;
    // A symbolic link keeps pointing where it did: its target is replaced.
    const QFileInfo link(target);
    if (link.isSymLink()) {
        // canonicalFilePath is empty for a dangling link; the link path itself is then kept, and
        // the rename replaces the link.
        const QString resolved = link.canonicalFilePath();
        if (!resolved.isEmpty()) target = resolved;
    }
    const QByteArray path = QFile::encodeName(target);
    struct stat st {};
    const bool exists = ::stat(path.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return fail(EISDIR);
    // A read-only file stays unchanged, for every user (the administrator included).
    if (exists && !(st.st_mode & S_IWUSR)) return fail(EACCES);

    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    // The temporary file sits in the same folder, so the rename stays on one file system. Its name
    // is hidden by a leading dot, its base is cut to 64 bytes, and it ends in the six X that
    // mkostemp replaces.
    QByteArray temp = folder + "/." + QFile::encodeName(QFileInfo(target).fileName()).left(64) + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return fail(errno);
    auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(temp.constData());
        return fail(err);
    };
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    // write may store fewer bytes than asked, so the loop advances by n until all are written and
    // retries on EINTR.
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon(errno);
        }
        data += n;
        left -= n;
    }
    if (exists) {
        if (fchown(fd, st.st_uid, st.st_gid) != 0) { /* keeps the writer as owner */ }
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits of st_mode.
        fchmod(fd, st.st_mode & 07777);
    } else {
        fchmod(fd, newFileMode());
    }
    // fsync runs before the rename so the new content is on disk before the name points at it.
    if (::fsync(fd) != 0) return abandon(errno);
    // After close the descriptor is gone, so abandon cannot be used; errno is saved before unlink
    // can change it.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return fail(err);
    }
    if (::rename(temp.constData(), path.constData()) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return fail(err);
    }
    return true;
}

#else

bool writeFileAtomically(const QString& nativePath, const QByteArray& bytes, QString* reason) {
    auto fail = [reason](const QString& why) {
        if (reason) *reason = why;
        return false;
    };
    if (nativePath.isEmpty()) return fail(QStringLiteral("No such file or directory"));
    if (QFileInfo(nativePath).isDir()) return fail(QStringLiteral("Is a directory"));
    QSaveFile file(nativePath);
    if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
    // QSaveFile::commit does not notice a failed flush of buffered data (a full
    // disk, a size limit) and would put a cut file in place: flush and check first.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        const QString why = file.errorString();
        // errorString is read before cancelWriting discards the temporary file.
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit()) return fail(file.errorString());
    return true;
}

#endif

}  // namespace vks
