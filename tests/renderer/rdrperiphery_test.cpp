// The renderer's developer periphery on the main thread: debug primitives as they reach the
// render queue, the GPU counter providers, and the throughput test's runs, labels and files.
#include "graphics/queuerecorder.h"
#include "renderer/debugprim.h"
#include "renderer/gpucounters.h"
#include "renderer/renderperf.h"
#include "renderthread/rdrcmd.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One queued command, its payload copied out so it can be checked after the recorder has let go of
// it.
struct Sent {
    int id;
    DebugPrimitive p;
};

// Each call drains the recorder: a second call with nothing queued in between gives an empty list.
// The tests rely on this to check one step at a time.
std::vector<Sent> sent() {
    std::vector<Sent> out;
    gfxtest::queueRecorderTake([&](int id, const unsigned char* payload, std::size_t size) {
        Sent s{id, {}};
        // A payload that is missing or shorter than DebugPrimitive leaves p zeroed, so the copy
        // never reads past the bytes handed over. Such a command still counts in the size of the
        // list.
        if (payload && size >= sizeof s.p) std::memcpy(&s.p, payload, sizeof s.p);
        out.push_back(s);
    });
    return out;
}

class DebugPrims : public ::testing::Test {
protected:
    // The batch and the batching flag live outside the fixture, so both are put into a known state
    // here; line tests depend on starting with an empty batch and the flag off.
    void SetUp() override {
        gfxtest::queueRecorderStart();
        debugPrimDiscard();
        debugPrimSetBatching(false);
    }
    // Primitives a failed test left unflushed are dropped here, or they would be sent by the next
    // test's flush.
    void TearDown() override {
        debugPrimDiscard();
        gfxtest::queueRecorderStop();
    }
};

TEST_F(DebugPrims, RectanglesGoOutAtOnceSmallerCornerFirst) {
    // The corners are passed larger first, (50, 40) then (10, 20), and must arrive as (10, 20) to
    // (50, 40).
    drawFilledBox(50, 40, 10, 20, 1, 2, 3, 4);
    drawLine2DColor(1, 2, 3, 4, 0xFF00FF00u);
    const std::vector<Sent> s = sent();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].id, RDRCMD_DRAW_QUAD_2D);
    EXPECT_EQ(s[0].p.x1, 10);
    EXPECT_EQ(s[0].p.y1, 20);
    EXPECT_EQ(s[0].p.x2, 50);
    EXPECT_EQ(s[0].p.y2, 40);
    EXPECT_EQ(s[0].p.z1, -1);
    EXPECT_EQ(s[0].p.color4, 4u);
    EXPECT_EQ(s[1].id, RDRCMD_DRAW_LINE_2D);
    EXPECT_EQ(s[1].p.width, 1.0f);
}

TEST_F(DebugPrims, ThreeDPrimitivesWaitForTheFlushWhateverTheCallersFlag) {
    const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {1, 1, 0}, d[3] = {0, 1, 0};
    // The setter returns the former flag. That makes the same call below a probe: it would return
    // true if drawing the line had left batching switched on.
    EXPECT_FALSE(debugPrimSetBatching(false));
    drawLine3DColor(a, b, 0xFFFFFFFFu);
    EXPECT_FALSE(debugPrimSetBatching(false));  // the caller's flag came back unchanged
    EXPECT_TRUE(sent().empty());
    debugPrimFlush();
    EXPECT_EQ(sent().size(), 1u);
    debugPrimFlush();  // an empty batch sends nothing
    EXPECT_TRUE(sent().empty());

    // Width 0 fills the quad, which takes two triangles; a width above 0 draws its four edges as
    // lines.
    const struct {
        float width;
        std::vector<int> ids;
    } cases[] = {{0, {RDRCMD_DRAW_TRIANGLE_3D, RDRCMD_DRAW_TRIANGLE_3D}},
                 {1, {RDRCMD_DRAW_LINE_3D, RDRCMD_DRAW_LINE_3D, RDRCMD_DRAW_LINE_3D, RDRCMD_DRAW_LINE_3D}}};
    for (const auto& q : cases) {
        drawQuad3D(a, b, c, d, 0xFF0000FFu, q.width);
        debugPrimFlush();
        std::vector<int> ids;
        for (const Sent& s : sent()) ids.push_back(s.id);
        EXPECT_EQ(ids, q.ids) << q.width;
    }
    // The two triangles are (a, b, c) and (c, d, a).
    drawQuad3D(a, b, c, d, 0xFF0000FFu, 0);
    debugPrimFlush();
    const std::vector<Sent> tris = sent();
    ASSERT_EQ(tris.size(), 2u);
    // The second triangle starts at c = (1, 1) and ends at a = (0, 0). Had the two been sent in
    // the other order, x1 would be 0 from corner a.
    EXPECT_EQ(tris[1].p.x1, 1);
    EXPECT_EQ(tris[1].p.y1, 1);
    EXPECT_EQ(tris[1].p.x3, 0);
}

