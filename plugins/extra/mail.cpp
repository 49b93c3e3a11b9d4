// メール: sends mail through an SMTP server with libcurl.
//   メールのサーバは「smtps://mail.example.jp」   (or smtp://…:587, then STARTTLS)
//   メールのユーザ名, メールのパスワード (never read back, never shown)
//   メールの差出人, メールの宛先 (several: separated by ","), メールの件名, メールの本文
//   メールを送信
//   メールの結果: "送信しました" or why it failed
// The connection is encrypted and the server's certificate checked; only a
// server on this computer (localhost, 127.0.0.1, ::1) may be spoken to in clear.
#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include "platform/curl_api.h"
#include "plugins/extra/classes.h"
#include "plugins/extra/plugin_object.h"

namespace vakusu_extra {
namespace {

// Trimmed, for the fields where surrounding spaces carry no meaning; the password and the body are
// taken as given.
QString text(const std::string& s) { return QString::fromStdString(s).trimmed(); }

// An address from a value: "名前 <a@b>" or "a@b"; empty when it could break the message.
QString address(const QString& value) {
    // Keeps only the bare address: for "名前 <a@b>" it takes the text between the last '<' and the
    // final '>'. It then rejects any address with spaces, control or non-ASCII characters, angle
    // brackets, commas or quotes, because these could split a header or the recipient list.
    QString v = value.trimmed();
    const qsizetype open = v.lastIndexOf(u'<');
    if (open >= 0 && v.endsWith(u'>')) v = v.mid(open + 1, v.size() - open - 2);
    if (v.isEmpty() || !v.contains(u'@')) return QString();
    for (const QChar c : v)
        if (c.unicode() < 0x21 || c == u'<' || c == u'>' || c == u',' || c == u'"' || c.unicode() > 0x7E) return QString();
    return v;
}

// A subject of printable ASCII goes into the header as it is; anything else becomes one base64
// encoded word in UTF-8, so no raw non-ASCII byte reaches the header.
QByteArray encodedWord(const QString& s) {
    bool ascii = true;
    for (const QChar c : s) ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7F;
    return ascii ? s.toLatin1() : "=?UTF-8?B?" + s.toUtf8().toBase64() + "?=";
}

// Cuts the base64 body into lines of at most 76 characters, each ending in CRLF, the last one too:
// 100 characters give a line of 76 and a line of 24.
QByteArray wrapped(const QByteArray& base64) {
    QByteArray out;
    for (qsizetype i = 0; i < base64.size(); i += 76) out += base64.mid(i, 76) + "\r\n";
    return out;
}

// The message being uploaded and how much of it libcurl has already read.
struct Upload {
    QByteArray data;
    qsizetype at = 0;
};

// libcurl's read callback: it copies as much of the rest as fits into libcurl's buffer. It returns
// 0 once everything is sent, which libcurl takes as the end of the upload.
size_t readUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* u = static_cast<Upload*>(user);
    const size_t n = std::min(size * count, size_t(u->data.size() - u->at));
    memcpy(buffer, u->data.constData() + u->at, n);
    u->at += qsizetype(n);
    return n;
}

class Mail : public PluginObject {
public:
    using PluginObject::PluginObject;
    // Each field is only stored here; nothing is checked until the mail is sent.
    int set(const std::string& w, const std::string& value, double) override {
        if (w == "サーバ") server_ = text(value);
        else if (w == "ユーザ名") user_ = text(value);
        else if (w == "パスワード") password_ = QString::fromStdString(value);
        else if (w == "差出人") from_ = text(value);
        else if (w == "宛先") to_ = text(value);
        else if (w == "件名") subject_ = text(value);
        else if (w == "本文") body_ = QString::fromStdString(value);
        else return VAKUSU_NOT_MINE;
        return VAKUSU_HANDLED;
    }
    // 結果 can be read but has no setter; it holds the outcome of the last send.
    int get(const std::string& w, std::string* value) override {
        QString v;
        if (w == "サーバ") v = server_;
        else if (w == "ユーザ名") v = user_;
        else if (w == "パスワード") v = QString();  // a password is never handed back
        else if (w == "差出人") v = from_;
        else if (w == "宛先") v = to_;
        else if (w == "件名") v = subject_;
        else if (w == "本文") v = body_;
        else if (w == "結果") v = result_;
        else return VAKUSU_NOT_MINE;
        *value = v.toStdString();
        return VAKUSU_HANDLED;
    }
    // Any verb that contains 送 counts as sending; the noun is not used. The result text is set on
    // failure as well as on success, so a script can read why the send failed.
    int run(const std::string& verb, const std::string&) override {
        if (verb.find("送信") == std::string::npos && verb.find("送") == std::string::npos) return VAKUSU_NOT_MINE;
        const std::string why = send();
        result_ = why.empty() ? QStringLiteral("送信しました") : QString::fromStdString(why);
        return why.empty() ? VAKUSU_HANDLED : fail(why);
    }

private:
    // Checks every input before anything is built or connected, and returns the first problem as
    // text; an empty string means the mail went.
    std::string send() {
        const QUrl url(server_.contains(QStringLiteral("://")) ? server_ : QStringLiteral("smtps://") + server_);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty() || (scheme != u"smtp" && scheme != u"smtps"))
            return "メールのサーバ「" + server_.toStdString() + "」が正しくありません（smtps://サーバ名 の形で指定してください）。";
        const QString host = url.host().toLower();
        // Only these three literal host names count as this computer; any other name or address
        // gets the strict encryption rule.
        const bool local = host == u"localhost" || host == u"127.0.0.1" || host == u"::1";
        const QString sender = address(from_);
        if (sender.isEmpty()) return "差出人のアドレス「" + from_.toStdString() + "」が正しくありません。";
        QStringList recipients;
        // Empty items between commas are skipped, but one bad address stops the whole send.
        for (const QString& r : to_.split(u',', Qt::SkipEmptyParts)) {
            const QString a = address(r);
            if (a.isEmpty()) return "宛先のアドレス「" + r.trimmed().toStdString() + "」が正しくありません。";
            recipients.append(a);
        }
        if (recipients.isEmpty()) return "宛先がありません。";
        // A line break in the subject would end the Subject header and let the rest of the text
        // stand as further headers.
        if (subject_.contains(u'\r') || subject_.contains(u'\n')) return "件名に改行は使えません。";

