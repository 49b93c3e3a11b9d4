// ＨＴＴＰでダウンロード（address，code）: a resource fetched with HTTP GET, as
// text. Only http and https are used (also after redirects), certificates are
// checked, slow or stalled transfers time out, the size is capped, and stopping
// the run cancels the transfer. The code chooses the decoding; without one the
// Content-Type header and the page's meta charset decide.
#include <QElapsedTimer>
#include <cstring>
#include <mutex>

#include "engine/vks.h"
#include "functions/func_args.h"
#include "platform/japanese_codecs.h"
#include "platform/curl_api.h"
#include "language/text_width.h"
#include "platform/text_codec.h"

namespace vks {
namespace {

// The largest body kept, 64 MiB: onBody enforces it as data arrives, and curl's file size limit
// gets the same value.
constexpr qint64 kMaxBody = qint64(64) << 20;
constexpr long kConnectTimeoutSeconds = 30;
constexpr long kTotalTimeoutSeconds = 600;
// With CURLOPT_LOW_SPEED_LIMIT set to 1, a transfer averaging under one byte per second for this
// many seconds is aborted.
constexpr long kStallSeconds = 60;  // less than 1 byte per second for this long

// fetch hands this to the body, header and progress callbacks as their user pointer; contentType
// holds only the latest response's header value.
struct Transfer {
    VKS* engine = nullptr;
    QByteArray body;
    QByteArray contentType;
    bool tooLarge = false;
    QElapsedTimer sinceEvents;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Returning fewer bytes than given makes curl stop with a write error; tooLarge lets fetch
    // report it as too large instead of curl's message.
    if (t->body.size() + qint64(n) > kMaxBody) {
        t->tooLarge = true;
        return 0;
    }
    t->body.append(data, qsizetype(n));
    return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    const QByteArray line = QByteArray(data, qsizetype(n)).trimmed();
    // Headers of every response arrive, redirects included, and each status line clears the type
    // so only the final one is kept. The 13 characters of "content-type:" are cut off, keeping the
    // value's own case.
    if (line.startsWith("HTTP/")) t->contentType.clear();  // a new response (after a redirect)
    else if (line.toLower().startsWith("content-type:")) t->contentType = line.mid(13).trimmed();
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // curl calls this often, so events are processed at most about every 100 ms.
    if (t->sinceEvents.elapsed() >= 100) {
        // Let the front end react (a stop request, a window repaint).
        if (t->engine->ui) t->engine->ui->processEvents();
        t->sinceEvents.restart();
    }
    // A nonzero return makes curl abort with CURLE_ABORTED_BY_CALLBACK, reported as stopped.
    return t->engine->stopping() ? 1 : 0;
}

// Fetches the address; false with a reason on failure.
bool fetch(VKS& e, const QString& address, Transfer* t, QString* reason) {
    const CurlApi& api = curlApi();
    // A null init means the library did not load, and api.error holds why.
    if (!api.init) {
        *reason = QStringLiteral("通信のライブラリを読み込めません: ") + api.error;
        return false;
    }
    CURL* curl = api.init();
    if (!curl) {
        *reason = QStringLiteral("通信を始められません");
        return false;
    }
    const QByteArray url = address.toUtf8();
    const QByteArray agent = curlUserAgent().toUtf8();
    t->engine = &e;
    t->sinceEvents.start();
    api.setopt(curl, CURLOPT_URL, url.constData());
    // The first request and every redirect are limited to http and https, with at most 10
    // redirects.
    api.setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    api.setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    api.setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    api.setopt(curl, CURLOPT_MAXREDIRS, 10L);
    api.setopt(curl, CURLOPT_USERAGENT, agent.constData());
    api.setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    api.setopt(curl, CURLOPT_TIMEOUT, kTotalTimeoutSeconds);
    api.setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    api.setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    api.setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kMaxBody));
    // NOSIGNAL keeps curl from using signals for its timeouts.
    api.setopt(curl, CURLOPT_NOSIGNAL, 1L);
    api.setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    api.setopt(curl, CURLOPT_WRITEDATA, t);
    api.setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    api.setopt(curl, CURLOPT_HEADERDATA, t);
    api.setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    api.setopt(curl, CURLOPT_XFERINFODATA, t);
    // The transfer-info callback runs only when progress is switched on; without it stop requests
    // and event processing would not happen.
    api.setopt(curl, CURLOPT_NOPROGRESS, 0L);
    const CURLcode rc = api.perform(curl);
    long status = 0;
    // The status is read before cleanup frees the handle; after redirects it is the last
    // response's.
    api.getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    api.cleanup(curl);
    if (rc != CURLE_OK) {
        // tooLarge is checked first because the refusal in onBody reaches curl as a write error.
        if (t->tooLarge || rc == CURLE_FILESIZE_EXCEEDED) *reason = QStringLiteral("大きすぎます");
        else if (rc == CURLE_ABORTED_BY_CALLBACK) *reason = QStringLiteral("中止しました");
        else *reason = QString::fromUtf8(api.strerror(rc));
        return false;
    }
    // curl finishes normally on HTTP error statuses, so 404 and the like become failures here.
    if (status >= 400) {
        *reason = QStringLiteral("HTTP ") + QString::number(status);
        return false;
    }
    return true;
}

enum class Encoding { ShiftJis, EucJp, Jis, Utf8, Unknown };

