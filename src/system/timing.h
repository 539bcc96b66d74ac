// The program's clocks: CPU ticks, 128 slot timers, wall-clock seconds since 2000-01-01 UTC with
// the server's offsets, and the date and duration texts made from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

inline constexpr int kMaxTimers = 128;
inline constexpr int kTimerGenerationMax = 32767;
inline constexpr int kTimerSlotBits = 16;          // a timer id: generation << 16 | slot
inline constexpr int kTimerIdNone = -1;            // timerAlloc with every slot in use
inline constexpr int64_t kFileTime2000 = 125911584000000000LL;   // 2000-01-01 00:00 UTC
inline constexpr int64_t kUnixSeconds2000 = 946684800;

// Where the clocks read their time. Tests put in clocks of their own; the program uses the
// system's.
struct TimerClock {
    int64_t (*counter)();          // high-resolution counter
    int64_t frequency;             // its ticks per second
    uint32_t (*milliseconds)();    // millisecond clock, used once the counter has run backwards
    int64_t (*utcFileTime)();      // wall time, 100-ns units since 1601-01-01 UTC
    int64_t (*localFileTime)();    // local wall time counted as if it were UTC
};
// Copies the clocks (null: the system's) and starts the tick clock afresh. Call it while no
// other thread reads the clocks.
void timerSetClock(const TimerClock* clock);

// Tick clock.
int64_t timerCpuTicks64();
int64_t timerCpuTicksScaled64();        // callers use the low 32 bits
uint32_t timerCpuSpeed();               // scaled ticks per second
uint32_t timerCpuSeconds();             // whole seconds of the 32-bit scaled tick count
float timerSecondsFromTicks(uint32_t scaledTicks);
double timerTicksToSeconds(int64_t ticks);

// Slot timers. Every call checks the id; a stale or invalid one is ignored and reads 0.
int timerAlloc(const char* file, int line);   // started; kTimerIdNone when all are in use
void timerFree(int id);
void timerStart(int id);
void timerPause(int id);
void timerUnpause(int id);
double timerElapsed(int id);
double timerElapsedReset(int id);
void timerAddSeconds(int id, int seconds);

// Wall clock: seconds since 2000-01-01 00:00 UTC.
int64_t timerFileTime2000();
uint32_t timerSecondsSince2000();
uint32_t timerLocalSecondsSince2000();
int64_t timerMsecsSince2000();
void timerSetDebugOffset(int seconds);    // added to every seconds-since-2000 reading
void timerSetServerTime(uint32_t serverSeconds);
int timerDebugOffset();                   // seconds, as set
int timerServerOffset();                  // the server clock's lead over ours, in seconds
uint32_t timerServerSecondsSince2000();
int timeZoneDifferenceHours();            // -23 to 23
int timerSecondsSince(uint32_t seconds);
// False while fewer than interval seconds have passed since *lastTime; else stores now in
// *lastTime and answers true.
bool timerRateLimit(uint32_t* lastTime, uint32_t interval);
void timerSyncTickSeconds();
std::time_t timerTickSecondsToTime(uint32_t tickSeconds);
// Each output may be null; all are 0 when the system cannot tell.
void timerProcessTimes(double* age, double* kernelSeconds, double* userSeconds);

// Texts of local "now". Each writes into buf and answers it.
char* timeLocalNowString(char* buf, std::size_t size);       // MM-DD-YYYY HH:MM:SS
char* timeLocalNowFileString(char* buf, std::size_t size);   // MM-DD-YYYY HH'MM'SS
char* timeLocalNowDate(char* buf, std::size_t size);         // MM-DD-YYYY
char* timeLocalNowTime(char* buf, std::size_t size);         // HH:MM:SS
// format takes month, day, year, hour, minute and second, as ints.
char* timeLocalNowFormat(char* buf, std::size_t size, const char* format);
int timeLocalDayOfMonth();

// Texts of seconds since 2000, in local time.
char* timeSecondsToDateString(uint32_t seconds, char* buf, std::size_t size);   // YYYY-MM-DD HH:MM:SS
char* timeSecondsToDigits(uint32_t seconds, char* buf, std::size_t size);       // YYMMDD HH:MM:SS
char* timeSecondsToIso(uint32_t seconds, int milliseconds, char* buf, std::size_t size);
const char* timeSecondsToLocalString(uint32_t seconds);       // MM/DD hh:mm AM, reused buffer
const char* timeSecondsToLongLocalString(uint32_t seconds);   // MM/DD/YYYY hh:mm AM, reused buffer
int timeSecondsToYmd(uint32_t seconds);
char* timeSecondsToDurationString(int seconds, char* buf, std::size_t size);
const char* timeCurrentDateString();                          // reused buffer

// Conversions. Seconds since 2000 are 0 for times before 2000 (and beyond 2136).
struct TimeDateRecord {
    uint16_t year, month, day, hour, minute, second;
};
uint32_t timeParseDate(const char* text);
uint32_t timeParseUsDate(const char* text);
std::time_t timeSecondsToTm(uint32_t seconds, std::tm* out);
std::time_t timeSecondsToTmUtc(uint32_t seconds, std::tm* out);
uint32_t timeTmToSeconds(const std::tm* tm);
uint32_t timeTmUtcToSeconds(const std::tm* tm);
uint32_t timeDateRecordToSeconds(const TimeDateRecord* record);
void timeSecondsToDateRecord(uint32_t seconds, TimeDateRecord* record);
void timeMonthIndexToDateRecord(int monthIndex, TimeDateRecord* record);
int timeDateRecordMonthIndex(const TimeDateRecord* record);
int timeDayOfWeek(int month, int year, int day);     // 0 Sunday
int timeDaysInMonth(int monthIndex, int year);       // monthIndex 0 to 11; 0 outside
uint32_t timeStartOfHour(uint32_t seconds, bool add29Seconds);
