// A map that the map server names, read from a hog archive: the player's entity falls onto its
// floor and walks into its wall, which stops it, and targeting does not see through the wall.
// The sample folder's plaza, as the map server names it, holds a walker the same way.
// Everything runs through the program's own installs: the world's collision answers the entity
// code's movement step and sight lines.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "entity/entity.h"
#include "entity/entpick.h"
#include "entity/entpos.h"
#include "entity/motion.h"
#include "file/file.h"
#include "fx/fxgeo.h"
#include "file/foldercache.h"
#include "file/hog.h"
#include "file/pig.h"
#include "movement/control.h"
#include "movement/player.h"
#include "physics/nwwrapper.h"
#include "net/packet.h"
#include "net/pktfield.h"
#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "graphics/camera.h"
#include "graphics/sky.h"
#include <cmath>
#include "movement/view.h"
#include "program.h"
#include "support/packetcopy.h"
#include "support/world/geowriter.h"
#include "support/world/maploadwriter.h"
#include "world/group.h"
#include "world/objlib.h"
#include "world/scene.h"

namespace {

using namespace clienttest;

constexpr float kFloorY = -1;      // below the stand-in camera at the origin
constexpr float kWallZ = 20;
constexpr float kHalf = 50;
constexpr const char* kMap = "maps/Veraviri/walls.txt";

uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// A model of quads (four corners each, wound so that their normal faces the mover), with a
// one-cell collision octree over its box.
vtrtest::GeoModelDesc quads(const std::string& name, const std::vector<std::array<float, 12>>& faces) {
    vtrtest::GeoModelDesc m;
    m.name = name;
    std::array<float, 3> lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    vtrtest::GeoGridCell root;
    for (const auto& f : faces) {
        const int base = int(m.verts.size() / 3);
        m.verts.insert(m.verts.end(), f.begin(), f.end());
        for (int v = 0; v < 4; ++v)
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], f[size_t(v * 3 + a)]);
                hi[a] = std::max(hi[a], f[size_t(v * 3 + a)]);
            }
        m.tris.insert(m.tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    for (int t = 0; t < int(m.tris.size() / 3); ++t) root.tris.push_back(uint16_t(t));
    m.texRuns = {{0, uint16_t(m.tris.size() / 3)}};
    m.gridCells = vtrtest::geoWriteCellTree({root});
    float size = 1;
    for (int a = 0; a < 3; ++a) size = std::max(size, hi[size_t(a)] - lo[size_t(a)] + 2);
    m.grid = {0, bits(lo[0] - 1), bits(lo[1] - 1), bits(lo[2] - 1), bits(size), 0, 0, 0};
    m.min = lo;
    m.max = hi;
    float d2 = 0;
    for (int a = 0; a < 3; ++a) d2 += (hi[size_t(a)] - lo[size_t(a)]) * (hi[size_t(a)] - lo[size_t(a)]);
    m.radius = std::sqrt(d2) * 0.5f;
    return m;
}

// The zone: a floor, and a wall across the way forward (+z) facing the player.
void writeZone(vtrtest::TempDir& dir) {
    vtrtest::GeoFileDesc geo;
    geo.texNames = {"Veraviri_stone"};
    const float h = kHalf, y = kFloorY, z = kWallZ;
    geo.models.push_back(quads("Veraviri_floor", {{-h, y, -h, -h, y, h, h, y, h, h, y, -h}}));
    geo.models.push_back(quads("Veraviri_wall", {{-h, y, z, -h, y + 30, z, h, y + 30, z, h, y, z}}));
    dir.write("object_library/Veraviri/blocks.geo", vtrtest::geoWriteFile(geo));
    const char* defs = "Def Veraviri_floor\n\tObj Veraviri/Veraviri_floor\nEnd\n\nDef Veraviri_wall\n\tObj Veraviri/Veraviri_wall\nEnd\n\n";
    dir.write("object_library/Veraviri/blocks.rootnames", defs);
    dir.write("object_library/Veraviri/blocks.txt", std::string("Version 2\n") + defs);
    dir.write(kMap,
              "Version 2\n"
              "Def grpWalls\n\tGroup Veraviri_floor\n\tEnd\n\tGroup Veraviri_wall\n\tEnd\nEnd\n\n");
}

