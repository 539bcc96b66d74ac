// The one exit routine of the client: every orderly way out (the quit commands, the close
// button answered with quit, a lost connection, the end of a demo run) passes here, and the
// steps run in this order.
#include "app/window.h"

#include "app/input.h"
#include "app/renderqueue.h"
#include "app/services.h"
#include "platform/media/video.h"
#include "platform/media/window.h"
#include "system/log.h"
#include "system/osutil.h"
#include "system/textutil.h"

#include <unistd.h>
#include <cstdio>

void winExit(int code) {
    if (code < 0) {
        std::fflush(nullptr);
        _exit(code);
    }
    const ConnectionServices& net = svcConnections();
    const ShellServices& shell = svcShell();
    net.writeResume();
    if (shell.steamActive()) shell.steamShutdown();
    shell.stopDemo();
    svcWidgets().freeCursorCaches();
    net.saveSettings();

    platScreenSaverAllow(true);
    if (inpSystemKeysBlocked()) platWindowGrabKeyboard(g_gameWindow.window, false);

    svcSound().freeAll();
    shell.releaseLights();
    svcTextures().resetShadowMaps();

    if (renderQueueExists()) {
        renderQueueSend(kRenderCmdRestoreGamma);
        renderQueueSend(kRenderCmdReleaseContext);
        renderQueueFlush();
    }

    winDestroyWindow();
    platCursorShow(true);
    winUnregisterClass();

    net.disconnectMap();
    net.logoutAccount();
    net.logoutCharServer();

    logShutdown();

    if (g_winExitCommand[0]) {
        int length = 0;
        const char* command = unescapeStringTemp(g_winExitCommand, &length);
        runProgram(command, false);
    }
    std::fflush(nullptr);
    // The other threads (the render thread among them) must not run static destructors'
    // teardown under our feet: the process ends here and now.
    _exit(code);
}
