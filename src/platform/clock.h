// Operating-system clocks: the high-resolution counter, the millisecond clock, wall time and
// calendar conversions, and the process's own times.
#pragma once

#include <cstdint>
#include <ctime>

// 100-nanosecond units ("file time") between 1601-01-01 and 1970-01-01, both UTC.
inline constexpr int64_t kFileTimeUnixEpoch = 116444736000000000LL;
inline constexpr int64_t kFileTimeUnitsPerSecond = 10000000LL;

// A monotonic counter and its ticks per second.
inline constexpr int64_t kClockCounterFrequency = 1000000000LL;
int64_t clockCounter();

// Milliseconds of a monotonic clock, wrapping after 2^32 (about 49.7 days).
uint32_t clockMilliseconds();

// Wall time as file time: UTC, and the local wall time counted as if it were UTC.
int64_t clockUtcFileTime();
int64_t clockLocalFileTime();

// Calendar conversions of the C library, made thread-safe. The "to" forms answer false when
// the time cannot be represented; the "from" forms answer -1 for an unrepresentable record.
bool clockToLocalCalendar(int64_t unixSeconds, std::tm* out);
bool clockToUtcCalendar(int64_t unixSeconds, std::tm* out);
int64_t clockFromLocalCalendar(std::tm* tm);   // normalises *tm like mktime
int64_t clockFromUtcCalendar(std::tm* tm);     // normalises *tm like timegm

// Seconds east of UTC of the local zone at the given moment.
int64_t clockLocalZoneOffset(int64_t unixSeconds);

// The process's age and its kernel and user processor times, in seconds; false (and all 0)
// when the system cannot tell.
bool clockProcessTimes(double* age, double* kernel, double* user);
