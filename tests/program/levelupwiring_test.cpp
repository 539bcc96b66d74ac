// The level-up through the program's installs: the map server's level-up command (83) opens the
// power choice or the slot placement screen afresh by the character's schedules, answers at once
// when neither level grants anything, and a level the client does not hold asks
// "BadLocalCharacter"; the three screens are their menus' handlers, and the bought power reaches
// the HUD's trays through the economy's installed hook.
#include <gtest/gtest.h>

#include "character/character.h"
#include "character/classes.h"
#include "character/schedules.h"
#include "charcreate/powerlist.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "economy/econhooks.h"
#include "economy/levelpower.h"
#include "economy/levelspec.h"
#include "entity/tray.h"
#include "entity/entplayer.h"
#include <cstdio>
#include "program.h"
#include "support/character/charkit.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"
#include "ui/uimenu.h"
#include "widgets/uidialog.h"

namespace {

using namespace clienttest;

class LevelUpWiring : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        saved_ = g_Schedules;
        g_Schedules = LevelSchedulesFile{};
        eaiPush(&g_Schedules.powers.piPower, 4);
        eaiPush(&g_Schedules.powers.piAssignableBoost, 2);
        entResetForTests();
        me = enterGame(server);
        ASSERT_NE(me, nullptr);
        levelPowerResetForTests();
        levelSpecResetForTests();
        dialogClearQueue(0);
        commNewInputPacket();
    }
    void TearDown() override {
        dialogClearQueue(0);
        levelPowerResetForTests();
        levelSpecResetForTests();
        eaiDestroy(&g_Schedules.powers.piPower);
        eaiDestroy(&g_Schedules.powers.piAssignableBoost);
        g_Schedules = saved_;
        leave();
        commNewInputPacket();
        Program::TearDown();
    }
    static bool levelUp(int level) {
        return receive([=](Packet* p) {
            pktSendBitsPack(p, 1, SERVER_LEVEL_UP);
            pktSendBits(p, 1, 1);
            pktSendBitsPack(p, 4, uint32_t(level));
        });
    }
    maptest::MapServer server;
    Entity* me = nullptr;
    LevelSchedulesFile saved_{};
};

TEST_F(LevelUpWiring, TheScreensAreTheirMenusHandlers) {
    EXPECT_EQ(menuHandler(MENU_LEVEL_POWER), &levelPowerMenu);
    EXPECT_EQ(menuHandler(MENU_LEVEL_POOL_EPIC), &levelPoolEpicMenu);
    EXPECT_EQ(menuHandler(MENU_LEVEL_SPEC), &levelSpecMenu);
}

TEST_F(LevelUpWiring, TheServersLevelUpOpensTheScreenTheSchedulesGrant) {
    // The schedules count up: a power (slot) is granted from its level on while none is bought.
    struct Case {
        int powerAt, slotAt, level;
        int menu;
    } cases[] = {
        {4, 9, 4, MENU_LEVEL_POWER},  // a power at this level
        {4, 9, 3, MENU_LEVEL_POWER},  // a power at the next
        {9, 2, 2, MENU_LEVEL_SPEC},   // a slot at this level
        {9, 2, 1, MENU_LEVEL_SPEC},   // a slot at the next
        {4, 2, 2, MENU_LEVEL_SPEC},   // a slot here comes before a power at the next level
    };
    for (const Case& k : cases) {
        start_menu(MENU_GAME);
        g_Schedules.powers.piPower[0] = k.powerAt;
        g_Schedules.powers.piAssignableBoost[0] = k.slotAt;
        me->pchar->level = k.level;
        levelPower().entered = true;
        levelSpec().entered = true;
        ASSERT_TRUE(levelUp(k.level)) << k.level;
        EXPECT_EQ(menuRequested(), k.menu) << k.level;
        // Opened afresh: the screen's first frame comes again.
        EXPECT_FALSE(k.menu == MENU_LEVEL_POWER ? levelPower().entered : levelSpec().entered) << k.level;
    }
}

