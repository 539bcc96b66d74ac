// The world walk over small invented cities: defs made with the world's test kit, models that
// are plain loaded records, and the model requests read back as the walk fills them.
#include "anim/lodinfo.h"
#include "anim/model.h"
#include "anim/trick.h"
#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "core/earray.h"
#include "graphics/debugtext.h"
#include "graphics/frustum.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "graphics/groupdraw.h"
#include "graphics/groupextras.h"
#include "graphics/groupweld.h"
#include "graphics/sky.h"
#include "graphics/viewport.h"
#include "anim/geo.h"
#include "anim/geoloader.h"
#include "renderer/cubemapviews.h"
#include "renderer/modelsetup.h"
#include "world/groupprops.h"
#include "renderer/modeldraw.h"
#include "renderer/rendertree.h"
#include "renderer/texbind.h"
#include "support/world/worldkit.h"
#include "entity/entity.h"
#include "litgroup.h"
#include "world/group.h"
#include "world/tracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

struct Request {
    Model* model;
    int alpha, alpha2;
    uint32_t flags;
    int index;
    const EntLight* light;
    float brightness;
    uintptr_t vertexColors;
    float matrix[12];
};

std::vector<Request>& requests() {
    static std::vector<Request> r;
    return r;
}

struct Caster {
    Model* model;
    int alpha;
    bool opaque;
};
std::vector<Caster>& casters() {
    static std::vector<Caster> c;
    return c;
}

class WorldWalk : public ::testing::Test {
protected:
    void SetUp() override {
        savedVars_ = g_gameVars;
        savedState_ = gfx_state;
        svcResetAll();
        gfxViewReset();
        groupDrawReset();
        requests().clear();
        casters().clear();
        g_gameVars.lodScale = 1.0f;
        g_gameVars.nearz = 1.0f;
        rdrSetPerspective(90.0f, 90.0f, 1.0f, 100000.0f, false);
        identityMat4(camera_);
        gfxCameraToViewMat(view_, camera_, nullptr);
        gfx_state.viewKind = kViewportKindMain;
        gfx_state.flags = kGfxMainView;
        gfx_state.viewZocclusion = false;
        gfx_state.current = nullptr;
        groupDrawHooks().addModel = [] {
            const RenderTreeAddParams& p = rdrAddParams();
            Request r{p.model, p.alpha, p.alpha2, p.flags, p.drawIndex, p.light, p.brightness, p.vertexColors, {}};
            if (p.matrix) std::copy(p.matrix, p.matrix + 12, r.matrix);
            requests().push_back(r);
            rendertreeClearAddParams();
        };
        groupDrawHooks().shadowMapCaster = [](Model* m, const Mat4, uint8_t alpha, int, bool opaque) {
            casters().push_back({m, alpha, opaque});
        };
    }
    void TearDown() override {
        groupDrawReset();
        g_gameVars = savedVars_;
        gfx_state = savedState_;
        gfxViewReset();
        svcResetAll();
    }

    Model* model(uint32_t trickFlags = 0, uint32_t derived = 0) {
        tricks_.emplace_back();
        TrickNode& t = tricks_.back();
        t.flags1 = trickFlags;
        t.flags2 = derived;
        models_.emplace_back();
        Model& m = models_.back();
        m.loadState = kGeoStateLoaded;
        m.trick = (trickFlags || derived) ? &t : nullptr;
        return &m;
    }
    // A building: a cube with a model, seen to 10,000 units, fading out from 5,000 over 1,000.
    GroupDef* building(const char* name, float half, Model* m) {
        GroupDef* def = vtrtest::kitCube(name, half);
        def->model = m;
        def->visDist = 10000;
        def->lodScale = 1;
        def->lodFar = 5000;
        def->lodFarFade = 1000;
        return def;
    }
    GroupDef* group(const char* name) {
        GroupDef* def = vtrtest::kitCube(name, 1);
        def->visDist = 10000;
        def->lodScale = 1;
        return def;
    }
    // Places def straight ahead of the camera at that distance (the camera looks down -z).
    DefTracker* ahead(GroupDef* def, float distance, float x = 0) {
        vtrtest::kitFinish(def);
        return vtrtest::kitRoot(def, x, 0, -distance);
    }
    void walk() { groupDrawWorld(camera_, view_); }
    // A trigger volume of that size 100 units ahead.
    void placeVolume(GroupDef* def, float x, float y, float z) {
        def->contentFlags |= kGroupContentVolume;
        setVec3(def->volumeSize, x, y, z);
        ahead(def, 100);
    }
    int drawnCount(Model* m) const {
        int n = 0;
        for (const Request& r : requests()) n += r.model == m;
        return n;
    }
    const Request* find(Model* m) const {
        for (const Request& r : requests())
            if (r.model == m) return &r;
        return nullptr;
    }

    vtrtest::WorldScope scope_;
    Mat4 camera_, view_;
    std::deque<Model> models_;
    std::deque<TrickNode> tricks_;

private:
    GameCmdVars savedVars_{};
    GfxState savedState_{};
};

TEST_F(WorldWalk, DistanceFrustumFogAndNearCuts) {
    groupDrawState().fogClipOn = true;
    groupDrawState().fogClipDistance = 200;
    struct Case {
        const char* name;
        float distance, x;
        bool drawn;
    };
    // Radius of a cube of half side 1: sqrt(3).
    const float r = std::sqrt(3.0f);
    const Case cases[] = {
        {"Veraviri_eye", 0, 0, false},                        // at the eye: squared distance 0
        {"Veraviri_near", 50, 0, true},
        {"Veraviri_behind", -50, 0, false},                   // behind the camera
        {"Veraviri_left", 50, -60, false},                    // outside the left plane
        {"Veraviri_fog_in", r + 200 + 99, 0, true},
        {"Veraviri_fog_out", r + 200 + 101, 0, false},        // beyond radius + fog + 100
    };
    std::map<std::string, Model*> models;
    for (const Case& c : cases) {
        models[c.name] = model();
        ahead(building(c.name, 1, models[c.name]), c.distance, c.x);
    }
    walk();
    for (const Case& c : cases) EXPECT_EQ(drawnCount(models[c.name]), c.drawn ? 1 : 0) << c.name;
    // The piece just inside the fog cull fades with the fog: 1 unit in 100 beyond the fog radius.
    EXPECT_EQ(find(models["Veraviri_fog_in"])->alpha, int(255 * (1 - 99 * 0.01f)));
    EXPECT_TRUE(find(models["Veraviri_fog_in"])->flags & kAddFlat);
}

