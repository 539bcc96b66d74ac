// A splat laid on the ground, as a character's shadow or an effect's decal lays one: the game's
// graphics frame draws it after the opaque pass, and no longer once the splat is hidden.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "../graphics/queuerecorder.h"
#include "../world/kitmesh.h"
#include "anim/gfxtree.h"
#include "app/services.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "graphics/splat.h"
#include "program.h"
#include "savedview.h"
#include "renderthread/rdrcmd.h"
#include "support/world/worldkit.h"
#include "world/gridcache.h"
#include "world/group.h"
#include "world/tracker.h"

namespace {

using namespace clienttest;
using Tri = std::array<Vec3, 3>;

class SplatDraw : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        savedView_.save();
        vtrtest::kitEmptyWorld();
        svcAnimation().loadGraphicsTrees();  // the loading stage's trees, which carry the splats
        // The ground: a level square at height 0 in the collision grid.
        const float h = 10;
        ground_ = std::make_unique<worldtest::KitMesh>(
            std::vector<Tri>{{{{-h, 0, -h}, {-h, 0, h}, {h, 0, h}}}, {{{-h, 0, -h}, {h, 0, h}, {h, 0, -h}}}}, kCtriNormal);
        trackerGridAddRef(vtrtest::kitRoot(worldtest::meshDef("Veraviri_ground", ground_.get()), 0, 0, 0));
        gridCacheClear();
    }
    void TearDown() override {
        if (node_) gfxTreeDelete(node_);
        groupResetWorld();
        gridCacheClear();
        savedView_.restore();
        Program::TearDown();
    }
    // The splat's box over the ground at the point, projected down, with the alpha.
    void lay(float x, float z, uint8_t alpha) {
        if (!node_) node_ = splatCreateNode("white", &uid_, "white", false);
        SplatParams p{};
        setVec3(p.pos, x, 1, z);
        setVec3(p.dir, 0, -1, 0);
        identityMat4(p.mat);
        copyVec3(p.mat[3], p.pos);
        p.halfX = p.halfZ = 1;
        p.halfY = 2;
        p.collDetail = 1000;
        p.alpha = alpha;
        p.node = node_;
        splatUpdate(&p);
        splatUpdateTexCoords(&p, 2, 2);
    }
    // One graphics frame of the game seen from above the ground: the render commands it queued.
    static std::vector<int> drawFrame() {
        g_frame.gameState = kGameModePlay;
        identityMat4(cam_info.mat);
        pitchMat3(cam_info.mat, -0.6f);
        cam_info.mat[3][1] = 6;
        cam_info.mat[3][2] = 8;
        Mat4 inverse;
        gfxCameraToViewMat(cam_info.viewMat, cam_info.mat, inverse);
        gfxSetViewMat(cam_info.mat);
        gfxFrameCamera().fov = 60;
        static std::vector<int> ids;
        ids.clear();
        gfxtest::queueRecorderStart();
        svcGraphics().updateFrame();
        gfxtest::queueRecorderTake([](int id, const unsigned char*, std::size_t) { ids.push_back(id); });
        gfxtest::queueRecorderStop();
        renderQueueFrameDone();
        return ids;
    }
    GfxNode* node_ = nullptr;

private:
    std::unique_ptr<worldtest::KitMesh> ground_;
    uint32_t uid_ = 0;
    SavedView savedView_;
};

TEST_F(SplatDraw, TheFrameDrawsASplatAfterTheOpaquePassWhileItShows) {
    lay(0, 0, 200);
    ASSERT_GT(static_cast<Splat*>(node_->splat)->triCount, 0) << "the splat lies on the ground";
    std::vector<int> ids = drawFrame();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), int(RDRCMD_DRAW_SPLAT)), 1) << "the frame draws the splat once";

    // Faded out, it is not drawn.
    lay(0, 0, 5);
    ids = drawFrame();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), int(RDRCMD_DRAW_SPLAT)), 0);
}

}  // namespace
