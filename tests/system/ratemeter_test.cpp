// Rate meters under an injected clock, the ping history and its frames, the send-time table
// and the signal list.
#include "system/ratemeter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "system/timing.h"

namespace {

// Starts at 5000 ticks, half a second at 10000 ticks per second. Only this counter moves in these
// tests, because the millisecond and file-time sources are constants.
int64_t g_counter = 0;
int64_t fakeCounter() { return g_counter; }
uint32_t fakeMillis() { return 0; }
int64_t fakeFileTime() { return kFileTime2000; }

constexpr int64_t kTicksPerSecond = 10000;   // used unscaled by the tick clock

class RateMeterTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_counter = 5000;
        TimerClock clock{&fakeCounter, kTicksPerSecond, &fakeMillis, &fakeFileTime, &fakeFileTime};
        timerSetClock(&clock);
    }
    void TearDown() override { timerSetClock(nullptr); }
    // The product is cut to whole ticks, so advance(0.1) adds 1000 and steps below 0.0001 s add
    // nothing.
    static void advance(double seconds) { g_counter += int64_t(seconds * kTicksPerSecond); }
    // Value-initialised, and gtest builds a new fixture object for each test, so every test starts
    // with zero sums and index 0.
    RateMeter meter_{};
};

TEST_F(RateMeterTest, FirstSampleCoversATenthOfASecond) {
    EXPECT_EQ(rateMeterGet(&meter_), 0.0f);   // nothing yet
    rateMeterAdd(&meter_, 500);
    // The index moves on before the sample is written, so the first sample lands in slot 1 and not
    // in slot 0.
    EXPECT_EQ(meter_.index, 1);
    EXPECT_FLOAT_EQ(meter_.seconds[1], 0.1f);
    // 500 over the assumed 0.1 s gives 5000 per second. After the 0.4 s step below, the same 500
    // is spread over 0.5 s and gives 1000.
    EXPECT_FLOAT_EQ(rateMeterGet(&meter_), 5000.0f);
    advance(0.4);
    EXPECT_FLOAT_EQ(rateMeterGet(&meter_), 1000.0f);   // the time since the sample counts too
}

TEST_F(RateMeterTest, SixteenSamplesATenthApartGiveTheirRate) {
    for (int i = 0; i < kRateMeterSamples; ++i) {
        // No step before the first sample, which brings its own 0.1 s. All 16 samples then cover
        // 1.6 s and 16000 units, a rate of 10000.
        if (i) advance(0.1);
        rateMeterAdd(&meter_, 1000);
    }
    EXPECT_NEAR(rateMeterGet(&meter_), 10000.0f, 1.0f);
    // Another 1.6 s without a sample doubles the time to 3.2 s, so the rate halves to 5000.
    advance(1.6);
    EXPECT_NEAR(rateMeterGet(&meter_), 5000.0f, 1.0f);
}

TEST_F(RateMeterTest, OldSamplesLeaveTheSumsAsNewOnesArrive) {
    // 16 slow samples, then 16 fast ones push them all out.
    for (int i = 0; i < kRateMeterSamples; ++i) {
        advance(1.0);
        rateMeterAdd(&meter_, 10);
    }
    for (int i = 0; i < kRateMeterSamples; ++i) {
        advance(0.5);
        rateMeterAdd(&meter_, 300);
    }
    // What remains is 16 x 0.5 s = 8 s and 16 x 300 = 4800, hence 600 per second. Anything left of
    // the slow samples would show in these sums.
    EXPECT_NEAR(meter_.secondsSum, 8.0f, 1e-4f);
    EXPECT_NEAR(meter_.amountsSum, 4800.0f, 1e-2f);
    EXPECT_NEAR(rateMeterGet(&meter_), 600.0f, 0.1f);
}

TEST(PingHistory, AveragesTheLast32Samples) {
    PingHistory h{};
    EXPECT_EQ(pingHistoryAverage(&h), 0);
    EXPECT_EQ(pingHistoryLast(&h), 0);
    // 40 pushes into 32 slots overwrite 1 to 8, so 9 to 40 remain with a sum of 784. The write
    // position has wrapped to 8.
    for (int v = 1; v <= 40; ++v) pingHistoryPush(&h, v);
    EXPECT_EQ(h.count, kPingHistorySize);
    EXPECT_EQ(h.position, 40 % kPingHistorySize);
    EXPECT_EQ(h.sum, (9 + 40) * 32 / 2);
    EXPECT_EQ(pingHistoryAverage(&h), 24);   // 24.5, integer division
    EXPECT_EQ(pingHistoryLast(&h), 40);
    // A sample is kept in 16 bits, and the sum counts what is kept.
    PingHistory big{};
    pingHistoryPush(&big, 70000);
    EXPECT_EQ(big.values[0], 70000 - 65536);
    EXPECT_EQ(pingHistoryAverage(&big), 70000 - 65536);
    // The last sample is held apart from the 16-bit slots and keeps its full value, 70000 where
    // the slot has 4464.
    EXPECT_EQ(pingHistoryLast(&big), 70000);
}

