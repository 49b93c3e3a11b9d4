// ダウンロード and アップロード: files fetched by HTTP, HTTPS or FTP, and sent
// by FTP, with the server and account of the setting items ＦＴＰのサーバ,
// ＦＴＰのユーザ名 and ＦＴＰのパスワード.
//
// Certificates are checked, redirects stay on http and https, stalled
// transfers time out, stopping the run cancels a transfer, and a fetched file
// takes its final name only when it arrived whole (an old file stays as it was
// otherwise). Addresses are built from parts: a server or file name cannot
// change where a request goes, and the password is never part of an address
// or a message.
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QUrl>

#include "engine/vks.h"
#include "engine/work_progress.h"
#include "language/lists.h"
#include "language/statement.h"
#include "platform/curl_api.h"
#include "platform/file_ops.h"
#include "platform/paths.h"

namespace vks {
namespace {

constexpr long kConnectTimeoutSeconds = 30;
constexpr long kStallSeconds = 60;  // less than 1 byte per second for this long

struct Progress {
    VKS* engine = nullptr;
    QElapsedTimer sinceEvents;
    ProgressScope* shown = nullptr;  // the progress dialog of this transfer
    bool upload = false;
};

// Stopping the run cancels the transfer, and so does Cancel in the progress
// dialog (then only this command fails).
int onProgress(void* user, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow) {
    auto* p = static_cast<Progress*>(user);
    if (p->sinceEvents.elapsed() >= 100) {
        if (p->engine->ui) p->engine->ui->processEvents();
        if (p->shown) p->shown->step(p->upload ? upNow : downNow, p->upload ? upTotal : downTotal);
        p->sinceEvents.restart();
    }
    return p->engine->stopping() || (p->shown && p->shown->cancelled()) ? 1 : 0;
}

size_t onWrite(char* data, size_t size, size_t count, void* user) {
    const qint64 n = qint64(size * count);
    return static_cast<QIODevice*>(user)->write(data, n) == n ? size_t(n) : 0;
}

size_t onRead(char* buffer, size_t size, size_t count, void* user) {
    const qint64 n = static_cast<QIODevice*>(user)->read(buffer, qint64(size * count));
    return n < 0 ? size_t(CURL_READFUNC_ABORT) : size_t(n);
}

// One transfer handle with the options every transfer shares.
class Transfer {
public:
    explicit Transfer(VKS& e) : api_(curlApi()) {
        progress_.engine = &e;
        if (!api_.init) return;
        curl_ = api_.init();
        if (!curl_) return;
        agent_ = curlUserAgent().toUtf8();
        api_.setopt(curl_, CURLOPT_USERAGENT, agent_.constData());
        api_.setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        api_.setopt(curl_, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
        api_.setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
        api_.setopt(curl_, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
        api_.setopt(curl_, CURLOPT_XFERINFOFUNCTION, onProgress);
        api_.setopt(curl_, CURLOPT_XFERINFODATA, &progress_);
        api_.setopt(curl_, CURLOPT_NOPROGRESS, 0L);
    }
    ~Transfer() {
        if (curl_) api_.cleanup(curl_);
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    bool ready() const { return curl_ != nullptr; }
    QString notReadyReason() const { return QStringLiteral("通信のライブラリを読み込めません：") + api_.error; }
    template <typename T>
    void set(CURLoption option, T value) { api_.setopt(curl_, option, value); }

    // Fetches the address into a file that takes its name only when whole.
    CURLcode fetch(const QByteArray& url, const QString& nativeFile, QString* reason) {
        QSaveFile file(nativeFile);
        if (!file.open(QIODevice::WriteOnly)) {
            *reason = file.errorString();
            return CURLE_WRITE_ERROR;
        }
        set(CURLOPT_UPLOAD, 0L);
        set(CURLOPT_WRITEFUNCTION, onWrite);
        set(CURLOPT_WRITEDATA, static_cast<QIODevice*>(&file));
        const CURLcode rc = perform(url, reason);
        if (rc == CURLE_OK && !file.commit()) {
            *reason = file.errorString();
            return CURLE_WRITE_ERROR;
        }
        return rc;
    }

    // Sends a local file to the address.
    CURLcode send(const QByteArray& url, const QString& nativeFile, QString* reason) {
        QFile file(nativeFile);
        if (!file.open(QIODevice::ReadOnly)) {
            *reason = file.errorString();
            return CURLE_READ_ERROR;
        }
        set(CURLOPT_UPLOAD, 1L);
        set(CURLOPT_READFUNCTION, onRead);
        set(CURLOPT_READDATA, static_cast<QIODevice*>(&file));
        set(CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
        return perform(url, reason, true);
    }

private:
    CURLcode perform(const QByteArray& url, QString* reason, bool upload = false) {
        set(CURLOPT_URL, url.constData());
        const QString name = QUrl::fromEncoded(url).fileName();
        ProgressScope shown(progress_.engine->ui, progress_.engine->settings().title,
                            (upload ? QStringLiteral("「%1」をアップロードしています") : QStringLiteral("「%1」をダウンロードしています"))
                                .arg(name.isEmpty() ? QUrl::fromEncoded(url).host() : name));
        progress_.shown = &shown;
        progress_.upload = upload;
        progress_.sinceEvents.start();
        const CURLcode rc = api_.perform(curl_);
        progress_.shown = nullptr;
        if (rc == CURLE_ABORTED_BY_CALLBACK) *reason = QStringLiteral("中止しました");
        else if (rc != CURLE_OK) *reason = QString::fromUtf8(api_.strerror(rc));
        return rc;
    }

    const CurlApi& api_;
    CURL* curl_ = nullptr;
    QByteArray agent_;
    Progress progress_;
};

// The server of the setting item as the host part of an address ("host",
// "host:port", "[v6]:port"); empty when it holds anything else.
QByteArray ftpHost(const QString& server) {
    const QString s = server.trimmed();
    if (s.isEmpty()) return QByteArray();
    for (QChar c : s) {
        if (c.unicode() <= 0x20 || QStringLiteral("/\\@?#%").contains(c)) return QByteArray();
    }
    return s.toUtf8();
}

// A remote path as the path of an address: each part percent-encoded, an
// absolute path kept absolute. Empty when the name holds a line break or NUL.
QByteArray ftpPath(const QString& remote, bool folder) {
    if (remote.contains(u'\r') || remote.contains(u'\n') || remote.contains(QChar(0))) return QByteArray();
    QString path = remote.trimmed();
    path.replace(u'\\', u'/');
    QByteArray out = "/";
    if (path.startsWith(u'/')) out += "%2F";
    QByteArrayList parts;
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) parts.append(QUrl::toPercentEncoding(part));
    out += parts.join('/');
    if (folder && !parts.isEmpty()) out += '/';
    return out;
}

void setFtpAccount(VKS& e, Transfer& t, QByteArray* user, QByteArray* password) {
    t.set(CURLOPT_PROTOCOLS_STR, "ftp");
    if (!e.settings().ftpUser.isEmpty()) {
        *user = e.settings().ftpUser.toUtf8();
        *password = e.settings().ftpPassword.toUtf8();
        t.set(CURLOPT_USERNAME, user->constData());
        t.set(CURLOPT_PASSWORD, password->constData());
    }
}

bool isConnectionFailure(CURLcode rc) {
    return rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_COULDNT_CONNECT || rc == CURLE_LOGIN_DENIED ||
           rc == CURLE_URL_MALFORMAT || rc == CURLE_WEIRD_SERVER_REPLY || rc == CURLE_OPERATION_TIMEDOUT;
}

void httpDownload(VKS& e, const QString& address, const QString& file) {
    Transfer t(e);
    if (!t.ready()) {
        e.reportError(703, Icon::Error, address + QStringLiteral("（") + t.notReadyReason() + u'）');
        return;
    }
    t.set(CURLOPT_PROTOCOLS_STR, "http,https");
    t.set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    t.set(CURLOPT_FOLLOWLOCATION, 1L);
    t.set(CURLOPT_MAXREDIRS, 10L);
    t.set(CURLOPT_FAILONERROR, 1L);
    const QString native = toNativePath(file);
    QString reason;
    if (native.isEmpty() || native.endsWith(u'/')) reason = QStringLiteral("保存先のファイル名がありません");
    else if (t.fetch(address.trimmed().toUtf8(), native, &reason) == CURLE_OK) return;
    if (!e.stopping()) e.reportError(703, Icon::Error, address + QStringLiteral("（") + reason + u'）');
}

void ftpDownload(VKS& e, const QString& remoteText, const QString& folder) {
    const QStringList remotes = splitList(remoteText);
    const QString localFolder = toNativePath(addBackslash(folder.isEmpty() ? QStringLiteral(".") : folder));
    const QByteArray host = ftpHost(e.settings().ftpServer);
    Transfer t(e);
    if (host.isEmpty() || !t.ready()) {
        e.reportError(701, Icon::Error);
        return;
    }
    QByteArray user, password;
    setFtpAccount(e, t, &user, &password);
    for (const QString& remote : remotes) {
        if (e.stopping()) return;
        const QString name = fileNameOf(QString(remote).replace(u'\\', u'/')).trimmed();
        const QByteArray path = ftpPath(remote, false);
        QString reason;
        if (name.isEmpty() || name == u"." || name == u".." || path.isEmpty() || localFolder.isEmpty()) {
            e.reportError(703, Icon::Error, remote);
            continue;
        }
        const CURLcode rc = t.fetch("ftp://" + host + path, localFolder + name, &reason);
        if (rc == CURLE_OK || e.stopping()) continue;
        if (isConnectionFailure(rc)) {
            e.reportError(701, Icon::Error);
            return;
        }
        e.reportError(703, Icon::Error, remote);
    }
}

void commandDownload(Call& c) {
    VKS& e = c.engine;
    QString withSlot = QStringLiteral("で");
    extractArgs(c.statement, {&withSlot});
    const QString remote = e.evalArg(c.statement.arg1);
    const QString local = e.evalArg(c.statement.arg2);
    if (!e.gate()) return;
    const QString head = remote.trimmed().left(6).toLower();
    if (head.startsWith(QStringLiteral("http:")) || head == u"https:") httpDownload(e, remote, local);
    else ftpDownload(e, remote, local);
}
VKS_COMMAND(407, commandDownload);

void commandUpload(Call& c) {
    VKS& e = c.engine;
    QString withSlot = QStringLiteral("で");
    extractArgs(c.statement, {&withSlot});
    const QString localText = e.evalArg(c.statement.arg1);
    const QString remoteFolder = e.evalArg(c.statement.arg2);
    const QString folder = folderOf(localText);
    const QString folderNative = folder.isEmpty() ? currentFolder() : toNativePath(folder);
    QStringList names;
    for (const QString& name : splitList(localText.mid(folder.size()))) {
        if (!name.trimmed().isEmpty()) names.append(name.trimmed());
    }
    for (const QString& name : names) {
        if (folderNative.isEmpty() || !pathExists(folderNative + name) || isFolder(folderNative + name)) {
            e.reportError(201, Icon::Error, localText);
            return;
        }
    }
    const QByteArray host = ftpHost(e.settings().ftpServer);
    const QByteArray folderPath = ftpPath(remoteFolder, true);
    Transfer t(e);
    QByteArray user, password;
    if (t.ready()) setFtpAccount(e, t, &user, &password);
    for (const QString& name : names) {
        if (e.stopping()) return;
        QString reason;
        const QByteArray namePath = ftpPath(name, false);
        if (!t.ready() || host.isEmpty() || folderPath.isEmpty() || namePath.isEmpty() ||
            t.send("ftp://" + host + folderPath + namePath.mid(1), folderNative + name, &reason) != CURLE_OK) {
            if (!e.stopping()) e.reportError(702, Icon::Error);
        }
    }
}
VKS_COMMAND(408, commandUpload);

}  // namespace
}  // namespace vks
