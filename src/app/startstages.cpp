// The start-up stages, always in this order on the main thread: core services, engine,
// display and input, networking, game data, and the finish that hands over to the frame loop.
// Each runs the steps whose subsystems exist so far; the steps of the subsystems above the
// shell go through their service tables.
#include "app/startstages.h"

#include "app/cmdcontrol.h"
#include "app/cmddebug.h"
#include "app/cmdgame.h"
#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/console.h"
#include "app/cursor.h"
#include "app/displaymode.h"
#include "app/framesteps.h"
#include "app/gameprogress.h"
#include "app/keymap.h"
#include "app/pophelp.h"
#include "app/input.h"
#include "app/keybind.h"
#include "app/mainloop.h"
#include "app/renderqueue.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/steam.h"
#include "app/window.h"
#include "app/winmsg.h"
#include "core/language/locale.h"
#include "core/language/menumessages.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "core/sharedmem.h"
#include "file/foldercache.h"
#include "net/packet.h"
#include "net/sock.h"
#include "platform/process.h"
#include "system/cpuinfo.h"
#include "system/error.h"
#include "system/loadprogress.h"
#include "system/log.h"
#include "system/osutil.h"
#include "system/rand.h"
#include "system/registry.h"
#include "system/timing.h"
#include "system/version.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr const char* kDoneLoading = "Done loading.";
constexpr const char* kLogName = "game";
constexpr int kRegionUk = 1;
constexpr int kAllFileChanges = 3;

MessageStore* g_authMessages = nullptr;
// Keeps the exit handler to one registration: std::atexit runs a function once for each time it
// was registered, so a second pass through initCoreServices would otherwise run shutdownHook
// twice.
bool g_shutdownHookRegistered = false;

// A load step with its progress record, and its end.
template <class Step>
void loadStep(const char* text, Step step, const char* endText = "done") {
    // Steps may nest: "Loading misc..." in loadGameData opens a second record inside its own. The
    // end text goes through "%s", so a percent sign in it is printed as it is.
    loadStartProgress(text);
    step();
    loadEndPrintf("%s", endText);
}

// ---- initCoreServices

void setArchiveMode() {
    FolderCacheSetMode(kPigModeSemiProduction);
    if (verboseGetLevel()) OutputDebugStringf("Pig mode: semi-production\n");
    // finishLoading turns the changes on again; until then this thread runs the callbacks.
    FolderCacheSetUpdates(false);
    FolderCacheSetDeferCallbacks(true);
    sharedMemorySetMode(kSharedMemoryOff);
}

// The version text the character server and the crash reports are given: the installation
// folder is looked at first, then the version is read once and kept.
void findVersion() {
    isRunningFromInstallDir();
    getClientVersionDefault();
}

// When the saved driver is about 18 months old, under no compatibility wrapper.
void checkOldDriver() {
    int saved = 0;
    // A missing date and a stored 0 both mean there is nothing to compare. That is the case until
    // a start has reached storeDriverCheck at the end of finishLoading.
    if (isTransgaming() || !regFindAppInt(kDriverCheckLastDate, &saved) || saved == 0) return;
    // storeDriverCheck saves the date as an int, so one above 2147483647 comes back negative; the
    // cast to uint32_t restores it (-1 reads as 4294967295). Subtracting as doubles gives a saved
    // date later than now a negative age, which fails the test below, where unsigned arithmetic
    // would wrap to a huge one.
    const double age = double(timerSecondsSince2000()) - double(uint32_t(saved));
    if (age > kOldDriverSeconds) svcTextures().checkOldDriver();
}

// This machine's defaults, overlaid with what was saved; settings out of range are replaced by
// the defaults, with the alert that says so.
void checkGraphicsSettings() {
    const GraphicsServices& gfx = svcGraphics();
    GfxSettings settings{};
    gfx.getDefaultSettings(&settings);
    svcConnections().gameSettingsLoad(&settings);
    if (!gfxSettingsAcceptable(&settings)) {
        winMsgAlert(localizedPrintf("RegistryMunged"));
        // Cleared before the defaults are fetched again, so that a field getDefaultSettings might
        // leave alone holds zero and not the rejected value.
        settings = GfxSettings{};
        gfx.getDefaultSettings(&settings);
    }
    gfx.applySettings(&settings);
}

void atExit() {
    shutdownHook();
}

// ---- loadGameData

void loadAuthMessages() {
    const char* files[] = {kAuthMessagesFile, nullptr, nullptr, nullptr};
    // When bins are being created the store is loaded with MSLOAD_REBUILD; otherwise no flag is
    // passed.
    loadMessageStore(&g_authMessages, files, nullptr, locGetRegistryLocale(), nullptr, nullptr, nullptr,
                     g_createBins ? MSLOAD_REBUILD : 0);
}

