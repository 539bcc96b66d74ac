/*
 * Counts the running frame in a record only the render thread uses, without a lock, then copies it
 * under a mutex into a second record at each publish, so a reader gets one whole finished frame.
 */
#include "renderthread/rtstats.h"

#include <mutex>

namespace {

RtFrameStats blankStats() {
    RtFrameStats s{};
    for (int i = 0; i < kRtStageCount; ++i) s.stageBlend[i] = s.stageDraw[i] = -1;
    s.stageBlend[kRtStageTop] = s.stageDraw[kRtStageTop] = 0;
    return s;
}

RtFrameStats g_frame = blankStats();
// Written by the render thread once a frame, read by the main thread's display.
std::mutex g_lastLock;
RtFrameStats g_last = blankStats();

}  // namespace

RtFrameStats& rtFrameStats() {
    return g_frame;
}

// The first mark of a stage wins; after 7 blend switches it stores 7, the index the next switch
// gets.
void rtFrameStatsMark(RtStage stage) {
    if (stage < 0 || stage >= kRtStageCount || g_frame.stageBlend[stage] >= 0) return;
    g_frame.stageBlend[stage] = int16_t(g_frame.blendOrderCount);
    g_frame.stageDraw[stage] = int16_t(g_frame.drawOrderCount);
}

void rtFrameStatsPublish() {
    {
        std::lock_guard<std::mutex> hold(g_lastLock);
        g_last = g_frame;
    }
    g_frame = blankStats();
}

RtFrameStats rtFrameStatsLast() {
    std::lock_guard<std::mutex> hold(g_lastLock);
    return g_last;
}

void rtFrameStatsReset() {
    g_frame = blankStats();
    std::lock_guard<std::mutex> hold(g_lastLock);
    g_last = blankStats();
}
