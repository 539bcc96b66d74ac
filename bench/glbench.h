// The GL window the interface benchmarks draw in: a window of the size in a virtual display (run
// under xvfb-run) with the render queue drawing on the calling thread's context, vsync off.
#pragma once

#include "platform/media/video.h"
#include "platform/media/window.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtqueue.h"

#include <cstdio>
#include <cstdlib>

namespace glbench {

inline PlatWindow*& window() {
    static PlatWindow* w = nullptr;
    return w;
}

// 0 ready; 1 no display (reported, nothing to run); 2 no GL window (reported).
inline int start(const char* name, int width, int height) {
    if (!std::getenv("DISPLAY") || !platVideoStart()) {
        std::fprintf(stderr, "%s needs a display with OpenGL (run it under xvfb-run)\n", name);
        return 1;
    }
    window() = platWindowCreate("bench", 0, 0, width, height, kPlatWindowOpenGl);
    if (!window()) {
        std::fprintf(stderr, "%s: no GL window\n", name);
        return 2;
    }
    RtHooks hooks;
    hooks.gameWindow = [] { return window(); };
    rtSetHooks(hooks);
    rdrCreateQueue(1 << 16);
    rdrSetThreaded(false);  // both sides draw on this thread's context
    rdrStartRenderThread();
    rdrQueue4(RDRCMD_SET_VSYNC, 0);
    rdrQueueFlush();
    return 0;
}

inline void stop() {
    rdrQueueCmd(RDRCMD_RELEASE_CONTEXT);
    rdrQueueFlush();
    rdrDestroyQueue();
    platWindowDestroy(window());
    platVideoStop();
}

}  // namespace glbench
