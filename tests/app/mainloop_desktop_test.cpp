// The real client on a private X server: it opens its game window, draws frames into it and
// ends with code 0 when the window manager's close request arrives.
#include "clientrun.h"
#include "xclient.h"

#include "support/testutil.h"
#include "support/xdisplay.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <string>

#ifdef VTR_CLIENT_PATH
namespace {

// The window shows the frames' clear (one step of rounding either way). The login menu is
// current once loading is done and draws with a uniform 2-D scale, so the frame clears the whole
// window black; the login screen's pictures are the front end's.
bool showsTheClearColour(const uint8_t rgb[3]) {
    for (int i = 0; i < 3; ++i)
        if (rgb[i] > 1) return false;
    return true;
}

TEST(DesktopClient, ItsWindowShowsFramesAndItsCloseButtonEndsTheLoop) {
    vtrtest::VirtualDisplay display;
    VTR_SKIP_WITHOUT_DISPLAY(display);
    vtrtest::TempDir dir;
    std::vector<std::string> env = {"SDL_VIDEODRIVER=", "WAYLAND_DISPLAY=", "DISPLAY=" + display.name(),
                                    "XDG_CONFIG_HOME=" + dir.file("config")};
    bool drew = false;
    uint8_t pixel[3] = {};
    // Frames run: the window holds their picture. Then the user closes it.
    const apptest::WindowRun run =
        apptest::runClientInWindow({VTR_CLIENT_PATH, "-project", "VtR"}, dir.path(), env, [&](unsigned long window) {
            drew = apptest::xWindowPixel(window, 400, 300, pixel) && showsTheClearColour(pixel);
            return drew;
        });
    const vtrtest::ProcessResult& r = run.result;
    EXPECT_NE(run.window, 0u) << r.out << r.err;
    EXPECT_TRUE(drew) << int(pixel[0]) << " " << int(pixel[1]) << " " << int(pixel[2]);
    EXPECT_TRUE(run.closed);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find(apptest::kDoneLoading), std::string::npos) << r.out;
    // The loop recorded itself as the last loading step, so the next start asks nothing.
    EXPECT_NE(apptest::storedUserSettings(dir.file("config")).find(R"("GameProgress"=sz:"game_mainLoop")"),
              std::string::npos);
}

// "quit" from "cmdline.txt" reaches the command table, and the client ends by itself with code 0
// before its start-up is done. (Typed or bound keys cannot carry it here: a player's access
// level keeps the console shut, and the bindings take keys only in the interface's game view.)
TEST(DesktopClient, QuitInCmdlineTxtEndsTheClient) {
    vtrtest::VirtualDisplay display;
    VTR_SKIP_WITHOUT_DISPLAY(display);
    vtrtest::TempDir dir;
    dir.write("cmdline.txt", "-project VtR +quit\n");
    std::vector<std::string> env = {"SDL_VIDEODRIVER=", "WAYLAND_DISPLAY=", "DISPLAY=" + display.name(),
                                    "XDG_CONFIG_HOME=" + dir.file("config")};
    auto r = apptest::runClientThroughLoop({VTR_CLIENT_PATH}, dir.path(), env);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("Running Vantara\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nproject VtR\nquit\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(apptest::kDoneLoading), std::string::npos) << r.out;
}

}  // namespace
#endif
