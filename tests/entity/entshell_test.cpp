// What the entity code answers the shell through its entity and demo services: the keyboard
// lights' side and health, the launcher stage, the quit target and the logout wait, the counts
// by kind; the effects the recorder writes and playback hands back, and the demo's removals.
#include "entity/entshell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/demo.h"
#include "app/services.h"
#include "character/character.h"
#include "entfixture.h"
#include "entity/dooranim.h"
#include "entity/entdemo.h"
#include "entity/entnetfx.h"
#include "entity/entplayer.h"
#include "entity/entservices.h"
#include "file/file.h"
#include "net/packet.h"
#include "support/packetcopy.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"

namespace {

// Calls the entity code the way the shell does, through the tables behind svcEntities and svcDemo,
// and compares the answers with entities the test filled in by hand. SetUp clears all services
// before the entity and demo parts install theirs, because a later reset would remove them again.
// TearDown ends a recording and the kick timer, which live outside the fixture and would otherwise
// reach the next test.
class EntShell : public enttest::EntTest {
protected:
    void SetUp() override {
        EntTest::SetUp();
        svcResetAll();
        entShellInstall();
        entDemoInstall();
    }
    // Runs after a failed assertion too, so a recording that a test left open is still stopped.
    // The base class is torn down last, in the reverse order of SetUp.
    void TearDown() override {
        demoStop();
        dooranim_ClearKickTimer();
        svcResetAll();
        EntTest::TearDown();
    }
    // Builds the own player that the services report on. The kind is set and the player record
    // made before the entity is registered, so the services do not meet an own player without its
    // record.
    static Entity* player() {
        Entity* e = entCreate();
        entTypes[e->slot].kind = kEntKindPlayer;
        entInitPlayerVars(kEntKindPlayer, e);
        entSetOwnPlayer(e);
        return e;
    }
};

// Without an own player the three queries return false and the quit target is 0. Once there is
// one, the same calls answer from its record, so `s` can be fetched a single time at the top.
TEST_F(EntShell, ThePlayerRecordAnswersTheLightsTheLauncherAndTheLogout) {
    const EntityServices& s = svcEntities();
    PlayerLightsInfo lights{};
    LauncherPlayerIds ids{};
    LogoutWait wait{};
    EXPECT_FALSE(s.playerLights(&lights)) << "no player yet";
    EXPECT_FALSE(s.playerLauncherStage(&ids));
    EXPECT_FALSE(s.logoutWait(&wait));
    EXPECT_EQ(s.quitTarget(), 0);

    Entity* e = player();
    // The values differ from each other, so an answer taken from the wrong field would show.
    e->dbId = 900;
    e->uniqueId = 31;
    e->pl->roreduzaroProgress = 3;
    e->pl->playerType = 1;
    e->pl->playerSubtype = 2;
    ASSERT_NE(e->pchar, nullptr);
    e->pchar->attrCur.fHitPoints = 10;
    e->pchar->attrMax.fHitPoints = 200;
    ASSERT_TRUE(s.playerLights(&lights));
    EXPECT_EQ(lights.sideClass, 3);
    EXPECT_TRUE(lights.sideFlag);
    EXPECT_EQ(lights.subSide, 2);
    EXPECT_TRUE(lights.hasCharacter);
    // 10 of 200 hit points is 0.05; the service hands over both numbers and leaves the division to
    // the caller.
    EXPECT_FLOAT_EQ(lights.hitPoints / lights.maxHitPoints, 0.05f);

    // The launcher's tick writes the stage it reached into the record and reports the ids.
    s.setPlayerLauncherStage(3);
    ASSERT_TRUE(s.playerLauncherStage(&ids));
    EXPECT_EQ(ids.dbId, 900);
    EXPECT_EQ(ids.uniqueId, 31u);
    EXPECT_EQ(ids.stage, 3);
    s.setPlayerLauncherStage(9);
    s.playerLauncherStage(&ids);
    // 9 is 1001 in binary, and the lowest three bits leave 1.
    EXPECT_EQ(ids.stage, 1) << "three bits";

    // A quit to the character list, answered with a logout of 45 ticks and a kick time.
    s.setQuitTarget(2);
    EXPECT_EQ(s.quitTarget(), 2);
    // The wait is put together from three sources: the timer on the entity, the quit target as its
    // kind, and the disconnect time from the kick packet below.
    e->logoutTimer = 45;
    e->entFlags |= kEntFlagLoggingOut;
    Packet* kick = pktCreate(__FILE__, __LINE__);
    pktSendBits(kick, 32, 777000);
    // The value is written to one packet and read from a received copy of it, and both have to be
    // freed here.
    Packet* in = vtrtest::receivedCopy(kick);
    receiveMissionKicktimer(in);
    pktFree(in);
    pktFree(kick);
    ASSERT_TRUE(s.logoutWait(&wait));
    EXPECT_EQ(wait.timer, 45);
    EXPECT_EQ(wait.kind, 2);
    EXPECT_EQ(wait.disconnectAt, 777000u);
    s.setLogoutTimer(12);
    EXPECT_FLOAT_EQ(e->logoutTimer, 12);
    // A negative time is stored as 0 and also clears the logging-out flag, while the 12 above is
    // kept as given.
    s.setLogoutTimer(-3);
    EXPECT_FLOAT_EQ(e->logoutTimer, 0) << "an ended wait is no wait";
    EXPECT_FALSE(e->entFlags & kEntFlagLoggingOut);
    // The logout wait's countdown is the server's kick time, drawn in its disconnect form.
    static std::vector<std::string> drawn;
    // The list is static so that the lambda can reach it without a capture, and so it has to be
    // emptied by hand.
    drawn.clear();
    EntFontServices font;
    font.printTextFlags = [](float, float, int, float, float, const char* key, int argument) {
        drawn.push_back(std::string(key) + " " + std::to_string(argument));
    };
    entSvcSetFont(font);
    s.leavingMissionCountdown(4);
    // The argument stops at 0 once the kick time has passed and does not go negative.
    EXPECT_EQ(drawn, (std::vector<std::string>{"LeavingMissionTimeDisconnect 0"})) << "the kick time is past";
    drawn.clear();
    // A negative argument draws nothing, even though the kick time is still set.
    s.leavingMissionCountdown(-1);
    EXPECT_TRUE(drawn.empty());
    // Puts back an empty font table, so that later drawing does not end up in this test's list.
    entSvcSetFont(EntFontServices{});
}

// A fading entity still holds its place in the table but is counted apart from the live ones, so
// the two critters give one live and one fading. Of the three live rows that are neither player
// nor critter, two count as NPCs, and none counts as a car. The fading row of kind 8 is the door.
TEST_F(EntShell, TheTableCountsLiveAndFadingEntitiesByKind) {
    const struct {
        int kind;
        bool fading;
    } made[] = {{kEntKindPlayer, false}, {kEntKindCritter, false}, {kEntKindCritter, true},
                {1, false}, {kEntKindByTypeName, false}, {8, true}, {kEntKindNoExtrapolate, false}};
    for (const auto& m : made) {
        Entity* e = entCreate();
        entTypes[e->slot].kind = m.kind;
        if (m.fading) e->fadeState = kEntFadeOut;
    }
    EntityCounts c{};
    svcEntities().countKinds(&c);
    EXPECT_EQ(c.live[kEntCountPlayers], 1);
    EXPECT_EQ(c.live[kEntCountCritters], 1);
    EXPECT_EQ(c.fading[kEntCountCritters], 1);
    EXPECT_EQ(c.live[kEntCountNpcs], 2);
    EXPECT_EQ(c.fading[kEntCountDoors], 1);
    EXPECT_EQ(c.live[kEntCountCars] + c.fading[kEntCountCars], 0);
}

// The effect makes a full circle: a running tracker on one entity is turned into a demo event, and
// that event becomes a pending effect on another entity. Comparing the result with the first NetFx
// catches a field lost in either conversion.
TEST_F(EntShell, AnEffectTheRecorderReadsComesBackToPlaybackUnchanged) {
    Entity* e = entCreate();
    // The origin below names entity 12, which is this entity's own server id.
    e->serverId = 12;
    NetFx fx{};
    fx.command = kNetFxMaintained;
    fx.netId = 4321;
    fx.handle = 3;
    fx.clientTriggerFx = 9;
    fx.radius = 2.5f;
    fx.power = 7;
    fx.debris = 4;
    fx.requestFlags = kNetFxRequestColors;
    // Two rows of the color table are filled, so the memcmp further down would notice a row that
    // was not carried over.
    fx.colors[0][0] = 10, fx.colors[0][3] = 255, fx.colors[1][1] = 20;
    fx.originType = kNetFxTargetEntity;
    fx.originEnt = 12;
    fx.boneId = 5;
    fx.targetType = kNetFxTargetPosition;
    setVec3(fx.targetPos, 1, 2, 3);
    NetFxTracker* t = entAllocFxTracker(e);
    ASSERT_NE(t, nullptr);
    t->fx = fx;
    // The recorder asks for active effects, so the tracker is marked as running before the walk.
    t->state = kNetFxTrackerRunning;

    static std::vector<DemoFxEvent> seen;
    seen.clear();
    svcDemo().forEachActiveFx(e, [](const DemoFxEvent* ev, void*) { seen.push_back(*ev); }, nullptr);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, kDemoFxMaintained);
    EXPECT_EQ(seen[0].id, 4321);
    EXPECT_EQ(seen[0].origin.kind, kDemoFxPlaceEntity);
    EXPECT_EQ(seen[0].origin.bone, 5);
    EXPECT_EQ(seen[0].target.kind, kDemoFxPlacePosition);
    EXPECT_TRUE(svcDemo().hasFx(e, 4321));
    // The neighbouring id shows that hasFx compares ids and does not merely report that the entity
    // has some effect.
    EXPECT_FALSE(svcDemo().hasFx(e, 4322));

