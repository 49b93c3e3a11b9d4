/*
 * Adapts a host program's calls onto one VKS engine: most methods forward to the engine or read
 * its state. Others reach its GUI objects through a cast that gives null when the engine has no
 * GUI objects, and then answer 0, empty or false. The constructor makes this object engine.host,
 * and the destructor clears that only while it still points here. Script events enter through
 * callBack, request, assign and notify, which hand them to the attached HostEvents. Without one,
 * events count as unanswered and never as cancelled. getSetInfo dispatches item names onto the
 * same forwards and on the engine's current statement.
 */
#include "engine/host/engine_host.h"

#include <QFile>
#include <algorithm>

#include "engine/access_value.h"
#include "engine/vks.h"
#include "gui/gui_objects.h"
#include "language/colors.h"
#include "language/lists.h"
#include "language/numbers.h"
#include "language/statement.h"
#include "language/text_helpers.h"

namespace vks {

namespace {

// A host's yes/no text: "True" or a number other than 0.
bool yes(const QString& text) {
    // Trimmed first, so " true " counts as yes; "2" is yes, while "0", "" and non-numeric text
    // such as "yes" are no.
    const QString t = text.trimmed();
    if (t.compare(u"True", Qt::CaseInsensitive) == 0) return true;
    return isNumeric(t) && toNumber(t) != 0;
}

// dynamic_cast of a null or non-GUI objects pointer yields null, so every caller tests the result
// before use.
gui::GuiObjects* guiObjects(VKS& e) { return dynamic_cast<gui::GuiObjects*>(e.objects.get()); }

// Turns every comma into a tab, e.g. "a,b" becomes "a\tb".
QString withTabs(QString text) { return text.replace(u',', u'\t'); }

}  // namespace

EngineHost* hostOf(VKS& engine) { return engine.host; }

EngineHost::EngineHost(VKS& engine) : e_(engine) { e_.host = this; }

EngineHost::~EngineHost() {
    // Only clears the link if no other EngineHost has since become the engine's host.
    if (e_.host == this) e_.host = nullptr;
}

void EngineHost::setDebugObject(bool attached) { e_.control().mode = attached ? 1 : 0; }

bool EngineHost::setWindow(quint32 window) {
    gui::GuiObjects* objects = guiObjects(e_);
    // Window 0 always succeeds: it returns to the engine's main window, and it does so even when
    // there are no GUI objects to switch.
    if (!window) {
        e_.usesHostForm = false;
        if (objects) objects->setCurrentWindow(objects->mainWindow());
        return true;
    }
    // A dead id or a non-window object leaves the current window and usesHostForm unchanged.
    if (!objects || !objects->alive(window) || objects->record(window)->kind != gui::Kind::Window) return false;
    objects->setCurrentWindow(window);
    e_.usesHostForm = true;
    return true;
}

void EngineHost::setTrusted(bool trusted) { e_.settings().trustedRun = trusted; }

void EngineHost::run(const QString& program) { e_.run(program, 0, QString(), 0); }

bool EngineHost::runFile(const QString& path, QString* error) { return e_.runFile(path, 0, 0, error); }

void EngineHost::runStatement(const QString& statement) { e_.runComnd(statement); }

bool EngineHost::runProcedure(const QString& name) { return e_.runProcedure(name); }

void EngineHost::loadProgram(const QString& program) {
    QString text = program;
    text.replace(u'\'', u'’');
    // prescan runs after programLines is replaced, so it scans the newly split lines.
    e_.programLines = VKS::splitProgram(text);
    e_.prescan();
}

void EngineHost::pause() { e_.doPause(); }
void EngineHost::stop() { e_.doStop(); }
int EngineHost::status() const { return e_.getStatus(); }

QString EngineHost::evaluate(const QString& text) { return e_.evalArg(text); }

QList<QPair<QString, QString>> EngineHost::variables(bool local) const {
    QList<QPair<QString, QString>> out;
    (local ? e_.locals : e_.globals).forEach([&](const Variable& v) { out.append({v.name, v.text()}); });
    // Sorted by name, so the order does not depend on how the store keeps its variables.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

QList<ProcedureInfo> EngineHost::procedures() const {
    QList<ProcedureInfo> out;
    for (const Procedure& p : std::as_const(e_.procedures)) out.append({p.name, p.params, p.firstLine});
    // Sorted by header line, so procedures come out in program order.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.line < b.line; });
    return out;
}

quint32 EngineHost::findObject(const QString& name) {
    gui::GuiObjects* objects = guiObjects(e_);
    return objects ? objects->findObject(name, false) : 0;
}

QString EngineHost::objectName(quint32 object) const {
    gui::GuiObjects* objects = guiObjects(e_);
    return objects && objects->alive(object) ? objects->objectScriptName(object) : QString();
}

int EngineHost::errorLine() const { return e_.currentLine() + 1; }
QString EngineHost::errorWord() const { return e_.errors().word; }
QString EngineHost::errorMessage() const { return e_.errors().message; }

QString EngineHost::forEditor(int kind) const {
    QString out;
    if (kind == 1) {
        for (const auto& [name, value] : variables(false))
            out += QStringLiteral("◆") + name + kCrLf + value + kCrLf;
    } else if (kind == 3) {
        // Each local entry ends with two line breaks, leaving an empty line after it; each global
        // name ends with one.
        for (const auto& entry : variables(true)) out += entry.first + QStringLiteral("\t手順内のみ") + kCrLf + kCrLf;
        for (const auto& entry : variables(false)) out += entry.first + kCrLf;
    } else {
        return QString();
    }
    // The unescaping is applied once, to the whole assembled text.
    return unescapeListItem(out);
}

void EngineHost::showError(const QString& text, int number, int icon, const QString& word) {
    // With empty text, the number itself is passed as the report text and no separate number is
    // given.
    if (!text.isEmpty()) e_.reportError(text, Icon(icon), QString(), word, number);
    else e_.reportError(QString::number(number), Icon(icon), QString(), word);
}

QString EngineHost::getSetInfo(const QString& item, const QString& text) {
    Statement& st = e_.stmt;
    if (item == u"手順") {
        // The procedure's success or failure is not passed back; this item returns empty.
        e_.runProcedure(text);
    } else if (item == u"変数") {
        return e_.evalArg(text);
    } else if (item == u"オブジェクト") {
        const quint32 id = findObject(text);
        return id ? QString::number(id) : QString();
    } else if (item == u"オブジェクトの設定") {
        // A property that cannot be read answers kNo.
        return e_.readProperty(text, false).value_or(kNo);
    } else if (item == u"エラー") {
        QString message = text;
        // Every "{ch}" in the text becomes a line break.
        message.replace(QStringLiteral("{ch}"), kCrLf);
        e_.reportError(message, Icon::Warning, QString(), QString(), 699);
    } else if (item == u"色") {
        return QString::number(colorOf(e_, text));
    } else if (item == u"動詞") {
        return st.verb;
    } else if (item == u"引数") {
        const qsizetype no = st.arg1.indexOf(u'の');
        // E.g. arg1 "AのB" with verb "V" gives "B\tV"; without の the whole arg1 is kept.
        return (no >= 0 ? st.arg1.mid(no + 1) : st.arg1) + u'\t' + st.verb;
    } else if (item == u"引数２") {
        // Tabs in the text become commas for extractArgsList, and the result's commas become tabs.
        return withTabs(extractArgsList(st, QString(text).replace(u'\t', u',')));
    } else if (item == u"分割") {
        return splitOutside(e_, text, QStringLiteral("の"), false).join(u'\t');
    } else if (item == u"カンマ") {
        // The list's commas become QChar(1) before unescaping, so the result separates items with
        // that character.
        return unescapeListItem(e_.evalList(text, true).replace(u',', QChar(1)));
    } else if (item == u"コマンドライン") {
        QString line = text;
        // A leading quote drops both the first and the last character, e.g. "\"a b\"" becomes "a
        // b".
        if (line.startsWith(u'"')) line = line.mid(1, line.size() - 2);
        e_.commandLineText = line;
    } else if (item == u"プログラム") {
        QString program = text;
        program.remove(u'\t');
        loadProgram(program);
    } else if (item == u"状態") {
        e_.control().stop = yes(text);
    } else if (item == u"イベント処理") {
    } else if (item == u"バージョン") {
        return QStringLiteral("0.982.1");
    } else if (item == u"チェック") {
        return QStringLiteral("1");
    } else if (item == u"チェック番号") {
        // Any check number resets the flag: it is set only when the number equals today's access
        // value and that value is not 0.
        e_.settings().trustedRun = isNumeric(text) && quint32(toNumber(text)) == todayAccessValue() && todayAccessValue() != 0;
    } else if (item == u"起動中") {
        runningFlag_ = yes(text);
    } else if (item == u"高度エラーメッセージ") {
        detailedErrors_ = yes(text);
    }
    // Setting items, and unknown item names, answer empty.
    return QString();
}

std::optional<QString> EngineHost::request(const QString& keyword) {
    QString result;
    // With no events attached, result stays empty and an empty string is returned; only the exact
    // text "True" gives nothing.
    if (events_) events_->hostRequest(result, keyword);
    if (result == u"True") return std::nullopt;
    return result;
}

bool EngineHost::assign(const QString& keyword, const QString& rawValue) {
    bool cancel = false;
    // The host receives the evaluated value and its number, along with the raw text.
    const QString value = e_.evalArg(rawValue);
    if (events_) events_->hostValue(cancel, rawValue, toNumber(value), value, keyword);
    return !cancel;
}

bool EngineHost::notify(const QString& name, const QString& content) {
    bool cancel = false;
    // cancel stays false without events, so the notification counts as accepted.
    if (events_) events_->hostNotify(cancel, content, name);
    return !cancel;
}

QString EngineHost::callBack(int kind, const QString& a, const QString& e) {
    switch (kind) {
    // A "True" answer becomes kNo.
    case 0: return request(a).value_or(kNo);
    case 1: return assign(a, e) ? QStringLiteral("True") : QStringLiteral("False");
    case 2: return notify(a, e) ? QStringLiteral("True") : QStringLiteral("False");
    default: return QString();
    }
}

}  // namespace vks
