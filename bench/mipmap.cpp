// Mip-level building for plain RGBA uploads beside the GLU library's gluBuild2DMipmaps: both
// build and upload every level of the same image into a texture on the same context (Mesa's
// software rasteriser on a virtual display: run under xvfb-run). Before timing, the levels of
// both are read back and compared; the largest channel difference is reported as a counter.
#include "platform/media/glapi.h"
#include "platform/media/glcontext.h"
#include "platform/media/video.h"
#include "platform/media/window.h"
#include "renderthread/mipfixture.h"
#include "renderthread/rtmipmap.h"

#include <benchmark/benchmark.h>

#include <GL/glu.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using miptest::Bytes;

GLuint g_texture = 0;

int largestDifference(int w, int h) {
    const Bytes image = miptest::ramps(w, h);
    rtBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, w, h, GL_RGBA, image.data());
    const miptest::Levels ours = miptest::levelsOf(g_texture);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    return miptest::largestDifference(ours, miptest::levelsOf(g_texture));
}

void BM_Ours(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    const Bytes image = miptest::ramps(w, h);
    const int worst = largestDifference(w, h);
    for (auto _ : state) {
        rtBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, w, h, GL_RGBA, image.data());
        glFinish();
    }
    state.counters["max_channel_diff_vs_glu"] = worst;
    state.SetItemsProcessed(state.iterations());
}

void BM_Glu(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    const Bytes image = miptest::ramps(w, h);
    for (auto _ : state) {
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
}

// 300 x 200 runs the general scaler for level 0, 512 x 512 only the 2 x 2 box.
BENCHMARK(BM_Ours)->Args({300, 200})->Args({512, 512})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Glu)->Args({300, 200})->Args({512, 512})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!std::getenv("DISPLAY") || !platVideoStart()) {
        std::fprintf(stderr, "bench_mipmap needs a display with OpenGL (run it under xvfb-run)\n");
        return 0;
    }
    PlatWindow* window = platWindowCreate("bench", 0, 0, 64, 64, kPlatWindowOpenGl);
    PlatGlContext* context = window ? platGlContextCreate(window) : nullptr;
    if (!context || !platGlLoadApi()) {
        std::fprintf(stderr, "bench_mipmap: no GL context\n");
        return 1;
    }
    glGenTextures(1, &g_texture);
    glBindTexture(GL_TEXTURE_2D, g_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    glDeleteTextures(1, &g_texture);
    platGlContextDestroy(context);
    platWindowDestroy(window);
    platVideoStop();
    return 0;
}
