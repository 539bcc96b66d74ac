// Cube-map faces, reflection and cube-map menus, cloth and water on the recording GL table: the
// face commands' winding, filter and three-face copies, the inverse view matrices, the menus'
// entries and steps, the cloth draw's rebuild rule and strips, the water parameters, and the
// draws' settings taken over from the menu variables.
#include "rtfixture.h"

#include "renderthread/rdrcmd.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtcloth.h"
#include "renderthread/rtcubeface.h"
#include "renderthread/rtdispatch.h"
#include "renderthread/rtlighting.h"
#include "renderthread/rtmodel.h"
#include "renderthread/rtmodelsettings.h"
#include "renderthread/rtreflmenu.h"
#include "renderthread/rttweak.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using rttest::RecordingGl;

// The face settings and counters are process-wide objects handed out by reference, so this fixture
// resets both before a test and puts the settings back afterwards.
class CubeFaces : public RecordingGl {
protected:
    void SetUp() override {
        RecordingGl::SetUp();
        rtCubeFaceSettings() = RtCubeFaceSettings{};
        rtCubeFaceStats() = RtCubeFaceStats{};
    }
    void TearDown() override {
        // Tests leave the addresses of their own locals in update3Faces and filterMode. Restoring
        // the defaults drops those pointers before a later face command could read them.
        rtCubeFaceSettings() = RtCubeFaceSettings{};
        RecordingGl::TearDown();
    }
    // The payload is a pointer to the face, not the face itself, hence the address of the
    // parameter. The handler can therefore write into the caller's object, which the tests read
    // back afterwards.
    void run(int id, RtCubeFace* f) { rtDispatchCommand(id, &f); }
    // Returns the first argument of each recorded glFrontFace call in the order of issue, so a
    // test can compare the whole sequence and not just the final winding.
    std::vector<double> frontFaces() const {
        std::vector<double> out;
        for (const PlatGlCall& c : rec_.calls)
            if (c.entry == kPlatGl_FrontFace) out.push_back(c.args[0]);
        return out;
    }
};

TEST_F(CubeFaces, AMirroredFaceFlipsTheWindingAndRestoresItAfterwards) {
    struct Case {
        // Mirroring on both axes turns the image without reversing triangles, so {1, 1} must issue
        // no winding call, just like {0, 0}. With a single mirror the expected sequence is GL_CCW,
        // then GL_CW, which leaves the state at GL_CW.
        uint8_t a, b;
        std::vector<double> winding;
    } cases[] = {{0, 0, {}}, {1, 1, {}}, {0, 1, {GL_CCW, GL_CW}}};
    for (const Case& c : cases) {
        // The recorder accumulates over the whole test. Without this, the last case would also see
        // winding calls from earlier ones.
        rec_.calls.clear();
        RtCubeFace f{};
        f.mirror[0] = c.a;
        f.mirror[1] = c.b;
        f.faceTarget = GL_TEXTURE_CUBE_MAP_POSITIVE_Y;
        run(RDRCMD_CUBEMAP_BEGIN_FACE, &f);
        // With no separateTarget set, the begin command writes the face into the target held by
        // the face object itself.
        EXPECT_EQ(f.target.cubeFace, uint32_t(GL_TEXTURE_CUBE_MAP_POSITIVE_Y));
        run(RDRCMD_CUBEMAP_END_FACE, &f);
        EXPECT_EQ(frontFaces(), c.winding) << int(c.a) << int(c.b);
    }
}

