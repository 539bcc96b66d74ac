/*
 * Prepares the CPU-side inputs of a screen-space ambient occlusion pass: framebuffer formats,
 * buffer sizes, a table of sample offsets and a texture of random vectors. Formats are found by
 * asking the caller's probe about one combination after another, and sizes come from divisors that
 * shrink for small frames. Both vector tables reseed the C random generator and depend on the
 * exact order of draws, so changing a helper that draws changes their contents. A separate part
 * moves a two-sided demo state towards its targets.
 */
#include "renderthread/rtssao.h"

#include <algorithm>
#include <cmath>

#include "platform/media/glapi.h"
#include "system/rand.h"

namespace {

constexpr int kPixelLimit = 199999;
constexpr uint32_t kKernelSeed = 35;
constexpr float kKernelMin = 0.05f, kKernelMax = 1.0f;
constexpr int kKernelPeriod = 8, kKernelIterations = 100;
constexpr uint32_t kRandomSeed = 0;
constexpr float kRandomMin = 0.5f, kRandomMax = 1.0f, kRandomLambda = 2.0f;
constexpr int kRandomIterations = 2, kRandomGroup = 32;

// Keeps small frames from being reduced too far. 800 x 600 is 480000 pixels, so factor 4 becomes
// 2, because a quarter, 120000, is within the limit; 1920 x 1080 keeps 4. Factors of 1 or less
// pass unchanged.
int limited(int factor, long long pixels) {
    if (factor > 1 && pixels <= kPixelLimit) return 1;
    if (factor > 2 && pixels / 4 <= kPixelLimit) return 2;
    return factor;
}

float uniform() { return float(crtRand()) * 2.0f / 32767.0f - 1.0f; }

float length3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void normalise(float* v) {
    const float l = length3(v);
    if (l > 0)
        for (int k = 0; k < 3; ++k) v[k] /= l;
}

void scaleTo(float* v, float length) {
    normalise(v);
    for (int k = 0; k < 3; ++k) v[k] *= length;
}

// One polar Box-Muller pair.
void gaussianPair(float* a, float* b) {
    float u, v, s;
    // s must lie strictly between 0 and 1: log(0) is infinite, and above 1 the root would get a
    // negative value.
    do {
        u = uniform();
        v = uniform();
        s = u * u + v * v;
    } while (!(s > 0 && s < 1));
    const float f = std::sqrt(-2.0f * std::log(s) / s);
    *a = u * f;
    *b = v * f;
}

int poisson(float lambda) {
    const float limit = std::exp(-lambda);
    float product = 1;
    int draws = 0;
    do {
        product *= float(crtRand()) / 32767.0f;
        ++draws;
    } while (product > limit);
    return draws - 1;
}

}  // namespace

namespace {

const uint32_t kDepthFormats[] = {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT32};
const uint32_t kReducedDepthFormats[] = {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT,
                                         GL_DEPTH_COMPONENT16};
const uint32_t kSingleFormats[] = {GL_LUMINANCE8,  GL_INTENSITY8, GL_LUMINANCE12, GL_INTENSITY12,
                                   GL_LUMINANCE12_ALPHA4, GL_LUMINANCE16, GL_INTENSITY16, GL_LUMINANCE,
                                   GL_INTENSITY, GL_LUMINANCE4, GL_INTENSITY4};
const uint32_t kColorFormats[] = {GL_RGB8, GL_RGBA8, GL_RGB5, GL_RGB5_A1, GL_RGB, GL_RGBA, GL_RGB4, GL_RGBA4};

// Depth is the outer loop, so an earlier depth with the last colour beats the next depth with the
// first. A probe without a callback finds nothing.
template <std::size_t D, std::size_t C>
SsaoFormats search(const uint32_t (&depths)[D], const uint32_t (&colors)[C], uint32_t pixelFormat,
                   const SsaoFormatProbe& probe) {
    for (uint32_t depth : depths)
        for (uint32_t color : colors)
            if (probe.complete && probe.complete(probe.user, color, pixelFormat, depth))
                return {true, color, pixelFormat, depth};
    return {false, 0, 0, 0};
}

}  // namespace

