// The run folder's sample demo played by the client itself: the program starts on the virtual
// display in a copy of the run folder, plays "sample" held at one moment of its camera path, and
// the screen is compared with a golden picture; later moments of the path at noon and at
// midnight give the sky's goldens. The client runs as a child process with a time
// limit, so nothing here can wait on it for ever.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/clientfolders.h"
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

// Whether the world shows: the loading screen's picture covers only the top left of the game
// window, so anything drawn in its lower right means the scene is up (a loaded machine can hold
// the loading picture still for several captures).
bool worldDrawn(const std::vector<uint8_t>& rgba) {
    for (int y = 450; y < 690; ++y) {
        for (int x = 520; x < 880; ++x) {
            const size_t at = (size_t(kScreenHeight - 1 - y) * kScreenWidth + size_t(x)) * 4;
            if (rgba[at] | rgba[at + 1] | rgba[at + 2]) return true;
        }
    }
    return false;
}

// What one held run of the sample demo showed.
struct HeldRun {
    bool settled = false;
    std::vector<uint8_t> screen;
    vtrtest::ProcessResult client;
};

// Plays the run folder's "sample" in a copy of it, held at holdMs; a non-negative hour replaces
// the demo's time of day, and edit, when given, changes the demo's text before the client reads it.
HeldRun playHeld(const char* holdMs, float hour = -1, const std::function<void(std::string&)>& edit = {}) {
    HeldRun run;
    // Settings, data and caches of this run's own: a record a killed run left in the user's
    // store would show this one the crash prompt.
    vtrtest::trapUserFolders();
    const vtrtest::ClientFolders folders;
    const std::string import = vtrtest::findProgram("import");
    // A copy of the run folder: the client writes its logs and caches where it runs.
    vtrtest::TempDir game;
    namespace fs = std::filesystem;
    const fs::path source = fs::path(VTR_SOURCE_DIR) / "run";
    for (const char* part : {"data", "piggs", "client_demos"})
        fs::copy(source / part, fs::path(game.path()) / part, fs::copy_options::recursive | fs::copy_options::skip_symlinks);
    fs::create_directory_symlink(fs::path(VTR_SOURCE_DIR) / "data" / "shaders", fs::path(game.path()) / "data" / "shaders");
    if (hour >= 0) {
        const std::string demo = game.file("client_demos/sample.vtrdemo");
        std::string text = vtrtest::readFile(demo);
        const std::string was = "Time 12.000000";
        const size_t at = text.find(was);
        EXPECT_NE(at, std::string::npos) << "the demo's time of day";
        if (at != std::string::npos) text.replace(at, was.size(), "Time " + std::to_string(hour));
        std::ofstream(demo, std::ios::binary | std::ios::trunc) << text;
    }

    if (edit) {
        const std::string demo = game.file("client_demos/sample.vtrdemo");
        std::string text = vtrtest::readFile(demo);
        edit(text);
        std::ofstream(demo, std::ios::binary | std::ios::trunc) << text;
    }

    const std::string shot = game.file("screen.rgba");
    std::vector<uint8_t> now;
    int alike = 0;
    const auto start = std::chrono::steady_clock::now();
    auto nextCapture = start + kCaptureEvery;
    run.client = vtrtest::runProcess(
        {VTR_CLIENT_PROGRAM, "-project", "VtR", "-demoplay", "sample", "-demopause", holdMs, "-demofps", "30"}, game.path(), folders.env({"LIBGL_ALWAYS_SOFTWARE=1", "GALLIUM_DRIVER=llvmpipe"}),
        [&](const vtrtest::ProcessResult&) -> int {
            const auto t = std::chrono::steady_clock::now();
            if (t - start > kGiveUp) return SIGKILL;
            if (t < nextCapture) return 0;
            nextCapture = t + kCaptureEvery;
            if (!captureScreen(import, shot, &now) || !worldDrawn(now)) return 0;
            // Held: three captures alike mean the picture stopped changing (two could both fall
            // in one slow frame of a loaded machine, before the demo reached its moment).
            alike = now == run.screen ? alike + 1 : 0;
            run.screen = now;
            run.settled = alike >= 2;
            return run.settled ? SIGKILL : 0;
        });
    EXPECT_FALSE(vtrtest::clientFoldersTrapTouched()) << "the client wrote to the test program's own folders";
    return run;
}

std::string tail(const std::string& out) {
    return out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
}

// The mean brightness of a band of rows of the game window (rows counted from the top of the
// screen), where the sky shows.
double bandBrightness(const std::vector<uint8_t>& rgba, int fromRow, int toRow) {
    double sum = 0;
    long n = 0;
    for (int y = fromRow; y < toRow; ++y) {
        const size_t row = size_t(kScreenHeight - 1 - y) * kScreenWidth * 4;
        for (int x = 120; x < 880; ++x, ++n)
            for (int c = 0; c < 3; ++c) sum += rgba[row + size_t(x) * 4 + size_t(c)];
    }
    return n ? sum / double(n * 3) : 0;
}

