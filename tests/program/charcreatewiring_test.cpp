// Character creation through the program's installs: the creation commands reach the creation
// reset through the character select's path (and not from text of servers or players), start-up's
// skin-colour step and the skin change fill the colour table, the shell's frame takes the shared
// tooltip out when nothing set it, and the loading screen's arrow tabs are the creator's.
#include "program.h"

#include "app/cmdparse.h"
#include "app/startup.h"
#include "app/subsystems.h"

#include <algorithm>
#include <string>
#include <vector>
#include "charcreate/creation.h"
#include "charcreate/creatorchoices.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/namecheck.h"
#include "charcreate/redirect.h"
#include "charcreate/uiutilmenu.h"
#include "core/language/menumessages.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "font/smf.h"
#include "font/smfselect.h"
#include "frontend/charselect.h"
#include "frontend/login.h"
#include "graphics/loadscreen.h"
#include "hud/powerinfopanel.h"
#include "protocol/playercmds.h"
#include "protocol/socialcmds.h"
#include "system/timing.h"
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
        creationResetForTests();
        static const SelectionEntry chosen{};
        creation().origin = &chosen;
        creation().bodyType = 2;
    }
    void TearDown() override {
        creationResetForTests();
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

TEST_F(CharCreateWiring, TheNameAnswerIsStampedOnTheServersClock) {
    // A server ten minutes ahead: a reply stamped on the local clock would renew at once.
    timerSetServerTime(timerSecondsSince2000() + 700);
    nameCheckSet(kNameWaiting, 1);
    uiDbNameCheckResult(1, kNameReserved);
    EXPECT_LE(nameCheckNow() - nameField().checkTime, 1u);
    nameCheckTick();
    EXPECT_EQ(nameCheckState(), kNameReserved) << "held, not renewing";
    timerSetServerTime(timerSecondsSince2000());
}

TEST_F(CharCreateWiring, BackOnTheOriginStepShowsTheCharacterList) {
    loginSetState(kLoginAccount);
    menuSetLogin();
    start_menu(MENU_ORIGIN);
    serve_menus();
    ASSERT_EQ(menuCurrent(), MENU_ORIGIN);
    float xoff, xs, ys, yoff;
    calcScreenScaleOffset(&xoff, &xs, &ys, &yoff);
    const int x = int(55 * xs + xoff), y = int(741 * ys + yoff);
    const MouseEvent events[2] = {{x, y, 0, kMouseDown, 0, 0}, {x, y, 0, kMouseClick, 0, 0}};
    mouseSetFrameForTests(events, 2, x, y);
    originMenu();
    mouseResetForTests();
    EXPECT_EQ(menuRequested(), MENU_LOGIN);
    EXPECT_EQ(loginState(), kLoginCharacterSelect);
    loginSetState(kLoginAccount);
}

TEST_F(CharCreateWiring, TheTailorCommandsOpenTheBodyStepForDevelopersOnly) {
    ASSERT_NE(commPlayerCmdServices().tailorCommand, nullptr);
    const int level = g_startupAccessLevel;
    Entity* me = entPlayerPtr();
    const int playerLevel = me ? me->accessLevel : 0;
    auto setLevel = [me](int value) {
        g_startupAccessLevel = value;
        if (me) me->accessLevel = value;
    };
    for (const char* line : {"ultra_tailor", "gender 1"}) {
        SCOPED_TRACE(line);
        menuSetLogin();
        creation().bodyEditMode = false;
        setLevel(0);
        cmdParse(line, 0, 0);
        EXPECT_NE(menuRequested(), MENU_BODY);
        EXPECT_FALSE(creation().bodyEditMode);
        setLevel(kAccessLevelDeveloper);
        cmdParse(line, 0, 0);
        EXPECT_EQ(menuRequested(), MENU_BODY);
        EXPECT_TRUE(creation().bodyEditMode);
    }
    g_startupAccessLevel = level;
    if (me) me->accessLevel = playerLevel;
}

TEST_F(CharCreateWiring, TheLevelUpPowerInformationSitsInTheSmallBlueFrame) {
    static std::vector<std::string> asked;
    asked.clear();
    uiArtSetLookup([](const char* name) {
        asked.emplace_back(name);
        return clienttest::flatWhiteArt(name);
    });
    spriteListReset();
    drawPowerInfoPanel(nullptr, 16, 70, 30, 320, 520, nullptr, 0);
    EXPECT_NE(std::find(asked.begin(), asked.end(), "frame_blue_4px_12r_UL.tga"), asked.end());
    bool filled = false;
    for (int i = 0; i < spriteListCount(); ++i)
        filled |= spriteListGet(spriteListNext(i))->rgba[0] == 0x00000088u;
    EXPECT_TRUE(filled) << "the translucent black fill";
    spriteListReset();
    uiArtSetLookup(nullptr);
}

}  // namespace
