// What the lower subsystems reach of the HUD, the economy and the characters through the tables
// the program fills at start-up: the inspiration console commands out to the map server, the
// pet inspiration commands' status check, the incarnate window's tray entries, the interface's
// tab drag riding the tray drag, the loading screen's progress bar, the door commands' window
// checks, the server's "found" notices for a level and a badge, the combat message's wording
// and a kiosk's command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cmdparse.h"
#include "app/services.h"
#include "character/character.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "character/powers.h"
#include "core/earray.h"
#include "economy/badgewin.h"
#include "economy/econhooks.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/tray.h"
#include "graphics/loadscreen.h"
#include "hud/mapselect.h"
#include "hud/pets.h"
#include "hud/statuswindow.h"
#include "hud/trays.h"
#include "hud/traywindow.h"
#include "hud/xpbar.h"
#include "program.h"
#include "app/mainloop.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapcmds.h"
#include "protocol/playercmds.h"
#include "protocol/scenecmds.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uibars.h"
#include "ui/uihooks.h"
#include "ui/uiwindows.h"
#include "widgets/uicursor.h"
#include "widgets/uimouse.h"
#include "widgets/uitabcontrol.h"
#include "widgets/uiworldclick.h"
#include "world/groupprops.h"

namespace {

using namespace clienttest;

// The inspiration tiers' definitions and one power with an attribute-modifier template, in a
// dictionary of their own for the test's length.
class Definitions {
public:
    Definitions() {
        saved_ = g_PowerDictionary;
        category_.pchName = "Inspirations";
        small_.pchName = "Small";
        small_.pchFullName = "Inspirations.Small";
        small_.pcatParent = &category_;
        eaPush(&category_.ppPowerSets, &small_);
        luck_.pchName = "Luck";
        luck_.pchFullName = "Inspirations.Small.Luck";
        luck_.pchDisplayName = "Veraviri_Fortune";
        luck_.pchDisplayAttackerHit = "VeraviriFortuneLands";
        luck_.pchDisplayVictimHit = "VeraviriFortuneStrikesYou";
        luck_.psetParent = &small_;
        luck_.eType = kPowerType_Inspiration;
        eaPush(&small_.ppPowers, &luck_);
        mod_.pchDisplayAttackerHit = "VeraviriTemplateLands";
        mod_.pchDisplayVictimHit = "VeraviriTemplateStrikesYou";
        mod_.ppowBase = &luck_;
        eaPush(&luck_.ppTemplates, &mod_);
        eaPush(&dict_.ppPowerCategories, &category_);
        eaPush(&dict_.ppPowerSets, &small_);
        eaPush(&dict_.ppPowers, &luck_);
        powerdict_BuildIndexes(&dict_, false);
        g_PowerDictionary = dict_;
    }
    ~Definitions() {
        g_PowerDictionary = saved_;
        powerdict_FreeIndexes(&dict_);
        eaDestroy(&dict_.ppPowerCategories);
        eaDestroy(&dict_.ppPowerSets);
        eaDestroy(&dict_.ppPowers);
        eaDestroy(&luck_.ppTemplates);
        eaDestroy(&small_.ppPowers);
        eaDestroy(&category_.ppPowerSets);
    }
    Definitions(const Definitions&) = delete;
    Definitions& operator=(const Definitions&) = delete;

    const BasePower& luck() const { return luck_; }

private:
    PowerDictionary dict_{}, saved_{};
    PowerCategory category_{};
    BasePowerSet small_{};
    BasePower luck_{};
    AttribModTemplate mod_{};
};

class HudSeams : public Program {
protected:
    maptest::MapServer server;

