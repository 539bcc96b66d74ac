// A pond in a loaded map: the frame's world walk finds a visible water surface, and the frame's
// water passes clip at its plane (without water in view they do not run); the pond's mirror
// faces reach the render tree as the planes a planar reflection may choose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../graphics/queuerecorder.h"
#include "anim/enttype.h"
#include "anim/geo.h"
#include "anim/model.h"
#include "anim/trick.h"
#include "anim/trickload.h"
#include "app/services.h"
#include "file/file.h"
#include "graphics/camera.h"
#include "graphics/debugtext.h"
#include "graphics/debugview.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "net/packet.h"
#include "net/pktfield.h"
#include "renderthread/rdrcmd.h"
#include "program.h"
#include "samplefigure.h"
#include "savedview.h"
#include "renderer/rdrfeatures.h"
#include "renderer/reflectionviews.h"
#include "renderer/cubemapviews.h"
#include "renderthread/rtcloth.h"
#include "renderthread/rtframe.h"
#include "renderthread/rtreflmenu.h"
#include "renderthread/rtmodel.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtshadow.h"
#include "renderer/texbind.h"
#include "renderer/texlib.h"
#include "renderer/modelsetup.h"
#include "renderer/rtreeview.h"
#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/mainloop.h"
#include "devtools/entdebugtext.h"
#include "entity/entappear.h"
#include "entity/entgfx.h"
#include "entity/enttargetsvc.h"
#include "support/world/geowriter.h"
#include "../scenegen/scenedesc.h"
#include "world/group.h"
#include "world/objlib.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"

