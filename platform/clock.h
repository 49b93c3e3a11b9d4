// The wall clock, the time since the system started, and the random generator
// behind 乱数: one place that tests can fix.
//
// Environment (read here only, for tests):
//   VAKUSU_FAKE_NOW=2024-05-06T07:08:09   the wall clock stands still at that local time
//   VAKUSU_RANDOM_SEED=12345               the generator starts from that seed at every run
// Without them the clock is the system's local time (TZ honoured) and the
// generator is seeded from the clock when a run starts.
#pragma once
#include <QtGlobal>

namespace vks {

struct WallTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// The local date and time now (or the fixed time of VAKUSU_FAKE_NOW).
WallTime wallClockNow();
// Milliseconds since the system started, counting suspended time; 64 bits, never wraps.
qint64 uptimeMilliseconds();

// Seeds the generator: from VAKUSU_RANDOM_SEED when set, else from the clock.
void reseedRandom();
// The next value of the generator, in [0, 1) (never 1).
double nextRandom();

}  // namespace vks