// The walk's counts of the last walk go on the screen only for a developer who asked for the
// diagnostics ("debug_info"); a player's screen never carries the line.
TEST_F(WorldWalk, TheWalksCountsShowOnlyWithTheDiagnosticsOn) {
    ahead(building("Veraviri_counted", 1, model()), 50);
    const int savedDebugInfo = g_debugInfo;
    auto countsLineShown = [this](int debugInfo) {
        g_debugInfo = debugInfo;
        debugTextClear();
        walk();  // counts
        walk();  // prints the last walk's counts first
        bool shown = false;
        for (int i = 0; i < debugTextCount(); ++i)
            shown = shown || debugTextEntries()[i].y == debugTextCellToPixels(25);
        debugTextClear();
        return shown;
    };
    EXPECT_FALSE(countsLineShown(0));
    EXPECT_TRUE(countsLineShown(1));
    g_debugInfo = savedDebugInfo;
}

TEST_F(WorldWalk, NearLevelOfDetailCutAndDoorFrames) {
    Model* nearModel = model();
    GroupDef* near = building("Veraviri_lodnear", 1, nearModel);
    near->lodNear = 100;
    near->lodNearFade = 20;
    Model* fading = model();
    GroupDef* fade = building("Veraviri_lodfade", 1, fading);
    fade->lodNear = 100;
    fade->lodNearFade = 20;
    Model* doorModel = model();
    GroupDef* door = building("Veraviri_door", 1, doorModel);
    door->visDist = 10;
    door->stateFlags |= kGroupStateVisDoorFrame;
    door->lodFar = 1e9f;
    Model* doorBehind = model();
    GroupDef* door2 = building("Veraviri_door_behind", 1, doorBehind);
    door2->stateFlags |= kGroupStateVisDoorFrame;
    ahead(near, 50);   // nearer than 100 - 20: culled before its contents
    ahead(fade, 90);   // inside the near band: half faded
    ahead(door, 9000); // never distance-culled
    ahead(door2, -9000);
    walk();
    EXPECT_EQ(drawnCount(nearModel), 0);
    ASSERT_NE(find(fading), nullptr);
    EXPECT_EQ(find(fading)->alpha, 127);
    EXPECT_EQ(drawnCount(doorModel), 1);
    EXPECT_EQ(drawnCount(doorBehind), 0);  // still frustum-tested
}

