// Rate meters and small sample tables: bytes per second over the last samples, a history of
// round-trip times with a per-frame minimum, the send times of packets awaiting their
// acknowledgement, and a process-wide list of signalled values.
#include "system/ratemeter.h"

#include "core/stuffbuff.h"
#include "system/rand.h"
#include "system/timing.h"

namespace {

uint32_t nowScaledTicks() { return uint32_t(timerCpuTicksScaled64()); }

}  // namespace

// ---- rate meters

void rateMeterAdd(RateMeter* meter, int32_t amount) { rateMeterAddAt(meter, amount, nowScaledTicks()); }

void rateMeterAddAt(RateMeter* meter, int32_t amount, uint32_t t) {
    int i = meter->index + 1;
    if (i >= kRateMeterSamples || i < 0) i = 0;
    meter->index = i;
    meter->secondsSum -= meter->seconds[i];
    meter->amountsSum -= meter->amounts[i];

    // The difference is unsigned, so the 32-bit tick count may wrap between samples.
    meter->seconds[i] = meter->lastTick == 0 ? kRateMeterFirstSampleSeconds : timerSecondsFromTicks(t - meter->lastTick);
    meter->amounts[i] = float(amount);
    meter->lastTick = t;
    meter->secondsSum += meter->seconds[i];
    meter->amountsSum += meter->amounts[i];
}

float rateMeterGet(RateMeter* meter) {
    // The running sums drift as samples come and go; a sum that lands on 0 is rebuilt.
    if (meter->secondsSum == 0.0f || meter->amountsSum == 0.0f) {
        meter->secondsSum = 0;
        meter->amountsSum = 0;
        for (int i = 0; i < kRateMeterSamples; ++i) {
            meter->secondsSum += meter->seconds[i];
            meter->amountsSum += meter->amounts[i];
        }
    }
    float total = meter->secondsSum + timerSecondsFromTicks(nowScaledTicks() - meter->lastTick);
    if (meter->amountsSum == 0.0f || total == 0.0f) return 0;
    return meter->amountsSum / total;
}

// ---- ping history

void pingHistoryPush(PingHistory* history, int32_t value) {
    uint16_t& slot = history->values[history->position];
    history->sum -= slot;
    history->last = value;
    slot = uint16_t(value);
    history->sum += slot;
    if (history->count < kPingHistorySize) ++history->count;
    history->position = uint16_t((history->position + 1) % kPingHistorySize);
}

int32_t pingHistoryAverage(const PingHistory* history) {
    return history->count ? history->sum / history->count : 0;
}

int32_t pingHistoryLast(const PingHistory* history) { return history->count ? history->last : 0; }

void pingHistoryBeginFrame(PingHistory* history) {
    history->flags |= kPingHistoryFrameOpen;
    history->last = 0;
}

void pingHistoryAdd(PingHistory* history, int32_t value) {
    if (!(history->flags & kPingHistoryFrameOpen)) {
        pingHistoryPush(history, value);
        return;
    }
    if (history->last == 0 || value < history->last) history->last = value;
}

void pingHistoryEndFrame(PingHistory* history) {
    if (!(history->flags & kPingHistoryFrameOpen)) return;
    if (history->last != 0) {
        pingHistoryPush(history, history->last);
    } else if (history->count > 0) {
        // Nothing arrived: last goes back to the newest sample that the frame hid.
        history->last = history->values[(history->position + kPingHistorySize - 1) % kPingHistorySize];
    }
    history->flags &= ~kPingHistoryFrameOpen;
}

// ---- send times

void sentTimeAdd(SentTimeTable* table, int32_t packetId, uint32_t sendTime) {
    SentTimeEntry* entry;
    if (table->count >= 0 && table->count < kSentTimeTableSize) entry = &table->entries[table->count++];
    else entry = &table->entries[randParkMillerNext() & (kSentTimeTableSize - 1)];
    entry->packetId = packetId;
    entry->sendTime = sendTime;
}

uint32_t sentTimeTake(SentTimeTable* table, int32_t packetId) {
    int count = table->count < kSentTimeTableSize ? table->count : kSentTimeTableSize;
    for (int i = 0; i < count; ++i) {
        if (table->entries[i].packetId != packetId) continue;
        uint32_t time = table->entries[i].sendTime;
        if (time != 0) {
            table->entries[i] = table->entries[count - 1];
            table->count = count - 1;
        }
        return time;
    }
    return 0;
}

// ---- signal list

namespace {

struct SignalEntry {
    int32_t value;
    uint32_t flags;
};

// Process-wide; the effect and entity code signal and test from the main thread.
struct SignalList {
    SignalEntry* entries = nullptr;
    int count = 0;
    int capacity = 0;
};
SignalList g_signals;

}  // namespace

int signalListAdd(int32_t value) {
    void* data = g_signals.entries;
    auto* entry = static_cast<SignalEntry*>(
        dynArrayAddStructs(&g_signals.capacity, &data, int(sizeof(SignalEntry)), &g_signals.count, 1));
    g_signals.entries = static_cast<SignalEntry*>(data);
    entry->value = value;
    entry->flags = kSignalListFlagSet;
    return 1;
}

int signalListHas(int32_t value) {
    if (value == 0) return 0;
    for (int i = 0; i < g_signals.count; ++i)
        if (g_signals.entries[i].value == value && (g_signals.entries[i].flags & kSignalListFlagSet)) return 1;
    return 0;
}

int signalListClear() {
    g_signals.count = 0;
    return 1;
}
