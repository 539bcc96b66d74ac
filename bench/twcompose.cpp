// Text-on-texture compositing on the processor beside pixman: each blend of two 512 x 512
// canvas images (ours on straight RGBA, pixman's operators on premultiplied a8r8g8b8, the form
// it works in), and the blits that draw image layers and glyphs: straight, colourised by one
// colour, and scaled by 1.5 with nearest sampling. Rates are megapixels of destination a second.
// pixman has no Subtract: the same bytes come from its saturating ADD onto the complemented
// bottom (255 - min(255, 255 - b + t) is max(0, b - t)), checked equal to ours. pixman composites
// onto its destination in place, so the timed loop holds no copy of the bottom image.
#include "renderer/texword.h"
#include "renderer/twcompose.h"
#include "renderer/twimage.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kSide = 512;

std::vector<uint8_t> picture(int seed) {
    std::vector<uint8_t> p(size_t(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            uint8_t* q = &p[(size_t(y) * kSide + size_t(x)) * 4];
            q[0] = uint8_t(x + seed), q[1] = uint8_t(y * 3 + seed), q[2] = uint8_t((x ^ y) + seed);
            q[3] = uint8_t((x + y + seed * 40) & 0xff);
        }
    return p;
}

// pixman's premultiplied 32-bit words of the same picture.
std::vector<uint32_t> premultiplied(const std::vector<uint8_t>& rgba) {
    std::vector<uint32_t> out(rgba.size() / 4);
    for (size_t i = 0; i < out.size(); ++i) {
        const uint32_t a = rgba[i * 4 + 3];
        auto pm = [&](int c) { return (uint32_t(rgba[i * 4 + c]) * a + 127) / 255; };
        out[i] = a << 24 | pm(0) << 16 | pm(1) << 8 | pm(2);
    }
    return out;
}

void setRate(benchmark::State& state, int64_t pixels) {
    state.counters["MPixel/s"] = benchmark::Counter(double(pixels) * double(state.iterations()) / 1e6,
                                                    benchmark::Counter::kIsRate);
}

void ours(benchmark::State& state) {
    const int mode = int(state.range(0));
    const std::vector<uint8_t> bottom = picture(1), top = picture(7);
    std::vector<uint8_t> dest(bottom.size());
    for (auto _ : state) {
        twBlendPixels(dest.data(), bottom.data(), top.data(), kSide, kSide, mode, 1, false);
        benchmark::DoNotOptimize(dest.data());
    }
    setRate(state, int64_t(kSide) * kSide);
}

// Subtract as pixman computes it: bytes taken as they are (a per-byte operator needs no
// premultiplying), the bottom complemented beforehand and the answer complemented after.
void theirSubtract(benchmark::State& state) {
    const std::vector<uint8_t> bottom = picture(1), top = picture(7);
    std::vector<uint8_t> dest(bottom.size()), ours(bottom.size());
    twBlendPixels(ours.data(), bottom.data(), top.data(), kSide, kSide, kTwBlendSubtract, 1, false);
    std::vector<uint8_t> topBytes = top;
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide,
                                                   reinterpret_cast<uint32_t*>(topBytes.data()), kSide * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide,
                                                   reinterpret_cast<uint32_t*>(dest.data()), kSide * 4);
    for (size_t i = 0; i < dest.size(); ++i) dest[i] = uint8_t(255 - bottom[i]);
    pixman_image_composite32(PIXMAN_OP_ADD, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kSide, kSide);
    for (size_t i = 0; i < dest.size(); ++i) dest[i] = uint8_t(255 - dest[i]);
    if (dest != ours) state.SkipWithError("pixman's subtract differs from ours");
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_ADD, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kSide, kSide);
        benchmark::DoNotOptimize(dest.data());
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    setRate(state, int64_t(kSide) * kSide);
}

void theirs(benchmark::State& state) {
    if (state.range(0) == kTwBlendSubtract) return theirSubtract(state);
    const pixman_op_t ops[] = {PIXMAN_OP_OVER, PIXMAN_OP_MULTIPLY, PIXMAN_OP_ADD, PIXMAN_OP_ADD, PIXMAN_OP_SRC};
    const pixman_op_t op = ops[state.range(0)];
    std::vector<uint32_t> bottom = premultiplied(picture(1)), top = premultiplied(picture(7));
    std::vector<uint32_t> dest = bottom;
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, top.data(), kSide * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, dest.data(), kSide * 4);
    if (op == PIXMAN_OP_SRC) {
        // Replace: both copy the one image; the answers are the same words.
        pixman_image_composite32(op, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kSide, kSide);
        if (dest != top) state.SkipWithError("pixman's copy differs");
    }
    // In place, as pixman works: each pass does the same work on the image the last one left.
    for (auto _ : state) {
        pixman_image_composite32(op, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kSide, kSide);
        benchmark::DoNotOptimize(dest.data());
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    setRate(state, int64_t(kSide) * kSide);
}

// Blits: 0 straight, 1 colourised by one colour, 2 scaled by 1.5 (nearest).
void oursBlit(benchmark::State& state) {
    const int kind = int(state.range(0));
    const int side = kind == 2 ? kSide * 2 / 3 : kSide;
    const std::vector<uint8_t> src = picture(3);
    std::vector<uint8_t> canvas(size_t(kSide) * kSide * 4);
    const TwColors colours{{0x80C0FFFFu, 0x80C0FFFFu, 0x80C0FFFFu, 0x80C0FFFFu}, kind == 1 ? kTwColorOne : kTwColorNone};
    for (auto _ : state) {
        twBlit(colours, TwTarget{canvas.data(), kSide, kSide, kSide}, TwImage{src.data(), side, side, kSide * 4}, 0, 0,
               kSide, kSide, 0, colours.mode, false, false);
        benchmark::DoNotOptimize(canvas.data());
    }
    setRate(state, int64_t(kSide) * kSide);
}

void theirBlit(benchmark::State& state) {
    const int kind = int(state.range(0));
    std::vector<uint32_t> src = premultiplied(picture(3)), canvas(size_t(kSide) * kSide);
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, src.data(), kSide * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, canvas.data(), kSide * 4);
    const pixman_color_t tint{0xFFFF, 0xC0C0, 0x8080, 0xFFFF};
    pixman_image_t* mask = kind == 1 ? pixman_image_create_solid_fill(&tint) : nullptr;
    if (kind == 2) {
        pixman_transform_t t;
        pixman_transform_init_scale(&t, pixman_double_to_fixed(2.0 / 3.0), pixman_double_to_fixed(2.0 / 3.0));
        pixman_image_set_transform(s, &t);
        pixman_image_set_filter(s, PIXMAN_FILTER_NEAREST, nullptr, 0);
    }
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, s, mask, d, 0, 0, 0, 0, 0, 0, kSide, kSide);
        benchmark::DoNotOptimize(canvas.data());
    }
    if (mask) pixman_image_unref(mask);
    pixman_image_unref(s);
    pixman_image_unref(d);
    setRate(state, int64_t(kSide) * kSide);
}

}  // namespace

BENCHMARK(ours)->ArgName("blend")->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(theirs)->ArgName("pixman_op")->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(oursBlit)->ArgName("blit")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(theirBlit)->ArgName("blit")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
