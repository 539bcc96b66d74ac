// A pond in a loaded map: the frame's world walk finds a visible water surface, and the frame's
// water passes clip at its plane (without water in view they do not run); the pond's mirror
// faces reach the render tree as the planes a planar reflection may choose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../graphics/queuerecorder.h"
#include "anim/enttype.h"
#include "anim/geo.h"
#include "anim/model.h"
#include "anim/trick.h"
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
#include "renderer/rdrfeatures.h"
#include "renderer/rtreeview.h"
#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/mainloop.h"
#include "devtools/entdebugtext.h"
#include "entity/entappear.h"
#include "support/world/geowriter.h"
#include "world/group.h"
#include "world/objlib.h"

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
        savedFrame_ = g_frame;
        savedCam_ = cam_info;
        savedFov_ = gfxFrameCamera().fov;
        savedFlags_ = gfx_state.flags;
        savedReflections_ = g_gameVars.reflectionEnable;
        savedFeatures_ = rdrFeaturesEnabled;
        savedZoDebug_ = g_gameVars.zoDebug;
        writePond(game);
        fileResetForTests();
        fileDataDirInit();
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
        gfxFrameCamera().fov = savedFov_;
        cam_info = savedCam_;
        g_frame = savedFrame_;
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
        g_frame.gameState = kGameModePlay;
        identityMat4(cam_info.mat);
        pitchMat3(cam_info.mat, pitch);
        cam_info.mat[3][1] = kPondY + height;
        cam_info.mat[3][2] = kHalf - 2;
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
    // The debug texts one frame queued for the screen, in the order they were printed.
    static std::vector<std::string> frameTexts() {
        static std::vector<std::string> texts;
        texts.clear();
        g_frame.gameState = kGameModePlay;
        gfxtest::queueRecorderStart();
        svcGraphics().updateFrame();
        gfxtest::queueRecorderTake([](int id, const unsigned char* data, std::size_t size) {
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
        gfxtest::queueRecorderStop();
        renderQueueFrameDone();
        return texts;
    }
    maptest::MapServer server;
    Entity* me = nullptr;

private:
    FrameValues savedFrame_{};
    CameraInfo savedCam_{};
    float savedFov_ = 0;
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

namespace {

// A developer's "checklod" and "checkcostume" list the player's level of detail and its costume
// by bone on the screen while they are set; neither shows when both are off.
// The player stands as the sample folder's figure: its sequencer, entity type and skeleton,
// loaded before any entity holds a type.
class FigureSurfaces : public WorldSurfaces {
protected:
    void beforeEntering() override {
        namespace fs = std::filesystem;
        const fs::path run = fs::path(VTR_SOURCE_DIR) / "run/data";
        for (const char* file : {"bin/sequencers.bin", "bin/ent_types.bin", "player_library/animations/VERAVIRI/SKEL.anim",
                                 "player_library/animations/VERAVIRI/STAND.anim"}) {
            fs::create_directories(fs::path(game.file(std::string("data/") + file)).parent_path());
            fs::copy_file(run / file, game.file(std::string("data/") + file), fs::copy_options::overwrite_existing);
        }
        svcAnimation().loadStateBits();
        svcAnimation().loadGraphicsTrees();
        entTypeLoadAll();
        svcAnimation().loadSequencers();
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

}  // namespace
