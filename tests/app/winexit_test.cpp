// The exit routine runs its steps in their order, starts the exit command and ends the
// process with its code; a negative code ends it at once.
#include "app/window.h"

#include "app/services.h"
#include "support/child.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <string>

namespace {

// Each step announces itself on standard output, in one line.
void say(const char* step) {
    std::printf("%s ", step);
}

void installSteps() {
    svcSetConnections({
        .quitRequest = [](bool) { say("quit"); },
        .writeResume = [] { say("resume"); },
        .saveSettings = [] { say("settings"); },
        .disconnectMap = [] { say("map"); },
        .logoutAccount = [] { say("account"); },
        .logoutCharServer = [] { say("charserver"); },
    });
    svcSetShell({
        .stopDemo = [] { say("demo"); },
        .steamActive = [] { return true; },
        .steamShutdown = [] { say("steam"); },
        .releaseLights = [] { say("lights"); },
    });
    svcSetWidgets({.freeCursorCaches = [] { say("cursors"); }});
    svcSetSound({.freeAll = [] { say("sound"); }});
    svcSetTextures({.resetShadowMaps = [] { say("shadows"); }});
    svcSetRenderQueue({
        .exists = [] { return true; },
        .send = [](int id, const void*, int) { std::printf("render%d ", id); },
        .flush = [] { say("flush"); },
    });
}

TEST(WinExit, StepsRunInTheirOrderAndTheCodeIsKept) {
    vtrtest::ProcessResult r = vtrtest::runChild([]() -> int {
        installSteps();
        winExit(3);
    });
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.out,
              "resume steam demo cursors settings sound lights shadows render117 render118 flush "
              "map account "
              "charserver ");
}

TEST(WinExit, ANegativeCodeEndsTheProcessAtOnce) {
    vtrtest::ProcessResult r = vtrtest::runChild([]() -> int {
        installSteps();
        winExit(-1);
    });
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.out, "");
}

TEST(WinExit, TheExitCommandIsStartedWithItsEscapesDecoded) {
    vtrtest::TempDir dir;
    std::string marker = dir.file("after exit");
    vtrtest::ProcessResult r = vtrtest::runChild([&]() -> int {
        // "\q" is the escaped quote of a command-line setting.
        std::snprintf(g_winExitCommand, sizeof g_winExitCommand, "/usr/bin/touch \\q%s\\q",
                      marker.c_str());
        winExit(0);
    });
    EXPECT_EQ(r.exitCode, 0);
    for (int i = 0; i < 200 && access(marker.c_str(), F_OK) != 0; ++i)
        usleep(10000);
    EXPECT_EQ(access(marker.c_str(), F_OK), 0) << r.err;
}

}  // namespace