TEST_F(WorldWalk, LevelOfDetailAlpha) {
    GroupDef* def = building("Veraviri_alpha", 1, nullptr);
    def->lodNear = 100;
    def->lodNearFade = 50;
    GroupDef* window = building("Veraviri_window", 1, nullptr);
    window->stateFlags |= kGroupStateVisWindow;
    Model* plain = model();
    Model* noFog = model(kTrickNoFog);
    Model* night = model(kTrickNightLight);
    Model* nightExempt = model(kTrickNightLight, kDerivedNightExempt);
    GroupDrawCtx ctx{};
    ctx.scale = 1;
    struct Case {
        GroupDef* def;
        Model* m;
        float distance;
        int alpha;
    };
    groupDrawState().nightGlow = 100;
    const Case cases[] = {
        {def, plain, 75, 127},      // half way through the near band
        {def, plain, 50, 0},        // at its start
        {def, plain, 1000, 255},
        {def, plain, 5500, 127},    // half way through the far band
        {def, plain, 6000, 0},
        {window, plain, 5500, 255}, // a window beyond its range is opaque
        {window, plain, 2500, 127}, // distance / far inside it
        {window, plain, 500, 79},   // never below 0.31
        {def, night, 1000, 100},    // the night glow
        {def, nightExempt, 1000, 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(groupLodAlpha(nullptr, c.def, c.m, c.distance, &ctx, 0, nullptr, nullptr), c.alpha) << c.distance;

    // Fog: 50 units beyond radius + fog halves the alpha; NoFog models never fade.
    groupDrawState().fogClipOn = true;
    groupDrawState().fogClipDistance = 1000;
    const float beyond = def->radius + 1000 + 50;
    bool fogged = false;
    EXPECT_EQ(groupLodAlpha(nullptr, def, plain, beyond, &ctx, 0, &fogged, nullptr), 127);
    EXPECT_TRUE(fogged);
    EXPECT_EQ(groupLodAlpha(nullptr, def, noFog, beyond, &ctx, 0, &fogged, nullptr), 255);
    EXPECT_FALSE(fogged);
    EXPECT_EQ(groupLodAlpha(nullptr, def, plain, beyond, &ctx, kTrayModeNone, &fogged, nullptr), 255);  // mode 3: no fog

    // A LOD entry's bands replace the def's; the context scale stretches the far ones.
    AutoLOD lod{};
    lod.lodFar = 100;
    lod.lodFarFade = 100;
    EXPECT_EQ(groupLodAlpha(&lod, def, noFog, 150, &ctx, 0, nullptr, nullptr), 127);
    ctx.scale = 2;
    EXPECT_EQ(groupLodAlpha(&lod, def, noFog, 300, &ctx, 0, nullptr, nullptr), 127);
    ctx.scale = 1;

    // Context alpha: multiplied in, or with fading render data the alpha byte (nothing below 0.0001).
    ctx.alpha = 0.5f;
    uint8_t byte = 0;
    EXPECT_EQ(groupLodAlpha(nullptr, def, noFog, 1000, &ctx, 0, nullptr, &byte), 127);
    EXPECT_EQ(byte, 255);
    GroupRenderData fadingData{false, true};
    ctx.renderData = &fadingData;
    EXPECT_EQ(groupLodAlpha(nullptr, def, noFog, 1000, &ctx, 0, nullptr, &byte), 255);
    EXPECT_EQ(byte, 127);
    ctx.alpha = 1.0f;
    groupLodAlpha(nullptr, def, noFog, 1000, &ctx, 0, nullptr, &byte);
    EXPECT_EQ(byte, 254);
    ctx.alpha = 0.00005f;
    EXPECT_EQ(groupLodAlpha(nullptr, def, noFog, 1000, &ctx, 0, nullptr, &byte), 0);
}

// The reference numbering: every def instance in preorder, roots one after another.
void preorder(const GroupDef* def, int& next, std::map<const Model*, int>& out) {
    if (def->model) out[def->model] = next;
    ++next;
    for (int i = 0; i < def->count; ++i)
        if (def->entries[i].def) preorder(def->entries[i].def, next, out);
}

TEST_F(WorldWalk, InstanceNumbersArePreorder) {
    GroupDef* a = building("Veraviri_a", 1, model());
    GroupDef* b = building("Veraviri_b", 1, model());
    GroupDef* c = building("Veraviri_c", 1, model());
    GroupDef* d = building("Veraviri_d", 1, model());
    GroupDef* e = building("Veraviri_e", 1, model());
    GroupDef* f = building("Veraviri_f", 1, model());
    GroupDef* hidden = building("Veraviri_hidden", 1, model());
    vtrtest::kitPlace(b, c, 2, 0, 0);
    vtrtest::kitPlace(b, d, -2, 0, 0);
    vtrtest::kitPlace(a, b, 0, 3, 0);
    vtrtest::kitPlace(a, hidden, 0, 0, 900);  // behind the camera: numbered, not drawn
    vtrtest::kitPlace(a, e, 0, -3, 0);
    vtrtest::kitPlace(f, c, 0, 1, 0);         // one def placed twice
    vtrtest::kitFinish(b);
    ahead(a, 100);
    ahead(f, 200);
    walk();
    std::map<const Model*, int> expected;
    int next = 0;
    preorder(a, next, expected);
    preorder(f, next, expected);
    std::map<const Model*, std::vector<int>> got;
    for (const Request& r : requests()) got[r.model].push_back(r.index);
    EXPECT_EQ(got[a->model], std::vector<int>{0});
    EXPECT_EQ(got[b->model], std::vector<int>{expected[b->model]});
    EXPECT_EQ(got[d->model], std::vector<int>{expected[d->model]});
    EXPECT_EQ(got[e->model], std::vector<int>{expected[e->model]});
    EXPECT_EQ(got[f->model], std::vector<int>{expected[f->model]});
    // c is drawn under b (first) and under f; the second number is the one under f.
    ASSERT_EQ(got[c->model].size(), 2u);
    EXPECT_EQ(got[c->model][0], 2);
    EXPECT_EQ(got[c->model][1], expected[f->model] + 1);
    EXPECT_EQ(got.count(hidden->model), 0u);
}

// Blocks of buildings seen from views that hold some blocks whole, cut others with the side,
// near and far planes, and miss the rest: the walk draws what each building's own tests pass,
// with the same matrices and numbers.
TEST_F(WorldWalk, BlocksWhollyInViewDrawAsEachBuildingTestedAlone) {
    constexpr int kSide = 9, kRow = 5;
    constexpr float kBlockPitch = 70, kPitch = 12;
    Model* m = model();
    GroupDef* tower = building("Veraviri_tower", 4, m);
    tower->visDist = 100000;
    tower->lodFar = 100000;
    GroupDef* block = group("Veraviri_block");
    block->visDist = 100000;
    for (int i = 0; i < kRow; ++i)
        for (int j = 0; j < kRow; ++j)
            vtrtest::kitPlace(block, tower, kPitch * float(i - kRow / 2), 4 + float((i * 3 + j) % 4), kPitch * float(j - kRow / 2));
    vtrtest::kitFinish(block);
    std::vector<DefTracker*> roots;
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j)
            roots.push_back(vtrtest::kitRoot(block, kBlockPitch * float(i - kSide / 2), 0, kBlockPitch * float(j - kSide / 2)));
    const struct {
        float yaw, x, y, z, farPlane;
    } views[] = {{0, 0, 2, 0, 250}, {0.6f, 10, 2, -20, 400}, {2.4f, -100, 30, 80, 180}, {4.0f, 35, 6, 35, 100000}};
    for (const auto& v : views) {
        SCOPED_TRACE(testing::Message() << "yaw " << v.yaw);
        rdrSetPerspective(90.0f, 90.0f, 1.0f, v.farPlane, false);
        identityMat4(camera_);
        const float c = std::cos(v.yaw), sn = std::sin(v.yaw);
        camera_[0][0] = c, camera_[0][2] = -sn, camera_[2][0] = sn, camera_[2][2] = c;
        setVec3(camera_[3], v.x, v.y, v.z);
        gfxCameraToViewMat(view_, camera_, nullptr);
        // Each block and building through the tests alone.
        std::vector<Request> want;
        int whole = 0, cut = 0, index = 0;
        for (DefTracker* root : roots) {
            Vec3 centre, bc;
            mulVecMat4(root->mat, block->mid, centre);
            mulVecMat4(view_, centre, bc);
            Mat4 bm;
            mulMat4(root->mat, view_, bm);
            const int code = frustumSphereClip(bc, block->radius);
            whole += code == kClipVisible;
            cut += code != 0 && code != kClipVisible;
            if (code != 0 && (code == kClipVisible || frustumBoxCull(bm, block->min, block->max, code))) {
                for (int k = 0; k < block->count; ++k) {
                    const GroupEnt& e = block->entries[k];
                    Vec3 local, tc;
                    mulVecMat4(*e.mat, tower->mid, local);
                    mulVecMat4(bm, local, tc);
                    const int tcode = frustumSphereClip(tc, tower->radius);
                    Mat4 tm;
                    mulMat4(*e.mat, bm, tm);
                    if (tcode == 0 || (tcode != kClipVisible && !frustumBoxCull(tm, tower->min, tower->max, tcode))) continue;
                    Request r{};
                    r.model = m;
                    r.index = index + 1 + k;
                    std::memcpy(r.matrix, tm, sizeof r.matrix);
                    want.push_back(r);
                }
            }
            index += 1 + block->subtreeCount;
        }
        EXPECT_GT(whole, 0);
        EXPECT_GT(cut, 0);
        requests().clear();
        walk();
        ASSERT_EQ(requests().size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            const Request& got = requests()[i];
            EXPECT_EQ(got.model, m);
            EXPECT_EQ(got.index, want[i].index);
            EXPECT_EQ(got.alpha, 255);
            EXPECT_EQ(std::memcmp(got.matrix, want[i].matrix, sizeof got.matrix), 0) << "request " << i;
        }
    }
}

TEST_F(WorldWalk, CachedRecordsWaitForTheDirtyFlag) {
    GroupDef* parent = group("Veraviri_block");
    Model* m = model();
    GroupDef* child = building("Veraviri_tower", 1, m);
    vtrtest::kitPlace(parent, child, 0, 0, 0);
    ahead(parent, 100);
    walk();
    ASSERT_EQ(drawnCount(m), 1);
    GroupDrawRecord* r = groupDrawChildRecord(parent, 0);
    ASSERT_TRUE(r->flags & kDrawParamsValid);
    EXPECT_FLOAT_EQ(r->visDist, 10000);
    child->visDist = 10;  // a change the walk is not told of keeps the cached record
    child->lodScale = 1;
    requests().clear();
    walk();
    EXPECT_EQ(drawnCount(m), 1);
    groupInvalidateDrawParams();
    requests().clear();
    walk();
    EXPECT_FLOAT_EQ(groupDrawChildRecord(parent, 0)->visDist, 10);
    EXPECT_EQ(drawnCount(m), 0);
}

// The walk looks a def's child records up once for all its children; a cache thrown away while
// it walks them (a world reset during a def's load) is looked up again, never read after it went.
TEST_F(WorldWalk, CacheClearedMidWalkIsLookedUpAgain) {
    GroupDef* parent = group("Veraviri_row");
    Model* first = model();
    Model* second = model();
    vtrtest::kitPlace(parent, building("Veraviri_row_a", 1, first), -2, 0, 0);
    vtrtest::kitPlace(parent, building("Veraviri_row_b", 1, second), 2, 0, 0);
    ahead(parent, 100);
    groupDrawHooks().addModel = [] {
        const RenderTreeAddParams& p = rdrAddParams();
        requests().push_back({p.model, p.alpha, p.alpha2, p.flags, p.drawIndex, p.light, p.brightness, p.vertexColors, {}});
        rendertreeClearAddParams();
        groupDrawClearCache();
    };
    walk();
    EXPECT_EQ(drawnCount(first), 1);
    EXPECT_EQ(drawnCount(second), 1);
    ASSERT_NE(groupDrawChildRecord(parent, 1), nullptr);
}

TEST_F(WorldWalk, TrayModes) {
    int noted = 0, instance = -1;
    static int* notedPtr;
    static int* instancePtr;
    notedPtr = &noted;
    instancePtr = &instance;
    groupDrawHooks().vistrayNoteOutsideTray = [](DefTracker*) { ++*notedPtr; };
    groupDrawHooks().vistraySetInstance = [](DefTracker*, int index) { *instancePtr = index; };
    Model* m = model();
    GroupDef* tray = building("Veraviri_tray", 1, m);
    tray->contentFlags |= kGroupContentVisTray;
    tray->stateFlags |= kGroupStateVisOutside;
    Model* other = model();
    ahead(building("Veraviri_first", 1, other), 60);
    ahead(tray, 50);
    walk();
    EXPECT_EQ(drawnCount(m), 0);  // outdoor walk: registered, not drawn
    EXPECT_EQ(noted, 1);
    EXPECT_EQ(instance, 1);
    // A reflection view walks without tray logic: the tray draws like any def.
    gfx_state.viewKind = kViewportKindWaterReflection;
    walk();
    EXPECT_EQ(drawnCount(m), 1);
}

// The editors' models are drawn by the walk after the world's roots, into the same view: the
// world editor's floating groups while it runs, the base editor's overlay in the main view; the
// shadow twin, other views and a walk outside the world editor leave theirs out.
TEST_F(WorldWalk, TheEditorsModelsFollowTheRoots) {
    static bool editing;
    static std::vector<std::pair<char, size_t>> calls;  // which hook, and the requests made by then
    DevToolsServices dev = svcDevTools();
    dev.editorActive = [] { return editing; };
    svcSetDevTools(dev);
    groupDrawHooks().editorFloatingGroups = [] { calls.emplace_back('e', requests().size()); };
    groupDrawHooks().baseEditOverlay = [] { calls.emplace_back('b', requests().size()); };
    ahead(building("Veraviri_hall", 1, model()), 50);
    const uint32_t savedFlags = gfx_state.flags;
    const struct {
        bool editor;
        int viewKind;
        bool mainView;
        std::vector<std::pair<char, size_t>> calls;
    } cases[] = {
        {true, kViewportKindMain, true, {{'e', 1}, {'b', 1}}},
        {false, kViewportKindMain, true, {{'b', 1}}},
        {true, kViewportKindShadowFirst, false, {}},
        {false, kViewportKindWaterReflection, false, {}},
    };
    for (const auto& c : cases) {
        editing = c.editor;
        gfx_state.viewKind = c.viewKind;
        gfx_state.flags = c.mainView ? savedFlags | kGfxMainView : savedFlags & ~kGfxMainView;
        requests().clear();
        calls.clear();
        walk();
        EXPECT_EQ(calls, c.calls) << c.editor << " " << c.viewKind;
    }
    gfx_state.flags = savedFlags;
}

TEST_F(WorldWalk, OcclusionPathCullsBoxesInFrontOfTheNearPlane) {
    g_gameVars.nearz = 10;
    rdrSetPerspective(90.0f, 90.0f, 10.0f, 100000.0f, false);
    gfx_state.viewZocclusion = true;
    // A long flat slab whose sphere straddles the near plane while its box lies in front of it.
    Model* slab = model();
    const Vec3 lo = {-10, -0.1f, -0.1f}, hi = {10, 0.1f, 0.1f};
    GroupDef* def = vtrtest::kitDef("Veraviri_slab", lo, hi);
    def->model = slab;
    def->visDist = 10000;
    def->lodScale = 1;
    def->lodFar = 5000;
    def->lodFarFade = 10;
    ahead(def, 5);
    static std::vector<int> tested;
    tested.clear();
    groupDrawHooks().zoTestBox = [](int, int index, int, const Vec3*) {
        tested.push_back(index);
        return 0;  // hidden
    };
    Model* hiddenModel = model();
    ahead(building("Veraviri_occluded", 1, hiddenModel), 100);
    walk();
    EXPECT_EQ(drawnCount(slab), 0);
    EXPECT_EQ(drawnCount(hiddenModel), 0);
    EXPECT_EQ(tested, std::vector<int>{1});  // only the second def reached the occlusion test
    groupDrawHooks().zoTestBox = nullptr;
    walk();
    EXPECT_EQ(drawnCount(hiddenModel), 1);
}

TEST_F(WorldWalk, ShadowOnlyCastersNeverDrawInColour) {
    auto volumes = [] { return rendertreeBuilding()->shadowVolumes.count; };
    const int before = volumes();
    Model* caster = model(0, kDerivedShadowCasterOnly);
    Model* plain = model();
    ahead(building("Veraviri_caster", 1, caster), 50);
    ahead(building("Veraviri_plain", 1, plain), 60);
    sun_light.shadowColor[3] = 0.04f;  // too light a sky: no stencil shadows
    walk();
    EXPECT_EQ(drawnCount(caster), 0);
    EXPECT_EQ(volumes(), before);
    sun_light.shadowColor[3] = 0.5f;
    walk();
    EXPECT_EQ(drawnCount(caster), 0);
    ASSERT_EQ(volumes(), before + 1);
    const ShadowVolumeEntry& queued = rendertreeBuilding()->shadowVolumes.data[before];
    EXPECT_EQ(queued.model, caster);
    EXPECT_EQ(queued.alpha, 255);
    sun_light.shadowColor[3] = 0;
    // The shadow-map views add casters, never colour requests, and skip the shadow-only model.
    requests().clear();
    gfx_state.viewKind = kViewportKindShadowFirst;
    gfx_state.flags = 0;
    walk();
    EXPECT_TRUE(requests().empty());
    ASSERT_EQ(casters().size(), 1u);
    EXPECT_EQ(casters()[0].model, plain);
    EXPECT_EQ(casters()[0].alpha, 255);
    EXPECT_TRUE(casters()[0].opaque);
}

// The stretched texture scale and the shadow-only mark share the derived word: each must keep
// its own meaning.
TEST_F(WorldWalk, AStretchedModelIsDrawnAndCastsWhileAShadowOnlyOneOnlyCasts) {
    auto volumes = [] { return rendertreeBuilding()->shadowVolumes.count; };
    const int before = volumes();
    Model* stretched = model(0, kTrickDerivedStretch);
    Model* caster = model(0, kDerivedShadowCasterOnly);
    ahead(building("Veraviri_beam", 1, stretched), 50);
    ahead(building("Veraviri_shade", 1, caster), 60);
    sun_light.shadowColor[3] = 0.5f;
    walk();
    EXPECT_EQ(drawnCount(stretched), 1);
    EXPECT_EQ(drawnCount(caster), 0);
    ASSERT_EQ(volumes(), before + 1);
    EXPECT_EQ(rendertreeBuilding()->shadowVolumes.data[before].model, caster);
    sun_light.shadowColor[3] = 0;
    requests().clear();
    gfx_state.viewKind = kViewportKindShadowFirst;
    gfx_state.flags = 0;
    walk();
    ASSERT_EQ(casters().size(), 1u);
    EXPECT_EQ(casters()[0].model, stretched);
}

TEST_F(WorldWalk, ShadowCastersSkipAdditiveNightAndThinAlpha) {
    gfx_state.viewKind = kViewportKindShadowFirst;
    gfx_state.flags = 0;
    Model* additive = model(kTrickAdditive);
    Model* night = model(kTrickNightLight);
    Model* exempt = model(kTrickNightLight, kDerivedNightExempt);
    Model* faded = model();
    Model* cutout = model(kTrickAlphaCutout);
    ahead(building("Veraviri_add", 1, additive), 50);
    ahead(building("Veraviri_night", 1, night), 50);
    ahead(building("Veraviri_exempt", 1, exempt), 50);
    ahead(building("Veraviri_faded", 1, faded), 5900);   // alpha 25: below the opaque threshold
    ahead(building("Veraviri_cutout", 1, cutout), 5500);  // alpha 127 in the alpha-tested mode
    groupShadowSettings().cutoutMode = 1;
    groupShadowSettings().lowerThreshold = 64;
    walk();
    std::vector<Model*> got;
    for (const Caster& c : casters()) got.push_back(c.model);
    EXPECT_EQ(got, (std::vector<Model*>{exempt, cutout}));
    EXPECT_EQ(casters()[1].alpha, 127);
    EXPECT_FALSE(casters()[1].opaque);
}

TEST_F(WorldWalk, DrawDefMatScalesByTheOwnerAndCarriesTheLightSet) {
    Model* m = model();
    GroupDef* def = building("Veraviri_prop", 1, m);
    vtrtest::kitFinish(def);
    Mat4 mv;
    identityMat4(mv);
    mv[3][2] = -20;
    groupDrawState().fogClipOn = true;  // mode 3 ignores fog
    groupDrawState().fogClipDistance = 1;
    const uint8_t ownerAlpha = 128;
    EntLight light{};
    groupDrawDefMat(&light, &ownerAlpha, def, mv, nullptr, 1.0f, nullptr, -1);
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests()[0].alpha, 128);
    EXPECT_EQ(requests()[0].light, &light);
    EXPECT_EQ(requests()[0].index, -1);
    EXPECT_EQ(groupDrawState().lightSet, nullptr);  // cleared after the call
}

