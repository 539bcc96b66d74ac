// The developer's geometry release in a loaded map: the console's model commands free every
// geometry file, and the map's world goes on with its models loaded again, colliding and drawn
// as before.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../graphics/queuerecorder.h"
#include "anim/geo.h"
#include "anim/model.h"
#include "app/cmdparse.h"
#include "entity/entity.h"
#include "entity/entservices.h"
#include "entity/entpos.h"
#include "entity/motion.h"
#include "file/file.h"
#include "fx/fxgeo.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "movement/control.h"
#include "movement/player.h"
#include "net/packet.h"
#include "net/pktfield.h"
#include "program.h"
#include "savedview.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtmodel.h"
#include "support/packetcopy.h"
#include "support/world/geowriter.h"
#include "world/group.h"
#include "world/objlib.h"

namespace {

using namespace clienttest;

constexpr float kFloorY = -1;
constexpr float kHalf = 50;
constexpr const char* kMap = "maps/Veraviri/yard.txt";
constexpr const char* kGeo = "object_library/Veraviri/yard.geo";
constexpr const char* kGateGeo = "object_library/Veraviri/gate.geo";

uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// The yard's floor: one quad facing up, with a one-cell collision octree over its box.
vtrtest::GeoModelDesc floorModel() {
    vtrtest::GeoModelDesc m;
    m.name = "Veraviri_yard";
    const float h = kHalf, y = kFloorY;
    m.verts = {-h, y, -h, -h, y, h, h, y, h, h, y, -h};
    m.tris = {0, 1, 2, 0, 2, 3};
    m.texRuns = {{0, 2}};
    vtrtest::GeoGridCell root;
    root.tris = {0, 1};
    m.gridCells = vtrtest::geoWriteCellTree({root});
    m.grid = {0, bits(-h - 1), bits(y - 1), bits(-h - 1), bits(2 * h + 2), 0, 0, 0};
    m.min = {-h, y, -h};
    m.max = {h, y, h};
    m.radius = h * std::sqrt(2.0f);
    return m;
}

void writeYard(vtrtest::TempDir& game) {
    vtrtest::GeoFileDesc geo;
    geo.texNames = {"Veraviri_stone"};
    geo.models.push_back(floorModel());
    game.write(std::string("data/") + kGeo, vtrtest::geoWriteFile(geo));
    // A gate's own collision: the same quad, as the collision model of its file.
    vtrtest::GeoFileDesc gate;
    gate.texNames = {"Veraviri_stone"};
    gate.models.push_back(floorModel());
    gate.models.back().name = "GEO_Collision";
    game.write(std::string("data/") + kGateGeo, vtrtest::geoWriteFile(gate));
    const char* defs = "Def Veraviri_yard\n\tObj Veraviri/Veraviri_yard\nEnd\n\n";
    game.write("data/object_library/Veraviri/yard.rootnames", defs);
    game.write("data/object_library/Veraviri/yard.txt", std::string("Version 2\n") + defs);
    game.write(std::string("data/") + kMap, "Version 2\nDef grpYard\n\tGroup Veraviri_yard\n\tEnd\nEnd\n\n");
}

// SERVER_GROUPS of a full load of the yard, its one root group placed at the origin.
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
    pktSendString(p, "object_library/Veraviri/yard.txt");
    pktSendBits(p, 32, 0);
    pktSendBits(p, 1, 0);
    pktSendBitsPack(p, 1, 0);
    pktSendBits(p, 1, 1);
    pktSendString(p, kMap);
    pktSendBits(p, 32, 0);
    pktSendBits(p, 1, 0);
    pktSendBitsPack(p, 1, 0);  // its defs come from the file
    pktSendBitsPack(p, 1, 0);  // reference 0
    pktSendString(p, "grpYard");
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

class GeometryRelease : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        savedView_.save();
    }
    void TearDown() override {
        savedView_.restore();
        leave();
        groupResetWorld();
        objectLibraryResetForTests();
        fileResetForTests();
        Program::TearDown();
    }
    // The floor's model as the loaded geometry holds it now; none when its file is not loaded.
    static const Model* loadedFloor() {
        GeoLoadData* gld = geoFindLoaded(kGeo);
        return gld ? geoFindModel(gld, "Veraviri_yard") : nullptr;
    }
    // The models one graphics frame of the game asks the render thread to draw, seen from
    // above the yard's edge.
    static std::vector<const Model*> drawnModels() {
        g_frame.gameState = kGameModePlay;
        identityMat4(cam_info.mat);
        cam_info.mat[3][1] = kFloorY + 6;
        cam_info.mat[3][2] = kHalf - 10;
        Mat4 inverse;
        gfxCameraToViewMat(cam_info.viewMat, cam_info.mat, inverse);
        gfxSetViewMat(cam_info.mat);
        gfxFrameCamera().fov = 60;
        static std::vector<const Model*> drawn;
        drawn.clear();
        gfxtest::queueRecorderStart();
        svcGraphics().updateFrame();
        gfxtest::queueRecorderTake([](int id, const unsigned char* payload, std::size_t size) {
            if ((id != RDRCMD_DRAW_MODEL && id != RDRCMD_DRAW_MODEL_ALPHA) || size < sizeof(RtDrawRecord)) return;
            RtDrawRecord r;
            std::memcpy(&r, payload, sizeof r);
            drawn.push_back(static_cast<const Model*>(r.model));
        });
        gfxtest::queueRecorderStop();
        renderQueueFrameDone();
        return drawn;
    }
    void enterYard() {
        writeYard(game);
        fileResetForTests();
        fileDataDirInit();
        UpdateObjectLibraryBin(true);
        objectLibraryResetForTests();
        svcWorld().loadLibraryIndex();
        server.sceneBody = &writeScene;
        me = enterGame(server, {.accessLevel = kAccessLevelDeveloper});
    }
    // Whether a line down through the yard at (x, z) meets something, and at what height.
    static bool lineDown(float x, float z, float* y) {
        const Vec3 above = {x, kFloorY + 5, z}, below = {x, kFloorY - 5, z};
        Vec3 hit = {0, 0, 0};
        const bool met = fxGeoHooks().lineHit(above, below, hit);
        *y = hit[1];
        return met;
    }
    maptest::MapServer server;
    Entity* me = nullptr;