// Everything of the game folder but the archive goes into "piggs/veraviri.hogg".
void packZone(vtrtest::TempDir& dir) {
    std::vector<std::string> names;
    for (const char* folder : {"object_library", "maps", "bin"})
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.file(folder)))
            if (e.is_regular_file()) names.push_back(std::filesystem::relative(e.path(), dir.path()).string());
    std::vector<std::string> contents;
    for (const std::string& n : names) contents.push_back(vtrtest::readFile(dir.file(n)));
    std::vector<NewPigEntry> entries(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        entries[i] = {};
        entries[i].name = names[i].c_str();
        entries[i].timestamp = 1000;
        entries[i].size = uint32_t(contents[i].size());
        entries[i].data = static_cast<uint8_t*>(std::malloc(contents[i].size() + 1));
        std::memcpy(entries[i].data, contents[i].data(), contents[i].size());
    }
    std::filesystem::create_directories(dir.file("piggs"));
    const int made = hogFileCreateFromEntries(entries.data(), int(entries.size()), "piggs/veraviri.hogg");
    for (NewPigEntry& e : entries) std::free(e.data);
    ASSERT_EQ(made, 1);
    for (const char* folder : {"object_library", "maps", "bin"}) std::filesystem::remove_all(dir.file(folder));
}

// SERVER_GROUPS of a full load of the map, with its one root group placed at the origin.
void writeScene(Packet* p) {
    pktSendBitsPack(p, 1, 1);  // update serial
    pktSendBitsPack(p, 1, 0);  // kind
    pktSendBits(p, 1, 1);      // full load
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
    pktSendBitsPack(p, 1, 2);  // two files: the library, then the map
    pktSendBits(p, 1, 1);
    pktSendString(p, "object_library/Veraviri/blocks.txt");
    pktSendBits(p, 32, 0);
    pktSendBits(p, 1, 0);
    pktSendBitsPack(p, 1, 0);
    pktSendBits(p, 1, 1);
    pktSendString(p, kMap);
    pktSendBits(p, 32, 0);
    pktSendBits(p, 1, 0);
    pktSendBitsPack(p, 1, 0);  // its defs come from the file
    pktSendBitsPack(p, 1, 0);  // reference 0
    pktSendString(p, "grpWalls");
    Mat4 m;
    identityMat4(m);
    pktSendMat4(p, m);
    pktSendBitsPack(p, 1, 0xffffffffu);
    pktSendBitsPack(p, 1, 0);
    pktSendBitsPack(p, 1, 0);
    pktSendBits(p, 32, 0);
    pktSendBits(p, 32, 0);
}

// The player's movement block as the map server sends it: plain speeds, every motion scale 1.
void receiveMovementBlock(uint32_t packetId) {
    Packet* p = pktCreate(__FILE__, __LINE__);
    pktSendBits(p, 1, 0);  // no future pushes
    pktSendBits(p, 1, 0);  // no physics position
    pktSendBits(p, 1, 0);  // no id either
    pktSendBits(p, 1, 0);  // no motion records
    pktSendBits(p, 1, 1);  // the block
    pktSendBits(p, 8, 1);
    for (int i = 0; i < 3; ++i) pktSendF32(p, 1);
    pktSendF32(p, 0.5f);
    float params[10];
    for (float& v : params) v = 1;
    pktSendBitsArray(p, 320, params);
    pktSendF32(p, 0.5f);
    for (int i = 0; i < kControlServerFlagBits; ++i) pktSendBits(p, 1, 0);
    pktSendBits(p, 1, 0);  // no placement
    Packet* in = vtrtest::receivedCopy(p);
    in->id = packetId;
    playerReceiveControlState(in);
    pktFree(in);
    pktFree(p);
}

