// The browser control's page view on Qt WebEngine. Built into a module of its
// own (libvakusu_web), which the program opens when a script makes its first
// browser. Pages run in the engine's sandbox with the default settings; the
// program adds nothing to them (no objects or functions of its own), reads
// the page's HTML and text in a world of its own, and never accepts a
// download by itself.
#include <QEventLoop>
#include <memory>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include "gui/web/web_view.h"

namespace vks::gui {
namespace {

constexpr int kReadTimeoutMs = 5000;

// Offline: only what is on this machine may load.
class OfflineGuard : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    bool offline = false;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (!offline) return;
        const QString scheme = info.requestUrl().scheme();
        if (scheme == u"file" || scheme == u"data" || scheme == u"about" || scheme == u"qrc" || scheme == u"blob")
            return;
        info.block(true);
    }
};

class Page : public QWebEnginePage {
public:
    Page(QWebEngineProfile* profile, QObject* parent, WebEventSink* sink) : QWebEnginePage(profile, parent), sink_(sink) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (isMainFrame) (*sink_)(WebEvent::Navigate, url.toString());
        return true;
    }

private:
    WebEventSink* sink_;
};

class EngineView : public WebView {
public:
    EngineView(QWidget* parent, WebEventSink sink) : sink_(std::move(sink)) {
        view_ = new QWebEngineView(parent);
        page_ = new Page(QWebEngineProfile::defaultProfile(), view_, &sink_);
        guard_ = new OfflineGuard(page_);
        page_->setUrlRequestInterceptor(guard_);
        view_->setPage(page_);
        if (auto* layout = parent->layout()) layout->addWidget(view_);
        QObject::connect(page_, &QWebEnginePage::loadStarted, view_, [this] {
            busy_ = true;
            sink_(WebEvent::LoadStart, QString());
        });
        QObject::connect(page_, &QWebEnginePage::loadFinished, view_, [this](bool) {
            busy_ = false;
            sink_(WebEvent::LoadEnd, QString());
        });
        QObject::connect(page_, &QWebEnginePage::titleChanged, view_,
                         [this](const QString& title) { sink_(WebEvent::Title, title); });
        QObject::connect(page_, &QWebEnginePage::urlChanged, view_,
                         [this](const QUrl& url) { sink_(WebEvent::Change, url.toString()); });
        QObject::connect(page_, &QWebEnginePage::linkHovered, view_, [this](const QString& url) {
            status_ = url;
            sink_(WebEvent::Status, url);
        });
    }

    QWidget* widget() override { return view_; }
    void navigate(const QString& address) override {
        view_->setUrl(QUrl::fromUserInput(address, QStringLiteral("."), QUrl::AssumeLocalFile));
    }
    QString address() const override { return view_->url().toString(); }
    QString title() const override {
        // A page without a title: the engine shows its address; so do we.
        const QString t = view_->title();
        return t;
    }
    bool busy() const override { return busy_; }
    QString status() const override { return status_; }
    QString source() override { return evaluate(QStringLiteral("document.documentElement ? document.documentElement.outerHTML : ''")); }
    QString text() override { return evaluate(QStringLiteral("document.documentElement ? document.documentElement.innerText : ''")); }
    // History steps are taken once the event loop is back: asked inside the
    // page's own signals (a load that just ended), the engine would drop them.
    void stop() override { view_->stop(); }
    void reload() override { later([](QWebEngineView* v) { v->reload(); }); }
    void back() override { later([](QWebEngineView* v) { v->back(); }); }
    void forward() override { later([](QWebEngineView* v) { v->forward(); }); }
    void setOffline(bool offline) override { guard_->offline = offline; }
    bool offline() const override { return guard_->offline; }

private:
    void later(void (*step)(QWebEngineView*)) {
        QPointer<QWebEngineView> view(view_);
        QTimer::singleShot(0, view_, [view, step] {
            if (view) step(view);
        });
    }
    // Runs a line of script in a world of our own, apart from the page's
    // scripts, and waits for its answer.
    QString evaluate(const QString& script) {
        // The answer may come after the wait gave up: it then lands in a
        // state of its own, not on this stack.
        struct Answer {
            QString text;
            bool done = false;
            QPointer<QEventLoop> loop;
        };
        auto answer = std::make_shared<Answer>();
        QEventLoop loop;
        answer->loop = &loop;
        page_->runJavaScript(script, QWebEngineScript::ApplicationWorld, [answer](const QVariant& v) {
            answer->text = v.toString();
            answer->done = true;
            if (answer->loop) answer->loop->quit();
        });
        if (!answer->done) {
            QTimer::singleShot(kReadTimeoutMs, &loop, &QEventLoop::quit);
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        answer->loop = nullptr;
        return answer->text;
    }

    WebEventSink sink_;
    QWebEngineView* view_ = nullptr;
    Page* page_ = nullptr;
    OfflineGuard* guard_ = nullptr;
    bool busy_ = false;
    QString status_;
};

WebView* createView(QWidget* parent, WebEventSink sink) { return new EngineView(parent, std::move(sink)); }

}  // namespace
}  // namespace vks::gui

extern "C" const vks::gui::WebModule* vakusuWebModule() {
    static const vks::gui::WebModule module{&vks::gui::createView};
    return &module;
}