TEST(PingHistory, FramePushesOnlyItsSmallestSample) {
    PingHistory h{};
    pingHistoryAdd(&h, 90);   // no frame: a sample at once
    EXPECT_EQ(h.count, 1);

    pingHistoryBeginFrame(&h);
    pingHistoryAdd(&h, 80);
    pingHistoryAdd(&h, 60);
    pingHistoryAdd(&h, 70);
    // Samples inside an open frame leave the history untouched until the frame is closed.
    EXPECT_EQ(h.count, 1);
    pingHistoryEndFrame(&h);
    EXPECT_EQ(h.count, 2);
    EXPECT_EQ(h.values[1], 60);
    EXPECT_EQ(pingHistoryLast(&h), 60);
    // The history holds 90 and the frame's minimum 60, so the average is 150 / 2 = 75.
    EXPECT_EQ(pingHistoryAverage(&h), 75);

    // An empty frame pushes nothing and gives last back.
    pingHistoryBeginFrame(&h);
    // Opening a frame clears last, so a reader sees 0 until the frame ends. Closing has to restore
    // the earlier value when no sample came.
    EXPECT_EQ(h.last, 0);
    pingHistoryEndFrame(&h);
    EXPECT_EQ(h.count, 2);
    EXPECT_EQ(pingHistoryLast(&h), 60);
    EXPECT_EQ(h.flags & kPingHistoryFrameOpen, 0u);

    // Closing without a frame changes nothing.
    pingHistoryEndFrame(&h);
    EXPECT_EQ(h.count, 2);
    pingHistoryBeginFrame(&h);
    pingHistoryAdd(&h, 40);
    // Compared as unsigned, -5 would be a huge number and 40 would win as the minimum.
    pingHistoryAdd(&h, -5);   // signed comparison
    pingHistoryEndFrame(&h);
    EXPECT_EQ(pingHistoryLast(&h), -5);
}

TEST(SentTimeTable, FullTableReplacesOneEntry) {
    SentTimeTable t{};
    for (int id = 1; id <= kSentTimeTableSize; ++id) sentTimeAdd(&t, id, uint32_t(id * 10));
    EXPECT_EQ(t.count, kSentTimeTableSize);
    sentTimeAdd(&t, 1000, 7);
    EXPECT_EQ(t.count, kSentTimeTableSize);
    std::set<int> ids;
    for (const SentTimeEntry& e : t.entries) ids.insert(e.packetId);
    // As many distinct ids as slots means the new entry took exactly one slot and no id is stored
    // twice. Which old id had to go is left open.
    EXPECT_EQ(ids.size(), size_t(kSentTimeTableSize));
    EXPECT_EQ(ids.count(1000), 1u);
    EXPECT_EQ(sentTimeTake(&t, 1000), 7u);
    EXPECT_EQ(t.count, kSentTimeTableSize - 1);
}

TEST(SentTimeTable, TakeMovesTheLastEntryIntoTheGap) {
    SentTimeTable t{};
    sentTimeAdd(&t, 5, 50);
    sentTimeAdd(&t, 6, 60);
    sentTimeAdd(&t, 7, 70);
    // A stored time of 0 looks the same to the caller as an unknown id, since both make
    // sentTimeTake return 0.
    sentTimeAdd(&t, 8, 0);
    EXPECT_EQ(sentTimeTake(&t, 99), 0u);   // unknown: nothing changes
    EXPECT_EQ(t.count, 4);
    EXPECT_EQ(sentTimeTake(&t, 8), 0u);    // a zero time stays
    EXPECT_EQ(t.count, 4);
    EXPECT_EQ(sentTimeTake(&t, 5), 50u);
    EXPECT_EQ(t.count, 3);
    // Order is not kept: 8 was last and fills slot 0, so the table reads 8, 6, 7 and stays without
    // holes.
    EXPECT_EQ(t.entries[0].packetId, 8);
    EXPECT_EQ(sentTimeTake(&t, 5), 0u);
    EXPECT_EQ(sentTimeTake(&t, 7), 70u);
    EXPECT_EQ(sentTimeTake(&t, 6), 60u);
    // Only id 8 with its zero time is left, as it cannot be taken.
    EXPECT_EQ(t.count, 1);
}

TEST(SignalList, HoldsSignalledValuesUntilCleared) {
    EXPECT_EQ(signalListHas(3), 0);
    // Zero is accepted with a result of 1 but not stored, so the return value does not prove that
    // a value is in the list.
    EXPECT_EQ(signalListAdd(0), 1);
    EXPECT_EQ(signalListHas(0), 0);
    for (int v = 1; v <= 20; ++v) EXPECT_EQ(signalListAdd(v), 1);
    EXPECT_EQ(signalListHas(1), 1);
    EXPECT_EQ(signalListHas(20), 1);
    EXPECT_EQ(signalListHas(21), 0);
    EXPECT_EQ(signalListClear(), 1);
    EXPECT_EQ(signalListHas(1), 0);
    EXPECT_EQ(signalListAdd(4), 1);
    EXPECT_EQ(signalListHas(4), 1);
    // The functions take no list argument, so the list is shared by the whole program and is
    // emptied here for whatever runs next.
    signalListClear();
}

}  // namespace
