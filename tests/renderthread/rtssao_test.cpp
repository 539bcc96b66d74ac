// Ambient occlusion's fixed inputs: buffer sizes by pixel count, the kernels from the C library
// generator, and the demonstration's wipes.
#include "renderthread/rtssao.h"

#include "platform/media/glapi.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SsaoSizes, FactorsAreLimitedByThePixelCount) {
    struct Case {
        int w, h, fs, fb, fd;
        int ssaoW, ssaoH, blurW, depthFactor, reducedW;
    };
    const Case cases[] = {
        {1024, 768, 2, 2, 4, 512, 384, 512, 2, 512},    // a quarter of the pixels is below the limit
        {640, 300, 2, 2, 4, 640, 300, 640, 1, 640},     // 192,000 pixels: every factor 1
        {1920, 1080, 2, 1, 4, 960, 540, 1920, 4, 480},
        {1920, 1080, 2, 2, 8, 960, 540, 960, 4, 480},   // a sixteenth is below 200,000: at most 4
        {1920, 1080, 2, 2, 0, 960, 540, 960, 0, 1920},  // no reduction
        {500, 400, 4, 4, 4, 250, 200, 250, 2, 250},     // 200,000 pixels: a quarter is within the limit
    };
    for (const Case& c : cases) {
        const SsaoSizes s = rtSsaoSizes(c.w, c.h, c.fs, c.fb, c.fd);
        EXPECT_EQ(s.ssaoWidth, c.ssaoW) << c.w << "x" << c.h;
        EXPECT_EQ(s.ssaoHeight, c.ssaoH) << c.w << "x" << c.h;
        EXPECT_EQ(s.blurWidth, c.blurW) << c.w << "x" << c.h;
        EXPECT_EQ(s.depthFactor, c.depthFactor) << c.w << "x" << c.h;
        EXPECT_EQ(s.reducedWidth, c.reducedW) << c.w << "x" << c.h;
    }
}

TEST(SsaoSizes, StrengthGivesSamplesAndFakeIrradiance) {
    const int samples[] = {0, 16, 32, 64, 64};
    for (int s = 0; s <= 4; ++s) {
        EXPECT_EQ(rtSsaoSampleCount(s), samples[s]) << s;
        EXPECT_EQ(rtSsaoFakeIrradiance(s), s == 4) << s;
    }
}

// The generator written out: state x 214013 + 2531011, the high 15 bits.
struct Lcg {
    uint32_t state;
    int next() {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7fff);
    }
    float uniform() { return float(next()) * 2.0f / 32767.0f - 1.0f; }
};

TEST(SsaoKernel, TheFirstVectorIsTheGeneratorsFirstDrawInsideTheBall) {
    Lcg g{35};
    float v[3], l2;
    do {
        for (float& c : v) c = g.uniform();
        l2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    } while (!(l2 > 0 && l2 <= 1));
    const float l = std::sqrt(l2);
    // A single vector has nothing to be pushed from; its length is the period's first, 0.05.
    const std::vector<float> k = rtSsaoMakeSampleKernel(1);
    ASSERT_EQ(k.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(k[i], 0.05f * v[i] / l, 1e-6f) << i;
}

TEST(SsaoKernel, LengthsFollowThePeriodAndTheKernelRepeats) {
    for (int count : {16, 32, 64}) {
        const std::vector<float> k = rtSsaoMakeSampleKernel(count);
        ASSERT_EQ(k.size(), std::size_t(count) * 3);
        EXPECT_EQ(k, rtSsaoMakeSampleKernel(count));
        for (int i = 0; i < count; ++i) {
            const float l = std::sqrt(k[3 * i] * k[3 * i] + k[3 * i + 1] * k[3 * i + 1] + k[3 * i + 2] * k[3 * i + 2]);
            EXPECT_NEAR(l, 0.05f + 0.95f * float(i % 8) / 7.0f, 1e-5f) << count << " " << i;
        }
    }
}

TEST(SsaoKernel, RelaxedVectorsSpreadOverTheSphere) {
    float p[3][3] = {{1, 0, 0}, {0.9f, 0.1f, 0}, {0, 1, 0}};
    rtSsaoRelax(p, 3, 50);
    for (auto& v : p) EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 1.0f, 1e-5f);
    const float dot = p[0][0] * p[1][0] + p[0][1] * p[1][1] + p[0][2] * p[1][2];
    EXPECT_LT(dot, 0.5f);  // the two close vectors were pushed apart
}

