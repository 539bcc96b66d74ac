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
#include <filesystem>
#include <string>
#include <vector>
#include "character/charlinks.h"
#include "core/earray.h"
#include "character/classes.h"
#include "charcreate/bodyconfig.h"
#include "charcreate/bodyscreen.h"
#include "character/combateval.h"
#include "charcreate/costumecolors.h"
#include "charcreate/costumefile.h"
#include "charcreate/costumeload.h"
#include "charcreate/costumesave.h"
#include "charcreate/costumescreen.h"
#include "charcreate/register.h"
#include "anim/seqinst.h"
#include "entity/entlookrecv.h"
#include "entity/entplayerfull.h"
#include "net/packet.h"
#include "charcreate/costumesets.h"
#include "charcreate/costumemodel.h"
#include "charcreate/creation.h"
#include "charcreate/creatorchoices.h"
#include "charcreate/powercustmodel.h"
#include "charcreate/powercustpreview.h"
#include "charcreate/powerstep.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumedev.h"
#include "costume/costumekeys.h"
#include "costume/costumemenu.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "support/charcreate/editorkit.h"
#include "support/character/charkit.h"
#include "support/errorcapture.h"
#include "support/testutil.h"
#include "widgets/uidialog.h"
#include "entity/randomchar.h"
#include "textparser/parserbin.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/namecheck.h"
#include "charcreate/redirect.h"
#include "charcreate/uiutilmenu.h"
#include "core/language/menumessages.h"
#include "entity/entappear.h"
#include "entity/entclient.h"
#include "entity/entclientsvc.h"
#include "entity/entity.h"
#include "font/smf.h"
#include "font/smfselect.h"
#include "frontend/charselect.h"
#include "frontend/crittersteps.h"
#include "frontend/login.h"
#include "graphics/loadscreen.h"
#include "hud/powerinfopanel.h"
#include "protocol/authclient.h"
#include "protocol/authlogin.h"
#include "protocol/charserver.h"
#include "protocol/dbclient.h"
#include "protocol/clientcommreceive.h"
#include "protocol/mapcmds.h"
#include "protocol/gamecmdservices.h"
#include "protocol/playercmds.h"
#include "protocol/socialcmds.h"
#include "system/timing.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "widgets/uibox.h"
#include "widgets/uidialog.h"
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
        // A skin change reloads the textures behind the loading screen: drawn in a frame that
        // never ends here, it would hold every later test's sound silent.
        loadScreenResetForTests();
        menuSetLogin();
        // A new character left pending would enter a later test's map as one.
        const GameStartServices installed = gameStartServices();
        initClientResetForTests();
        gameStartSetServices(installed);
        Program::TearDown();
    }
    // The character the creator edits, as the character select makes it when it opens.
    static Entity* newCharacter() {
        svcEntities().initPlayerEntity();
        return entPlayerPtr();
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

// A saved costume's name passes the player-name rules and then the name rules' file-name test:
// a leading full stop passes the first and not the second.
TEST_F(CharCreateWiring, ACostumeFileNameMeetsTheNameRulesFileNameTest) {
    struct Row {
        const char* name;
        bool allowed;
    };
    for (const Row& r : {Row{"Veraviri", true}, Row{".Veraviri", false}, Row{"Vera.viri", true}, Row{"", false}})
        EXPECT_EQ(costumeFileNameAllowed(r.name), r.allowed) << r.name;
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

// The creator's panel follows the power step's fade: half faded in, the frame is half as strong
// and the text waits until it is whole.
TEST_F(CharCreateWiring, TheCreatorsPowerPanelFadesInWithThePowerStep) {
    auto frameAlpha = [] {
        int alpha = -1;
        for (int i = 0; i < spriteListCount(); ++i) {
            const SpriteRecord* s = spriteListGet(spriteListNext(i));
            if ((s->rgba[0] >> 8) == 0x55353Du) alpha = std::max(alpha, int(s->rgba[0] & 0xFF));
        }
        return alpha;
    };
    powerStep().infoFade = 1.0f;
    spriteListReset();
    drawPowerInfoPanelCreator(100, 100, nullptr);
    const int whole = frameAlpha();
    powerStep().infoFade = 0.5f;
    spriteListReset();
    drawPowerInfoPanelCreator(100, 100, nullptr);
    const int half = frameAlpha();
    powerStep().infoFade = 0;
    spriteListReset();
    ASSERT_GT(whole, 0);
    EXPECT_GT(half, 0);
    EXPECT_LT(half, whole);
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

// The preview's invisible target is the combat conditions' "Target"; freeing every entity clears
// the preview first; the creation reset resets the customisation's selections.
TEST_F(CharCreateWiring, PowerCustomisationReachesTheCombatTheEntitiesAndTheReset) {
    charkit::loadPowers();
    combateval_RegisterOperators();
    const BasePower* scorch = charkit::power("Arcane_Blast.Flame.Scorch");
    ASSERT_NE(scorch, nullptr);
    powerCustEdit().loadScreenPower = scorch;
    powerCustBuildPreview();
    Entity* target = powerCustPreviewTarget();
    ASSERT_NE(target, nullptr);
    ASSERT_NE(charServices().customizationPreviewTarget, nullptr);
    EXPECT_EQ(charServices().customizationPreviewTarget(), target);
    const char** words = nullptr;
    eaPush(&words, "distance");
    EXPECT_FLOAT_EQ(combateval_EvalBasePower(powerCustPreviewCharacter(), nullptr, scorch, words),
                    powerCustPreviewDistance());
    eaDestroy(&words);
    entClientFreeAll();
    EXPECT_EQ(powerCustPreviewTarget(), nullptr);
    EXPECT_EQ(powerCustPreview().count, 1);

    powerCustEdit().selected[0] = scorch;
    powerCustEdit().colorSlot = 2;
    powerCustEdit().started = true;
    creationReset();
    EXPECT_EQ(powerCustEdit().selected[0], nullptr);
    EXPECT_EQ(powerCustEdit().colorSlot, 1);
    EXPECT_FALSE(powerCustEdit().started);
    powerCustModelResetForTests();
    charkit::freePowers();
}

// The costume screen and the registration step through the tables below them: the entity layer
// sees the look being edited, the sequencers follow the preview while a costume screen is open,
// character select starts the editor afresh, the loading screen keeps its uniform scale while an
// entry is under way, and the connect message with a new character goes out ordered.
TEST_F(CharCreateWiring, TheCostumeScreenAndTheEntryReachTheTablesBelowThem) {
    entResetForTests();
    Entity* me = newCharacter();
    ASSERT_NE(me, nullptr);
    menuSetLogin();
    EXPECT_FALSE(entIsEditingCostume(me));
    start_menu(MENU_COSTUME);
    serve_menus();
    ASSERT_EQ(menuCurrent(), MENU_COSTUME);
    EXPECT_TRUE(entIsEditingCostume(me)) << "an update's costume waits while it is edited";
    spriteListReset();

    costumeScreenResetForTests();
    ASSERT_NE(seqInstServices().inCostumeScreens, nullptr);
    EXPECT_FALSE(seqInstServices().inCostumeScreens());
    costumeScreenEnter();
    EXPECT_TRUE(seqInstServices().inCostumeScreens());
    costumeScreenLeave();
    EXPECT_FALSE(seqInstServices().inCostumeScreens());
    EXPECT_TRUE(entCostumeChanged(me)) << "the edited costume waits for the next costume send";

    costumeEditor().costumeEntered = true;
    loginCreationReset();
    EXPECT_FALSE(costumeEditor().costumeEntered) << "a new creation resets the editor on its next entry";

    start_menu(MENU_REGISTER);
    serve_menus();
    ASSERT_EQ(menuCurrent(), MENU_REGISTER);
    registerEnteringGame() = false;
    registerEntryRequested() = false;
    EXPECT_FALSE(menuUsesUniformScale());
    registerEnteringGame() = true;
    EXPECT_TRUE(menuUsesUniformScale());
    registerEnteringGame() = false;
    spriteListReset();

    Packet* connect = pktCreate(__FILE__, __LINE__);
    entSendNewCharacter(connect, me);
    EXPECT_TRUE(pktGetOrdered(connect));
    EXPECT_FALSE(entCostumeChanged(me)) << "the connect carried the costume";
    pktFree(connect);
    menuSetLogin();
    entSetOwnPlayer(nullptr);
    entResetForTests();
}

// The costume files through the program's installs: both screens are served menus, a typed
// name meets chat and social's own strict rules, and a saved costume loads back onto the player.
TEST_F(CharCreateWiring, CostumeFilesTakeChatsNameRulesAndLoadBack) {
    EXPECT_EQ(menuHandler(MENU_SAVECOSTUME), &saveCostumeMenu);
    EXPECT_EQ(menuHandler(MENU_LOADCOSTUME), &loadCostumeMenu);
    vtrtest::TempDir dir;
    vtrtest::ErrorCapture quiet;  // no entity type data here: the costume's look reports it
    costumeFileResetForTests();
    costumeFileSetBaseForTests(dir.path().c_str());
    entResetForTests();
    Entity* me = newCharacter();
    ASSERT_NE(me, nullptr);
    Costume* worn = me->pl->costumes[0];
    ASSERT_NE(worn, nullptr);
    entSetCostumeShared(me, worn);
    const struct {
        const char* name;
        bool saved;
    } cases[] = {{"Ra", false}, {"Veraviriquenatolasorx", false}, {"Raptor ", false}, {"Ra  ptor", false},
                 {"Raptor", true}};
    for (const auto& c : cases) {
        dialogResetForTests();
        costumeFileSave(c.name, kCostumeFileCostume);
        ASSERT_EQ(dialogQueueList().size(), 1u) << c.name;
        EXPECT_STREQ(dialogQueueList()[0]->text, c.saved ? "CostumeSaved" : "InvalidName") << c.name;
    }
    dialogResetForTests();
    const std::string path = costumeFilePath("Raptor", kCostumeFileCostume);
    EXPECT_TRUE(std::filesystem::exists(path));
    worn->scales[kCostumeHeadScale] = 0.75f;
    costumeFileLoad(path.c_str(), false);
    EXPECT_FALSE(costumeLoad().errors & (kCostumeLoadUnreadable | kCostumeLoadPartCount));
    EXPECT_FLOAT_EQ(me->costume->scales[kCostumeHeadScale], 0) << "the file's head, not the worn one";
    entDropCostume(me);
    costumeFileSetBaseForTests(nullptr);
    costumeFileResetForTests();
    entSetOwnPlayer(nullptr);
    entResetForTests();
}

TEST_F(CharCreateWiring, AVillainCostumeAlreadyInTheEditorIsNotSelectedAgain) {
    npcCostume_Reset();
    menuSetLogin();
    auto request = [](uint32_t index) {
        Packet* p = pktCreate(__FILE__, __LINE__);
        pktSendBits(p, 32, index);
        bsChangeMode(&p->stream, kBsModeRead);
        commGameCmdHandler(SERVER_EDIT_VILLAIN_COSTUME)(p, SERVER_EDIT_VILLAIN_COSTUME);
        pktFree(p);
        serve_menus();
    };
    ASSERT_NE(commGameCmdServices().villainCostumeEditing, nullptr);
    EXPECT_FALSE(commGameCmdServices().villainCostumeEditing(0));
    request(0);
    EXPECT_EQ(menuCurrent(), MENU_COSTUME);
    EXPECT_TRUE(npcCostume_Editing()) << "the screen offers the NPC stepping and the save";
    EXPECT_TRUE(commGameCmdServices().villainCostumeEditing(0));
    EXPECT_FALSE(commGameCmdServices().villainCostumeEditing(1));
    menuSetLogin();
    EXPECT_FALSE(commGameCmdServices().villainCostumeEditing(0)) << "the editor was left";
    spriteListReset();
    npcCostume_Reset();
}

TEST_F(CharCreateWiring, TheCritterFlowShowsTheFrontEndsCritterStepsAndANewEditIsSeen) {
    const CostumeCritterHooks& hooks = costumeCritterHooks();
    ASSERT_NE(hooks.stepBar, nullptr);
    CreationNavBar* bar = hooks.stepBar();
    const CritterStepList* list = critterStepsGet();
    ASSERT_EQ(int(bar->steps.size()), eaSize(&list->steps));
    for (int i = 0; i < eaSize(&list->steps); ++i) {
        EXPECT_EQ(bar->steps[i].menu, list->steps[i]->menu) << i;
        EXPECT_STREQ(bar->steps[i].labels[0], list->steps[i]->titleKey[0]) << i;
        EXPECT_EQ(bar->steps[i].onLeave != nullptr, list->steps[i]->menu == MENU_COSTUME) << i;
    }
    EXPECT_EQ(hooks.stepBar(), bar) << "built once";
    const int before = hooks.editId();
    critterEditBegin();
    EXPECT_EQ(hooks.editId(), before + 1);
}

TEST_F(CharCreateWiring, TheCostumeToolsDialogAndTheReloadsLookRebuildAreInstalled) {
    // A face-scale save that fails tells of it in a dialog of the creator's.
    dialogClearQueue(0);
    Entity* e = entCreate();
    entTakeCostume(e, costume_Create(bodyPartCount()));
    EXPECT_FALSE(costume_SaveFaceScales(e, (game.path() + "/no/such/folder/faceScale.txt").c_str()));
    EXPECT_TRUE(dialogInQueue((std::string("Error writing to file ") + game.path() +
                               "/no/such/folder/faceScale.txt. Have you checked it out?")
                                  .c_str(),
                              nullptr));
    dialogClearQueue(0);
    entFree(e);
    // A menu reload outside the editing screens rebuilds every entity's look.
    EXPECT_EQ(costumeMenuEditorHooks().resetAllGraphics, &entResetAllGraphics);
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
    },
        // A busy machine may start the server's process slowly; the wait ends at the knock.
        120000);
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
        me = newCharacter();
        ASSERT_NE(me, nullptr);
        player_ = editorkit::editedPlayerOf(me);
        costume = player_.costume;
        costumeModelResetForTests();
        costumeColorsResetForTests();
    }
    void TearDown() override {
        costumeModelResetForTests();
        editorkit::freeEditedPlayer(player_, me);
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
    ASSERT_NE(hooks.reapplyParts, nullptr);  // the choosers' mirrors forgotten, then the parts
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

TEST_F(CostumeEditorWiring, StartUpLoadsTheBodyConfigurationsAndTheBodyStepAppliesThem) {
    ASSERT_EQ(svcCharCreate().defaultBodyCfgLoad, &defaultBodyCfgLoad);
    ASSERT_EQ(svcCharCreate().menuAnimationsLoad, &menuAnimationsLoad);
    const char* text =
        "BodyConfig\n\tBuild athletic\n\tBodyType Male\n\tScales\n\t\tBone 0.5\n\tEnd\nEnd\n"
        "BodyConfig\n\tBuild athletic\n\tBodyType Huge\n\tScales\n\t\tBone 1\n\tEnd\nEnd\n";
    game.write(std::string("data/") + kBodyConfigFile, text);
    BodyConfigList list{};
    ASSERT_TRUE(ParserReadText(text, ParseBodyConfigList, &list));
    std::filesystem::create_directories(game.file("data/bin"));
    ASSERT_TRUE(ParserWriteBinaryFile(nullptr, ("/" + game.file("data/bin/defaultBodyCfg.bin")).c_str(),
                                      ParseBodyConfigList, &list, nullptr, 0));
    StructClearFields(ParseBodyConfigList, &list);
    fileDataDirInit();
    svcCharCreate().defaultBodyCfgLoad();
    ASSERT_EQ(eaSize(&bodyConfigs().configs), 2);
    // The creator's reset runs the body step's part: the athletic build of the male body.
    creation().bodyType = 1;
    EXPECT_EQ(cmdParse("createHero", 0, 0), 1);
    EXPECT_FLOAT_EQ(creation().bodySliders[1], 0.5f);
    // The body step's screen: the huge body takes its own athletic configuration.
    ASSERT_EQ(menuHandler(MENU_BODY), &bodyMenu);
    enter(MENU_BODY);
    bodyChooseType(2);
    const float step = TIMESTEP;
    TIMESTEP = 1;
    for (int tick = 0; tick < 21; ++tick) serve_menus();
    TIMESTEP = step;
    EXPECT_NEAR(creation().bodySliders[1], 1, 0.001);
    // Leaving the step chooses the costume editor's body set for the body type.
    creationNextStep();
    EXPECT_EQ(menuRequested(), MENU_COSTUME);
    bodyConfigResetForTests();
}

TEST_F(CostumeEditorWiring, TheQuickRandomCharacterGetsItsBodyTypeAndARandomCostumeFromTheCreator) {
    const RandomCharacterHooks& hooks = randomCharacter_Hooks();
    ASSERT_EQ(hooks.setBodyType, &creatorSetBodyType);
    ASSERT_EQ(hooks.creatorRandomizeCostume, &creatorRandomizeCostume);
    hooks.setBodyType(me, 1);
    EXPECT_EQ(creation().bodyType, 1);
    hooks.creatorRandomizeCostume(me);
    EXPECT_EQ(costumeEditor().curBodySet, 0) << "the male body set";
    EXPECT_STREQ(part("Head")->regionName, "Head");
    EXPECT_NE(part("Chest")->geometry, nullptr);
    costumeSetsResetForTests();
}

TEST_F(CostumeEditorWiring, UltraTailorEditsTheBodyAndBackPutsTheCostumeBack) {
    Costume* const own = me->pl->costumes[0];
    me->pl->costumes[0] = costume;
    me->pl->curCostume = 0;
    costume_SetPartGeometry("GEO_Head_Plain", costume, bodyPartIndexFromName("Head"));
    const int level = g_startupAccessLevel;
    g_startupAccessLevel = kAccessLevelDeveloper;
    me->accessLevel = kAccessLevelDeveloper;
    cmdParse("ultra_tailor", 0, 0);
    serve_menus();
    EXPECT_TRUE(menuIsCurrent(MENU_BODY));
    EXPECT_EQ(bodyKeptCostume(), costume);
    Costume* worn = me->pl->costumes[0];
    ASSERT_NE(worn, costume);
    costume_SetPartGeometry("GEO_Head_Wolf", worn, bodyPartIndexFromName("Head"));
    bodyEditBack();
    EXPECT_EQ(me->pl->costumes[0], costume);
    EXPECT_STREQ(part("Head")->geometry, "GEO_Head_Plain");
    EXPECT_FALSE(creation().tailorActive);
    g_startupAccessLevel = level;
    me->accessLevel = 0;
    me->pl->costumes[0] = own;
    bodyScreenResetForTests();
}

}  // namespace
