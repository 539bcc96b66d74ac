// The operating-system clocks: counters, wall time, the local zone and calendar conversions.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Compares the clocks with each other and with the C library, then checks zone and calendar
// conversions under a fixed TZ. Wall time is compared with a tolerance, because the readings are
// taken one after another.
TEST(PlatformClock, CountersAndWallTime) {
    int64_t a = clockCounter();
    uint32_t ms = clockMilliseconds();
    int64_t b = clockCounter();
    EXPECT_LE(a, b);
    // Both run on the same monotonic clock.
    EXPECT_NEAR(double(ms), double(b / (kClockCounterFrequency / 1000) % (int64_t(1) << 32)), 5.0);

    int64_t unixNow = int64_t(std::time(nullptr));
    int64_t fromFileTime = (clockUtcFileTime() - kFileTimeUnixEpoch) / kFileTimeUnitsPerSecond;
    EXPECT_NEAR(double(fromFileTime), double(unixNow), 2.0);
}

TEST(PlatformClock, LocalTimeFollowsTheZone) {
    const char* old = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    // A POSIX zone five hours west of UTC without daylight saving, so the offset is the same all
    // year.
    setenv("TZ", "EST5", 1);
    tzset();
    int64_t utc = clockUtcFileTime();
    int64_t local = clockLocalFileTime();
    EXPECT_NEAR(double(local - utc) / double(kFileTimeUnitsPerSecond), -5 * 3600.0, 2.0);
    EXPECT_EQ(clockLocalZoneOffset(0), -5 * 3600);

    std::tm tm{};
    ASSERT_TRUE(clockToLocalCalendar(946684800, &tm));   // 2000-01-01 00:00 UTC
    // Midnight UTC is 19:00 on 31 December 1999 here, and tm_year counts from 1900.
    EXPECT_EQ(tm.tm_year, 99);
    EXPECT_EQ(tm.tm_hour, 19);
    EXPECT_EQ(clockFromLocalCalendar(&tm), 946684800);
    ASSERT_TRUE(clockToUtcCalendar(946684800, &tm));
    EXPECT_EQ(tm.tm_hour, 0);
    tm.tm_mday = 32;   // normalised into February
    EXPECT_EQ(clockFromUtcCalendar(&tm), 946684800 + 31 * 86400);
    EXPECT_EQ(tm.tm_mon, 1);
    EXPECT_EQ(tm.tm_mday, 1);

    // An unset TZ is removed again rather than left as an empty string, which would select a
    // different zone.
    if (old) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

}  // namespace
