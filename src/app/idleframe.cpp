// The frame's drawing and pacing until the graphics frame exists.
#include "app/idleframe.h"

#include "app/mainloop.h"
#include "app/renderqueue.h"
#include "app/window.h"
#include "platform/media/glcontext.h"
#include "platform/media/video.h"
#include "platform/media/window.h"
#include "platform/thread.h"
#include "system/timing.h"

#include <cstdint>
#include <cstdio>

namespace {

// Made lazily by idleFrameDraw and freed by idleFrameRelease; non-null exactly while
// g_contextWindow names the window it was made for.
PlatGlContext* g_context = nullptr;
PlatWindow* g_contextWindow = nullptr;
// Also stops idleFrameDraw from trying to create a context for the same window again in later
// frames.
PlatWindow* g_failedWindow = nullptr;  // said once why it cannot draw

int64_t g_lastReturn = 0;  // ticks of timerCpuTicks64; 0 before the first return

}  // namespace

void idleFrameDraw() {
    // The colour goes first because the clear that follows uses it. Returning here keeps this
    // thread from making a context of its own while the render thread draws.
    if (renderQueueExists()) {
        const float color[3] = {kIdleFrameRed, kIdleFrameGreen, kIdleFrameBlue};
        renderQueueSendData(kRenderCmdSetClearColor, color, int(sizeof color));
        renderQueueSendInt(kRenderCmdClear, kRenderClearDepthAndColor);
        renderQueueWait();
        return;
    }
    PlatWindow* window = g_gameWindow.window;
    if (!window || !platWindowHasOpenGl(window)) return;
    if (window != g_contextWindow) {
        // The context of the previous window goes before the failure check, so switching to a
        // window that cannot draw still frees it.
        idleFrameRelease();
        if (window == g_failedWindow) return;
        g_context = platGlContextCreate(window);
        if (!g_context) {
            std::fprintf(stderr, "The game window cannot be drawn: %s\n", platVideoError());
            g_failedWindow = window;
            return;
        }
        g_contextWindow = window;
    }
    platGlClear(kIdleFrameRed, kIdleFrameGreen, kIdleFrameBlue);
    platGlSwap(window);
}

void idleFrameRelease() {
    if (!g_context) return;
    platGlMakeCurrent(nullptr, nullptr);
    platGlContextDestroy(g_context);
    g_context = nullptr;
    g_contextWindow = nullptr;
}

void idleFrameWaitFps(int limit) {
    if (limit > 0 && g_lastReturn) {
        // With a limit of 50 and a previous return at 10.000 s, due is 10.020 s. At 10.0125 s, 7.5
        // ms are left: the loop sleeps 7 ms, then calls with 0 ms until the due time has passed.
        double due = timerTicksToSeconds(g_lastReturn) + 1.0 / limit;
        for (;;) {
            double left = due - timerTicksToSeconds(timerCpuTicks64());
            if (left <= 0) break;
            // Whole milliseconds asleep, the rest in yields.
            threadSleepMs(uint32_t(left * 1000.0));
        }
    } else {
        threadSleepMs(0);
    }
    int64_t now = timerCpuTicks64();
    // Measured after the wait, so the step includes the time slept: 0.02 s gives 0.6. The first
    // call has nothing to measure from and leaves TIMESTEP as it was.
    if (g_lastReturn) TIMESTEP = float(timerTicksToSeconds(now - g_lastReturn) * kTimestepsPerSecond);
    g_lastReturn = now;
}

void idleFrameResetTiming() {
    g_lastReturn = 0;
}