TEST_F(CubeFaces, ASeparateTargetTakesTheFaceAndTheThreeFaceModeCopiesOnlyAfterPlusXAndPlusZ) {
    PBuffer shared{};
    shared.width = shared.height = 64;
    // The settings keep this variable's address, so writing 0 to it further down switches the mode
    // off without touching the settings again.
    int32_t threeFaces = 1;
    rtCubeFaceSettings().update3Faces = &threeFaces;
    const struct {
        // A copy of 0 means that finishing the face must copy nothing. Finishing +X also fills -Z,
        // and finishing +Z also fills -X.
        uint32_t face, copy;
    } cases[] = {{GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z},
                 {GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_X},
                 {GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, 0},
                 {GL_TEXTURE_CUBE_MAP_POSITIVE_Y, 0}};
    for (const auto& c : cases) {
        // Cleared for each face, as lastCopyFace would otherwise still hold -X from the +Z row
        // when the -Y row expects 0.
        rtCubeFaceStats() = RtCubeFaceStats{};
        RtCubeFace f{};
        f.faceTarget = c.face;
        f.separateTarget = &shared;
        run(RDRCMD_CUBEMAP_BEGIN_FACE, &f);
        EXPECT_EQ(shared.cubeFace, c.face);
        // The face's own target started at zero and must stay so, because the separate one takes
        // its place and is not merely updated alongside it.
        EXPECT_EQ(f.target.cubeFace, 0u);
        run(RDRCMD_CUBEMAP_END_FACE, &f);
        EXPECT_EQ(rtCubeFaceStats().extraCopies, c.copy ? 1 : 0) << std::hex << c.face;
        EXPECT_EQ(rtCubeFaceStats().lastCopyFace, c.copy);
    }
    // Outside the three-face mode +X copies nothing either.
    threeFaces = 0;
    rtCubeFaceStats() = RtCubeFaceStats{};
    RtCubeFace f{};
    f.faceTarget = GL_TEXTURE_CUBE_MAP_POSITIVE_X;
    // The end command runs without a begin here, since the extra copy and the filter pass are both
    // counted when a face is finished.
    run(RDRCMD_CUBEMAP_END_FACE, &f);
    EXPECT_EQ(rtCubeFaceStats().extraCopies, 0);
    EXPECT_EQ(rtCubeFaceStats().filterPasses, 0);
    // With the face filter set each finished face is filtered once.
    int filter = 1;
    rtCubeFaceSettings().filterMode = &filter;
    f.sourceRect[0] = f.sourceRect[1] = 64;
    run(RDRCMD_CUBEMAP_END_FACE, &f);
    EXPECT_EQ(rtCubeFaceStats().filterPasses, 1);
}

TEST_F(CubeFaces, TheInverseViewMatricesUploadOnlyInCgModesAndTheFixedOneIsARotation) {
    // Static storage lets the captureless lambda below read the mode, and the test can change it
    // between commands without installing the hook again.
    static int mode = 0;
    // The hooks are copied, changed in one member and installed as a whole, which keeps the other
    // hooks as they were.
    RtHooks hooks = rtHooks();
    hooks.shaderMode = [] { return mode; };
    rtSetHooks(hooks);
    // In mode 0 neither command may upload, yet the fixed matrix must have been built by the end.
    // The building does not depend on the mode.
    mode = 0;
    rtDispatchCommand(RDRCMD_CUBEMAP_USE_VIEW_MATRIX, nullptr);
    rtDispatchCommand(RDRCMD_CUBEMAP_USE_FIXED_MATRIX, nullptr);
    EXPECT_EQ(rtCubeFaceStats().matrixUploads, 0);
    EXPECT_TRUE(rtCubemapFixedMatrixBuilt());
    // Each of the two commands now uploads once. The counter still stood at 0, so the total is 2.
    mode = 2;
    rtDispatchCommand(RDRCMD_CUBEMAP_USE_VIEW_MATRIX, nullptr);
    rtDispatchCommand(RDRCMD_CUBEMAP_USE_FIXED_MATRIX, nullptr);
    EXPECT_EQ(rtCubeFaceStats().matrixUploads, 2);
    // A rotation with one axis negated, inverted: rows of unit length, determinant -1.
    const float* m = rtCubemapFixedMatrix();
    // The matrix is read as three rows of three floats. The tolerance absorbs the rounding of the
    // float products.
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(m[3 * r] * m[3 * r] + m[3 * r + 1] * m[3 * r + 1] + m[3 * r + 2] * m[3 * r + 2], 1.0f, 1e-5f);
    // Cofactor expansion along the first row. Rows of unit length reach a determinant of magnitude
    // 1 only when they are perpendicular to one another, so this check also covers orthogonality.
    // The sign tells the negated axis from a plain rotation, which would give +1.
    const float det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                      m[2] * (m[3] * m[7] - m[4] * m[6]);
    EXPECT_NEAR(det, -1.0f, 1e-5f);
}

// ---- Menus ----

