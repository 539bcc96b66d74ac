// The start-up stages over doubles of the subsystems above the shell: which steps run, in
// which order and under which switches, the graphics settings check, and the failures that end
// the start.
#include "app/startstages.h"

#include "app/cmdgamevars.h"
#include "app/displaymode.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/splash.h"
#include "app/startup.h"
#include "app/window.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "net/packet.h"
#include "support/child.h"
#include "support/settingsfolder.h"
#include "system/registry.h"
#include "system/timing.h"
#include "servicedoubles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

using apptest::note;
using Words = std::vector<std::string>;

namespace {

// Expands to a lambda without captures, so the name has to be a literal. It fits members that take
// no arguments and return nothing; the others are written out.
#define NOTE(name) [] { note(name); }

// Every start-up step of the subsystems above the shell, noted by name.
void installStepDoubles() {
    // Must come first: it resets the service tables and empties the journal, so anything installed
    // before it would be lost.
    apptest::installDoubles();
    svcSetTextures({
        .sendFrameSettings = NOTE("frameSettings"),
        .clearScreen = NOTE("clearScreen"),
        .sysSpecsRebuild = NOTE("sysSpecsRebuild"),
        .sysSpecsPrint = NOTE("sysSpecsPrint"),
        .checkOldDriver = NOTE("checkOldDriver"),
        .driverDate = [] { return uint32_t(700000000); },
        .driverVersion = []() -> const char* { return "31.0.15"; },
        .rendererInit = NOTE("rendererInit"),
        .startTexWordThread = NOTE("texWordThread"),
        .setTexWordLocale = [](int locale) { note("texWordLocale " + std::to_string(locale)); },
        .sendLightingState = NOTE("lightingState"),
        .loadHeaders = [] {
            note("textureHeaders");
            return true;
        },
        .loadBuiltinTextures = NOTE("builtinTextures"),
        .texWordsEditor = NOTE("texWordsEditor"),
    });
    svcSetGraphics({
        .loadScreenStart = [](const char* name) { note(std::string("loadScreen ") + name); },
        .drawLoadScreen = NOTE("drawLoadScreen"),
        .getSettings = [](GfxSettings* out) {
            note("getSettings");
            *out = GfxSettings{};
        },
        .loadUpdate = [](const char* text) { note(std::string("loadUpdate ") + text); },
        .resetScene = NOTE("resetScene"),
        .setLoadingTip = [](int tip) { note("loadingTip " + std::to_string(tip)); },
    });
    svcSetUi({
        .setup2DText = NOTE("setup2DText"),
        .fontsLoad = NOTE("fontsLoad"),
        .helpLoad = NOTE("helpLoad"),
        .windowInitAll = NOTE("windowInitAll"),
    });
    // Starts from the table already installed, so the loadStateBits double from installDoubles
    // stays in place beside the members added here. The costume, shell and connection tables below
    // are extended in the same way.
    AnimationServices anim = svcAnimation();
    anim.startLoaderThread = NOTE("animLoaderThread");
    anim.loadTricks = NOTE("tricks");
    anim.loadLodInfos = NOTE("lodInfos");
    anim.loadGraphicsTrees = NOTE("graphicsTrees");
    anim.loadSequencers = NOTE("sequencers");
    anim.preloadPlayerAnimations = NOTE("playerAnimations");
    svcSetAnimation(anim);
    CostumeServices costumes = svcCostumes();
    costumes.loadMenus = NOTE("costumeMenus");
    costumes.loadGeometryLinks = NOTE("costumeGeometry");
    costumes.loadSets = NOTE("costumeSets");
    svcSetCostumes(costumes);
    svcSetEntities({
        .cacheFolders = NOTE("cacheFolders"),
        .loadClientGameData = NOTE("clientGameData"),
    });
    svcSetSound({.init = NOTE("sndInit")});
    svcSetChat({
        .initWindows = NOTE("chatWindows"),
        .profanityLoad = NOTE("profanity"),
        .titlesLoad = NOTE("titles"),
    });
    svcSetFx({
        .initHandles = NOTE("fxHandles"),
        .engineInitialize = NOTE("fxEngine"),
        .loadClothInfo = NOTE("clothInfo"),
        .preloadParticles = NOTE("particles"),
        .preloadGeometry = NOTE("fxGeometry"),
    });
    svcSetMissions({
        .missionMapLoad = NOTE("missionMaps"),
        .pnpcLoadDefs = NOTE("pnpcs"),
        .loadPlayerCreatedData = NOTE("playerCreated"),
    });
    svcSetWorld({
        .allocCollisionScratch = NOTE("collisionScratch"),
        .groupInfoInit = NOTE("groupInfo"),
        .loadLibraryIndex = NOTE("libraryIndex"),
        .loadObjectLibraries = NOTE("objectLibraries"),
    });
    svcSetCharacters({
        .registerRequiresOperators = NOTE("requiresOperators"),
        .registerCombatOperators = NOTE("combatOperators"),
        .loadDefs = NOTE("powers"),
        .loadPowerCustomization = NOTE("powerCustomization"),
    });
    svcSetEconomy({
        .loadStores = NOTE("stores"),
        .clearStoreCache = NOTE("storeCache"),
        .setItemDataLoaded = NOTE("itemDataLoaded"),
        .loadSalvageCards = NOTE("salvageCards"),
        .auctionInitCatalog = NOTE("auction"),
    });
    svcSetCharCreate({
        .defaultBodyCfgLoad = NOTE("bodyConfig"),
        .menuAnimationsLoad = NOTE("menuAnimations"),
        .setSkinColors = NOTE("skinColors"),
    });
    ShellServices shell = svcShell();
    shell.demoPlayLoop = NOTE("demoPlayLoop");
    shell.loadCommandCategories = NOTE("commandCategories");
    svcSetShell(shell);
    ConnectionServices net = svcConnections();
    net.newInputPacket = NOTE("newInputPacket");
    net.chatClientInit = NOTE("chatClient");
    net.prepareMapLink = NOTE("prepareMapLink");
    svcSetConnections(net);
}

// A stage in a child of its own, over the doubles, in a game folder of its own; its journal.
struct StageRun {
    int exitCode;
    Words calls;
    std::string out, err;
};
// The child process keeps the globals, settings and working folder that a stage changes away from
// the other tests, and lets a stage that ends the program be checked by its exit code. Results
// come back only through the child's output, so a stage has to note() whatever a test wants to
// see.
StageRun runStage(const std::function<void()>& stage) {
    const vtrtest::ProcessResult r = vtrtest::runChild([&stage]() -> int {
        vtrtest::ScopedSettingsFolder folder;
        vtrtest::TempDir game;
        // 99 marks a failure of the set-up itself, before any stage has run.
        if (chdir(game.path().c_str()) != 0) return 99;
        fileResetForTests();
        FolderCacheResetForTests();
        // The switches are cleared before stage() runs, so those a test sets inside its lambda
        // hold. The doubles are in place by then too, which lets a stage replace single members of
        // them.
        startupResetSwitches();
        installStepDoubles();
        stage();
        // Divides the stage's own output from the journal. The leading line break puts the marker
        // on a line of its own even when the stage's last output did not end with one.
        std::printf("\n@@\n");
        for (const std::string& call : apptest::doubles().calls) std::printf("%s\n", call.c_str());
        return 0;
    });
    StageRun run{r.exitCode, {}, r.out, r.err};
    // When the stage ends the process early the marker is never printed: calls stays empty and out
    // keeps the whole output.
    const std::size_t at = r.out.find("\n@@\n");
    if (at != std::string::npos) {
        run.out = r.out.substr(0, at);
        std::string rest = r.out.substr(at + 4);
        // Takes one entry per line break: "a\nb\n" gives a and b. A tail without a line break is
        // dropped, and an entry that held a line break itself would be split in two.
        for (std::size_t p = 0, n; (n = rest.find('\n', p)) != std::string::npos; p = n + 1)
            run.calls.push_back(rest.substr(p, n - p));
    }
    return run;
}

// The calls of the journal that belong to the named set, in order.
Words only(const Words& calls, const Words& names) {
    // The outer loop runs over the journal, so its order and its repeats are kept: calls a, b, a
    // with names b, a give a, b, a. Comparing the result with the list of names therefore checks
    // both that each step ran once and that the order is right.
    Words out;
    for (const std::string& c : calls)
        for (const std::string& n : names)
            if (c == n) out.push_back(c);
    return out;
}

TEST(LoadGameData, TheDataLoadsInOrderAndTheSwitchesStopItEarly) {
    // The complete journal of an ordinary run, compared without a filter: a step added, dropped or
    // moved in loadGameData must be changed here too. No loading tip appears in it, because none
    // is stored in this run's settings.
    const Words full = {"requiresOperators", "combatOperators", "libraryIndex", "lodInfos", "graphicsTrees",
                        "objectLibraries", "clothInfo", "sequencers", "profanity", "powers", "missionMaps",
                        "pnpcs", "stores", "storeCache", "itemDataLoaded", "titles", "clientGameData",
                        "particles", "costumeMenus", "powerCustomization", "costumeGeometry", "bodyConfig",
                        "costumeSets", "menuAnimations", "helpLoad", "salvageCards",
                        "keybind defaults menu/Defaultkey kb.bin", "commandCategories", "playerCreated",
                        "loadUpdate gfx Reload", "resetScene", "playerAnimations", "fxGeometry", "auction"};
    StageRun run = runStage(&loadGameData);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.calls, full);
    for (const char* line : {"loading lod infos.. done", "loading sequencers...done", "Loading misc...",
                             "Loading message stores.. done", "Loading powers.. done", "Loading items.. done",
                             "Pre-loading character animations...done", "Creating Auction Data...done"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;

    // "costume_build_diff" stops after the costume-to-geometry links.
    run = runStage([] {
        // Any text in this variable turns the switch on. buildDiff is not among the expected
        // calls, so loadGameData only stops early here and does not build the difference itself.
        std::snprintf(g_costumeBuildDiff, sizeof g_costumeBuildDiff, "%s", "Veraviri");
        loadGameData();
    });
    const auto geometry = std::find(full.begin(), full.end(), "costumeGeometry");
    // The end of a range is exclusive, so the + 1 keeps costumeGeometry itself as the last
    // expected call.
    EXPECT_EQ(run.calls, Words(full.begin(), geometry + 1));

    // "createbins" stops after the player-created data, with both default binding sets.
    run = runStage([] {
        g_createBins = 1;
        loadGameData();
    });
    // back() on an empty vector is undefined, so the size is asserted before the last call is
    // looked at.
    ASSERT_GE(run.calls.size(), 3u);
    EXPECT_EQ(run.calls.back(), "playerCreated");
    EXPECT_EQ(std::count(run.calls.begin(), run.calls.end(), "auction"), 0);
}

TEST(LoadGameData, TheStoredLoadingTipReachesItsSetting) {
    StageRun run = runStage([] {
        // Written inside the child, where the settings folder belongs to this run alone. The
        // filtered journal below would hold the entry twice if the tip were set twice.
        regSetAppInt(17, kLoadingTipSetting);
        loadGameData();
    });
    EXPECT_EQ(only(run.calls, {"loadingTip 17"}), Words{"loadingTip 17"});
}

TEST(InitEngine, TheRendererStartsFirstAndTheSwitchesLeaveStepsOut) {
    // Only these names are compared, so initEngine may make other calls in between, but these must
    // come once each and in this order.
    const Words steps = {"rendererInit", "sysSpecsPrint", "sysSpecsRebuild", "getSettings", "fxHandles",
                         "animLoaderThread", "texWordThread", "groupInfo", "cacheFolders", "sndInit", "tricks",
                         "texWordLocale 0", "frameSettings", "lightingState", "textureHeaders", "fxEngine",
                         "builtinTextures", "setup2DText", "fontsLoad"};
    StageRun run = runStage([] {
        initEngine();
        // The child's globals are out of the parent's reach, so the state is noted as the last
        // journal entry and checked as text.
        note("gameState " + std::to_string(g_frame.gameState));
    });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(only(run.calls, steps), steps);
    EXPECT_EQ(run.calls.back(), "gameState 4");
    EXPECT_NE(run.out.find("Renderer initialization complete.\n"), std::string::npos) << run.out;

    run = runStage([] {
        // Both switches are set in one run, so the test shows what the two leave out together, not
        // which of them drops a given step.
        g_createBins = 1;
        g_startup.texWordEditor = true;
        initEngine();
    });
    for (const char* left : {"cacheFolders", "sndInit", "frameSettings", "builtinTextures", "fontsLoad"})
        EXPECT_EQ(std::count(run.calls.begin(), run.calls.end(), left), 0) << left;
    EXPECT_EQ(std::count(run.calls.begin(), run.calls.end(), "textureHeaders"), 1);
}

TEST(InitEngine, UnreadableTextureHeadersEndTheStart) {
    StageRun run = runStage([] {
        TextureServices textures = svcTextures();
        // Takes the place of the double that returns true; the rest of the texture table stays as
        // installed.
        textures.loadHeaders = [] { return false; };
        svcSetTextures(textures);
        initEngine();
    });
    // An exit status keeps only its low eight bits, so -1 is seen as 255. The stage never returns
    // here and the journal is not printed, which leaves the exit code and the error text to check.
    EXPECT_EQ(run.exitCode, 255) << run.out;
    EXPECT_NE(run.err.find("The game's files are incomplete or damaged."), std::string::npos) << run.err;
}

// The saved settings are taken when they lie in their ranges; otherwise the machine's defaults
// are, with the alert that says so.
TEST(InitCoreServices, SavedGraphicsSettingsOutOfRangeGiveWayToTheDefaults) {
    struct Case {
        const char* what;
        void (*spoil)(GfxSettings*);
        bool taken;
    };
    // Each case changes one field of otherwise acceptable settings, and the first changes none as
    // a control. The pairs show where limits lie: a world detail of 2 is still taken while 0 is
    // not, and a mip level of -1 is taken while 4 is not.
    const Case cases[] = {
        {"in range", [](GfxSettings*) {}, true},
        {"world detail 0", [](GfxSettings* s) { s->worldDetailLevel = 0.0f; }, false},
        {"world detail 2", [](GfxSettings* s) { s->worldDetailLevel = 2.0f; }, true},
        {"entity detail 2.1", [](GfxSettings* s) { s->entityDetailLevel = 2.1f; }, false},
        {"no screen height", [](GfxSettings* s) { s->screenY = 0; }, false},
        {"mip level -1", [](GfxSettings* s) { s->mipLevel = -1; }, true},
        {"mip level 4", [](GfxSettings* s) { s->mipLevel = 4; }, false},
        {"character mip level 5", [](GfxSettings* s) { s->characterMipLevel = 5; }, false},
        {"gamma 0", [](GfxSettings* s) { s->gamma = 0.0f; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Static, so that the gameSettingsLoad double can use it without a capture. It is assigned
        // on a line of its own because a static's initializer would run only for the first case
        // and leave its function in use for the rest.
        static void (*spoil)(GfxSettings*);
        spoil = c.spoil;
        StageRun run = runStage([] {
            g_noPopup = 1;
            GraphicsServices gfx = svcGraphics();
            gfx.getDefaultSettings = [](GfxSettings* out) {
                *out = GfxSettings{};
                // The width tells the two sets apart: 800 marks the defaults and 1600 the saved
                // settings, and the apply double notes whichever arrives.
                out->screenX = 800;
                out->screenY = 600;
                out->worldDetailLevel = out->entityDetailLevel = out->gamma = 1.0f;
            };
            gfx.applySettings = [](const GfxSettings* s) { note("apply " + std::to_string(s->screenX)); };
            svcSetGraphics(gfx);
            ConnectionServices net = svcConnections();
            net.gameSettingsLoad = [](GfxSettings* s) {
                s->screenX = 1600;
                spoil(s);
                return 1;
            };
            svcSetConnections(net);
            initCoreServices();
        });
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // Both entries are let through the filter, so the check also fails when both sets are
        // applied, or neither.
        EXPECT_EQ(only(run.calls, {"apply 1600", "apply 800"}), Words{c.taken ? "apply 1600" : "apply 800"});
        // The alert has to appear exactly when the saved settings are refused; an alert on good
        // settings fails as well.
        EXPECT_EQ(run.out.find("RegistryMunged") != std::string::npos, !c.taken) << run.out;
    }
}

TEST(InitCoreServices, AnOldSavedDriverIsWarnedAbout) {
    struct Case {
        double age;
        bool warned;
    };
    // The margin of 100 seconds on either side of the limit keeps the time the child takes to
    // start from tipping the second case over it.
    for (const Case c : {Case{kOldDriverSeconds + 100, true}, Case{kOldDriverSeconds - 100, false}}) {
        SCOPED_TRACE(c.age);
        static double age;
        age = c.age;
        StageRun run = runStage([] {
            // Stores a date that lies age seconds before now, in the seconds since 2000 that the
            // timer counts.
            regSetAppInt(int(timerSecondsSince2000() - uint32_t(age)), kDriverCheckLastDate);
            initCoreServices();
        });
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(std::count(run.calls.begin(), run.calls.end(), "checkOldDriver"), c.warned ? 1 : 0);
        // The collision scratch is set up once in both cases, so the driver warning does not cut
        // the stage short.
        EXPECT_EQ(only(run.calls, {"collisionScratch"}), Words{"collisionScratch"});
    }
}

TEST(InitNetworking, ThePacketLayerAndTheInputPacketComeUp) {
    StageRun run = runStage([] {
        g_mtu = 900;
        initNetworking();
        // Gives 0 when the packet layer is not up, so "packets 900" shows both that it started and
        // that g_mtu reached it as the largest packet size.
        note("packets " + std::to_string(packetIsStarted() ? packetGetMaxSize() : 0));
    });
    EXPECT_EQ(run.calls, (Words{"newInputPacket", "packets 900"}));
    EXPECT_NE(run.out.find("Networking startup...done"), std::string::npos) << run.out;
}

TEST(FinishLoading, TheLastStepsRunAndTheDriverIsRemembered) {
    StageRun run = runStage([] {
        std::snprintf(g_gameVars.startupexec, sizeof g_gameVars.startupexec, "%s", "veraviri.txt");
        finishLoading(timerAlloc(__FILE__, __LINE__));
        // Stays 0 if no date was stored, which would show as "stored 0" in the journal. The
        // expected 700000000 and 31.0.15 are what the texture doubles report for the driver.
        int date = 0;
        regFindAppInt(kDriverCheckLastDate, &date);
        char version[kRegAppStringSize];
        note("stored " + std::to_string(date) + " " + regGetAppString(version, kDriverCheckLastVersion));
        note(FolderCacheUpdatesOn() ? "file changes on" : "file changes off");
        note("frames " + std::to_string(g_frame.frameCount));
    });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The command line reaches the recording profile, which adds the access level: the start-up
    // script runs at level 0.
    EXPECT_EQ(only(run.calls, {"prepareMapLink", "demoPlayLoop", "windowInitAll", "command exec veraviri.txt at level 0"}),
              (Words{"prepareMapLink", "demoPlayLoop", "windowInitAll", "command exec veraviri.txt at level 0"}));
    // The stage's three notes close the journal, so they are counted from its end. The exit code
    // asserted above guarantees they were written; on a shorter journal the subtraction would wrap
    // around.
    EXPECT_EQ(run.calls[run.calls.size() - 3], "stored 700000000 31.0.15");
    EXPECT_EQ(run.calls[run.calls.size() - 2], "file changes on");
    EXPECT_EQ(run.calls.back(), "frames 1");
    EXPECT_NE(run.out.find("Done loading."), std::string::npos) << run.out;
}

TEST(InitDisplayAndInput, TheLoginScreenAndTheSkinFollowTheWindow) {
    StageRun run = runStage([] {
        // The game window on the headless desktop, without its splash thread.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // Has to come before the window is created, and the window before initDisplayAndInput,
        // which works on the one that exists.
        winSetSplashEnabled(false);
        winRegisterClass();
        winCreate();
        initDisplayAndInput(false);
    });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The chat client comes up before its windows, and the login background before the skin
    // colours; other calls in between are ignored.
    EXPECT_EQ(only(run.calls, {"chatClient", "chatWindows", "loadScreen VTR_LogInScreen_Background", "skinColors"}),
              (Words{"chatClient", "chatWindows", "loadScreen VTR_LogInScreen_Background", "skinColors"}));
}

}  // namespace
