// The transfer library (HTTP, HTTPS, FTP), opened when the first transfer
// starts, so that starting a script does not load it and all it needs.
#pragma once
#include <curl/curl.h>

#include <QString>

namespace vks {

struct CurlApi {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) init = nullptr;
    decltype(&curl_easy_setopt) setopt = nullptr;
    decltype(&curl_easy_perform) perform = nullptr;
    decltype(&curl_easy_getinfo) getinfo = nullptr;
    decltype(&curl_easy_cleanup) cleanup = nullptr;
    decltype(&curl_easy_strerror) strerror = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
    QString error;  // why it could not be opened (init is then null)
};

const CurlApi& curlApi();

// The name this program gives itself to servers.
QString curlUserAgent();

}  // namespace vks
