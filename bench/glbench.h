// The GL window the interface benchmarks draw in: a window of the size in a virtual display (run
// under xvfb-run) with the render queue drawing on the calling thread's context, vsync off.
#pragma once

#include "allocount.h"
#include "app/window.h"
#include "file/file.h"
#include "platform/media/video.h"
#include "platform/media/window.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtqueue.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>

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

// Warm-up frames (glyph textures, font atlases, first layouts), then the timed frames and the
// allocations each makes.
template <class Frame>
void measureFrames(benchmark::State& state, Frame& frame, int warmups) {
    for (int i = 0; i < warmups; ++i) frame();
    uint64_t allocs = 0;
    for (auto _ : state) {
        const uint64_t before = allocount::now();
        frame();
        allocs += allocount::now() - before;
    }
    state.counters["allocs_per_frame"] = double(allocs) / double(state.iterations());
}

// The whole run of a benchmark program: a free face copied into a data folder of its own under
// the file names given, the forced window size, the GL window, the registered benchmarks (after
// ready, when given), and everything taken down again. The program's exit status.
inline int runInWindow(int argc, char** argv, const char* name, int width, int height, const char* face,
                       std::initializer_list<const char*> fileNames, void (*ready)() = nullptr) {
    benchmark::Initialize(&argc, argv);
    const std::filesystem::path root = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(root / "fonts");
    for (const char* file : fileNames)
        std::filesystem::copy_file(face, root / "fonts" / file, std::filesystem::copy_options::overwrite_existing);
    fileAddDataDir(root.c_str());
    windowSetForcedSize(width, height);
    int status = start(name, width, height);
    if (status == 0) {
        if (ready) ready();
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        stop();
    }
    std::filesystem::remove_all(root);
    return status == 2 ? 1 : 0;
}

}  // namespace glbench