class WorldCollision : public Program {
protected:
    void TearDown() override {
        leave();
        groupResetWorld();
        g_gameVars.physics = 0;
        fileResetForTests();
        Program::TearDown();
    }
    maptest::MapServer server;
};

TEST_F(WorldCollision, TheControlledEntityStopsAtTheWallOnTheFloorAndCannotTargetThroughIt) {
    writeZone(game);
    // The object-library index is made the way a build makes it, then packed with the rest.
    fileResetForTests();
    UpdateObjectLibraryBin(true);
    objectLibraryResetForTests();
    packZone(game);
    // A fresh file layer sees only the archive, in the mode the core services' stage sets.
    fileResetForTests();
    FolderCacheSetMode(kPigModeSemiProduction);
    svcWorld().loadLibraryIndex();
    ASSERT_TRUE(fileExists(kMap)) << "the map is found in the archive";

    server.sceneBody = &writeScene;
    g_gameVars.physics = 1;  // what the graphics settings (not built yet) switch on
    Entity* me = enterGame(server);
    ASSERT_NE(me, nullptr);
    ASSERT_NE(groupDefFind("grpWalls"), nullptr) << "the map file was read";
    ASSERT_EQ(groupInfo()->refCount, 1);
    receiveMovementBlock(1000);
    // Client physics started on the new world; its static actors grow around the player.
    EXPECT_TRUE(svcMovement().physicsReady());
    for (int i = 0; i < 3; ++i) svcMovement().simulate(1.0f / 30);
    EXPECT_GT(nwCounters().staticActors, 0);

    // In the air over the floor, facing the wall.
    const Vec3 start = {0, 4, 0};
    entSetPos(me, start);
    copyVec3(me->motion->last_pos, start);
    copyVec3(movementState().predPos, start);
    copyVec3(movementState().prevPos, start);
    me->motion->flags |= kMotionInAir;
    cmdParseDefault("bind w +forward");
    for (int i = 0; i < 6 && server.inputs.empty(); ++i) frame(server);
    Keyboard::get().press(17, cmdControlClockMs());
    float farthest = 0;
    for (int i = 0; i < 300; ++i) {
        frame(server);
        farthest = std::max(farthest, me->mat[3][2]);
    }
    EXPECT_GT(farthest, kWallZ - 5) << "it walked up to the wall";
    EXPECT_LT(farthest, kWallZ - 0.9f) << "and no further";
    EXPECT_NEAR(me->mat[3][1], kFloorY, 0.01f) << "it stands on the floor";
    EXPECT_FALSE(me->motion->flags & kMotionInAir);
    Keyboard::get().release(17, cmdControlClockMs());
    frame(server);

    // Back from the wall, still facing it: the camera follows and both critters lie in its view.
    const Vec3 back = {0, kFloorY, 0};
    entSetPos(me, back);
    copyVec3(movementState().predPos, back);
    copyVec3(movementState().prevPos, back);
    frame(server);
    // The main loop's camera step: the control's view angles (facing the wall), the anchor at
    // the player, then the camera's frame in first person.
    g_gameVars.camdist = 0;
    playerViewHooks().camShake(0, float(M_PI), 0);
    svcGraphics().camSetPosition(me->mat[3], false);
    svcGraphics().camUpdate();
    svcGraphics().setViewport3D();  // the frame's projection, whose frustum the view test reads
    ASSERT_LT(cam_info.mat[2][2], -0.99f) << "the camera looks at the wall";

    // Targeting sees a critter on this side of the wall, never the one behind it.
    Entity* behind = entCreate();
    behind->serverId = 301;
    entTypes[behind->slot].kind = kEntKindCritter;
    const Vec3 far = {3, kFloorY, kWallZ + 10};
    entSetPos(behind, far);
    EXPECT_EQ(targetSelectNext(-1, false, 0, 0, 0, 0, 0, nullptr), -1) << "the wall blocks the sight line";
    Entity* near = entCreate();
    near->serverId = 302;
    entTypes[near->slot].kind = kEntKindCritter;
    const Vec3 close = {3, kFloorY, kWallZ - 10};
    entSetPos(near, close);
    EXPECT_EQ(targetSelectNext(-1, false, 0, 0, 0, 0, 0, nullptr), 302);

    // A colliding effect node meets the same wall through the effects' installed line test, and
    // its camera space is the camera's.
    const Vec3 from = {0, kFloorY + 1, 0}, to = {0, kFloorY + 1, kWallZ + 5};
    Vec3 hit = {0, 0, 0};
    ASSERT_TRUE(fxGeoHooks().lineHit(from, to, hit));
    EXPECT_NEAR(hit[2], kWallZ, 0.5f);
    const Vec3 open = {0, kFloorY + 1, 0}, nearWall = {0, kFloorY + 1, kWallZ - 5};
    EXPECT_FALSE(fxGeoHooks().lineHit(open, nearWall, hit));
    Mat4 cam;
    ASSERT_TRUE(fxGeoHooks().cameraMat(cam));
    EXPECT_EQ(cam[2][2], cam_info.mat[2][2]);
    EXPECT_EQ(cam[3][2], cam_info.mat[3][2]);
}

}  // namespace

