// Character creation through the program's installs: the creation commands reach the creation
// reset through the character select's path (and not from text of servers or players), start-up's
// skin-colour step and the skin change fill the colour table, the shell's frame takes the shared
// tooltip out when nothing set it, and the loading screen's arrow tabs are the creator's.
#include "program.h"

#include "app/cmdgamevars.h"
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
#include "protocol/authclient.h"
#include "protocol/authlogin.h"
#include "protocol/charserver.h"
#include "protocol/dbclient.h"
#include "protocol/playercmds.h"
#include "protocol/socialcmds.h"
#include "system/timing.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "widgets/uibox.h"
#include "widgets/uimouse.h"
#include "widgets/uitooltip.h"

namespace {

using clienttest::Program;

// Flat white art from here on, each name asked for recorded in order.
const std::vector<std::string>& recordArtAsked() {
    static std::vector<std::string> asked;
    asked.clear();
    uiArtSetLookup([](const char* name) {
        asked.emplace_back(name);
        return clienttest::flatWhiteArt(name);
    });
    return asked;
}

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
    const std::vector<std::string>& asked = recordArtAsked();
    spriteListReset();
    mouseSetFrameForTests(nullptr, 0, 0, 0);
    EXPECT_EQ(loadScreenUiHooks().arrowTab(1, 964, 743, 6010, 1), 0);
    EXPECT_EQ(loadScreenUiHooks().arrowTab(0, 512, 743, 6010, 1), 0);
    EXPECT_GT(spriteListCount(), 0);
    auto wasAsked = [&asked](const char* name) {
        return std::find(asked.begin(), asked.end(), name) != asked.end();
    };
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

// Back on the origin step asks the front end, through the interface's table, for the list.
TEST_F(CharCreateWiring, TheFrontEndShowsItsCharacterListWhenTheCreatorGoesBack) {
    ASSERT_NE(uiFrontendHooks().showCharacterList, nullptr);
    loginSetState(kLoginAccount);  // as the creation commands leave it
    uiFrontendHooks().showCharacterList();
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
    const std::vector<std::string>& asked = recordArtAsked();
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

// The button's request through the character-server link: command 17 with the name the field
// kept after taking the typed title out, then the one value the link adds, and nothing more.
TEST_F(CharCreateWiring, TheCheckedNameReachesTheCharacterServerWithoutItsTitle) {
    dbtest::CharServer server([](dbtest::Session& s) {
        if (!s.takeConnect()) return;
        s.sendList({dbtest::SlotDesc{.name = "EMPTY", .className = "", .originName = ""}});
        int command = -1;
        while (Packet* p = s.next(&command, 5000)) {
            if (command == DBCLIENT_NAME_RESERVATION) {
                const std::string name = pktGetString(p);
                const uint32_t value = pktGetBitsAuto(p);
                s.note("reserve [%s] %u end %d", name.c_str(), value, pktEnd(p));
            }
            pktFree(p);
            if (command == DBCLIENT_LOGOUT) break;
        }
    });
    const DbClientHooks hooks = dbHooks();
    std::snprintf(g_gameVars.db, sizeof g_gameVars.db, "%s", "127.0.0.1");
    ASSERT_TRUE(authLogin("Veraviri", "Roreduzaro7"));
    g_gameVars.db[0] = '\0';
    ASSERT_EQ(dbConnect("127.0.0.1", server.port(), 4242, 0xC00C1E, 0, 5.0f, 0), kDbConnectList);
    // The player's base titles for this test: none, then "Dr".
    const NameTitleHooks titlesBefore = nameTitleHooks();
    NameTitleHooks titles;
    titles.baseTitle = [](int i, BaseTitle* out) {
        static const BaseTitle kTitles[] = {{"", "NoTitle", 0, 0}, {"Dr", "Doctor", 1, 0}};
        if (i < 0 || i > 1) return false;
        *out = kTitles[i];
        return true;
    };
    nameSetTitleHooks(titles);
    drawNameField(0);
    nameField().block->text = "Dr Foo";
    drawNameField(0);
    EXPECT_EQ(nameField().titlePending, 1) << "the title goes to the choice";
    nameCheckClick();
    EXPECT_EQ(nameCheckState(), kNameWaiting);
    dbLogout();
    const std::vector<std::string> notes = server.finish();
    EXPECT_NE(std::find(notes.begin(), notes.end(), "reserve [Foo] 0 end 1"), notes.end());
    nameSetTitleHooks(titlesBefore);
    authDisconnect();
    dbResetForTests();
    dbSetHooks(&hooks);
    spriteListReset();
}

}  // namespace
