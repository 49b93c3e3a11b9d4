// ＨＴＴＰでダウンロード against a small HTTP server that the test runs itself
// on 127.0.0.1 (never any other address).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "engine/vks.h"
#include "platform/japanese_codecs.h"
#include "platform/text_codec.h"
#include "strings_recording_frontend.h"

namespace vks {
namespace {

// Builds a whole HTTP/1.1 response. Content-Length comes from the body and Connection: close is
// added, so the client sees the end of the body. Each line in headers must end in "\r\n".
std::string response(const std::string& status, const std::string& headers, const std::string& body) {
    return "HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// Copies with an explicit size so embedded NUL bytes are kept.
std::string bytes(const QByteArray& b) { return std::string(b.constData(), size_t(b.size())); }

// Serves one connection at a time on a background thread. routes and onStall are read by that
// thread without a lock, so tests fill them before start().
class LocalHttpServer {
public:
    // Each path maps to the whole response; a path missing from the map gets 404.
    std::map<std::string, std::string> routes;
    // Called for the path "/stall" after part of the body was sent; the
    // connection then stays open until the client gives up.
    std::function<void()> onStall;

    // Port 0 lets the system choose a free port, which getsockname then reads back. If bind or
    // listen fails, port_ stays 0.
    LocalHttpServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd_, 8) != 0) return;
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    // The loop sees stop_ within one 50 ms poll. The thread is joined before the socket is closed,
    // so it never polls a closed descriptor.
    ~LocalHttpServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        close(fd_);
    }
    void start() { thread_ = std::thread([this] { loop(); }); }
    int port() const { return port_; }
    QString url(const char* path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(QLatin1String(path));
    }

private:
    // Polls in 50 ms slices so stop_ is checked between them. It returns false only once the
    // server is stopping.
    bool waitReadable(int fd) {
        while (!stop_) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) return true;
        }
        return false;
    }
    void loop() {
        while (waitReadable(fd_)) {
            const int client = accept(fd_, nullptr, nullptr);
            if (client < 0) continue;
            std::string request;
            char buf[2048];
            // Reads only until the blank line that ends the headers; any request body is ignored.
            while (request.find("\r\n\r\n") == std::string::npos && waitReadable(client)) {
                const ssize_t n = recv(client, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, size_t(n));
            }
            // The path lies between the first and second spaces of the request line. If there is
            // no space the path is empty and gets the 404 response.
            const size_t a = request.find(' ');
            const size_t b = request.find(' ', a + 1);
            const std::string path = a == std::string::npos ? std::string() : request.substr(a + 1, b - a - 1);
            if (path == "/stall") {
                // The response promises 100000 bytes but sends only 7, so the client keeps waiting
                // for the rest.
                const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\npartial";
                send(client, head.data(), head.size(), MSG_NOSIGNAL);
                if (onStall) onStall();
                // Drains the connection until the client closes it or the server stops.
                while (waitReadable(client) && recv(client, buf, sizeof buf, 0) > 0) {
                }
            } else {
                auto it = routes.find(path);
                const std::string out = it != routes.end() ? it->second : response("404 Not Found", "", "missing");
                send(client, out.data(), out.size(), MSG_NOSIGNAL);
            }
            close(client);
        }
    }
    int fd_ = -1;
    int port_ = 0;
    // Atomic because the test thread writes it while the server thread reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct HttpDownload : ::testing::Test {
    LocalHttpServer server;
    test::RecordingFrontEnd ui;
    VKS engine;
    HttpDownload() {
        engine.ui = &ui;
        // The test talks to its own server only, never through a proxy.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            qunsetenv(name);
        }
    }
    // The URL goes through a variable, so only the function call and the optional code word appear
    // in the evaluated text.
    QString download(const char* path, const char* code = nullptr) {
        engine.setVariable(QStringLiteral("アドレス"), server.url(path));
        return engine.evalArg(code ? QStringLiteral("ＨＴＴＰでダウンロード（アドレス，「%1」）").arg(QString::fromUtf8(code))
                                   : QStringLiteral("ＨＴＴＰでダウンロード（アドレス）"));
    }
};