TEST(SsaoKernel, RandomVectorsAreBytesOfShortenedUnitVectors) {
    const std::vector<uint8_t> rgb = rtSsaoMakeRandomVectors(kSsaoRandomSize);
    ASSERT_EQ(rgb.size(), std::size_t(16 * 3));
    EXPECT_EQ(rgb, rtSsaoMakeRandomVectors(kSsaoRandomSize));
    for (int i = 0; i < 16; ++i) {
        float l2 = 0;
        for (int k = 0; k < 3; ++k) {
            const float c = float(rgb[3 * i + k]) / 127.5f - 1.0f;
            l2 += c * c;
        }
        // Lengths 0.5 + 0.5 / (k + 1): between a half and one, within the bytes' rounding.
        EXPECT_GE(std::sqrt(l2), 0.5f - 0.02f) << i;
        EXPECT_LE(std::sqrt(l2), 1.0f + 0.02f) << i;
    }
}

TEST(SsaoDemo, ChoicesSetTargetsAndTheWipesMoveTowardThem) {
    SsaoDemo d;
    rtSsaoDemoStep(d, 0);
    rtSsaoDemoApply(d, 0, 0);  // Off, vertical split: the side's wipe runs across
    EXPECT_EQ(d.target[0][0], 100);
    EXPECT_TRUE(rtSsaoDemoStep(d, 15));  // half a second's step: 25
    EXPECT_FLOAT_EQ(d.current[0][0], 25);
    EXPECT_TRUE(rtSsaoDemoStep(d, 60));  // capped at 50 a step
    EXPECT_FLOAT_EQ(d.current[0][0], 75);
    EXPECT_TRUE(rtSsaoDemoStep(d, 60));
    EXPECT_FLOAT_EQ(d.current[0][0], 100);
    EXPECT_FALSE(rtSsaoDemoStep(d, 60));
    rtSsaoDemoApply(d, 0, 1);  // On
    EXPECT_EQ(d.target[0][0], 0);
    rtSsaoDemoApply(d, 1, 3);  // a horizontal split at the middle
    EXPECT_FALSE(d.vertical);
    EXPECT_EQ(d.target[1][1], 50);
}

}  // namespace

namespace {

struct Seen {
    std::vector<uint32_t> pixelFormats, depths;
    uint32_t acceptColor = 0, acceptDepth = 0;
};
bool record(void* user, uint32_t color, uint32_t pixelFormat, uint32_t depth) {
    auto* s = static_cast<Seen*>(user);
    s->pixelFormats.push_back(pixelFormat);
    s->depths.push_back(depth);
    return color == s->acceptColor && (!s->acceptDepth || depth == s->acceptDepth);
}

TEST(SsaoFormats, FakeIrradianceSearchesTheColourFormatsOnly) {
    Seen seen;
    seen.acceptColor = GL_RGBA4;  // the last colour format
    seen.acceptDepth = GL_DEPTH_COMPONENT32;
    const SsaoFormats f = rtSsaoSearchFormats(true, {&record, &seen});
    ASSERT_TRUE(f.found);
    EXPECT_EQ(f.color, uint32_t(GL_RGBA4));
    EXPECT_EQ(f.depth, uint32_t(GL_DEPTH_COMPONENT32));
    EXPECT_EQ(seen.pixelFormats.size(), 32u);  // four depth formats x eight colour formats
    for (uint32_t p : seen.pixelFormats) EXPECT_EQ(p, uint32_t(GL_RGBA));
}

TEST(SsaoFormats, SingleChannelFormatsComeFirstAndTheColourListFollows) {
    Seen luminance;
    luminance.acceptColor = GL_LUMINANCE8;
    SsaoFormats f = rtSsaoSearchFormats(false, {&record, &luminance});
    EXPECT_TRUE(f.found);
    EXPECT_EQ(f.pixelFormat, uint32_t(GL_LUMINANCE));
    EXPECT_EQ(f.depth, uint32_t(GL_DEPTH_COMPONENT16));
    EXPECT_EQ(luminance.pixelFormats.size(), 1u);

    Seen colour;
    colour.acceptColor = GL_RGB8;
    f = rtSsaoSearchFormats(false, {&record, &colour});
    EXPECT_TRUE(f.found);
    EXPECT_EQ(f.pixelFormat, uint32_t(GL_RGBA));
    EXPECT_EQ(colour.pixelFormats.size(), 4u * 11u + 1u);

    Seen nothing;
    EXPECT_FALSE(rtSsaoSearchFormats(false, {&record, &nothing}).found);
    EXPECT_EQ(nothing.pixelFormats.size(), 4u * 11u + 4u * 8u);
    Seen reduced;
    reduced.acceptColor = GL_RGB8;
    f = rtSsaoSearchReducedFormats({&record, &reduced});
    EXPECT_EQ(f.depth, uint32_t(GL_DEPTH_COMPONENT24));
}

}  // namespace