namespace {

// The sample folder's plaza as the map server names it: the map's scene comes with it, the player
// stands on the paving where the stand-in map server places it and, walking on, stops at the
// square's wall.
TEST_F(WorldCollision, TheSamplePlazaBringsItsSceneAndHoldsAWalkerOnItsPavingAtItsWall) {
    namespace fs = std::filesystem;
    const fs::path run = fs::path(VTR_SOURCE_DIR) / "run";
    for (const char* part : {"data", "piggs"}) fs::copy(run / part, fs::path(game.path()) / part, fs::copy_options::recursive);
    // The sample's own library index, not one an earlier test of the process left.
    fileResetForTests();
    objectLibraryResetForTests();
    FolderCacheSetMode(kPigModeSemiProduction);
    svcWorld().loadLibraryIndex();
    struct Reset {
        ~Reset() {
            skyResetForTests();
            objectLibraryResetForTests();
        }
    } reset;
    constexpr char kPlaza[] = "maps/Veraviri/Plaza/Plaza.txt";
    const std::vector<vtrtest::MapPlacement> roots =
        vtrtest::mapRootPlacements(vtrtest::readFile(game.file(std::string("data/") + kPlaza)));
    ASSERT_FALSE(roots.empty());
    server.sceneBody = [&](Packet* p) { vtrtest::writeMapLoad(p, kPlaza, roots); };
    Entity* me = enterGame(server);
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(groupInfo()->refCount, int(roots.size()));
    EXPECT_STREQ(sceneFileName(), "scenes/veraviri_plaza.txt");
    receiveMovementBlock(1000);
    // Where the stand-in map server places the player, a little above the paving, facing +z.
    const Vec3 start = {10, 0.5f, 20};
    entSetPos(me, start);
    copyVec3(me->motion->last_pos, start);
    copyVec3(movementState().predPos, start);
    copyVec3(movementState().prevPos, start);
    me->motion->flags |= kMotionInAir;
    cmdParseDefault("bind w +forward");
    for (int i = 0; i < 6 && server.inputs.empty(); ++i) frame(server);
    Keyboard::get().press(17, cmdControlClockMs());
    float farthest = 0;
    for (int i = 0; i < 200; ++i) {
        frame(server);
        farthest = std::max(farthest, me->mat[3][2]);
    }
    Keyboard::get().release(17, cmdControlClockMs());
    frame(server);
    EXPECT_GT(farthest, 22.0f) << "it walked up to the wall";
    EXPECT_LT(farthest, 23.75f) << "and no further";
    EXPECT_NEAR(me->mat[3][1], 0, 0.01f) << "it stands on the paving";
    EXPECT_FALSE(me->motion->flags & kMotionInAir);
}

}  // namespace
