// The render thread's diagnostics: the GL information file (its lists, tables and the private
// file it writes), the frame-time graph's colours and layout, and the throughput test's draws.
#include "rtfixture.h"
#include "platform/media/glinfo.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtcommands.h"
#include "renderthread/rtglinfo.h"
#include "renderthread/rtgraphfps.h"
#include "renderthread/rtperf.h"
#include "renderthread/rtvbo.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Checks diagnostic output at three levels: text formatters called directly, a GL information file
// written to disk, and drawing seen through recorded GL calls. The information file tests replace
// platform hooks and read the result back with this function, which returns the whole file
// unaltered. The graph tests check the colour and layout sums first and then one real draw. The
// throughput tests replace the timer, so two seconds pass after a fixed number of readings and not
// in real time.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(GlInfoFile, ExtensionListsAreCommaSeparatedWrappedBefore75AndEndWithAFullStop) {
    EXPECT_EQ(rtFormatExtensionList("GL_ARB_one"), "    GL_ARB_one.\n");
    // An empty list still gives an indented line with its full stop.
    EXPECT_EQ(rtFormatExtensionList(""), "    .\n");
    // Ten names of 20 characters: three fit a line of at most 75 ("a, b, c" is 66).
    std::string list;
    // Each name is followed by a space, so the list ends in one; it must not produce an empty
    // eleventh item.
    for (int i = 0; i < 10; ++i) list += "GL_EXT_name_number_" + std::to_string(i) + " ";
    const std::string out = rtFormatExtensionList(list.c_str());
    std::istringstream lines(out);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        // The limit of 75 applies to the text after the indent of four. A fourth name would bring
        // a line to 4 * 20 + 3 * 2 = 86, so ten names take four lines, the last with a single
        // name.
        EXPECT_LE(line.size(), 4u + 75u) << line;
        EXPECT_EQ(line.substr(0, 4), "    ");
    }
    EXPECT_EQ(count, 4);
    EXPECT_NE(out.find("GL_EXT_name_number_0, GL_EXT_name_number_1, GL_EXT_name_number_2,\n"), std::string::npos);
    // The last 22 characters are the name of 20, the full stop and the line break.
    EXPECT_EQ(out.substr(out.size() - 22), "GL_EXT_name_number_9.\n");
}

TEST(GlInfoFile, PixelFormatRowsAndDisplayFlagsAreSpelledOut) {
    // Value-initialised, so fields not set below are zero and show up as dots in the row.
    PlatPixelFormat f{};
    f.id = 33;
    f.drawable = kPlatDrawWindow | kPlatDrawPbuffer;
    f.acceleration = kPlatAccelFull;
    f.doubleBuffer = true;
    f.pixelType = kPlatPixelRgba;
    f.samples = 4;
    f.colorBits = 32;
    f.red = f.green = f.blue = f.alpha = 8;
    f.depth = 24;
    f.stencil = 8;
    const std::string table = rtFormatPixelFormats(&f, 1);
    EXPECT_EQ(table.find(" +-----+"), 0u);
    EXPECT_NE(table.find(" |  33 | wp fu y i . . .  4 |  32  8  8  8  8 |  . 24  8 | "), std::string::npos) << table;

    PlatDisplayDevice d{};
    std::strcpy(d.name, "Veraviri-0");
    d.flags = kPlatDisplayActive | kPlatDisplayPrimary;
    const std::string devices = rtFormatDisplayDevices(&d, 1);
    EXPECT_NE(devices.find("Display Device: 1\n\tDevice Name : Veraviri-0\n"), std::string::npos);
    // The flags are printed as a number and then by name; 0x5 is the active and primary bits
    // together.
    EXPECT_NE(devices.find("\tDevice Flags: 0x5 ACTIVE PRIMARY \n"), std::string::npos);
}

class GlInfoWrite : public rttest::RecordingGl {
protected:
    // The platform hook is a lambda without captures and cannot reach the fixture, so the folder
    // is handed over through this static string. SetUp assigns it anew for each test, because each
    // has its own temporary directory.
    static std::string& folder() {
        static std::string f;
        return f;
    }
    void SetUp() override {
        RecordingGl::SetUp();
        folder() = dir_.path();
        rtPlatform().stateFolder = [](char* buf, std::size_t size) {
            std::snprintf(buf, size, "%s", folder().c_str());
            return true;
        };
        rtPlatform().pixelFormats = [](PlatPixelFormat* out, int max) {
            // Writes the entry only if the caller has room, but reports one format either way, so
            // the caller may ask for the count first.
            if (max > 0) out[0] = PlatPixelFormat{7, kPlatDrawWindow, 0, true, false, 0, 0, 24, 8, 8, 8, 0, 0, 24, 8, 0, 0, 0, 0, 0};
            return 1;
        };
        rtPlatform().displayDevices = [](PlatDisplayDevice*, int) { return 0; };
        rec_.backing.GetString = [](GLenum which) -> const GLubyte* {
            // The extension query gets a real list to format; any other string query gets the same
            // fixed text.
            const char* s = which == GL_EXTENSIONS ? "GL_ARB_vertex_program GL_ARB_fragment_program" : "Veraviri GL";
            return reinterpret_cast<const GLubyte*>(s);
        };
    }
    vtrtest::TempDir dir_;
};

