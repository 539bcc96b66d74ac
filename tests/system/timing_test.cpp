// Clocks under an injected time source: tick scaling and the backward-jump fallback, slot
// timers, wall-clock seconds with the server's offsets, and the date texts and parsers.
#include "system/timing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Wall-clock values here count steps of 100 ns, so one second is 10,000,000 of them and one
// millisecond is 10,000.
constexpr int64_t kUnitsPerSecond = 10000000;
constexpr uint32_t kSample = 763823109;   // 2024-03-15 13:05:09 UTC as seconds since 2000

// The clock takes plain function pointers, which cannot carry state, so the fake readings live in
// globals. Time stands still until a test changes one of them, which makes exact comparisons
// possible.
int64_t g_counter = 0;
uint32_t g_millis = 0;
int64_t g_utc = 0;
int64_t g_local = 0;

int64_t fakeCounter() { return g_counter; }
uint32_t fakeMillis() { return g_millis; }
int64_t fakeUtc() { return g_utc; }
int64_t fakeLocal() { return g_local; }

// The product needs 64 bits: kSample alone comes to about 7.6e15 units.
int64_t fileTimeOf(uint32_t secondsSince2000) { return kFileTime2000 + int64_t(secondsSince2000) * kUnitsPerSecond; }

// Every test runs on a fake clock and in a known time zone.
class Timing : public ::testing::Test {
protected:
    // TZ is copied into a string before setZone() runs, because setenv() may invalidate the
    // pointer getenv() returned. hadTz_ is kept apart from the text so that an unset TZ can be
    // told from an empty one. At 1,000,000 ticks per second one counter step is a microsecond, so
    // adding 2500000 to g_counter means 2.5 s.
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        savedTz_ = tz ? tz : "";
        hadTz_ = tz != nullptr;
        setZone("UTC");
        useFrequency(1000000);
        g_counter = 1000;
        g_millis = 0;
        setNow(kSample, 0);
        timerSetDebugOffset(0);
    }
    // The environment and the debug offset belong to the whole process, so whatever a test changed
    // is put back here. A TZ that was not set before is removed, not left empty, and tzset() makes
    // the C library read the variable again.
    void TearDown() override {
        timerSetClock(nullptr);
        timerSetDebugOffset(0);
        if (hadTz_) setenv("TZ", savedTz_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    static void setZone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    // Can be called again in the middle of a test, either for another tick rate or to begin anew
    // after a backward jump.
    static void useFrequency(int64_t frequency) {
        TimerClock clock{&fakeCounter, frequency, &fakeMillis, &fakeUtc, &fakeLocal};
        timerSetClock(&clock);
    }
    // UTC now, and the local wall clock that many seconds ahead of it.
    static void setNow(uint32_t utcSeconds, int localAhead) {
        g_utc = fileTimeOf(utcSeconds);
        g_local = g_utc + int64_t(localAhead) * kUnitsPerSecond;
    }

    std::string savedTz_;
    bool hadTz_ = false;
};

// ---- tick clock

TEST_F(Timing, ScaleShiftKeepsScaledFrequencyUnder20000) {
    // The shift is the smallest one that brings the frequency to 20000 or below. 3579545 >> 7 is
    // 27965, still too high, and >> 8 gives 13982. 20000 itself needs no shift, so the limit is
    // inclusive.
    struct Case { int64_t frequency; int shift; uint32_t scaled; };
    const Case cases[] = {
        {3579545, 8, 13982},
        {10000000, 9, 19531},
        {1000000000, 16, 15258},
        {20000, 0, 20000},
        {1000, 0, 1000},
    };
    for (const Case& c : cases) {
        useFrequency(c.frequency);
        g_counter = 123456789;
        EXPECT_EQ(timerCpuSpeed(), c.scaled) << c.frequency;
        EXPECT_EQ(timerCpuTicksScaled64(), int64_t(123456789) >> c.shift) << c.frequency;
    }
    useFrequency(10000000);
    // With a shift of 9 a scaled second is 19531 * 512 = 9,999,872 ticks, 128 fewer than the real
    // 10,000,000. These 69,999,204 ticks therefore count as 7 scaled seconds although they are
    // slightly less than 7 real ones.
    g_counter = int64_t(19531) * 512 * 7 + 100;   // 7 whole scaled seconds
    EXPECT_EQ(timerCpuSeconds(), 7u);
    EXPECT_FLOAT_EQ(timerSecondsFromTicks(19531 * 3), 3.0f);
    // Takes raw ticks and the full frequency, 25,000,000 / 10,000,000, unlike the call above it,
    // which takes scaled ticks.
    EXPECT_DOUBLE_EQ(timerTicksToSeconds(25000000), 2.5);
}

TEST_F(Timing, CounterRunningBackwardsSwitchesToTheMillisecondClock) {
    g_counter = 5000000;
    EXPECT_EQ(timerCpuTicks64(), 5000000);
    g_counter = 6000000;
    EXPECT_EQ(timerCpuTicks64(), 6000000);

    // Backwards: the ticks continue from the last good reading on the millisecond clock.
    g_counter = 100;
    // The millisecond value at the moment of the switch becomes the base. The first reading after
    // the jump adds nothing to 6000000, and 250 ms later it has grown by 250 * 1000 ticks, since 1
    // MHz gives 1000 ticks per millisecond.
    g_millis = 40000;
    EXPECT_EQ(timerCpuTicks64(), 6000000);
    g_millis = 40250;
    EXPECT_EQ(timerCpuTicks64(), 6000000 + 250 * 1000);
    // For the rest of the run, even when the counter recovers.
    g_counter = 99000000;
    g_millis = 41000;
    EXPECT_EQ(timerCpuTicks64(), 6000000 + 1000 * 1000);
    // The millisecond clock wrapping around keeps the ticks rising.
    useFrequency(1000000);
    g_counter = 10;
    // The result is dropped, but the call is needed: it records 10 as the last good reading, which
    // makes the following 5 a backward jump.
    timerCpuTicks64();
    g_counter = 5;
    g_millis = 0xFFFFFF00u;
    EXPECT_EQ(timerCpuTicks64(), 10);
    g_millis = 0x100;
    // From 0xFFFFFF00 to 0x100 is 0x200 = 512 ms in unsigned 32-bit arithmetic, so the ticks reach
    // 10 + 512,000.
    EXPECT_EQ(timerCpuTicks64(), 10 + 0x200 * 1000);
}

// ---- slot timers

TEST_F(Timing, SlotTimerRunsPausesAndResets) {
    int id = timerAlloc(__FILE__, __LINE__);
    ASSERT_NE(id, kTimerIdNone);
    g_counter += 2500000;
    EXPECT_DOUBLE_EQ(timerElapsed(id), 2.5);

    timerPause(id);
    g_counter += 7000000;
    EXPECT_DOUBLE_EQ(timerElapsed(id), 2.5);   // a paused reading does not move
    timerPause(id);                             // pausing twice changes nothing
    timerUnpause(id);
    g_counter += 500000;
    EXPECT_DOUBLE_EQ(timerElapsed(id), 3.0);   // continues from the accumulated time

    // Reset keeps the accumulated part and restarts the running part.
    EXPECT_DOUBLE_EQ(timerElapsedReset(id), 3.0);
    g_counter += 1000000;
    // The 2.5 s accumulated at the pause plus 1.0 s since the reset. The 0.5 s that ran between
    // unpausing and the reset is gone, otherwise this would read 4.0.
    EXPECT_DOUBLE_EQ(timerElapsed(id), 3.5);

    // Adding seconds lowers the elapsed time, as if the timer had started later: 3.5 becomes 2.5.
    timerAddSeconds(id, 1);
    EXPECT_DOUBLE_EQ(timerElapsed(id), 2.5);
    // Unlike a reset, a start also clears the accumulated part.
    timerStart(id);
    EXPECT_DOUBLE_EQ(timerElapsed(id), 0.0);
    timerFree(id);
}

TEST_F(Timing, TimerIdsCarrySlotAndGeneration) {
    int ids[kMaxTimers];
    // Needs every slot to be free at the start, so a test that allocates a timer has to free it
    // again.
    for (int& id : ids) {
        id = timerAlloc(__FILE__, __LINE__);
        ASSERT_NE(id, kTimerIdNone);
    }
    EXPECT_EQ(timerAlloc(__FILE__, __LINE__), kTimerIdNone);   // the 129th
    // The counter moves on before the checks, so a reading of 0 cannot come from a timer that has
    // only just started.
    g_counter += 1000000;
    EXPECT_EQ(timerElapsed(kTimerIdNone), 0.0);

    int old = ids[17];
    timerFree(old);
    // With all other slots taken, the freed one is the only choice. The low 16 bits of the id name
    // the slot and stay the same, while the generation above them differs, and that is how the old
    // id is recognised as stale.
    int reused = timerAlloc(__FILE__, __LINE__);
    EXPECT_EQ(reused & 0xFFFF, old & 0xFFFF);   // same slot
    EXPECT_NE(reused, old);
    g_counter += 1000000;
    EXPECT_EQ(timerElapsed(old), 0.0);         // the stale id reads 0 ...
    // Had this reached the slot's new owner, the reading below would be 101 instead of 1.
    timerAddSeconds(old, -100);                // ... and changes nothing
    EXPECT_DOUBLE_EQ(timerElapsed(reused), 1.0);
    // Puts the live id back in the list, so that the last loop frees this slot too.
    ids[17] = reused;

    // One slot past the end, an existing slot with a generation it does not have, and a negative
    // id.
    for (int bad : {kMaxTimers, 0x7FFF0000 | 5, -2}) EXPECT_EQ(timerElapsed(bad), 0.0) << bad;
    for (int id : ids) timerFree(id);
}

TEST_F(Timing, GenerationStartsAgainAtOneAfter32767) {
    int id = timerAlloc(__FILE__, __LINE__);
    // Each round frees the timer and takes one again, which raises the generation by one if the
    // same slot comes back. 32767 is the last value that fits above 16 slot bits without touching
    // the sign bit, so the count goes back to 1, skipping 0.
    while ((id >> kTimerSlotBits) != kTimerGenerationMax) {
        timerFree(id);
        id = timerAlloc(__FILE__, __LINE__);
    }
    timerFree(id);
    int next = timerAlloc(__FILE__, __LINE__);
    EXPECT_EQ(next >> kTimerSlotBits, 1);
    timerFree(next);
}

// ---- wall clock

TEST_F(Timing, SecondsSince2000FollowTheWallClockAndDebugOffset) {
    setNow(kSample, 3600);
    EXPECT_EQ(timerFileTime2000(), kFileTime2000);
    EXPECT_EQ(timerSecondsSince2000(), kSample);
    EXPECT_EQ(timerLocalSecondsSince2000(), kSample + 3600);
    g_utc += 4567 * 10000;   // 4.567 s
    EXPECT_EQ(timerMsecsSince2000(), int64_t(kSample) * 1000 + 4567);

    timerSetDebugOffset(-60);
    // Whole seconds drop the fraction: 4.567 s counts as 4, and the debug offset of -60 is added
    // to that. The millisecond reading keeps the 567.
    EXPECT_EQ(timerSecondsSince2000(), kSample + 4 - 60);
    EXPECT_EQ(timerMsecsSince2000(), int64_t(kSample) * 1000 + 4567 - 60000);
    EXPECT_EQ(timerSecondsSince(kSample - 100), 4 - 60 + 100);
}

TEST_F(Timing, ServerOffsetChangesOnlyBeyondOneSecond) {
    struct Step { int serverAhead; int expectedOffset; };
    // The order matters, because each step is compared with the offset the earlier ones left
    // behind. 99 is measured against 100, as 101 was not stored. The casts let -5 wrap around, so
    // kSample + uint32_t(-5) is kSample - 5.
    const Step steps[] = {
        {100000, 100000},   // far from whatever was stored
        {100, 100},
        {101, 100},         // 1 s away: kept
        {99, 100},
        {102, 102},         // 2 s away: replaced
        {100, 100},
        {-5, -5},
    };
    for (const Step& s : steps) {
        timerSetServerTime(kSample + uint32_t(s.serverAhead));
        EXPECT_EQ(timerServerSecondsSince2000(), kSample + uint32_t(s.expectedOffset)) << s.serverAhead;
    }
}

TEST_F(Timing, ZoneDifferenceRoundsHalfHoursAwayFromZero) {
    struct Case { int zoneOffset; int hours; };
    // Whole days drop out after rounding to hours: 24 h gives 0 and 25 h gives 1, with the sign
    // kept for negative offsets.
    const Case cases[] = {
        {0, 0}, {1799, 0}, {1800, 1}, {-1798, 0}, {-1799, 0}, {-1800, -1}, {-1801, -1},
        {5399, 1}, {5400, 2}, {-5400, -2}, {3600 * 23, 23}, {3600 * 24, 0}, {3600 * 25, 1},
        {-3600 * 25, -1}, {-3600 * 23 - 1799, -23},
    };
    // Local time is put two hours behind UTC, so a difference taken against UTC by mistake would
    // be off by 2 in these results.
    setNow(kSample, -7200);
    for (const Case& c : cases) {
        // Move well away first: offsets within a second of the stored one are not taken.
        timerSetServerTime(timerLocalSecondsSince2000() + uint32_t(c.zoneOffset) + 100000);
        timerSetServerTime(timerLocalSecondsSince2000() + uint32_t(c.zoneOffset));
        EXPECT_EQ(timeZoneDifferenceHours(), c.hours) << c.zoneOffset;
    }
}

TEST_F(Timing, RateLimitAndTickSeconds) {
    // Only 5 of the 10 seconds have passed, so the call refuses and leaves the stamp alone. At
    // exactly 10 it agrees and moves the stamp to the current time.
    uint32_t last = kSample - 5;
    EXPECT_FALSE(timerRateLimit(&last, 10));
    EXPECT_EQ(last, kSample - 5);
    setNow(kSample + 5, 0);
    EXPECT_TRUE(timerRateLimit(&last, 10));
    EXPECT_EQ(last, kSample + 5);

    useFrequency(1000);   // scaled frequency 1000, so tick seconds = counter / 1000
    g_counter = 50 * 1000;
    // Ties tick second 50 to the wall clock's kSample + 5, so both clocks must be set before the
    // call. Tick second 80 is then 30 s later, kSample + 35.
    timerSyncTickSeconds();
    EXPECT_EQ(timerTickSecondsToTime(50), std::time_t(kUnixSeconds2000 + kSample + 5));
    EXPECT_EQ(timerTickSecondsToTime(80), std::time_t(kUnixSeconds2000 + kSample + 35));
}

TEST(TimingProcess, ProcessTimesArePlausible) {
    // Starting at -1 makes a value that was not written fail the checks below.
    double age = -1, kernel = -1, user = -1;
    timerProcessTimes(&age, &kernel, &user);
    EXPECT_GT(age, 0.0);
    EXPECT_LT(age, 86400.0);
    EXPECT_GE(kernel, 0.0);
    EXPECT_GE(user, 0.0);
    timerProcessTimes(nullptr, nullptr, nullptr);
}

// ---- texts

TEST_F(Timing, NowTextsUseTheLocalWallClock) {
    setNow(kSample, -5 * 3600);   // local 08:05:09
    char buf[64];
    EXPECT_STREQ(timeLocalNowString(buf, sizeof(buf)), "03-15-2024 08:05:09");
    // Colons are not allowed in Windows file names, hence the apostrophes.
    EXPECT_STREQ(timeLocalNowFileString(buf, sizeof(buf)), "03-15-2024 08'05'09");
    EXPECT_STREQ(timeLocalNowDate(buf, sizeof(buf)), "03-15-2024");
    EXPECT_STREQ(timeLocalNowTime(buf, sizeof(buf)), "08:05:09");
    EXPECT_STREQ(timeLocalNowFormat(buf, sizeof(buf), "%d/%d/%d %d.%d.%d"), "3/15/2024 8.5.9");
    EXPECT_EQ(timeLocalDayOfMonth(), 15);
    // 13:05 UTC less 14 hours is 23:05 on the day before, so the day must come from the local
    // clock.
    setNow(kSample, -14 * 3600);
    EXPECT_EQ(timeLocalDayOfMonth(), 14);
    char tiny[6];
    EXPECT_STREQ(timeLocalNowString(tiny, sizeof(tiny)), "03-14");   // cut, never overrun
}

TEST_F(Timing, SecondsToTexts) {
    char buf[64];
    EXPECT_STREQ(timeSecondsToDateString(0, buf, sizeof(buf)), "2000-01-01 00:00:00");
    EXPECT_STREQ(timeSecondsToDateString(kSample, buf, sizeof(buf)), "2024-03-15 13:05:09");
    EXPECT_STREQ(timeSecondsToDigits(kSample, buf, sizeof(buf)), "240315 13:05:09");
    EXPECT_STREQ(timeSecondsToIso(kSample, 7, buf, sizeof(buf)), "2024-03-15T13:05:09.7");
    EXPECT_STREQ(timeSecondsToIso(kSample, 250, buf, sizeof(buf)), "2024-03-15T13:05:09.250");
    EXPECT_EQ(timeSecondsToYmd(kSample), 20240315);

    struct Clock { uint32_t seconds; const char* shortText; const char* longText; };
    const uint32_t midnight = 763776000;   // 2024-03-15 00:00:00
    // Hours 0 and 12 are both written as 12 on a twelve-hour clock, and only AM or PM tells them
    // apart.
    const Clock clocks[] = {
        {kSample, "03/15 01:05 PM", "03/15/2024 01:05 PM"},
        {midnight + 30 * 60, "03/15 12:30 AM", "03/15/2024 12:30 AM"},
        {midnight + 12 * 3600 + 30 * 60, "03/15 12:30 PM", "03/15/2024 12:30 PM"},
        {midnight + 11 * 3600 + 59 * 60, "03/15 11:59 AM", "03/15/2024 11:59 AM"},
    };
    for (const Clock& c : clocks) {
        EXPECT_STREQ(timeSecondsToLocalString(c.seconds), c.shortText);
        EXPECT_STREQ(timeSecondsToLongLocalString(c.seconds), c.longText);
    }

    struct Duration { int seconds; const char* text; };
    // Hours appear from 3600 s on and may grow past two digits. Minutes are padded only when hours
    // stand before them.
    const Duration durations[] = {{0, "0:00"}, {59, "0:59"}, {3599, "59:59"}, {3600, "1:00:00"},
                                  {3661, "1:01:01"}, {100 * 3600 + 5, "100:00:05"}};
    for (const Duration& d : durations) EXPECT_STREQ(timeSecondsToDurationString(d.seconds, buf, sizeof(buf)), d.text);

    timerSetDebugOffset(3600);
    EXPECT_STREQ(timeCurrentDateString(), "2024-03-15 14:05:09");
}

TEST_F(Timing, TextsFollowTheLocalZone) {
    setZone("EST5");   // five hours behind UTC, no summer time
    char buf[64];
    EXPECT_STREQ(timeSecondsToDateString(0, buf, sizeof(buf)), "1999-12-31 19:00:00");
    // The text is read as local time, and midnight in this zone is 05:00 UTC.
    EXPECT_EQ(timeParseDate("2000-01-01 00:00:00"), 5u * 3600);
    std::tm tm{};
    timeSecondsToTmUtc(kSample, &tm);
    EXPECT_EQ(tm.tm_hour, 13);
    timeSecondsToTm(kSample, &tm);
    EXPECT_EQ(tm.tm_hour, 8);
}

TEST_F(Timing, ParseDate) {
    struct Case { const char* text; uint32_t seconds; };
    // Text without a dash is taken as a plain count of seconds and held at the 32-bit maximum. A
    // date out of range gives 0 instead, and missing time fields count as 0.
    const Case cases[] = {
        {"2024-03-15 13:05:09", kSample},
        {"03-15-2024 13:05:09", kSample},
        {"2024-03-15", 763776000},
        {"03-15-2024", 763776000},
        {"2024-03-15 13", 763776000 + 13 * 3600},
        {"2024-03-15 13:05", 763776000 + 13 * 3600 + 5 * 60},
        {"2000-01-01 00:00:00", 0},
        {"2000-01-01 00:00:01", 1},
        {"1999-12-31 23:59:59", 0},    // before 2000
        {"0000-03-15", 0},             // no year
        {"03-15", 0},
        {"03-15-", 0},
        {"12345", 12345},
        {" 42", 42},
        {"4294967295", 4294967295u},
        {"99999999999", 4294967295u},
        {"", 0},
        {"abc", 0},
        {"-5", 0},
        {"9999-99-99 99:99:99", 0},       // far beyond what 32 bits of seconds hold
        {"2024-99999999999999999999", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(timeParseDate(c.text), c.seconds) << c.text;
    EXPECT_EQ(timeParseDate(nullptr), 0u);
}

TEST_F(Timing, ParseUsDate) {
    const uint32_t midnight = 763776000;   // 2024-03-15 00:00:00
    struct Case { const char* text; uint32_t seconds; };
    // Without AM or PM the hour is on the 24-hour clock, and hour 24 is read as 0 of the same day,
    // not of the next.
    const Case cases[] = {
        {"3/15/2024 1:05PM", midnight + 13 * 3600 + 5 * 60},
        {"3/15/2024 1:05 pm", midnight + 13 * 3600 + 5 * 60},
        {"3/15/2024 1:05 AM", midnight + 3600 + 5 * 60},
        {"3/15/2024 13:05", midnight + 13 * 3600 + 5 * 60},
        {"3/15/2024 12:30 PM", midnight + 12 * 3600 + 30 * 60},   // noon
        {"3/15/2024 12:30 AM", midnight + 30 * 60},               // just after midnight
        {"3/15/2024 24:00", midnight},
        {"3/15/2024", midnight},
        {"3/15/1999 1:00", 0},
        {"3/15", 0},
        {"", 0},
        {"garbage", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(timeParseUsDate(c.text), c.seconds) << c.text;
    EXPECT_EQ(timeParseUsDate(nullptr), 0u);
}

TEST_F(Timing, CalendarRecordsRoundTrip) {
    std::tm tm{};
    EXPECT_EQ(timeSecondsToTm(kSample, &tm), std::time_t(kUnixSeconds2000 + kSample));
    EXPECT_EQ(tm.tm_wday, 5);   // a Friday
    EXPECT_EQ(timeTmToSeconds(&tm), kSample);
    EXPECT_EQ(timeSecondsToTmUtc(kSample, &tm), std::time_t(kUnixSeconds2000 + kSample));
    EXPECT_EQ(timeTmUtcToSeconds(&tm), kSample);
    // tm_year counts from 1900, so this is 1999, before the first second that can be expressed.
    tm.tm_year = 99;
    EXPECT_EQ(timeTmUtcToSeconds(&tm), 0u);

    TimeDateRecord r{};
    timeSecondsToDateRecord(kSample, &r);
    EXPECT_EQ(r.year, 2024);
    EXPECT_EQ(r.month, 3);
    EXPECT_EQ(r.day, 15);
    EXPECT_EQ(r.hour, 13);
    EXPECT_EQ(r.minute, 5);
    EXPECT_EQ(r.second, 9);
    EXPECT_EQ(timeDateRecordToSeconds(&r), kSample);
    EXPECT_EQ(timeDateRecordMonthIndex(&r), 2024 * 12 + 2);

    // The record still holds the 15th at 13:05:09, so the day and the time have to be overwritten,
    // not just the year and month.
    timeMonthIndexToDateRecord(2024 * 12 + 11, &r);
    EXPECT_EQ(r.year, 2024);
    EXPECT_EQ(r.month, 12);
    EXPECT_EQ(r.day, 1);
    EXPECT_EQ(r.hour + r.minute + r.second, 0);

    TimeDateRecord noYear{0, 3, 15, 0, 0, 0}, noMonth{2024, 0, 15, 0, 0, 0};
    EXPECT_EQ(timeDateRecordToSeconds(&noYear), 0u);
    EXPECT_EQ(timeDateRecordToSeconds(&noMonth), 0u);
    EXPECT_EQ(timeDateRecordMonthIndex(&noYear), 0);
    EXPECT_EQ(timeDateRecordMonthIndex(&noMonth), 0);
}

TEST(TimeCalendar, DayOfWeekAndDaysInMonth) {
    struct Day { int month, year, day, weekday; };
    // Months count from 1 here and Sunday is day 0, while timeDaysInMonth() below counts months
    // from 0 and returns 0 for an index outside 0 to 11.
    const Day days[] = {{1, 2000, 1, 6}, {3, 2024, 15, 5}, {2, 2024, 29, 4}, {12, 1999, 31, 5}, {1, 1900, 1, 1}};
    for (const Day& d : days) EXPECT_EQ(timeDayOfWeek(d.month, d.year, d.day), d.weekday) << d.year << "-" << d.month;

    struct Month { int index, year, days; };
    const Month months[] = {{1, 1900, 28}, {1, 2000, 29}, {1, 2024, 29}, {1, 2023, 28}, {0, 2023, 31},
                            {3, 2023, 30}, {11, 2023, 31}, {12, 2023, 0}, {-1, 2023, 0}};
    for (const Month& m : months) EXPECT_EQ(timeDaysInMonth(m.index, m.year), m.days) << m.year << "/" << m.index;
}

TEST(TimeCalendar, StartOfHour) {
    EXPECT_EQ(timeStartOfHour(5 * 3600 + 1234, false), 5u * 3600);
    // With the flag set, 20 s before the hour already belongs to the next hour, but 30 s before
    // does not.
    EXPECT_EQ(timeStartOfHour(6 * 3600 - 20, false), 5u * 3600);
    EXPECT_EQ(timeStartOfHour(6 * 3600 - 20, true), 6u * 3600);
    EXPECT_EQ(timeStartOfHour(6 * 3600 - 30, true), 5u * 3600);
}

}  // namespace