namespace {

using namespace clienttest;

constexpr float kPondY = -1;
constexpr float kHalf = 20;
constexpr const char* kMap = "maps/Veraviri/pond.txt";
constexpr const char* kGeo = "object_library/Veraviri/pond.geo";

// The pond: one level quad facing up.
void writePond(vtrtest::TempDir& game) {
    vtrtest::GeoModelDesc m;
    m.name = "Veraviri_pond";
    const float h = kHalf, y = kPondY;
    m.verts = {-h, y, -h, -h, y, h, h, y, h, h, y, -h};
    m.tris = {0, 1, 2, 0, 2, 3};
    m.texRuns = {{0, 2}};
    m.min = {-h, y, -h};
    m.max = {h, y, h};
    m.radius = h * std::sqrt(2.0f);
    // A mirror standing on the far bank, facing the near one.
    m.reflectionQuads = {h, 0, -h, -h, 0, -h, -h, 8, -h, h, 8, -h};
    vtrtest::GeoFileDesc geo;
    geo.texNames = {"Veraviri_water"};
    geo.models.push_back(m);
    game.write(std::string("data/") + kGeo, vtrtest::geoWriteFile(geo));
    const char* defs = "Def Veraviri_pond\n\tObj Veraviri/Veraviri_pond\nEnd\n\n";
    game.write("data/object_library/Veraviri/pond.rootnames", defs);
    game.write("data/object_library/Veraviri/pond.txt", std::string("Version 2\n") + defs);
    game.write(std::string("data/") + kMap, "Version 2\nDef grpPond\n\tGroup Veraviri_pond\n\tEnd\nEnd\n\n");
    // The pond's own reflection values, in percent; its material reflects the dynamic cube map.
    game.write("data/tricks/Veraviri.txt",
               "Trick Veraviri_pond\n\tWaterReflectionSkew 45\n\tWaterReflectionStrength 80\nEnd\n"
               "Texture Veraviri_water\n\tMultiply1 Veraviri_water\n\tCubeMap %dynamic%\n\tMultiply1Reflect 0.5\n"
               "\tFallback\n\t\tUseFallback 1\n\t\tBase Veraviri_water_plain\n\t\tBlendType ColorBlendDual\n\tEnd\nEnd\n");
    const uint8_t a[4] = {40, 90, 160, 255}, b[4] = {60, 120, 200, 255};
    const textest::Bytes water = scene::checkerTexture("Veraviri/Veraviri_water", a, b);
    game.write("data/texture_library/Veraviri/Veraviri_water.texture", std::string(water.begin(), water.end()));
    // The material's cheaper form, for views that draw the world simplified.
    const textest::Bytes plain = scene::checkerTexture("Veraviri/Veraviri_water_plain", b, b);
    game.write("data/texture_library/Veraviri/Veraviri_water_plain.texture", std::string(plain.begin(), plain.end()));
    // The game data's stand-in face that a material naming the dynamic cube map is given.
    const textest::Bytes face = scene::checkerTexture("Veraviri/dummy_dynamic_cubemap_face0", a, b);
    game.write("data/texture_library/Veraviri/dummy_dynamic_cubemap_face0.texture", std::string(face.begin(), face.end()));
}

// The client reads its tricks from the bin alone: the bin as the data build makes it from the
// text files under "tricks".
void writeTrickBin(vtrtest::TempDir& game) {
    TrickLists lists{};
    ASSERT_TRUE(ParserLoadFiles(kTrickFolder, kTrickFileEnding, nullptr, 0, kTrickListsTable, &lists, nullptr,
                                nullptr, nullptr));
    trickLoadFixup(&lists);
    std::filesystem::create_directories(game.file("data/bin"));
    ASSERT_TRUE(ParserWriteBinaryFile(nullptr, ("/" + game.file("data/bin/tricks.bin")).c_str(), kTrickListsTable,
                                      &lists, nullptr, 0));
    StructClearFields(kTrickListsTable, &lists);
}

// SERVER_GROUPS of a full load of the pond's map, its root group at the origin.
void writeScene(Packet* p) {
    pktSendBitsPack(p, 1, 1);
    pktSendBitsPack(p, 1, 0);
    pktSendBits(p, 1, 1);  // full load
    pktSendBits(p, 2, 0);
    pktSendBitsPack(p, 1, 0);
    pktSendBitsPack(p, 1, 0);
    pktSendBitsPack(p, 1, 0);
    pktSendBitsAuto(p, 0);
    pktSendBitsPack(p, 3, 0);
    pktSendBits(p, 1, 0);  // no loading screens
    pktSendString(p, "");
    pktSendString(p, kMap);
    pktSendBits(p, 1, 0);
    pktSendBitsPack(p, 1, 2);  // the library, then the map
    pktSendBits(p, 1, 1);
    pktSendString(p, "object_library/Veraviri/pond.txt");
    pktSendBits(p, 32, 0);
    pktSendBits(p, 1, 0);
    pktSendBitsPack(p, 1, 0);
    pktSendBits(p, 1, 1);
    pktSendString(p, kMap);
    pktSendBits(p, 32, 0);
    pktSendBits(p, 1, 0);
    pktSendBitsPack(p, 1, 0);
    pktSendBitsPack(p, 1, 0);
    pktSendString(p, "grpPond");
    Mat4 m;
    identityMat4(m);
    pktSendMat4(p, m);
    pktSendBitsPack(p, 1, 0xffffffffu);
    pktSendBitsPack(p, 1, 0);
    pktSendBitsPack(p, 1, 0);
    pktSendBits(p, 32, 0);
    pktSendBits(p, 32, 0);
}

class WorldSurfaces : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        savedView_.save();
        savedFlags_ = gfx_state.flags;
        savedReflections_ = g_gameVars.reflectionEnable;
        savedFeatures_ = rdrFeaturesEnabled;
        savedZoDebug_ = g_gameVars.zoDebug;
        writePond(game);
        fileResetForTests();
        fileDataDirInit();
        // The tricks once a process, as the start-up loads them (the loaded models keep theirs).
        static bool tricksLoaded = false;
        if (!tricksLoaded) {
            writeTrickBin(game);
            svcAnimation().loadTricks();
            // The texture headers as the engine stage reads them, on a card with layered
            // materials and cube maps.
            const uint32_t enabled = rdrFeaturesEnabled, allowed = rdrFeaturesAllowed;
            rdrFeaturesEnabled |= kGfxFeatureMultitex;
            rdrFeaturesAllowed |= kGfxFeatureCubemap;
            svcTextures().loadHeaders();
            rdrFeaturesEnabled = enabled;
            rdrFeaturesAllowed = allowed;
            tricksLoaded = true;
        }
        UpdateObjectLibraryBin(true);
        objectLibraryResetForTests();
        svcWorld().loadLibraryIndex();
        server.sceneBody = &writeScene;
        beforeEntering();
        me = enterGame(server, {.accessLevel = kAccessLevelDeveloper});
    }
    void TearDown() override {
        g_gameVars.reflectionEnable = savedReflections_;
        rdrFeaturesEnabled = savedFeatures_;
        g_gameVars.zoDebug = savedZoDebug_;
        if (Model* pond = pondModel()) pond->flags &= ~kObjFancyWater;
        gfx_state.flags = savedFlags_;
        savedView_.restore();
        leave();
        groupResetWorld();
        objectLibraryResetForTests();
        fileResetForTests();
        Program::TearDown();
    }
    // What a test's player needs loaded before it enters the map.
    virtual void beforeEntering() {}
    static Model* pondModel() {
        GeoLoadData* gld = geoFindLoaded(kGeo);
        return gld ? const_cast<Model*>(geoFindModel(gld, "Veraviri_pond")) : nullptr;
    }
    // One graphics frame of the game, the camera standing `height` above the pond looking along
    // -z at the given pitch; the ids of the render commands it queued.
    static std::vector<int> drawFrame(float height, float pitch) {
        standCamera(height, pitch);
        static std::vector<int> ids;
        ids.clear();
        recordFrame([](int id, const unsigned char*, std::size_t) { ids.push_back(id); });
        return ids;
    }
    // The camera `height` above the pond by its near bank, looking along -z (turned by `pitch`
    // where one is given), for a frame of the game.
    static void standCamera(float height, std::optional<float> pitch = std::nullopt) {
        g_frame.gameState = kGameModePlay;
        identityMat4(cam_info.mat);
        if (pitch) pitchMat3(cam_info.mat, *pitch);
        cam_info.mat[3][1] = kPondY + height;
        cam_info.mat[3][2] = kHalf - 2;
        Mat4 inverse;
        gfxCameraToViewMat(cam_info.viewMat, cam_info.mat, inverse);
        gfxSetViewMat(cam_info.mat);
        gfxFrameCamera().fov = 60;
    }
    // One graphics frame (after the main loop's lighting step where asked), each render command
    // it queued handed to `take`.
    template <typename Take>
    static void recordFrame(Take take, bool lighting = false) {
        gfxtest::queueRecorderStart();
        if (lighting) svcTextures().updateLighting();
        svcGraphics().updateFrame();
        gfxtest::queueRecorderTake(take);
        gfxtest::queueRecorderStop();
        renderQueueFrameDone();
    }
    // The debug texts one frame queued for the screen, in the order they were printed.
    static std::vector<std::string> frameTexts() {
        static std::vector<std::string> texts;
        texts.clear();
        g_frame.gameState = kGameModePlay;
        recordFrame([](int id, const unsigned char* data, std::size_t size) {
            int32_t count = 0;
            if (id != RDRCMD_DRAW_TEXT_LIST || size < sizeof count) return;
            std::memcpy(&count, data, sizeof count);
            const std::size_t entries = sizeof count + std::size_t(count) * sizeof(DebugTextEntry);
            if (count < 0 || entries > size) return;
            const char* buffer = reinterpret_cast<const char*>(data) + entries;
            for (int32_t i = 0; i < count; ++i) {
                DebugTextEntry e;
                std::memcpy(&e, data + sizeof count + std::size_t(i) * sizeof e, sizeof e);
                if (e.textOffset >= 0 && std::size_t(e.textOffset) < size - entries) texts.emplace_back(buffer + e.textOffset);
            }
        });
        return texts;
    }
    maptest::MapServer server;
    Entity* me = nullptr;

