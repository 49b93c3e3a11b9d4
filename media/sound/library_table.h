// A table of functions of a library opened when first used: filled once, then
// either complete or absent (with the reason).
#pragma once
#include <QString>
#include <mutex>

#include "platform/lazy_library.h"

namespace vks::sound {

class Binder {
public:
    explicit Binder(LazyLibrary& library) : library_(library) {}
    template <typename Function>
    void operator()(Function& slot, const char* name) {
        slot = library_.resolve<Function>(name);
        if (!slot) complete_ = false;
    }
    bool complete() const { return complete_; }
    LazyLibrary& library() { return library_; }

private:
    LazyLibrary& library_;
    bool complete_ = true;
};

// Runs `fill` once (it binds every function and may set up the library, giving
// false with *why on failure); the table afterwards, or null with *why.
template <typename Table, typename Fill>
const Table* libraryTable(LazyLibrary& library, Fill fill, QString* why) {
    static Table table{};
    static bool ready = false;
    static QString failure;
    static std::once_flag once;
    std::call_once(once, [&] {
        Binder bind(library);
        QString reason;
        const bool done = fill(bind, table, &reason);
        if (!bind.complete()) failure = library.error();
        else if (!done) failure = reason;
        else ready = true;
    });
    if (!ready && why) *why = failure;
    return ready ? &table : nullptr;
}

}  // namespace vks::sound
