// Vis trays through the world walk: a row of invented rooms joined by portal points, each with a
// ceiling the enclosing-tray probe meets, details attached by the detailing pass, an occluding
// wall that the walk itself offers, and the sound reach over the same graph.
#include "../world/kitmesh.h"
#include "anim/model.h"
#include "anim/modelcoll.h"
#include "app/cmdgamevars.h"
#include "app/services.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "graphics/groupdraw.h"
#include "graphics/vistray.h"
#include "graphics/zocclusion.h"
#include "renderer/rdrframe.h"
#include "renderer/rendertree.h"
#include "support/world/worldkit.h"
#include "world/gridcache.h"
#include "world/group.h"
#include "world/tracker.h"
#include "world/worldservices.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

namespace {

using worldtest::KitMesh;
using Tri = std::array<Vec3, 3>;

std::vector<Model*>& drawnModels() {
    static std::vector<Model*> d;
    return d;
}
// The add flags of each model in drawnModels(), in the same order.
std::vector<uint32_t>& drawnFlags() {
    static std::vector<uint32_t> f;
    return f;
}

struct Room {
    std::unique_ptr<KitMesh> mesh;
    ModelPortals portals{};
    GroupDef* def = nullptr;
    DefTracker* tracker = nullptr;
};

// A ceiling of half side h at height y facing down, into the room: a probe rising from inside
// meets its front.
std::vector<Tri> ceiling(float h, float y) {
    return {{{{-h, y, -h}, {h, y, h}, {-h, y, h}}}, {{{-h, y, -h}, {h, y, -h}, {h, y, h}}}};
}

class VisTrays : public ::testing::Test {
protected:
    void SetUp() override {
        savedVars_ = g_gameVars;
        savedState_ = gfx_state;
        svcResetAll();
        gfxViewReset();
        groupDrawReset();
        vistrayDestroyAll();
        zoReset();
        gridCacheInit();
        gridCacheClear();
        gfxOcclusionInstall();
        gfxVisTrayInstall();
        drawnModels().clear();
        drawnFlags().clear();
        groupDrawHooks().addModel = [] {
            drawnModels().push_back(rdrAddParams().model);
            drawnFlags().push_back(rdrAddParams().flags);
            rendertreeClearAddParams();
        };
        g_gameVars.lodScale = 1.0f;
        g_gameVars.nearz = 1.0f;
        rdrSetPerspective(90.0f, 90.0f, 1.0f, 100000.0f, false);
        rdrPerspectiveMatrix(90.0f, 1.0f, 1.0f, 100000.0f, false, false);
        identityMat4(camera_);
        gfxCameraToViewMat(view_, camera_, nullptr);
        gfx_state.viewKind = kViewportKindMain;
        gfx_state.flags = kGfxMainView;
        gfx_state.viewZocclusion = false;
    }
    void TearDown() override {
        vistrayDestroyAll();
        zoReset();
        groupDrawReset();
        gridCacheClear();
        g_gameVars = savedVars_;
        gfx_state = savedState_;
        gfxViewReset();
        svcResetAll();
    }