private:
    SavedView savedView_;
    uint32_t savedFlags_ = 0;
    int savedReflections_ = 0;
    uint32_t savedFeatures_ = 0;
    int savedZoDebug_ = 0;
};

TEST_F(WorldSurfaces, AVisibleWaterSurfaceClipsTheFramesWaterPasses) {
    ASSERT_NE(me, nullptr);
    Model* pond = pondModel();
    ASSERT_NE(pond, nullptr) << "the pond's model is loaded";
    // The pond's material makes it water, as its trick would.
    pond->flags |= kObjFancyWater;

    struct Case {
        const char* what;
        float height, pitch;
        bool water;
    };
    const Case cases[] = {
        {"looking over the pond", 5, 0, true},
        {"looking up, the pond out of view", 5, -1.2f, false},
        {"again over it", 3, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drawFrame(c.height, c.pitch);
        EXPECT_EQ((gfx_state.flags & kGfxWaterThisFrame) != 0, c.water) << "the walk saw the water";
        EXPECT_EQ(gfx_state.waterPlane, c.water) << "the underwater pass ran, clipped at the surface";
        if (!c.water) continue;
        // Seen level from above, the surface lies `height` below the eye: in view space its plane
        // has the up normal and that distance.
        const float* plane = gfxFrameWaterPlane();
        EXPECT_NEAR(plane[0], 0, 1e-4);
        EXPECT_NEAR(plane[1], 1, 1e-4);
        EXPECT_NEAR(plane[2], 0, 1e-4);
        EXPECT_NEAR(plane[3], c.height, 1e-3);
    }

    // Without water in the world the passes never clip.
    pond->flags &= ~kObjFancyWater;
    drawFrame(5, 0);
    EXPECT_EQ(gfx_state.flags & kGfxWaterThisFrame, 0u);
    EXPECT_FALSE(gfx_state.waterPlane);
}

TEST_F(WorldSurfaces, TheModelsMirrorFacesAreOfferedToThePlanarReflections) {
    ASSERT_NE(me, nullptr);
    ASSERT_NE(pondModel(), nullptr);
    // A card with cube maps and the developer's building reflections on.
    rdrFeaturesEnabled |= kGfxFeatureCubemap;
    cmdParseDefault("reflectionEnable 2");
    ASSERT_EQ(g_gameVars.reflectionEnable, 2);
    rdrTreeView().reflectionScore = -3.4e38f;
    drawFrame(5, 0);
    const RdrTreeView& v = rdrTreeView();
    ASSERT_GT(v.reflectionScore, 0) << "the mirror was weighed";
    // The far bank's plane, z = -20, facing the camera.
    EXPECT_NEAR(std::fabs(v.reflectionPlane[2]), 1, 1e-4);
    EXPECT_NEAR(v.reflectionPlane[3] / v.reflectionPlane[2], kHalf, 1e-3);

    // Without reflections the mirror is not weighed.
    cmdParseDefault("reflectionEnable 0");
    rdrTreeView().reflectionScore = -3.4e38f;
    drawFrame(5, 0);
    EXPECT_LT(rdrTreeView().reflectionScore, 0);
}

// The developer's occlusion display: mode 2 lays the occlusion buffer over the screen as one
// sprite, which a display without it (mode 1) does not draw.
TEST_F(WorldSurfaces, TheOcclusionDisplayShowsTheBufferOverTheScreen) {
    ASSERT_NE(me, nullptr);
    drawFrame(5, 0);  // the pond offers itself as an occluder for the next frame
    auto quads = [](const std::vector<int>& ids) { return std::count(ids.begin(), ids.end(), int(RDRCMD_DRAW_TEXTURED_QUADS)); };
    cmdParseDefault("zo_debug 1");
    ASSERT_EQ(g_gameVars.zoDebug, 1);
    // The main loop's debug text step, then the frame.
    svcGraphics().frameDebugText();
    const auto without = quads(drawFrame(5, 0));
    cmdParseDefault("zo_debug 2");
    svcGraphics().frameDebugText();
    const auto with = quads(drawFrame(5, 0));
    EXPECT_EQ(with, without + 1) << "the buffer's sprite";
}

TEST_F(WorldSurfaces, TheDebugInfoSwitchShowsTheCameraReadoutToDevelopers) {
    ASSERT_NE(me, nullptr);
    const int savedInfo = g_debugInfo;
    const uint32_t savedAccess = me->accessLevel;
    struct Case {
        const char* what;
        const char* command;
        uint32_t access;
        bool shown;
    };
    const Case cases[] = {
        {"a developer with debug_info on", "debug_info 1", kAccessLevelDeveloper, true},
        {"debug_info off again", "debug_info 0", kAccessLevelDeveloper, false},
        {"on, but a player without access", "debug_info 1", 0, false},
    };
    char eyeHeight[16];
    std::snprintf(eyeHeight, sizeof eyeHeight, " % 3.1f ", double(kPondY + 5));
    entDebugTraceRuns(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        me->accessLevel = kAccessLevelDeveloper;
        cmdParseDefault(c.command);
        me->accessLevel = c.access;
        entDebugRunsReset();
        drawFrame(5, 0);
        std::string readout;
        for (int i = 0; i < entDebugRunCount(); ++i)
            if (std::strncmp(entDebugRunAt(i)->text, "CAM", 3) == 0) readout = entDebugRunAt(i)->text;
        EXPECT_EQ(!readout.empty(), c.shown) << readout;
        if (!c.shown) continue;
        EXPECT_NE(readout.find(eyeHeight), std::string::npos) << "the eye's height: " << readout;
        EXPECT_NE(readout.find("Y="), std::string::npos);
        EXPECT_NE(readout.find("R="), std::string::npos);
    }
    entDebugTraceRuns(false);
    entDebugRunsReset();
    me->accessLevel = savedAccess;
    g_debugInfo = savedInfo;
}

TEST_F(WorldSurfaces, TheOrthoCommandDrawsTheViewWithAnOrthographicProjection) {
    ASSERT_NE(me, nullptr);
    const int savedOrtho = g_gameVars.ortho;
    static std::vector<std::vector<float>> projections;
    auto frameProjections = [] {
        projections.clear();
        gfxtest::queueRecorderStart();
        g_frame.gameState = kGameModePlay;
        gfxFrameCamera().fov = 60;
        svcGraphics().updateFrame();
        gfxtest::queueRecorderTake([](int id, const unsigned char* data, std::size_t size) {
            if (id != int(RDRCMD_SET_PROJECTION) || size != 16 * sizeof(float)) return;
            std::vector<float> m(16);
            std::memcpy(m.data(), data, size);
            projections.push_back(m);
        });
        gfxtest::queueRecorderStop();
        renderQueueFrameDone();
        return projections;
    };
    // The last column of a GL projection: (0, 0, -1, 0) in perspective, (.., .., .., 1) orthographic.
    auto orthographic = [](const std::vector<float>& m) { return m[11] == 0 && m[15] == 1; };
    cmdParseDefault("ortho 1");
    ASSERT_EQ(g_gameVars.ortho, 1) << "a developer's command";
    const auto inOrtho = frameProjections();
    ASSERT_FALSE(inOrtho.empty());
    EXPECT_TRUE(std::all_of(inOrtho.begin(), inOrtho.end(), orthographic));
    cmdParseDefault("ortho 0");
    const auto back = frameProjections();
    ASSERT_FALSE(back.empty());
    EXPECT_FALSE(orthographic(back.front())) << "the perspective again";
    g_gameVars.ortho = savedOrtho;
}

TEST_F(WorldSurfaces, DebugCollisionDrawsEveryEntitysCapsuleInTheMainView) {
    ASSERT_NE(me, nullptr);
    const int saved = g_gameVars.debugcollision;
    auto lines = [](const std::vector<int>& ids) { return std::count(ids.begin(), ids.end(), int(RDRCMD_DRAW_LINE_3D)); };
    // Two end rings, four sides and the axis.
    constexpr long kPerCapsule = 2 * kCollisionRingSegments + 4 + 1;
    cmdParseDefault("debugcollision 0");
    const long off = lines(drawFrame(5, 0));
    cmdParseDefault("debugcollision 1");
    ASSERT_EQ(g_gameVars.debugcollision, 1) << "a developer's command";
    const long alone = lines(drawFrame(5, 0)) - off;
    EXPECT_EQ(alone, kPerCapsule) << "the own player's capsule";
    Entity* other = makePlayerEntity();
    ASSERT_NE(other, nullptr);
    other->mat[3][0] = 3;
    other->mat[3][1] = kPondY;
    EXPECT_EQ(lines(drawFrame(5, 0)) - off, 2 * kPerCapsule) << "another entity's too";
    cmdParseDefault("debugcollision 0");
    EXPECT_EQ(lines(drawFrame(5, 0)), off) << "off again";
    entFree(other);
    g_gameVars.debugcollision = saved;
}

}  // namespace

