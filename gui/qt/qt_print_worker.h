// The documents of a run with windows are written on a thread of their own,
// so that a long document (many pages, large pictures) never stops the
// window: a print statement hands over what it prints and the script goes
// on. The pieces of a document are written in the order they came; the run
// waits for all of them at its end.
#pragma once
#include <QPointF>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class QEventLoop;
class QObject;
class QThread;

namespace vks::gui {

class PrintSession;
struct PrinterSetup;

class PrintWorker {
public:
    using Piece = std::function<QString(PrintSession&)>;

    PrintWorker();
    // Writes what is still to be written (the open document is finished).
    ~PrintWorker();
    PrintWorker(const PrintWorker&) = delete;
    PrintWorker& operator=(const PrintWorker&) = delete;

    // Opens the document when none is: the statement waits until the file
    // or the printer is open (the window stays live), so that one that
    // cannot be used is reported at once. The reason when it fails.
    QString begin(const PrinterSetup& setup);
    // Hands over a piece of the open document. A piece that fails leaves
    // out the rest of its document; its reason comes with takeFailure.
    void post(Piece piece);
    // Runs a piece and waits for it (and everything before it) with the
    // window live; its reason when it fails.
    QString run(Piece piece);
    // The document ends once its pieces are written.
    void end();
    bool isOpen() const { return open_; }
    // The page the document is on, once everything handed over is written.
    int page();
    // Waits until everything handed over is written.
    void finish();
    // The first failure of a piece written since the last call; empty when none.
    QString takeFailure();
    // The thread the pieces are written on (objects a piece uses move there).
    QThread* thread();

private:
    struct Item {
        Piece piece;
        bool waited = false;  // its reason goes to the one who waits
        bool ends = false;
    };
    quint64 queue(Item item);
    void waitFor(quint64 ticket);
    void loop();

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Item> items_;
    quint64 queued_ = 0, written_ = 0;
    bool stopping_ = false;
    QString failure_;        // of a piece handed over, not reported yet
    std::unordered_map<quint64, QString> answers_;  // of the pieces waited for
    int page_ = 0;
    // The GUI thread's side: whether a document is open, the loops waiting.
    bool open_ = false;
    std::vector<QEventLoop*> waiting_;
    std::unique_ptr<QObject> waker_;
    std::unique_ptr<QThread> thread_;
};

}  // namespace vks::gui