    // A room of half side 5 placed at z, its ceiling at height 3, with portal points at the local
    // z values given (each a 4 x 2 opening 0.2 deep).
    Room& room(const char* name, float z, std::vector<float> points, uint32_t stateFlags = 0) {
        Room& r = rooms_.emplace_back();
        r.mesh = std::make_unique<KitMesh>(ceiling(5, 3), kCtriVolume);
        r.mesh->model.loadState = kGeoStateLoaded;
        r.portals.count = int32_t(points.size());
        for (size_t i = 0; i < points.size() && i < size_t(kModelPortalsMax); ++i) {
            ModelPortal& p = r.portals.portals[i];
            const Vec3 pos = {0, 1, points[i]};
            for (int k = 0; k < 3; ++k) {
                p.pos[k] = pos[k];
                p.min[k] = pos[k] - (k == 0 ? 2.0f : k == 1 ? 1.0f : 0.1f);
                p.max[k] = pos[k] + (k == 0 ? 2.0f : k == 1 ? 1.0f : 0.1f);
            }
        }
        r.mesh->model.portals = &r.portals;
        r.def = worldtest::meshDef(name, r.mesh.get());
        r.def->contentFlags |= kGroupContentVisTray;
        r.def->stateFlags |= stateFlags;
        drawable(r.def);
        vtrtest::kitFinish(r.def);
        r.tracker = vtrtest::kitRoot(r.def, 0, 0, z);
        trackerGridAddRef(r.tracker);
        gridCacheClear();
        return r;
    }
    Model* model() {
        models_.emplace_back();
        models_.back().loadState = kGeoStateLoaded;
        return &models_.back();
    }
    static void drawable(GroupDef* def) {
        def->visDist = 10000;
        def->lodScale = 1;
        def->lodFar = 5000;
        def->lodFarFade = 1000;
    }
    // A small object standing at a place, its own model.
    DefTracker* object(const char* name, float x, float z, Model* m) {
        GroupDef* def = vtrtest::kitCube(name, 0.5f);
        def->model = m;
        drawable(def);
        vtrtest::kitFinish(def);
        DefTracker* t = vtrtest::kitRoot(def, x, 0.5f, z);
        trackerGridAddRef(t);
        return t;
    }
    void walk() {
        drawnModels().clear();
        drawnFlags().clear();
        groupDrawWorld(camera_, view_);
        gfxFrameSteps().sortVisTrays();
    }
    static int drawn(const Model* m) {
        int n = 0;
        for (const Model* d : drawnModels()) n += d == m;
        return n;
    }
    static int drawn(const Room& r) { return drawn(&r.mesh->model); }
    // Whether the model's (first) draw was marked as one of the trays drawn around the camera.
    static bool skippable(const Model* m) {
        for (std::size_t i = 0; i < drawnModels().size(); ++i)
            if (drawnModels()[i] == m) return (drawnFlags()[i] & kAddSkippable) != 0;
        return false;
    }

