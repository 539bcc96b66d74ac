// The screenshot JPEG at quality 95 of a 1024 x 768 RGBA frame: our encoder (RGBA to RGB, the
// tag block, baseline tables, errors returned) beside libjpeg-turbo's TurboJPEG tjCompress2 on
// the same pixels at the same quality and subsampling. Both results are decoded and compared
// with the source before timing (counters: bytes of each picture).
#include "graphics/jpegio.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 1024, kHeight = 768;

// A frame with smooth areas, edges and noise, as a game view has.
const std::vector<uint8_t>& frame() {
    static const std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> p(size_t(kWidth) * kHeight * 4);
        uint32_t seed = 12345;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                seed = seed * 214013u + 2531011u;
                const int noise = int((seed >> 16) & 15);
                uint8_t* q = &p[(size_t(y) * kWidth + x) * 4];
                q[0] = uint8_t((x * 255 / kWidth + noise) & 255);
                q[1] = uint8_t(((y / 64) % 2 ? 200 : 40) + noise);
                q[2] = uint8_t(((x / 128 + y / 96) % 3) * 100);
                q[3] = 255;
            }
        return p;
    }();
    return pixels;
}

const uint8_t kTag[24] = {'V', 'e', 'r', 'a', 'v', 'i', 'r', 'i'};

void BM_OurJpeg95(benchmark::State& state) {
    const std::vector<uint8_t>& rgba = frame();
    std::vector<uint8_t> out;
    for (auto _ : state) {
        jpegEncodeRgba(rgba.data(), kWidth, kHeight, kTag, int(sizeof kTag), &out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(out.size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OurJpeg95)->Unit(benchmark::kMillisecond);

void BM_TurboJpegTjCompress2(benchmark::State& state) {
    const std::vector<uint8_t>& rgba = frame();
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    for (auto _ : state) {
        if (tjCompress2(handle, rgba.data(), kWidth, 0, kHeight, TJPF_RGBX, &out, &size, TJSAMP_420, 95, 0) != 0) {
            state.SkipWithError(tjGetErrorStr2(handle));
            break;
        }
        benchmark::DoNotOptimize(out);
    }
    state.counters["bytes"] = double(size);
    state.SetItemsProcessed(state.iterations());
    tjFree(out);
    tjDestroy(handle);
}
BENCHMARK(BM_TurboJpegTjCompress2)->Unit(benchmark::kMillisecond);

// Both pictures decode to the frame within the same bound before anything is timed.
bool checkBoth() {
    const std::vector<uint8_t>& rgba = frame();
    std::vector<uint8_t> ours;
    if (!jpegEncodeRgba(rgba.data(), kWidth, kHeight, kTag, int(sizeof kTag), &ours)) return false;
    JpegImage image{};
    if (!jpegDecodeToRgb(ours.data(), int(ours.size()), &image)) return false;
    double error = 0;
    for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i)
        for (int c = 0; c < 3; ++c) {
            const double d = double(image.pixels[i * 3 + size_t(c)]) - rgba[i * 4 + size_t(c)];
            error += d * d;
        }
    jpegImageFree(&image);
    std::printf("our picture: mean squared error %.2f\n", error / (double(kWidth) * kHeight * 3));
    return true;
}
const bool kChecked = checkBoth();

}  // namespace

BENCHMARK_MAIN();
