// The program's clocks: CPU ticks, 128 slot timers, wall-clock seconds since 2000-01-01 UTC with
// the server's offsets, and the date and duration texts made from them.
#include "system/timing.h"

#include "platform/clock.h"
#include "platform/threadid.h"

#include <atomic>
#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

constexpr int kScaledTicksPerSecondMax = 20000;   // the scaled frequency stays below this
constexpr int kMaxScaleShift = 31;
// An id carries its slot index in these low bits and its generation above them, so this mask
// splits the two.
constexpr int kTimerSlotMask = (1 << kTimerSlotBits) - 1;
constexpr int kServerOffsetSlack = 1;             // seconds of jitter a server offset ignores
constexpr int kDateTextSize = 32;
constexpr int kUsDateSuffixSize = 128;
// Marks an atomic as not yet set. Zero would not do, because it is a possible reading, base or
// difference.
constexpr int64_t kNoValue = INT64_MIN;

// ---- clock sources

constexpr TimerClock kSystemClock = {&clockCounter, kClockCounterFrequency, &clockMilliseconds,
                                     &clockUtcFileTime, &clockLocalFileTime};
// timerSetClock copies the caller's struct here, so that struct need not outlive the call; only
// its functions must.
TimerClock g_customClock;
// The pointer is stored with release and loaded with acquire, so a thread that sees the custom
// clock also sees the members filled in before it was published.
constinit std::atomic<const TimerClock*> g_clock{&kSystemClock};

const TimerClock& activeClock() { return *g_clock.load(std::memory_order_acquire); }

// ---- tick clock

// The smallest s with 2^s not below frequency / 20,000, so that frequency >> s stays within
// about 10,000 to 20,000 ticks a second; -1 when no shift up to 31 is enough.
constexpr int scaleShiftFor(int64_t frequency) {
    // At 10,000,000 ticks a second the target is 500, so s is 9 (512) and the scaled rate is
    // 10,000,000 >> 9 = 19,531.
    int64_t target = frequency / kScaledTicksPerSecondMax;
    for (int s = 0; s <= kMaxScaleShift; ++s)
        if ((int64_t(1) << s) >= target) return s;
    return -1;
}

// Worked out at compile time, which the constant initialisation of g_ticks below depends on.
constexpr int kSystemScaleShift = scaleShiftFor(kClockCounterFrequency);

// Constant-initialised, so that the clocks work during other modules' static start-up.
struct TickClockState {
    std::atomic<uint32_t> epoch{1};          // bumped by timerSetClock: per-thread readings expire
    // Set once some thread has seen the counter run backwards. From then on all threads use the
    // millisecond fallback, until timerSetClock resets it.
    std::atomic<bool> unreliable{false};
    // The tick value the fallback counts on from; the first thread that notices the fault sets it.
    std::atomic<int64_t> fallbackBase{kNoValue};
    // The millisecond reading of the first fallback call, which stands for zero elapsed time.
    std::atomic<int64_t> firstMilliseconds{kNoValue};
    std::atomic<int> scaleShift{kSystemScaleShift};
    std::atomic<uint32_t> scaledFrequency{uint32_t(kClockCounterFrequency >> kSystemScaleShift)};
};
constinit TickClockState g_ticks;

// The latest counter reading of one thread and the epoch it belongs to. Readings are compared
// within a thread only, since two threads may read in one order and compare in another.
struct ThreadTicks {
    uint32_t epoch;
    int64_t last;
};
// Epoch 0 differs from the clock's starting epoch of 1, so a thread's first reading is not
// compared with the zero in last.
constinit thread_local ThreadTicks t_ticks{0, 0};

