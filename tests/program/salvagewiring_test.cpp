// The salvage windows and the enhancement icons through the program's installs: the map
// server's open and use-now questions reach the salvage window, "vault" and the storage
// object's click reach personal storage, the display record draws through the icon hook, and
// the HUD's power information reads the enhancement totals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/cmdparse.h"
#include "character/boost.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "economy/econhooks.h"
#include "economy/enhicon.h"
#include "economy/salvagewin.h"
#include "economy/storedsalvage.h"
#include "economy/uienhancement.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "hud/hudhooks.h"
#include "program.h"
#include "protocol/mapcmds.h"
#include "ui/sprite.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uidialog.h"
#include "widgets/uiworldclick.h"

namespace {

using namespace clienttest;

// Puts two salvage definitions into the global list, enters a game and then works the windows from
// outside, by server packets, a console command and installed hooks. What happened is read from
// the dialog queue, the window state, the sprite list or a returned value. The global list points
// at members of the fixture, so it is filled in set-up and taken apart in tear-down, while they
// still exist. The last two tests build their power data as locals and need the fixture only for
// the installed program.
class SalvageWiring : public Program {
protected:
    Salvage crate{}, pack{};
    const char** rewards = nullptr;

    void SetUp() override {
        Program::SetUp();
        me_ = enterGame(server);
        ASSERT_NE(me_, nullptr);
        // One reward list serves both definitions, so tear-down destroys it once.
        eaPush(&rewards, "VeraviriRewards");
        for (Salvage* s : {&crate, &pack}) {
            s->pchName = s == &crate ? "Veraviri_Crate" : "Veraviri_Pack";
            s->pchDisplayName = s->pchName;
            s->pchDisplayTabName = "PackTab";
            s->ppchRewardTables = rewards;
            eaPush(&g_SalvageDefs.ppSalvage, s);
        }
        // Only the pack is for immediate use. The crate stays a thing to be opened, so each
        // question has its own item.
        pack.flags = kSalvageFlag_ImmediateUse;
        salvageWindowResetForTests();
        personalStorageResetForTests();
    }
    void TearDown() override {
        dialogClearQueue(0);
        salvageWindowResetForTests();
        personalStorageResetForTests();
        eaDestroy(&g_SalvageDefs.ppSalvage);
        eaDestroy(&rewards);
        leave();
        Program::TearDown();
    }
    maptest::MapServer server;
    Entity* me_ = nullptr;
};

TEST_F(SalvageWiring, TheServersOpenRequestAsksAboutTheNamedSalvageOnly) {
    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_OPEN_SALVAGE_REQUEST);
        pktSendString(p, "Nothing_Here");
        // The number follows even for an unknown name, and has to be read although nothing is
        // asked.
        pktSendBitsAuto(p, 4);
    }));
    EXPECT_TRUE(dialogQueueList().empty()) << "a name that names no salvage is ignored";
    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_OPEN_SALVAGE_REQUEST);
        // Written in lower case while the definition has capitals: the lookup ignores case.
        pktSendString(p, "veraviri_crate");
        pktSendBitsAuto(p, 0);
    }));
    ASSERT_EQ(dialogQueueList().size(), 1u);
    EXPECT_STREQ(dialogQueueList()[0]->checkBoxes[0].optionName, "HideOpenSalvagePrompt");
}

TEST_F(SalvageWiring, TheUseNowAnswerReachesTheRememberedItem) {
    // The question has to come first, because the server's answer is matched to the item it
    // remembered.
    salvageUseNowAsk(&pack);
    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_SALVAGE_IMMEDIATE_USE_STATUS);
        pktSendString(p, "Veraviri_Pack");
        // 0x102 is 258, and its low byte is 2. Taken whole, it would not be that status.
        pktSendBitsAuto(p, 0x102);  // only the low byte counts: a notice
        pktSendString(p, "<b>Veraviri</b>");
    }));
    ASSERT_EQ(dialogQueueList().size(), 1u);
    EXPECT_EQ(dialogQueueList()[0]->type, DIALOG_OK);
    // The text arrives with its tags as sent.
    EXPECT_STREQ(dialogQueueList()[0]->text, "<b>Veraviri</b>");
    EXPECT_TRUE(dialogQueueList()[0]->flags & DLGFLAG_LITERAL_TEXT);
}