// One pixel of the screen (rows counted from the top), as R, G, B.
std::array<int, 3> pixelAt(const std::vector<uint8_t>& rgba, int x, int row) {
    const size_t at = (size_t(kScreenHeight - 1 - row) * kScreenWidth + size_t(x)) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2]};
}

// How far a colour is from the mist's (214, 210, 214), summed over the channels.
int fromMist(const std::array<int, 3>& c) {
    return std::abs(c[0] - 214) + std::abs(c[1] - 210) + std::abs(c[2] - 214);
}

bool haveCapture() { return !vtrtest::findProgram("import").empty(); }

// The screen is captured whole, so each client gets an X server of its own: other tests' windows
// on a shared display would show in the picture.
TEST(PlazaDemo, TheClientPlaysTheSampleDemoAndDrawsTheWorld) {
    if (!std::getenv("VTR_TEST_DISPLAY") || !haveCapture()) GTEST_SKIP() << "no OpenGL display wanted or no screen capture (ImageMagick's import)";
    const vtrtest::VirtualDisplay display("1280x1024x24");
    VTR_SKIP_WITHOUT_DISPLAY(display);
    const HeldRun run = playHeld(kHoldMs);
    ASSERT_TRUE(run.settled) << "the client never showed a held picture (exit " << run.client.exitCode << ")\n"
                             << tail(run.client.out);
    EXPECT_EQ(run.client.out.find("Couldn't load demo"), std::string::npos);
    EXPECT_EQ(run.client.out.find("Cant find root geo"), std::string::npos) << "every model of the map was found";
    EXPECT_EQ(run.client.out.find("Can't find trick"), std::string::npos) << "every named trick was found";
    EXPECT_TRUE(vtrtest::matchesGolden("plaza_demo_frame", run.screen, kScreenWidth, kScreenHeight));
}

// The demo's camera kept at its first place for four seconds: the camera lines after the first
// two dropped, and one more line at its first place four seconds on to keep the demo going.
void stillCamera(std::string& text) {
    std::istringstream in(text);
    std::string out, line, firstPlace;
    int cameraLines = 0;
    while (std::getline(in, line)) {
        if (line.find("CAM P") != std::string::npos) {
            if (++cameraLines > 2) continue;
            if (firstPlace.empty() && line.find("CAM POS") != std::string::npos) firstPlace = line.substr(line.find("CAM POS"));
        }
        out += line + "\n";
    }
    text = out + "4000 " + firstPlace + "\n";
}

// Whether a pixel is the figure's suit: a deep blue, far bluer than the sky.
bool suitBlue(const std::array<int, 3>& c) {
    return c[2] > 110 && c[2] > c[0] * 2 && c[2] > c[1] + 40;
}

// The demo's player is the sample folder's costumed figure, animated by its move: with the camera
// standing still, two moments of the demo differ only in a figure-sized patch that holds its
// suit's blue.
TEST(PlazaDemo, TheDemosFigureSwaysInItsMoveWhileTheCameraStandsStill) {
    if (!std::getenv("VTR_TEST_DISPLAY") || !haveCapture()) GTEST_SKIP() << "no OpenGL display wanted or no screen capture (ImageMagick's import)";
    const vtrtest::VirtualDisplay display("1280x1024x24");
    VTR_SKIP_WITHOUT_DISPLAY(display);
    const HeldRun first = playHeld("1000", -1, &stillCamera);
    ASSERT_TRUE(first.settled) << tail(first.client.out);
    const HeldRun later = playHeld("1600", -1, &stillCamera);
    ASSERT_TRUE(later.settled) << tail(later.client.out);
    int changed = 0, blue = 0, left = kScreenWidth, right = -1, top = kScreenHeight, bottom = -1;
    for (int row = 0; row < kScreenHeight; ++row)
        for (int x = 0; x < kScreenWidth; ++x) {
            const auto a = pixelAt(first.screen, x, row), b = pixelAt(later.screen, x, row);
            if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) < 24) continue;
            ++changed;
            blue += suitBlue(a) || suitBlue(b);
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, row), bottom = std::max(bottom, row);
        }
    ASSERT_GT(changed, 40) << "the figure stood still";
    EXPECT_GT(blue, 10) << "what moved is not the figure's suit";
    EXPECT_LT(right - left, 160) << "more than the figure moved: columns " << left << ".." << right;
    EXPECT_LT(bottom - top, 260) << "more than the figure moved: rows " << top << ".." << bottom;
}

// Later in the camera's path, where more sky shows: the day dome at noon, the night dome and the
// dark light at midnight.
constexpr const char* kSkyHoldMs = "2500";

