// Character creation through the program's installs: the creation commands reach the creation
// reset through the character select's path (and not from text of servers or players), start-up's
// skin-colour step and the skin change fill the colour table, the shell's frame takes the shared
// tooltip out when nothing set it, and the loading screen's arrow tabs are the creator's.
#include "program.h"

#include "app/cmdparse.h"
#include "app/subsystems.h"

#include <algorithm>
#include <string>
#include <vector>
#include "character/classes.h"
#include "charcreate/costumecolors.h"
#include "charcreate/costumemodel.h"
#include "charcreate/creation.h"
#include "charcreate/creatorchoices.h"
#include "charcreate/powerstep.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumekeys.h"
#include "costume/costumemenu.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "support/charcreate/editorkit.h"
#include "support/character/charkit.h"
#include "support/errorcapture.h"
#include "textparser/parserread.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/namecheck.h"
#include "charcreate/redirect.h"
#include "charcreate/uiutilmenu.h"
#include "core/language/menumessages.h"
#include "font/smf.h"
#include "font/smfselect.h"
#include "frontend/charselect.h"
#include "frontend/login.h"
#include "graphics/loadscreen.h"
#include "hud/powerinfopanel.h"
#include "protocol/socialcmds.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uimenu.h"
#include "widgets/uibox.h"
#include "widgets/uimouse.h"
#include "widgets/uitooltip.h"

namespace {

using clienttest::Program;

class CharCreateWiring : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        menuSetLogin();
        charSelectClearKeepPlayer();
        loginSetCharSelectMode(1);
        creationStateResetForTests();
        static const SelectionEntry chosen{};
        creation().origin = &chosen;
        creation().bodyType = 2;
    }
    void TearDown() override {
        creationStateResetForTests();
        creatorWidgetsResetForTests();
        nameFieldReset();
        redirectResetForTests();
        menuSetLogin();
        Program::TearDown();
    }
};

TEST_F(CharCreateWiring, BothRegistrarsAreInstalled) {
    int found = 0;
    for (int i = 0; i < appSubsystemCount(); ++i) {
        const std::string name = appSubsystemName(i);
        found += name == "charcreate" || name == "charcreate wiring";
    }
    EXPECT_EQ(found, 2);
}

TEST_F(CharCreateWiring, CreateHeroStartsCreationThroughTheCharacterSelectsPath) {
    EXPECT_EQ(cmdParse("createHero", 0, 0), 1);
    EXPECT_EQ(menuRequested(), MENU_ORIGIN);
    EXPECT_EQ(creation().origin, nullptr) << "the creation state was reset";
    EXPECT_EQ(creation().bodyType, 1) << "a male body to start with";
}

TEST_F(CharCreateWiring, OnlyTrustedTextsCreationLinksRun) {
    SMFBlock* block = smfblock_Create();
    ASSERT_NE(block, nullptr);
    // A server's or a player's text: the link is inert.
    EXPECT_FALSE(smf_RunCmdLink(block, "cmd:createHero"));
    EXPECT_FALSE(smf_RunCmdLink(block, "cmd:createVillain"));
    EXPECT_NE(menuRequested(), MENU_ORIGIN);
    EXPECT_NE(creation().origin, nullptr);
    // Nor may a server's restricted command line name them.
    const int doorOnly[] = {1};
    EXPECT_EQ(cmdParseRestricted("createRoreduzaro", doorOnly, 1), 0);
    EXPECT_NE(menuRequested(), MENU_ORIGIN);
    // The client's own text runs them.
    smf_SetTrustedCommands(block, true);
    EXPECT_TRUE(smf_RunCmdLink(block, "cmd:createHero"));
    EXPECT_EQ(menuRequested(), MENU_ORIGIN);
    smfblock_Destroy(block);
}

TEST_F(CharCreateWiring, StartUpAndTheSkinChangeFillTheColourTable) {
    menuMessagesSetUiSkin(1);
    svcCharCreate().setSkinColors();
    EXPECT_EQ(creationSkinColors.normalBase, 0x580008FFu);
    uiSetSkin(2);
    setUISkin(0);
    EXPECT_EQ(creationSkinColors.normalBase, 0x424242FFu);
    uiSetSkin(0);
    setUISkin(0);
    EXPECT_EQ(creationSkinColors.normalBase, 0x0061D9FFu);
}

TEST_F(CharCreateWiring, TheShellsFrameTakesTheSharedTooltipOutOnceNothingSetsIt) {
    // Whether the shared tooltip is listed: adding a listed one answers its place.
    auto listed = [] {
        const int count = toolTipCount();
        const bool present = addToolTip(creationToolTip()) < count;
        if (!present) removeToolTip(creationToolTip());
        return present;
    };
    const CBox box = {10, 10, 20, 20};
    setCreationToolTip(&box, "SomeTip");
    serve_menus();
    EXPECT_TRUE(listed()) << "set in this frame";
    serve_menus();
    EXPECT_FALSE(listed());
}

