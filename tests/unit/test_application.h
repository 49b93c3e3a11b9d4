// The one application object that event processing in the unit tests needs.
#pragma once
#include <QCoreApplication>

namespace vks::test {

inline void ensureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "unit_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

}  // namespace vks::test
