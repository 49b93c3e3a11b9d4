// The page view behind a browser control. The web engine is large, so its
// code is a module of its own, opened when a script makes its first browser
// (gui/web/web_module.h); the window code only knows this interface.
#pragma once
#include <QString>
#include <functional>

class QWidget;

namespace vks::gui {

enum class WebEvent : quint8 {
    Navigate,    // a page is about to open (its address)
    LoadStart,   // loading began
    LoadEnd,     // loading ended
    Change,      // the address changed (the new address)
    Status,      // the status text (a link under the pointer) changed
    Title,       // the title changed
};

class WebView {
public:
    virtual ~WebView() = default;
    virtual QWidget* widget() = 0;
    virtual void navigate(const QString& address) = 0;
    virtual QString address() const = 0;
    virtual QString title() const = 0;
    virtual bool busy() const = 0;
    virtual QString status() const = 0;
    // The document element's outer HTML, its text; they wait for the page
    // (never longer than a few seconds).
    virtual QString source() = 0;
    virtual QString text() = 0;
    virtual void stop() = 0;
    virtual void reload() = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
    // Offline: requests that leave the machine are refused.
    virtual void setOffline(bool offline) = 0;
    virtual bool offline() const = 0;
};

using WebEventSink = std::function<void(WebEvent, const QString&)>;

struct WebModule {
    // A view inside `parent`; events go to `sink`.
    WebView* (*create)(QWidget* parent, WebEventSink sink);
};

}  // namespace vks::gui

// The table, under a plain name the loader can look up.
extern "C" const vks::gui::WebModule* vakusuWebModule();
