/*
 * Resolves the needed libcurl functions on first use and keeps them in a single table for the rest
 * of the run. If any symbol is missing, init is cleared and error holds the library's reason, so
 * callers test init. Otherwise curl_global_init runs once, inside the static's initializer.
 */
#include "platform/curl_api.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "platform/lazy_library.h"

namespace vks {

const CurlApi& curlApi() {
    static const CurlApi api = [] {
        static LazyLibrary library{{"curl", 4}, {"libcurl", -1}, {"curl", -1}};
        CurlApi c;
        c.globalInit = library.resolve<decltype(c.globalInit)>("curl_global_init");
        c.init = library.resolve<decltype(c.init)>("curl_easy_init");
        c.setopt = library.resolve<decltype(c.setopt)>("curl_easy_setopt");
        c.perform = library.resolve<decltype(c.perform)>("curl_easy_perform");
        c.getinfo = library.resolve<decltype(c.getinfo)>("curl_easy_getinfo");
        c.cleanup = library.resolve<decltype(c.cleanup)>("curl_easy_cleanup");
        c.strerror = library.resolve<decltype(c.strerror)>("curl_easy_strerror");
        c.slistAppend = library.resolve<decltype(c.slistAppend)>("curl_slist_append");
        c.slistFreeAll = library.resolve<decltype(c.slistFreeAll)>("curl_slist_free_all");
        if (!c.globalInit || !c.init || !c.setopt || !c.perform || !c.getinfo || !c.cleanup || !c.strerror || !c.slistAppend ||
            !c.slistFreeAll) {
            c.error = library.error();
            c.init = nullptr;
        } else {
            c.globalInit(CURL_GLOBAL_DEFAULT);
        }
        return c;
    }();
    return api;
}

// Uses the executable's file name without its last suffix, so vakusu.bin gives vakusu. The literal
// name is the fallback when there is no application object or the name is empty.
QString curlUserAgent() {
    if (QCoreApplication::instance()) {
        const QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        if (!name.isEmpty()) return name;
    }
    return QStringLiteral("vakusu");
}

}  // namespace vks