class ReflectionMenus : public ::testing::Test {
protected:
    // The menu tree and the variables behind it outlive a single test, so they are reset on entry
    // as well as on exit, whatever ran before.
    void SetUp() override {
        tweakReset();
        rtReflectionMenuReset();
    }
    void TearDown() override {
        tweakReset();
        rtReflectionMenuReset();
    }
    // Finds a direct child menu by its exact name, or returns null. The type is tested first
    // because an item's value is a TweakMenu only when the item is a submenu.
    static TweakMenu* submenu(TweakMenu* in, const char* name) {
        for (TweakItem& i : in->items)
            if (i.type == kTweakSubmenu && std::string(i.name) == name) return static_cast<TweakMenu*>(i.value);
        return nullptr;
    }
    // Gives the position of the first item with this label, or -1 if there is none. The -1 is also
    // used as an expected result, to show that an option is absent from a menu.
    static int indexOf(TweakMenu* m, const char* label) {
        for (std::size_t k = 0; k < m->items.size(); ++k)
            if (std::string(m->items[k].name) == label) return int(k);
        return -1;
    }
    // Opens the menu path from the root and steps the labelled item by one, forward or back.
    static void step(std::initializer_list<const char*> path, const char* label, bool forward) {
        std::vector<TweakKeyEvent> events;
        if (!tweakVisible()) events.push_back({kTweakKeyShow, {}, 0});
        // An event with key 0 ends the list, since the command is given no length. When the menu
        // is already visible the list consists of this entry alone.
        events.push_back({0, {}, 0});
        rtTweakInputCmd(events.data());
        // An earlier step leaves the menu wherever it ended. Going back up to the root first makes
        // each path start from the same place.
        while (tweakCurrent() != tweakRoot()) {
            const TweakKeyEvent back[2] = {{kTweakKeyBack, {}, 0}, {0, {}, 0}};
            rtTweakInputCmd(const_cast<TweakKeyEvent*>(back));
        }
        TweakMenu* m = tweakRoot();
        for (const char* name : path) {
            // The selection is set directly instead of being moved there with cursor keys, so the
            // test does not depend on the order of the items. The "more" key then opens the
            // selected submenu.
            m->selected = indexOf(m, name);
            const TweakKeyEvent open[2] = {{kTweakKeyMore, {}, 0}, {0, {}, 0}};
            rtTweakInputCmd(const_cast<TweakKeyEvent*>(open));
            // The next name has to be looked up in the menu that was just opened, so the walk
            // continues from whatever the input code made current.
            m = tweakCurrent();
        }
        m->selected = indexOf(m, label);
        // A fatal assertion returns from this function only, which is why step() returns void. The
        // calling test carries on and reports its own mismatch as well.
        ASSERT_GE(m->selected, 0) << label;
        // The explicit cast is needed because the conditional is not a constant, and braces reject
        // a narrowing conversion to the event's byte-sized key.
        const TweakKeyEvent k[2] = {{uint8_t(forward ? kTweakKeyMore : kTweakKeyLess), {}, 0}, {0, {}, 0}};
        rtTweakInputCmd(const_cast<TweakKeyEvent*>(k));
    }
};

TEST_F(ReflectionMenus, TheCommandSetsTheBlurFilterAndRegistersEachLabelOnce) {
    rtDispatchCommand(RDRCMD_REFLECTION_DEBUG_MENU, nullptr);
    EXPECT_EQ(*rtReflectionMenuVars().blurFilter, 2);
    // The second dispatch is the point of the test: if labels were registered again, the item
    // counts below would come out too high.
    rtDispatchCommand(RDRCMD_REFLECTION_DEBUG_MENU, nullptr);
    TweakMenu* planar = submenu(tweakRoot(), "Planar Reflections");
    TweakMenu* cube = submenu(tweakRoot(), "Cubemap");
    ASSERT_TRUE(planar && cube);
    EXPECT_EQ(planar->items.size(), 30u);
    // 30 entries and the submenu; the seven options live in the submenu only.
    EXPECT_EQ(cube->items.size(), 31u);
    TweakMenu* gen = submenu(cube, "Static Generation Options");
    ASSERT_TRUE(gen);
    EXPECT_EQ(gen->items.size(), 7u);
    EXPECT_EQ(indexOf(cube, "Generate Static Now"), -1);
    // If both labels were missing, the two sides would be -1 and 0, so this check cannot pass by
    // accident.
    EXPECT_EQ(indexOf(cube, "Dynamic Mode"), indexOf(cube, "Static Generation Options") + 1);
    // The root holds the two menus once.
    int menus = 0;
    // Each comparison adds 0 or 1, so this counts the submenus and ignores whatever other items
    // the root may hold.
    for (const TweakItem& i : tweakRoot()->items) menus += i.type == kTweakSubmenu;
    EXPECT_EQ(menus, 2);
}