SsaoFormats rtSsaoSearchFormats(bool fakeIrradiance, const SsaoFormatProbe& probe) {
    if (!fakeIrradiance) {
        const SsaoFormats single = search(kDepthFormats, kSingleFormats, GL_LUMINANCE, probe);
        if (single.found) return single;
    }
    return search(kDepthFormats, kColorFormats, GL_RGBA, probe);
}

SsaoFormats rtSsaoSearchReducedFormats(const SsaoFormatProbe& probe) {
    return search(kReducedDepthFormats, kColorFormats, GL_RGBA, probe);
}

SsaoSizes rtSsaoSizes(int width, int height, int ssaoFactor, int blurFactor, int depthFactor) {
    const long long pixels = (long long)width * height;
    SsaoSizes s{};
    s.ssaoFactor = std::max(1, limited(ssaoFactor, pixels));
    s.blurFactor = std::max(1, limited(blurFactor, pixels));
    int d = depthFactor;
    // A depth factor of 0 stays 0 and keeps the full size. For 1280 x 720, factor 8 passes
    // limited() unchanged, then drops to 4, as a sixteenth of the pixels, 57600, is within the
    // limit; the result is 320 x 180.
    if (d != 0) {
        if (pixels > kPixelLimit) {
            d = limited(d, pixels);
            if (d > 4 && pixels / 16 < kPixelLimit + 1) d = 4;
        } else {
            d = 1;
        }
    }
    s.depthFactor = d;
    s.ssaoWidth = width / s.ssaoFactor;
    s.ssaoHeight = height / s.ssaoFactor;
    s.blurWidth = width / s.blurFactor;
    s.blurHeight = height / s.blurFactor;
    s.reducedWidth = d > 1 ? width / d : width;
    s.reducedHeight = d > 1 ? height / d : height;
    return s;
}

int rtSsaoSampleCount(int strength) {
    switch (strength) {
    case 1: return 16;
    case 2: return 32;
    case 3:
    case 4: return 64;
    default: return 0;
    }
}

bool rtSsaoFakeIrradiance(int strength) { return strength == 4; }

// Spreads points over the unit sphere: each is pushed away from the others by 0.5 / distance, then
// normalised. Points move in place, so later ones see the earlier ones already moved.
void rtSsaoRelax(float (*p)[3], int count, int iterations) {
    for (int it = 0; it < iterations; ++it)
        for (int i = 0; i < count; ++i) {
            for (int j = 0; j < count; ++j) {
                // Skips the point itself and exact duplicates, where dd would be zero.
                if (p[j][0] == p[i][0] && p[j][1] == p[i][1] && p[j][2] == p[i][2]) continue;
                const float d[3] = {p[i][0] - p[j][0], p[i][1] - p[j][1], p[i][2] - p[j][2]};
                const float dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                for (int k = 0; k < 3; ++k) p[i][k] += 0.5f * d[k] / dd;
            }
            normalise(p[i]);
        }
}

std::vector<float> rtSsaoMakeSampleKernel(int count) {
    count = std::clamp(count, 0, kSsaoMaxSamples);
    std::vector<float> out(std::size_t(count) * 3);
    auto* v = reinterpret_cast<float(*)[3]>(out.data());
    crtSrand(kKernelSeed);
    for (int i = 0; i < count; ++i) {
        float l2;
        do {
            for (int k = 0; k < 3; ++k) v[i][k] = uniform();
            l2 = v[i][0] * v[i][0] + v[i][1] * v[i][1] + v[i][2] * v[i][2];
        } while (!(l2 > 0 && l2 <= 1));
        normalise(v[i]);
    }
    // Must come before the scaling, because relaxing brings the vectors back to length 1. The
    // lengths then repeat every 8 entries: 0.05 at i = 0, about 0.46 at i = 3, 1 at i = 7.
    rtSsaoRelax(v, count, kKernelIterations);
    if (kKernelPeriod >= 2)
        for (int i = 0; i < count; ++i)
            scaleTo(v[i], kKernelMin + (kKernelMax - kKernelMin) * float(i % kKernelPeriod) / float(kKernelPeriod - 1));
    return out;
}

