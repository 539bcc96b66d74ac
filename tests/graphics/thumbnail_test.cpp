// Group thumbnails through a recording renderer: one render per frame for a live picture, one
// per name for a still one, the pitch from below, the spot a name's hash picks, the spin, and
// the "ember" picture for names that find nothing.
#include "graphics/thumbnail.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/mainloop.h"
#include "graphics/atlas.h"
#include "graphics/gfxframe.h"
#include "support/world/worldkit.h"
#include "system/hash.h"

namespace {

// Holds its own copy of what one render call was given, so shots from different frames can be
// compared after the calls have returned.
struct Shot {
    int count;
    Vec3 position, offset;
    float yaw, pitch;
    bool live;
    AtlasTex* handle;
};
std::vector<Shot> g_shots;

// Stands in for the real renderer: it draws nothing and only appends, so the size of g_shots is
// the number of renders asked for and the index is their order.
void record(const ThumbnailShot* s) {
    Shot r{s->count, {}, {}, s->yaw, s->pitch, s->live, s->handle};
    copyVec3(r.position, s->position);
    copyVec3(r.offset, s->cameraOffset);
    g_shots.push_back(r);
}

class Thumbnails : public ::testing::Test {
protected:
    void SetUp() override {
        vtrtest::kitCube("Veraviri_Chair", 2);
        vtrtest::kitCube("Veraviri_Lamp", 1);
        groupThumbnailSetRenderer(&record);
        groupThumbnailReset();
        g_shots.clear();
        frame_ = g_frame.frameCount;
        step_ = frameTimeStep;
        // A fixed step that is not zero, for the spin that the live test looks for between two
        // frames.
        frameTimeStep = 2;
    }
    void TearDown() override {
        groupThumbnailReset();
        groupThumbnailSetRenderer(nullptr);
        // The frame count and time step are globals that other tests read too, so both go back to
        // the values SetUp found.
        g_frame.frameCount = frame_;
        frameTimeStep = step_;
    }
    vtrtest::WorldScope world;
    int frame_ = 0;
    float step_ = 0;
};

TEST_F(Thumbnails, LiveOncePerFrameStillOncePerName) {
    int created = 0;
    AtlasTex* a = groupThumbnailGet("Veraviri_Chair", true, false, &created);
    EXPECT_EQ(created, 1);
    // Cleared by hand, or the 1 left by the first call would hide whether the second call reported
    // a new picture.
    created = 0;
    EXPECT_EQ(groupThumbnailGet("Veraviri_Chair", true, false, &created), a);
    EXPECT_EQ(created, 0) << "asked twice in one frame: rendered once";
    EXPECT_EQ(g_shots.size(), 1u);
    groupThumbnailGet("Veraviri_Lamp", true, false, nullptr);
    EXPECT_EQ(g_shots.size(), 2u) << "another live picture in the same frame renders too";
    ++g_frame.frameCount;
    EXPECT_EQ(groupThumbnailGet("Veraviri_Chair", true, false, nullptr), a) << "the live handle is kept";
    EXPECT_EQ(g_shots.size(), 3u);
    // Shot 1 is the lamp, so the chair's two live shots are 0 and 2.
    EXPECT_NE(g_shots[2].yaw, g_shots[0].yaw) << "it turns";
    EXPECT_TRUE(g_shots[2].live);
    g_shots.clear();
    AtlasTex* s = groupThumbnailGet("Veraviri_Chair", false, false, nullptr);
    // Three requests over three frame counts return the same handle, and the single shot comes
    // from the first request before the loop.
    for (int i = 0; i < 3; ++i, ++g_frame.frameCount) EXPECT_EQ(groupThumbnailGet("Veraviri_Chair", false, false, nullptr), s);
    ASSERT_EQ(g_shots.size(), 1u);
    EXPECT_FLOAT_EQ(g_shots[0].yaw, kThumbnailYaw);
}

TEST_F(Thumbnails, PitchSpotAndCamera) {
    groupThumbnailGet("Veraviri_Chair", false, true, nullptr);
    groupThumbnailGet("Veraviri_Lamp;Veraviri_Chair", false, false, nullptr);
    ASSERT_EQ(g_shots.size(), 2u);
    EXPECT_FLOAT_EQ(g_shots[0].pitch, -kThumbnailPitch);
    EXPECT_FLOAT_EQ(g_shots[1].pitch, kThumbnailPitch);
    EXPECT_EQ(g_shots[1].count, 2);
    for (const auto& [name, shot] : {std::pair{std::string("Veraviri_Chair"), g_shots[0]},
                                     std::pair{std::string("Veraviri_Lamp;Veraviri_Chair"), g_shots[1]}}) {
        // The hash covers the whole string, semicolon included. Each axis takes four bits of it,
        // lowest first: a hash ending in 0x3A7 gives 7 steps in x, 10 in y and 3 in z.
        const uint32_t h = hashJenkins(name.data(), name.size());
        EXPECT_FLOAT_EQ(shot.position[0], kThumbnailBase + float(h & 15) * kThumbnailSpot) << name;
        EXPECT_FLOAT_EQ(shot.position[1], kThumbnailBase + float((h >> 4) & 15) * kThumbnailSpot) << name;
        EXPECT_FLOAT_EQ(shot.position[2], kThumbnailBase + float((h >> 8) & 15) * kThumbnailSpot) << name;
        EXPECT_GE(shot.position[0], kThumbnailBase);
        EXPECT_LE(shot.position[0], kThumbnailBase + 15 * kThumbnailSpot);
    }
    // 15 radii out: the chair's cube of side 4 has a half diagonal of 2 sqrt(3).
    EXPECT_NEAR(g_shots[0].offset[2], 15 * 2 * std::sqrt(3.0f), 1e-3);
}

TEST_F(Thumbnails, NamesThatFindNothingGiveEmber) {
    AtlasTex* e = groupThumbnailGet("Nothing_Here;Nor_Here", false, false, nullptr);
    EXPECT_EQ(e, atlasLoadTexture(kThumbnailMissing));
    EXPECT_TRUE(g_shots.empty());
    // Asking again gives the same texture, and the check above has shown that no render was spent
    // on it.
    EXPECT_EQ(groupThumbnailGet("Nothing_Here;Nor_Here", false, false, nullptr), e);
}

}  // namespace
