// Stencil shadow volumes and the stipple ramp on the driver, read back from the stencil buffer:
// a box's volume counts 1 on the wall behind it, pixels carrying the volume's id stay uncounted,
// the darkening quad shades the counted pixels, and the ramp leaves 16 - k per level.
#include "platform/media/glapi.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtframe.h"
#include "renderthread/rtlighting.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtstencil.h"
#include "renderthread/rtvbo.h"
#include "support/gl/glharness.h"
#include "support/gl/viewsquare.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

using vtrtest::kGlWindowHeight;
using vtrtest::kGlWindowWidth;

// A cube of half size h, outward counter-clockwise faces, in main memory.
struct MemoryCube {
    float positions[24];
    uint32_t tris[36] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                         2, 3, 7, 2, 7, 6, 1, 2, 6, 1, 6, 5, 0, 4, 7, 0, 7, 3};
    VBO v{};
    explicit MemoryCube(float h)
        : positions{-h, -h, -h, h, -h, -h, h, h, -h, -h, h, -h, -h, -h, h, h, -h, h, h, h, h, -h, h, h} {
        v.positions = positions;
        v.triIndices = tris;
        v.triCount = 12;
        v.vertexCount = 8;
    }
    ~MemoryCube() { stencilShadowFreeData(v.stencilShadowData); }
};

class StencilShadowGl : public vtrtest::GlFixture {
protected:
    // A 90-degree view of depth 1..100, everything cleared, and a wall across the view 20 ahead:
    // its left half carries stencil 64, its right half 0.
    static void wallScene() {
        vtrtest::beginViewScene(kGlWindowWidth, kGlWindowHeight, RtClearColorCmd{1, 1, 1},
                                uint32_t(kRtClearColor | kRtClearDepth | kRtClearStencil));
        const RtStencilCmd id{1, 1, 64};
        rdrQueue(RDRCMD_SET_STENCIL, &id, sizeof id);
        vtrtest::drawOccluder(-40, -40, 0, 40, -20);
        const RtStencilCmd none{0, 0, 0};
        rdrQueue(RDRCMD_SET_STENCIL, &none, sizeof none);
        vtrtest::drawOccluder(0, -40, 40, 40, -20);
    }
    // A caster of half size 2 at depth 10 and x, its volume 30 long along -Z: its shadow covers
    // x - 2 .. x + 2 on the wall.
    static void castBox(VBO& caster, float x, int stencilId, int alpha = 255) {
        RtStencilVolumeCmd c{};
        c.vbo = &caster;
        const float mv[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, x, 0, -10};
        std::memcpy(c.modelView, mv, sizeof mv);
        c.light[2] = -30;
        c.alpha = alpha;
        c.stencilId = stencilId;
        c.length = 30;
        rdrQueue(RDRCMD_STENCIL_SHADOW_VOLUME, &c, sizeof c);
    }
    static void castBox(MemoryCube& box, float x, int stencilId, int alpha = 255) { castBox(box.v, x, stencilId, alpha); }
    // The stencil under a view-space point on the wall.
    uint32_t stencilAt(float x, float y) {
        const float aspect = float(kGlWindowWidth) / float(kGlWindowHeight);
        const int px = int((x / 20 / aspect * 0.5f + 0.5f) * kGlWindowWidth);
        const int py = int((y / 20 * 0.5f + 0.5f) * kGlWindowHeight);
        return readWords(px, py, 1, 1, kRtReadStencilUint)[0];
    }
};