// The mirror weighed in one frame is reflected from the next: the frame sets up the building
// reflection's view with the mirrored camera and, once it was drawn, tells the render thread its
// plane in view space. Switched off, the reflection ends.
TEST_F(WorldSurfaces, AMirrorInViewIsReflectedFromTheNextFrame) {
    ASSERT_NE(me, nullptr);
    rdrFeaturesEnabled |= kGfxFeatureCubemap;
    cmdParseDefault("reflectionEnable 2");
    // One frame from the near bank; the reflection blocks it queued.
    auto frame = [] {
        static std::vector<RtReflectionParams> blocks;
        blocks.clear();
        standCamera(5);
        recordFrame([](int id, const unsigned char* data, std::size_t size) {
            if (id != int(RDRCMD_SET_REFLECTION_PARAMS) || size < sizeof(RtReflectionParams)) return;
            RtReflectionParams p;
            std::memcpy(&p, data, sizeof p);
            blocks.push_back(p);
        });
        return blocks;
    };
    frame();  // the mirror is weighed
    frame();  // the reflection is chosen and its view drawn
    EXPECT_TRUE(reflectionState().buildingActive);
    EXPECT_TRUE(reflectionState().building.inList) << "the building reflection's view is in the frame's list";
    EXPECT_NE(rdrFrameInputs().viewFlags & kRdrViewBuildingReflection, 0u);
    // The far bank's plane, z = -20.
    EXPECT_NEAR(std::fabs(reflectionState().buildingPlane[2]), 1, 1e-4);
    EXPECT_NEAR(reflectionState().buildingPlane[3] / reflectionState().buildingPlane[2], kHalf, 1e-3);
    const auto seen = frame();
    ASSERT_EQ(seen.size(), 1u) << "the frame after tells the render thread the plane";
    EXPECT_EQ(seen[0].buildingActive, 1);
    EXPECT_EQ(seen[0].waterActive, 0);
    // In view space the mirror stands kHalf - 2 + kHalf ahead of the eye, which looks along -z.
    const float* n = seen[0].buildingPlane;
    EXPECT_NEAR(std::fabs(n[2]), 1, 1e-4);
    EXPECT_NEAR(std::fabs(n[3]), 2 * kHalf - 2, 1e-3);

    cmdParseDefault("reflectionEnable 0");
    frame();
    EXPECT_FALSE(reflectionState().buildingActive);
    EXPECT_FALSE(reflectionState().building.inList);
}