    void SetUp() override {
        Program::SetUp();
        lines().clear();
        savedChat_ = svcChat();
        ChatServices chat = savedChat_;
        chat.systemMessage = [](const char* text, int type) { lines().push_back(std::to_string(type) + " " + text); };
        svcSetChat(chat);
    }
    void TearDown() override {
        svcSetChat(savedChat_);
        petsResetForTests();
        trayObjClearDrag();
        trayModelResetForTests();
        freeCharacter(me);
        leave();
        Program::TearDown();
    }
    static std::vector<std::string>& lines() {
        static std::vector<std::string> text;
        return text;
    }
    void enter() {
        me = enterGameWithCharacter(server, 3, 2);
        ASSERT_NE(me, nullptr);
        received();
    }
    // The client commands the server received since the last call.
    std::vector<maptest::ClientCommand> received() { return commandsSince(server, seen); }
    static BasePower inspiration(const char* name, const char* displayName) {
        BasePower p{};
        p.pchName = name;
        p.pchDisplayName = displayName;
        p.eType = kPowerType_Inspiration;
        return p;
    }
    void put(int column, int row, const BasePower* power) { me->pchar->inspirations[column * kInspirationRowsMax + row] = power; }

    Entity* me = nullptr;
    size_t seen = 0;
    ChatServices savedChat_;
};

uint32_t word(int v) { return uint32_t(v); }

// "inspexec_slot" uses the first row, "inspexec_tray" a row and a column (both counted from 1),
// "inspexec_name" a display name before an internal one, "insp_delete" moves it to nowhere; a
// slot outside the grid does nothing.
TEST_F(HudSeams, InspirationCommandsUseAndDeleteTheirSlotsAtTheMapServer) {
    enter();
    const BasePower spark = inspiration("Spark", "Veraviri_Spark");
    const BasePower ember = inspiration("Ember", "Spark");
    const BasePower gleam = inspiration("Gleam", "Veraviri_Gleam");
    put(0, 0, &spark);
    put(1, 0, &ember);
    put(0, 1, &gleam);
    cmdParseDefault("inspexec_slot 2");
    cmdParseDefault("inspexec_tray 2 1");
    cmdParseDefault("inspexec_name spark");  // Ember's display name, though Spark's own name comes first
    cmdParseDefault("insp_delete veraviri_gleam");
    auto sent = received();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].id, CLIENTINP_ACTIVATE_INSPIRATION);
    EXPECT_EQ(sent[0].values, (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(sent[1].id, CLIENTINP_ACTIVATE_INSPIRATION);
    EXPECT_EQ(sent[1].values, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(sent[2].values, (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(sent[3].id, CLIENTINP_MOVE_INSPIRATION);
    EXPECT_EQ(sent[3].values, (std::vector<uint32_t>{0, 1, word(-1), word(-1)}));

    for (const char* line : {"inspexec_slot 0", "inspexec_slot 4", "inspexec_tray 3 1", "inspexec_name Nokarel",
                             "insp_delete Nokarel"})
        cmdParseDefault(line);
    EXPECT_TRUE(received().empty());
}

// "insp_combine" turns a tier inspiration's display name into its name and hands the merge to
// the map server as a server command.
TEST_F(HudSeams, CombiningNamesTheTierInspirationsForTheServer) {
    enter();
    Definitions defs;
    cmdParseDefault("insp_combine veraviri_fortune Sturdy");
    const auto sent = received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, CLIENTINP_SVRCMD);
    EXPECT_NE(sent[0].text.find("mergeInsp Luck Sturdy"), std::string::npos) << sent[0].text;
}

// The pet inspiration commands run the pets' status check first; an inspiration the grid lacks,
// or no pet of that name, gives nothing.
TEST_F(HudSeams, PetInspirationCommandsCheckTheStatusAndFindTheInspiration) {
    enter();
    const BasePower spark = inspiration("Spark", "Veraviri_Spark");
    put(0, 0, &spark);
    me->statusValue = 1 << 0;  // held
    cmdParseDefault("inspexec_pet_target Veraviri_Spark");
    EXPECT_EQ(lines(), (std::vector<std::string>{"15 PetCommandFailBadStatus"}));
    me->statusValue = 0;
    cmdParseDefault("inspexec_pet_name Tazu Veraviri_Spark");
    cmdParseDefault("inspexec_pet_target Nokarel");
    EXPECT_EQ(lines().size(), 1u);
    EXPECT_TRUE(received().empty());
}

// The incarnate window's "add to tray" and "remove from tray" are the powers window's: the
// ability goes into the first free slot of the highest shown row's tray and out again.
TEST_F(HudSeams, TheIncarnateMenuPutsAnAbilityIntoTheShownTrayAndTakesItOut) {
    enter();
    trayModel().stickyFlags = 1;  // row 0 shown
    Tray* tray = tray_Of(me);
    ASSERT_NE(tray, nullptr);
    const int trayNum = tray->curTray[0];
    TrayObj ability{};
    trayobj_InitPower(&ability, 0, 0, 0);
    ASSERT_NE(economyHooks().powerToTray, nullptr);
    economyHooks().powerToTray(&ability);
    const int build = me->pchar->currentBuild;
    const TrayObj* slot = tray_GetObj(tray, kTrayKind_Main, build, trayNum, 0, false);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->type, kTrayItemType_Power);
    economyHooks().powerToTray(&ability);  // already there: no second copy
    const TrayObj* next = tray_GetObj(tray, kTrayKind_Main, build, trayNum, 1, false);
    EXPECT_TRUE(!next || next->type == kTrayItemType_None);
    economyHooks().powerFromTray(&ability);
    slot = tray_GetObj(tray, kTrayKind_Main, build, trayNum, 0, false);
    EXPECT_TRUE(!slot || slot->type == kTrayItemType_None);
}

// A chat tab dragged by the tab control is the interface's one drag: the tab comes back as the
// dragged tab, widget input is held while it lasts, a power's drag is no tab, and the clear ends it.
TEST_F(HudSeams, ATabDragIsTheTrayDragCarryingTheTab) {
    int tab = 0;
    ASSERT_NE(uiHudHooks().dragStart, nullptr);
    uiHudHooks().dragStart(kTrayObjTab, &tab, "map_tab_inactive.tga", 1.0f);
    EXPECT_TRUE(trayDrag().dragging);
    EXPECT_EQ(trayDrag().obj.type, kTrayObjTab);
    EXPECT_EQ(static_cast<void*>(uiTabDragged()), static_cast<void*>(&tab));
    EXPECT_TRUE(uiHudHooks().dragInProgress());
    EXPECT_TRUE(mouseInputBlocked());
    EXPECT_EQ(cursorState().dragging, 1);
    uiHudHooks().dragClear();
    EXPECT_FALSE(trayDrag().dragging);
    EXPECT_EQ(uiTabDragged(), nullptr);
    EXPECT_FALSE(mouseInputBlocked());

    TrayObj power{};
    trayobj_InitPower(&power, 0, 0, 0);
    power.trayKind = power.trayNum = power.slotNum = -1;
    trayObjStartDrag(&power, nullptr, 0, 1.0f);
    EXPECT_TRUE(uiHudHooks().dragInProgress());
    EXPECT_EQ(uiTabDragged(), nullptr);
}

// The loading screen's progress bar is the status window's bar: sprites of the frame in the
// loading screen's colour.
TEST_F(HudSeams, TheLoadingBarIsDrawnAsAStatusBar) {
    uiArtSetLookup(&flatWhiteArt);
    // The bars keep the art they found first: an earlier test's may be art of another lookup.
    barsResetArtForTests();
    const float savedStep = TIMESTEP;
    ASSERT_NE(loadScreenUiHooks().statusBar, nullptr);
    // The bar grows toward its fraction over the frames, as the status window's bars do.
    TIMESTEP = 1;
    for (int frame = 0; frame < 120; ++frame) {
        spriteListReset();
        loadScreenUiHooks().statusBar(312, 753, 6010, 400, 100000000, 200000000, 0x5ffff, 9);
    }
    int barColoured = 0;
    for (int i = 0; i < spriteListCount(); ++i)
        barColoured += spriteListGet(spriteListNext(i))->rgba[0] == 0x5ffffu;
    EXPECT_GT(spriteListCount(), 0);
    EXPECT_GT(barColoured, 0);
    spriteListReset();
    statusWindowResetForTests();
    barsResetArtForTests();
    uiArtSetLookup(nullptr);
    TIMESTEP = savedStep;
}

// The door commands' checks of the player's command table are the map select window's: the base
// choice only while it is open, and the close step shuts it.
TEST_F(HudSeams, DoorChoicesFollowTheMapSelectWindow) {
    mapSelectResetForTests();
    EXPECT_FALSE(playerCall(&PlayerCmdServices::doorChoiceBaseMode));
    mapSelectOpen();
    windowSetMode(kWdwMapSelect, kWdwOpen);
    EXPECT_TRUE(playerCall(&PlayerCmdServices::doorChoiceBaseMode));
    playerCall(&PlayerCmdServices::closeDoorChoice);
    EXPECT_FALSE(playerCall(&PlayerCmdServices::doorChoiceBaseMode));
    EXPECT_NE(windowGetMode(kWdwMapSelect), kWdwOpen);
    mapSelectResetForTests();
}

// The server's "found" notices: a level raises the experience ring's sweep to the new-level
// state (a lower state never lowers it), an earned badge has the badge window draw every row.
TEST_F(HudSeams, FoundNoticesRunTheLevelSweepAndRedrawTheBadges) {
    xpBarResetForTests();
    floaterShowFound(0, "FloatLeveled");
    EXPECT_EQ(xpSweep().state, 2);
    xpSweepRaise(1);
    EXPECT_EQ(xpSweep().state, 2);
    badgeWindowState()->redrawAll = false;
    floaterShowFound(0, "FloatEarnedBadge");
    EXPECT_TRUE(badgeWindowState()->redrawAll);
    xpBarResetForTests();
}

// A combat message is worded from the power of its numeric id, or from one of its templates; an
// id or a template index the definitions lack words nothing.
TEST_F(HudSeams, CombatMessagesAreWordedFromThePowerDefinitions) {
    Definitions defs;
    const uint32_t id = uint32_t(basePower_CRC(&defs.luck()));
    PowerCombatTexts texts{};
    ASSERT_NE(commGameCmdServices().powerCombatTexts, nullptr);
    ASSERT_TRUE(commGameCmdServices().powerCombatTexts(id, -1, &texts));
    EXPECT_STREQ(texts.displayName, "Veraviri_Fortune");
    EXPECT_STREQ(texts.attackerHit, "VeraviriFortuneLands");
    EXPECT_STREQ(texts.victimHit, "VeraviriFortuneStrikesYou");
    ASSERT_TRUE(commGameCmdServices().powerCombatTexts(id, 0, &texts));
    EXPECT_STREQ(texts.attackerHit, "VeraviriTemplateLands");
    EXPECT_STREQ(texts.victimHit, "VeraviriTemplateStrikesYou");
    EXPECT_FALSE(commGameCmdServices().powerCombatTexts(id, 1, &texts));
    EXPECT_FALSE(commGameCmdServices().powerCombatTexts(id + 1, -1, &texts));
}

// A kiosk in the world sends "kiosk <name> home" to the map server; a name that is not one plain
// word could add commands of its own and sends nothing.
TEST_F(HudSeams, AKioskSendsItsHomeCommandForAPlainNameOnly) {
    enter();
    const Vec3 at = {0, 0, 0};
    for (const char* name : {"Veraviri_Plaza", "Plaza$$quit", "Plaza home;", "two words"}) {
        GroupDef def{};
        groupDefSetProperty(&def, "Kiosk", name);
        objectInteract(me, &def, at, 0);
        groupDefFreeProperties(&def);
    }
    const auto sent = received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, CLIENTINP_SVRCMD);
    EXPECT_NE(sent[0].text.find("kiosk Veraviri_Plaza home"), std::string::npos) << sent[0].text;
}

}  // namespace