// Forgets the fallback state and rescales for a new frequency. The epoch is bumped last, with
// release, so that a thread which sees the new epoch also sees the fields reset before it.
void resetTickClock(int64_t frequency) {
    int shift = scaleShiftFor(frequency);
    g_ticks.scaleShift.store(shift, std::memory_order_relaxed);
    // No shift is enough only for absurd frequencies; the ticks are then used unscaled.
    int64_t scaled = shift < 0 ? frequency : frequency >> shift;
    // Kept at 1 or more because timerCpuSeconds and timerSecondsFromTicks divide by it.
    g_ticks.scaledFrequency.store(uint32_t(scaled > 0 ? scaled : 1), std::memory_order_relaxed);
    g_ticks.unreliable.store(false, std::memory_order_relaxed);
    g_ticks.fallbackBase.store(kNoValue, std::memory_order_relaxed);
    g_ticks.firstMilliseconds.store(kNoValue, std::memory_order_relaxed);
    g_ticks.epoch.fetch_add(1, std::memory_order_release);
}

// Raw ticks per second; 1 stands in for a zero or negative frequency, so the divisions by it stay
// defined.
int64_t counterFrequency() { return activeClock().frequency > 0 ? activeClock().frequency : 1; }

// ---- slot timers

struct TimerSlot {
    // Tick reading at which the current running stretch began; it has no meaning while the timer
    // is paused.
    int64_t start = 0;
    // Ticks of the stretches that timerPause has closed. The elapsed time is this plus, while
    // running, now - start.
    int64_t accumulated = 0;
    bool paused = false;
    std::atomic<bool> inUse{false};
    // The generation already shifted above the slot bits, so that it compares directly with an id
    // whose slot bits are masked off.
    std::atomic<uint32_t> generationId{0};
    const char* file = nullptr;
    int line = 0;
    uint32_t threadId = 0;
};
TimerSlot g_timers[kMaxTimers];
std::mutex g_timerAllocLock;
// Guarded by g_timerAllocLock and shared by all slots, so a slot that is reused soon gets a
// different generation.
int g_timerGeneration = 0;
bool g_timersExhausted = false;   // for a debugger: some caller wanted a 129th timer

// Turns an id into its slot, or null when the slot index is out of range, the slot is free, or it
// has a new owner. If slot 5 was given out in generation 3 and later again in generation 8, the
// old id still carries 3 and is refused. The timer functions do nothing, or answer 0, on null.
TimerSlot* timerSlot(int id) {
    uint32_t bits = uint32_t(id);
    uint32_t slot = bits & kTimerSlotMask;
    if (slot >= uint32_t(kMaxTimers)) return nullptr;
    TimerSlot& t = g_timers[slot];
    if (!t.inUse.load(std::memory_order_acquire)) return nullptr;
    if (t.generationId.load(std::memory_order_relaxed) != (bits & ~uint32_t(kTimerSlotMask))) return nullptr;
    return &t;
}

// ---- wall clock

std::atomic<int> g_debugOffset{0};
// Server time minus this machine's UTC seconds; turns the own clock into server time.
std::atomic<int> g_serverClockOffset{0};
// Server time minus this machine's local seconds; only timeZoneDifferenceHours uses it.
std::atomic<int> g_serverZoneOffset{0};
// Seconds since 2000 at which the tick seconds were zero.
std::atomic<int64_t> g_tickSecondsBase{kNoValue};

// The sum is taken modulo 2^32, so a negative offset subtracts: -5 is added as 4,294,967,291,
// which turns 100 into 95.
uint32_t secondsFromFileTime(int64_t fileTime) {
    return uint32_t((fileTime - kFileTime2000) / kFileTimeUnitsPerSecond) +
           uint32_t(g_debugOffset.load(std::memory_order_relaxed));
}

// Replaces a stored offset only when the candidate is more than a second away, so that the
// one-second resolution of the server's clock does not make it jitter.
void updateOffset(std::atomic<int>& stored, int candidate) {
    // Widened to 64 bits so that the difference of two ints cannot overflow. With 100 stored, 99
    // and 101 change nothing and 102 is taken. The comparison is with the stored value, not the
    // last candidate, so a slow drift is still picked up once it reaches two seconds.
    int64_t diff = int64_t(candidate) - stored.load(std::memory_order_relaxed);
    if (diff > kServerOffsetSlack || diff < -kServerOffsetSlack) stored.store(candidate, std::memory_order_relaxed);
}

// ---- calendar helpers

int64_t unixFromSeconds2000(uint32_t seconds) { return int64_t(seconds) + kUnixSeconds2000; }

