// Property words of the browser (ブラウザ), and the verbs a script writes to
// it that are no commands (ブラウザ1を更新).
#include "engine/vks.h"
#include "gui/browser_verbs.h"
#include "gui/own_control_words.h"

namespace vks::gui {
namespace {

// Gives the word a script reads for a flag: "True" when on, "False" when off.
QString trueFalse(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }

}  // namespace

// Maps a property word to the backend's browser info. Busy and Offline arrive as text and count as
// on only when exactly "1". Any other word gives nullopt, so the caller can look for the word
// elsewhere.
std::optional<QString> readBrowserWord(GuiObjects& o, ObjId id, const QString& w) {
    Backend& b = o.backend();
    if (w == u"アドレス") return b.browserInfo(id, BrowserInfo::Address);
    if (w == u"タイトル") return b.browserInfo(id, BrowserInfo::Title);
    if (w == u"状態") return trueFalse(b.browserInfo(id, BrowserInfo::Busy) == u"1");
    if (w == u"状況") return b.browserInfo(id, BrowserInfo::Status);
    if (w == u"ソース") return b.browserInfo(id, BrowserInfo::Source);
    if (w == u"内容") return b.browserInfo(id, BrowserInfo::Text);
    if (w == u"オフライン") return trueFalse(b.browserInfo(id, BrowserInfo::Offline) == u"1");
    return std::nullopt;
}

bool setBrowserWord(GuiObjects& o, ObjId id, const QString& w, const SetValue& v) {
    Backend& b = o.backend();
    if (w == u"アドレス") {
        // The address is trimmed first. A blank one starts no navigation but still counts as the
        // browser's word, so true is returned.
        if (!v.value.trimmed().isEmpty()) b.browserNavigate(id, v.value.trimmed());
        return true;
    }
    if (w == u"オフライン") {
        // Offline turns on when the value is on, or when it reads "True" in any letter case, so
        // "true" counts as well.
        b.setBrowserOffline(id, v.on() || v.value.compare(u"True", Qt::CaseInsensitive) == 0);
        return true;
    }
    // The words read only: nothing to set, but they are the browser's.
    return w == u"タイトル" || w == u"状態" || w == u"状況" || w == u"ソース" || w == u"内容";
}

// Returns false, leaving the statement to other handlers, when there are no GUI objects, the
// statement has no "を" object, or that object is not a browser.
bool runBrowserVerb(VKS& e) {
    GuiObjects* g = guiObjects(e);
    if (!g || e.stmt.arg1.isEmpty()) return false;
    const ObjId id = g->lookUp(e.stmt.arg1);
    const ObjectRecord* r = g->record(id);
    if (!r || r->kind != Kind::Browser) return false;
    const QString& verb = e.stmt.verb;
    BrowserAction action;
    // Verbs match by substring, tested in this order. A verb that contains both 中止 and 更新 stops
    // the browser; a verb matching none of the four is not taken.
    if (verb.contains(u"中止")) action = BrowserAction::Stop;
    else if (verb.contains(u"更新")) action = BrowserAction::Reload;
    else if (verb.contains(u"検索")) action = BrowserAction::Search;
    else if (verb.contains(u"ホーム")) action = BrowserAction::Home;
    else return false;
    g->backend().browserAction(id, action);
    return true;
}

}  // namespace vks::gui
