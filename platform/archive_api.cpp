/*
 * Resolves every listed archive function once, on first call. The result is kept in a
 * function-local static, and loaded is true only if every name resolved. Utf8NamesScope switches
 * the calling thread's character type to UTF-8 for the time it lives.
 */
#include "platform/archive_api.h"

#include <locale.h>

#include "platform/lazy_library.h"

namespace vks {

const ArchiveApi& archiveApi() {
    static const ArchiveApi api = [] {
        static LazyLibrary library{{"archive", 13}, {"libarchive", -1}, {"archive", -1}};
        ArchiveApi a;
        bool all = true;
#define VKS_ARCHIVE_RESOLVE(name)                                   \
    a.name = library.resolve<decltype(&::name)>(#name);             \
    all = all && a.name != nullptr;
        VKS_ARCHIVE_FUNCTIONS(VKS_ARCHIVE_RESOLVE)
#undef VKS_ARCHIVE_RESOLVE
        a.loaded = all;
        // The library's error is recorded only when at least one function is missing.
        if (!all) a.error = library.error();
        return a;
    }();
    return api;
}

Utf8NamesScope::Utf8NamesScope() {
    // Only LC_CTYPE is taken from C.UTF-8; when that locale cannot be made, the scope changes
    // nothing.
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    if (!utf8) return;
    own_ = utf8;
    // uselocale affects only this thread, and the previous locale is kept so it can be restored.
    previous_ = uselocale(utf8);
}

Utf8NamesScope::~Utf8NamesScope() {
    if (!own_) return;
    // The old locale is restored before freeing, so the thread never holds a freed locale.
    uselocale(static_cast<locale_t>(previous_));
    freelocale(static_cast<locale_t>(own_));
}

}  // namespace vks