// Unix seconds to seconds since 2000: 0 before 2000 and beyond what 32 bits hold.
uint32_t seconds2000FromUnix(int64_t unixSeconds) {
    // -1 is how the calendar conversions report failure, so a failed conversion also ends as 0.
    if (unixSeconds == -1 || unixSeconds < kUnixSeconds2000) return 0;
    int64_t s = unixSeconds - kUnixSeconds2000;
    return s > int64_t(UINT32_MAX) ? 0 : uint32_t(s);
}

std::tm localCalendar(uint32_t seconds) {
    std::tm tm{};
    clockToLocalCalendar(unixFromSeconds2000(seconds), &tm);
    return tm;
}

// Local "now" from the clock source: the local file time is the local wall time counted as if
// it were UTC, so its UTC calendar holds the local fields.
std::tm localNow() {
    std::tm tm{};
    int64_t local = activeClock().localFileTime();
    clockToUtcCalendar((local - kFileTimeUnixEpoch) / kFileTimeUnitsPerSecond, &tm);
    return tm;
}

// Declared separately to carry the attribute, which lets the compiler check the arguments against
// a literal format.
char* formatInto(char* buf, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
char* formatInto(char* buf, std::size_t size, const char* format, ...) {
    // With no room even for a terminator nothing is written. Otherwise vsnprintf cuts the text to
    // size - 1 characters and terminates it.
    if (!buf || size == 0) return buf;
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, size, format, args);
    va_end(args);
    return buf;
}

// The arguments are six ints in the fixed order month, day, year, hour, minute, second. A format,
// including one passed to timeLocalNowFormat, may stop early but must take them as ints in that
// order.
char* formatNow(char* buf, std::size_t size, const char* format) {
    std::tm tm = localNow();
    return formatInto(buf, size, format, tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900, tm.tm_hour,
                      tm.tm_min, tm.tm_sec);
}

// Hour 0 and hour 12 both give 12; 13 gives 1.
int hour12(int hour) {
    int h = hour % 12;
    return h == 0 ? 12 : h;
}

const char* amPm(int hour) { return hour < 12 ? "AM" : "PM"; }

// A decimal field as atoi reads it (blanks, sign, digits), kept within a range that calendar
// arithmetic cannot overflow.
int readField(const char* text) {
    constexpr long kLimit = 1000000;
    // strtol stops at the first character that is not part of the number, so the start of
    // "05-17-2004" reads as 5 without cutting the text up.
    long v = std::strtol(text, nullptr, 10);
    if (v > kLimit) return int(kLimit);
    if (v < -kLimit) return int(-kLimit);
    return int(v);
}

uint32_t localFieldsToSeconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative value leaves it to the conversion to find out whether daylight saving applies on
    // that date.
    tm.tm_isdst = -1;
    return timeTmToSeconds(&tm);
}

}  // namespace

// Installs a copy of the given clock, or the system clock for null, and starts tick keeping anew.
// The debug and server offsets stay as they are. Timers already running keep start readings of the
// old clock, so they need a timerStart afterwards.
void timerSetClock(const TimerClock* clock) {
    if (clock) {
        g_customClock = *clock;
        // A member left null is the system's own clock.
        if (!g_customClock.counter) {
            // Counter and frequency are replaced together, since a frequency only fits the counter
            // it describes.
            g_customClock.counter = kSystemClock.counter;
            g_customClock.frequency = kSystemClock.frequency;
        }
        if (!g_customClock.milliseconds) g_customClock.milliseconds = kSystemClock.milliseconds;
        if (!g_customClock.utcFileTime) g_customClock.utcFileTime = kSystemClock.utcFileTime;
        if (!g_customClock.localFileTime) g_customClock.localFileTime = kSystemClock.localFileTime;
        g_clock.store(&g_customClock, std::memory_order_release);
    } else {
        g_clock.store(&kSystemClock, std::memory_order_release);
    }
    // Must follow the store above, because it takes the frequency from the clock now active.
    resetTickClock(activeClock().frequency);
    // The old base belonged to the old tick count; the next timerTickSecondsToTime makes a new
    // one.
    g_tickSecondsBase.store(kNoValue, std::memory_order_relaxed);
}

