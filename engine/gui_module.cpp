#include "engine/gui_module.h"

#if VKS_EMBEDDED_QT_MODULE
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>

// The module's image, placed in the program by the assembler.
extern "C" const unsigned char vks_qt_module_begin[];
extern "C" const unsigned char vks_qt_module_end[];
asm(".section .rodata\n"
    ".balign 64\n"
    ".global vks_qt_module_begin\n"
    "vks_qt_module_begin:\n"
    ".incbin \"" VKS_QT_MODULE_FILE "\"\n"
    ".global vks_qt_module_end\n"
    "vks_qt_module_end:\n"
    ".previous\n");

namespace vks {
namespace {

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

// Opens the image from memory; failing that, from a private temporary file.
void* openImage(QString* error) {
    const size_t size = size_t(vks_qt_module_end - vks_qt_module_begin);
    const int fd = ::memfd_create("vakusu-qt", MFD_CLOEXEC);
    if (fd >= 0) {
        void* handle = nullptr;
        if (writeAll(fd, vks_qt_module_begin, size)) {
            const QByteArray path = "/proc/self/fd/" + QByteArray::number(fd);
            handle = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) *error = QString::fromLocal8Bit(::dlerror());
        }
        ::close(fd);
        if (handle) return handle;
    }
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/vakusu-qt-XXXXXX.so"));
    if (!file.open() || !writeAll(file.handle(), vks_qt_module_begin, size) || !file.flush()) {
        if (error->isEmpty()) *error = file.errorString();
        return nullptr;
    }
    void* handle = ::dlopen(QFile::encodeName(file.fileName()).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) *error = QString::fromLocal8Bit(::dlerror());
    return handle;  // the file goes; the mapping stays
}

}  // namespace

const gui::QtModule* guiModule(QString* error) {
    static QString failure;
    static const gui::QtModule* module = [] () -> const gui::QtModule* {
        void* handle = openImage(&failure);
        if (!handle) return nullptr;
        using Entry = const gui::QtModule* (*)();
        const auto entry = reinterpret_cast<Entry>(::dlsym(handle, "vakusuQtModule"));
        if (!entry) {
            failure = QString::fromLocal8Bit(::dlerror());
            return nullptr;
        }
        return entry();
    }();
    if (!module && error) *error = failure;
    return module;
}

}  // namespace vks

#else

namespace vks {

const gui::QtModule* guiModule(QString*) { return vakusuQtModule(); }

}  // namespace vks

#endif
