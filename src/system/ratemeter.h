// Rate meters and small sample tables: bytes per second over the last samples, a history of
// round-trip times with a per-frame minimum, the send times of packets awaiting their
// acknowledgement, and a process-wide list of signalled values.
#pragma once

#include <cstdint>

inline constexpr int kRateMeterSamples = 16;
inline constexpr float kRateMeterFirstSampleSeconds = 0.1f;   // the first sample has no predecessor
inline constexpr int kPingHistorySize = 32;
inline constexpr uint32_t kPingHistoryFrameOpen = 1;          // bit 0 of the flags
inline constexpr int kSentTimeTableSize = 32;
inline constexpr uint32_t kSignalListFlagSet = 8;

// Embedded zeroed in a link.
struct RateMeter {
    float seconds[kRateMeterSamples];   // the time each sample covers
    float amounts[kRateMeterSamples];
    int32_t index;                      // the latest sample
    uint32_t lastTick;                  // scaled CPU ticks of the latest sample, 0 before the first
    float secondsSum;
    float amountsSum;
};

struct PingHistory {
    uint16_t position;                  // the next slot to write
    uint16_t count;
    uint16_t values[kPingHistorySize];
    int32_t last;                       // the latest value, or the pending minimum of an open frame
    int32_t sum;
    uint32_t flags;
};

struct SentTimeEntry {
    int32_t packetId;
    uint32_t sendTime;                  // scaled CPU ticks
};

struct SentTimeTable {
    SentTimeEntry entries[kSentTimeTableSize];
    int32_t count;
};

void rateMeterAdd(RateMeter* meter, int32_t amount);
// The same, for an amount that came at scaledTicks (the tick clock's low 32 bits), read once by
// a caller adding several.
void rateMeterAddAt(RateMeter* meter, int32_t amount, uint32_t scaledTicks);
// Amount per second over the samples held and the time since the latest one.
float rateMeterGet(RateMeter* meter);

void pingHistoryPush(PingHistory* history, int32_t value);
int32_t pingHistoryAverage(const PingHistory* history);    // 0 when empty
int32_t pingHistoryLast(const PingHistory* history);       // 0 when empty
// Within a frame only the smallest non-zero value added counts; closing the frame pushes it.
void pingHistoryBeginFrame(PingHistory* history);
void pingHistoryAdd(PingHistory* history, int32_t value);
void pingHistoryEndFrame(PingHistory* history);

// A full table replaces a randomly chosen entry.
void sentTimeAdd(SentTimeTable* table, int32_t packetId, uint32_t sendTime);
// The send time of the first entry with that id, which leaves the table; 0 when there is none.
uint32_t sentTimeTake(SentTimeTable* table, int32_t packetId);

int signalListAdd(int32_t value);     // 1
int signalListHas(int32_t value);     // 0 for the value 0
int signalListClear();                // 1
