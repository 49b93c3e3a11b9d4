// The three verb tables (commands, functions, setting items) and the binding
// of their codes to handlers. A handler registers itself with its code in its
// own source file:  VKS_COMMAND(1, showMessage)
#pragma once
#include <QHash>
#include <QList>
#include <QString>

namespace vks {

class VKS;
struct Call;
// A handler takes its inputs from the call and leaves its value and completion there.
using Handler = void (*)(Call&);


enum class VerbKind { Command = 0, Function = 1, Setting = 2 };

// Binds a handler to a code; returns true so it can initialise a static.
bool registerHandler(VerbKind kind, int code, Handler handler);
Handler handlerFor(VerbKind kind, int code);

// Keys of keyed lists compare without regard to letter case.
QString foldKey(const QString& name);

struct VerbEntry {
    QString name;
    int num = 0;
    int flags = 0;  // argument count (commas after the code)
    Handler handler = nullptr;
};

// A keyed list that keeps insertion order.
class VerbTable {
public:
    void load(int resourceNumber, VerbKind kind);
    const VerbEntry* find(const QString& name) const;
    const QList<VerbEntry>& entries() const { return entries_; }
    // First entry, in table order, whose name occurs inside `text`.
    const VerbEntry* findIncluded(const QString& text) const;

private:
    QList<VerbEntry> entries_;
    QHash<QString, int> index_;
};

// The tables, loaded once per process in the order commands, functions, settings.
const VerbTable& commandTable();
const VerbTable& functionTable();
const VerbTable& settingTable();

}  // namespace vks

#define VKS_REGISTER_PASTE2(a, b) a##b
#define VKS_REGISTER_PASTE(a, b) VKS_REGISTER_PASTE2(a, b)
#define VKS_REGISTER(kind, code, fn)                                                   \
    static const bool VKS_REGISTER_PASTE(vks_registered_, __COUNTER__) [[maybe_unused]] = \
        ::vks::registerHandler(kind, code, fn)
#define VKS_COMMAND(code, fn) VKS_REGISTER(::vks::VerbKind::Command, code, fn)
#define VKS_FUNCTION(code, fn) VKS_REGISTER(::vks::VerbKind::Function, code, fn)
#define VKS_SETTING(code, fn) VKS_REGISTER(::vks::VerbKind::Setting, code, fn)
