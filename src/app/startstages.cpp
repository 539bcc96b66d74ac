// The start-up stages, always in this order on the main thread: core services, engine,
// display and input, networking, game data, and the finish that hands over to the frame loop.
// Each runs the steps whose subsystems exist so far.
#include "app/startstages.h"

#include "app/gameprogress.h"
#include "app/input.h"
#include "app/services.h"
#include "app/startup.h"
#include "net/packet.h"
#include "net/sock.h"
#include "system/loadprogress.h"
#include "system/osutil.h"
#include "system/timing.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kDoneLoading = "Done loading.";

}  // namespace

void initCoreServices() {
    checkCrashPrompt();
    // A driver that cannot bring up the render thread's context ends the process here: the
    // next start offers safe mode.
    recordGameProgress(kCrashPromptSafeMode, kBeforeRenderThreadStep, kProgressDialogYesNo);
    svcRenderQueue().start();
    recordGameProgress(nullptr, kAfterRenderThreadStep, kProgressDialogInfo);
}

bool initEngine() { return false; }

void initDisplayAndInput(bool) {}

void initNetworking() {
    loadStartProgress(kNetworkingStep);
    packetStartup(g_mtu);
    sockStart();
    loadEndPrintf("done");
    inpClear();
}

void loadGameData() {}

void finishLoading(int loadTimer) {
    std::printf("%s", kDoneLoading);
    for (int column = int(std::strlen(kDoneLoading)); column < kLoadTimeColumn; ++column) std::putchar(' ');
    printfColor(kConsoleBrightGreen, "(%0.2f)\n", timerElapsed(loadTimer));
    std::fflush(stdout);
}