TEST_F(ReflectionMenus, StepsFollowTheirChoicesRangesAndMasks) {
    rtDispatchCommand(RDRCMD_REFLECTION_DEBUG_MENU, nullptr);
    // The members are pointers to the live variables. Writing through them sets the start value
    // that the next menu step works from.
    RtReflectionMenuVars& v = rtReflectionMenuVars();
    *v.blurFilter = 0;
    std::vector<int> seen;
    // The choices follow the order of their list and not their numeric order: 0 goes to 2, then 1,
    // then 3. The fourth step proves the wrap back to 0.
    for (int k = 0; k < 4; ++k) {
        step({"Planar Reflections"}, "Blur Filter", true);
        seen.push_back(*v.blurFilter);
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 1, 3, 0}));

    // A step changes the size by 128 and the range stops at both ends without wrapping: 512 gives
    // 640 or 384, while 1024 going up and 128 going down stay put.
    const struct {
        int32_t start;
        bool forward;
        int32_t want;
    } sizes[] = {{1024, true, 1024}, {128, false, 128}, {512, true, 640}, {512, false, 384}};
    for (const auto& c : sizes) {
        *v.textureSize = c.start;
        step({"Planar Reflections"}, "Texture size", c.forward);
        EXPECT_EQ(*v.textureSize, c.want) << c.start << (c.forward ? " up" : " down");
    }

    *v.staticGenFlags = 0x1 | 0x80;
    // The item toggles bit 0x4 and must keep its neighbours: 0x81 becomes 0x85. A second step in
    // the same direction clears the bit again, giving 0x81.
    step({"Cubemap", "Static Generation Options"}, "Save Faces On Gen", true);
    EXPECT_EQ(*v.staticGenFlags, 0x1 | 0x80 | 0x4);
    step({"Cubemap", "Static Generation Options"}, "Save Faces On Gen", true);
    EXPECT_EQ(*v.staticGenFlags, 0x1 | 0x80);

    // "Render single face" runs from every face each frame (-1) through the six faces.
    *v.forceCubeFace = 6;
    // Unlike the texture size, this range wraps: a forward step from 6 lands on -1, and the one
    // after it on 0.
    step({"Cubemap"}, "Render single face", true);
    EXPECT_EQ(*v.forceCubeFace, -1);
    step({"Cubemap"}, "Render single face", true);
    EXPECT_EQ(*v.forceCubeFace, 0);
}

TEST_F(ReflectionMenus, TheDrawsTakeTheMenuVariablesOverAtTheNextLightingCommand) {
    RtReflectionMenuVars& v = rtReflectionMenuVars();
    // These locals replace the storage behind some menu variables, whereas buildingFresnel and
    // distortMix are written in the storage they already have. The refresh has to follow the
    // pointers in both cases.
    float bias = 0.25f, scale = 2.0f, power = 4.0f;
    int32_t override_ = 1, shadowvol = 2, clip = 1;
    v.skinnedFresnel[0] = &bias;
    v.skinnedFresnel[1] = &scale;
    v.skinnedFresnel[2] = &power;
    v.reflectivityOverride = &override_;
    v.projectionClipMode = &clip;
    *v.buildingFresnel[2] = 3.0f;
    *v.distortMix = 0.5f;
    rtModelSettings() = RtModelSettings{};
    // The shadow volume setting arrives through a separate source structure and not through the
    // menu variables.
    rtModelSettingsSource().shadowvol = &shadowvol;
    // With both feature bits set, cube maps and bump maps must be reported as available. Clearing
    // both further down must turn both off.
    rtState().featuresEnabled = 0x4000 | 0x400;
    // The test calls the refresh directly, so no lighting command or GL table is involved.
    rtModelSettingsRefresh();
    const RtModelSettings& s = rtModelSettings();
    EXPECT_EQ(s.skinnedFresnel[0], 0.25f);
    EXPECT_EQ(s.skinnedFresnel[1], 2.0f);
    EXPECT_EQ(s.skinnedFresnel[2], 4.0f);
    EXPECT_EQ(s.buildingFresnel[2], 3.0f);
    EXPECT_EQ(s.reflectivityOverride, 1);
    EXPECT_EQ(s.shadowVolumes, 2);
    EXPECT_TRUE(s.cubemapsAvailable);
    EXPECT_TRUE(s.bumpmaps);
    EXPECT_EQ(rtState().projectionClipMode, 1);
    EXPECT_EQ(rtPlanarReflectionSettings().distortMix, 0.5f);
    // A change shows at the next refresh; features off turn the cube maps and bump maps off.
    bias = 0.5f;
    rtState().featuresEnabled = 0;
    rtModelSettingsRefresh();
    EXPECT_EQ(rtModelSettings().skinnedFresnel[0], 0.5f);
    EXPECT_FALSE(rtModelSettings().cubemapsAvailable);
    EXPECT_FALSE(rtModelSettings().bumpmaps);
    // This fixture's TearDown resets only the menus, so the render state and the settings are
    // restored by hand. The source in particular still points at a local variable.
    rtModelSettingsSource() = RtModelSettingsSource{};
    rtModelSettings() = RtModelSettings{};
    rtState() = RtState{};
    rtPlanarReflectionSettings() = RtPlanarReflectionSettings{};
}