TEST_F(DebugPrims, ABoxIsSixOutlinesOfWidthTwoThroughItsMatrix) {
    // Nine floats of identity axes, then a translation of 10 along x. The box from 0 to 1
    // therefore lands at x 10 to 11, and an ignored translation would show as an x1 below 10.
    const float m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0};
    const float lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
    drawBox3D(m, lo, hi, 0xFFFFFFFFu);
    // Six faces with four lines each make 24. A box has only 12 edges, so each is drawn twice,
    // once for either face that shares it.
    EXPECT_EQ(debugPrimBatched(), 24);
    debugPrimFlush();
    const std::vector<Sent> s = sent();
    ASSERT_EQ(s.size(), 24u);
    for (const Sent& line : s) {
        EXPECT_EQ(line.p.width, 2.0f);
        EXPECT_GE(line.p.x1, 10.0f);
    }
}

// ---- GPU counters

struct CounterWorld {
    std::vector<std::string> messages;
    std::vector<std::string> texts;
    // Answer to the type query, looked up by counter index. Zero stands for a GPU counter here; a
    // test writes another value to get a kind that is skipped.
    uint64_t type[300] = {};
    // Stays 0 unless a test changes it, which gives the display its zero-divisor case.
    uint64_t cycles = 0;
};
// The hooks installed in SetUp capture nothing, so they reach the running fixture's data through
// this pointer. It is valid only between SetUp and TearDown.
CounterWorld* g_world = nullptr;

class Counters : public ::testing::Test {
protected:
    // The world pointer is set before the hooks are installed, because they use it without a null
    // check. Installing an empty provider undoes whatever an earlier test installed.
    void SetUp() override {
        g_world = &world_;
        nvpmReset();
        gpuCountersInstall(GpuCounterProvider{});
        NvpmApi api;
        // Only the type query depends on the counter; any other attribute reads as 1. The return
        // value 0 means success.
        api.attribute = [](int index, int which, uint64_t* out) {
            *out = which == kNvpmAttributeType ? g_world->type[index] : 1;
            return 0;
        };
        api.counterValue = [](int, uint64_t* value, uint64_t* cycles) {
            *value = 5;
            *cycles = g_world->cycles;
            return 0;
        };
        NvpmOutput out;
        out.message = [](const char* text) { g_world->messages.push_back(text); };
        out.text = [](float, float, uint32_t, const char* text) { g_world->texts.push_back(text); };
        nvpmSetApi(api, out);
    }
    // Shutdown and reset come while the world pointer is still set, so a hook called from them
    // would still find its data.
    void TearDown() override {
        gpuCountersShutdown();
        nvpmReset();
        g_world = nullptr;
    }
    CounterWorld world_;
};