TEST_F(SalvageWiring, VaultOpensStorageThatNeverClosesByDistanceAndTheObjectsClickIsRemembered) {
    ASSERT_NE(windowState(kStoredSalvageWindow)->drawFunction, nullptr);
    ASSERT_NE(windowState(kSalvageWindow)->drawFunction, nullptr);
    const Vec3 at = {5, 0, 0};
    ASSERT_NE(worldClickHooks().rememberStorage, nullptr);
    // The click comes before the command, so that openedAt is true and "vault" has something to
    // clear.
    worldClickHooks().rememberStorage(at);
    EXPECT_TRUE(storedSalvageWindow().openedAt);
    EXPECT_FLOAT_EQ(storedSalvageWindow().openPosition[0], 5);
    cmdParse("vault", 0, 0);
    EXPECT_FALSE(storedSalvageWindow().openedAt);
    EXPECT_EQ(windowGetMode(kStoredSalvageWindow), kWdwGrowing);
}

TEST_F(SalvageWiring, TheDisplayRecordDrawsItsIconThroughTheInstalledHook) {
    ASSERT_EQ(economyHooks().drawEnhancement, &drawEnhancement);
    BasePower def{};
    def.pchName = def.pchFullName = "Veraviri_Spark";
    def.pchIconName = "Veraviri_Spark.tga";
    // With no type entry the icon layers stay out; the number frame remains.
    uiEnhancement record{};
    record.definition = &def;
    record.level = 9;
    record.tint = 0xFFFFFFFFu;
    // Empties the list, so that the count below comes from this one draw.
    spriteListReset();
    uiEnhancementDraw(&record, 100, 100, 10, 1, 1, 0, 0, false, false, 0);
    EXPECT_GE(spriteListCount(), 1) << "the level's number frame, drawn only by the installed hook";
}

TEST_F(SalvageWiring, ThePowerInformationReadsTheSlottedEnhancementsTotals) {
    ASSERT_NE(hudHooks().powerEnhancementStrengths, nullptr);
    ASSERT_NE(economyHooks().powerStatsRows, nullptr);
    ASSERT_NE(economyHooks().summonsActiveVillain, nullptr);
    // An unknown name is answered with false, which also shows that the hook can be called and is
    // not merely set.
    EXPECT_FALSE(economyHooks().summonsActiveVillain("No_Such_Villain"));
    BasePower blast{}, spark{};
    AttribModTemplate t{};
    t.bBoostTemplate = 1;
    // The offset is in bytes and an attribute is a 4-byte float, so attribute 84 lies at 336. The
    // result is read back from strengths[84].
    t.offAttrib = 84 * 4;  // accuracy
    t.offAspect = kModAspect_Strength;
    // Takes diminishing returns out of the sum, so the expected value does not depend on their
    // curves.
    t.bBoostIgnoreDiminishing = 1;
    t.fScale = 1;
    eaPush(&spark.ppTemplates, &t);
    Character c{};
    // The character and the enhancement below are both at 9, so no level difference enters the
    // result.
    c.level = c.combatLevel = 9;
    PowerSet set{};
    // The power leads to its set and the set to the character, which is how the level can be found
    // from the power alone.
    set.pOwner = &c;
    Power power{};
    power.pDefinition = &blast;
    power.pOwnerSet = &set;
    float strengths[kAttribCount] = {};
    EXPECT_FALSE(hudHooks().powerEnhancementStrengths(&power, strengths)) << "nothing slotted";
    const float vars[1] = {0.25f};
    Boost* b = boost_Create(&spark, 0, &power, 9, 0, vars, 1, nullptr, 0);
    eaPush(&power.ppSlots, b);
    BoostTables saved = boostTables();
    // One factor of 1.0 in place of the loaded table. With scale 1 and variable 0.25, the total is
    // 0.25 * 1 * 1.0 = 0.25.
    boostTables().effectAbove = {1.0f};
    ASSERT_TRUE(hudHooks().powerEnhancementStrengths(&power, strengths));
    EXPECT_FLOAT_EQ(strengths[84], 0.25f);
    boostTables() = saved;
    // The slot array holds just a pointer, so the enhancement is destroyed on its own before the
    // array.
    boost_Destroy(b);
    eaDestroy(&power.ppSlots);
    eaDestroy(&spark.ppTemplates);
}

}  // namespace