std::vector<uint8_t> rtSsaoMakeRandomVectors(int size) {
    const int n = size * size;
    std::vector<float> vectors(std::size_t(n + 1) * 3);  // room for the pair's second half
    auto* v = reinterpret_cast<float(*)[3]>(vectors.data());
    crtSrand(kRandomSeed);
    // Vectors are drawn in pairs, so an odd n fills one more than is used. Both are redrawn until
    // each lies in the unit ball.
    for (int i = 0; i < n; i += 2) {
        float* a = v[i];
        float* b = v[i + 1];
        float la, lb;
        do {
            for (int k = 0; k < 3; ++k) gaussianPair(&a[k], &b[k]);
            la = length3(a);
            lb = length3(b);
        } while (!(la > 0 && la <= 1 && lb > 0 && lb <= 1));
        normalise(a);
        normalise(b);
    }
    for (int first = 0; first < n; first += kRandomGroup)
        rtSsaoRelax(v + first, std::min(kRandomGroup, n - first), kRandomIterations);
    // The length is 0.5 + 0.5 / (k + 1) for a Poisson draw k: 0 gives 1, 1 gives 0.75, 4 gives
    // 0.6.
    if (kRandomLambda != 0)
        for (int i = 0; i < n; ++i) scaleTo(v[i], kRandomMin + (kRandomMax - kRandomMin) / float(poisson(kRandomLambda) + 1));
    std::vector<uint8_t> rgb(std::size_t(n) * 3);
    // Components of -1, 0 and 1 are stored as 0, 127 and 255.
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) rgb[std::size_t(i) * 3 + k] = uint8_t(std::trunc(127.5f * (1 + v[i][k])));
    return rgb;
}

// Choices 0 and 1 clear the unused axis at once, then send the side to 100 or 0; 2 and 3 pick the
// axis and aim for 50. The axis is shared by both sides, and side must be 0 or 1.
void rtSsaoDemoApply(SsaoDemo& d, int side, int choice) {
    switch (choice) {
    case 0:
    case 1:
        if (d.vertical) d.current[side][1] = 0;
        else d.current[side][0] = 0;
        if (choice == 0) {
            if (d.vertical) d.target[side][0] = 100;
            else d.target[side][1] = 100;
        } else {
            d.target[side][0] = d.target[side][1] = 0;
        }
        break;
    case 2:
        d.target[side][0] = 50;
        d.target[side][1] = 0;
        d.vertical = true;
        break;
    case 3:
        d.target[side][0] = 0;
        d.target[side][1] = 50;
        d.vertical = false;
        break;
    default: break;
    }
}

bool rtSsaoDemoStep(SsaoDemo& d, float frameTime) {
    // The first step replaces the whole state, so a choice applied before it is lost.
    if (!d.started) {
        d = SsaoDemo{};
        d.started = true;
    }
    const float step = 50.0f * std::min(frameTime / 30.0f, 1.0f);
    bool moved = false;
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 2; ++k) {
            float& c = d.current[s][k];
            const float t = d.target[s][k];
            if (c == t) continue;
            moved = true;
            // Landing exactly on the target avoids overshoot and lets the equality test above end
            // the motion. The landing call still returns true; a frameTime of 15 moves a value by
            // 25.
            c = std::abs(t - c) <= step ? t : c + (t > c ? step : -step);
        }
    return moved;
}