TEST_F(LevelUpWiring, NothingGrantedAnswersAtOnceAndAnotherLevelAsksBadLocalCharacter) {
    me->pchar->level = 0;  // neither level index 0 nor 1 grants anything
    start_menu(MENU_GAME);
    commNewInputPacket();
    ASSERT_TRUE(levelUp(0));
    EXPECT_EQ(menuRequested(), MENU_GAME);
    Packet* p = vtrtest::receivedCopy(commInputPacket());
    EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(CLIENTINP_LEVEL));
    EXPECT_EQ(pktGetBits(p, 1), 1u);
    EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(CLIENTINP_CONTACT_DIALOG_RESPONSE));
    EXPECT_EQ(pktGetBitsPack(p, 1), 1u);
    pktFree(p);
    ASSERT_TRUE(levelUp(4));  // the client holds level index 0
    EXPECT_TRUE(dialogInQueue(localizedPrintf("BadLocalCharacter"), nullptr));
    EXPECT_EQ(menuRequested(), MENU_GAME);
}

// A build the player never filled gets the primary and secondary sets of build 0 when the level
// up arrives on it; a build already filled, and the current one once filled, stay as they are.
TEST_F(LevelUpWiring, TheServersLevelUpFillsTheBuildsThePlayerNeverFilled) {
    PowerDictionary saved = g_PowerDictionary;
    charkit::loadPowerTexts(chartest::kCategories, chartest::kSets, chartest::kPowers);
    CharacterClass cls{};
    cls.pchName = "Class_Tidecaller";
    for (int i = 0; i < eaSize(&g_PowerDictionary.ppPowerCategories); ++i) {
        const PowerCategory* cat = g_PowerDictionary.ppPowerCategories[i];
        if (std::string(cat->pchName) == "Arcane_Blast") cls.pcat[kClassCategory_Primary] = cat;
        if (std::string(cat->pchName) == "Arcane_Guard") cls.pcat[kClassCategory_Secondary] = cat;
    }
    Character* c = me->pchar;
    character_Create(c, me, nullptr, &cls);
    std::snprintf(me->pl->primarySetName, sizeof me->pl->primarySetName, "%s", "Flame");
    std::snprintf(me->pl->secondarySetName, sizeof me->pl->secondarySetName, "%s", "Ward");
    character_AddPowerSet(charkit::set("Arcane_Blast.Flame"), c);
    character_AddPowerSet(charkit::set("Arcane_Guard.Ward"), c);
    const int filled = eaSize(&c->powerSets);
    entity_SwitchBuild(me, 3);
    character_AddPowerSet(charkit::set("Epic.Storm"), c);  // build 3 is the player's own
    entity_SwitchBuild(me, 2);
    const int empty = eaSize(&c->powerSets);
    ASSERT_LT(empty, filled);
    start_menu(MENU_GAME);
    ASSERT_TRUE(levelUp(c->level));
    EXPECT_EQ(c->currentBuild, 2);
    auto names = [&](int b) {
        std::vector<std::string> out;
        PowerSet** list = b == c->currentBuild ? c->powerSets : c->buildPowerSets[b];
        for (int i = 0; i < eaSize(&list); ++i) out.push_back(list[i] && list[i]->pDefinition ? list[i]->pDefinition->pchFullName : "");
        return out;
    };
    for (int b = 1; b < kCharacterBuilds; ++b) {
        const std::vector<std::string> sets = names(b);
        if (b == 3) {
            EXPECT_EQ(sets.back(), "Epic.Storm");
            continue;
        }
        ASSERT_EQ(int(sets.size()), filled) << b;
        EXPECT_EQ(sets[sets.size() - 2], "Arcane_Blast.Flame") << b;
        EXPECT_EQ(sets.back(), "Arcane_Guard.Ward") << b;
    }
    // Filled now: a second level up adds nothing.
    ASSERT_TRUE(levelUp(c->level));
    EXPECT_EQ(eaSize(&c->powerSets), filled);
    entity_SwitchBuild(me, 0);
    character_Destroy(c);
    charkit::freePowers();
    g_PowerDictionary = saved;
}

TEST_F(LevelUpWiring, TheBoughtPowerReachesTheHudsTrayThroughTheInstalledHook) {
    ASSERT_NE(economyHooks().trayAddFirstEmpty, nullptr);
    ASSERT_NE(economyHooks().trayAddPreferLast, nullptr);
    std::snprintf(me->authName, sizeof me->authName, "%s", "Veraviri");
    TrayObj obj{};
    obj.type = kTrayItemType_Power;
    obj.scale = 1;
    obj.iset = 1;
    obj.ipow = 0;
    economyHooks().trayAddFirstEmpty(&obj);
    const TrayObj* slot =
        tray_GetObj(me->pl->tray, kTrayKind_Main, me->pchar->currentBuild, me->pl->tray->curTray[0], 0, false);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->type, kTrayItemType_Power);
    EXPECT_EQ(slot->iset, 1);
}

}  // namespace