    vtrtest::WorldScope scope_;
    std::deque<Room> rooms_;
    std::deque<Model> models_;
    Mat4 camera_, view_;

private:
    GameCmdVars savedVars_{};
    GfxState savedState_{};
};

TEST_F(VisTrays, ClosedTrayDrawsOnlyWhatItsPortalsReach) {
    Room& a = room("Veraviri_room_a", 0, {-5});
    Room& b = room("Veraviri_room_b", -10, {5, -5});
    Room& c = room("Veraviri_room_c", -20, {5, -5});
    Room& e = room("Veraviri_room_e", -30, {5});
    Room& d = room("Veraviri_room_d", -50, {5});   // opens onto nothing
    Model* crate = model();
    Model* outdoors = model();
    DefTracker* crateTracker = object("Veraviri_crate", 0, -10, crate);
    object("Veraviri_kiosk", 0, -80, outdoors);
    vistrayDetailAll(false);
    ASSERT_EQ(crateTracker->visTray, vistrayFind(b.tracker));

    walk();
    EXPECT_EQ(drawn(a), 1);
    EXPECT_EQ(drawn(b), 1);
    EXPECT_EQ(drawn(c), 1);
    EXPECT_EQ(drawn(e), 1);
    EXPECT_EQ(drawn(d), 0);
    EXPECT_EQ(drawn(crate), 1);      // with its tray
    EXPECT_EQ(drawn(outdoors), 0);   // the outdoor world is not walked from a closed tray
    EXPECT_TRUE(vistrayWasDrawn(b.tracker));
    EXPECT_FALSE(vistrayWasDrawn(d.tracker));
    EXPECT_FALSE(vistrayWasDrawn(nullptr));
    const VisTrayCounts* counts = vistrayCounts(b.tracker);
    ASSERT_NE(counts, nullptr);
    EXPECT_EQ(counts->portals, 2);
    EXPECT_EQ(counts->details, 1);

    // Seen from outside, the trays are the outdoor walk's business: none is drawn, and the
    // detail is left to its tray.
    identityMat4(camera_);
    camera_[3][1] = 100;
    gfxCameraToViewMat(view_, camera_, nullptr);
    walk();
    EXPECT_EQ(drawn(b), 0);
    EXPECT_EQ(drawn(crate), 0);
    EXPECT_TRUE(vistrayWasDrawn(nullptr));
}

TEST_F(VisTrays, OutsideTraysOpenTheOutdoors) {
    Room& porch = room("Veraviri_porch", 0, {}, kGroupStateVisOutside);
    Room& far = room("Veraviri_gazebo", -50, {}, kGroupStateVisOutside);
    Room& shut = room("Veraviri_shed", -70, {});
    Model* outdoors = model();
    object("Veraviri_kiosk", 0, -80, outdoors);
    walk();
    EXPECT_EQ(drawn(outdoors), 1);
    EXPECT_EQ(drawn(far), 1);    // noted by the outdoor walk, drawn after it
    EXPECT_EQ(drawn(shut), 0);
    EXPECT_TRUE(vistrayWasDrawn(nullptr));
    // The trays drawn around the camera's are marked for views that leave them out; the outdoor
    // world is not.
    EXPECT_TRUE(skippable(&porch.mesh->model));
    EXPECT_TRUE(skippable(&far.mesh->model));
    EXPECT_FALSE(skippable(outdoors));
}

TEST_F(VisTrays, BlockerTraysStopTheSightLine) {
    room("Veraviri_hall", 0, {-5});
    Room& blocker = room("Veraviri_curtain", -10, {5, -5}, kGroupStateVisBlocker);
    Room& beyond = room("Veraviri_stage", -20, {5});
    walk();
    EXPECT_EQ(drawn(blocker), 1);
    EXPECT_EQ(drawn(beyond), 0);
}

TEST_F(VisTrays, OccludedPortalLeadsToATrayThatIsTestedNotFollowed) {
    gfx_state.viewZocclusion = true;
    room("Veraviri_room_a", 0, {-5});
    room("Veraviri_room_b", -10, {5, -5});
    Room& c = room("Veraviri_room_c", -20, {5, -5});
    Room& e = room("Veraviri_room_e", -30, {5});
    // A wall across room b just before its far portal, offered as an occluder by the walk; its
    // triangles serve both the collision and the occlusion buffer, both windings.
    const std::vector<Tri> faces = {{{{-40, -40, 0}, {-40, 40, 0}, {40, 40, 0}}}, {{{-40, -40, 0}, {40, 40, 0}, {40, -40, 0}}},
                                    {{{-40, -40, 0}, {40, 40, 0}, {-40, 40, 0}}}, {{{-40, -40, 0}, {40, -40, 0}, {40, 40, 0}}}};
    auto wall = std::make_unique<KitMesh>(faces);
    Model& wm = wall->model;
    wm.loadState = kGeoStateLoaded;
    std::vector<std::array<float, 3>> verts;
    std::vector<int32_t> tris;
    for (const Tri& f : faces)
        for (const Vec3& v : f) {
            tris.push_back(int32_t(verts.size()));
            verts.push_back({v[0], v[1], v[2]});
        }
    wm.vertexCount = int(verts.size());
    wm.triangleCount = int(faces.size());
    wm.unpack.verts = reinterpret_cast<Vec3*>(verts.data());
    wm.unpack.tris = tris.data();
    TexId run{0, uint16_t(faces.size())};
    wm.texIdx = &run;
    wm.texCount = 1;
    GroupDef* wallDef = worldtest::meshDef("Veraviri_partition", wall.get());
    drawable(wallDef);
    vtrtest::kitFinish(wallDef);
    DefTracker* wallTracker = vtrtest::kitRoot(wallDef, 0, 0, -13.5f);
    trackerGridAddRef(wallTracker);
    gridCacheClear();
    vistrayDetailAll(false);
    ASSERT_NE(wallTracker->visTray, nullptr);

    // The first walk has no occluders yet; the wall hides c's portal from the second on, and
    // the filter lets it through until the third hidden frame.
    for (int frame = 0; frame < 3; ++frame) {
        walk();
        EXPECT_EQ(drawn(&wm), 1) << frame;
        EXPECT_EQ(drawn(e), 1) << frame;
    }
    walk();
    EXPECT_EQ(drawn(e), 0);
    EXPECT_EQ(drawn(c), 0);
    EXPECT_GT(groupDrawState().counters[8], 0);   // c was offered to the walk, which found it hidden
    EXPECT_GE(zoStats().occluders, 1);
    vistrayDestroyAll();
}

TEST_F(VisTrays, PortalMatchingAndRematching) {
    struct Case {
        float gap;
        bool joined;
    } cases[] = {{0.0f, true}, {0.15f, true}, {0.25f, false}};
    for (const Case& c : cases) {
        vistrayDestroyAll();
        Room& a = room("Veraviri_left", 0, {-5});
        Room& b = room("Veraviri_right", -10 - c.gap, {5});
        vistrayEnsure(a.tracker);
        VisTray* ta = vistrayFind(a.tracker);
        ASSERT_NE(ta, nullptr);
        ASSERT_EQ(ta->portalCount, 1);
        EXPECT_EQ(ta->portals[0].target != nullptr, c.joined) << c.gap;
        if (!c.joined) continue;
        VisTray* tb = vistrayFind(b.tracker);
        ASSERT_NE(tb, nullptr);
        EXPECT_EQ(tb->portals[0].target, ta);
        EXPECT_NEAR(ta->portals[0].centre[2], -5, 1e-5f);
        // Closing one side clears the other's back portal, which rematches once it is back.
        trackerClose(b.tracker);
        EXPECT_EQ(vistrayFind(b.tracker), nullptr);
        EXPECT_EQ(ta->portals[0].target, nullptr);
        EXPECT_EQ(ta->portalsBuilt, 0);
        vistrayAddTracker(b.tracker);
        vistrayEnsure(a.tracker);
        EXPECT_EQ(ta->portals[0].target, vistrayFind(b.tracker));
    }
}

TEST_F(VisTrays, PortalCountFromTheModelIsCheckedAgainstItsArray) {
    Room& a = room("Veraviri_left", 0, {-5});
    a.portals.count = 5000;
    Room& neg = room("Veraviri_odd", -40, {});
    neg.portals.count = -3;
    vistrayEnsure(a.tracker);
    vistrayEnsure(neg.tracker);
    EXPECT_EQ(vistrayFind(a.tracker)->portalCount, kModelPortalsMax);
    EXPECT_EQ(vistrayFind(neg.tracker), nullptr);
    walk();
}

TEST_F(VisTrays, SoundReachesThroughPortalsOfOccludingTrays) {
    Room& a = room("Veraviri_vault", 0, {-5}, kGroupStateSoundOccluder);
    room("Veraviri_corridor", -10, {5, -5});
    room("Veraviri_office", -20, {5});
    room("Veraviri_cellar", -60, {});
    room("Veraviri_attic", -80, {}, kGroupStateSoundOccluder);
    const struct {
        Vec3 listener, sound;
        bool heard;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 1}, true},         // one tray
        {{0, 0, 0}, {0, 0, -20}, true},       // two portals away
        {{0, 0, 0}, {0, 0, -60}, false},      // no chain of portals
        {{0, 0, -60}, {0, 0, -20}, true},     // neither tray occludes
        {{200, 0, 0}, {300, 0, 0}, true},     // both outdoors
        {{200, 0, 0}, {0, 0, -80}, false},    // outdoors to an occluding tray
        {{200, 0, 0}, {0, 0, -60}, true},     // outdoors to a plain tray
    };
    (void)a;
    for (const auto& c : cases) EXPECT_EQ(vistraySoundReaches(c.listener, c.sound), c.heard) << c.sound[2];
}

}  // namespace