TEST_F(GlInfoWrite, TheFileIsWrittenPrivatelyAndALinkInItsPlaceIsRefused) {
    const std::string path = dir_.path() + "/opengl.txt";
    ASSERT_NE(rtWriteGLInfoFile(), nullptr);
    EXPECT_STREQ(rtGLInfoPath(), path.c_str());
    const std::string text = readAll(path);
    EXPECT_EQ(text.find("OpenGL vendor string: Veraviri GL\n"), 0u);
    EXPECT_NE(text.find("OpenGL extensions (GL_): \n    GL_ARB_vertex_program, GL_ARB_fragment_program.\n"), std::string::npos);
    EXPECT_NE(text.find("GL_MAX_PROGRAM_NATIVE_TEMPORARIES_ARB = "), std::string::npos);
    EXPECT_NE(text.find(" |   7 | wn "), std::string::npos);
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask leaves the permission bits, and 0600 lets only the owner read and write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Another user's link at the name is never followed: nothing is written through it.
    ASSERT_EQ(unlink(path.c_str()), 0);
    const std::string target = dir_.path() + "/elsewhere.txt";
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    EXPECT_EQ(rtWriteGLInfoFile(), nullptr);
    // The first write had set the path, so a refusal must clear it or callers would be pointed at
    // a file that was not written.
    EXPECT_STREQ(rtGLInfoPath(), "");
    // The link's target never existed, so opening the link for writing would have created it. Its
    // absence shows that the link was not followed.
    EXPECT_NE(access(target.c_str(), F_OK), 0);
}

TEST(FrameGraph, BarsTakeTheirBandColourAndAreCutAtSixUnits) {
    struct Case {
        float ms;
        uint8_t r, g, b;
        float units;
    } cases[] = {{20, 0, 255, 0, 1.2f}, {40, 255, 255, 0, 2.4f}, {200, 255, 0, 0, 6.0f}};
    // A unit is one frame of 16.67 ms: 20 ms is 1.2 units and green, 40 ms is 2.4 and yellow. 200
    // ms would be 12 units, is cut to 6 and stays red.
    for (const Case& c : cases) {
        const float u = rtGraphFpsUnits(c.ms, 16.666666f);
        EXPECT_NEAR(u, c.units, 1e-3f) << c.ms;
        const RtGraphBand band = rtGraphFpsBand(u, false);
        EXPECT_EQ(band.red, c.r) << c.ms;
        EXPECT_EQ(band.green, c.g) << c.ms;
        EXPECT_EQ(band.blue, c.b) << c.ms;
    }
    // The lag argument overrides the colour that would follow from the bar's height.
    const RtGraphBand lag = rtGraphFpsBand(3, true);
    EXPECT_EQ(lag.blue, 255);
    EXPECT_EQ(lag.red, 0);
}

TEST(FrameGraph, NineDrawsSwapAndSliEachHalfTheHeightLessTheGaps) {
    // The graph setting is a set of bits with one graph for each: 9 has two bits set and plans two
    // graphs, 15 has four and 0 has none. The last argument appears in the second title as its
    // limit.
    const RtGraphPlan plan = rtGraphFpsPlan(9, 1000, 20, 2);
    ASSERT_EQ(plan.count, 2);
    EXPECT_STREQ(plan.titles[0], "SWAP");
    EXPECT_STREQ(plan.titles[1], "SLI (limit 2)");
    // (980 - 20 - 20) / 2 downwards from 980.
    EXPECT_FLOAT_EQ(plan.height, -470);
    EXPECT_FLOAT_EQ(plan.base[0], 980);
    // The second graph starts one graph height and a gap of 10 below the first, at 500. The height
    // is negative because the graphs are laid out downwards.
    EXPECT_FLOAT_EQ(plan.base[1], 980 - 470 - 10);
    EXPECT_EQ(rtGraphFpsPlan(0, 1000, 20, 0).count, 0);
    EXPECT_EQ(rtGraphFpsPlan(15, 1000, 20, 0).count, 4);
}

class FrameGraphDraw : public rttest::RecordingGl {};

