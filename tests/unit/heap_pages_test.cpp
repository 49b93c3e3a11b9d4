// A large heap and a block of many megabytes ask the system for huge pages.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The VmFlags of the mapping that holds `address`, from /proc/self/smaps.
QString flagsOfMapping(const void* address) {
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        if (dash > 0 && space > dash && !line.startsWith("VmFlags")) {
            bool ok1 = false, ok2 = false;
            const std::uintptr_t from = line.left(dash).toULongLong(&ok1, 16);
            const std::uintptr_t to = line.mid(dash + 1, space - dash - 1).toULongLong(&ok2, 16);
            if (ok1 && ok2) inside = from <= at && at < to;
        } else if (inside && line.startsWith("VmFlags:")) {
            return QString::fromLatin1(line.mid(8)).trimmed();
        }
    }
    return {};
}

bool systemGivesHugePagesOnRequest() {
    QFile mode(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    return mode.open(QIODevice::ReadOnly) && mode.readAll().contains("[madvise]");
}

TEST(HeapPages, ALargeHeapAndALargeBlockAskForHugePages) {
    if (!systemGivesHugePagesOnRequest()) GTEST_SKIP() << "huge pages are not given on request here";
    // Many small blocks (a table's cells): the heap grows past the point where it asks.
    std::vector<void*> cells;
    for (int i = 0; i < 60000; ++i) cells.push_back(std::malloc(1000));
    void* lastCell = std::malloc(1000);
    EXPECT_TRUE(flagsOfMapping(lastCell).split(u' ').contains(QStringLiteral("hg"))) << flagsOfMapping(lastCell).toStdString();
    // One block of many megabytes, mapped on its own.
    void* block = std::malloc(std::size_t(16) << 20);
    EXPECT_TRUE(flagsOfMapping(block).split(u' ').contains(QStringLiteral("hg"))) << flagsOfMapping(block).toStdString();
    // Growing it keeps the request.
    block = std::realloc(block, std::size_t(48) << 20);
    EXPECT_TRUE(flagsOfMapping(block).split(u' ').contains(QStringLiteral("hg"))) << flagsOfMapping(block).toStdString();
    std::free(block);
    std::free(lastCell);
    for (void* c : cells) std::free(c);
}

}  // namespace