void loadingTip() {
    int tip = 0;
    // Without a saved tip the graphics side keeps its own value; a saved 0 is still handed over.
    if (regFindAppInt(kLoadingTipSetting, &tip)) svcGraphics().setLoadingTip(tip);
}

// ---- finishLoading

void ignoreFileChange(const char*, int) {}

// The counterpart of checkOldDriver. It runs near the end of the last stage, so the check early in
// the next start sees the driver of the last start that got this far; a start that ends sooner
// leaves the older values in place.
void storeDriverCheck() {
    const TextureServices& textures = svcTextures();
    regSetAppString(textures.driverVersion(), kDriverCheckLastVersion);
    regSetAppInt(int(textures.driverDate()), kDriverCheckLastDate);
}

}  // namespace

void prepareCommandTables() {
    // The movement commands' control and control-debug tables (and the time and server
    // table) join the game command list here, before cmdGameInit flags their rows.
    cmdControlInstall();
    // Every install call comes before configFileExecute, so that the lines of the config file are
    // run against complete command tables.
    cmdGameInit();
    cmdGameInstallShellServices();
    popHelpInstall();
    cmdDebugInstall();
    keymapInstall();
    // "config.txt" only sets variables; of its lines only "bind" acts.
    configFileExecute();
}

// ---- Steps

bool gfxSettingsAcceptable(const GfxSettings* s) {
    // Both ends are included: a detail level of 2.0 passes and 0.005 fails. A NaN fails both
    // comparisons and is refused. A zeroed GfxSettings is refused too, since its detail levels lie
    // below 0.01.
    auto inRange = [](float v, float low, float high) { return v >= low && v <= high; };
    return inRange(s->worldDetailLevel, 0.01f, 2.0f) && inRange(s->entityDetailLevel, 0.01f, 2.0f) &&
           s->screenX != 0 && s->screenY != 0 && s->mipLevel >= -1 && s->mipLevel <= 3 &&
           s->characterMipLevel >= 0 && s->characterMipLevel <= 4 && s->gamma != 0.0f;
}

// Registered before the render thread and the packet layer are started, so it can run when neither
// exists; hence the two tests. Input has no such test: inpShutdown is called even when the process
// ends before inpInit.
void shutdownHook() {
    if (packetIsStarted()) packetShutdown();
    inpShutdown();
    if (renderQueueExists()) renderQueueSend(kRenderCmdRestoreGamma);
}

void renderQueueSyncCommand() {
    renderQueueSend(kRenderCmdSync);
    renderQueueFlush();
}

// Reads the settings back and applies them once more. rendererFinishInit ends with this, so that
// the values checkGraphicsSettings applied before the renderer was initialised take effect on the
// finished one.
void gfxSettingsApplyCurrent() {
    GfxSettings current{};
    svcGraphics().getSettings(&current);
    svcGraphics().applySettings(&current);
}

void rendererFinishInit() {
    const TextureServices& textures = svcTextures();
    // Taken before rendererInit, so the comparison further down catches a change made by the
    // initialisation or by the rebuild of the system specs.
    const uint32_t featuresBefore = textures.featureFlags();
    textures.rendererInit();
    textures.sysSpecsPrint();
    renderQueueSyncCommand();
    renderQueueFlush();
    // Set only after the sync command has been sent and the queue flushed, so the flag does not
    // appear while the commands queued by rendererInit are still waiting.
    g_rendererState |= kRendererStateInitialised;
    textures.sysSpecsRebuild();
    const uint32_t features = textures.featureFlags();
    if (features != featuresBefore) std::printf("Reduced Render Features: %s\n", textures.featuresText(features));
    std::printf("Renderer initialization complete.\n");
    gfxSettingsApplyCurrent();
}

void startupExecScript() {
    // An empty setting means that there is no script to run.
    if (!g_gameVars.startupexec[0]) return;
    int x = 0, y = 0;
    inpMousePos(&x, &y);
    // "exec " and the terminator take 6 bytes, so the 8 extra ones leave room for a setting of up
    // to kCmdSettingTextSize characters; snprintf would cut a longer one instead of overrunning
    // the line.
    char line[kCmdSettingTextSize + 8];
    std::snprintf(line, sizeof line, "exec %s", g_gameVars.startupexec);
    cmdParse(line, x, y);
}

// ---- The stages

