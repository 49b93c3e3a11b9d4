// Plug-in objects: the fixed plug-in words (メール, ＣＰＵ ...) and 拡張オブジェクト,
// whose プログラム or コントロール names a class "Library.Class" of a plug-in
// library (plugins/vakusu_plugin.h). Property words and statements addressed
// to them go to the plug-in; its answers are checked before they are used.
#include <QHash>
#include <QSet>
#include <memory>

#include "engine/host/engine_host.h"
#include "engine/vks.h"
#include "gui/gui_objects.h"
#include "gui/plugin_objects.h"
#include "gui/property_words.h"
#include "language/lists.h"
#include "language/numbers.h"
#include "media/drawing.h"
#include "media/surface.h"
#include "platform/clock.h"
#include "platform/plugin_library.h"

namespace vks::gui {
namespace {

struct FixedWord {
    QStringView word;  // measured when compiled: every statement is checked against these
    const char* classId;
};
constexpr FixedWord kFixedWords[] = {
    {u"メール", "VKSExtra.MailClass"},       {u"スージー", "VKSExtra.Susie"},
    {u"エクセル", "VKSExtra.OfficeExcel"},   {u"ワード", "VKSExtra.OfficeWord"},
    {u"CPU", "VKSExtra.InfoCPU"},            {u"ＣＰＵ", "VKSExtra.InfoCPU"},
    {u"メモリ", "VKSExtra.InfoMemory"},      {u"マウスカーソル", "VKSExtra.Mouse"},
    {u"ダイレクト３Ｄ", "VKSDirectX.Dx3DVKS"}, {u"ダイレクトサウンド", "VKSDirectX.DxSdVKS"},
};

// Classes that stand for programs this system does not have.
bool unavailableHere(const QString& classId) {
    return classId == u"VKSExtra.OfficeExcel" || classId == u"VKSExtra.OfficeWord" ||
           classId.startsWith(QStringLiteral("VKSDirectX."));
}

QString fixedClass(QStringView word) {
    for (const FixedWord& f : kFixedWords)
        if (word == f.word) return QString::fromLatin1(f.classId);
    return QString();
}

struct Instance {
    const vakusu_plugin_class* cls = nullptr;
    void* self = nullptr;
    QString name;     // the script's name for it
    QString classId;
    ~Instance() {
        if (self) cls->destroy(self);
    }
};

struct Store {
    VKS* engine = nullptr;
    vakusu_host host{};
    QByteArray evaluated;  // the text evaluate last handed out
    QHash<QString, std::shared_ptr<Instance>> fixed;     // by word
    QHash<ObjId, std::shared_ptr<Instance>> extended;    // by 拡張オブジェクト
    QSet<QString> failed;  // fixed words whose plug-in could not be made (reported once)
    QHash<QString, std::shared_ptr<Instance>> system;  // the system's own, by class
    QSet<QString> systemFailed;
    std::unique_ptr<EngineHost> ownHost;  // made for the plug-ins when no host drives the engine
};

void hostRunStatement(void* context, const char* statement) {
    auto* s = static_cast<Store*>(context);
    if (statement) s->engine->runComnd(QString::fromUtf8(statement));
}

const char* hostEvaluate(void* context, const char* expression) {
    auto* s = static_cast<Store*>(context);
    s->evaluated = expression ? s->engine->evalArg(QString::fromUtf8(expression)).toUtf8() : QByteArray();
    return s->evaluated.constData();
}

void hostReport(void* context, const char* message, int icon) {
    auto* s = static_cast<Store*>(context);
    const Icon i = icon == 16 ? Icon::Error : icon == 48 ? Icon::Warning : Icon::Information;
    s->engine->reportError(QString::fromUtf8(message ? message : ""), i);
}

// The engine's host interface as plug-ins reach it: the engine's own host when
// one drives it, else one made for the plug-ins (it answers no events).
EngineHost& hostInterface(Store& s) {
    if (!s.engine->host) s.ownHost = std::make_unique<EngineHost>(*s.engine);
    return *s.engine->host;
}

const char* handOut(Store& s, const QString& text) {
    s.evaluated = text.toUtf8();
    return s.evaluated.constData();
}

const char* hostGetSetInfo(void* context, const char* item, const char* text) {
    auto* s = static_cast<Store*>(context);
    return handOut(*s, hostInterface(*s).getSetInfo(QString::fromUtf8(item ? item : ""), QString::fromUtf8(text ? text : "")));
}

const char* hostVariables(void* context, int kind) {
    auto* s = static_cast<Store*>(context);
    return handOut(*s, hostInterface(*s).forEditor(kind));
}

int hostErrorLine(void* context) { return hostInterface(*static_cast<Store*>(context)).errorLine(); }

const char* hostErrorWord(void* context) {
    auto* s = static_cast<Store*>(context);
    return handOut(*s, hostInterface(*s).errorWord());
}

// Pictures lent by reference: the object's surface made opaque, changed in place.
int hostLendPicture(void* context, const char* object, vakusu_picture* picture) {
    auto* s = static_cast<Store*>(context);
    if (!object || !picture || picture->size < offsetof(vakusu_picture, pixels) + sizeof(picture->pixels)) return -1;
    draw::Drawing* d = draw::Drawing::of(*s->engine);
    if (!d) return -1;
    const ObjId id = d->g.findObject(QString::fromUtf8(object), true);
    const ObjectRecord* r = d->g.record(id);
    if (!r || !draw::Drawing::hasSurfaceKind(r->kind) || r->kind == Kind::Printer) return -1;
    draw::Surface* surface = d->flattened(id);
    draw::Surface::Pixels px;
    if (!surface || !surface->pixels(&px)) return -1;
    picture->width = px.width;
    picture->height = px.height;
    picture->bytes_per_line = int(px.bytesPerLine);
    picture->background = d->background(id) & 0xFFFFFFu;
    picture->pixels = px.bits;
    return 0;
}

void hostPictureChanged(void* context, const char* object) {
    auto* s = static_cast<Store*>(context);
    draw::Drawing* d = object ? draw::Drawing::of(*s->engine) : nullptr;
    if (!d) return;
    const ObjId id = d->g.findObject(QString::fromUtf8(object), true);
    if (d->g.record(id)) d->changed(id);
}

int hostWait(void* context, int milliseconds) {
    VKS& e = *static_cast<Store*>(context)->engine;
    if (e.stopping()) return 1;
    if (GuiObjects* g = guiObjects(e)) g->backend().wait(std::max(0, milliseconds), [&e] { return e.stopping(); });
    return e.stopping() ? 1 : 0;
}

int64_t hostClock(void*) { return uptimeMilliseconds(); }

Store& storeOf(GuiObjects& g) {
    if (!g.pluginState) {
        auto s = std::make_shared<Store>();
        s->engine = &g.engine();
        s->host.abi = VAKUSU_PLUGIN_ABI;
        s->host.size = sizeof(vakusu_host);
        s->host.context = s.get();
        s->host.run_statement = hostRunStatement;
        s->host.evaluate = hostEvaluate;
        s->host.report = hostReport;
        s->host.get_set_info = hostGetSetInfo;
        s->host.variables = hostVariables;
        s->host.error_line = hostErrorLine;
        s->host.error_word = hostErrorWord;
        s->host.lend_picture = hostLendPicture;
        s->host.picture_changed = hostPictureChanged;
        s->host.wait = hostWait;
        s->host.clock = hostClock;
        g.pluginState = s;
    }
    return *static_cast<Store*>(g.pluginState.get());
}

QString lastError(const Instance& p) {
    const char* text = p.cls->last_error(p.self);
    return text ? QString::fromUtf8(text) : QString();
}

// A plug-in's answer must be one of the three the contract allows.
bool validAnswer(VKS& e, const Instance& p, int answer) {
    if (answer == VAKUSU_HANDLED || answer == VAKUSU_NOT_MINE || answer == VAKUSU_FAILED) return true;
    e.reportError(QStringLiteral("プラグイン「%1」の答え（%2）が正しくありません。").arg(p.classId).arg(answer), Icon::Error);
    return false;
}

void reportFailure(VKS& e, const Instance& p) {
    const QString why = lastError(p);
    e.reportError(QStringLiteral("プラグイン「%1」でエラーが起きました。").arg(p.classId) +
                      (why.isEmpty() ? QString() : QStringLiteral("\n") + why),
                  Icon::Warning);
}

// CreatePluginObject: the security gate, the class, a new object that is told its name.
// The host box handed to a visual plug-in: the wrapper's own widget.
vakusu_box hostBox(GuiObjects& g, ObjId host) {
    void* widget = host ? g.backend().nativeWidget(host) : nullptr;
    const Rect r = host ? g.backend().geometry(host) : Rect{};
    return vakusu_box{sizeof(vakusu_box), widget ? "qt6" : "none", widget, r.x, r.y, r.w, r.h};
}

std::shared_ptr<Instance> createPlugin(GuiObjects& g, const QString& classId, const QString& name, bool gate = true,
                                       ObjId host = 0) {
    VKS& e = g.engine();
    if (gate && !e.gate()) return nullptr;
    if (unavailableHere(classId)) {
        e.reportError(QStringLiteral("「%1」（%2）はこのシステムでは使えません。").arg(name, classId), Icon::Warning);
        return nullptr;
    }
    const PluginLookup found = findPluginClass(classId);
    if (!found.cls) {
        e.reportError(found.message, Icon::Error, found.why.isEmpty() ? found.detail : found.detail + u'（' + found.why + u'）');
        return nullptr;
    }
    Store& s = storeOf(g);
    auto p = std::make_shared<Instance>();
    p->cls = found.cls;
    p->classId = classId;
    p->name = name;
    p->self = found.cls->create(&s.host);
    if (!p->self) {
        const char* why = found.cls->last_error(nullptr);
        e.reportError(603, Icon::Error, classId + (why ? u'（' + QString::fromUtf8(why) + u'）' : QString()));
        return nullptr;
    }
    const QByteArray utf8 = name.toUtf8();
    found.cls->set_data(p->self, "オブジェクト名", utf8.constData(), 0, utf8.constData());
    if (found.cls->visual && found.cls->set_box) {
        // Without a host box (a fixed word, or プログラム) there is no window to draw in.
        const vakusu_box box = hostBox(g, host);
        found.cls->set_box(p->self, &box);
    }
    return p;
}

// The plug-in a name stands for; made on first use of a fixed word. *failed
// is set when making it was tried and failed (already reported).
std::shared_ptr<Instance> pluginFor(GuiObjects& g, const QString& name, bool* isPlugin) {
    *isPlugin = false;
    const ObjectRecord* r = g.record(g.lookUp(name));
    if (r && r->kind == Kind::Plugin) {
        *isPlugin = true;
        Store* s = g.pluginState ? static_cast<Store*>(g.pluginState.get()) : nullptr;
        return s ? s->extended.value(r->id) : nullptr;
    }
    // A control the script named so is not a plug-in.
    if (r) return nullptr;
    const QString classId = fixedClass(name);
    if (classId.isEmpty()) return nullptr;
    *isPlugin = true;
    Store& store = storeOf(g);
    if (auto p = store.fixed.value(name)) return p;
    if (store.failed.contains(name)) return nullptr;
    // Refused by the user: asked again at the next use. Any other failure is reported once.
    if (!g.engine().gate()) return nullptr;
    auto p = createPlugin(g, classId, name, false);
    if (p) store.fixed.insert(name, p);
    else store.failed.insert(name);
    return p;
}

}  // namespace

bool GuiObjects::runStatement(VKS& e, const QString& text) {
    // Looked at in place: most statements go to no plug-in, and copy nothing here.
    const qsizetype no = text.indexOf(u'の');
    const QStringView at = (no > 0 ? QStringView(text).left(no) : QStringView(e.stmt.arg1)).trimmed();
    if (at.isEmpty() || at.size() > 24) return false;
    if (fixedClass(at).isEmpty() && !(pluginState && !static_cast<Store*>(pluginState.get())->extended.isEmpty()))
        return false;
    const QString part = at.toString();
    bool isPlugin = false;
    std::shared_ptr<Instance> p = pluginFor(*this, part, &isPlugin);
    if (!isPlugin) return false;
    if (!p) return true;  // reported when it was made
    QString noun = e.stmt.arg1;
    if (noun.startsWith(part + u'の')) noun = noun.mid(part.size() + 1);
    else if (noun.trimmed() == part) noun.clear();
    const QByteArray verb = e.stmt.verb.toUtf8(), nounUtf8 = noun.trimmed().toUtf8();
    const int answer = p->cls->run_cmd(p->self, verb.constData(), nounUtf8.constData());
    if (!validAnswer(e, *p, answer)) return true;
    if (answer == VAKUSU_FAILED) reportFailure(e, *p);
    return answer != VAKUSU_NOT_MINE;
}

namespace {

struct AnswerSink {
    QByteArray text;
    int calls = 0;
};

}  // namespace

bool systemPluginReady(GuiObjects& g, const QString& classId) {
    Store& s = storeOf(g);
    if (s.system.contains(classId)) return true;
    if (s.systemFailed.contains(classId)) return false;
    // Refused by the user: asked again at the next use. Any other failure is reported once.
    if (!g.engine().gate()) return false;
    auto p = createPlugin(g, classId, classId, false);
    if (!p) {
        s.systemFailed.insert(classId);
        return false;
    }
    s.system.insert(classId, p);
    return true;
}

bool runSystemPlugin(GuiObjects& g, const QString& classId, const QString& verb, const QString& noun) {
    if (!systemPluginReady(g, classId)) return false;
    // Kept alive through the call: the plug-in may run the script's events meanwhile.
    const std::shared_ptr<Instance> p = storeOf(g).system.value(classId);
    const QByteArray v = verb.toUtf8(), n = noun.toUtf8();
    return p->cls->run_cmd(p->self, v.constData(), n.constData()) == VAKUSU_HANDLED;
}

void dropPluginOf(GuiObjects& g, ObjId id) {
    if (g.pluginState) static_cast<Store*>(g.pluginState.get())->extended.remove(id);
}

bool GuiObjects::pluginProperty(bool read, const QString& head, const QString& word, const QString& rawValue, bool quiet,
                                QString* answer) {
    bool isPlugin = false;
    std::shared_ptr<Instance> p = pluginFor(*this, head, &isPlugin);
    if (!isPlugin) return false;
    answer->clear();
    const ObjId id = lookUp(head);
    const bool wrapper = record(id) && record(id)->kind == Kind::Plugin;
    ObjectRecord* box = wrapper && record(id)->hostsPlugin ? record(id) : nullptr;
    if (!read) {
        SetValue v;
        v.raw = rawValue;
        v.value = findOutside(rawValue, QStringLiteral("，")) > 0 ? rawValue : e_.evalArg(rawValue);
        v.number = toNumber(v.value);
        const QString& value = v.value;
        if (wrapper && (word == u"プログラム" || word == u"コントロール")) {
            // A new class replaces the plug-in the wrapper held.
            Store& s = storeOf(*this);
            s.extended.remove(id);
            ObjectRecord* r = record(id);
            const bool visual = word == u"コントロール";
            r->hostsPlugin = visual;
            if (visual) {
                // The box appears where the current window draws, at the size of a picture box.
                const ObjectRecord* w = record(r->window);
                const Rect g = backend_->geometry(id);
                if (g.w <= 0 || g.h <= 0)
                    backend_->setGeometry(id, Rect{int(w ? w->drawX : 0), int(w ? w->drawY : 0), 100, 100});
                backend_->set(id, Prop::Visible, true);
                showMainWindowFor(id);
            }
            if (auto made = createPlugin(*this, value.trimmed(), head, true, visual ? id : 0)) s.extended.insert(id, made);
            return true;
        }
        if (box && PropertyWords(*this, id).setCommon(word, v)) {
            // The box moved or changed size: the plug-in lays itself out again.
            if (p && p->cls->set_box) p->cls->set_box(p->self, nullptr);
            return true;
        }
        if (!p) {
            if (wrapper) e_.reportError(102, Icon::Information, head + u'の' + word, word);
            return true;
        }
        const QByteArray w = word.toUtf8(), valueUtf8 = value.toUtf8(), raw = rawValue.toUtf8();
        const int r = p->cls->set_data(p->self, w.constData(), valueUtf8.constData(), v.number, raw.constData());
        if (!validAnswer(e_, *p, r)) return true;
        if (r == VAKUSU_NOT_MINE) e_.reportError(102, Icon::Information, head + u'の' + word, word);
        else if (r == VAKUSU_FAILED) reportFailure(e_, *p);
        return true;
    }
    if (box) {
        if (std::optional<QString> common = PropertyWords(*this, id).readCommon(word)) {
            *answer = *common;
            return true;
        }
    }
    if (!p) {
        *answer = QString();
        return true;
    }
    AnswerSink sink;
    const QByteArray w = word.toUtf8();
    const int r = p->cls->get_data(p->self, w.constData(), reinterpret_cast<vakusu_answer*>(&sink),
                                   [](vakusu_answer* a, const char* text, size_t length) {
                                       auto* s = reinterpret_cast<AnswerSink*>(a);
                                       s->text = text ? QByteArray(text, qsizetype(length)) : QByteArray();
                                       ++s->calls;
                                   });
    if (!validAnswer(e_, *p, r)) {
        *answer = QString();
        return true;
    }
    if (r == VAKUSU_FAILED) {
        reportFailure(e_, *p);
        *answer = QString();
        return true;
    }
    if (r == VAKUSU_NOT_MINE) {
        // Reads are quiet: a word the plug-in does not know reads as empty (a set of it reports 102).
        *answer = wrapper && (word == u"プログラム" || word == u"コントロール") ? p->classId : QString();
        if (!quiet) e_.reportError(102, Icon::Information, head + u'の' + word, word);
        return true;
    }
    const QString text = QString::fromUtf8(sink.text);
    if (sink.calls != 1 || text.contains(QChar::ReplacementCharacter) || sink.text.contains('\0')) {
        e_.reportError(QStringLiteral("プラグイン「%1」の答えが正しくありません（%2）。").arg(p->classId, word), Icon::Error);
        *answer = QString();
        return true;
    }
    *answer = text;
    return true;
}

}  // namespace vks::gui
