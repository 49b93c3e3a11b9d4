// The C++ side of the plug-ins that ship with Vakusu: each class derives from
// PluginObject, and pluginClass<T>() gives the C table (plugins/vakusu_plugin.h).
// No exception crosses into the engine: each becomes VAKUSU_FAILED with its text.
#pragma once
#include <exception>
#include <string>

#include "plugins/vakusu_plugin.h"

namespace vakusu_extra {

// The base for one plug-in object. Each of the three calls answers VAKUSU_NOT_MINE unless a
// subclass overrides it, so a class answers only the words it knows.
class PluginObject {
public:
    explicit PluginObject(const vakusu_host* host) : host_(host) {}
    virtual ~PluginObject() = default;
    // Each answers VAKUSU_HANDLED, VAKUSU_NOT_MINE or VAKUSU_FAILED (with fail()).
    virtual int set(const std::string& word, const std::string& value, double number) {
        (void)word, (void)value, (void)number;
        return VAKUSU_NOT_MINE;
    }
    virtual int get(const std::string& word, std::string* value) {
        (void)word, (void)value;
        return VAKUSU_NOT_MINE;
    }
    virtual int run(const std::string& verb, const std::string& noun) {
        (void)verb, (void)noun;
        return VAKUSU_NOT_MINE;
    }
    // The text of the last failure; it stays until the next fail() and lives as long as the
    // object.
    const std::string& error() const { return error_; }
    // Public, so that the C table's functions, which are outside the class, can turn a caught
    // exception into a failure.
    int failWith(std::string why) { return fail(std::move(why)); }

protected:
    // Records why and returns VAKUSU_FAILED, so a failing path reads as "return fail(...)".
    int fail(std::string why) {
        error_ = std::move(why);
        return VAKUSU_FAILED;
    }
    // The value of an expression of the language (a noun as written: 「a.png」, Ａ ...).
    std::string evaluate(const std::string& expression) const {
        // A null answer from the host becomes an empty string.
        const char* v = host_->evaluate(host_->context, expression.c_str());
        return v ? v : "";
    }
    const vakusu_host* host_;
    std::string error_;
};

// One static table per class T, built on the first call; later calls return the same pointer. The
// name is stored as a pointer, so it must outlive the table, as the string literals passed in here
// do.
template <typename T>
const vakusu_plugin_class* pluginClass(const char* name) {
    static const vakusu_plugin_class table = {
        VAKUSU_PLUGIN_ABI, sizeof(vakusu_plugin_class), name, 0,
        [](const vakusu_host* host) -> void* {
            // Any exception during construction, bad_alloc included, gives null instead of an
            // object.
            try {
                return static_cast<PluginObject*>(new T(host));
            } catch (...) {
                return nullptr;
            }
        },
        [](void* self) { delete static_cast<PluginObject*>(self); },
        [](void* self, const char* word, const char* value, double number, const char*) -> int {
            auto* o = static_cast<PluginObject*>(self);
            try {
                // Null strings from the engine become empty strings before they reach the object.
                return o->set(word ? word : "", value ? value : "", number);
            } catch (const std::exception& e) {
                return o->failWith(e.what());
            }
        },
        [](void* self, const char* word, vakusu_answer* answer, vakusu_set_answer setAnswer) -> int {
            auto* o = static_cast<PluginObject*>(self);
            try {
                std::string value;
                const int r = o->get(word ? word : "", &value);
                // The answer is handed to the engine only when the object handled the word.
                if (r == VAKUSU_HANDLED) setAnswer(answer, value.data(), value.size());
                return r;
            } catch (const std::exception& e) {
                return o->failWith(e.what());
            }
        },
        [](void* self, const char* verb, const char* noun) -> int {
            auto* o = static_cast<PluginObject*>(self);
            try {
                return o->run(verb ? verb : "", noun ? noun : "");
            } catch (const std::exception& e) {
                return o->failWith(e.what());
            }
        },
        nullptr,
        [](void* self) -> const char* {
            // Gives null for a null object; otherwise a pointer that stays valid until the
            // object's next failure.
            return self ? static_cast<PluginObject*>(self)->error().c_str() : nullptr;
        },
    };
    return &table;
}

}  // namespace vakusu_extra
