// The run folder's sample demo played by the client itself: the program starts on the virtual
// display in a copy of the run folder, plays "sample" held at one moment of its camera path, and
// the screen is compared with a golden picture. The client runs as a child process with a time
// limit, so nothing here can wait on it for ever.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/gl/glharness.h"
#include "support/testutil.h"
#include "support/xdisplay.h"

namespace {

constexpr int kScreenWidth = 1280, kScreenHeight = 1024;
// The moment the demo holds at, in milliseconds of demo time.
constexpr const char* kHoldMs = "1000";
constexpr auto kGiveUp = std::chrono::seconds(150);
constexpr auto kCaptureEvery = std::chrono::seconds(2);

// The whole virtual screen, RGBA with the bottom row first (the goldens' order).
bool captureScreen(const std::string& import, const std::string& file, std::vector<uint8_t>* rgba) {
    const vtrtest::ProcessResult r =
        vtrtest::runProcess({import, "-window", "root", "-depth", "8", "RGBA:" + file});
    if (r.exitCode != 0) return false;
    const std::string bytes = vtrtest::readFile(file);
    const size_t row = size_t(kScreenWidth) * 4;
    if (bytes.size() != row * kScreenHeight) return false;
    rgba->assign(bytes.size(), 0);
    for (int y = 0; y < kScreenHeight; ++y)
        std::copy_n(bytes.data() + row * size_t(y), row, rgba->data() + row * size_t(kScreenHeight - 1 - y));
    return true;
}

bool anythingDrawn(const std::vector<uint8_t>& rgba) {
    for (size_t i = 0; i < rgba.size(); i += 4)
        if (rgba[i] | rgba[i + 1] | rgba[i + 2]) return true;
    return false;
}

TEST(PlazaDemo, TheClientPlaysTheSampleDemoAndDrawsTheWorld) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    const std::string import = vtrtest::findProgram("import");
    if (import.empty()) GTEST_SKIP() << "no screen capture (ImageMagick's import) on this machine";

    // A copy of the run folder: the client writes its logs and caches where it runs.
    vtrtest::TempDir game;
    namespace fs = std::filesystem;
    const fs::path run = fs::path(VTR_SOURCE_DIR) / "run";
    for (const char* part : {"data", "piggs", "client_demos"})
        fs::copy(run / part, fs::path(game.path()) / part, fs::copy_options::recursive | fs::copy_options::skip_symlinks);
    fs::create_directory_symlink(fs::path(VTR_SOURCE_DIR) / "data" / "shaders", fs::path(game.path()) / "data" / "shaders");

    const std::string shot = game.file("screen.rgba");
    std::vector<uint8_t> last, now;
    bool settled = false;
    const auto start = std::chrono::steady_clock::now();
    auto nextCapture = start + kCaptureEvery;
    const vtrtest::ProcessResult client = vtrtest::runProcess(
        {VTR_CLIENT_PROGRAM, "-project", "VtR", "-demoplay", "sample", "-demopause", kHoldMs, "-demofps", "30"},
        game.path(), {"LIBGL_ALWAYS_SOFTWARE=1", "GALLIUM_DRIVER=llvmpipe"},
        [&](const vtrtest::ProcessResult&) -> int {
            const auto t = std::chrono::steady_clock::now();
            if (t - start > kGiveUp) return SIGKILL;
            if (t < nextCapture) return 0;
            nextCapture = t + kCaptureEvery;
            if (!captureScreen(import, shot, &now) || !anythingDrawn(now)) return 0;
            // Held: two captures alike mean the picture stopped changing.
            settled = now == last;
            last = now;
            return settled ? SIGKILL : 0;
        });
    ASSERT_TRUE(settled) << "the client never showed a held picture (exit " << client.exitCode << ")\n"
                         << client.out.substr(client.out.size() > 4000 ? client.out.size() - 4000 : 0);
    EXPECT_EQ(client.out.find("Couldn't load demo"), std::string::npos);
    EXPECT_EQ(client.out.find("Cant find root geo"), std::string::npos) << "every model of the map was found";
    EXPECT_TRUE(vtrtest::matchesGolden("plaza_demo_frame", last, kScreenWidth, kScreenHeight));
}

}  // namespace