// ---- tick clock

int64_t timerCpuTicks64() {
    const TimerClock& clock = activeClock();
    if (!g_ticks.unreliable.load(std::memory_order_acquire)) {
        int64_t now = clock.counter();
        uint32_t epoch = g_ticks.epoch.load(std::memory_order_acquire);
        ThreadTicks& mine = t_ticks;
        if (mine.epoch == epoch && now < mine.last) {
            // The counter ran backwards (processors whose counters disagree): fall back for
            // the rest of the run, continuing from this thread's last good reading.
            int64_t expected = kNoValue;
            // Only the first thread to notice sets the base; for later ones the exchange fails and
            // the base stays. It is set before the flag is released, so whoever sees the flag
            // finds a base.
            g_ticks.fallbackBase.compare_exchange_strong(expected, mine.last);
            g_ticks.unreliable.store(true, std::memory_order_release);
        }
        mine.epoch = epoch;
        mine.last = now;
        // Checked again because this thread, or another one meanwhile, may have just raised the
        // flag; the counter reading is then dropped in favour of the fallback.
        if (!g_ticks.unreliable.load(std::memory_order_acquire)) return now;
    }
    uint32_t ms = clock.milliseconds();
    int64_t first = kNoValue;
    // When the exchange succeeds, first still holds kNoValue and needs the assignment. When it
    // fails, the exchange has already loaded the stored reading into first.
    if (g_ticks.firstMilliseconds.compare_exchange_strong(first, int64_t(ms))) first = ms;
    uint32_t elapsed = ms - uint32_t(first);   // wraps with the millisecond clock
    // Milliseconds become ticks of the counter's own frequency, so callers need not know which
    // source is in use. Multiplying first keeps the fraction: at 1,500 ticks a second, 3 ms give 4
    // ticks, while dividing first would give 3.
    return g_ticks.fallbackBase.load(std::memory_order_relaxed) + int64_t(elapsed) * counterFrequency() / 1000;
}

// A shift of 0 or -1 leaves the ticks as they are; -1 is what scaleShiftFor answers when no shift
// is enough.
int64_t timerCpuTicksScaled64() {
    int shift = g_ticks.scaleShift.load(std::memory_order_relaxed);
    int64_t ticks = timerCpuTicks64();
    return shift > 0 ? ticks >> shift : ticks;
}

uint32_t timerCpuSpeed() { return g_ticks.scaledFrequency.load(std::memory_order_relaxed); }

uint32_t timerCpuSeconds() { return uint32_t(timerCpuTicksScaled64()) / timerCpuSpeed(); }

// For differences of scaled ticks. A float holds whole numbers exactly up to 16,777,216, so larger
// counts lose single ticks.
float timerSecondsFromTicks(uint32_t scaledTicks) { return float(scaledTicks) / float(timerCpuSpeed()); }

// Takes raw ticks from timerCpuTicks64, not scaled ones.
double timerTicksToSeconds(int64_t ticks) { return double(ticks) / double(counterFrequency()); }

// ---- slot timers

int timerAlloc(const char* file, int line) {
    TimerSlot* slot = nullptr;
    int index = 0;
    uint32_t generationId = 0;
    {
        std::lock_guard<std::mutex> lock(g_timerAllocLock);
        // Takes the lowest free slot. The lock keeps two callers from choosing the same one;
        // timerFree does not need it, as it only clears the flag.
        for (index = 0; index < kMaxTimers; ++index)
            if (!g_timers[index].inUse.load(std::memory_order_relaxed)) break;
        if (index == kMaxTimers) {
            g_timersExhausted = true;
            return kTimerIdNone;
        }
        // Generations run from 1 to the maximum and then start again at 1. Leaving out 0 keeps the
        // id of slot 0 from being 0.
        if (++g_timerGeneration > kTimerGenerationMax || g_timerGeneration <= 0) g_timerGeneration = 1;
        slot = &g_timers[index];
        generationId = uint32_t(g_timerGeneration) << kTimerSlotBits;
        // The new generation goes in before the slot counts as used, so that a stale id of the
        // slot's previous owner can never pass the check.
        slot->generationId.store(generationId, std::memory_order_relaxed);
        slot->inUse.store(true, std::memory_order_release);
    }
    // Written outside the lock: the slot is already marked as used, and nobody else has its id
    // yet.
    slot->file = file;
    slot->line = line;
    slot->threadId = threadCurrentId();
    int id = int(generationId | uint32_t(index));
    // Also clears the accumulated ticks and the pause left by the slot's previous owner.
    timerStart(id);
    return id;
}

