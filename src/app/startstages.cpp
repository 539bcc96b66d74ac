// The start-up stages, always in this order on the main thread: core services, engine,
// display and input, networking, game data, and the finish that hands over to the frame loop.
// Each runs the steps whose subsystems exist so far.
#include "app/startstages.h"

#include "app/cmdcontrol.h"

#include "app/cmdgame.h"
#include "app/cmdparse.h"
#include "app/console.h"
#include "app/cursor.h"
#include "app/demo.h"
#include "app/displaymode.h"
#include "app/framesteps.h"
#include "app/gameprogress.h"
#include "app/input.h"
#include "app/keybind.h"
#include "app/mainloop.h"
#include "app/renderqueue.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/window.h"
#include "core/language/locale.h"
#include "core/language/msgformat.h"
#include "net/packet.h"
#include "net/sock.h"
#include "system/error.h"
#include "system/loadprogress.h"
#include "system/osutil.h"
#include "system/timing.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kDoneLoading = "Done loading.";
constexpr int kRegionUk = 1;

// The command tables, then the variables "config.txt" sets (of its lines only "bind" acts).
void prepareCommandTables() {
    // The movement commands' control and control-debug tables (and the time and server
    // table) join the game command list here, before cmdGameInit flags their rows.
    cmdControlInstall();
    cmdGameInit();
    cmdGameInstallShellServices();
    configFileExecute();
}

}  // namespace

void initCoreServices() {
    checkCrashPrompt();
    prepareCommandTables();
    // A driver that cannot bring up the render thread's context ends the process here: the
    // next start offers safe mode.
    recordGameProgress(kCrashPromptSafeMode, kBeforeRenderThreadStep, kProgressDialogYesNo);
    svcRenderQueue().start();
    recordGameProgress(nullptr, kAfterRenderThreadStep, kProgressDialogInfo);
}

bool initEngine() {
    inpClear();
    g_frame.gameState = kGameStateEngineStart;
    conInit();
    return g_screen.fullScreen != 0;
}

void initDisplayAndInput(bool fullScreen) {
    ScreenRequest& screen = g_screen;
    winSetDisplayMode(&screen.width, &screen.height, &screen.refresh, screen.x, screen.y, fullScreen);
    mainSetupViews();
    if (inpInit() != 0) FatalErrorf("%s", localizedPrintf("DirectInputDied"));
    if (g_noDebug) inpBlockSystemKeys();
    if (g_createBins) return;
    svcGraphics().loadScreenStart(locGetRegion() == kRegionUk ? "VTR_LogInScreen_Background_UK"
                                                               : "VTR_LogInScreen_Background");
    winShowMainWindow(g_gameWindow.fullScreen, screen.maximized != 0);
    const TextureServices& textures = svcTextures();
    textures.sendFrameSettings();
    for (int i = 0; i < 2; ++i) {
        textures.clearScreen();
        renderQueueFlush();
    }
    mainSetupViews();
    for (int i = 0; i < 2; ++i) svcGraphics().drawLoadScreen();
    cursorChooseSize();
}

void initNetworking() {
    loadStartProgress(kNetworkingStep);
    packetStartup(g_mtu);
    sockStart();
    loadEndPrintf("done");
    inpClear();
}

void loadGameData() {
    keybind_loadDefaults(g_createBins != 0);
}

void finishLoading(int loadTimer) {
    // A demo named at start-up plays in place of the frame loop, to the end of the process.
    if (g_demoSettings.play[0]) demoPlayLoop();
    g_frame.frameCount = 1;
    quickLogin();
    std::printf("%s", kDoneLoading);
    for (int column = int(std::strlen(kDoneLoading)); column < kLoadTimeColumn; ++column) std::putchar(' ');
    printfColor(kConsoleBrightGreen, "(%0.2f)\n", timerElapsed(loadTimer));
    std::fflush(stdout);
    if (renderQueueExists()) winReapplyGamma();
}