TEST_F(WorldWalk, ATintedDefHandsItsTwoColoursToTheModelInstance) {
    static ModelInstance inst;
    inst = ModelInstance{};
    groupDrawHooks().addModel = [] {
        rendertreeFillInstance(&inst);
        rendertreeClearAddParams();
    };
    Model* m = model();
    GroupDef* def = building("Veraviri_tinted", 1, m);
    def->stateFlags |= kGroupStateTint;
    const uint8_t colours[2][4] = {{200, 100, 50, 1}, {10, 20, 30, 0}};
    std::memcpy(def->color, colours, sizeof colours);
    ahead(def, 100);
    walk();
    ASSERT_EQ(inst.model, m);
    EXPECT_TRUE(inst.flags & kInstTint);
    const uint8_t tint1[4] = {200, 100, 50, 255}, tint2[4] = {10, 20, 30, 255};
    EXPECT_EQ(std::memcmp(inst.tint1, tint1, 4), 0) << "the flag byte is not a colour";
    EXPECT_EQ(std::memcmp(inst.tint2, tint2, 4), 0);
}

TEST_F(WorldWalk, LevelOfDetailChainAndForcedLevel) {
    Model* lod0 = model();
    Model* lod1 = model();
    Model* base = model();
    LODInfo info{};
    AutoLOD bands[2] = {};
    bands[0].lodFar = 100;
    bands[0].lodFarFade = 10;
    bands[1].lodNear = 100;
    bands[1].lodNearFade = 10;
    bands[1].lodFar = 5000;
    bands[1].lodFarFade = 10;
    AutoLOD* list[2] = {&bands[0], &bands[1]};
    base->lodInfo = &info;
    GroupDef* def = building("Veraviri_chain", 1, base);
    eaPush(&info.lods, list[0]);
    eaPush(&info.lods, list[1]);
    eaPush(&def->lodModels, lod0);
    eaPush(&def->lodModels, lod1);
    DefTracker* tracker = ahead(def, 50);
    walk();
    EXPECT_EQ(drawnCount(lod0), 1);
    EXPECT_EQ(drawnCount(lod1), 0);  // not yet in its band
    EXPECT_EQ(drawnCount(base), 0);
    Viewport vp{};
    vp.forcedWorldLod = 5;  // at most the model's count
    gfx_state.current = &vp;
    requests().clear();
    walk();
    EXPECT_EQ(drawnCount(lod0), 0);
    EXPECT_EQ(drawnCount(lod1), 0);  // forced, yet faded out at 50 by its own near band
    bands[1].lodNear = 0;
    requests().clear();
    walk();
    EXPECT_EQ(drawnCount(lod1), 1);
    // The LOD editor's level of the tracker it edits comes before the view's; 0 gives the choice
    // back to the view and the distance.
    vp.forcedWorldLod = 2;
    const struct {
        int forced;
        int lod0, lod1;
    } cases[] = {{0, 0, 1}, {1, 1, 0}, {2, 0, 1}, {9, 0, 1}};
    for (const auto& c : cases) {
        tracker->lodForced = c.forced;
        requests().clear();
        walk();
        EXPECT_EQ(drawnCount(lod0), c.lod0) << c.forced;
        EXPECT_EQ(drawnCount(lod1), c.lod1) << c.forced;
    }
    gfx_state.current = nullptr;
    eaDestroy(&info.lods);
    eaDestroy(&def->lodModels);
}

