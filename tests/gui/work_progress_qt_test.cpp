// On real widgets (QT_QPA_PLATFORM=offscreen): long packing shows a progress
// dialog that moves, quick packing shows none, and Cancel stops only the
// packing command, which reports it and leaves no archive behind.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "qt_run.h"

namespace vks::gui {
namespace {

// Watches for the progress dialog; once its bar has moved, clicks Cancel.
struct DialogWatch {
    // Records whether a visible progress dialog was found on any tick; title, label and value hold
    // the last snapshot taken, so after the run they show the dialog as it was on the final tick
    // before it closed.
    bool seen = false;
    QString title, label;
    int value = 0;
    QTimer timer;

    DialogWatch() {
        // The timer fires only while the event loop runs, so snapshots are taken only while the
        // command being run keeps processing events.
        timer.setInterval(30);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<QProgressDialog*>(w);
                if (!d || !d->isVisible()) continue;
                seen = true;
                title = d->windowTitle();
                label = d->labelText();
                value = d->value();
                // While the bar still reads zero or less, the snapshot is kept but Cancel is held
                // back, so the test can prove the bar moved before the work was stopped.
                if (value <= 0) continue;
                for (QPushButton* b : d->findChildren<QPushButton*>()) {
                    // The button is found by its caption; it is clicked again on each later tick
                    // for as long as the dialog stays visible.
                    if (b->text() == u"キャンセル") b->click();
                }
            }
        });
        timer.start();
    }
};

// Answers whether any top-level progress dialog is still visible; used after a run to check that
// the dialog was closed.
bool progressDialogOpen() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QProgressDialog*>(w) && w->isVisible()) return true;
    }
    return false;
}

TEST(WorkProgressQt, LongPackingShowsProgressAndCancelStopsOnlyIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The trailing slash lets the scripts below append file names straight after %1.
    const QString root = dir.path() + u'/';
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("data")));
    {
        // Incompressible data that xz takes seconds to pack.
        QFile big(root + QStringLiteral("data/big.bin"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // One 1 MiB block is refilled with random words before each of the 24 writes (size / 4
        // quint32 values cover the whole block), so the file is 24 MiB and no two blocks repeat.
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (int i = 0; i < 24; ++i) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            ASSERT_EQ(big.write(block), block.size());
        }
        QFile small(root + QStringLiteral("small.txt"));
        ASSERT_TRUE(small.open(QIODevice::WriteOnly));
        small.write("a few words\n");
    }
    QtRun r;
    // Created before the first run so that it also watches the quick packing, which must leave
    // seen false.
    DialogWatch watch;
    // Quick work shows no dialog.
    r.run(QStringLiteral("「%1small.txt」を「%1small.zip」に圧縮\r\n").arg(root));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("small.zip")));
    EXPECT_FALSE(watch.seen);

    QElapsedTimer took;
    took.start();
    // The title line sets the caption that is checked below; the script then packs the folder and
    // afterwards shows 続き.
    r.run(QStringLiteral("タイトルは　「書庫づくり」\r\n「%1data」を「%1big.tar.xz」に圧縮\r\n「続き」を表示\r\n").arg(root));
    // Bounds the whole run, so Cancel must cut the packing short rather than wait for it to
    // finish.
    EXPECT_LT(took.elapsed(), 5000);
    EXPECT_TRUE(watch.seen);
    EXPECT_EQ(watch.title, QStringLiteral("書庫づくり"));
    EXPECT_TRUE(watch.label.contains(QStringLiteral("big.tar.xz"))) << watch.label.toStdString();
    EXPECT_GT(watch.value, 0);
    // Cancelling also closes the dialog; none stays on screen after the run.
    EXPECT_FALSE(progressDialogOpen());
    // The command reports that it stopped; the script goes on after the report.
    ASSERT_EQ(r.boxes.size(), 2) << r.boxes.join(u'|').toStdString();
    EXPECT_TRUE(r.boxes[0].contains(QStringLiteral("中止しました"))) << r.boxes[0].toStdString();
    EXPECT_EQ(r.boxes[1], QStringLiteral("続き"));
    // No archive, and no half-written one under another name.
    EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("small.txt"), QStringLiteral("small.zip")}));
}

// An HTTP server that sends a large file slowly, one request at a time.
class SlowServer {
public:
    // sin_port stays zero from value-initialisation, so bind takes any free loopback port;
    // getsockname reads the chosen port back into port.
    SlowServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), len);
        ::listen(listener_, 1);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        // The thread starts after port is set, so a test can read port as soon as the constructor
        // returns.
        thread_ = std::thread([this] { serve(); });
    }
    ~SlowServer() {
        // Setting stop_ ends the send loop; shutting down the listener makes an accept that is
        // still waiting fail, so serve returns and join does not block.
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    int port = 0;

private:
    void serve() {
        const int c = ::accept(listener_, nullptr, nullptr);
        if (c < 0) return;
        char request[4096];
        (void)::recv(c, request, sizeof request, 0);
        // Announces 20,000,000 bytes. At 64 KiB every 20 ms, about 3.3 MB/s, the full body would
        // take roughly 6 s, longer than the 4000 ms bound in the test.
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 20000000\r\n\r\n";
        // MSG_NOSIGNAL makes a send to a client that has gone away return an error instead of
        // raising SIGPIPE, and that error ends the loop.
        bool ok = ::send(c, head.constData(), size_t(head.size()), MSG_NOSIGNAL) > 0;
        const QByteArray block(1 << 16, 'x');
        while (ok && !stop_) {
            ok = ::send(c, block.constData(), size_t(block.size()), MSG_NOSIGNAL) > 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::close(c);
    }
    int listener_ = -1;
    // Atomic because the destructor writes it on the test thread while serve reads it on the
    // server thread.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(WorkProgressQt, CancelStopsADownloadAndKeepsNoPartOfIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SlowServer server;
    QtRun r;
    DialogWatch watch;
    QElapsedTimer took;
    took.start();
    r.run(QStringLiteral("「http://127.0.0.1:%1/big.bin」を「%2/big.bin」にダウンロード\r\n「続き」を表示\r\n")
              .arg(server.port)
              .arg(dir.path()));
    // The full transfer would take about 6 s, so this bound shows that Cancel stopped the download
    // partway.
    EXPECT_LT(took.elapsed(), 4000);
    EXPECT_TRUE(watch.seen);
    EXPECT_TRUE(watch.label.contains(QStringLiteral("big.bin"))) << watch.label.toStdString();
    EXPECT_GT(watch.value, 0);
    ASSERT_EQ(r.boxes.size(), 2) << r.boxes.join(u'|').toStdString();
    EXPECT_TRUE(r.boxes[0].contains(QStringLiteral("中止しました"))) << r.boxes[0].toStdString();
    EXPECT_EQ(r.boxes[1], QStringLiteral("続き"));
    // Nothing is left in the target folder: no partial big.bin and no hidden leftover.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

}  // namespace
}  // namespace vks::gui