        QByteArray message;
        // The headers end with an empty line. The body is sent in base64, so its bytes never reach
        // the server as raw lines.
        message += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
        message += "From: <" + sender.toLatin1() + ">\r\n";
        message += "To: " + recipients.join(QStringLiteral(", ")).toLatin1() + "\r\n";
        message += "Subject: " + encodedWord(subject_) + "\r\n";
        message += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@vakusu>\r\n";
        message += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
        QString body = body_;
        // First turns any CRLF into LF, then every LF into CRLF, so mixed line endings all come
        // out as CRLF without any CR being doubled.
        body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
        message += wrapped(body.toUtf8().toBase64());

        // libcurl is opened when the first mail goes, not when this library is loaded for its other classes.
        const vks::CurlApi& api = vks::curlApi();
        if (!api.init) return "メールを送る準備ができません（" + api.error.toStdString() + "）。";
        CURL* curl = api.init();
        if (!curl) return "メールを送る準備ができません。";
        // upload, rcpt, urlText, mailFrom, user and password must live until perform() returns,
        // because libcurl is handed pointers into them.
        Upload upload{message};
        curl_slist* rcpt = nullptr;
        for (const QString& r : recipients) rcpt = api.slistAppend(rcpt, ("<" + r + ">").toLatin1().constData());
        // Any user name or password written in the URL is removed, so the credentials go only
        // through the options below.
        const QByteArray urlText = url.toString(QUrl::RemoveUserInfo).toUtf8();
        const QByteArray mailFrom = "<" + sender.toLatin1() + ">";
        const QByteArray user = user_.toUtf8(), password = password_.toUtf8();
        api.setopt(curl, CURLOPT_URL, urlText.constData());
        api.setopt(curl, CURLOPT_MAIL_FROM, mailFrom.constData());
        api.setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
        api.setopt(curl, CURLOPT_READFUNCTION, readUpload);
        api.setopt(curl, CURLOPT_READDATA, &upload);
        api.setopt(curl, CURLOPT_UPLOAD, 1L);
        api.setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        // 2 requires the certificate's name to match the host, on top of the certificate chain
        // check above.
        api.setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        // Outside this computer, a clear connection is refused rather than used.
        api.setopt(curl, CURLOPT_USE_SSL, local ? long(CURLUSESSL_TRY) : long(CURLUSESSL_ALL));
        api.setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
        api.setopt(curl, CURLOPT_TIMEOUT, 300L);
        // Stops libcurl from using signals for its timeouts, so the host program's signal handling
        // is left alone.
        api.setopt(curl, CURLOPT_NOSIGNAL, 1L);
        if (!user.isEmpty()) {
            api.setopt(curl, CURLOPT_USERNAME, user.constData());
            api.setopt(curl, CURLOPT_PASSWORD, password.constData());
        }
        const CURLcode code = api.perform(curl);
        long response = 0;
        // The server's last reply code is read before cleanup, since it belongs to the handle; it
        // stays 0 when no reply came.
        api.getinfo(curl, CURLINFO_RESPONSE_CODE, &response);
        api.slistFreeAll(rcpt);
        api.cleanup(curl);
        if (code == CURLE_OK) return std::string();
        // curl's own text; it never holds the password.
        std::string why = "メールを送れませんでした: ";
        why += api.strerror(code);
        if (response) why += "（サーバの答え " + std::to_string(response) + "）";
        return why;
    }

    // The message fields persist between sends, so a script can change one field and send again.
    QString server_, user_, password_, from_, to_, subject_, body_, result_;
};

}  // namespace

const vakusu_plugin_class* mailClass() { return pluginClass<Mail>("MailClass"); }

}  // namespace vakusu_extra