TEST(PlazaSky, NoonAndMidnightShowTheirDomesAndLight) {
    if (!std::getenv("VTR_TEST_DISPLAY") || !haveCapture()) GTEST_SKIP() << "no OpenGL display wanted or no screen capture (ImageMagick's import)";
    const vtrtest::VirtualDisplay display("1280x1024x24");
    VTR_SKIP_WITHOUT_DISPLAY(display);
    const HeldRun noon = playHeld(kSkyHoldMs, 12);
    ASSERT_TRUE(noon.settled) << tail(noon.client.out);
    const HeldRun midnight = playHeld(kSkyHoldMs, 0);
    ASSERT_TRUE(midnight.settled) << tail(midnight.client.out);
    // The top of the window is sky in both; the night's is far darker.
    const double day = bandBrightness(noon.screen, 110, 160), night = bandBrightness(midnight.screen, 110, 160);
    EXPECT_GT(day, 60.0);
    EXPECT_LT(night, 40.0);
    EXPECT_TRUE(vtrtest::matchesGolden("plaza_sky_noon", noon.screen, kScreenWidth, kScreenHeight));
    EXPECT_TRUE(vtrtest::matchesGolden("plaza_sky_midnight", midnight.screen, kScreenWidth, kScreenHeight));
}

// How many pixels of a screen's rows (counted from the top) within the game window pass a test.
template <class Test>
int countPixels(const std::vector<uint8_t>& rgba, int fromRow, int toRow, Test test) {
    int n = 0;
    for (int row = fromRow; row < toRow; ++row)
        for (int x = 100; x < 900; ++x) n += test(pixelAt(rgba, x, row)) ? 1 : 0;
    return n;
}

// The sky's objects in the demo: the sun low over the far wall at dusk, the moon over it at
// midnight, and the clouds' warm white puffs along the horizon by day (the day's sky is bluer).
TEST(PlazaSky, TheSunSetsAtDuskTheMoonStandsAtMidnightAndCloudsDriftByDay) {
    if (!std::getenv("VTR_TEST_DISPLAY") || !haveCapture()) GTEST_SKIP() << "no OpenGL display wanted or no screen capture (ImageMagick's import)";
    const vtrtest::VirtualDisplay display("1280x1024x24");
    VTR_SKIP_WITHOUT_DISPLAY(display);
    const HeldRun dusk = playHeld(kSkyHoldMs, 19.5f);
    ASSERT_TRUE(dusk.settled) << tail(dusk.client.out);
    const HeldRun midnight = playHeld(kSkyHoldMs, 0);
    ASSERT_TRUE(midnight.settled) << tail(midnight.client.out);
    const HeldRun noon = playHeld(kSkyHoldMs, 12);
    ASSERT_TRUE(noon.settled) << tail(noon.client.out);
    const int sun = countPixels(dusk.screen, 100, 420, [](const std::array<int, 3>& c) { return c[0] > 245 && c[1] > 215 && c[2] > 140 && c[2] < 215; });
    EXPECT_GT(sun, 30) << "the sun's disc at dusk";
    const int moon = countPixels(midnight.screen, 100, 420, [](const std::array<int, 3>& c) { return c[0] > 110 && c[1] > 110 && c[2] > 110; });
    EXPECT_GT(moon, 20) << "the moon's disc at midnight";
    const int clouds = countPixels(noon.screen, 100, 420, [](const std::array<int, 3>& c) { return c[0] > 200 && c[0] + 4 >= c[2]; });
    EXPECT_GT(clouds, 200) << "the clouds at noon";
    EXPECT_TRUE(vtrtest::matchesGolden("plaza_sky_dusk", dusk.screen, kScreenWidth, kScreenHeight));
}

// The misty six o'clock: fog from 8 to 60 units hides the far side of the square in its pale
// grey, while the sky dome, a "NoFog" trick, keeps its own colour above it.
TEST(PlazaSky, TheMorningMistHidesTheFarSideOfTheSquare) {
    if (!std::getenv("VTR_TEST_DISPLAY") || !haveCapture()) GTEST_SKIP() << "no OpenGL display wanted or no screen capture (ImageMagick's import)";
    const vtrtest::VirtualDisplay display("1280x1024x24");
    VTR_SKIP_WITHOUT_DISPLAY(display);
    const HeldRun mist = playHeld(kSkyHoldMs, 6);
    ASSERT_TRUE(mist.settled) << tail(mist.client.out);
    // A wall across the square, one at the right edge close by, and the sky between them.
    const auto far = pixelAt(mist.screen, 432, 304), near = pixelAt(mist.screen, 877, 528);
    const auto sky = pixelAt(mist.screen, 400, 150);
    EXPECT_LT(fromMist(far) + 150, fromMist(near)) << "the far wall is paler than the near one";
    EXPECT_GT(sky[2], sky[0] + 30) << "the sky dome keeps its blue";
    EXPECT_TRUE(vtrtest::matchesGolden("plaza_fog_morning", mist.screen, kScreenWidth, kScreenHeight));
}

}  // namespace