Encoding encodingOfCharset(const QByteArray& charset) {
    const QByteArray c = charset.toLower();
    // Matching substrings accepts variants such as x-euc-jp or x-sjis.
    if (c.contains("euc-jp")) return Encoding::EucJp;
    if (c.contains("iso-2022-jp")) return Encoding::Jis;
    if (c.contains("utf-8") || c.contains("utf8")) return Encoding::Utf8;
    if (c.contains("shift_jis") || c.contains("sjis") || c.contains("windows-31j") || c.contains("cp932") ||
        c.contains("ms932")) {
        return Encoding::ShiftJis;
    }
    return Encoding::Unknown;
}

// The value after "charset=" in a header value or a tag.
QByteArray charsetIn(const QByteArray& text) {
    const QByteArray lower = text.toLower();
    qsizetype at = lower.indexOf("charset");
    if (at < 0) return QByteArray();
    at += 7;
    while (at < lower.size() && (lower[at] == ' ' || lower[at] == '=' || lower[at] == '"' || lower[at] == '\'')) ++at;
    qsizetype end = at;
    while (end < lower.size() && !std::strchr(" \"';>/", lower[end])) ++end;
    return lower.mid(at, end - at);
}

// The charset named by the page's own <meta> tags, and nowhere else in the page.
QByteArray metaCharset(const QByteArray& body) {
    const QByteArray lower = body.toLower();
    // Each tag up to its ">" is searched in turn and the first naming a charset wins, which finds
    // both charset="utf-8" and a content attribute holding charset=.
    for (qsizetype at = lower.indexOf("<meta"); at >= 0; at = lower.indexOf("<meta", at + 5)) {
        const qsizetype end = lower.indexOf('>', at);
        const QByteArray tag = lower.mid(at, end < 0 ? -1 : end - at);
        const QByteArray cs = charsetIn(tag);
        if (!cs.isEmpty()) return cs;
    }
    return QByteArray();
}

QString decodeAs(Encoding enc, const QByteArray& body) {
    switch (enc) {
    case Encoding::EucJp: return decodeEucJp(body);
    case Encoding::Jis: return decodeIso2022Jp(body);
    case Encoding::Utf8: return normalizeLineBreaks(QString::fromUtf8(body));
    case Encoding::ShiftJis: return normalizeLineBreaks(decodeCp932(body));
    case Encoding::Unknown: break;
    }
    // Nothing declared: valid UTF-8 with non-ASCII reads as UTF-8, else Shift-JIS.
    return normalizeLineBreaks(looksLikeUtf8(body) ? QString::fromUtf8(body) : decodeCp932(body));
}

void functionHttpDownload(Call& c) {
    VKS& e = c.engine;
    const QStringList a = functionArgs(c);
    QString address = a.value(0).trimmed();
    // The code is compared after halfWidthOf, upperCaseOf and trimming, so case does not matter in
    // the names below.
    const QString code = upperCaseOf(halfWidthOf(a.value(1))).trimmed();
    if (address.isEmpty()) {
        e.reportError(204, Icon::Error, address);
        return;
    }
    // An address without a scheme is taken as http; other schemes are refused before any
    // connection.
    const qsizetype scheme = address.indexOf(QStringLiteral("://"));
    if (scheme < 0) {
        address.prepend(QStringLiteral("http://"));
    } else {
        const QString s = address.left(scheme).toLower();
        if (s != u"http" && s != u"https") {
            e.reportError(204, Icon::Error, address + QStringLiteral("（http と https のアドレスだけが使えます）"));
            return;
        }
    }
    Transfer t;
    QString reason;
    if (!fetch(e, address, &t, &reason)) {
        // A stopped run ended the transfer itself, so no error is shown.
        if (e.stopping()) return;  // the run was stopped: nothing to report
        e.reportError(204, Icon::Error, address + QStringLiteral("（") + reason + QStringLiteral("）"));
        return;
    }
    const QByteArray& body = t.body;
    if (code == u"BINARY" || code == u"ﾊﾞｲﾅﾘ") {
        // Each byte becomes at most three digits and a comma, so bodies over a quarter of
        // kMaxResultChars, 16 MiB, are refused.
        if (body.size() * 4 > kMaxResultChars) {
            e.reportError(204, Icon::Error, address + QStringLiteral("（大きすぎます）"));
            return;
        }
        QString out;
        out.reserve(body.size() * 4);
        // Bytes 0x41 and 0x0A come out as "65,10".
        for (qsizetype i = 0; i < body.size(); ++i) {
            if (i) out.append(u',');
            out.append(QString::number(static_cast<unsigned char>(body[i])));
        }
        c.result = out;
        return;
    }
    Encoding enc;
    if (code == u"EUC") enc = Encoding::EucJp;
    else if (code == u"JIS") enc = Encoding::Jis;
    else if (code == u"UTF8" || code == u"UTF-8") enc = Encoding::Utf8;
    else if (!code.isEmpty()) enc = Encoding::ShiftJis;
    else {
        // Without a code the Content-Type charset is tried first, then the meta tags, and decodeAs
        // guesses when both are silent.
        enc = encodingOfCharset(charsetIn(t.contentType));
        if (enc == Encoding::Unknown) enc = encodingOfCharset(metaCharset(body));
    }
    c.result = decodeAs(enc, body);
}
VKS_FUNCTION(53, functionHttpDownload);

}  // namespace
}  // namespace vks
