/*
 * Keeps registry-style keys and text values in one UTF-8 file of [key] sections and "name"="text"
 * lines. Each read loads and parses the whole file. Each change goes through modify, which takes a
 * lock file beside the store, loads, applies the change and saves through QSaveFile so the file is
 * replaced whole. Keys and value names compare by case folding but keep their first-written
 * spelling. Unquoted values survive a rewrite as raw text and read back as NotText. Lines the
 * parser does not understand, comments included, are dropped on rewrite.
 */
#include "platform/registry_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSaveFile>

#include "platform/paths.h"

namespace vks {
namespace {

// Indexed by the RegistryRoot number. Entry 0 stands for None, and registryRootByName never
// matches it because its loop starts at 1.
const char* const kRootNames[] = {
    "", "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
    "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA",
};

// Written at the top of each save; parse skips it as a ';' line.
const QString kHeader = QStringLiteral("; Vakusu registry store, UTF-8. One [key] per section, \"name\"=\"text\" per value.");

struct Value {
    QString name;  // empty: the key's default value ("@")
    bool isText = true;
    // For a value that is not text, data holds everything after '=' unchanged.
    QString data;  // the text, or for other kinds the value as written in the file
};

struct Key {
    QString path;  // the full path beginning with the root name, as first written
    QList<Value> values;
    // Linear scan comparing folded names; returns the first match's position, or -1 when none. An
    // empty name matches only the default value.
    int find(const QString& name) const {
        const QString folded = name.toCaseFolded();
        for (int i = 0; i < values.size(); ++i)
            if (values[i].name.toCaseFolded() == folded) return i;
        return -1;
    }
};

struct Store {
    QList<Key> keys;
    // Maps to positions in keys. Removing keys shifts those positions, so rebuildIndex must follow
    // any removal.
    QHash<QString, int> index;  // folded full path -> key
    void add(const Key& k) {
        // The position is taken before the append, so it is the new key's. Adding a path whose
        // folded form is already present would repoint the entry, so callers call find first.
        index.insert(k.path.toCaseFolded(), int(keys.size()));
        keys.append(k);
    }
    Key* find(const QString& fullPath) {
        auto it = index.constFind(fullPath.toCaseFolded());
        // The pointer goes into keys and stays valid only until keys grows or shrinks.
        return it == index.constEnd() ? nullptr : &keys[*it];
    }
    void rebuildIndex() {
        index.clear();
        for (int i = 0; i < keys.size(); ++i) index.insert(keys[i].path.toCaseFolded(), i);
    }
};

// "ROOT\part\part" with empty parts removed; empty text for a root that takes no keys.
QString fullPath(RegistryRoot root, const QString& keyPath) {
    // Example: the HKEY_CURRENT_USER root with "\Software\\A\" drops the empty parts and gives
    // "HKEY_CURRENT_USER\Software\A".
    if (root == RegistryRoot::None) return QString();
    QStringList parts{registryRootName(root)};
    for (const QString& p : keyPath.split(u'\\', Qt::SkipEmptyParts)) parts.append(p);
    return parts.join(u'\\');
}

bool rootHoldsValues(RegistryRoot root) {
    // The three excluded roots take no keys: reads find nothing and writes are refused.
    return root != RegistryRoot::None && root != RegistryRoot::PerformanceData && root != RegistryRoot::DynData;
}

// Escapes backslash, quote, CR, LF and NUL so a value stays on one line and ends at its closing
// quote. For example, a"b is written as "a\"b".
QString quote(const QString& s) {
    QString out;
    out.reserve(s.size() + 2);
    out.append(u'"');
    for (QChar c : s) {
        switch (c.unicode()) {
        case u'\\': out.append(QStringLiteral("\\\\")); break;
        case u'"': out.append(QStringLiteral("\\\"")); break;
        case u'\r': out.append(QStringLiteral("\\r")); break;
        case u'\n': out.append(QStringLiteral("\\n")); break;
        case 0: out.append(QStringLiteral("\\0")); break;
        default: out.append(c);
        }
    }
    out.append(u'"');
    return out;
}

// Reads a quoted text starting at `i` (on the opening quote); false when it is not one.
bool unquote(QStringView line, qsizetype& i, QString* out) {
    if (i >= line.size() || line[i] != u'"') return false;
    out->clear();
    for (++i; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'"') {
            ++i;
            return true;
        }
        // A backslash at the very end of the line is kept literally. Any other escaped character
        // stands for itself, which undoes quote's doubled backslash and escaped quote.
        if (c == u'\\' && i + 1 < line.size()) {
            const QChar n = line[++i];
            switch (n.unicode()) {
            case u'r': out->append(u'\r'); break;
            case u'n': out->append(u'\n'); break;
            case u'0': out->append(QChar(0)); break;
            default: out->append(n);
            }
        } else {
            out->append(c);
        }
    }
    // When the line has no closing quote, the caller skips it.
    return false;
}

Store parse(const QString& text) {
    Store store;
    Key* current = nullptr;
    // Splits on LF and drops a trailing CR, so files with CRLF line endings read the same.
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.isEmpty() || line.startsWith(u';')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString path = line.mid(1, line.size() - 2).toString();
            // A repeated header (matched case-insensitively) reopens the existing key, so its
            // values merge, with later lines winning.
            current = store.find(path);
            if (!current) {
                store.add(Key{path, {}});
                // Taken after the append, because appending can move every key.
                current = &store.keys.back();
            }
            continue;
        }
        // Value lines before any section are ignored.
        if (!current) continue;
        Value v;
        qsizetype i = 0;
        // "@" stands for the default value and leaves the name empty.
        if (line.startsWith(u'@')) {
            i = 1;
        } else if (!unquote(line, i, &v.name)) {
            continue;  // a line this store does not understand
        }
        if (i >= line.size() || line[i] != u'=') continue;
        ++i;
        if (i < line.size() && line[i] == u'"') {
            if (!unquote(line, i, &v.data)) continue;
        } else {
            v.isText = false;
            v.data = line.mid(i).toString();
        }
        // A name repeated within one key keeps the last line's data and its spelling of the name.
        const int existing = current->find(v.name);
        if (existing >= 0) current->values[existing] = v;
        else current->values.append(v);
    }
    return store;
}