TEST_F(Counters, NoProviderIsInstalledAndEveryEntryAnswersNothing) {
    // With start null, the calls below must cope with a provider that has no functions at all.
    EXPECT_EQ(gpuCounterProvider().start, nullptr);
    EXPECT_EQ(gpuCountersStart(), 0);
    EXPECT_EQ(gpuCountersStop(), 0);
    gpuCountersFrame();
    gpuCountersDisplay(0, 0, 10);
    EXPECT_TRUE(world_.texts.empty());
}

TEST_F(Counters, The129thCounterIsRefusedAndSkippedKindsLeaveNoGap) {
    world_.type[1] = 2;  // a counter of the other graphics interface between two GPU counters
    // Counter 1 is skipped but still answers 0, so a skip is not an error; -1 is kept for a full
    // table.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(nvpmRegisterCounter(i, "veraviri"), 0);
    EXPECT_EQ(nvpmCounterCount(), 2);
    // The second slot holds index 2: the skipped counter took no slot, and slot number and counter
    // index differ from here on.
    EXPECT_EQ(nvpmCounterAt(1)->index, 2);
    EXPECT_EQ(world_.messages[1], "skipping D3D Counter 1 [veraviri] : \n");
    // The assertion also ends the loop: if registration began to fail, the count would stop
    // growing and the condition would stay true.
    for (int i = 3; nvpmCounterCount() < kNvpmMaxCounters; ++i) ASSERT_EQ(nvpmRegisterCounter(i, "c"), 0);
    EXPECT_EQ(nvpmRegisterCounter(500, "one too many"), -1);
}

TEST_F(Counters, DisplaySkipsEveryThirdPositionAndShowsZeroCyclesAsZeroPercent) {
    world_.type[0] = 0;
    for (int i = 0; i < 6; ++i) nvpmRegisterCounter(i, i == 0 ? "ratio" : "raw");
    for (int i = 0; i < 6; ++i) nvpmCounterAt(i)->enabled = 1;
    // With hint 0 this counter is shown as a ratio of value to cycles, which takes one text more
    // than a raw line.
    nvpmCounterAt(0)->displayHint = 0;
    gpuCountersInstall(nvpmProvider());
    EXPECT_EQ(gpuCountersStart(), 1);
    EXPECT_TRUE(gpuCountersRunning());
    nvpmDisplay(0, 0, 10);
    // Positions 0, 1, 3, 4: the ratio line has three texts, the raw lines two.
    EXPECT_EQ(world_.texts.size(), 3u + 2u * 3u);
    // The value is 5 and the cycles are 0, so a plain division would give infinity; the display
    // has to catch the zero first.
    EXPECT_EQ(world_.texts[0], " 0.00%");
    EXPECT_EQ(gpuCountersStop(), 1);
    EXPECT_FALSE(gpuCountersRunning());
}

// ---- Throughput test

std::vector<RtPerfTestRecord>* g_runs = nullptr;

class Throughput : public ::testing::Test {
protected:
    void SetUp() override {
        g_runs = &runs_;
        perfSetRunner([](RtPerfTestRecord* record, const RtPerfTestCmd*) {
            record->frames = 10;
            record->seconds = 2.0f;
            record->triangles = 1000;
            g_runs->push_back(*record);
        });
    }
    // The runner goes first, since it writes through g_runs.
    void TearDown() override {
        perfSetRunner(nullptr);
        g_runs = nullptr;
    }
    std::vector<RtPerfTestRecord> runs_;
};

TEST_F(Throughput, ARunCountOfZeroStillRunsOnce) {
    RtPerfTestCmd request{};
    double tps = -1, cps = -1;
    perfRunRequest(0, 5, &request, &tps, &cps);
    ASSERT_EQ(runs_.size(), 1u);
    EXPECT_EQ(runs_[0].type, 5);
    EXPECT_EQ(runs_[0].drawsPerFrame, kPerfDrawsPerBatch);
    // 1000 triangles in 2 seconds give 500 per second. The call rate is 10 frames times the draws
    // per frame, over the same 2 seconds.
    EXPECT_DOUBLE_EQ(tps, 500);
    EXPECT_DOUBLE_EQ(cps, 10.0 * kPerfDrawsPerBatch / 2);
    perfRunRequest(3, 0, &request, &tps, &cps);
    // Three further runs on top of the first one make four.
    EXPECT_EQ(runs_.size(), 4u);
}