TEST_F(StencilShadowGl, ABoxCountsOneOnTheWallBehindIt) {
    VTR_SKIP_WITHOUT_GL();
    struct Case {
        const char* what;
        bool square;  // one face instead of the closed box
        float boxX;
        int id;
        float x, y;
        uint32_t expected;
    };
    const Case cases[] = {
        {"behind a square", true, 12, 0, 12, 0, 1},
        {"behind a box: its front and back faces both count", false, 12, 0, 12, 0, 2},
        {"beside the shadow", false, 12, 0, 20, 0, 0},
        {"above the shadow", false, 12, 0, 12, 15, 0},
        {"no id counts on the id's pixels", true, -12, 0, -12, 0, 64 + 1},
        {"the id's pixels stay uncounted", true, -12, 64, -12, 0, 64},
        {"the id leaves other pixels counted", true, 12, 64, 12, 0, 1},
        {"a stippled caster counts some pixels only", true, 12, 0, 12, 0, 1},
    };
    for (const Case& c : cases) {
        wallScene();
        MemoryCube box(2);
        vtrtest::ViewSquare square(2);
        const bool stippled = std::string(c.what).find("stippled") != std::string::npos;
        if (c.square)
            castBox(square.v, c.boxX, c.id, stippled ? 0 : 255);
        else
            castBox(box, c.boxX, c.id);
        rdrQueueFlush();
        if (stippled) {
            // Alpha 0: level 0, one pixel in sixteen.
            int counted = 0;
            const float aspect = float(kGlWindowWidth) / float(kGlWindowHeight);
            const int px = int((12.0f / 20 / aspect * 0.5f + 0.5f) * kGlWindowWidth);
            for (uint32_t s : readWords(px - 2, kGlWindowHeight / 2 - 2, 4, 4, kRtReadStencilUint)) counted += int(s);
            EXPECT_EQ(counted, 1) << c.what;
        } else {
            EXPECT_EQ(stencilAt(c.x, c.y), c.expected) << c.what;
        }
        stencilShadowFreeData(square.v.stencilShadowData);
    }
}

TEST_F(StencilShadowGl, TheDarkeningQuadShadesCountedPixelsOnly) {
    VTR_SKIP_WITHOUT_GL();
    wallScene();
    MemoryCube box(2);
    castBox(box, 12, 64);
    MemoryCube marker(2);
    castBox(marker, -12, 64);
    RtLightingBlock light{};
    light.shadowColor[3] = 0.5f;
    rdrQueue(RDRCMD_SET_LIGHTING, &light, sizeof light);
    rdrQueueCmd(RDRCMD_STENCIL_SHADOW_FINISH);
    rdrQueueFlush();
    const float aspect = float(kGlWindowWidth) / float(kGlWindowHeight);
    auto colourAt = [&](float x) {
        const int px = int((x / 20 / aspect * 0.5f + 0.5f) * kGlWindowWidth);
        return readRgba(px, kGlWindowHeight / 2, 1, 1);
    };
    const std::vector<uint8_t> shadowed = colourAt(12), lit = colourAt(20), marked = colourAt(-12);
    EXPECT_NEAR(shadowed[0], 0.5 * lit[0], 3);
    EXPECT_EQ(marked[0], lit[0]);  // stencil 64 alone is no count
    EXPECT_GT(lit[0], 100);
}

TEST_F(StencilShadowGl, TheStippleRampLeavesSixteenMinusTheLevel) {
    VTR_SKIP_WITHOUT_GL();
    wallScene();
    rdrQueue4(RDRCMD_CLEAR, uint32_t(kRtClearStencil));
    rdrQueueCmd(RDRCMD_STIPPLE_RAMP);
    rdrQueueFlush();
    // Each 4 x 4 block of the window holds one pixel of each level: counts 1 to 16 once each.
    const std::vector<uint32_t> block = readWords(32, 32, 4, 4, kRtReadStencilUint);
    std::map<uint32_t, int> counts;
    for (uint32_t s : block) ++counts[s];
    ASSERT_EQ(counts.size(), 16u);
    for (uint32_t k = 0; k < 16; ++k) EXPECT_EQ(counts[16 - k], 1) << k;
    // Level 0's pixel is the one of row 2, the lowest bit of its digit 1.
    const std::vector<uint32_t> wide = readWords(0, 0, 32, 32, kRtReadStencilUint);
    const uint8_t* level0 = stippleLevel(0);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool set = (level0[4 * y + x / 8] >> (7 - x % 8)) & 1;
            if (set) {
                EXPECT_EQ(wide[std::size_t(y * 32 + x)], 16u) << x << "," << y;
            }
        }
    }
}

}  // namespace
