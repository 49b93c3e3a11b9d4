// Window messages let through while a loop runs.
#pragma once
#include <QElapsedTimer>

#include "engine/vks.h"

namespace vks {

// Lets window messages through now and then: often enough for a responsive
// window, rarely enough that a tight loop does not spend its time there. The
// clock itself is read only every few passes: as many as take about a
// millisecond, at most 256.
class EventPump {
public:
    explicit EventPump(VKS& e) : e_(e) { timer_.start(); }
    // True when it looked at the clock (and may have let messages through, which
    // may have run anything).
    bool maybe() {
        if (--countdown_ > 0) return false;
        const qint64 now = timer_.elapsed();
        const qint64 since = now - lastLook_;
        lastLook_ = now;
        if (since < 1 && stride_ < 256) stride_ *= 2;
        else if (since > 4) stride_ = stride_ / 4 + 1;
        countdown_ = stride_;
        if (now < 20) return true;
        timer_.restart();
        lastLook_ = 0;
        if (e_.ui) e_.ui->processEvents();
        return true;
    }
    // maybe() where it would do nothing but count the pass: true, and counted;
    // false, and nothing done, when the next maybe() looks at the clock.
    [[gnu::always_inline]] bool quiet() {
        if (countdown_ <= 1) return false;
        --countdown_;
        return true;
    }

private:
    VKS& e_;
    QElapsedTimer timer_;
    qint64 lastLook_ = 0;
    int stride_ = 1;
    int countdown_ = 1;
};

}  // namespace vks