QString serialize(const Store& store) {
    QString out = kHeader + u'\n';
    for (const Key& k : store.keys) {
        out += u'\n' + (u'[' + k.path + u']') + u'\n';
        for (const Value& v : k.values) {
            // The reverse of parse: empty names are written as "@", and raw values go back exactly
            // as they were read.
            out += v.name.isEmpty() ? QStringLiteral("@") : quote(v.name);
            out += u'=';
            out += v.isText ? quote(v.data) : v.data;
            out += u'\n';
        }
    }
    return out;
}

Store load(const QString& path) {
    QFile f(path);
    // A missing or unreadable file counts as an empty store, so the first write starts from
    // nothing.
    if (!f.open(QIODevice::ReadOnly)) return Store{};
    return parse(QString::fromUtf8(f.readAll()));
}

bool save(const QString& path, const Store& store, QString* error) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = serialize(store).toUtf8();
    // A short write or a failed commit leaves the earlier file in place, since QSaveFile replaces
    // it only on commit.
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}

// Runs one change of the store under its lock: load, change, save.
template <typename Change>
bool modify(const QString& path, QString* error, Change change) {
    // The folder must exist before the lock file, which lives beside the store.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QLockFile lock(path + QStringLiteral(".lock"));
    // A lock older than 30 s counts as stale and may be taken over; tryLock waits up to 10 s for
    // it.
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(10000)) {
        if (error) *error = QStringLiteral("the registry store is locked by another program");
        return false;
    }
    Store store = load(path);
    // A change returning false ends without saving. The lock is released when it leaves scope.
    if (!change(store)) return false;
    return save(path, store, error);
}

