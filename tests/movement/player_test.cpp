// The controlled entity: which entity the accessors give under overrides, alternate modes and
// suspended input, control hand-overs, the detached camera entity and the camera height.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "character/character.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entparts.h"
#include "entity/entplayer.h"
#include "entity/entservices.h"
#include "movement/player.h"
#include "net/packet.h"
#include "protocol/mapservices.h"
#include "system/quat.h"

namespace {

// The tests set up the player slot, the alternate slot with its mode, an override entity and the
// suspended flag, then ask the accessors which entity results. An override wins over a positive
// alternate mode, which wins over the plain player. Input follows a narrower path: an override
// gets it only when handed over as steerable, and suspension withholds it altogether. All of this
// is module-wide state, so the fixture resets it around each test, together with the hooks and
// services that tests install.
class Player : public ::testing::Test {
protected:
    void SetUp() override {
        playerResetForTests();
        entResetForTests();
    }
    void TearDown() override {
        entSetPartHooks(EntPartHooks{});
        entSvcResetAll();
        commResetMapServices();
        playerResetForTests();
        entResetForTests();
    }
    // The slot's kind is written first and the player initialisation follows for the same kind.
    // Tests that write through pchar need this; those that only compare pointers use entCreate
    // alone.
    static Entity* newPlayer() {
        Entity* e = entCreate();
        entTypes[e->slot].kind = kEntKindPlayer;
        entInitPlayerVars(kEntKindPlayer, e);
        return e;
    }
};

TEST_F(Player, BeforeLoginEveryAccessorIsEmpty) {
    EXPECT_EQ(playerPtr(), nullptr);
    EXPECT_EQ(playerGetEntForInput(), nullptr);
    EXPECT_EQ(playerGetEnt(), nullptr);
    EXPECT_EQ(playerGetOverrideEnt(), nullptr);
    EXPECT_EQ(playerGetCamEnt(false), nullptr);
    // With no entity to ask, the height falls back to 6.
    EXPECT_FLOAT_EQ(playerGetCameraHeight(), 6.0f);
    Vec3 pos = {1, 2, 3};
    playerGetPos(pos);
    EXPECT_FLOAT_EQ(pos[0], 1.0f);  // untouched
    // Handing over control needs a player entity.
    Entity* other = entCreate();
    playerSetControlledEnt(other, nullptr, true);
    EXPECT_EQ(playerGetOverrideEnt(), nullptr);
}

TEST_F(Player, OverrideAlternateAndSuspendedInputDecideTheEntities) {
    Entity* player = entCreate();
    Entity* pet = entCreate();
    Entity* alt = entCreate();
    playerSetEnt(player);
    playerSetAltEnt(alt);
    struct Case {
        const char* what;
        Entity* override;
        bool takesInput;
        int altMode;
        bool suspended;
        Entity* controlled;
        Entity* input;
    };
    // The controlled entity and the input entity can differ. With mode 2 the alternate is
    // controlled while input still goes to the player; with -2 both are the player again. A
    // watched override is controlled, but nobody receives input.
    const Case cases[] = {
        {"plain", nullptr, false, 0, false, player, player},
        {"suspended", nullptr, false, 0, true, player, nullptr},
        {"watched override", pet, false, 0, false, pet, nullptr},
        {"steered override", pet, true, 0, false, pet, pet},
        {"steered override, suspended", pet, true, 0, true, pet, nullptr},
        {"alternate", nullptr, false, 2, false, alt, player},
        {"parked alternate", nullptr, false, -2, false, player, player},
        {"override over alternate", pet, true, 2, false, pet, pet},
    };
    for (const Case& c : cases) {
        // Each case starts with no override and mode 0, so the hand-over happens while the player
        // slot is the plain one. The case's own mode is applied only afterwards, since a positive
        // mode redirects that slot.
        playerClearControlled();
        playerSetAltMode(0);
        if (c.override) playerSetControlledEnt(c.override, nullptr, c.takesInput);
        playerSetAltMode(c.altMode);
        playerSetInputSuspended(c.suspended);
        EXPECT_EQ(playerPtr(), c.controlled) << c.what;
        EXPECT_EQ(playerGetEntForInput(), c.input) << c.what;
    }
}

TEST_F(Player, TheAlternateModeRedirectsThePlayerSlotAndSurvivesParking) {
    Entity* player = entCreate();
    Entity* alt = entCreate();
    playerSetEnt(player);
    playerSetAltMode(3);
    playerSetEnt(alt);  // written to the alternate slot
    EXPECT_EQ(playerGetEnt(), alt);
    // Negating the mode parks it without losing its number: 3 becomes -3, and the next negation
    // restores 3. Both slots keep their entities meanwhile, so alt returns without being set
    // again.
    playerSetAltMode(-playerGetAltMode());
    EXPECT_EQ(playerGetAltMode(), -3);
    EXPECT_EQ(playerGetEnt(), player);
    EXPECT_EQ(playerPtr(), player);
    playerSetAltMode(-playerGetAltMode());
    EXPECT_EQ(playerPtr(), alt);
}

// The hook lambda captures nothing, so it records the entities here, in call order.
std::vector<Entity*> g_fullUpdates;

TEST_F(Player, HandingOverReleasesTheEntityInControlFirstAndReadsTheFullUpdate) {
    g_fullUpdates.clear();
    EntPartHooks parts;
    parts.receivePlayerFull = [](Packet*, Entity* e) { g_fullUpdates.push_back(e); };
    entSetPartHooks(parts);
    Entity* player = entCreate();
    Entity* first = entCreate();
    Entity* second = entCreate();
    playerSetEnt(player);
    // The hook ignores the packet's content, so an empty one is enough. The test owns it and frees
    // it at the end.
    Packet* packet = pktCreate(__FILE__, __LINE__);

    playerSetControlledEnt(first, packet, true);
    EXPECT_EQ(playerGetOverrideEnt(), first);
    playerSetControlledEnt(second, packet, false);
    EXPECT_EQ(playerGetOverrideEnt(), second);
    EXPECT_EQ(playerGetEntForInput(), nullptr);
    // One update is read for each entity that takes control, in order; releasing first to make way
    // for second adds no entry.
    EXPECT_EQ(g_fullUpdates, (std::vector<Entity*>{first, second}));

    playerSetControlledEnt(nullptr, nullptr, false);
    EXPECT_EQ(playerGetOverrideEnt(), nullptr);
    EXPECT_EQ(playerPtr(), player);
    pktFree(packet);
}

TEST_F(Player, TheInstalledAccessorsServeTheEntityCodeAndTheMapLink) {
    // This has to precede the calls below: entSetOwnPlayer, entPlayerPtr and the map link reach
    // the player state through what is installed here.
    playerInstallServices();
    Entity* own = entCreate();
    entSetOwnPlayer(own);
    EXPECT_EQ(playerGetEnt(), own);
    Entity* pet = entCreate();
    pet->serverId = 77;
    // The map link names entities by server id, so this table entry must exist before
    // controlEntity(77) can find the pet.
    entFromServerId[77] = pet;
    commMapServices().controlEntity(77, nullptr, true);
    EXPECT_EQ(entPlayerPtr(), pet);
    commMapServices().setControlSuspended(true);
    EXPECT_EQ(playerGetEntForInput(), nullptr);
    commMapServices().setControlSuspended(false);
    // Freeing the controlled entity gives control back to the player.
    entFromServerId[77] = nullptr;
    // The override must be dropped as part of the free; otherwise the accessors would go on
    // returning a freed entity.
    entFree(pet);
    EXPECT_EQ(entPlayerPtr(), own);
    EXPECT_EQ(playerGetEntForInput(), own);
}

// The yaw is the middle of the three angles and is in radians, whereas playerCamEntGetYaw gives
// degrees.
float yawOf(const Entity* e) {
    Vec3 pyr;
    getMat3PYR(e->mat, pyr);
    return pyr[1];
}

std::vector<const char*> g_bodyTypes;

TEST_F(Player, TheCameraEntityTakesThePlayersCostumeAndTurnsFromItsOwnAngles) {
    // A turn by exactly 0 resets the angles although no camera entity exists yet.
    EXPECT_NEAR(playerCamEntGetYaw(), 200.0f, 1e-3f);
    playerCamEntTurn(0.0f);
    EXPECT_NEAR(playerCamEntGetYaw(), 20.0f, 1e-3f);
    playerCamEntTurn(45.0f);  // no entity: nothing turns
    EXPECT_NEAR(playerCamEntGetYaw(), 20.0f, 1e-3f);

    g_bodyTypes.clear();
    EntCostumeServices costumes = entSvcCostume();
    costumes.changeBodyType = [](Entity*, const char* name) { g_bodyTypes.push_back(name); };
    entSvcSetCostume(costumes);
    // The characters' copy, as their start-up installs it.
    EntPartHooks parts = entParts();
    // The copy clears the gang instead of taking it over, which is why the player's 9 arrives as 0
    // below.
    parts.copyAllegiance = [](Entity* to, const Entity* from) {
        to->pchar->allegiance = from->pchar->allegiance;
        to->pchar->gang = 0;
    };
    entSetPartHooks(parts);
    Entity* player = newPlayer();
    player->pchar->allegiance = 4;
    player->pchar->gang = 9;
    playerSetEnt(player);
    // No costume code here: any record stands for the costume worn.
    static char record[16];
    // Only the address is compared, so the bytes behind it need not form a costume.
    Costume* worn = reinterpret_cast<Costume*>(record);
    entSetCostume(player, worn);

    Entity* cam = playerGetCamEnt(true);
    ASSERT_NE(cam, nullptr);
    EXPECT_NE(cam, player);
    EXPECT_EQ(entTypes[cam->slot].kind, kEntKindPlayer);
    ASSERT_NE(cam->pl, nullptr);
    EXPECT_EQ(cam->costume, worn);
    // The camera entity points at the player's costume without owning it, which matters when it is
    // freed at the end.
    EXPECT_FALSE(cam->entFlags & kEntFlagOwnCostume);
    EXPECT_EQ(g_bodyTypes.size(), 1u);
    EXPECT_STREQ(g_bodyTypes[0], "male");
    EXPECT_EQ(cam->pchar->allegiance, 4);
    EXPECT_EQ(cam->pchar->gang, 0);
    EXPECT_EQ(playerGetCamEnt(true), cam);  // made once

    playerCamEntTurn(350.0f);  // 20 + 350 = 370: 10 degrees after the full turn
    EXPECT_NEAR(playerCamEntGetYaw(), 10.0f, 1e-3f);
    EXPECT_NEAR(yawOf(cam), 10.0f * kPi / 180.0f, 1e-4f);
    // The orientation is kept twice, as a matrix and as netQuat, and a turn has to update both
    // alike.
    Mat3 fromQuat;
    quatToMat3(cam->netQuat, fromQuat);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(fromQuat[r][c], cam->mat[r][c], 1e-5f);
    playerCamEntTurn(0.0f);  // reset, then the reset angles applied
    EXPECT_NEAR(yawOf(cam), 20.0f * kPi / 180.0f, 1e-4f);

    // The player code forgets the camera entity before it is freed, so that no stale pointer stays
    // behind.
    playerClearCamEnt();
    entFree(cam);
    EXPECT_EQ(player->costume, worn);  // shared, so left alone
}

// The result is height times scale: a reported height of 0 gives 6 x 1.5 = 9, and 4 with 0.5 gives
// 2.
TEST_F(Player, TheCameraHeightIsTheTypesTimesTheVerticalScale) {
    Entity* player = entCreate();
    playerSetEnt(player);
    PlayerHooks hooks;
    hooks.seqCameraHeight = [](const SeqInst*, float* height, float* scale) {
        *height = 0.0f;
        *scale = 1.5f;
        return true;
    };
    playerSetHooks(hooks);
    EXPECT_FLOAT_EQ(playerGetCameraHeight(), 6.0f);    // no sequencer
    player->seq = reinterpret_cast<SeqInst*>(player);  // any sequencer: the hook reads it
    EXPECT_FLOAT_EQ(playerGetCameraHeight(), 9.0f);    // a height of 0 counts as 6
    hooks.seqCameraHeight = [](const SeqInst*, float* height, float* scale) {
        *height = 4.0f;
        *scale = 0.5f;
        return true;
    };
    playerSetHooks(hooks);
    EXPECT_FLOAT_EQ(playerGetCameraHeight(), 2.0f);
    // The borrowed handle is removed before teardown, since it points back at the entity itself.
    player->seq = nullptr;
    // The pitch is in radians: -5.6 degrees is about -0.0977.
    EXPECT_NEAR(playerDefaultCameraPitch(10.0f), -5.6f * kPi / 180.0f, 1e-6f);
}

TEST_F(Player, SettersActOnTheControlledEntity) {
    Entity* player = entCreate();
    Entity* pet = entCreate();
    playerSetEnt(player);
    playerSetControlledEnt(pet, nullptr, true);
    playerSetNoCollision(true);
    EXPECT_TRUE(pet->moveFlags & 0x4);
    EXPECT_FALSE(player->moveFlags & 0x4);
    playerSetNoCollision(false);
    EXPECT_FALSE(pet->moveFlags & 0x4);
    // Only part of the flags is replaced. From 0x11, a request for 0x6 gives 0x12: 0x10 is kept,
    // the old 0x1 is cleared, 0x2 is taken and the 0x4 of the request is dropped.
    entTypes[pet->slot].slotFlags = 0x10 | 0x1;
    playerSetSlotDisplayBits(0x6);
    EXPECT_EQ(entTypes[pet->slot].slotFlags, 0x10 | 0x2);
    const Vec3 to = {5, 6, 7};
    playerSetPosInstantly(to);
    Vec3 at;
    playerGetPos(at);
    EXPECT_FLOAT_EQ(at[2], 7.0f);
    // The player has not moved, because the position went to the override.
    EXPECT_FLOAT_EQ(player->mat[3][2], 0.0f);
}

}  // namespace
