/*
 * Builds the browser control's widget and carries out the backend's browser requests. The
 * BrowserFrame constructor asks the web module for a page view and gives it a callback that turns
 * each web event into the matching EvType and passes it to onEvent. When no view results, a
 * centred label shows the reason instead. Each backend function looks the id up and goes on only
 * when the widget is a BrowserFrame, then forwards to its view. On a frame without a view the
 * calls do nothing or answer empty or "0", except that the navigated address is still kept.
 */
#include "gui/qt/qt_browser.h"

#include <QLabel>
#include <QVBoxLayout>
#include <cstdio>

#include "gui/qt/qt_backend.h"
#include "gui/web/web_module.h"
#include "gui/web/web_view.h"
#include "platform/text_codec.h"

namespace vks::gui {
namespace {

// Maps each web engine event to the script event of the same meaning; the return after the switch
// covers a value outside the listed cases and reports it as a change.
EvType evTypeOf(WebEvent e) {
    switch (e) {
    case WebEvent::Navigate: return EvType::BrowserNavigate;
    case WebEvent::LoadStart: return EvType::BrowserLoadStart;
    case WebEvent::LoadEnd: return EvType::BrowserLoadEnd;
    case WebEvent::Change: return EvType::BrowserChange;
    case WebEvent::Status: return EvType::BrowserStatus;
    case WebEvent::Title: return EvType::BrowserTitle;
    }
    return EvType::BrowserChange;
}

}  // namespace

BrowserFrame::BrowserFrame(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // webModule writes a reason into failure_ when it cannot give a module; a view is only created
    // when a module came back.
    const WebModule* module = webModule(&failure_);
    if (module) {
        // The callback reads onEvent each time an event arrives, so the backend can set onEvent
        // after construction; events that arrive while onEvent is empty are dropped.
        view_.reset(module->create(this, [this](WebEvent e, const QString& text) {
            if (onEvent) onEvent(evTypeOf(e), text);
        }));
    }
    // Covers both a missing module and a create call that returned null; the built-in message is
    // used only when no reason was given.
    if (!view_) {
        if (failure_.isEmpty()) failure_ = QStringLiteral("ブラウザの部品を作れないため、ページを表示できません。");
        note_ = new QLabel(failure_, this);
        note_->setWordWrap(true);
        note_->setAlignment(Qt::AlignCenter);
        layout->addWidget(note_);
        // Said once a run, also where no one looks at the window.
        static bool told = false;
        // std::exchange returns the old flag and sets it, so only the first frame without a view
        // in the process writes to stderr; later frames only show the label.
        if (!std::exchange(told, true)) {
            // The message is encoded as UTF-8, ends in a newline and is written as raw bytes.
            const QByteArray b = (QStringLiteral("vakusu: ") + failure_ + u'\n').toUtf8();
            std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
        }
    }
}

BrowserFrame::~BrowserFrame() = default;

// ---------------------------------------------------------------- backend side

QString QtBackend::browserInfo(ObjId id, BrowserInfo what) {
    auto* frame = dynamic_cast<BrowserFrame*>(widget(id));
    if (!frame) return QString();
    WebView* v = frame->view();
    switch (what) {
    // Without a view, the address last passed to browserNavigate is returned, so a script still
    // reads back what it set.
    case BrowserInfo::Address: return v ? v->address() : frame->address();
    case BrowserInfo::Title: return v ? v->title() : QString();
    // Flags come back as the strings "1" and "0"; a frame without a view reports not busy.
    case BrowserInfo::Busy: return v && v->busy() ? QStringLiteral("1") : QStringLiteral("0");
    case BrowserInfo::Status: return v ? v->status() : QString();
    // Lines end in CR LF, as every text of the language.
    case BrowserInfo::Source: return v ? normalizeLineBreaks(v->source()) : QString();
    case BrowserInfo::Text: return v ? normalizeLineBreaks(v->text()) : QString();
    case BrowserInfo::Offline: return v && v->offline() ? QStringLiteral("1") : QStringLiteral("0");
    }
    return QString();
}

void QtBackend::browserNavigate(ObjId id, const QString& address) {
    auto* frame = dynamic_cast<BrowserFrame*>(widget(id));
    if (!frame) return;
    // The address is stored before navigating, so it is kept even when there is no view to load
    // it.
    frame->setAddress(address);
    if (WebView* v = frame->view()) v->navigate(address);
}

void QtBackend::browserAction(ObjId id, BrowserAction action) {
    auto* frame = dynamic_cast<BrowserFrame*>(widget(id));
    WebView* v = frame ? frame->view() : nullptr;
    // Ids that are not browsers, and frames without a view, ignore every action.
    if (!v) return;
    switch (action) {
    case BrowserAction::Stop: v->stop(); break;
    case BrowserAction::Reload: v->reload(); break;
    case BrowserAction::Back: v->back(); break;
    case BrowserAction::Forward: v->forward(); break;
    // No search or home page is set up: both open an empty page.
    case BrowserAction::Search:
    case BrowserAction::Home: v->navigate(QStringLiteral("about:blank")); break;
    }
}

void QtBackend::setBrowserOffline(ObjId id, bool offline) {
    auto* frame = dynamic_cast<BrowserFrame*>(widget(id));
    if (WebView* v = frame ? frame->view() : nullptr) v->setOffline(offline);
}

}  // namespace vks::gui
