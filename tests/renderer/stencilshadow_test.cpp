// The main thread's stencil shadows: the light of the volumes, the frustum sphere test and the
// extruded visibility, and which casters queue a volume.
#include "../renderthread/rtfixture.h"
#include "renderer/rdrframe.h"
#include "renderer/rtreeview.h"
#include "renderer/stencilshadow.h"
#include "renderer/texture.h"
#include "graphics/queuerecorder.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtstencil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

const float kIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

class StencilShadows : public ::testing::Test {
protected:
    void SetUp() override {
        rdrTreeViewReset();
        rdrTreeOptions() = RdrTreeOptions{};
        rdrViewFacts() = RdrViewFacts{};
        ShadowLight& l = shadowLight();
        l.strength = 1;
        l.nearZ = 1;
        l.farZ = 1000;
        l.fovX = l.fovY = 90;
    }
};

TEST_F(StencilShadows, TheLightComesDownAtMostAtFortyFiveDegrees) {
    struct Case {
        const char* what;
        float sun[3];
        float dir[3];
    };
    const float h = 1 / std::sqrt(1.49f);  // (1, -0.7) normalised
    const Case cases[] = {
        {"overhead", {0, 1, 0}, {0, 0, 0}},
        {"high", {0.6f, 0.8f, 0}, {-std::sqrt(0.5f), -std::sqrt(0.5f), 0}},
        {"at the horizon", {1, 0.001f, 0}, {-h, -0.7f * h, 0}},
        {"below it", {0, -0.2f, std::sqrt(0.96f)}, {0, 0.7f / std::sqrt(0.96f + 0.49f), -std::sqrt(0.96f) / std::sqrt(0.96f + 0.49f)}},
    };
    for (const Case& c : cases) {
        shadowLightDir(c.sun, kIdentity);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(shadowLight().dir[k], c.dir[k], 1e-4f) << c.what << " " << k;
    }
    // The horizon light is about 35 degrees below the horizontal.
    shadowLightDir(cases[2].sun, kIdentity);
    EXPECT_NEAR(std::atan2(-shadowLight().dir[1], -shadowLight().dir[0]) * 180 / 3.14159265f, 35, 0.1f);
}

TEST_F(StencilShadows, TheSphereTestOfTheNearPlane) {
    struct Case {
        float z, r;
        int expected;
    };
    // On the view axis of a 1..1000 frustum.
    const Case cases[] = {
        {-0.5f, 0.5f, 0},     // touches the near plane from outside
        {-1.0f, 0.5f, 80},    // straddles it
        {-10.0f, 1.0f, 64},   // inside
        {-1000.5f, 0.5f, 0},  // touches the far plane from outside
        {-999.8f, 0.5f, 96},
    };
    for (const Case& c : cases) {
        const float centre[3] = {0, 0, c.z};
        EXPECT_EQ(frustumSphereTest(centre, c.r), c.expected) << c.z;
    }
    const float side[3] = {-9.9f, 0, -10};
    EXPECT_EQ(frustumSphereTest(side, 0.5f), 64 | 4);
    const float out[3] = {-20, 0, -10};
    EXPECT_EQ(frustumSphereTest(out, 0.5f), 0);

    // The same through six planes (near, far, then the sides).
    RdrTreeView& v = rdrTreeView();
    const float s = std::sqrt(0.5f);
    const TreePlane planes[6] = {{{0, 0, -1}, 1}, {{0, 0, 1}, -1000}, {{s, 0, -s}, 0},
                                 {{-s, 0, -s}, 0}, {{0, s, -s}, 0}, {{0, -s, -s}, 0}};
    for (int i = 0; i < 6; ++i) v.frustum[i] = planes[i];
    v.frustumCount = 6;
    for (const Case& c : cases) {
        const float centre[3] = {0, 0, c.z};
        EXPECT_EQ(frustumSphereTest(centre, c.r), c.expected) << "planes " << c.z;
    }
}

