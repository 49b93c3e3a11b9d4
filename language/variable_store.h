// Variables: a name and its value, and the stores that hold them by folded name.
#pragma once
#include <QHash>
#include <QString>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "language/value.h"
#include "language/verb_tables.h"

namespace vks {

// A variable: a name and its value (language/value.h). A removed variable keeps
// its place in its store, marked absent.
class Variable : public Value {
public:
    QString name;

    bool absent() const { return absent_; }
    void setText(const QString& text) {
        Value::setText(text);
        rows_.reset();
    }
    // Stores formatNumber(value) as the value (the number alone while exactWhole).
    void setNumber(double value) {
        Value::setNumber(value);
        if (rows_) rows_.reset();
    }
    void setValue(const Value& value) {
        assign(value);
        if (rows_) rows_.reset();
    }
    // Appends to the text in place.
    void appendText(const QString& text) {
        Value::appendText(text);
        rows_.reset();
    }
    // Where each line of the text starts, made once per text (element reads).
    const std::vector<qsizetype>& lineStarts() const;

private:
    friend class VariableStore;
    mutable std::shared_ptr<std::vector<qsizetype>> rows_;
    bool absent_ = false;
};

// Variables are found by folded name; a name read once keeps its hash (NameRef).
struct VariableKey {
    const QString* key;
    size_t hash;
};
struct VariableHash {
    using is_transparent = void;
    // Not noexcept on purpose: the standard maps then keep each key's hash with it,
    // so moving a store (on every procedure call) and growing it hash no name again.
    size_t operator()(const QString& s) const { return qHash(s); }
    size_t operator()(const VariableKey& k) const noexcept { return k.hash; }
};
struct VariableKeyEqual {
    using is_transparent = void;
    bool operator()(const QString& a, const QString& b) const noexcept { return a == b; }
    bool operator()(const VariableKey& a, const QString& b) const noexcept { return *a.key == b; }
    bool operator()(const QString& a, const VariableKey& b) const noexcept { return a == *b.key; }
};

// A plain variable name (no element index), folded and hashed once. It keeps the
// variable it found in each store, with the store's stamp at the time: the stamp
// moves whenever a store gains a new name or loses its variables for good, so a
// kept answer holds while the stamp is unchanged (a removed variable stays where
// it is, marked absent).
struct NameRef {
    QString key;         // folded name
    size_t hash = 0;     // of the key, as the variable stores hash it
    bool plain = false;  // no element index: the name is the whole text
    mutable Variable* local = nullptr;
    mutable Variable* global = nullptr;
    mutable quint64 localStamp = 0;
    mutable quint64 globalStamp = 0;
};

// Variables by folded name. A Variable stays where it is while the store lives:
// removing a name marks its variable absent (its value dropped) and the same name
// made again takes the same place. stamp() identifies the store and its set of
// places; it changes when a place is added or the places are dropped (clear), and
// moves with the places when the store is moved.
class VariableStore {
public:
    VariableStore() : map_(std::make_unique<Map>()) {}
    VariableStore(VariableStore&& other) : map_(std::move(other.map_)), stamp_(other.stamp_) {
        other.map_ = std::make_unique<Map>();
        other.stamp_ = nextStamp();
    }
    VariableStore& operator=(VariableStore&& other) {
        map_ = std::move(other.map_);
        stamp_ = other.stamp_;
        other.map_ = std::make_unique<Map>();
        other.stamp_ = nextStamp();
        return *this;
    }

    // Exchanges the variables and places (with the stamp) of two stores.
    void swap(VariableStore& other) noexcept {
        map_.swap(other.map_);
        std::swap(stamp_, other.stamp_);
    }

    Variable* find(const QString& name) { return findKey(foldKey(name)); }
    Variable* findKey(const QString& key) {
        if (map_->empty()) return nullptr;
        auto it = map_->find(key);
        return it == map_->end() || it->second.absent() ? nullptr : &it->second;
    }
    // The place of a name, absent or not; null when the name never had one.
    Variable* placeOf(const NameRef& ref) {
        if (map_->empty()) return nullptr;
        auto it = map_->find(VariableKey{&ref.key, ref.hash});
        return it == map_->end() ? nullptr : &it->second;
    }
    Variable& insert(const QString& name, const QString& value);
    // The variable under a folded key, made (named `name`, empty) when missing.
    Variable& slot(const QString& key, const QString& name);
    bool remove(const QString& name) { return removeKey(foldKey(name)); }
    bool removeKey(const QString& key);
    // Drops every variable and place.
    void clear() {
        map_->clear();
        stamp_ = nextStamp();
    }
    // Marks every variable absent, keeping the places for the same names later.
    void removeAll();
    // A place of this store made a variable again (empty, named `name`) when absent.
    static void revive(Variable& v, const QString& name) {
        if (v.absent_) {
            v.absent_ = false;
            // The name as now written (the same name is usually the same text).
            if (v.name.data_ptr().data() != name.data_ptr().data() && v.name != name) v.name = name;
        } else if (v.name.isEmpty()) {
            v.name = name;
        }
    }
    // Marks the variable at a place of this store absent, its value dropped (the
    // place keeps the name it had).
    static void drop(Variable& v) {
        v.clear();
        if (v.rows_) v.rows_.reset();
        v.absent_ = true;
    }
    quint64 stamp() const { return stamp_; }
    // Calls f(const Variable&) for every variable (removed ones are passed over),
    // in no particular order.
    template <class F>
    void forEach(F&& f) const {
        for (const auto& entry : *map_) {
            if (!entry.second.absent_) f(entry.second);
        }
    }
    // No variable (places of removed ones do not count).
    bool isEmpty() const {
        for (const auto& entry : *map_) {
            if (!entry.second.absent_) return false;
        }
        return true;
    }

private:
    static quint64 nextStamp() { return ++lastStamp_; }
    using Map = std::unordered_map<QString, Variable, VariableHash, VariableKeyEqual>;  // key: folded name
    std::unique_ptr<Map> map_;  // held apart, so that swapping stores swaps two pointers
    quint64 stamp_ = nextStamp();
    static inline quint64 lastStamp_ = 0;
};

}  // namespace vks