TEST_F(FrameGraphDraw, OneGraphIs256BarsInOneLineBatchAndNothingWhenOff) {
    rtState().viewportWidth = 800;
    rtState().viewportHeight = 600;
    int32_t graph = 0;
    RtSettings settings = rtSettings();
    // The settings hold the address of the variable, so assigning to graph below switches the
    // drawing on without setting them again.
    settings.graphfps = &graph;
    rtSetSettings(settings);
    rtGraphFps();
    EXPECT_EQ(calls(kPlatGl_Begin), 0u);
    graph = 4;
    rtGraphFps();
    EXPECT_EQ(calls(kPlatGl_Begin), 1u);
    // Each bar is a line with two end points, so 256 bars make 512 vertices in one batch.
    EXPECT_EQ(calls(kPlatGl_Vertex2f), 2u * 256u);
    // As many pops as pushes, so the graph does not leave attributes on GL's stack.
    EXPECT_EQ(calls(kPlatGl_PushAttrib), calls(kPlatGl_PopAttrib));
}

// ---- The throughput test

class PerfTest : public rttest::RecordingGl {
protected:
    // Kept in a static because the timer hook has no captures; SetUp sets it back to zero for each
    // test.
    static double& clock() {
        static double t = 0;
        return t;
    }
    void SetUp() override {
        RecordingGl::SetUp();
        clock() = 0;
        // Every reading of the timer moves it on by 10 ms (the swap reads it too).
        rtPlatform().milliseconds = [] { return clock() += 10; };
        rtPlatform().swap = [](PlatWindow*) {};
        // Both models share their index and position arrays and differ in triangle count, 12
        // against 20, so a total shows which of them was drawn.
        for (VBO* v : {&a_, &b_}) {
            v->triCount = 12;
            v->triIndices = indices_;
            v->positions = positions_;
        }
        b_.triCount = 20;
        std::memset(&cmd_, 0, sizeof cmd_);
        cmd_.count = 2;
        rtPerfRecord(&cmd_, 0)->vbo = &a_;
        rtPerfRecord(&cmd_, 1)->vbo = &b_;
        rtPerfReset();
    }
    // The result address is handed over before the test command runs, as the address of a pointer
    // to the local record. The recording is cleared in between, so the calls counted afterwards
    // belong to this run alone.
    RtPerfTestRecord run(int type, int draws) {
        RtPerfTestRecord record{type, draws, 0, 0, 0};
        void* address = &record;
        rtSetPerfTestResultCmd(&address);
        rec_.clear();
        rtPerfTestCmd(&cmd_);
        return record;
    }
    VBO a_{}, b_{};
    // Sixty indices cover the larger model, 20 triangles of three.
    uint32_t indices_[60] = {};
    float positions_[30] = {};
    RtPerfTestCmd cmd_;
};

TEST_F(PerfTest, DrawsPerFrameRoundUpToEight) {
    // Counts go up to the next multiple of 8, so 9 becomes 16 while 8 and 2048 stay. Zero and
    // negative values give no draws.
    const struct {
        int d, draws;
    } cases[] = {{0, 0}, {-3, 0}, {1, 8}, {8, 8}, {9, 16}, {2048, 2048}};
    for (const auto& c : cases) EXPECT_EQ(rtPerfDrawsPerFrame(c.d), c.draws) << c.d;
}

TEST_F(PerfTest, TypeZeroCountsModelAOnlyAndOtherTypesHalfOfEach) {
    // What the test draws before its timed loop (each record once).
    RtPerfTestRecord r = run(0, 0);
    // With no draws per frame, the calls left are those made outside the timed loop. This is the
    // baseline taken off the later runs, which works because run() clears the recording each time.
    const uint64_t before = calls(kPlatGl_DrawElements);
    EXPECT_GT(r.frames, 2);  // no draws, but frames are still counted for two seconds
    EXPECT_EQ(r.triangles, 0);
    r = run(0, 1);
    ASSERT_GT(r.frames, 0);
    EXPECT_EQ(calls(kPlatGl_DrawElements) - before, uint64_t(r.frames) * 8);
    // One requested draw becomes 8 per frame, each of model A's 12 triangles, so a frame adds 96.
    EXPECT_EQ(r.triangles, r.frames * 8 * 12);
    EXPECT_GE(r.seconds, 2.0f);
    r = run(2, 9);
    EXPECT_EQ(calls(kPlatGl_DrawElements) - before, uint64_t(r.frames) * 16);
    // Nine draws become 16, half for each model: 8 * 20 + 8 * 12 = 256 triangles a frame.
    EXPECT_EQ(r.triangles, r.frames * (16 * 20 / 2 + 16 * 12 / 2));
    r = run(1, 8);
    EXPECT_EQ(calls(kPlatGl_DrawElements) - before, uint64_t(r.frames) * 8);
}

}  // namespace