// A water model draws with its own reflection values: the frame's draw hands the render thread
// the pond's model, and the water path's reader answers the pond trick's skew and strength.
TEST_F(WorldSurfaces, TheWaterDrawTakesThePondsOwnReflectionValues) {
    ASSERT_NE(me, nullptr);
    Model* pond = pondModel();
    ASSERT_NE(pond, nullptr);
    ASSERT_NE(pond->trick, nullptr) << "the pond's trick was found";
    static std::vector<const void*> models;
    models.clear();
    standCamera(5);
    recordFrame([](int id, const unsigned char* data, std::size_t size) {
        if ((id != int(RDRCMD_DRAW_MODEL) && id != int(RDRCMD_DRAW_MODEL_ALPHA)) || size < sizeof(RtDrawRecord)) return;
        RtDrawRecord d;
        std::memcpy(static_cast<void*>(&d), data, sizeof d);
        models.push_back(d.model);
    });
    ASSERT_NE(std::find(models.begin(), models.end(), static_cast<const void*>(pond)), models.end())
        << "the frame drew the pond";
    ASSERT_NE(rtWaterSettings().waterInfo, nullptr) << "installed at start-up";
    const RtWaterInfo* info = rtWaterSettings().waterInfo(pond);
    ASSERT_NE(info, nullptr);
    EXPECT_FLOAT_EQ(info->reflectionSkewScale, 45);
    EXPECT_FLOAT_EQ(info->reflectionStrength, 80);
    EXPECT_EQ(info->fresnelBias, -1) << "no Fresnel values of its own";
    EXPECT_EQ(rtWaterSettings().waterInfo(nullptr), nullptr);
}