void initCoreServices() {
    processSetPriority(g_createBins ? ProcessPriority::AboveNormal : ProcessPriority::Normal);
    setArchiveMode();
    // The packet layer's typed packets, for clients that run without a desktop.
    if (isNoGuiMode()) pktSetDebugInfoOn();
    findVersion();
    svcTextures().sysSpecsRebuild();
    // Must precede the message stores: the next line picks their language with
    // locGetRegistryLocale, which this may just have changed.
    if (!locGetSupportedFlag(0)) locSetRegistryLocale(0);
    loadStep("Loading message stores...", [] { loadMenuMessages(locGetRegistryLocale()); }, "done.");
    // Asked before this stage makes its own recordGameProgress calls further down.
    checkCrashPrompt();
    checkOldDriver();
    if (!g_shutdownHookRegistered) {
        g_shutdownHookRegistered = true;
        std::atexit(&atExit);
    }
    logInit(kLogName);
    errorLogStart();
    prepareCommandTables();
    svcWorld().allocCollisionScratch();
    cpuDetectFeatures();
    // A driver that cannot bring up the render thread's context ends the process here: the
    // next start offers safe mode.
    recordGameProgress(kCrashPromptSafeMode, kBeforeRenderThreadStep, kProgressDialogYesNo);
    svcRenderQueue().start();
    // Reached only when start() has returned. The null prompt replaces the safe mode one, so a
    // later failure is not put down to the render thread.
    recordGameProgress(nullptr, kAfterRenderThreadStep, kProgressDialogInfo);
    checkGraphicsSettings();
}

// Returns the full-screen flag of g_screen as a bool. When bins are created, the frame and
// lighting state, built-in textures, 2D text and fonts are left out, while the texture headers are
// still required.
bool initEngine() {
    inpClear();
    rendererFinishInit();
    svcFx().initHandles();
    svcAnimation().startLoaderThread();
    svcTextures().startTexWordThread();
    g_frame.gameState = kGameStateEngineStart;
    svcWorld().groupInfoInit();
    // The texture word editor does without the folder cache and sound; the tricks below are loaded
    // for it as well.
    if (!g_startup.texWordEditor) {
        loadStep("Caching relevant folders.. ", [] { svcEntities().cacheFolders(); });
        loadStep("loading sounds.. ", [] { svcSound().init(); });
    }
    loadStep("loading tricks.. ", [] { svcAnimation().loadTricks(); });
    conInit();
    svcTextures().setTexWordLocale(locGetRegistryLocale());
    if (!g_createBins) {
        // Each record names the step about to run, so if the process dies in one of these two
        // calls, the last record tells which. The null prompt after them withdraws the safe mode
        // offer.
        recordGameProgress(kCrashPromptSafeMode, kBeforeTopOfFrameStep, kProgressDialogYesNo);
        svcTextures().sendFrameSettings();
        recordGameProgress(kCrashPromptSafeMode, kBeforeTopOfViewStep, kProgressDialogYesNo);
        svcTextures().sendLightingState();
        recordGameProgress(nullptr, kAfterTopOfViewStep, kProgressDialogInfo);
    }
    if (!svcTextures().loadHeaders()) FatalErrorf("%s", localizedPrintf("BadInstall"));
    svcFx().engineInitialize();
    if (!g_createBins) {
        svcTextures().loadBuiltinTextures();
        svcUi().setup2DText();
        loadStep("loadFonts...", [] { svcUi().fontsLoad(); });
    }
    return g_screen.fullScreen != 0;
}

void initDisplayAndInput(bool fullScreen) {
    ScreenRequest& screen = g_screen;
    // Width, height and refresh go in by address, so the call can replace them with what the
    // display really gives; the views are set up only afterwards.
    winSetDisplayMode(&screen.width, &screen.height, &screen.refresh, screen.x, screen.y, fullScreen);
    mainSetupViews();
    if (inpInit() != 0) FatalErrorf("%s", localizedPrintf("DirectInputDied"));
    if (g_noDebug) inpBlockSystemKeys();
    if (!g_createBins) {
        svcConnections().chatClientInit();
        svcChat().initWindows();
        svcGraphics().loadScreenStart(locGetRegion() == kRegionUk ? "VTR_LogInScreen_Background_UK"
                                                                   : "VTR_LogInScreen_Background");
        winShowMainWindow(g_gameWindow.fullScreen, screen.maximized != 0);
        const TextureServices& textures = svcTextures();
        textures.sendFrameSettings();
        textures.sendLightingState();
        for (int i = 0; i < 2; ++i) {
            textures.clearScreen();
            renderQueueFlush();
        }
        // Showing the window maximized or full screen can change its size, so the views are set up
        // again before the load screen is drawn.
        mainSetupViews();
        for (int i = 0; i < 2; ++i) svcGraphics().drawLoadScreen();
        cursorChooseSize();
    }
    // The editor runs inside this stage, once display and input are up; the skin colours wait
    // until the call returns.
    if (g_startup.texWordEditor) svcTextures().texWordsEditor();
    svcCharCreate().setSkinColors();
}

