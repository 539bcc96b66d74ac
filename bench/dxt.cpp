// DXT1 and DXT5 decoding of whole images to RGBA on the processor (libsquish behind the
// decoder's lock) beside Mesa's own decoder: the same blocks are uploaded once with
// glCompressedTexImage2D and read back as RGBA with glGetTexImage, which is what is timed
// (Mesa's software rasteriser on a virtual display: run under xvfb-run). Before timing, both
// pictures are compared and the largest channel difference is reported as a counter.
#include "platform/media/glapi.h"
#include "platform/media/glcontext.h"
#include "platform/media/video.h"
#include "platform/media/window.h"
#include "renderer/rdrdxt.h"
#include "renderer/texfile.h"

#include <benchmark/benchmark.h>
#include <squish.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A picture with gradients, edges and a varying alpha, so blocks use their whole palettes.
Bytes picture(int w, int h) {
    Bytes rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The row index is widened to size_t before the multiplication, so the byte offset is
            // not worked out in int.
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            // The divisor w - 1 puts 0 in the first column and exactly 255 in the last: with w =
            // 512, x = 511 gives 511 * 255 / 511 = 255. The max keeps a picture one pixel wide
            // from dividing by zero.
            p[0] = uint8_t(x * 255 / std::max(1, w - 1));
            p[1] = uint8_t(y * 255 / std::max(1, h - 1));
            // Squares of 16 pixels in a checkerboard. As 16 is a multiple of the 4-pixel block
            // side, blue changes between blocks and not inside one.
            p[2] = uint8_t(((x / 16 + y / 16) & 1) ? 200 : 40);
            // The cast wraps modulo 256, so alpha is a repeating ramp: x + y = 85 gives 255, and x
            // + y = 86 gives 258, stored as 2.
            p[3] = uint8_t((x + y) * 3);
        }
    return rgba;
}

// Any value other than kGlDxt1 is taken as DXT5.
int squishFormat(uint32_t glFormat) { return glFormat == kGlDxt1 ? squish::kDxt1 : squish::kDxt5; }

struct Image {
    uint32_t format = 0;
    int side = 0;
    Bytes blocks;
};

// Compresses each format and side once and keeps the result until the process ends. The cache
// holds pointers, so a returned reference stays valid when the vector grows.
const Image& image(uint32_t format, int side) {
    static std::vector<Image*> made;
    for (Image* i : made)
        if (i->format == format && i->side == side) return *i;
    Image* i = new Image{format, side, {}};
    // Range fit is squish's quick, coarser colour search. Compression happens before any timed
    // loop, and both decoders get the same blocks, so its quality does not favour either.
    const int flags = squishFormat(format) | squish::kColourRangeFit;
    // One block covers 4x4 pixels and takes 8 bytes in DXT1 or 16 in DXT5: side 512 has 128 * 128
    // = 16384 blocks, so 131072 or 262144 bytes.
    i->blocks.resize(size_t(squish::GetStorageRequirements(side, side, flags)));
    const Bytes rgba = picture(side, side);
    squish::CompressImage(rgba.data(), side, side, i->blocks.data(), flags);
    made.push_back(i);
    return *i;
}

// Leaves the new texture bound, which the callers rely on: glGetTexImage reads whatever is bound
// to GL_TEXTURE_2D. The caller deletes the texture.
GLuint upload(const Image& img) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, img.format, img.side, img.side, 0, GLsizei(img.blocks.size()),
                           img.blocks.data());
    return tex;
}

int largestDifference(const Image& img) {
    Bytes ours(size_t(img.side) * img.side * 4), mesa(ours.size());
    dxtDecodeImage(img.format, img.blocks.data(), img.side, img.side, ours.data());
    const GLuint tex = upload(img);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, mesa.data());
    glDeleteTextures(1, &tex);
    int worst = 0;
    // Widened to int before subtracting so that the sign survives: 3 against 5 gives -2 and counts
    // as 2. Alpha is compared like the colours.
    for (size_t k = 0; k < ours.size(); ++k) worst = std::max(worst, std::abs(int(ours[k]) - int(mesa[k])));
    return worst;
}

uint32_t formatArg(int64_t v) { return v == 1 ? kGlDxt1 : kGlDxt5; }

void BM_OursDecode(benchmark::State& state) {
    const Image& img = image(formatArg(state.range(0)), int(state.range(1)));
    // Worked out before the loop, so neither the extra decode nor the read-back enters the
    // measured time.
    state.counters["max_channel_diff_vs_mesa"] = largestDifference(img);
    Bytes out(size_t(img.side) * img.side * 4);
    for (auto _ : state) {
        dxtDecodeImage(img.format, img.blocks.data(), img.side, img.side, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    // Throughput counts decoded RGBA, not compressed input: side 512 is 1048576 bytes an iteration
    // for both formats.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

void BM_MesaGetTexImage(benchmark::State& state) {
    const Image& img = image(formatArg(state.range(0)), int(state.range(1)));
    const GLuint tex = upload(img);
    Bytes out(size_t(img.side) * img.side * 4);
    for (auto _ : state) {
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    glDeleteTextures(1, &tex);
    // Checked once after the loop to keep the query out of the timing. GL holds an error until it
    // is asked for, so one raised by the upload shows up here too.
    if (glGetError() != GL_NO_ERROR) state.SkipWithError("GL error in the read-back");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

// Arguments: 1 = DXT1, 5 = DXT5; side in pixels.
void sizes(benchmark::internal::Benchmark* b) {
    for (int f : {1, 5})
        for (int side : {512, 2048}) b->Args({f, side});
    b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_OursDecode)->Apply(sizes);
BENCHMARK(BM_MesaGetTexImage)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // A machine without a display exits with 0, so it counts as skipped; the later failures return
    // 1. Without DISPLAY the video layer is not even started.
    if (!std::getenv("DISPLAY") || !platVideoStart()) {
        std::fprintf(stderr, "bench_dxt needs a display with OpenGL (run it under xvfb-run)\n");
        return 0;
    }
    PlatWindow* window = platWindowCreate("bench", 0, 0, 64, 64, kPlatWindowOpenGl);
    PlatGlContext* context = window ? platGlContextCreate(window) : nullptr;
    // The entry points are loaded only once a context exists, and the extension flag tested below
    // is filled in by that loading.
    if (!context || !platGlLoadApi()) {
        std::fprintf(stderr, "bench_dxt: no GL context\n");
        return 1;
    }
    if (!GLEW_EXT_texture_compression_s3tc) {
        std::fprintf(stderr, "bench_dxt: the driver has no S3TC textures\n");
        return 1;
    }
    // Rows are packed with no padding, matching buffers of exactly side * side * 4 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    platGlContextDestroy(context);
    platWindowDestroy(window);
    platVideoStop();
    return 0;
}