// Which views draw the world's simplified materials: every secondary view but the cube-map faces
// of the highest quality or of a static capture; the main, special and portrait views only for a
// level of detail that asks for them or while the developer forces them.
TEST_F(WorldWalk, TheModelRequestAsksForTheFallbackMaterialOutsideTheFullViews) {
    Model* plain = model();
    GroupDef* building1 = building("Veraviri_plain", 1, plain);
    ahead(building1, 50, -10);
    Model* cheap = model();
    Model* base = model();
    LODInfo info{};
    AutoLOD band{};
    band.lodFar = 5000;
    band.lodFarFade = 10;
    band.lodFlags = kLodUseFallbackMaterial;
    eaPush(&info.lods, &band);
    base->lodInfo = &info;
    GroupDef* chain = building("Veraviri_cheap_chain", 1, base);
    eaPush(&chain->lodModels, cheap);
    ahead(chain, 50, 10);
    const CubemapSettings savedCube = cubemapSettings();
    struct Case {
        const char* what;
        int kind, cubeMode, staticGen, force;
        bool fallback;  // of the plain building; the chain's level always asks
    };
    const Case cases[] = {
        {"the main view", kViewportKindMain, 1, 0, 0, false},
        {"a special main view", kViewportKindSpecialMain, 1, 0, 0, false},
        {"a portrait", kViewportKindPortrait, 1, 0, 0, false},
        {"the water's reflection", kViewportKindWaterReflection, 1, 0, 0, true},
        {"a building's reflection", kViewportKindPlanarReflection, 1, 0, 0, true},
        {"a cube-map face", kViewportKindCubemap, 1, 0, 0, true},
        {"a face of the debug quality", kViewportKindCubemap, 5, 0, 0, false},
        {"a face of a static capture", kViewportKindCubemap, 1, 1, 0, false},
        {"the main view, forced", kViewportKindMain, 1, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gfx_state.viewKind = c.kind;
        cubemapSettings().mode = c.cubeMode;
        cubemapSettings().staticGenFlags = c.staticGen;
        g_gameVars.forceFallbackMaterial = c.force;
        requests().clear();
        walk();
        const Request* a = find(plain);
        const Request* b = find(cheap);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ((a->flags & kAddFallbackMaterial) != 0, c.fallback);
        EXPECT_NE(b->flags & kAddFallbackMaterial, 0u);
    }
    cubemapSettings() = savedCube;
    eaDestroy(&info.lods);
    eaDestroy(&chain->lodModels);
}

// Under a FadeNode2 the pieces sort at the node's own point and keep that depth; under a
// FadeNode they are pushed back like any other alpha piece.
TEST_F(WorldWalk, PiecesUnderAFadeNode2KeepTheirPlainDepth) {
    Model* under2 = model();
    Model* under1 = model();
    GroupDef* fade2 = group("Veraviri_fade2");
    fade2->editFlags |= 2u << kGroupEditFadeNodeShift;
    vtrtest::kitPlace(fade2, building("Veraviri_lantern2", 1, under2), 0, 0, 0);
    ahead(fade2, 50, -10);
    GroupDef* fade1 = group("Veraviri_fade1");
    fade1->editFlags |= 1u << kGroupEditFadeNodeShift;
    vtrtest::kitPlace(fade1, building("Veraviri_lantern1", 1, under1), 0, 0, 0);
    ahead(fade1, 50, 10);
    walk();
    ASSERT_NE(find(under2), nullptr);
    ASSERT_NE(find(under1), nullptr);
    EXPECT_NE(find(under2)->flags & kAddPlainDepth, 0u);
    EXPECT_EQ(find(under1)->flags & kAddPlainDepth, 0u);
}

struct Reported {
    DefTracker* tracker;
    int triangles;
    Model* model;
    TexBind* const* binds;
    int count;
};
std::vector<Reported>& reported() {
    static std::vector<Reported> r;
    return r;
}

// While the editor's flag is up every drawn piece is reported, with its tracker when its group is
// open and the bindings it was drawn with; culled pieces and a lowered flag report nothing.
TEST_F(WorldWalk, TheVisibleObjectHookHearsOfEveryPieceDrawn) {
    TexBind own{};
    TexBind* ownBinds[1] = {&own};
    uint32_t blends[1] = {0};
    ModelRender render{};
    render.binds = ownBinds;
    render.blends = blends;
    render.count = 1;
    Model* roof = model();
    roof->triangleCount = 12;
    roof->render = &render;
    Model* wall = model();
    wall->triangleCount = 40;
    GroupDef* block = group("Veraviri_block");
    vtrtest::kitPlace(block, building("Veraviri_roof", 1, roof), 0, 0, 0);
    vtrtest::kitPlace(block, building("Veraviri_wall", 1, wall), 3, 0, 0);
    DefTracker* open = ahead(block, 50);
    trackerOpen(open);
    GroupDef* behind = building("Veraviri_behind", 1, model());
    vtrtest::kitFinish(behind);
    vtrtest::kitRoot(behind, 0, 0, 50);   // behind the camera
    GroupDef* shut = group("Veraviri_shut");
    vtrtest::kitPlace(shut, building("Veraviri_shed", 1, wall), 0, 0, 0);
    ahead(shut, 80, 20);

    reported().clear();
    groupDrawHooks().visibleObject = [](DefTracker* t, int tris, Model* m, TexBind* const* b, int n) {
        reported().push_back({t, tris, m, b, n});
    };
    walk();
    EXPECT_TRUE(reported().empty()) << "the flag is down";
    groupDrawState().flags |= kGroupDrawSearchVisible;
    walk();
    ASSERT_EQ(reported().size(), 3u);
    EXPECT_EQ(reported()[0].tracker, &open->entries[0]);
    EXPECT_EQ(reported()[0].triangles, 12);
    EXPECT_EQ(reported()[0].model, roof);
    EXPECT_EQ(reported()[0].binds, ownBinds) << "no swap in force: the model's own";
    EXPECT_EQ(reported()[0].count, 1);
    EXPECT_EQ(reported()[1].tracker, &open->entries[1]);
    EXPECT_EQ(reported()[1].triangles, 40);
    EXPECT_EQ(reported()[1].count, 0) << "a model without bindings";
    EXPECT_EQ(reported()[2].tracker, nullptr) << "inside a closed group";
    EXPECT_EQ(reported()[2].model, wall);
    groupDrawState().flags &= ~kGroupDrawSearchVisible;
}

}  // namespace