// ---- Cloth ----

// A 3 x 3 grid of particles with a render mesh of two strips, one of them a single index.
struct Cloth {
    // Nine particles take 27 floats for positions, 27 for normals and 18 for texture coordinates.
    // They start at zero so that a rebuild is visible as a change.
    std::vector<float> positions = std::vector<float>(27, 0), normals = std::vector<float>(27, 0),
                       texCoords = std::vector<float>(18, 0);
    // A strip needs three indices for its first triangle, so the one-index strip can draw nothing
    // and has to be skipped.
    std::vector<uint16_t> strip = {0, 3, 1, 4, 2, 5}, single = {7};
    RtClothStrip strips[2] = {{0, 6, nullptr}, {0, 1, nullptr}};
    RtClothMesh mesh{};
    std::vector<unsigned char> payload;
    // The mesh and the command store raw addresses of this object's own members. A Cloth must
    // therefore stay where it was built, because a copy would still refer to the original's
    // arrays.
    Cloth(uint32_t flags, uint32_t blend) {
        strips[0].indices = strip.data();
        strips[1].indices = single.data();
        mesh.stripCount = 2;
        mesh.strips = strips;
        // One zeroed byte buffer holds the command, sized for nine particles. Fields that are not
        // set below are therefore 0.
        payload.assign(rtClothCmdSize(9, false), 0);
        RtClothCmd* c = cmd();
        c->flags = flags;
        c->alpha = 1;
        c->blend = blend;
        c->view[0] = c->view[4] = c->view[8] = 1;
        // The grid points at the vectors above, so a rebuild writes where the test can look. The
        // final 2 is the level of detail.
        c->grid = {3, 3, 9, positions.data(), normals.data(), texCoords.data(), nullptr, nullptr, nullptr, &mesh, 2};
        // The command's positions run from 1 to 27 while the grid's are all 0. The last grid value
        // therefore reads 27 after a rebuild and 0 without one.
        for (int i = 0; i < 27; ++i) rtClothPositions(c)[i] = float(i + 1);
    }
    RtClothCmd* cmd() { return reinterpret_cast<RtClothCmd*>(payload.data()); }
};

// Kept at namespace scope because the hooks are captureless lambdas and have no other way to reach
// a counter.
int g_attachments = 0, g_particles = 0;

class ClothDraw : public RecordingGl {
protected:
    void SetUp() override {
        RecordingGl::SetUp();
        rtClothStats() = RtClothStats{};
        g_attachments = g_particles = 0;
        rtClothHooks().updateAttachments = [](void*) { ++g_attachments; };
        rtClothHooks().updateParticles = [](void*) { ++g_particles; };
    }
    void TearDown() override {
        // The hooks may still refer to objects of the finished test, such as its live count, so
        // they are emptied before the next one.
        rtClothHooks() = RtClothHooks{};
        RecordingGl::TearDown();
    }
};

