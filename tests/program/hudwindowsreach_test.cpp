// The status and death windows and the buffs in the running client: the entity code's buff calls
// and the keyboard lights' heartbeat reaching the HUD through the tables it filled at start-up,
// the window manager calling the HUD's draw functions, and the death window's answer reaching
// the loopback map server as command 9, and typed pet commands reaching it as command 115.
#include <gtest/gtest.h>

#include <vector>

#include "app/mainloop.h"
#include "app/services.h"
#include "character/character.h"
#include "character/powerdefs.h"
#include "core/earray.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entservices.h"
#include "app/cmdparse.h"
#include "character/attribdesc.h"
#include "entity/entplayerfull.h"
#include "hud/buffs.h"
#include "hud/combatmonitor.h"
#include "protocol/gamecmdservices.h"
#include "hud/deathwindow.h"
#include "hud/hudhooks.h"
#include "hud/pets.h"
#include "character/classes.h"
#include "entity/entref.h"
#include "hud/targeting.h"
#include "social/chatroute.h"
#include "hud/statuswindow.h"
#include "program.h"
#include "ui/uiwindows.h"

namespace {

using namespace clienttest;

// Puts a player with a living character into a loopback map server. The tests go in through the
// service tables, the window manager's draw pointers or typed commands, then look at HUD state or
// at what received() collects. That method runs frames first, because a command sits in the client
// until the frame loop sends it.
class HudWindowsReach : public Program {
protected:
    maptest::MapServer server;

    void SetUp() override {
        Program::SetUp();
        me = enterGame(server);
        ASSERT_NE(me, nullptr);
        me->pchar = character_Alloc();
        me->pchar->entity = me;
        me->pchar->attrMax.fHitPoints = 100;
        me->pchar->attrCur.fHitPoints = 100;
        // Discards what entering the game sent, so a test's first received() starts from its own
        // commands.
        received();
    }
    void TearDown() override {
        // TearDown runs even after the assertion in SetUp failed, when there is no player to clean
        // up.
        if (me) {
            buffFreeAll(me);
            character_Destroy(me->pchar);
            character_Free(me->pchar);
            // The character was attached by hand, so it is released here and the pointer cleared
            // before leave() deals with the entity.
            me->pchar = nullptr;
        }
        deathWindowResetForTests();
        statusWindowResetForTests();
        leave();
        Program::TearDown();
    }
    // Runs eight frames, then returns the commands that arrived since the last call. Only ids 9,
    // 70 and 115 to 117 pass the filter, so ordinary traffic does not upset the size checks; a
    // test for another command must add its id here or it will see nothing.
    std::vector<maptest::ClientCommand> received() {
        for (int i = 0; i < 8; ++i) Program::frame(server);
        std::vector<maptest::ClientCommand> out;
        for (size_t i = seen; i < server.inputs.size(); ++i)
            for (const auto& c : server.inputs[i].commands)
                if (c.id == 9 || c.id == 70 || (c.id >= 115 && c.id <= 117)) out.push_back(c);
        seen = server.inputs.size();
        return out;
    }
    Entity* me = nullptr;
    size_t seen = 0;
};

// An update is bracketed by buffListBegin and buffListEnd. Buff 500000 carries one attribute, and
// buff 7 shows that null arrays are accepted with a count of zero.
TEST_F(HudWindowsReach, TheEntityCodesBuffCallsFillTheListAndAFreedEntityTakesItsBuffs) {
    BasePower shield{};
    shield.pchName = "Veraviri_Shield";
    const EntHudServices& hud = entSvcHud();
    ASSERT_NE(hud.buffListAdd, nullptr);
    const int attribs[1] = {84};
    const float values[1] = {1.5f};
    hud.buffListBegin(me);
    hud.buffListAdd(500000, me, &shield, 3, attribs, values, 1);
    hud.buffListAdd(7, me, &shield, 0, nullptr, nullptr, 0);
    hud.buffListEnd(me);
    ASSERT_EQ(eaSize(&me->buffs), 2);
    EXPECT_EQ(me->buffs[0]->flags, 3u);
    ASSERT_EQ(me->buffs[0]->effects.size(), 1u);
    EXPECT_EQ(me->buffs[0]->effects[0], 84);
    // The count is checked only after the closing buffListEnd, as in the update above.
    hud.buffListRemove(me, 7);
    hud.buffListEnd(me);
    EXPECT_EQ(eaSize(&me->buffs), 1);
    // A critter's buffs go with it.
    Entity* critter = entCreate();
    hud.buffListAdd(9, critter, &shield, 0, nullptr, nullptr, 0);
    ASSERT_EQ(eaSize(&critter->buffs), 1);
    entFree(critter);
}

// The death window's draw function also decides its mode from the hit points: at 0 a closed window
// starts growing, at 50 it starts shrinking.
TEST_F(HudWindowsReach, TheWindowManagerDrawsTheStatusAndDeathWindowsAndTheAnswerReachesTheServer) {
    WindowState* status = windowState(kWdwStatus);
    WindowState* death = windowState(kWdwDeath);
    ASSERT_NE(status->drawFunction, nullptr);
    ASSERT_NE(death->drawFunction, nullptr);
    windowSetMode(kWdwStatus, kWdwOpen);
    EXPECT_EQ(status->drawFunction(), 0);

    // Forced closed first, so that the growing mode below can only come from the draw call.
    windowSetMode(kWdwDeath, kWdwClosed);
    me->pchar->attrCur.fHitPoints = 0;
    death->drawFunction();
    EXPECT_EQ(windowGetMode(kWdwDeath), kWdwGrowing);
    deathWindowAnswer(false);
    std::vector<maptest::ClientCommand> sent = received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].values, (std::vector<uint32_t>{0}));
    me->pchar->attrCur.fHitPoints = 50;
    deathWindowAnswer(true);  // restored: nothing goes
    death->drawFunction();
    EXPECT_EQ(windowGetMode(kWdwDeath), kWdwShrinking);
    EXPECT_TRUE(received().empty());
}

