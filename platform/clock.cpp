/*
 * Supplies the wall clock, the uptime and a shared 64-bit Mersenne Twister, each fixable from the
 * environment for tests. The fake time is parsed once, on the first call, and is returned by every
 * later call. The generator is a single function-local static that reseedRandom reseeds and
 * nextRandom reads.
 */
#include "platform/clock.h"

#include <QDateTime>
#include <QRegularExpression>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <random>

namespace vks {
namespace {

// The function-local static reads and parses the variable only once. A value that does not match
// leaves set false, and the real clock is used.
bool fakeNow(WallTime* out) {
    static const struct Fixed {
        bool set = false;
        WallTime t;
        Fixed() {
            const char* v = std::getenv("VAKUSU_FAKE_NOW");
            if (!v || !*v) return;
            static const QRegularExpression re(
                QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[T ](\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.(\\d{1,3}))?)?)?$"));
            const auto m = re.match(QString::fromUtf8(v));
            if (!m.hasMatch()) return;
            t.year = m.captured(1).toInt();
            t.month = m.captured(2).toInt();
            t.day = m.captured(3).toInt();
            t.hour = m.captured(4).toInt();
            t.minute = m.captured(5).toInt();
            t.second = m.captured(6).toInt();
            // Fraction digits are padded on the right, so .5 gives 500 and .05 gives 50; a missing
            // group gives an empty capture, which reads as 0.
            t.millisecond = m.captured(7).leftJustified(3, u'0').toInt();
            set = true;
        }
    } fixed;
    if (fixed.set) *out = fixed.t;
    return fixed.set;
}

std::mt19937_64& generator() {
    // Seeded once from random_device at first use, until reseedRandom replaces the seed.
    static std::mt19937_64 g{std::random_device{}()};
    return g;
}

}  // namespace

WallTime wallClockNow() {
    WallTime t;
    if (fakeNow(&t)) return t;
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime tm = now.time();
    t.year = d.year();
    t.month = d.month();
    t.day = d.day();
    t.hour = tm.hour();
    t.minute = tm.minute();
    t.second = tm.second();
    t.millisecond = tm.msec();
    return t;
}

qint64 uptimeMilliseconds() {
    timespec ts{};
#ifdef CLOCK_BOOTTIME
    // CLOCK_BOOTTIME, where it exists, counts suspended time; CLOCK_MONOTONIC is the fallback, and
    // 0 is returned when both fail.
    if (clock_gettime(CLOCK_BOOTTIME, &ts) == 0) return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
#endif
    if (clock_gettime(CLOCK_MONOTONIC, &ts) == 0) return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    return 0;
}

void reseedRandom() {
    if (const char* v = std::getenv("VAKUSU_RANDOM_SEED"); v && *v) {
        // strtoull reads the seed as decimal; text without leading digits gives seed 0.
        generator().seed(std::strtoull(v, nullptr, 10));
        return;
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    generator().seed(std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

double nextRandom() {
    // 53 random bits scaled by 2^-53: always below 1.
    return double(generator()() >> 11) * 0x1.0p-53;
}

}  // namespace vks