// Freeing twice does nothing, even when the slot has since gone to another owner, because the old
// generation no longer matches.
void timerFree(int id) {
    if (TimerSlot* t = timerSlot(id)) t->inUse.store(false, std::memory_order_release);
}

// Restarts from zero and leaves the timer running, even if it was paused.
void timerStart(int id) {
    if (TimerSlot* t = timerSlot(id)) {
        t->accumulated = 0;
        t->paused = false;
        t->start = timerCpuTicks64();
    }
}

void timerPause(int id) {
    TimerSlot* t = timerSlot(id);
    // A second pause must not pass, or the stretch since start would be added twice.
    if (!t || t->paused) return;
    t->accumulated += timerCpuTicks64() - t->start;
    t->paused = true;
}

void timerUnpause(int id) {
    TimerSlot* t = timerSlot(id);
    // On a running timer this would move start and lose the ticks since then.
    if (!t || !t->paused) return;
    t->start = timerCpuTicks64();
    t->paused = false;
}

// Started at tick 1000, paused at 1500, resumed at 4000 and read at 4200, a timer has 500 + 200 =
// 700 ticks. Reading does not change it.
double timerElapsed(int id) {
    TimerSlot* t = timerSlot(id);
    if (!t) return 0;
    int64_t ticks = t->accumulated;
    if (!t->paused) ticks += timerCpuTicks64() - t->start;
    return double(ticks) / double(counterFrequency());
}

double timerElapsedReset(int id) {
    TimerSlot* t = timerSlot(id);
    if (!t) return 0;
    int64_t ticks = t->accumulated;
    if (!t->paused) {
        // One reading both ends this stretch and starts the next, so no ticks are lost between
        // them.
        int64_t now = timerCpuTicks64();
        ticks += now - t->start;
        t->start = now;
    }
    return double(ticks) / double(counterFrequency());
}

// Moves start later, so a running timer that stood at 10 seconds shows 7 after adding 3. On a
// paused timer it has no effect, since timerUnpause overwrites start.
void timerAddSeconds(int id, int seconds) {
    if (TimerSlot* t = timerSlot(id)) t->start += int64_t(seconds) * counterFrequency();
}

// ---- wall clock

int64_t timerFileTime2000() { return kFileTime2000; }

uint32_t timerSecondsSince2000() { return secondsFromFileTime(activeClock().utcFileTime()); }

uint32_t timerLocalSecondsSince2000() { return secondsFromFileTime(activeClock().localFileTime()); }

// File times count units of 100 nanoseconds, 10,000 to the millisecond. The debug offset is in
// seconds and is widened before the multiplication.
int64_t timerMsecsSince2000() {
    return (activeClock().utcFileTime() - kFileTime2000) / 10000 +
           int64_t(g_debugOffset.load(std::memory_order_relaxed)) * 1000;
}

void timerSetDebugOffset(int seconds) { g_debugOffset.store(seconds, std::memory_order_relaxed); }

void timerSetServerTime(uint32_t serverSeconds) {
    // The unsigned difference read as int gives the signed one: server 1,000 against local 4,600
    // gives -3,600. Both readings include the debug offset, so it cancels out of the server time
    // until it is changed; the next call then adapts.
    updateOffset(g_serverZoneOffset, int(serverSeconds - timerLocalSecondsSince2000()));
    updateOffset(g_serverClockOffset, int(serverSeconds - timerSecondsSince2000()));
}

int timerDebugOffset() { return g_debugOffset.load(std::memory_order_relaxed); }
int timerServerOffset() { return g_serverClockOffset.load(std::memory_order_relaxed); }

