// Long work (packing, unpacking, transfers) shows how far it has come on a
// front end that can show it, and can be stopped there. A front end with
// windows shows a progress dialog once the work has run for a while; the
// console shows nothing.
#pragma once
#include <QString>

#include "engine/frontend.h"

namespace vks {

// What a front end that shows progress implements beside FrontEnd.
class ProgressView {
public:
    virtual ~ProgressView() = default;
    // The work begins: `title` heads what is shown, `what` names the work.
    virtual void beginProgress(const QString& title, const QString& what) = 0;
    // How far it has come (total 0: not known). False once the user asked to stop it.
    virtual bool stepProgress(qint64 done, qint64 total) = 0;
    // The work is over: whatever was shown goes away.
    virtual void endProgress() = 0;
};

// One piece of long work, shown while the scope lives (or until end()).
class ProgressScope {
public:
    ProgressScope(FrontEnd* ui, const QString& title, const QString& what)
        : view_(dynamic_cast<ProgressView*>(ui)) {
        if (view_) view_->beginProgress(title, what);
    }
    ~ProgressScope() { end(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    // False once the user asked to stop the work (and from then on).
    bool step(qint64 done, qint64 total) {
        if (view_ && !cancelled_ && !view_->stepProgress(done, total)) cancelled_ = true;
        return !cancelled_;
    }
    bool cancelled() const { return cancelled_; }
    void end() {
        if (view_) view_->endProgress();
        view_ = nullptr;
    }

private:
    ProgressView* view_;
    bool cancelled_ = false;
};

}  // namespace vks