TEST_F(CharCreateWiring, ACreationFramesSpriteModesEndWithTheMenus) {
    setSpriteScaleModes(kScaleModeStretch, kPosModeScaled);
    drawCreationScreenBase(kNavNone);
    EXPECT_EQ(getSpritePositionMode(), kPosModePixelPos);
    serve_menus();
    EXPECT_EQ(getSpriteScaleMode(), kScaleModeStretch);
    EXPECT_EQ(getSpritePositionMode(), kPosModeScaled);
    spriteListReset();
}

TEST_F(CharCreateWiring, TheLoadingScreensArrowTabsAreTheCreators) {
    ASSERT_NE(loadScreenUiHooks().arrowTab, nullptr);
    static std::vector<std::string> asked;
    asked.clear();
    uiArtSetLookup([](const char* name) {
        asked.emplace_back(name);
        return clienttest::flatWhiteArt(name);
    });
    spriteListReset();
    mouseSetFrameForTests(nullptr, 0, 0, 0);
    EXPECT_EQ(loadScreenUiHooks().arrowTab(1, 964, 743, 6010, 1), 0);
    EXPECT_EQ(loadScreenUiHooks().arrowTab(0, 512, 743, 6010, 1), 0);
    EXPECT_GT(spriteListCount(), 0);
    auto wasAsked = [](const char* name) { return std::find(asked.begin(), asked.end(), name) != asked.end(); };
    EXPECT_TRUE(wasAsked("arrowtab_tip_0")) << "the right arrow";
    EXPECT_TRUE(wasAsked("roundlongtab_mid_0")) << "the leave tab";
    mouseResetForTests();
    spriteListReset();
    uiArtSetLookup(nullptr);
}

TEST_F(CharCreateWiring, TheCharacterServersNameAnswerReachesTheCheckOnlyWithAKnownState) {
    nameCheckSet(kNameWaiting, 1);
    uiDbNameCheckResult(0, kNameReserved);
    EXPECT_EQ(nameCheckState(), kNameUnavailable) << "refused while waiting";
    EXPECT_GT(nameField().checkTime, 1u) << "the answer's time";
    uiDbNameCheckResult(1, kNameReserved);
    EXPECT_EQ(nameCheckState(), kNameReserved);
    for (int bad : {5, -1, 1000}) {
        uiDbNameCheckResult(1, bad);
        EXPECT_EQ(nameCheckState(), kNameReserved) << bad;
    }
}

TEST_F(CharCreateWiring, TheRedirectCommandEntersTheStepOfItsReason) {
    static const SelectionEntry archetype{};
    creation().archetype = &archetype;
    redirectAdd(kRedirectPrimary, MENU_POWER, "MustChoosePrimary", nullptr);
    EXPECT_EQ(cmdParse("redirect 3", 0, 0), 1);
    EXPECT_EQ(menuRequested(), MENU_POWER);
}

TEST_F(CharCreateWiring, TheFirstStepsAndTheRedirectScreenAreTheirMenusScreens) {
    EXPECT_EQ(menuHandler(MENU_ORIGIN), &originMenu);
    EXPECT_EQ(menuHandler(MENU_PLAYSTYLE), &playstyleMenu);
    EXPECT_EQ(menuHandler(MENU_ARCHETYPE), &archetypeMenu);
    EXPECT_EQ(menuHandler(MENU_REDIRECT), &redirectMenu);
}

TEST_F(CharCreateWiring, TheCreatorsPowerInformationSitsInTheDescriptionFrame) {
    spriteListReset();
    drawPowerInfoPanelCreator(100, 100, nullptr);
    bool framed = false;
    for (int i = 0; i < spriteListCount(); ++i) {
        const SpriteRecord* s = spriteListGet(spriteListNext(i));
        framed |= (s->rgba[0] >> 8) == 0x55353Du;  // the creator panels' base colour
    }
    EXPECT_TRUE(framed);
}

// The editor's menus from the game folder, the player wearing a costume of their parts.
class CostumeEditorWiring : public CharCreateWiring {
protected:
    void SetUp() override {
        CharCreateWiring::SetUp();
        game.write("data/Menu/Costume/Localized/Costume.ctm", editorkit::dataFile("editor.ctm"));
        fileResetForTests();
        FolderCacheSetMode(kPigModeSemiProduction);
        fileDataDirInit();
        ASSERT_TRUE(editorkit::loadEditorMenus());
        player_ = editorkit::newEditedPlayer();
        me = player_.me;
        costume = player_.costume;
        costumeModelResetForTests();
        costumeColorsResetForTests();
    }
    void TearDown() override {
        costumeModelResetForTests();
        editorkit::dropEditedCostume(player_);
        entSetOwnPlayer(nullptr);
        entFree(me);
        costumeMenu_Clear();
        bodyParts_Clear();
        costume_ResetKeysForTests();
        fileResetForTests();
        CharCreateWiring::TearDown();
    }
    CostumePart* part(const char* name) const { return costume->parts[bodyPartIndexFromName(name)]; }
    static void enter(int id) {
        menuSetLogin();
        start_menu(id);
        serve_menus();
    }

    editorkit::EditedPlayer player_;
    Entity* me = nullptr;
    Costume* costume = nullptr;
    vtrtest::ErrorCapture quiet;
};