TEST_F(StencilShadows, AVolumeIsSeenWhenAnyPartOfItsExtrusionIs) {
    // A caster behind the camera whose shadow falls forward into the view.
    const float sun[3] = {0, 0, 1};  // toward +Z: the light runs along -Z, into the view
    shadowLightDir(sun, kIdentity);
    const float behind[3] = {0, 0, 10};
    EXPECT_TRUE(stencilShadowVolumeVisible(behind, 2, 40));
    EXPECT_FALSE(stencilShadowVolumeVisible(behind, 2, 5));
    EXPECT_FALSE(stencilShadowVolumeVisible(behind, 2, 0));
    rdrTreeOptions().shadowvol = 2;
    EXPECT_FALSE(stencilShadowVolumeVisible(behind, 2, 40));
    rdrTreeOptions().shadowvol = 0;
    rdrViewFacts().stippleFadeMode = 1;
    EXPECT_FALSE(stencilShadowVolumeVisible(behind, 2, 40));
}

// Splats: each chained layer becomes one command 52, the lowest first, with the GL names of its
// textures and its arrays copied after the header in the render thread's order.
class SplatQueue : public ::testing::Test {
protected:
    void SetUp() override { gfxtest::queueRecorderStart(); }
    void TearDown() override {
        gfxtest::queueRecorderStop();
        rdrSetThreaded(false);
        rdrCreateQueue(4096);
    }
    static void loaded(BasicTexture& t, int id) {
        t.id = id;
        t.load_state[0] = kTexLoaded;
    }
};

TEST_F(SplatQueue, EveryLayerIsQueuedLowestFirstWithItsArrays) {
    BasicTexture base{}, shadow{}, lowerTex{};
    loaded(base, 7);
    loaded(shadow, 9);
    loaded(lowerTex, 11);
    const float positions[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    const float uv0[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    const float uv1[3][2] = {{0.5f, 0.5f}, {1, 0.5f}, {0.5f, 1}};
    const int32_t tris[1][3] = {{0, 2, 1}};
    const uint8_t colours[3][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    SplatDraw lower{&lowerTex, nullptr, 0, nullptr, 3, 1, positions, uv0, uv1, tris, colours, nullptr};
    SplatDraw upper{&base, &shadow, kRtSplatAdditive, nullptr, 3, 0, positions, uv0, uv1, tris, colours, &lower};
    const uint32_t before = splatQueuedCount();
    splatQueue(0x1234, &upper);
    EXPECT_EQ(splatQueuedCount(), before + 2);

    std::vector<std::vector<unsigned char>> sent;
    gfxtest::queueRecorderTake([&](int id, const unsigned char* payload, std::size_t size) {
        ASSERT_EQ(id, RDRCMD_DRAW_SPLAT);
        sent.emplace_back(payload, payload + size);
    });
    ASSERT_EQ(sent.size(), 2u);

    RtSplatCmd first, second;
    std::memcpy(&first, sent[0].data(), sizeof first);
    std::memcpy(&second, sent[1].data(), sizeof second);
    EXPECT_EQ(first.texture0, 11u);
    EXPECT_EQ(first.texture1, 0u);  // no texture
    EXPECT_EQ(first.triCount, 1);
    EXPECT_EQ(second.texture0, 7u);
    EXPECT_EQ(second.texture1, 9u);
    EXPECT_EQ(second.flags, kRtSplatAdditive);
    EXPECT_EQ(second.triCount, 0);

    // The lower layer's arrays in order, then the matrix word and the running count.
    const std::size_t size = rtSplatPayloadSize(3, 1);
    ASSERT_GE(sent[0].size(), size);
    const unsigned char* at = sent[0].data() + sizeof(RtSplatCmd);
    EXPECT_EQ(std::memcmp(at, tris, sizeof tris), 0);
    at += sizeof tris;
    EXPECT_EQ(std::memcmp(at, positions, sizeof positions), 0);
    at += sizeof positions;
    EXPECT_EQ(std::memcmp(at, uv0, sizeof uv0), 0);
    at += sizeof uv0;
    EXPECT_EQ(std::memcmp(at, uv1, sizeof uv1), 0);
    at += sizeof uv1;
    EXPECT_EQ(std::memcmp(at, colours, sizeof colours), 0);
    at += sizeof colours;
    uint32_t words[2];
    std::memcpy(words, at, sizeof words);
    EXPECT_EQ(words[0], 0x1234u);
    EXPECT_EQ(words[1], before + 1);
    EXPECT_EQ(std::size_t(at + sizeof words - sent[0].data()), size);
}

}  // namespace
