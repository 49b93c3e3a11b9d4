/*
 * Loads a shared library image held in the program's memory. On Linux the bytes are first written
 * to an anonymous memfd and opened through its /proc/self/fd path. If that fails, they go to a
 * temporary file that is opened with dlopen and then deleted, while the loaded mapping outlives
 * the file. Symbol lookup wraps dlsym and reports dlerror's text. On other systems both functions
 * fail with a fixed message.
 */
#include "platform/embedded_module.h"

#ifdef __linux__
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryFile>
#include <cerrno>

namespace vks {
namespace {

// write may store fewer bytes than asked, so it loops; EINTR retries, and a zero or failed write
// returns false.
bool writeAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

}  // namespace

// From memory; failing that, from a private temporary file.
void* openEmbeddedModule(const unsigned char* begin, const unsigned char* end, const char* name, QString* error) {
    const size_t size = size_t(end - begin);
    const int fd = ::memfd_create(name, MFD_CLOEXEC);
    if (fd >= 0) {
        void* handle = nullptr;
        if (writeAll(fd, begin, size)) {
            const QByteArray path = "/proc/self/fd/" + QByteArray::number(fd);
            handle = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) *error = QString::fromLocal8Bit(::dlerror());
        }
        ::close(fd);
        if (handle) return handle;
    }
    QTemporaryFile file(QDir::tempPath() + u'/' + QLatin1String(name) + QStringLiteral("-XXXXXX.so"));
    if (!file.open() || !writeAll(file.handle(), begin, size) || !file.flush()) {
        // A dlopen message from the memfd attempt is kept when there is one; error must not be
        // null, since it is dereferenced.
        if (error->isEmpty()) *error = file.errorString();
        return nullptr;
    }
    void* handle = ::dlopen(QFile::encodeName(file.fileName()).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) *error = QString::fromLocal8Bit(::dlerror());
    return handle;  // the file goes; the mapping stays
}

void* embeddedModuleSymbol(void* handle, const char* symbol, QString* error) {
    void* entry = ::dlsym(handle, symbol);
    if (!entry) *error = QString::fromLocal8Bit(::dlerror());
    return entry;
}

}  // namespace vks

#else

namespace vks {

void* openEmbeddedModule(const unsigned char*, const unsigned char*, const char*, QString* error) {
    *error = QStringLiteral("not supported here");
    return nullptr;
}
void* embeddedModuleSymbol(void*, const char*, QString* error) {
    *error = QStringLiteral("not supported here");
    return nullptr;
}

}  // namespace vks

#endif
