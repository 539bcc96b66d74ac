// Time and date labels.
#include "ui/uitimelabel.h"

#include "core/language/msgformat.h"

#include <cstdio>
#include <cstring>

namespace {

// Turns a counter of seconds since the start of 2000 into calendar fields, and those into short
// labels written to the caller's buffer. The counter is moved to the Unix epoch in 64 bits, so the
// sum cannot overflow, and no time zone is applied. The clock label and timeLabelHour share one
// rounding helper, whose hour of 24 the formatter wraps to 12 AM.
constexpr int64_t kUnixAt2000 = 946684800;

// Days since 1970-01-01 to a proleptic Gregorian date.
void civilFromDays(int64_t z, int* y, int* m, int* d) {
    // Counts from 1 March of year 0, so a leap day falls at the end of its year. Day 0 gives era
    // 4, year 369 and day 306 of that year, which is 1 January 1970.
    z += 719468;
    // Division truncates towards zero, so negative days are shifted to round down.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, so 10 and 11 are January and February of the next calendar
    // year.
    const int64_t mp = (5 * doy + 2) / 153;
    *d = int(doy - (153 * mp + 2) / 5 + 1);
    *m = int(mp < 10 ? mp + 3 : mp - 9);
    *y = int(yoe + era * 400 + (*m <= 2 ? 1 : 0));
}

// The counter's hour and minute rounded to the nearest minute (the hour may reach 24).
void roundedClock(uint32_t seconds, int* hour, int* minute) {
    const CivilTime t = civilTimeFromSeconds(seconds);
    *hour = t.hour;
    *minute = t.minute + (t.second >= 30 ? 1 : 0);
    if (*minute == 60) {
        *minute = 0;
        // The date is not carried: 23:59:40 becomes 24:00.
        ++*hour;
    }
}

// Falls back to the key itself when there is no text.
const char* translated(const char* key) {
    const char* t = localizedPrintf(key);
    return t ? t : key;
}

}  // namespace

CivilTime civilTimeFromSeconds(uint32_t seconds) {
    const int64_t unix = kUnixAt2000 + int64_t(seconds);
    const int64_t days = unix / 86400;
    const int64_t rest = unix % 86400;
    CivilTime t{};
    civilFromDays(days, &t.year, &t.month, &t.day);
    // Sunday is 0, matching the key table in formatDayDate.
    t.weekday = int((days + 4) % 7);  // 1970-01-01 was a Thursday
    t.hour = int(rest / 3600);
    t.minute = int(rest / 60 % 60);
    t.second = int(rest % 60);
    return t;
}

// The buffer must hold kDayDateBufferSize characters, as no size is passed.
char* formatDayDate(char* buffer, uint32_t seconds) {
    static const char* const keys[7] = {"SundayAbbrev",   "MondayAbbrev", "TuesdayAbbrev", "WednesdayAbbrev",
                                        "ThursdayAbbrev", "FridayAbbrev", "SaturdayAbbrev"};
    const CivilTime t = civilTimeFromSeconds(seconds);
    std::snprintf(buffer, kDayDateBufferSize, "%s %d/%d", translated(keys[t.weekday]), t.month, t.day);
    return buffer;
}

char* formatHourAmPm(int hour, char* buffer, int bufferSize, int minutes, bool withMinutes) {
    if (!buffer || bufferSize <= 0) return buffer;
    // The magnitude in unsigned arithmetic: the most negative hour has no positive int.
    const unsigned magnitude = hour < 0 ? 0u - unsigned(hour) : unsigned(hour);
    const int h = int(magnitude % 24);
    // Hours 0 and 24 show as 12 AM, 12 as 12 PM and 13 as 1 PM.
    const int shown = h == 0 ? 12 : h <= 12 ? h : h - 12;
    const char* suffix = translated(h > 11 ? "PMTime" : "AMTime");
    if (withMinutes) {
        std::snprintf(buffer, size_t(bufferSize), "%d:%s%d%s", shown, minutes < 10 ? "0" : "", minutes, suffix);
    } else {
        std::snprintf(buffer, size_t(bufferSize), "%d%s", shown, suffix);
    }
    return buffer;
}

void formatTimeLabel(uint32_t seconds, char* buffer, int bufferSize) {
    int hour = 0, minute = 0;
    roundedClock(seconds, &hour, &minute);
    formatHourAmPm(hour, buffer, bufferSize, minute, true);
}

int timeLabelHour(uint32_t seconds) {
    int hour = 0, minute = 0;
    // Adding 29 before rounding at 30 rounds any started minute up: 10:59:01 gives 11, while
    // 10:59:00 stays 10.
    roundedClock(seconds + 29u, &hour, &minute);
    return hour;
}
