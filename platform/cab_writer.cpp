// Writing CAB archives through the cabinet library, opened when the first one
// is written. Only the few functions used here are declared, on opaque
// handles, so that building needs none of the library's headers.
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/archive_files.h"
#include "platform/lazy_library.h"

namespace vks {
namespace {

// Only message is read from this record, and the pointer is handed back to errorFree; records are
// never created here.
struct GErrorView {  // the public layout of the library's error record
    uint32_t domain;
    int code;
    char* message;
};

// Holds function pointers looked up by name. cabinetNew doubles as the loaded flag: it is cleared
// when any lookup fails, with the reason in error.
struct CabApi {
    void* (*cabinetNew)() = nullptr;
    void* (*folderNew)(int) = nullptr;
    void* (*fileNewWithFile)(const char*, void*) = nullptr;
    void (*fileSetAttributes)(void*, uint32_t) = nullptr;
    int (*folderAddFile)(void*, void*, int, void*, GErrorView**) = nullptr;
    int (*cabinetAddFolder)(void*, void*, GErrorView**) = nullptr;
    int (*cabinetWriteSimple)(void*, void*, void*, void*, void*, GErrorView**) = nullptr;
    void* (*fileForPath)(const char*) = nullptr;
    void* (*fileReplace)(void*, const char*, int, int, void*, GErrorView**) = nullptr;
    int (*streamClose)(void*, void*, GErrorView**) = nullptr;
    void (*objectUnref)(void*) = nullptr;
    void (*errorFree)(GErrorView*) = nullptr;
    QString error;
};

const CabApi& cabApi() {
    // The function-local static resolves the library once, on the first call; later calls return
    // the same table.
    static const CabApi api = [] {
        static LazyLibrary library{{"gcab-1.0", 0}, {"gcab-1.0", -1}};
        CabApi c;
        bool all = true;
        // Each lookup also folds into all, so a single missing symbol makes the whole table
        // unusable.
        const auto get = [&](auto& pointer, const char* name) {
            pointer = library.resolve<std::remove_reference_t<decltype(pointer)>>(name);
            all = all && pointer;
        };
        get(c.cabinetNew, "gcab_cabinet_new");
        get(c.folderNew, "gcab_folder_new");
        get(c.fileNewWithFile, "gcab_file_new_with_file");
        get(c.fileSetAttributes, "gcab_file_set_attributes");
        get(c.folderAddFile, "gcab_folder_add_file");
        get(c.cabinetAddFolder, "gcab_cabinet_add_folder");
        get(c.cabinetWriteSimple, "gcab_cabinet_write_simple");
        get(c.fileForPath, "g_file_new_for_path");
        get(c.fileReplace, "g_file_replace");
        get(c.streamClose, "g_output_stream_close");
        get(c.objectUnref, "g_object_unref");
        get(c.errorFree, "g_error_free");
        if (!all) {
            c.error = library.error();
            c.cabinetNew = nullptr;
        }
        return c;
    }();
    return api;
}

// These values go to the library as the folder's compression and each entry's attribute bits; the
// second attribute bit is set only when the name has a character above 0x7F.
constexpr int kCompressionMszip = 1;
constexpr uint32_t kAttributeArchive = 0x20;
constexpr uint32_t kAttributeNameIsUtf8 = 0x80;

// Keeps the library's objects until the end of the write.
class Objects {
public:
    // Held objects are unreffed in reverse order of hold when the write ends. Null results are
    // never held, so a failed call is never unreffed.
    explicit Objects(const CabApi& api) : api_(api) {}
    ~Objects() {
        for (auto it = held_.rbegin(); it != held_.rend(); ++it) api_.objectUnref(*it);
    }
    void* hold(void* object) {
        if (object) held_.push_back(object);
        return object;
    }

private:
    const CabApi& api_;
    std::vector<void*> held_;
};

}  // namespace

// Builds one folder with every regular, non-link file of items and adds it to a new cabinet. It
// writes the cabinet into a temporary file beside archivePath and hands that file to
// putArchiveInPlace. On the first failure it returns false with *error, using the library's
// message when there is one.
bool writeCabinet(const QString& archivePath, const QList<PackItem>& items, const KeepGoing& keepGoing,
                  QString* error) {
    const CabApi& api = cabApi();
    if (!api.cabinetNew) {
        *error = QStringLiteral("CABのライブラリを読み込めません：") + api.error;
        return false;
    }
    QTemporaryFile temp(QFileInfo(archivePath).absolutePath() + QStringLiteral("/.vakusu-pack-XXXXXX"));
    if (!temp.open()) {
        *error = QStringLiteral("「%1」を書けません（%2）").arg(archivePath, temp.errorString());
        return false;
    }
    // Closed at once: only its name is used, and the library writes it anew through fileReplace.
    temp.close();
    GErrorView* failure = nullptr;
    // Prefers the library's message over the fallback, frees the error record and returns false,
    // so each caller can return its result directly.
    const auto failed = [&](const QString& fallback) {
        *error = failure && failure->message ? QString::fromUtf8(failure->message) : fallback;
        if (failure) api.errorFree(failure);
        return false;
    };
    Objects objects(api);
    void* cabinet = objects.hold(api.cabinetNew());
    void* folder = objects.hold(api.folderNew(kCompressionMszip));
    for (const PackItem& item : items) {
        const QFileInfo info(item.source);
        if (!info.isFile() || info.isSymLink()) continue;  // a cabinet holds files only
        // keepGoing is asked before each file that will be added; a false answer stops the write.
        if (keepGoing && !keepGoing()) return failed(QStringLiteral("中止しました"));
        QString name = item.name;
        // Names inside the cabinet use backslashes, so a/b.txt is stored as a\b.txt.
        name.replace(u'/', u'\\');
        void* source = objects.hold(api.fileForPath(QFile::encodeName(item.source).constData()));
        void* file = objects.hold(api.fileNewWithFile(name.toUtf8().constData(), source));
        if (!api.folderAddFile(folder, file, 0, nullptr, &failure))
            return failed(QStringLiteral("「%1」を加えられません").arg(item.source));
        // Only a name with a character of 0x80 or above gets the UTF-8 bit: é.txt gets 0x20 | 0x80
        // = 0xA0, a.txt gets 0x20.
        bool ascii = true;
        for (QChar c : name) ascii = ascii && c.unicode() < 0x80;
        api.fileSetAttributes(file, kAttributeArchive | (ascii ? 0 : kAttributeNameIsUtf8));
    }
    if (!api.cabinetAddFolder(cabinet, folder, &failure)) return failed(QStringLiteral("書けません"));
    void* target = objects.hold(api.fileForPath(QFile::encodeName(temp.fileName()).constData()));
    // A null stream means opening the temporary file failed, with failure set by the library.
    void* stream = objects.hold(api.fileReplace(target, nullptr, 0, 0, nullptr, &failure));
    if (!stream) return failed(QStringLiteral("「%1」を書けません").arg(archivePath));
    if (!api.cabinetWriteSimple(cabinet, stream, nullptr, nullptr, nullptr, &failure))
        return failed(QStringLiteral("「%1」を書けません").arg(archivePath));
    // The stream is closed explicitly and the result checked, so a failed final write is reported.
    if (!api.streamClose(stream, nullptr, &failure)) return failed(QStringLiteral("「%1」を書けません").arg(archivePath));
    return putArchiveInPlace(temp, archivePath, error);
}

}  // namespace vks