// The typed word "guard" finds "Veraviri_Guard", so part of the name in another case is enough.
// The key sent is 3 * 460 plus the attribute's offset 8, which is 1388.
TEST_F(HudWindowsReach, MonitorAttributeTypedReachesTheServerAndTheServersListComesBack) {
    AttribDescription guard{};
    guard.pchName = guard.pchDisplayName = "Veraviri_Guard";
    guard.eType = kAttribDescType_Max;
    guard.iOffset = 8;
    AttribCategory category{};
    eaPush(&category.ppAttrib, &guard);
    // Whatever the program loaded is put back afterwards.
    attribdesc_Clear(&g_AttribCategoryList);
    AttribCategory** loaded = g_AttribCategoryList.ppCategories;
    // Nulled so that eaPush starts a new array instead of adding the test's category to the loaded
    // one.
    g_AttribCategoryList.ppCategories = nullptr;
    eaPush(&g_AttribCategoryList.ppCategories, &category);
    attribdesc_BuildIndex(&g_AttribCategoryList);
    // Starts with every entry empty, which is what makes the tenth one the last empty entry below.
    combatMonitorResetForTests();

    cmdParse("monitor_attribute guard", 0, 0);
    std::vector<maptest::ClientCommand> sent = received();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].id, 70);
    // Ten pairs of key and order are sent flat, so the tenth pair is at 18 and 19.
    ASSERT_EQ(sent[0].values.size(), 20u);
    EXPECT_EQ(sent[0].values[18], uint32_t(3 * 460 + 8)) << "the last empty entry";
    EXPECT_EQ(sent[0].values[19], 1u);
    cmdParse("stop_monitor_attribute nothing_like_it", 0, 0);
    EXPECT_TRUE(received().empty());
    // The server's list (command 93) replaces the client's.
    const int keys[10] = {3 * 460 + 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const int orders[10] = {4, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    commGameCmdServices().combatStatsSet(keys, orders);
    EXPECT_EQ(entPlayerCombatMonitor()[0].iKey, 3 * 460 + 8);
    // The typed entry stood in slot 9; a zero here shows that the list was replaced and not
    // merged.
    EXPECT_EQ(entPlayerCombatMonitor()[9].iKey, 0);

    combatMonitorResetForTests();
    // The index is cleared while the attribute and category on this stack still exist, and rebuilt
    // only if there was a loaded list to return to.
    attribdesc_Clear(&g_AttribCategoryList);
    eaDestroy(&g_AttribCategoryList.ppCategories);
    eaDestroy(&category.ppAttrib);
    g_AttribCategoryList.ppCategories = loaded;
    if (loaded) attribdesc_BuildIndex(&g_AttribCategoryList);
}

TEST_F(HudWindowsReach, PetCommandsTypedReachTheServerAndChatKnowsThePlayersPets) {
    CharacterClass mastermind{};
    mastermind.pchName = "Class_Mastermind";
    me->pchar->characterClass = &mastermind;
    Entity* pet = entCreate();
    pet->serverId = 77;
    // Registered by hand because the refresh and the chat check below name the pet only by its
    // server id.
    entFromServerId[77] = pet;
    std::snprintf(pet->name, sizeof pet->name, "%s", "Roreduzaro");
    pet->pchar = character_Alloc();
    pet->pchar->entity = pet;
    pet->pchar->attrCur.fHitPoints = 10;
    pet->erOwner = pet->erCreator = erGetRef(me);
    pet->entFlags |= kEntFlagPet1;
    petListClear();
    entSvcHud().petWindowRefreshEntry(77);
    ASSERT_TRUE(petListContains(pet));
    EXPECT_TRUE(chatRouteHooks().isPet(77));
    EXPECT_FALSE(chatRouteHooks().isPet(78));
    // "petcom" names no pet, so it goes to the one targeted last; its server id 77 leads the
    // values sent.
    targetSelection().lastTargetedPet = erGetRef(pet);
    cmdParse("petcom aggressive follow", 0, 0);
    std::vector<maptest::ClientCommand> sent = received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 115);
    EXPECT_EQ(sent[0].values, (std::vector<uint32_t>{77, 3, 2}));
    // Social's name check stands behind the renames: sixteen characters are refused.
    ASSERT_NE(hudHooks().nameValidate, nullptr);
    EXPECT_EQ(hudHooks().nameValidate("Tazu", false, kPetRenameMax), 0);
    EXPECT_NE(hudHooks().nameValidate("Roreduzaroveravi", false, kPetRenameMax), 0);
    // The pet leaves the list before its character is freed, so the list never holds a pet without
    // one.
    petListClear();
    character_Free(pet->pchar);
    pet->pchar = nullptr;
}

// The glow varies from frame to frame, so the test keeps the peak of eight frames at a tenth of
// health. At half health the result must be exactly 0.
TEST_F(HudWindowsReach, TheLightsHeartbeatIsTheStatusWindowsHeartGlow) {
    ASSERT_NE(svcHud().lowHealthHeartbeat, nullptr);
    statusWindowResetForTests();
    TIMESTEP = 1;
    float highest = 0;
    for (int i = 0; i < 8; ++i) {
        // The frame count is moved on by hand, since no frame loop runs between these calls.
        ++g_frame.frameCount;
        highest = std::max(highest, svcHud().lowHealthHeartbeat(0.1f));
    }
    EXPECT_GT(highest, 0.5f);
    ++g_frame.frameCount;
    EXPECT_EQ(svcHud().lowHealthHeartbeat(0.5f), 0);
}

}  // namespace
