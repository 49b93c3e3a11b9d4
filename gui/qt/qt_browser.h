// The browser control's widget: a frame that opens the web engine module on
// its first use and holds its page view. When the engine cannot be opened the
// frame says why, and keeps the address it was given.
#pragma once
#include <QWidget>
#include <functional>
#include <memory>

#include "gui/backend.h"

class QLabel;

namespace vks::gui {

class WebView;

class BrowserFrame : public QWidget {
public:
    explicit BrowserFrame(QWidget* parent);
    ~BrowserFrame() override;
    // Where the frame's events go (set by the backend).
    std::function<void(EvType, const QString&)> onEvent;
    WebView* view() const { return view_.get(); }
    // Why there is no view (empty when there is one).
    QString failure() const { return failure_; }
    QString address() const { return address_; }
    void setAddress(const QString& a) { address_ = a; }

private:
    std::unique_ptr<WebView> view_;
    QString failure_;
    QString address_;
    QLabel* note_ = nullptr;
};

}  // namespace vks::gui