// Values the system provides without a file entry: the program-files folder.
const QString& versionKey() {
    // Stored already folded, so comparisons need to fold only the other side.
    static const QString key =
        QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion").toCaseFolded();
    return key;
}

bool isSeededKey(const QString& fullKey) {
    const QString& kVersionKey = versionKey();
    const QString folded = fullKey.toCaseFolded();
    // True for the version key and for each of its ancestors, so keyExists reports every key on
    // that chain. Example: "HKEY_LOCAL_MACHINE\SOFTWARE", folded and followed by a backslash, is a
    // prefix of the version key.
    return folded == kVersionKey || kVersionKey.startsWith(folded + u'\\');
}

std::optional<QString> seededValue(const QString& fullKey, const QString& name) {
    const QString& kVersionKey = versionKey();
    if (fullKey.toCaseFolded() == kVersionKey && name.toCaseFolded() == u"programfilesdir") {
        QString folder = programFilesFolder();
        // Drops the final slash that programFilesFolder adds.
        folder.chop(1);
        return folder;
    }
    return std::nullopt;
}

bool isBelow(const QString& foldedKey, const QString& foldedParent) {
    // The separator check keeps "a\bc" from counting as below "a\b".
    return foldedKey.size() > foldedParent.size() && foldedKey.startsWith(foldedParent) &&
           foldedKey[foldedParent.size()] == u'\\';
}

}  // namespace

RegistryRoot registryRootByName(const QString& name) {
    // The name must match exactly, case included.
    for (int i = 1; i <= int(RegistryRoot::DynData); ++i)
        if (name == QLatin1String(kRootNames[i])) return RegistryRoot(i);
    return RegistryRoot::None;
}

QString registryRootName(RegistryRoot root) { return QLatin1String(kRootNames[int(root)]); }

RegistryStore::RegistryStore(const QString& filePath) : path_(filePath) {}

QString RegistryStore::defaultFilePath() { return vakusuConfigFolder() + QStringLiteral("/registry.reg"); }

RegistryStore::ReadResult RegistryStore::read(RegistryRoot root, const QString& keyPath, const QString& name,
                                              QString* text) const {
    // Order: a stored value comes first, so a written ProgramFilesDir overrides the seeded one.
    // Next comes the seeded value, then NoValue when the key exists, else NoKey.
    if (!rootHoldsValues(root)) return ReadResult::NoKey;
    const QString full = fullPath(root, keyPath);
    Store store = load(path_);
    if (const Key* k = store.find(full)) {
        const int i = k->find(name);
        if (i >= 0) {
            // Leaves *text untouched when the value is not text.
            if (!k->values[i].isText) return ReadResult::NotText;
            if (text) *text = k->values[i].data;
            return ReadResult::Ok;
        }
    }
    if (std::optional<QString> seeded = seededValue(full, name)) {
        if (text) *text = *seeded;
        return ReadResult::Ok;
    }
    // keyExists loads the file a second time.
    return keyExists(root, keyPath) ? ReadResult::NoValue : ReadResult::NoKey;
}

std::optional<QString> RegistryStore::readText(RegistryRoot root, const QString& keyPath,
                                               const QString& name) const {
    QString text;
    if (read(root, keyPath, name, &text) != ReadResult::Ok) return std::nullopt;
    return text;
}

bool RegistryStore::keyExists(RegistryRoot root, const QString& keyPath) const {
    if (!rootHoldsValues(root)) return false;
    const QString folded = fullPath(root, keyPath).toCaseFolded();
    // A path with no backslash is a root alone, which always exists for a root that holds values.
    if (!folded.contains(u'\\')) return true;  // a root itself
    for (const Key& k : load(path_).keys) {
        const QString key = k.path.toCaseFolded();
        // A key also exists when only keys below it are stored, so intermediate keys need no
        // section of their own.
        if (key == folded || isBelow(key, folded)) return true;
    }
    return isSeededKey(fullPath(root, keyPath));
}

