// Operating-system clocks: the high-resolution counter, the millisecond clock, wall time and
// calendar conversions, and the process's own times.
#include "platform/clock.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr int64_t kNanosPerSecond = 1000000000LL;

// With ts zeroed first, a clock that cannot be read yields 0. Signed 64-bit nanoseconds span about
// 292 years, so even wall time counted from 1970 fits until 2262.
int64_t readClock(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return int64_t(ts.tv_sec) * kNanosPerSecond + ts.tv_nsec;
}

double timevalSeconds(const timeval& tv) { return double(tv.tv_sec) + double(tv.tv_usec) / 1e6; }

// Field 22 of /proc/self/stat: the process's start in clock ticks after boot. The command
// name (field 2) may hold blanks and parentheses, so the fields are counted after its last ')'.
bool processStartTicks(unsigned long long* ticks) {
    FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) return false;
    char buf[1024];
    std::size_t n = std::fread(buf, 1, sizeof(buf) - 1, f);
    std::fclose(f);
    buf[n] = '\0';
    const char* p = std::strrchr(buf, ')');
    if (!p) return false;
    ++p;
    // p is before field 3; skip fields 3 to 21.
    for (int field = 3; field < 22; ++field) {
        while (*p == ' ') ++p;
        while (*p && *p != ' ') ++p;
        // Text that ends before field 22 is a failure. Otherwise each pass drops one field, and p
        // ends on the blank before field 22, which sscanf skips.
        if (!*p) return false;
    }
    return std::sscanf(p, " %llu", ticks) == 1;
}

}  // namespace

int64_t clockCounter() { return readClock(CLOCK_MONOTONIC); }   // nanoseconds: kClockCounterFrequency

// The narrowing keeps the low 32 bits, so intervals must be taken by unsigned subtraction: from
// 4294967290 to 5 is 11 ms.
uint32_t clockMilliseconds() { return uint32_t(uint64_t(readClock(CLOCK_MONOTONIC) / 1000000)); }

int64_t clockUtcFileTime() { return kFileTimeUnixEpoch + readClock(CLOCK_REALTIME) / 100; }

int64_t clockLocalFileTime() {
    int64_t utc = clockUtcFileTime();
    // Value and zone offset both come from the one reading, so they belong to the same moment. One
    // hour east adds 3600 * 10000000 units.
    int64_t unixSeconds = (utc - kFileTimeUnixEpoch) / kFileTimeUnitsPerSecond;
    return utc + clockLocalZoneOffset(unixSeconds) * kFileTimeUnitsPerSecond;
}

bool clockToLocalCalendar(int64_t unixSeconds, std::tm* out) {
    time_t t = time_t(unixSeconds);
    if (!localtime_r(&t, out)) {
        *out = std::tm{};
        return false;
    }
    return true;
}

bool clockToUtcCalendar(int64_t unixSeconds, std::tm* out) {
    time_t t = time_t(unixSeconds);
    if (!gmtime_r(&t, out)) {
        *out = std::tm{};
        return false;
    }
    return true;
}

// mktime also reads tm_isdst: a negative value lets the library decide whether daylight saving
// applies.
int64_t clockFromLocalCalendar(std::tm* tm) { return int64_t(mktime(tm)); }

int64_t clockFromUtcCalendar(std::tm* tm) { return int64_t(timegm(tm)); }

int64_t clockLocalZoneOffset(int64_t unixSeconds) {
    std::tm tm{};
    if (!clockToLocalCalendar(unixSeconds, &tm)) return 0;
    // The offset includes daylight saving in force at that moment, so it must not be kept for
    // other dates.
    return tm.tm_gmtoff;
}

bool clockProcessTimes(double* age, double* kernel, double* user) {
    if (age) *age = 0;
    if (kernel) *kernel = 0;
    if (user) *user = 0;
    rusage usage{};
    unsigned long long startTicks = 0;
    long ticksPerSecond = sysconf(_SC_CLK_TCK);
    // Every source is checked before the first result is stored, so a failure leaves the zeros set
    // above.
    if (getrusage(RUSAGE_SELF, &usage) != 0 || !processStartTicks(&startTicks) || ticksPerSecond <= 0)
        return false;
    // The start ticks count time spent suspended, and so does CLOCK_BOOTTIME; CLOCK_MONOTONIC
    // leaves it out and would make the age too small. At 100 ticks per second, 12345 ticks is a
    // start 123.45 s after boot.
    double sinceBoot = double(readClock(CLOCK_BOOTTIME)) / double(kNanosPerSecond);
    double started = double(startTicks) / double(ticksPerSecond);
    if (age) *age = sinceBoot > started ? sinceBoot - started : 0;
    if (kernel) *kernel = timevalSeconds(usage.ru_stime);
    if (user) *user = timevalSeconds(usage.ru_utime);
    return true;
}
