#include "language/verb_tables.h"

#include "language/resources.h"

namespace vks {
namespace {

constexpr int kMaxCode[] = {629, 464, 35};

QList<Handler>& handlers(VerbKind kind) {
    static QList<Handler> lists[3] = {QList<Handler>(kMaxCode[0] + 1, nullptr),
                                      QList<Handler>(kMaxCode[1] + 1, nullptr),
                                      QList<Handler>(kMaxCode[2] + 1, nullptr)};
    return lists[static_cast<int>(kind)];
}

}  // namespace

bool registerHandler(VerbKind kind, int code, Handler handler) {
    QList<Handler>& list = handlers(kind);
    if (code < 0 || code >= list.size()) return false;
    list[code] = handler;
    return true;
}

Handler handlerFor(VerbKind kind, int code) {
    const QList<Handler>& list = handlers(kind);
    return code >= 0 && code < list.size() ? list[code] : nullptr;
}

namespace {

// QChar::isUpper, answered without the character tables for the characters
// names are mostly written in: ASCII, kana and kanji (no case at all), and the
// full-width forms (whose capitals are Ａ to Ｚ).
inline bool isUpperLetter(char16_t c) {
    if (c < 0x80) return c >= u'A' && c <= u'Z';
    if (c >= 0x3000 && c <= 0x9FFF) return false;
    if (c >= 0xFF00 && c <= 0xFFEF) return c >= 0xFF21 && c <= 0xFF3A;
    return QChar(c).isUpper();
}

}  // namespace

QString foldKey(const QString& name) {
    for (QChar c : name) {
        if (isUpperLetter(c.unicode())) return name.toLower();
    }
    return name;
}

void VerbTable::load(int resourceNumber, VerbKind kind) {
    entries_.clear();
    index_.clear();
    const qsizetype most = tableLineCount(resourceNumber);
    entries_.reserve(most);
    index_.reserve(most);
    forEachTableRow(resourceNumber, [this, kind](QByteArrayView word, QByteArrayView value) {
        VerbEntry e;
        e.name = QString::fromUtf8(word);
        // "code" followed by one comma per flag: read in place, this runs at every start
        e.flags = 0;
        e.num = 0;
        bool negative = false;
        for (char c : value) {
            if (c == ',') ++e.flags;
            else if (c == '-') negative = true;
            else if (c >= '0' && c <= '9') e.num = e.num * 10 + (c - '0');
        }
        if (negative) e.num = -e.num;
        e.handler = handlerFor(kind, e.num);
        const QString key = foldKey(e.name);
        if (index_.contains(key)) return;  // a second row of the same name is dropped
        index_.insert(key, entries_.size());
        entries_.append(std::move(e));
    });
}

const VerbEntry* VerbTable::find(const QString& name) const {
    auto it = index_.find(foldKey(name));
    return it == index_.end() ? nullptr : &entries_[*it];
}

const VerbEntry* VerbTable::findIncluded(const QString& text) const {
    for (const VerbEntry& e : entries_) {
        if (text.contains(e.name, Qt::CaseInsensitive)) return &e;
    }
    return nullptr;
}

namespace {
struct Tables {
    VerbTable commands, functions, settings;
    Tables() {
        commands.load(101, VerbKind::Command);
        functions.load(102, VerbKind::Function);
        settings.load(103, VerbKind::Setting);
    }
};
const Tables& tables() {
    static const Tables t;
    return t;
}
}  // namespace

const VerbTable& commandTable() { return tables().commands; }
const VerbTable& functionTable() { return tables().functions; }
const VerbTable& settingTable() { return tables().settings; }

}  // namespace vks
