// Shadow-volume extrusion and the stipple patterns, without a context: the welded data, the
// prism each triangle closes, the sides a flat surface keeps, and the scratch limit.
#include "renderthread/rtstencil.h"
#include "renderthread/rtvbo.h"

#include <gtest/gtest.h>

#include <bitset>
#include <vector>

namespace {

// A main-memory record over the given positions and triangles.
struct MemoryModel {
    std::vector<float> positions;
    std::vector<uint32_t> tris;
    VBO vbo{};

    void finish() {
        vbo.positions = positions.data();
        vbo.triIndices = tris.data();
        vbo.vertexCount = int(positions.size() / 3);
        vbo.triCount = int(tris.size() / 3);
        vbo.stencilShadowData = stencilShadowBuildData(&vbo);
    }
    ~MemoryModel() { stencilShadowFreeData(vbo.stencilShadowData); }
};

// An n x n grid of squares in the XZ plane facing up, two triangles each, vertices unshared per
// triangle so the welding has to join them.
void flatGrid(MemoryModel& m, int n) {
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const float x0 = float(i), z0 = float(j), x1 = x0 + 1, z1 = z0 + 1;
            const float quad[6][3] = {{x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x0, 0, z0}, {x1, 0, z1}, {x1, 0, z0}};
            for (const auto& p : quad) {
                m.tris.push_back(uint32_t(m.positions.size() / 3));
                m.positions.insert(m.positions.end(), p, p + 3);
            }
        }
    }
    m.finish();
}

int flaggedEdges(const StencilShadowData* d) {
    int count = 0;
    for (int t = 0; t < d->triCount; ++t) count += int(std::bitset<8>(d->edgeFlags[t] & 7).count());
    return count;
}

TEST(StencilVolume, ASingleTriangleClosesItsPrism) {
    MemoryModel m;
    m.positions = {0, 0, 0, 1, 0, 0, 0, 0, 1};
    m.tris = {0, 1, 2};
    m.finish();
    ASSERT_NE(m.vbo.stencilShadowData, nullptr);
    EXPECT_EQ(m.vbo.stencilShadowData->weldedCount, 3);
    EXPECT_EQ(m.vbo.stencilShadowData->edgeFlags[0], 7);
    const float light[3] = {0, -10, 0};
    // Two caps and three side quads.
    ASSERT_EQ(stencilShadowBuildVolume(light, &m.vbo), 3 * (2 + 3 * 2));
    const float* v = stencilShadowVolumeVertices();
    // Near copies pushed 0.1 along the light, far copies the whole light vector.
    EXPECT_FLOAT_EQ(v[1], -0.1f);
    EXPECT_FLOAT_EQ(v[3 * 3 + 1], -10.0f);
    for (int i = 0; i < 24; ++i) {
        EXPECT_GE(stencilShadowVolumeIndices()[i], 0);
        EXPECT_LT(stencilShadowVolumeIndices()[i], 6);
    }
}

TEST(StencilVolume, AFlatGridKeepsSidesOnlyAlongItsBorder) {
    for (int n : {1, 2, 5}) {
        MemoryModel m;
        flatGrid(m, n);
        const StencilShadowData* d = m.vbo.stencilShadowData;
        EXPECT_EQ(d->weldedCount, (n + 1) * (n + 1)) << n;
        EXPECT_EQ(flaggedEdges(d), 4 * n) << n;
        const float light[3] = {0.3f, -5, 0.2f};
        EXPECT_EQ(stencilShadowBuildVolume(light, &m.vbo), 6 * 2 * n * n + 6 * 4 * n) << n;
    }
}

TEST(StencilVolume, AFoldedEdgeStillBoundsTheVolume) {
    // Two triangles sharing an edge at a right angle: the shared edge is not coplanar.
    MemoryModel m;
    m.positions = {0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0};
    m.tris = {0, 2, 1, 0, 1, 3};
    m.finish();
    EXPECT_EQ(flaggedEdges(m.vbo.stencilShadowData), 6);
}

TEST(StencilVolume, AVolumeThatOverflowsTheScratchIsRefused) {
    // 5,001 welded vertices need 10,002 volume vertices.
    MemoryModel big;
    for (int i = 0; i < 1667; ++i) {
        const float x = float(i) * 3;
        const float tri[3][3] = {{x, 0, 0}, {x + 1, 0, 0}, {x, 0, 1}};
        for (const auto& p : tri) {
            big.tris.push_back(uint32_t(big.positions.size() / 3));
            big.positions.insert(big.positions.end(), p, p + 3);
        }
    }
    big.finish();
    ASSERT_EQ(big.vbo.stencilShadowData->weldedCount, 5001);
    const float light[3] = {0, -1, 0};
    EXPECT_EQ(stencilShadowBuildVolume(light, &big.vbo), -1);

    // Few vertices but more than 10,000 indices: 417 separate triangles of 24 indices each.
    MemoryModel many;
    for (int i = 0; i < 417; ++i) {
        const float x = float(i) * 3;
        const float tri[3][3] = {{x, 0, 0}, {x + 1, 0, 0}, {x, 0, 1}};
        for (const auto& p : tri) {
            many.tris.push_back(uint32_t(many.positions.size() / 3));
            many.positions.insert(many.positions.end(), p, p + 3);
        }
    }
    many.finish();
    EXPECT_EQ(stencilShadowBuildVolume(light, &many.vbo), -1);
    many.tris.resize(3 * 416);
    stencilShadowFreeData(many.vbo.stencilShadowData);
    many.finish();
    EXPECT_EQ(stencilShadowBuildVolume(light, &many.vbo), 416 * 24);
}

TEST(StencilVolume, ABufferModeRecordHasNoVolumeData) {
    VBO vbo{};
    vbo.triCount = 4;
    EXPECT_EQ(stencilShadowBuildData(&vbo), nullptr);
    const float light[3] = {0, -1, 0};
    EXPECT_EQ(stencilShadowBuildVolume(light, &vbo), -1);
}

int bitsSet(const uint8_t* pattern) {
    int n = 0;
    for (int i = 0; i < 128; ++i) n += int(std::bitset<8>(pattern[i]).count());
    return n;
}

TEST(Stipple, EachLevelAddsOneSixteenthOfThePixels) {
    for (int k = 0; k < 16; ++k) {
        const uint8_t* level = stippleLevel(k << 4);
        EXPECT_EQ(bitsSet(level), (k + 1) * 64) << k;
        if (k > 0) {
            const uint8_t* before = stippleLevel((k - 1) << 4);
            for (int i = 0; i < 128; ++i) EXPECT_EQ(level[i] & before[i], before[i]) << k;
        }
    }
    EXPECT_EQ(stippleLevel(255), stippleLevel(240));
    EXPECT_EQ(stippleLevel(15), stippleLevel(0));
    EXPECT_EQ(stippleLevel(0)[8], 0x11);  // row 2 of level 0: digit 1 eight times
}

TEST(Stipple, TheRandomSetGrowsByFourBitsALevel) {
    EXPECT_EQ(bitsSet(stippleLevelRandom(0)), 0);
    for (int j : {1, 2, 100, 255}) {
        EXPECT_EQ(bitsSet(stippleLevelRandom(j)), 4 * j) << j;
        const uint8_t* a = stippleLevelRandom(j - 1);
        const uint8_t* b = stippleLevelRandom(j);
        for (int i = 0; i < 128; ++i) EXPECT_EQ(a[i] & b[i], a[i]);
    }
}

}  // namespace