namespace {

// A breakable object the server sent no state for is whole: the walk shows its whole piece.
TEST_F(WorldWalk, ABreakableObjectShowsThePieceOfItsState) {
    Model* whole = model();
    Model* broken = model();
    GroupDef* wholeDef = building("Veraviri_statue_whole", 1, whole);
    GroupDef* brokenDef = building("Veraviri_statue_broken", 1, broken);
    for (auto [def, lo, hi] : {std::tuple{wholeDef, "51", "100"}, std::tuple{brokenDef, "0", "50"}}) {
        groupDefSetProperty(def, "MinHealth", lo);
        groupDefSetProperty(def, "MaxHealth", hi);
        groupDefSetProperty(def, "Repairing", "0");
    }
    GroupDef* statue = group("Veraviri_statue");
    vtrtest::kitPlace(statue, wholeDef, 0, 0, 0);
    vtrtest::kitPlace(statue, brokenDef, 0, 0, 0);
    DefTracker* t = ahead(statue, 50);
    t->dynIndex = 1;
    walk();
    EXPECT_EQ(drawnCount(whole), 1);
    EXPECT_EQ(drawnCount(broken), 0);
    EXPECT_FALSE(groupHealthInForce().on) << "the state ends with the object's subtree";
}

// In a lit room that asks for welding, the small children are welded in one walk and drawn as
// one model from the next.
TEST_F(WorldWalk, ALitRoomDrawsItsSmallChildrenWelded) {
    GeoRendererHooks hooks{};
    hooks.freeUnpacked = &modelFreeUnpacked;
    const GeoRendererHooks* saved = geoRendererHooks();
    geoSetRendererHooks(&hooks);
    groupWeldInstall();
    Model* cup = model();
    Model* plate = model();
    GroupDef* room = group("Veraviri_room");
    vtrtest::kitPlace(room, building("Veraviri_cup", 1, cup), -2, 0, 0);
    vtrtest::kitPlace(room, building("Veraviri_plate", 1, plate), 2, 0, 0);
    ahead(room, 50);
    room->contentFlags |= kGroupContentAmbient | kGroupContentWelding;
    walk();
    ASSERT_EQ(groupWeldedCount(room), 1);
    requests().clear();
    walk();
    EXPECT_EQ(drawnCount(cup), 0);
    EXPECT_EQ(drawnCount(plate), 0);
    EXPECT_EQ(drawnCount(groupWeldedModel(room, 0)), 1);
    // Releasing the geometry's loose models drops the welded lists through the loader's hook.
    geoFreeUnused();
    EXPECT_EQ(groupWeldedCount(room), 0);
    geoSetRendererHooks(saved);
}

// A volume is drawn as the library's collision box stretched to the volume's size, the tray box
// when its first child is a vis tray, and nothing without a box def or with volumes hidden.
TEST_F(WorldWalk, VolumesDrawAsTheirStretchedCollisionBox) {
    Model* boxModel = model();
    Model* trayBoxModel = model();
    GroupDef* box = building("collision_box_16x16", 8, boxModel);
    GroupDef* trayBox = building("tray_collision_box_16x16", 8, trayBoxModel);
    vtrtest::kitFinish(box);
    vtrtest::kitFinish(trayBox);
    Model* inside = model();
    placeVolume(building("Veraviri_gate_volume", 4, inside), 32, 8, 16);
    walk();
    EXPECT_EQ(drawnCount(inside), 0);  // nothing of the volume itself
    const Request* r = find(boxModel);
    ASSERT_NE(r, nullptr);
    // Each axis of the box's 16 units becomes the volume's size there.
    EXPECT_NEAR(std::hypot(r->matrix[0], r->matrix[1], r->matrix[2]), 2.0f, 1e-5f);
    EXPECT_NEAR(std::hypot(r->matrix[3], r->matrix[4], r->matrix[5]), 0.5f, 1e-5f);
    EXPECT_NEAR(std::hypot(r->matrix[6], r->matrix[7], r->matrix[8]), 1.0f, 1e-5f);
    EXPECT_NEAR(r->matrix[11], -100.0f, 1e-3f);

    g_gameVars.hideCollisionVolumes = 1;
    requests().clear();
    walk();
    EXPECT_TRUE(requests().empty());
    g_gameVars.hideCollisionVolumes = 0;

    GroupDef* trayVolume = building("Veraviri_tray_volume", 4, nullptr);
    GroupDef* tray = group("Veraviri_tray");
    tray->contentFlags |= kGroupContentVisTray;
    vtrtest::kitPlace(trayVolume, tray, 0, 0, 0);
    trayVolume->contentFlags |= kGroupContentVolume;
    setVec3(trayVolume->volumeSize, 16, 16, 16);
    ahead(trayVolume, 60, 30);
    requests().clear();
    walk();
    EXPECT_EQ(drawnCount(trayBoxModel), 1);
    EXPECT_EQ(drawnCount(boxModel), 1);  // the first volume's
}

TEST_F(WorldWalk, AVolumeWithoutTheBoxDefDrawsNothing) {
    placeVolume(building("Veraviri_lonely_volume", 4, model()), 8, 8, 8);
    walk();
    EXPECT_TRUE(requests().empty());
}

// Effect defs met without a tracker under an owner keep one effect each in the owner's list, the
// same one from draw to draw, and the list stops at 50.
TEST_F(WorldWalk, OwnerEffectsKeepOneSlotADefUpToFifty) {
    static char sparkName[] = "Veraviri/spark.fx";
    auto spray = [&](const char* name, int n) {
        GroupDef* g = group(name);
        for (int i = 0; i < n; ++i) {
            GroupDef* spark = group(std::string(name).append("_spark").append(std::to_string(i)).c_str());
            spark->stateFlags |= kGroupStateFx;
            spark->type = sparkName;
            vtrtest::kitPlace(g, spark, float(i % 4), 0, 0);
        }
        vtrtest::kitFinish(g);
        return g;
    };
    GroupDef* three = spray("Veraviri_fountain", 3);
    Mat4 mv;
    identityMat4(mv);
    mv[3][2] = -20;
    GroupOwnerFx owner{};
    groupDrawDefMat(nullptr, nullptr, three, mv, nullptr, 1.0f, nullptr, -1, &owner);
    EXPECT_EQ(owner.count, 3);
    groupDrawDefMat(nullptr, nullptr, three, mv, nullptr, 1.0f, nullptr, -1, &owner);
    EXPECT_EQ(owner.count, 3);
    EXPECT_EQ(groupDrawState().ownerFx, nullptr);

    GroupOwnerFx crowded{};
    groupDrawDefMat(nullptr, nullptr, spray("Veraviri_geyser", 60), mv, nullptr, 1.0f, nullptr, -1, &crowded);
    EXPECT_EQ(crowded.count, kGroupOwnerFxMax);

    GroupOwnerFx offView{};
    gfx_state.flags &= ~kGfxMainView;
    groupDrawDefMat(nullptr, nullptr, three, mv, nullptr, 1.0f, nullptr, -1, &offView);
    EXPECT_EQ(offView.count, 0);
}

// Models of a lit room with a few vertices each, for relighting.
struct LitRoom {
    Vec3 pos[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 norm[4] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    void give(Model* m) {
        m->vertexCount = 4;
        m->unpack.verts = pos;
        m->unpack.norms = norm;
    }
};

// Trackers under a light tracker are relit once and keep their colours; a traversal relights
// only while its count is at most "maxColorTrackerVerts"; the next traversal goes on.
TEST_F(WorldWalk, RelightingKeepsColoursAndStopsPastTheBudget) {
    groupExtrasInstall();
    LitRoom lit;
    Model* cup = model();
    Model* plate = model();
    Model* bowl = model();
    for (Model* m : {cup, plate, bowl}) lit.give(m);
    GroupDef* room = group("Veraviri_kitchen");
    vtrtest::kitPlace(room, building("Veraviri_kcup", 1, cup), -4, 0, 0);
    vtrtest::kitPlace(room, building("Veraviri_kplate", 1, plate), 0, 0, 0);
    vtrtest::kitPlace(room, building("Veraviri_kbowl", 1, bowl), 4, 0, 0);
    room->contentFlags |= kGroupContentAmbient;
    DefTracker* t = ahead(room, 50);
    g_gameVars.maxColorTrackerVerts = 4;
    groupRelightTakeCount();
    walk();
    // 0 and then 4 are within the budget; 8 is past it.
    EXPECT_NE(find(cup)->vertexColors, 0u);
    EXPECT_NE(find(plate)->vertexColors, 0u);
    EXPECT_EQ(find(bowl)->vertexColors, 0u);
    EXPECT_EQ(groupRelightBudget().vertices, 8);
    EXPECT_EQ(groupRelightTakeCount(), 2) << "two trackers relit";
    EXPECT_EQ(groupRelightTakeCount(), 0) << "taking the count starts it again";
    ASSERT_TRUE(t->entries);
    const void* cupColours = t->entries[0].vertexColors;
    requests().clear();
    walk();
    EXPECT_EQ(t->entries[0].vertexColors, cupColours);  // kept, not relit
    EXPECT_NE(find(bowl)->vertexColors, 0u);
    EXPECT_EQ(groupRelightBudget().vertices, 4);
    EXPECT_EQ(groupRelightTakeCount(), 1) << "kept colours are not counted";

    // Colours made for another vertex count are never handed to a model.
    EXPECT_EQ(groupTrackerPieceColors(&t->entries[0], 0, cup), find(cup)->vertexColors);
    Model other{};
    other.vertexCount = 5;
    EXPECT_EQ(groupTrackerPieceColors(&t->entries[0], 0, &other), 0u);
    EXPECT_EQ(groupTrackerPieceColors(&t->entries[0], 1, cup), 0u);
    trackerFreeRenderData(t);  // through the world's release member
    EXPECT_EQ(t->entries[0].vertexColors, nullptr);
}

// A pulsing def draws its subtree at the pulse brightness and relights every frame; the
// brightness is back to 1 for what follows it.
TEST_F(WorldWalk, APulsingDefBrightensItsSubtreeAndRelightsEachFrame) {
    groupExtrasInstall();
    LitRoom lit;
    Model* lamp = model();
    Model* chair = model();
    lit.give(lamp);
    lit.give(chair);
    GroupDef* room = group("Veraviri_hall");
    GroupDef* glowing = building("Veraviri_glow_lamp", 1, lamp);
    glowing->loadFlags |= kGroupLoadPulsing;
    vtrtest::kitPlace(room, glowing, -4, 0, 0);
    vtrtest::kitPlace(room, building("Veraviri_chair", 1, chair), 4, 0, 0);
    room->contentFlags |= kGroupContentAmbient;
    DefTracker* t = ahead(room, 50);
    g_gameVars.maxColorTrackerVerts = 5000;
    const float savedStep = frameTimeStep;
    frameTimeStep = 3;
    walk();
    const float pulse = groupPulseBrightness(gfxFrameNumber(), frameTimeStep);
    EXPECT_GE(pulse, 1.0f);
    EXPECT_LE(pulse, 1.8f);
    EXPECT_FLOAT_EQ(find(lamp)->brightness, pulse);
    EXPECT_FLOAT_EQ(find(chair)->brightness, 1.0f);
    ASSERT_TRUE(t->entries);
    EXPECT_NE(t->entries[0].vertexColors, nullptr);
    const int before = groupRelightBudget().vertices;
    walk();
    // The lamp was relit again in the new traversal; the chair kept its colours.
    EXPECT_EQ(groupRelightBudget().vertices, 4);
    EXPECT_EQ(before, 8);
    trackerFreeRenderData(t);
    frameTimeStep = savedStep;
}

// An entity standing exactly at a lit group (a door's world piece) is lit from that group's
// lights once, when the walk relights what the group holds; one standing elsewhere is not.
TEST_F(WorldWalk, RelightingLightsTheEntityStandingAtTheLightGroup) {
    groupExtrasInstall();
    LitRoom lit;
    struct Case {
        const char* what;
        float offset;
        bool lit;
    };
    const Case cases[] = {{"at the group", 0, true}, {"a step beside it", 2, false}};
    const int savedMax = entitiesMax;
    Entity* const savedEnt = entities[1];
    const uint8_t savedUse = entInUse[1];
    g_gameVars.maxColorTrackerVerts = 5000;
    std::vector<DefTracker*> rooms;  // every walk relights them all
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model* cup = model();
        lit.give(cup);
        GroupDef* room = group(std::string("Veraviri_porch_").append(c.what).c_str());
        vtrtest::kitPlace(room, building(std::string("Veraviri_door_").append(c.what).c_str(), 1, cup), 0, 0, 0);
        room->contentFlags |= kGroupContentAmbient;
        DefTracker* t = ahead(room, 50);
        rooms.push_back(t);
        LitBody body;
        g_litFound = nullptr;  // only the group the walk relights under gives lights
        auto e = std::make_unique<Entity>();
        identityMat4(e->mat);
        copyVec3(e->mat[3], t->mat[3]);
        e->mat[3][0] += c.offset;
        e->seq = body.seq.get();
        body.seq->entity = e.get();
        entities[1] = e.get();
        entInUse[1] = 1;
        entitiesMax = 2;
        walk();
        EXPECT_NE(find(cup)->vertexColors, 0u) << "the group's piece was relit";
        EXPECT_EQ(body.seq->worldLit != 0, c.lit);
        EXPECT_EQ(body.body.vertexColors != nullptr, c.lit);
        entities[1] = savedEnt;
        entInUse[1] = savedUse;
        entitiesMax = savedMax;
    }
    for (DefTracker* t : rooms) trackerFreeRenderData(t);
}

}  // namespace