QStringList RegistryStore::valueNames(RegistryRoot root, const QString& keyPath) const {
    QStringList names;
    Store store = load(path_);
    // Names come back as stored, with the default value as empty text. The seeded value is not
    // listed, and a key without its own section gives an empty list.
    if (const Key* k = store.find(fullPath(root, keyPath)))
        for (const Value& v : k->values) names.append(v.name);
    return names;
}

QStringList RegistryStore::subKeys(RegistryRoot root, const QString& keyPath) const {
    QStringList names;
    if (!rootHoldsValues(root)) return names;
    const QString parent = fullPath(root, keyPath);
    const QString folded = parent.toCaseFolded();
    QHash<QString, bool> seen;
    for (const Key& k : load(path_).keys) {
        if (!isBelow(k.path.toCaseFolded(), folded)) continue;
        // The child is the first part after the parent's path and backslash, spelled as in the
        // first stored key that shows it. Example: below A, the keys A\x\1 and A\X\2 give just
        // "x".
        const QString child = k.path.mid(parent.size() + 1).section(u'\\', 0, 0);
        if (!seen.contains(child.toCaseFolded())) {
            seen.insert(child.toCaseFolded(), true);
            names.append(child);
        }
    }
    return names;
}

bool RegistryStore::writeText(RegistryRoot root, const QString& keyPath, const QString& name,
                              const QString& text, QString* error) {
    if (!rootHoldsValues(root)) {
        if (error) *error = QStringLiteral("this root holds no values");
        return false;
    }
    const QString full = fullPath(root, keyPath);
    // The change always returns true, so the store is saved even when the text is unchanged.
    return modify(path_, error, [&](Store& store) {
        Key* k = store.find(full);
        if (!k) {
            store.add(Key{full, {}});
            k = &store.keys.back();
        }
        const int i = k->find(name);
        // Keeps the stored spelling of the name while replacing the data; a raw value becomes
        // text.
        if (i >= 0) k->values[i] = Value{k->values[i].name, true, text};
        else k->values.append(Value{name, true, text});
        return true;
    });
}

bool RegistryStore::deleteKey(RegistryRoot root, const QString& keyPath, QString* error) {
    const QString full = fullPath(root, keyPath);
    // A root alone cannot be deleted.
    if (!rootHoldsValues(root) || !full.contains(u'\\')) {
        if (error) *error = QStringLiteral("no such key");
        return false;
    }
    const QString folded = full.toCaseFolded();
    bool found = false;
    const bool ok = modify(path_, error, [&](Store& store) {
        const qsizetype before = store.keys.size();
        // Removes the key itself and every key below it.
        store.keys.removeIf([&](const Key& k) {
            const QString key = k.path.toCaseFolded();
            return key == folded || isBelow(key, folded);
        });
        found = store.keys.size() != before;
        // Positions have shifted, so the index is rebuilt. When no key matched, returning false
        // means nothing is saved.
        store.rebuildIndex();
        return found;
    });
    if (!found && error) *error = QStringLiteral("no such key");
    // Success needs both a saved store and at least one removed key.
    return ok && found;
}

bool RegistryStore::deleteValue(RegistryRoot root, const QString& keyPath, const QString& name, QString* error) {
    const QString full = fullPath(root, keyPath);
    bool found = false;
    const bool ok = modify(path_, error, [&](Store& store) {
        Key* k = store.find(full);
        // A missing key and a missing value both return false, so nothing is saved. The seeded
        // value has no entry and cannot be deleted.
        const int i = k ? k->find(name) : -1;
        if (i < 0) return false;
        k->values.removeAt(i);
        found = true;
        return true;
    });
    if (!found && error) *error = QStringLiteral("no such value");
    return ok && found;
}

}  // namespace vks