// A reflective material: the frame's draw binds the scene's cube map on its cube-map layer and,
// in a view that draws cube maps, tells the render thread which matrix the lookups use (once a
// frame); without cube maps in the view that command is not sent.
TEST_F(WorldSurfaces, AReflectiveMaterialDrawsWithTheScenesCubeMap) {
    ASSERT_NE(me, nullptr);
    Model* pond = pondModel();
    ASSERT_NE(pond, nullptr);
    ASSERT_NE(pond->render, nullptr);
    const int savedUse = g_gameVars.useCubemap;
    rdrFeaturesEnabled |= kGfxFeatureCubemap;
    static std::vector<int> ids;
    static std::vector<RtDrawRecord> draws;
    static std::vector<RtTexEntry> entries;  // each draw's first entry
    auto frame = [] {
        ids.clear();
        draws.clear();
        entries.clear();
        standCamera(5, 0.4f);
        recordFrame([](int id, const unsigned char* data, std::size_t size) {
            ids.push_back(id);
            if ((id != int(RDRCMD_DRAW_MODEL) && id != int(RDRCMD_DRAW_MODEL_ALPHA)) || size < sizeof(RtDrawRecord)) return;
            RtDrawRecord d;
            std::memcpy(static_cast<void*>(&d), data, sizeof d);
            draws.push_back(d);
            RtTexEntry e{};
            if (d.texEntryCount >= 1 && size >= rtDrawRecordSize(1))
                std::memcpy(static_cast<void*>(&e), data + sizeof(RtDrawRecord), sizeof e);
            entries.push_back(e);
        });
    };
    auto matrixCommands = [] {
        return std::count(ids.begin(), ids.end(), int(RDRCMD_CUBEMAP_USE_VIEW_MATRIX)) +
               std::count(ids.begin(), ids.end(), int(RDRCMD_CUBEMAP_USE_FIXED_MATRIX));
    };
    // The dynamic cube map at its lowest quality, as the graphics options choose it.
    const CubemapSettings savedCube = cubemapSettings();
    cubemapSettings().mode = 1;
    cmdParseDefault("useCubemap 1");
    frame();
    ASSERT_TRUE(cubemapState().initialised) << "the frame made the six faces";
    const PBuffer* target = &cubemapState().faces[0].face.target;
    const uint32_t cube = target->colorTextures[target->currentCopy % kPbMaxCopies];
    const RtDrawRecord* drawn = nullptr;
    const RtTexEntry* entry = nullptr;
    for (std::size_t i = 0; i < draws.size(); ++i)
        if (draws[i].model == pond) drawn = &draws[i], entry = &entries[i];
    ASSERT_NE(drawn, nullptr) << "the frame drew the pond";
    EXPECT_NE(drawn->blend & kBlendFlagCube, 0u);
    EXPECT_EQ(entry->layers[kLayerCubeMap], cube) << "the cube-map layer names the faces' shared target";
    EXPECT_GT(drawn->reflectAmount, 0) << "near the eye the reflection is not faded out";
    EXPECT_EQ(matrixCommands(), 1) << "once in the frame";

    cmdParseDefault("useCubemap 0");
    frame();
    EXPECT_EQ(matrixCommands(), 0) << "no cube maps in the view";
    cubemapSettings() = savedCube;
    frame();  // the faces go with the mode
    EXPECT_FALSE(cubemapState().initialised);
    g_gameVars.useCubemap = savedUse;
}

