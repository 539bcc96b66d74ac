// Short labels of the game's second counters (seconds since 2000-01-01 00:00, already in the
// time to show): a weekday with month/day, or a 12-hour clock time.
#pragma once

#include <cstdint>

inline constexpr int kDayDateBufferSize = 100;

struct CivilTime {
    int year, month, day;  // month 1..12, day 1..31
    int weekday;           // 0 Sunday .. 6 Saturday
    int hour, minute, second;
};
// The calendar fields of a counter; no time zone.
CivilTime civilTimeFromSeconds(uint32_t seconds);

// buffer holds kDayDateBufferSize bytes.
char* formatDayDate(char* buffer, uint32_t seconds);
char* formatHourAmPm(int hour, char* buffer, int bufferSize, int minutes, bool withMinutes);
void formatTimeLabel(uint32_t seconds, char* buffer, int bufferSize);
int timeLabelHour(uint32_t seconds);  // 0..24