TEST_F(CostumeEditorWiring, AMenuReloadOnTheCostumeScreenDressesTheAvatarInTheNewMenus) {
    const CostumeEditorHooks& hooks = costumeMenuEditorHooks();
    ASSERT_EQ(hooks.editScreenShown, &costumeEditScreenShown);
    ASSERT_EQ(hooks.reapplyParts, &costumeMenuReapplyParts);
    costumeMenuValidateAll(true, true);
    g_CostumeMenu.bodySets[0]->origins[0]->regions[5]->currentBoneSet = 1;  // the long cape
    costumeMenuRefreshParts(true);
    ASSERT_STREQ(part("Cape")->geometry, "GEO_Cape_Long");
    // The edited file gives the cape an effect; on the costume screen the reload selects the
    // cape again in the new menus, and the avatar wears it with its effect.
    std::string text = editorkit::dataFile("editor.ctm");
    const std::string tex = "Tex1 \"Cape_Long\"";
    text.insert(text.find(tex) + tex.size(), "\n\t\t\t\t\t\tFx \"fx/capes/ripple.fx\"");
    game.write("data/Menu/Costume/Localized/Costume.ctm", text);
    enter(MENU_COSTUME);
    ASSERT_TRUE(costumeEditScreenShown());
    testing::internal::CaptureStdout();
    costumeMenu_Reload();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_CostumeMenu.bodySets[0]->origins[0]->regions[5]->currentBoneSet, 1);
    EXPECT_STREQ(part("Cape")->geometry, "GEO_Cape_Long");
    EXPECT_STREQ(part("Cape")->fx, "fx/capes/ripple.fx");
    // Outside the editing screens the reload leaves the costume to the looks' rebuild.
    enter(MENU_ORIGIN);
    EXPECT_FALSE(costumeEditScreenShown());
}

TEST_F(CostumeEditorWiring, ASkinChangeThatAsksResetsThePlayersCostume) {
    costume->skinColor = costumeColor(1, 2, 3);
    setUISkin(0);
    EXPECT_EQ(costume->skinColor, costumeColor(1, 2, 3));
    setUISkin(1);
    EXPECT_EQ(costume->skinColor, costumeColor(130, 90, 60));  // the skin palette's eighth colour
}

TEST_F(CostumeEditorWiring, LeavingThePowerStepGivesTheCharacterItsSetsAndTheirKeys) {
    charkit::installLinks();
    PowerDictionary saved = g_PowerDictionary;
    charkit::loadPowerTexts(chartest::kCategories, chartest::kSets, chartest::kPowers);
    CharacterClass cls{};
    cls.pchName = "Class_Tidecaller";
    for (int i = 0; i < eaSize(&g_PowerDictionary.ppPowerCategories); ++i) {
        const PowerCategory* cat = g_PowerDictionary.ppPowerCategories[i];
        if (std::string(cat->pchName) == "Arcane_Blast") cls.pcat[kClassCategory_Primary] = cat;
        if (std::string(cat->pchName) == "Arcane_Guard") cls.pcat[kClassCategory_Secondary] = cat;
    }
    character_Create(me->pchar, me, nullptr, &cls);
    static const SelectionEntry archetype{};
    creation().archetype = &archetype;
    ASSERT_EQ(menuHandler(MENU_POWER), &powerMenu);
    enter(MENU_POWER);
    powerSetRowsBuild();
    powerSetRowChoose(0);
    powerSetRowsFollowSelection();
    powerRowChoose(0);
    powerSideShow(1);
    powerSetRowsBuild();
    powerSetRowChoose(0);
    powerSetRowsFollowSelection();
    creationNextStep();  // the step's leave action, then the body step
    EXPECT_EQ(menuRequested(), MENU_BODY);
    EXPECT_NE(character_FindPowerSet(me->pchar, charkit::set("Arcane_Blast.Flame")), nullptr);
    EXPECT_NE(character_FindPowerSet(me->pchar, charkit::set("Arcane_Guard.Ward")), nullptr);
    EXPECT_NE(character_OwnsPower(me->pchar, charkit::power("Arcane_Blast.Flame.Scorch")), nullptr);
    EXPECT_NE(character_OwnsPower(me->pchar, charkit::power("Arcane_Guard.Ward.Ward_Shell")), nullptr);
    // The creation reset (character select's path) takes them away again, and the costume
    // editor's reset gives the costume its default skin.
    costume->skinColor = costumeColor(1, 2, 3);
    menuSetLogin();
    charSelectClearKeepPlayer();
    EXPECT_EQ(cmdParse("createHero", 0, 0), 1);
    EXPECT_EQ(costume->skinColor, costumeColor(130, 90, 60));
    EXPECT_EQ(character_FindPowerSet(me->pchar, charkit::set("Arcane_Blast.Flame")), nullptr);
    EXPECT_EQ(creation().primarySet, nullptr);
    character_Destroy(me->pchar);
    powerStepResetForTests();
    charkit::freePowers();
    g_PowerDictionary = saved;
}

}  // namespace