TEST_F(ClothDraw, OnlyZeroOrTheRebuildBitRebuildsTheMesh) {
    // A rebuild happens when the flags are 0 or contain 0x10. So 0x14 rebuilds although 0x4 is set
    // too, while 0x4 or 0x1 alone draws the mesh as it stands.
    const struct {
        uint32_t flags;
        bool rebuild;
    } cases[] = {{0, true}, {0x10, true}, {0x14, true}, {0x4, false}, {0x1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        Cloth cloth(c.flags, blendModeMake(kBlendModeColorBlendDual, 0));
        rtClothStats() = RtClothStats{};
        g_attachments = g_particles = 0;
        // The call count runs on over the cases, so the draws of this case are taken as a
        // difference.
        const uint64_t before = calls(kPlatGl_DrawElements);
        rtDispatchCommand(RDRCMD_DRAW_CLOTH, cloth.cmd());
        EXPECT_EQ(rtClothStats().rebuilds, c.rebuild ? 1 : 0);
        EXPECT_EQ(g_attachments + g_particles, c.rebuild ? 2 : 0);
        EXPECT_EQ(cloth.positions[26], c.rebuild ? 27.0f : 0.0f);
        EXPECT_EQ(cloth.mesh.vertexCount, c.rebuild ? 9 : 0);  // level 2: the particles alone
        // Two sides, the one-index strip skipped on each.
        EXPECT_EQ(rtClothStats().passes, 2);
        EXPECT_EQ(int(calls(kPlatGl_DrawElements) - before), 2);
    }
}

TEST_F(ClothDraw, TheDrawTypeFollowsTheModeAndTheVertexCountTheLevelOfDetail) {
    const struct {
        int mode, drawType;
    } modes[] = {{kBlendModeColorBlendDual, 4}, {kBlendModeBumpColorBlend, 11}, {kBlendModeMultiTexture, 13}};
    for (const auto& m : modes) {
        // Flag 0x4 leaves the mesh as it is. The draw type must follow from the blend mode alone,
        // without a rebuild.
        Cloth cloth(0x4, blendModeMake(m.mode, 0));
        rtDispatchCommand(RDRCMD_DRAW_CLOTH, cloth.cmd());
        EXPECT_EQ(rtClothStats().lastDrawType, m.drawType) << m.mode;
    }
    // 4 x 5 particles: the border ring below level 1, the quad centres up to level 1.
    EXPECT_EQ(rtClothVertexCount(4, 5, 20, 0), 20 + 28 + 27 + 16);
    // Level 0 comes to 91 vertices. Level 1 drops the 28 of the border ring and leaves 63, and
    // level 2 keeps only the 20 particles.
    EXPECT_EQ(rtClothVertexCount(4, 5, 20, 1), 20 + 27 + 16);
    EXPECT_EQ(rtClothVertexCount(4, 5, 20, 2), 20);
}

TEST_F(ClothDraw, FreeingAnObjectFreesItsDrawBlockThenTheObject) {
    static std::vector<std::string> order;
    static int live = 3;
    order.clear();
    // The hook records when the block is asked for and hands over heap memory. The test keeps no
    // pointer to it, so releasing it falls to the command.
    rtClothHooks().drawBlock = [](void*) -> void* {
        order.push_back("block");
        return std::malloc(16);
    };
    rtClothHooks().freeObject = [](void*) { order.push_back("object"); };
    rtClothHooks().liveObjects = &live;
    int object = 0;
    void* p = &object;
    rtDispatchCommand(RDRCMD_FREE_CLOTH, &p);
    EXPECT_EQ(order, (std::vector<std::string>{"block", "object"}));
    EXPECT_EQ(live, 2);
    // The payload is still a valid address, but the pointer stored there is null. Such a command
    // must leave the live count alone.
    void* none = nullptr;
    rtDispatchCommand(RDRCMD_FREE_CLOTH, &none);
    EXPECT_EQ(live, 2);
}

// ---- Water ----

class WaterDraw : public RecordingGl {
protected:
    void SetUp() override {
        RecordingGl::SetUp();
        // The mesh is a single triangle whose arrays belong to the fixture, so the raw pointers
        // stay valid for the whole test body.
        v_.positions = positions_.data();
        v_.normals = normals_.data();
        v_.texCoords0 = uv_.data();
        v_.tangents = tangents_.data();
        v_.triIndices = tris_.data();
        v_.texGroups = &group_;
        v_.texGroupCount = 1;
        v_.triCount = 1;
        v_.vertexCount = 3;
        // The record is laid over a zeroed byte block sized for a count of one. Resizing block_
        // would leave d_ dangling.
        d_ = reinterpret_cast<RtDrawRecord*>(block_.data());
        d_->vbo = &v_;
        d_->group = -1;
        d_->blend = blendModeMake(kBlendModeWater, 0);
        // These five values all differ, so a result taken from the wrong field shows up as a wrong
        // number.
        lb_.waterFresnelBias = 0.1f;
        lb_.waterFresnelScale = 0.2f;
        lb_.waterFresnelPower = 0.3f;
        lb_.waterReflectionSkewScale = 0.4f;
        lb_.waterReflectionStrength = 0.5f;
        lb_.waterReflectionNightFactor = 1;
        lb_.texBlack = 77;
        RtState& st = rtState();
        // Two colour grabs and one depth grab. In frame 3 the colour index is 3 % 2 = 1, which
        // selects texture 12, and the depth index is 3 % 1 = 0, which selects 21.
        st.grabRecord.colorCount = 2;
        st.grabRecord.color[0] = 11;
        st.grabRecord.color[1] = 12;
        st.grabRecord.depthCount = 1;
        st.grabRecord.depth[0] = 21;
        st.grabRecord.textureWidth = 256;
        st.grabRecord.textureHeight = 128;
        // The copy size differs from the texture size on both axes, so a refraction transform of
        // 1/512 and 1/64 can only have come from the copy.
        st.grabRecord.copyWidth = 512;
        st.grabRecord.copyHeight = 64;
        st.frameNumber = 3;
        // The setting holds the address of a fixture member, which lets a test change the level
        // between draws.
        rtWaterSettings().useWater = &useWater_;
    }
    void TearDown() override {
        rtWaterSettings() = RtWaterSettings{};
        RecordingGl::TearDown();
    }
    void draw() {
        // The lighting block is submitted before each draw, so edits made to lb_ since the
        // previous one take effect.
        rtSetLightingCmd(&lb_);
        rtDrawModel(d_);
    }

    std::vector<float> positions_ = std::vector<float>(9, 0), normals_ = std::vector<float>(9, 0),
                       uv_ = std::vector<float>(6, 0), tangents_ = std::vector<float>(12, 0);
    std::vector<uint32_t> tris_ = {0, 1, 2};
    VboTexGroup group_{0, 1};
    VBO v_{};
    std::vector<unsigned char> block_ = std::vector<unsigned char>(rtDrawRecordSize(1), 0);
    RtDrawRecord* d_ = nullptr;
    RtLightingBlock lb_{};
    int32_t useWater_ = 3;
};

TEST_F(WaterDraw, TheReflectionValuesComeFromTheModelUnlessOverriddenAndTheGrabsRingByFrame) {
    RtDrawRecord* d = d_;
    RtLightingBlock& lb = lb_;
    int32_t& useWater = useWater_;
    // The first value is scaled by a hundredth on its way to the shader: 60 arrives as a skew of
    // 0.6. The third, 0.7, arrives unchanged as the Fresnel bias.
    static RtWaterInfo info{60, 80, 0.7f, 0.8f, 0.9f};
    static const RtWaterInfo* given = nullptr;
    int32_t override_ = 0;
    rtWaterSettings().reflectivityOverride = &override_;
    rtWaterSettings().waterInfo = [](const void*) { return given; };

    const struct {
        const RtWaterInfo* info;
        int32_t override_;
        int32_t lightingOverride;
        int32_t useWater;
        float fresnel0, skew;
    } cases[] = {
        {nullptr, 0, 0, 3, 0.1f, 0.4f},  // no water info: the lighting block's
        {&info, 0, 0, 3, 0.7f, 0.6f},    // the model's own
        {&info, 1, 1, 3, 0.1f, 0.4f},    // both overrides: the lighting block's
        {&info, 0, 0, 2, 0.0f, 0.0f},    // below "useWater" 3 everything is 0
    };
    for (const auto& c : cases) {
        given = c.info;
        override_ = c.override_;
        useWater = c.useWater;
        lb.waterReflectionOverride = c.lightingOverride;
        rtSetLightingCmd(&lb);
        rtDrawModel(d);
        const RtWaterSeen& w = rtWaterSeen();
        EXPECT_NEAR(w.fresnel[0], c.fresnel0, 1e-6f) << c.override_ << c.useWater;
        EXPECT_NEAR(w.reflection[0], c.skew, 1e-6f) << c.override_ << c.useWater;
        EXPECT_EQ(w.unit5, 12u);  // frame 3 of a ring of two
        EXPECT_EQ(w.unit6, 21u);
        EXPECT_EQ(w.unit3, 77u);  // no reflection target: black
    }
    // Confirms that the values above were produced by the water path, which the blend mode in the
    // draw record selects.
    EXPECT_EQ(rtModelStats().lastPath, kRtPathWater);
}

TEST_F(WaterDraw, AReflectionViewLightsWithTheFixedLightTurnedByTheCameraAndTintScalesTheColours) {
    // The camera turned 90 degrees about z: world x ends up along view y.
    const float view[12] = {0, -1, 0, 1, 0, 0, 0, 0, 1, 5, 6, 7};
    // The last three floats, 5, 6 and 7, are a translation. The expected directions show no trace
    // of them, as a direction is turned but not moved.
    std::memcpy(lb_.viewMatrix, view, sizeof view);
    const float sun[4] = {0, 0, -1, 0};
    std::memcpy(lb_.lightDirectionView, sun, sizeof sun);
    const float own[4] = {0.6f, 0, 0.8f, 0};
    std::memcpy(d_->lightDir, own, sizeof own);
    // This is 1 / sqrt(2). With x turned to y and y to -x, a light along (k, k, 0) comes out as
    // (-k, k, 0), still of unit length.
    const float k = 0.7071068f;
    const struct {
        int viewType;
        bool ownLight;
        float light[3];
    } cases[] = {
        {1, false, {0, 0, -1}},       // the main view: the sun
        {kRtPassReflection, false, {-k, k, 0}},  // a reflection: the fixed light, turned
        {kRtPassReflection, true, {0.6f, 0, 0.8f}},  // the model's own light comes first
    };
    for (const auto& c : cases) {
        lb_.viewType = c.viewType;
        // The record holds its own light direction in all three cases. Only the flag decides
        // whether it counts.
        d_->flags = c.ownLight ? kRtDrawOwnLight : 0;
        draw();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(rtWaterSeen().light[i], c.light[i], 1e-6f) << c.viewType << c.ownLight;
    }

    const float ambient[4] = {0.5f, 0.5f, 0.5f, 1}, diffuse[4] = {1, 1, 1, 1};
    std::memcpy(d_->ambient, ambient, sizeof ambient);
    std::memcpy(d_->diffuse, diffuse, sizeof diffuse);
    // A tint byte is divided by 255, so 51 means 0.2: ambient 0.5 becomes 0.1 and diffuse 1
    // becomes 0.2. A byte of 0 removes the channel entirely.
    const uint8_t tint[4] = {255, 51, 0, 255};
    std::memcpy(d_->tint1, tint, sizeof tint);
    d_->flags = 0;
    draw();
    EXPECT_FLOAT_EQ(rtWaterSeen().diffuse[1], 1.0f);  // no tint flag: untouched
    d_->flags = kRtDrawDefaultColors;
    draw();
    const RtWaterSeen& w = rtWaterSeen();
    EXPECT_FLOAT_EQ(w.ambient[0], 0.5f);
    EXPECT_NEAR(w.ambient[1], 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(w.ambient[2], 0.0f);
    EXPECT_NEAR(w.diffuse[1], 0.2f, 1e-6f);
    EXPECT_FLOAT_EQ(w.diffuse[3], 1.0f);  // alpha is not tinted
}

TEST_F(WaterDraw, TheRefractionTransformAndTheReflectionStrengthFollowTheModelsFlags) {
    static uint32_t flags = 0;
    rtWaterSettings().waterFlags = [](const void*) { return flags; };
    // The two bits act independently: one controls the refraction transform, the other lets the
    // strength of 0.5 through instead of 0.
    const struct {
        uint32_t flags;
        bool refracts;
        float strength;
    } cases[] = {
        {0, false, 0},
        {kRtWaterRefraction, true, 0},
        {kRtWaterReflectionStrength, false, 0.5f},
        {kRtWaterRefraction | kRtWaterReflectionStrength, true, 0.5f},
    };
    for (const auto& c : cases) {
        flags = c.flags;
        draw();
        const RtWaterSeen& w = rtWaterSeen();
        EXPECT_EQ(w.refractionTransformSet, c.refracts) << c.flags;
        EXPECT_NEAR(w.reflection[1], c.strength, 1e-6f) << c.flags;
        EXPECT_NEAR(w.reflection[0], 0.4f, 1e-6f) << c.flags;  // the skew stays
    }
    EXPECT_FLOAT_EQ(rtWaterSeen().refractionTransform[0], 1.0f / 512);
    EXPECT_FLOAT_EQ(rtWaterSeen().refractionTransform[1], 1.0f / 64);

    // Without a flags reader the water refracts and reflects as before.
    rtWaterSettings().waterFlags = nullptr;
    draw();
    // A missing reader has to give the same result as the row with both bits set.
    EXPECT_TRUE(rtWaterSeen().refractionTransformSet);
    EXPECT_NEAR(rtWaterSeen().reflection[1], 0.5f, 1e-6f);
}

}  // namespace
