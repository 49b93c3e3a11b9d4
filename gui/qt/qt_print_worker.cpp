/*
 * Writes print pieces one at a time on a thread started on first use, fed by a queue under one
 * mutex. Each queued item gets the next ticket, and the thread records the last ticket written. On
 * the GUI thread, a wait turns nested event loops that the worker quits after every item, so the
 * window stays live; other threads block on the condition variable. Pieces not waited for keep
 * only their first failure. Waited pieces leave their reason under their ticket. Ending a document
 * is itself a queued item, so it follows every piece before it.
 */
#include "gui/qt/qt_print_worker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <algorithm>

#include "gui/qt/qt_services.h"

namespace vks::gui {

PrintWorker::PrintWorker() : waker_(std::make_unique<QObject>()) {}

PrintWorker::~PrintWorker() {
    // A worker whose thread never started has nothing to write.
    if (!thread_) return;
    {
        std::lock_guard l(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    // The loop stops only once the queue is empty, so pending pieces are still written before this
    // returns.
    thread_->wait();
}

QThread* PrintWorker::thread() {
    if (!thread_) {
        thread_.reset(QThread::create([this] { loop(); }));
        thread_->setObjectName(QStringLiteral("printing"));
        thread_->start();
    }
    return thread_.get();
}

quint64 PrintWorker::queue(Item item) {
    // Starts the thread on first use.
    thread();
    quint64 ticket = 0;
    {
        std::lock_guard l(lock_);
        items_.push_back(std::move(item));
        // Tickets start at 1 and follow queue order, as does the loop's own count, so the two
        // always name the same item.
        ticket = ++queued_;
    }
    wake_.notify_all();
    return ticket;
}

// The window stays live while the statement waits: the loop turns until
// the worker says the piece is written. Without an event loop to turn (the
// application is gone), it simply waits.
void PrintWorker::waitFor(quint64 ticket) {
    auto written = [this] {
        std::lock_guard l(lock_);
        return written_;
    };
    auto block = [&] {
        std::unique_lock l(lock_);
        wake_.wait(l, [&] { return written_ >= ticket; });
    };
    QCoreApplication* app = QCoreApplication::instance();
    // Off the GUI thread, or with no application, it blocks on the condition variable.
    if (!app || QThread::currentThread() != app->thread()) return block();
    while (written() < ticket) {
        QEventLoop loop;
        waiting_.push_back(&loop);
        // No loop is entered when the ticket was written meanwhile.
        const int turned = written() < ticket ? loop.exec() : 0;
        waiting_.erase(std::find(waiting_.begin(), waiting_.end(), &loop));
        // An application on its way out turns no loop any more.
        if (turned < 0) return block();
    }
}

void PrintWorker::loop() {
    PrintSession session;
    bool failed = false;  // a piece of the open document failed: the rest of it is left out
    for (quint64 ticket = 1;; ++ticket) {
        Item item;
        {
            std::unique_lock l(lock_);
            wake_.wait(l, [this] { return stopping_ || !items_.empty(); });
            // Reached only when stopping with nothing queued, so every queued item is written
            // first.
            if (items_.empty()) break;
            item = std::move(items_.front());
            items_.pop_front();
        }
        QString why;
        if (item.ends) {
            why = session.end();
            // After a failed piece the end's own reason is dropped; that failure is already
            // recorded. The next document starts clean.
            if (failed) why.clear();
            failed = false;
        } else if (!failed) {
            why = item.piece(session);
            // A waited piece's failure goes back to its caller and does not cut off the rest of
            // the document.
            if (!why.isEmpty() && !item.waited) failed = true;
        }
        const bool waited = item.waited;
        // What the piece held goes here, on the thread that used it.
        item = Item();
        {
            std::lock_guard l(lock_);
            if (waited) answers_[ticket] = why;
            else if (!why.isEmpty() && failure_.isEmpty()) failure_ = why;
            page_ = session.page();
            written_ = ticket;
        }
        wake_.notify_all();
        // The quit runs as a queued call on waker_'s thread, the thread that built the worker,
        // where waitFor's loops live.
        QMetaObject::invokeMethod(
            waker_.get(),
            [this] {
                for (QEventLoop* l : waiting_) l->quit();
            },
            Qt::QueuedConnection);
    }
    // Closes a document still open when the loop stops.
    session.end();
}

QString PrintWorker::begin(const PrinterSetup& setup) {
    // A begin while a document is open does nothing and reports no failure.
    if (open_) return QString();
    const QString why = run([setup](PrintSession& s) { return s.open(setup); });
    open_ = why.isEmpty();
    return why;
}

void PrintWorker::post(Piece piece) { queue(Item{std::move(piece), false, false}); }

QString PrintWorker::run(Piece piece) {
    const quint64 ticket = queue(Item{std::move(piece), true, false});
    waitFor(ticket);
    std::lock_guard l(lock_);
    const auto it = answers_.find(ticket);
    if (it == answers_.end()) return QString();
    const QString why = it->second;
    answers_.erase(it);
    return why;
}

void PrintWorker::end() {
    if (!open_) return;
    open_ = false;
    // The end is queued without a piece. open_ clears at once, so a following begin queues a new
    // open behind it.
    queue(Item{{}, false, true});
}

int PrintWorker::page() {
    if (!open_) return 0;
    // page_ changes only as items are written, so everything queued is waited for first.
    finish();
    std::lock_guard l(lock_);
    return page_;
}

void PrintWorker::finish() {
    if (!thread_) return;
    quint64 last = 0;
    {
        std::lock_guard l(lock_);
        last = queued_;
    }
    waitFor(last);
}

QString PrintWorker::takeFailure() {
    std::lock_guard l(lock_);
    // Clears the stored failure, so each one is reported only once.
    return std::exchange(failure_, QString());
}

}  // namespace vks::gui