TEST_F(HttpDownload, DecodesByHeaderOrMetaCharsetOnly) {
    const QString text = QStringLiteral("日本語のページ①ｱ");
    const std::string euc = bytes(encodeEucJp(text));
    const std::string html = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">"
                             "</head><body>";
    server.routes["/euc-meta"] = response("200 OK", "Content-Type: text/html\r\n", html + euc + "</body>");
    // A Shift-JIS page that merely mentions other encodings in its text.
    server.routes["/sjis-mentions"] = response(
        "200 OK", "Content-Type: text/html\r\n",
        bytes(encodeCp932(QStringLiteral("<p>このページは euc-jp でも iso-2022-jp でもない</p>"))));
    server.routes["/utf8-header"] =
        response("200 OK", "Content-Type: text/html; charset=UTF-8\r\n", bytes(text.toUtf8()));
    server.routes["/utf8-html5"] =
        response("200 OK", "Content-Type: text/html\r\n", "<meta charset=\"utf-8\">" + bytes(text.toUtf8()));
    server.routes["/header-wins"] =
        response("200 OK", "Content-Type: text/html; charset=Shift_JIS\r\n",
                 "<meta charset=\"euc-jp\">" + bytes(encodeCp932(text)));
    server.routes["/redirect"] = response("302 Found", "Location: /utf8-header\r\n", "");
    server.routes["/lines"] = response("200 OK", "", "a\nb\r\nc");
    server.start();

    // The charset comes from the meta tag in the body. The whole page, markup included, is
    // returned decoded.
    EXPECT_EQ(download("/euc-meta"), QString::fromLatin1(html.c_str()) + text + QStringLiteral("</body>"));
    // With no declared charset, names of encodings in the page text are ignored and the page
    // decodes as Shift-JIS.
    EXPECT_EQ(download("/sjis-mentions"), u"<p>このページは euc-jp でも iso-2022-jp でもない</p>");
    EXPECT_EQ(download("/utf8-header"), text);
    EXPECT_EQ(download("/utf8-html5"), QStringLiteral("<meta charset=\"utf-8\">") + text);
    // The header charset wins over a conflicting meta tag.
    EXPECT_EQ(download("/header-wins"), QStringLiteral("<meta charset=\"euc-jp\">") + text);
    // The 302 is followed to /utf8-header, so its text comes back.
    EXPECT_EQ(download("/redirect"), text);
    // A lone LF becomes CRLF and an existing CRLF is kept as is.
    EXPECT_EQ(download("/lines"), u"a\r\nb\r\nc");
    EXPECT_TRUE(ui.errors.isEmpty());
}

TEST_F(HttpDownload, CodeChoosesTheDecoding) {
    const QString text = QStringLiteral("かな漢字ｶﾅ");
    server.routes["/jis"] = response("200 OK", "", bytes(encodeIso2022Jp(text)));
    server.routes["/euc"] = response("200 OK", "", bytes(encodeEucJp(text)));
    server.routes["/bytes"] = response("200 OK", "", std::string("\x00\x01\xff", 3));
    server.start();
    EXPECT_EQ(download("/jis", "JIS"), text);
    EXPECT_EQ(download("/euc", "ｅｕｃ"), text);  // full width and lower case are accepted
    // A binary code returns the bytes as comma-separated decimal numbers; "バイナリ" is accepted the
    // same way.
    EXPECT_EQ(download("/bytes", "BINARY"), u"0,1,255");
    EXPECT_EQ(download("/bytes", "バイナリ"), u"0,1,255");
}

TEST_F(HttpDownload, FailuresAreReportedAndGiveNothing) {
    server.routes["/to-file"] = response("302 Found", "Location: file:///etc/passwd\r\n", "");
    server.routes["/error"] = response("500 Internal Server Error", "", "error page");
    server.start();
    struct Case {
        const char* path;
        const char* reason;
    } cases[] = {{"/missing", "HTTP 404"}, {"/error", "HTTP 500"}, {"/to-file", ""}};
    for (const Case& c : cases) {
        ui.errors.clear();
        EXPECT_EQ(download(c.path), u"") << c.path;
        ASSERT_EQ(ui.errors.size(), 1) << c.path;
        EXPECT_TRUE(ui.errors[0].contains(server.url(c.path))) << c.path;
        EXPECT_TRUE(ui.errors[0].contains(QLatin1String(c.reason))) << c.path;
        // Each failure leaves engine error number 204.
        EXPECT_EQ(engine.errors().number, 204);
    }
    // Other schemes are refused before anything is opened.
    ui.errors.clear();
    // A non-HTTP URL given directly produces exactly one error naming it.
    EXPECT_EQ(engine.evalArg(QStringLiteral("ＨＴＴＰでダウンロード（「file:///etc/passwd」）")), u"");
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_TRUE(ui.errors[0].contains(QStringLiteral("file:///etc/passwd")));
}

TEST_F(HttpDownload, StoppingTheRunCancelsQuietly) {
    // The server stalls; the front end then sees the user's stop request.
    std::atomic<bool> stalled{false};
    server.onStall = [&] { stalled = true; };
    // The test relies on the engine calling processEvents while it waits. Once the server has
    // stalled, the stop flag is set from there.
    ui.onProcessEvents = [&] {
        if (stalled) engine.control().stop = true;
    };
    server.start();
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(download("/stall"), u"");
    // Ten seconds is the ceiling: the download must return on the stop, not wait for the 100000
    // bytes.
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_TRUE(ui.errors.isEmpty());
}

}  // namespace
}  // namespace vks