uint32_t timerServerSecondsSince2000() {
    return timerSecondsSince2000() + uint32_t(g_serverClockOffset.load(std::memory_order_relaxed));
}

// Rounds half an hour away from zero on both sides, so that +d and -d give opposite hours.
int timeZoneDifferenceHours() {
    int64_t d = g_serverZoneOffset.load(std::memory_order_relaxed);
    // 5,400 seconds give 2 hours and -5,400 give -2, while 1,799 give 0. A difference of 90,000
    // seconds is 25 hours and comes out as 1.
    int64_t hours = d >= 0 ? (d + 1800) / 3600 : (d - 1800) / 3600;
    return int(hours % 24);   // truncating remainder: the sign is kept, -23 to 23
}

// Negative for a time in the future; right as long as the two lie less than 2^31 seconds apart.
int timerSecondsSince(uint32_t seconds) { return int(timerSecondsSince2000() - seconds); }

// With *lastTime 100 and interval 10, a call at 109 is refused and one at 110 passes and is
// recorded. A refused call leaves *lastTime alone, so frequent calls do not prolong the wait. If
// the clock was set back, the unsigned difference becomes huge and the call passes.
bool timerRateLimit(uint32_t* lastTime, uint32_t interval) {
    uint32_t now = timerSecondsSince2000();
    if (now - *lastTime < interval) return false;
    *lastTime = now;
    return true;
}

// With the wall clock at 1,000 and the tick seconds at 40 the base is 960, so tick second 100
// later means 1,060.
void timerSyncTickSeconds() {
    g_tickSecondsBase.store(int64_t(timerSecondsSince2000()) - int64_t(timerCpuSeconds()), std::memory_order_relaxed);
}

std::time_t timerTickSecondsToTime(uint32_t tickSeconds) {
    // The base is made on first use and then kept, so a later change of the wall clock shifts
    // results only after another timerSyncTickSeconds.
    if (g_tickSecondsBase.load(std::memory_order_relaxed) == kNoValue) timerSyncTickSeconds();
    return std::time_t(int64_t(tickSeconds) + g_tickSecondsBase.load(std::memory_order_relaxed) + kUnixSeconds2000);
}

void timerProcessTimes(double* age, double* kernelSeconds, double* userSeconds) {
    clockProcessTimes(age, kernelSeconds, userSeconds);
}

// ---- formatters

char* timeLocalNowString(char* buf, std::size_t size) { return formatNow(buf, size, "%02d-%02d-%04d %02d:%02d:%02d"); }

// Apostrophes stand for the colons, which Windows does not allow in file names.
char* timeLocalNowFileString(char* buf, std::size_t size) {
    return formatNow(buf, size, "%02d-%02d-%04d %02d'%02d'%02d");
}

