// Libraries that only a few commands need are opened when first used, so that
// starting a script does not pay for loading them and all they depend on.
#pragma once
#include <QLibrary>
#include <QString>
#include <initializer_list>
#include <mutex>
#include <vector>

namespace vks {

class LazyLibrary {
public:
    // Names as QLibrary takes them, with a major version (-1: none), tried in order.
    struct Candidate {
        const char* name;
        int version;
    };
    LazyLibrary(std::initializer_list<Candidate> candidates) : candidates_(candidates) {}

    // The address of a function of the library; null when the library or the
    // function cannot be found (error() says why).
    template <typename Function>
    Function resolve(const char* symbol) {
        if (!open()) return nullptr;
        auto f = reinterpret_cast<Function>(library_.resolve(symbol));
        if (!f) error_ = library_.errorString();
        return f;
    }
    QString error() const { return error_; }

private:
    bool open() {
        std::call_once(opened_, [this] {
            for (const Candidate& c : candidates_) {
                if (c.version >= 0) library_.setFileNameAndVersion(QString::fromLatin1(c.name), c.version);
                else library_.setFileName(QString::fromLatin1(c.name));
                if (library_.load()) return;
                error_ = library_.errorString();
            }
        });
        return library_.isLoaded();
    }

    std::vector<Candidate> candidates_;
    std::once_flag opened_;
    QLibrary library_;
    QString error_;
};

}  // namespace vks