void initNetworking() {
    loadStartProgress(kNetworkingStep);
    packetStartup(g_mtu);
    svcConnections().newInputPacket();
    sockStart();
    loadEndPrintf("done");
    inpClear();
}

// Operators are registered before the powers are loaded. The stage has two early exits: a costume
// build diff stops after the geometry links, and creating bins stops before the scene reset and
// the preloading, which only a playing client needs.
void loadGameData() {
    const CharacterServices& characters = svcCharacters();
    characters.registerRequiresOperators();
    characters.registerCombatOperators();
    svcWorld().loadLibraryIndex();
    loadStep("loading lod infos.. ", [] { svcAnimation().loadLodInfos(); });
    svcAnimation().loadGraphicsTrees();
    svcWorld().loadObjectLibraries();
    loadStep("loading sequencers...", [] {
        svcFx().loadClothInfo();
        svcAnimation().loadSequencers();
    });
    loadStep("Loading misc...", [] {
        loadStep("Loading message stores.. ", &loadAuthMessages);
        svcChat().profanityLoad();
    });
    loadStep("Loading powers.. ", [] { svcCharacters().loadDefs(); });
    svcMissions().missionMapLoad();
    svcMissions().pnpcLoadDefs();
    loadStep("Loading items.. ", [] { svcEconomy().loadStores(); });
    svcEconomy().clearStoreCache();
    // Set only after the stores are loaded and their cache is cleared, so that nobody who tests it
    // finds half-loaded item data.
    svcEconomy().setItemDataLoaded();
    svcChat().titlesLoad();
    svcEntities().loadClientGameData();
    svcFx().preloadParticles();
    svcCostumes().loadMenus();
    characters.loadPowerCustomization();
    svcCostumes().loadGeometryLinks();
    if (g_costumeBuildDiff[0]) return;

    svcCharCreate().defaultBodyCfgLoad();
    svcCostumes().loadSets();
    svcCharCreate().menuAnimationsLoad();
    svcUi().helpLoad();
    loadingTip();
    svcEconomy().loadSalvageCards();
    keybind_loadDefaults(g_createBins != 0);
    svcShell().loadCommandCategories();
    // The lowest bit is forced on, so the seed is never 0. Two neighbouring seconds can share a
    // seed: times 1000 and 1001 both give 1001.
    crtSrand(uint32_t(std::time(nullptr)) | 1u);
    svcMissions().loadPlayerCreatedData();
    if (g_createBins) return;

    svcGraphics().loadUpdate("gfx Reload");
    svcGraphics().resetScene();
    loadStep("Pre-loading character animations...", [] { svcAnimation().preloadPlayerAnimations(); });
    loadStep("Pre-loading fx geometry...", [] { svcFx().preloadGeometry(); });
    loadStep("Creating Auction Data...", [] { svcEconomy().auctionInitCatalog(); });
}

void finishLoading(int loadTimer) {
    svcConnections().prepareMapLink();
    svcShell().demoPlayLoop();

    winShowMainWindow(g_gameWindow.fullScreen, g_screen.maximized != 0);
    // Updates have been off since setArchiveMode; the changes are processed right after they are
    // turned on, before the frame loop takes over.
    FolderCacheSetUpdates(true);
    FolderCacheProcessChanges();
    // Reloads are registered by their owners; this one only keeps every change noticed.
    if (sharedMemoryGetMode() != kSharedMemoryOn) FolderCacheSetCallback(kAllFileChanges, "*", &ignoreFileChange);

    g_frame.frameCount = 1;
    quickLogin();
    g_serverTimeValues.timescale = 1.0f;

    std::printf("%s", kDoneLoading);
    // Pads the text so that the time starts at kLoadTimeColumn: "Done loading." has 13 characters,
    // so a column of 20 would take 7 spaces, and one of 13 or less none.
    for (int column = int(std::strlen(kDoneLoading)); column < kLoadTimeColumn; ++column) std::putchar(' ');
    if (isNoGuiMode() || isTransgaming()) {
        std::printf("(%0.2f)\n", timerElapsed(loadTimer));
    } else {
        printfColor(kConsoleBrightGreen, "(%0.2f)\n", timerElapsed(loadTimer));
    }
    // The line was written in pieces, the last perhaps through the colour routine; flushing makes
    // it show at once even where stdout is buffered.
    std::fflush(stdout);

    svcUi().windowInitAll();
    // Runs after windowInitAll, so that the script's commands find the UI windows already
    // initialised.
    startupExecScript();
    if (renderQueueExists()) winReapplyGamma();
    storeDriverCheck();
    if (svcShell().steamActive()) VTRSteam_RequestCurrentStats();
}