char* timeLocalNowDate(char* buf, std::size_t size) {
    std::tm tm = localNow();
    return formatInto(buf, size, "%02d-%02d-%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
}

char* timeLocalNowTime(char* buf, std::size_t size) {
    // formatNow is no help here, as its arguments begin with the month.
    std::tm tm = localNow();
    return formatInto(buf, size, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
}

char* timeLocalNowFormat(char* buf, std::size_t size, const char* format) { return formatNow(buf, size, format); }

int timeLocalDayOfMonth() { return localNow().tm_mday; }

char* timeSecondsToDateString(uint32_t seconds, char* buf, std::size_t size) {
    std::tm tm = localCalendar(seconds);
    return formatInto(buf, size, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                      tm.tm_hour, tm.tm_min, tm.tm_sec);
}

char* timeSecondsToDigits(uint32_t seconds, char* buf, std::size_t size) {
    std::tm tm = localCalendar(seconds);
    return formatInto(buf, size, "%02d%02d%02d %02d:%02d:%02d", (tm.tm_year + 1900) % 100, tm.tm_mon + 1, tm.tm_mday,
                      tm.tm_hour, tm.tm_min, tm.tm_sec);
}

char* timeSecondsToIso(uint32_t seconds, int milliseconds, char* buf, std::size_t size) {
    std::tm tm = localCalendar(seconds);
    return formatInto(buf, size, "%d-%02d-%02dT%02d:%02d:%02d.%d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                      tm.tm_hour, tm.tm_min, tm.tm_sec, milliseconds);
}

const char* timeSecondsToLocalString(uint32_t seconds) {
    // One buffer per thread: the result holds until the next call of this function on the same
    // thread.
    static thread_local char buf[kDateTextSize];
    std::tm tm = localCalendar(seconds);
    return formatInto(buf, sizeof(buf), "%02d/%02d %02d:%02d %s", tm.tm_mon + 1, tm.tm_mday, hour12(tm.tm_hour),
                      tm.tm_min, amPm(tm.tm_hour));
}

const char* timeSecondsToLongLocalString(uint32_t seconds) {
    static thread_local char buf[kDateTextSize];
    std::tm tm = localCalendar(seconds);
    return formatInto(buf, sizeof(buf), "%02d/%02d/%04d %02d:%02d %s", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900,
                      hour12(tm.tm_hour), tm.tm_min, amPm(tm.tm_hour));
}

// 9 March 2004 gives 20040309, so the numbers sort in date order.
int timeSecondsToYmd(uint32_t seconds) {
    std::tm tm = localCalendar(seconds);
    return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

// 3,725 seconds give "1:02:05" and 65 give "1:05".
char* timeSecondsToDurationString(int seconds, char* buf, std::size_t size) {
    int hours = seconds / 3600, minutes = (seconds / 60) % 60, secs = seconds % 60;
    if (hours) return formatInto(buf, size, "%d:%02d:%02d", hours, minutes, secs);
    return formatInto(buf, size, "%d:%02d", minutes, secs);
}

const char* timeCurrentDateString() {
    static thread_local char buf[kDateTextSize];
    return timeSecondsToDateString(timerSecondsSince2000(), buf, sizeof(buf));
}

// ---- conversions

uint32_t timeParseDate(const char* text) {
    if (!text) return 0;
    std::size_t len = std::strlen(text);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The place of the first '-' tells the layouts apart. Both dates are ten characters long, so
    // the time fields sit at the same offsets for either. The length tests keep each read inside
    // the text, and fields beyond its end stay 0.
    if (len > 2 && text[2] == '-') {          // MM-DD-YYYY
        month = readField(text);
        if (len > 3) day = readField(text + 3);
        if (len > 6) year = readField(text + 6);
    } else if (len > 4 && text[4] == '-') {   // YYYY-MM-DD
        year = readField(text);
        if (len > 5) month = readField(text + 5);
        if (len > 8) day = readField(text + 8);
    } else {
        // Neither layout: a plain count of seconds.
        while (std::isspace(static_cast<unsigned char>(*text))) ++text;
        // A sign is refused here because strtoull would accept "-5" and wrap it to a huge number.
        if (!std::isdigit(static_cast<unsigned char>(*text))) return 0;
        unsigned long long v = std::strtoull(text, nullptr, 10);
        return v > UINT32_MAX ? UINT32_MAX : uint32_t(v);
    }
    if (year == 0) return 0;
    // The character between date and time is not checked, so the texts of timeSecondsToDateString
    // and timeSecondsToIso both read back, the latter without its milliseconds.
    if (len > 11) hour = readField(text + 11);
    if (len > 14) minute = readField(text + 14);
    if (len > 17) second = readField(text + 17);
    return localFieldsToSeconds(year, month, day, hour, minute, second);
}

uint32_t timeParseUsDate(const char* text) {
    if (!text) return 0;
    unsigned short month = 0, day = 0, year = 0, hour = 0, minute = 0;
    char suffix[kUsDateSuffixSize] = "";
    // The three date fields are required, while a missing time means midnight. %127s leaves room
    // for the terminator and skips blanks, so "3:05PM" and "3:05 PM" read alike; in "3:05:30" the
    // ":30" lands in the suffix and is ignored.
    if (std::sscanf(text, "%hu/%hu/%hu %hu:%hu%127s", &month, &day, &year, &hour, &minute, suffix) < 3) return 0;
    // 12 AM is midnight and 12 PM noon; "24:00" is midnight too.
    int h = hour;
    // Only the first letter counts. "1:30 PM" becomes 13:30, while "13:30 PM" stays as it is
    // because its hour is not below 12.
    if (suffix[0] == 'p' || suffix[0] == 'P') {
        if (h < 12) h += 12;
    } else if ((suffix[0] == 'a' || suffix[0] == 'A') && h == 12) {
        h = 0;
    }
    if (h == 24) h = 0;
    return localFieldsToSeconds(year, month, day, h, minute, 0);
}

// Fills *out with local fields and answers the same moment as Unix time.
std::time_t timeSecondsToTm(uint32_t seconds, std::tm* out) {
    int64_t t = unixFromSeconds2000(seconds);
    clockToLocalCalendar(t, out);
    return std::time_t(t);
}

std::time_t timeSecondsToTmUtc(uint32_t seconds, std::tm* out) {
    int64_t t = unixFromSeconds2000(seconds);
    clockToUtcCalendar(t, out);
    return std::time_t(t);
}

uint32_t timeTmToSeconds(const std::tm* tm) {
    // The conversion gets a copy because it takes a writable tm, and the caller's is const.
    std::tm copy = *tm;
    return seconds2000FromUnix(clockFromLocalCalendar(&copy));
}

uint32_t timeTmUtcToSeconds(const std::tm* tm) {
    std::tm copy = *tm;
    return seconds2000FromUnix(clockFromUtcCalendar(&copy));
}

uint32_t timeDateRecordToSeconds(const TimeDateRecord* r) {
    // A zero year or month marks an empty record, which becomes 0 rather than some normalised
    // date.
    if (r->year == 0 || r->month == 0) return 0;
    return localFieldsToSeconds(r->year, r->month, r->day, r->hour, r->minute, r->second);
}

void timeSecondsToDateRecord(uint32_t seconds, TimeDateRecord* r) {
    std::tm tm = localCalendar(seconds);
    r->year = uint16_t(tm.tm_year + 1900);
    r->month = uint16_t(tm.tm_mon + 1);
    r->day = uint16_t(tm.tm_mday);
    r->hour = uint16_t(tm.tm_hour);
    r->minute = uint16_t(tm.tm_min);
    r->second = uint16_t(tm.tm_sec);
}

void timeMonthIndexToDateRecord(int monthIndex, TimeDateRecord* r) {
    *r = TimeDateRecord{};
    // Undoes timeDateRecordMonthIndex: March 2004 is 2004 * 12 + 2 = 24,050, and 24,050 gives back
    // year 2004 and month 2 + 1.
    r->year = uint16_t(monthIndex / 12);
    r->month = uint16_t(monthIndex % 12 + 1);
    r->day = 1;
}

int timeDateRecordMonthIndex(const TimeDateRecord* r) {
    if (r->year == 0 || r->month == 0) return 0;
    return r->year * 12 + r->month - 1;
}

int timeDayOfWeek(int month, int year, int day) {
    // January and February count as the last months of the year before, so that a leap day falls
    // at the end of the counted year. The answer is 0 for Sunday to 6 for Saturday: for 1 January
    // 2000, y is 1999 and the sum 28 + 4 + 1999 + 499 + 1 - 19 = 2,512 leaves 6.
    int a = (14 - month) / 12;
    int y = year - a;
    return (((372 - ((14 - month) % 12) * 31) / 12) + y / 400 + y + y / 4 + day - y / 100) % 7;
}

// The month counts from 0 here, but from 1 in timeDayOfWeek. February has 29 days in 2000 but 28
// in 1900; an index outside the year gives 0.
int timeDaysInMonth(int monthIndex, int year) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (monthIndex < 0 || monthIndex >= 12) return 0;
    if (monthIndex == 1 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return kDays[monthIndex];
}

uint32_t timeStartOfHour(uint32_t seconds, bool add29Seconds) {
    // The extra 29 seconds let a time just short of the hour count as that hour: 7,171 gives
    // 7,200, while 7,170 still gives 3,600.
    uint32_t s = seconds + (add29Seconds ? 29u : 0u);
    return s - s % 3600;   // 2000-01-01 00:00 UTC starts an hour, so this is whole UTC hours
}