    Entity* other = entCreate();
    // The second entity has no tracker, so its effect can come only from the event.
    svcDemo().addPendingFx(other, &seen[0]);
    ASSERT_EQ(other->netFxCount, 1);
    const NetFx& back = other->netFx[0];
    EXPECT_EQ(back.command, fx.command);
    EXPECT_EQ(back.netId, fx.netId);
    EXPECT_EQ(back.handle, fx.handle);
    EXPECT_EQ(back.clientTriggerFx, fx.clientTriggerFx);
    EXPECT_FLOAT_EQ(back.radius, fx.radius);
    EXPECT_EQ(back.power, fx.power);
    EXPECT_EQ(back.debris, fx.debris);
    // Only the color bit is compared, so other request flags may differ after the round trip.
    EXPECT_EQ(back.requestFlags & kNetFxRequestColors, kNetFxRequestColors);
    EXPECT_EQ(std::memcmp(back.colors, fx.colors, sizeof fx.colors), 0);
    EXPECT_EQ(back.originEnt, 12);
    EXPECT_EQ(back.boneId, 5);
    EXPECT_EQ(back.targetType, kNetFxTargetPosition);
    EXPECT_FLOAT_EQ(back.targetPos[2], 3);
    EXPECT_TRUE(svcDemo().hasFx(other, 4321)) << "a pending effect counts";
}

// Ids of 0 and below are not written, and only the 55 has to appear in the file.
TEST_F(EntShell, ARemovalIsWrittenOnlyUnderTheIdThatWent) {
    // Locals are destroyed in reverse order, so the working directory is restored before the
    // temporary directory goes.
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd(dir.path());
    fileResetForTests();
    demoRecordStart("removals");
    ASSERT_TRUE(demoIsRecording());
    entDemoRecordDelete(0);   // would remove every entity of the demo
    entDemoRecordDelete(-1);
    entDemoRecordDelete(55);
    // The recording is ended before the file is read, so the text is complete.
    demoStop();
    const std::string text = vtrtest::readFile(dir.file("client_demos/removals.vtrdemo"));
    // Ids are padded to three columns and followed by a space, hence two spaces after 55 and three
    // after 0.
    EXPECT_NE(text.find("55  DEL"), std::string::npos) << text;
    EXPECT_EQ(text.find("0   DEL"), std::string::npos) << text;
    fileResetForTests();
}

}  // namespace