// The materials a frame's views draw the world with: the main view the pond's full layered
// material, the dynamic cube map's faces its cheaper fallback form, except at the highest cube-map
// quality or while the cube-map menu asks for a static capture; the developers'
// "force_fallback_material" gives the main view the fallback too.
TEST_F(WorldSurfaces, SecondaryViewsDrawTheWorldWithItsFallbackMaterial) {
    ASSERT_NE(me, nullptr);
    Model* pond = pondModel();
    ASSERT_NE(pond, nullptr);
    const int savedUse = g_gameVars.useCubemap, savedForce = g_gameVars.forceFallbackMaterial;
    const int savedFace = g_gameVars.forceCubeFace;
    const CubemapSettings savedCube = cubemapSettings();
    rdrFeaturesEnabled |= kGfxFeatureCubemap;
    struct Draw {
        int viewWidth;  // of the view the draw was queued in
        RtDrawRecord record;
    };
    static std::vector<Draw> draws;
    static int width;
    auto frame = [] {
        draws.clear();
        width = 0;
        standCamera(5, 0.4f);
        recordFrame([](int id, const unsigned char* data, std::size_t size) {
            if (id == int(RDRCMD_SET_VIEWPORT) && size >= sizeof(RtViewportCmd)) {
                RtViewportCmd c;
                std::memcpy(&c, data, sizeof c);
                width = c.width;
                return;
            }
            if ((id != int(RDRCMD_DRAW_MODEL) && id != int(RDRCMD_DRAW_MODEL_ALPHA)) || size < sizeof(RtDrawRecord)) return;
            Draw d{width, {}};
            std::memcpy(static_cast<void*>(&d.record), data, sizeof d.record);
            if (d.record.model == pondModel()) draws.push_back(d);
        });
    };
    // The dynamic cube map with every face drawn each frame, so that the faces below see the pond.
    cubemapSettings().mode = 1;
    cmdParseDefault("useCubemap 1");
    cmdParseDefault("forceCubeFace -1");
    const int faceWidth = cubemapSettings().size;
    struct Case {
        const char* what;
        int cubeMode;
        int staticCapture;  // the menu's "Generate Static Now"
        const char* force;
        bool mainFallback, faceFallback;
    };
    const Case cases[] = {
        {"low quality faces", 1, 0, "force_fallback_material 0", false, true},
        {"the debug quality", 5, 0, "force_fallback_material 0", false, false},
        {"a static capture asked for", 1, 1, "force_fallback_material 0", false, false},
        {"the developer forces the fallback", 1, 0, "force_fallback_material 1", true, true},
        {"and lets it go", 1, 0, "force_fallback_material 0", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cubemapSettings().mode = c.cubeMode;
        *rtReflectionMenuVars().staticGenFlags = c.staticCapture;
        cmdParseDefault(c.force);
        frame();
        ASSERT_TRUE(cubemapState().initialised);
        int mains = 0, faces = 0;
        for (const Draw& d : draws) {
            const bool face = d.viewWidth == faceWidth;
            ++(face ? faces : mains);
            const bool fallback = face ? c.faceFallback : c.mainFallback;
            SCOPED_TRACE(face ? "a cube-map face" : "the main view");
            // The fallback form is the material's own copy, drawn with the fallback's blend.
            EXPECT_EQ((d.record.flags & kRtDrawTrickOption) != 0, fallback);
            EXPECT_EQ(int(d.record.blend & 0xFFFF), fallback ? int(kBlendModeColorBlendDual) : int(kBlendModeMultiTexture));
        }
        EXPECT_GT(mains, 0) << "the main view drew the pond";
        EXPECT_GT(faces, 0) << "a face drew the pond";
    }
    *rtReflectionMenuVars().staticGenFlags = 0;
    g_gameVars.forceFallbackMaterial = savedForce;
    g_gameVars.forceCubeFace = savedFace;
    g_gameVars.useCubemap = savedUse;
    cubemapSettings() = savedCube;
    frame();  // the faces go with the mode
}

// With shadow maps chosen, the frame's draws of the world look up the sun's shadow maps (the
// blend word's shadow bit selects the programs that do); with stencil shadows or none they do not.
TEST_F(WorldSurfaces, ShadowMapsChosenTheWorldsDrawsLookThemUp) {
    ASSERT_NE(me, nullptr);
    Model* pond = pondModel();
    ASSERT_NE(pond, nullptr);
    const int savedMode = g_gameVars.shadowMode;
    const uint32_t savedAllowed = rdrFeaturesAllowed;
    rdrFeaturesAllowed |= kGfxFeatureShadowmap;
    struct Case {
        const char* command;
        bool lookedUp;
    };
    const Case cases[] = {{"shadowMode 3", true}, {"shadowMode 1", false}, {"shadowMode 2", true}, {"shadowMode 0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        cmdParseDefault(c.command);
        static std::vector<RtDrawRecord> draws;
        draws.clear();
        standCamera(5);
        recordFrame([](int id, const unsigned char* data, std::size_t size) {
            if ((id != int(RDRCMD_DRAW_MODEL) && id != int(RDRCMD_DRAW_MODEL_ALPHA)) || size < sizeof(RtDrawRecord)) return;
            RtDrawRecord d;
            std::memcpy(static_cast<void*>(&d), data, sizeof d);
            draws.push_back(d);
        }, true);  // the main loop's lighting step, then the frame
        const RtDrawRecord* drawn = nullptr;
        for (const RtDrawRecord& d : draws)
            if (d.model == pond) drawn = &d;
        ASSERT_NE(drawn, nullptr) << "the frame drew the pond";
        EXPECT_EQ((drawn->blend & kBlendFlagShadow) != 0, c.lookedUp);
    }
    rdrFeaturesAllowed = savedAllowed;
    g_gameVars.shadowMode = savedMode;
}

// A single-layer material is lit per pixel as the shadow settings ask, each frame: shadowed
// models with the default ("Upgrade Shadowed Per Pixel"), every model with "Upgrade Always Per
// Pixel", none with both off. The pond's material is made a plain Multiply for this.
TEST_F(WorldSurfaces, TheShadowSettingsUpgradeTheWorldToPerPixelLighting) {
    ASSERT_NE(me, nullptr);
    Model* pond = pondModel();
    ASSERT_NE(pond, nullptr);
    ASSERT_TRUE(modelGroupBinds(pond) && modelGroupBinds(pond)[0]);
    TexBind* bind = modelGroupBinds(pond)[0];
    const uint32_t savedBlend = bind->blend;
    bind->blend = blendModeMake(kBlendModeMultiply, 0);
    const int savedMode = g_gameVars.shadowMode;
    const uint32_t savedAllowed = rdrFeaturesAllowed;
    const uint32_t savedFlags = shadowMapSettings().flags;
    rdrFeaturesAllowed |= kGfxFeatureShadowmap;
    constexpr uint32_t kShadowed = 1u << 18, kAlways = 1u << 19;
    const struct {
        const char* command;
        uint32_t flags;
        bool perPixel;
    } cases[] = {{"shadowMode 2", kShadowDefaultFlags, true},          {"shadowMode 1", kShadowDefaultFlags, false},
                 {"shadowMode 2", kShadowDefaultFlags & ~kShadowed, false}, {"shadowMode 1", kAlways, true},
                 {"shadowMode 0", kShadowDefaultFlags | kAlways, true}};
    for (const auto& c : cases) {
        const char* command = c.command;
        const bool perPixel = c.perPixel;
        SCOPED_TRACE(std::string(command) + " flags " + std::to_string(c.flags));
        // As the render thread's shadow defaults and its "ShadowMap" menu leave them.
        shadowMapSettings().flags = c.flags;
        cmdParseDefault(command);
        static std::vector<uint32_t> words;
        words.clear();
        standCamera(5);
        static const Model* drawnModel;
        drawnModel = pond;
        recordFrame([](int id, const unsigned char* data, std::size_t size) {
            if ((id != int(RDRCMD_DRAW_MODEL) && id != int(RDRCMD_DRAW_MODEL_ALPHA)) || size < sizeof(RtDrawRecord)) return;
            RtDrawRecord d;
            std::memcpy(static_cast<void*>(&d), data, sizeof d);
            if (d.model == drawnModel) words.push_back(d.blend);
        }, true);
        ASSERT_FALSE(words.empty()) << "the frame drew the pond";
        EXPECT_EQ(blendModeOf(words[0]), uint32_t(kBlendModeMultiply));
        EXPECT_EQ((words[0] & kBlendFlagHq) != 0, perPixel) << std::hex << words[0];
    }
    bind->blend = savedBlend;
    shadowMapSettings().flags = savedFlags;
    rdrFeaturesAllowed = savedAllowed;
    g_gameVars.shadowMode = savedMode;
}
namespace {

// A developer's "checklod" and "checkcostume" list the player's level of detail and its costume
// by bone on the screen while they are set; neither shows when both are off.
// The player stands as the sample folder's figure: its sequencer, entity type and skeleton,
// loaded before any entity holds a type.
class FigureSurfaces : public WorldSurfaces {
protected:
    void beforeEntering() override {
        copySampleFigure(game);
        loadFigureAnimation();
    }
};

TEST_F(FigureSurfaces, CheckLodAndCheckCostumeListThePlayerOnTheScreen) {
    ASSERT_NE(me, nullptr);
    entSetSeqByName(me, "Veraviri_Figure");
    ASSERT_NE(me->seq, nullptr);
    const int savedLod = g_gameVars.checklod, savedCostume = g_gameVars.checkcostume;
    auto shows = [](const std::vector<std::string>& texts, const char* start) {
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(start, 0) == 0; });
    };
    struct Case {
        const char* command;
        bool lod, costume;
    };
    const Case cases[] = {
        {"checklod 1", true, false},
        {"checkcostume 1", true, true},
        {"checklod 0", false, true},
        {"checkcostume 0", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        cmdParseDefault(c.command);
        const std::vector<std::string> texts = frameTexts();
        EXPECT_EQ(shows(texts, "Current LOD level:"), c.lod);
        EXPECT_EQ(shows(texts, "BONE "), c.costume) << "the costume's column headings";
        if (c.costume) {
            EXPECT_TRUE(shows(texts, "GeomScale: ")) << "the player's sequencer is listed";
        }
    }
    g_gameVars.checklod = savedLod;
    g_gameVars.checkcostume = savedCostume;
}

// The name plates and reticles take the player's screen box only while the player stands in
// front of the camera: turned away, the mirrored box it would project is no box.
TEST_F(FigureSurfaces, ThePlayersScreenBoxIsThereOnlyInFrontOfTheCamera) {
    ASSERT_NE(me, nullptr);
    entSetSeqByName(me, "Veraviri_Figure");
    ASSERT_NE(me->seq, nullptr);
    ASSERT_NE(entSvcTarget().screenBounds, nullptr);
    struct Case {
        const char* name;
        float facing;  // the camera's x and z axes: 1 looks at the player, -1 away
        bool box;
    };
    for (const Case& c : {Case{"facing the player", 1, true}, Case{"turned away", -1, false}}) {
        SCOPED_TRACE(c.name);
        identityMat4(cam_info.mat);
        cam_info.mat[0][0] = c.facing;
        cam_info.mat[2][2] = c.facing;
        for (int i = 0; i < 3; ++i) cam_info.mat[3][i] = me->mat[3][i];
        cam_info.mat[3][1] += 3;
        cam_info.mat[3][2] += 20;  // the camera looks along its -z axis
        Mat4 inverse;
        gfxCameraToViewMat(cam_info.viewMat, cam_info.mat, inverse);
        gfxSetViewMat(cam_info.mat);
        frameTexts();
        float box[4] = {};
        EXPECT_EQ(entSvcTarget().screenBounds(me, box), c.box);
    }
}

// The entity list display's line of the player tells whether the tray around it was drawn: the
// pond stands outdoors, and the frame walked the outdoors.
TEST_F(FigureSurfaces, TheEntityListTellsThatThePlayersTrayWasDrawn) {
    ASSERT_NE(me, nullptr);
    entSetSeqByName(me, "Veraviri_Figure");
    ASSERT_NE(me->seq, nullptr);
    entGfxFrame().entityList = true;
    frameTexts();  // the first walk: the line of a frame tells of the walk before it
    const std::vector<std::string> texts = frameTexts();
    entGfxFrame().entityList = false;
    const auto line = std::find_if(texts.begin(), texts.end(), [](const std::string& t) { return t.find(" SEQ: ") != std::string::npos; });
    ASSERT_NE(line, texts.end()) << "the player is listed";
    EXPECT_NE(line->find("TRAY: 1"), std::string::npos) << *line;
}

}  // namespace
