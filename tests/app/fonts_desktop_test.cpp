// The real client in a game folder prepared the way scripts/run.sh prepares one: the stand-in
// faces it installs are the ones the client reads, so the login screen's labels reach the window.
#include "clientrun.h"
#include "xclient.h"

#include "support/testutil.h"
#include "support/xdisplay.h"

#include <gtest/gtest.h>


#include <cstdlib>
#include <filesystem>
#include <string>

#if defined(VTR_CLIENT_PATH) && defined(VTR_SOURCE_DIR)
namespace {

namespace fs = std::filesystem;

// The "Account name" label above the account field: nothing but the panel's dark blue there
// unless its glyphs are drawn.
constexpr int kLabelX = 490, kLabelY = 190, kLabelW = 260, kLabelH = 40;
constexpr uint8_t kGlyphFloor = 200;

TEST(DesktopClient, TheLoginLabelsDrawWithTheFacesTheRunScriptInstalls) {
    vtrtest::VirtualDisplay display;
    VTR_SKIP_WITHOUT_DISPLAY(display);
    vtrtest::TempDir dir;
    const std::string source = VTR_SOURCE_DIR;
    const fs::path game = fs::path(dir.path()) / "game";
    fs::copy(source + "/run", game, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    // The folder's shader link is relative to the source tree.
    fs::remove(game / "data" / "shaders");
    fs::create_directory_symlink(source + "/data/shaders", game / "data" / "shaders");
    // The labels' faces; the CJK ones may be missing, which only makes the script say so.
    if (!fs::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    const std::string install = source + "/scripts/install-fonts.sh --game " + game.string() + " 2>/dev/null";
    const int installed = std::system(install.c_str());
    (void)installed;

    std::vector<std::string> env = {"SDL_VIDEODRIVER=", "WAYLAND_DISPLAY=", "DISPLAY=" + display.name(),
                                    "XDG_CONFIG_HOME=" + dir.file("config")};
    int bright = -1;
    const apptest::WindowRun run =
        apptest::runClientInWindow({VTR_CLIENT_PATH, "-project", "VtR"}, game.string(), env, [&](unsigned long window) {
            bright = apptest::xWindowBrightPixels(window, kLabelX, kLabelY, kLabelW, kLabelH, kGlyphFloor);
            return bright > 0;
        });
    const vtrtest::ProcessResult& r = run.result;
    EXPECT_NE(run.window, 0u) << r.out << r.err;
    EXPECT_GT(bright, 40) << "no glyph of the label reached the window\n" << r.out;
    EXPECT_TRUE(run.closed);
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

}  // namespace
#endif