TEST_F(Throughput, ModeLabelsAndCardNamesAsFileNames) {
    // The mode is a set of bits: 5 = 1 + 4 gives VBO and VP, and 2 adds FP. The texture count sits
    // above them in steps of 8, so 24 reads as 3 textures, and 31 = 24 + 7 has everything.
    const struct {
        int mode;
        const char* label;
    } labels[] = {{0, ""}, {5, " & VBO & VP"}, {24, " & 3 textures"}, {31, " & VBO & FP & VP & 3 textures"}};
    for (const auto& l : labels) EXPECT_EQ(perfModeLabel(l.mode), l.label) << l.mode;
    // Slashes of both kinds become spaces, as they would split the name into folders; other
    // reserved characters become underscores.
    EXPECT_EQ(perfFileName("Veraviri 9000/PCIe\\SSE2"), "Veraviri 9000 PCIe SSE2");
    EXPECT_EQ(perfFileName("a*b?c:d"), "a_b_c_d");
    // Two dots alone would name the parent folder, so an underscore is put in front and the dots
    // are kept.
    EXPECT_EQ(perfFileName(".."), "_..");
}

TEST_F(Throughput, TheSuiteFilesHaveTheirHeadersRowsAndClosingLine) {
    vtrtest::TempDir dir;
    PerfResultList base, modes[32];
    // The time of 0.000002 comes out as 2.000000f in the table file, a factor of a million; the
    // 1e6 is what the throughput file prints.
    for (int t : {18, 32}) base.rows.push_back({t, 0, 0.000002, 1e6, 5e5});
    for (PerfResultList& m : modes) m.rows = base.rows;
    perfWriteSuiteFiles(dir.path(), "Veraviri/GL", base, modes);
    // Writing the same suite again makes the throughput file grow, and the header must not be
    // repeated when the file already exists.
    perfWriteSuiteFiles(dir.path(), "Veraviri/GL", base, modes);
    // A file that can't be opened reads as an empty string, so the position checks below fail
    // instead of passing unnoticed. Binary mode keeps line ends as written.
    auto read = [&](const std::string& name) {
        std::ifstream in(dir.path() + "/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    const std::string throughput = read("Throughput.csv");
    EXPECT_EQ(throughput.find("Tris per Model: , 18, 32\nVeraviri/GL, 1000000.000000, 1000000.000000\n"), 0u);
    EXPECT_EQ(throughput.find("Tris per Model"), throughput.rfind("Tris per Model"));  // one header
    const std::string costs = read("costs for Veraviri GL.csv");
    EXPECT_EQ(costs.find("Tris per Model: ,18, 32\nTri cost (DrawElements): ,"), 0u);
    // This is the label of mode 5, so the cost file uses the same mode names as perfModelLabel's
    // tested neighbour, perfModeLabel.
    EXPECT_NE(costs.find("\nTri cost (DrawElements & VBO & VP): ,"), std::string::npos);
    const std::string table = read("table for Veraviri GL.txt");
    EXPECT_EQ(table.find("{18, 32, -1},\n{\n{2.000000f, 2.000000f},\n"), 0u);
    EXPECT_EQ(table.substr(table.size() - 4), "\n},\n");
}

TEST_F(Throughput, WithoutTestModelsNoRowRunsAndTheModelsAreLookedUpOnce) {
    // The lookup count and its results outlive a test, so they are cleared before being measured.
    perfModelsReset();
    PerfResultList list;
    rdrThroughputTest(&list, 0, 1);
    EXPECT_TRUE(list.rows.empty());
    EXPECT_TRUE(runs_.empty());
    const int loads = perfModelsLoads();
    // Two lookups for each model row, although none of them found a model.
    EXPECT_EQ(loads, 2 * kPerfModelRows);
}

}  // namespace