private:
    SavedView savedView_;
};

TEST_F(GeometryRelease, TheModelCommandsLeaveTheMapOnItsModelsLoadedAgain) {
    enterYard();
    ASSERT_NE(me, nullptr);
    ASSERT_EQ(groupInfo()->refCount, 1) << "the yard is placed";
    const GroupDef* yard = groupDefFind("Veraviri_yard");
    ASSERT_NE(yard, nullptr);
    ASSERT_NE(loadedFloor(), nullptr);
    ASSERT_EQ(yard->model, loadedFloor());
    receiveMovementBlock(1000);
    ASSERT_EQ(drawnModels(), std::vector<const Model*>{loadedFloor()}) << "the yard is drawn";

    for (const char* command : {"unloadmodels", "reloadmodels", "unloadmodels"}) {
        SCOPED_TRACE(command);
        cmdParseDefault(command);
        for (int i = 0; i < 3; ++i) frame(server);
        ASSERT_NE(loadedFloor(), nullptr) << "the world's file is loaded again";
        EXPECT_EQ(yard->model, loadedFloor()) << "and the world holds its model";
        EXPECT_EQ(drawnModels(), std::vector<const Model*>{loadedFloor()}) << "the yard is drawn";

        float y = 0;
        ASSERT_TRUE(lineDown(3, 4, &y)) << "the floor collides";
        EXPECT_NEAR(y, kFloorY, 0.01f);

        // The player dropped over the floor lands on it.
        const Vec3 start = {0, kFloorY + 4, 0};
        entSetPos(me, start);
        copyVec3(me->motion->last_pos, start);
        copyVec3(movementState().predPos, start);
        copyVec3(movementState().prevPos, start);
        me->motion->flags |= kMotionInAir;
        Entity* const player = me;
        auto standing = [player] { return !(player->motion->flags & kMotionInAir) && std::fabs(player->mat[3][1] - kFloorY) < 0.01f; };
        for (int i = 0; i < 200 && !standing(); ++i) frame(server);
        EXPECT_TRUE(standing()) << "the player stands on the floor at " << me->mat[3][1];
    }
}

// A gate's private collision on its own geometry goes with the released model (its movement
// update makes it again); nothing reads the freed model when the gate goes.
TEST_F(GeometryRelease, AGatesOwnCollisionGoesWithItsModel) {
    enterYard();
    ASSERT_NE(me, nullptr);
    groupResetWorld();  // the yard's floor would hide the gate
    Entity* gate = entCreate();
    ASSERT_NE(gate, nullptr);
    gate->serverId = 301;
    Mat4 at;
    identityMat4(at);
    at[3][1] = 2;
    gate->collGroup = entSvcWorld().createCollisionGroup(kGateGeo, nullptr, at, gate->serverId);
    ASSERT_NE(gate->collGroup, nullptr);
    float y = 0;
    ASSERT_TRUE(lineDown(3, 4, &y)) << "the gate collides";
    EXPECT_NEAR(y, kFloorY + 2, 0.01f);

    cmdParseDefault("unloadmodels");
    for (int i = 0; i < 3; ++i) frame(server);
    EXPECT_EQ(gate->collGroup, nullptr);
    EXPECT_FALSE(lineDown(3, 4, &y));
    entFree(gate);
}

}  // namespace
