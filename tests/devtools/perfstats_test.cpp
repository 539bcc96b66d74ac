// The performance trees (the server's updates from hand-encoded packets, rows, remembered keys,
// the panel's buttons) and the statistics overlays (network graph, packed-bits bars, encounter
// rows), each reached through the tables the developer tools install.
#include "devtools/devfixture.h"
#include "devtools/devtoolswriter.h"
#include "devtools/perfwriter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/cmdgamevars.h"
#include "devtools/install.h"
#include "devtools/perfinfo.h"
#include "devtools/statsview.h"
#include "file/conprint.h"
#include "graphics/debugtext.h"
#include "net/bitstream.h"
#include "protocol/clientcomm.h"
#include "protocol/mapservices.h"
#include "protocol/playercmds.h"
#include "renderer/debugprim.h"
#include "renderthread/rdrcmd.h"
#include "system/profiler.h"
#include "ui/uihooks.h"
#include "widgets/install.h"
#include "widgets/uimouse.h"

namespace {

using devtest::PerfUpdate;
using devtest::world;

// Feeds encoded updates to the performance panel and sample data to the overlays, then checks what
// they kept, drew and printed. A test fills a PerfUpdate, the fixture's receive() turns it into a
// packet for perfInfoReceive, and frame() draws the panel with a chosen mouse state. Results are
// read back from the node array, the batched primitives, the debug text runs and the lines
// gathered here. All of that state is process-wide, so SetUp clears or saves it and TearDown puts
// it back. The list is a function-local static because the line printer is a lambda without
// captures and needs something global to write to.
std::vector<std::string>& printed() {
    static std::vector<std::string> lines;
    return lines;
}

// A copy of one batched primitive with its render command id, so a test can tell lines from
// triangles.
struct Prim {
    int id;
    DebugPrimitive p;
};

class PerfStats : public devtest::DevFixture {
protected:
    // The base fixture comes up first and goes down last, since the steps between work on the
    // world it provides.
    void SetUp() override {
        DevFixture::SetUp();
        perfInfoResetForTests();
        // Saved before widgetsInstall replaces the table; the other way round, TearDown would
        // restore the installed one.
        savedWidgets_ = svcWidgets();
        widgetsInstall();
        debugPrimDiscard();
        // With batching on, drawn primitives stay in a list that prims() can read. The call hands
        // back the earlier setting, which TearDown passes in again.
        wasBatching_ = debugPrimSetBatching(true);
        // Lines of an earlier test would otherwise let commandRun find a command this test never
        // caused.
        printed().clear();
        conSetLinePrinter([](const char* line) { printed().push_back(line); });
    }
    void TearDown() override {
        conSetLinePrinter(nullptr);
        debugPrimDiscard();
        debugPrimSetBatching(wasBatching_);
        svcSetWidgets(savedWidgets_);
        perfInfoResetForTests();
        // The graph switches are plain globals that some tests turn on; zero here keeps the
        // overlays out of the next test.
        g_gameVars.netgraph = 0;
        g_gameVars.bitgraph = 0;
        DevFixture::TearDown();
    }
    // One update makes one packet. The caller frees it after the read, so the receiver must copy
    // whatever it wants to keep.
    static void receive(const PerfUpdate& u) {
        Packet* in = received([&](Packet* out) { devtest::writePerfUpdate(out, u); });
        perfInfoReceive(in);
        pktFree(in);
    }
    static std::vector<Prim> prims() {
        std::vector<Prim> out;
        Prim p{};
        // The index runs until debugPrimBatchedAt returns false, so an empty batch gives an empty
        // list. Entries are copied out and survive a later debugPrimDiscard.
        for (int i = 0; debugPrimBatchedAt(i, &p.id, &p.p); ++i) out.push_back(p);
        return out;
    }
    // A frame with the mouse at window pixel (x, y up), clicking when asked.
    void frame(int x, int y, bool click = false) {
        frameReset();
        // Without this, prims() would mix the lines of earlier frames into the current one.
        debugPrimDiscard();
        world().mouseX = x;
        // Callers count y upward from the bottom, the mouse counts it downward in a window 768
        // high: y 730 becomes mouse y 38.
        world().mouseY = 768 - y;
        MouseEvent e{x, 768 - y, 0, kMouseClick, 0, 0};
        // A click passes one event, a plain move passes none, and both give the position, so
        // hovering can be tested without pressing.
        mouseSetFrameForTests(click ? &e : nullptr, click ? 1 : 0, x, 768 - y);
        displayPerformanceInfo();
    }
    // Matches any part of a run, so "Frame" is also found inside a longer text. Tests that expect
    // a text to be missing need a word that no other row contains.
    bool textShown(const char* part) const {
        for (int i = 0; i < entDebugRunCount(); ++i)
            if (std::strstr(entDebugRunAt(i)->text, part)) return true;
        return false;
    }
    // Commands are recognised by their echo, "> " and then the line. The whole line must match,
    // arguments included.
    static bool commandRun(const char* line) {
        for (const std::string& l : printed())
            if (l == std::string("> ") + line) return true;
        return false;
    }
    WidgetServices savedWidgets_;
    bool wasBatching_ = false;
};

// ---- Receiving

TEST_F(PerfStats, SetIdsClearIgnoreOlderAndDropOtherSetsWithoutTree) {
    receive(devtest::samplePerfUpdate(7));
    // A reference to the server record, not a copy, so the later checks see each new update
    // through it.
    const ServerPerf& s = perfInfoServer();
    // Three timers and node 0, which is the unnamed parent of the roots.
    ASSERT_EQ(s.nodeCount, 4);
    EXPECT_EQ(s.setId, 7u);
    EXPECT_STREQ(s.nodes[2].name, "Draw");
    EXPECT_EQ(s.nodes[2].parent, 1);
    // The tree is linked by index: 1 has first child 2, and 2 has next sibling 3.
    EXPECT_EQ(s.nodes[1].firstChild, 2);
    EXPECT_EQ(s.nodes[2].nextSibling, 3);
    EXPECT_EQ(s.nodes[2].flags & kPerfKindMask, 1u);
    // historyIndex points at the newest sample, not at the next free place.
    EXPECT_EQ(s.nodes[2].history[s.nodes[2].historyIndex].cycles, 600000u);
    EXPECT_EQ(s.nodes[3].maxCycles, 60000u);

    // Set 5 is below the current 7. The changed root name would show if its tree were taken
    // anyway.
    PerfUpdate older = devtest::samplePerfUpdate(5);
    older.roots[0].name = "Older";
    receive(older);
    EXPECT_STREQ(s.nodes[1].name, "Frame") << "an older set changes nothing";

    // Samples without a tree: the current set adds them, another set is dropped.
    PerfUpdate more = devtest::samplePerfUpdate(7);
    more.hasTree = false;
    more.nodes[2].samples = {{true, 9, 4242}};
    const int before = s.nodes[2].historyIndex;
    receive(more);
    // One sample moves the ring by one place; the remainder covers a start at the last place.
    EXPECT_EQ(s.nodes[2].historyIndex, (before + 1) % kPerfHistory);
    EXPECT_EQ(s.nodes[2].history[s.nodes[2].historyIndex].runs, 9u);
    // A higher id without a tree must not become the current set, since there are no nodes to go
    // with its samples.
    more.setId = 8;
    more.nodes[2].samples = {{true, 1, 1}};
    receive(more);
    EXPECT_EQ(s.nodes[2].history[s.nodes[2].historyIndex].cycles, 4242u) << "another set's samples are dropped";
    EXPECT_EQ(s.setId, 7u);

    PerfUpdate clear;
    // Set 0 means no tree: the writer stops after the id, and the receiver drops the nodes it had.
    clear.setId = 0;
    receive(clear);
    EXPECT_EQ(s.nodeCount, 0);
    EXPECT_EQ(s.setId, 0u);
    EXPECT_EQ(s.nodes, nullptr);
}

TEST_F(PerfStats, WideCountsAndTotalsComeWhole) {
    PerfUpdate u = devtest::samplePerfUpdate();
    // The values cross the widths of the encoding: 70000 does not fit 16 bits, the cycles take 6
    // bytes (32 bits, then 16), the run total 5 (32, then 8) and the cycle total all 8 (32, then
    // 32).
    u.nodes[3] = {{{true, 70000, 0x123456789abcull}}, 0xfedcba9876ull, 0x0102030405060708ull, 5};
    receive(u);
    const PerfNode& n = perfInfoServer().nodes[3];
    EXPECT_EQ(n.history[n.historyIndex].runs, 70000u);
    EXPECT_EQ(n.history[n.historyIndex].cycles, 0x123456789abcull);
    EXPECT_EQ(n.totalRuns, 0xfedcba9876ull);
    EXPECT_EQ(n.totalCycles, 0x0102030405060708ull);
}

// Bad trees stop where they go wrong; counts past the caps are refused.
TEST_F(PerfStats, IndexesDepthSamplesAndCountsAreCapped) {
    struct Case {
        const char* what;
        PerfUpdate update;
        int nodesRead;  // present children of node 0 below it, counted
    };
    PerfUpdate outside = devtest::samplePerfUpdate();
    outside.roots[0].children[1].index = 9;  // past the count of 4
    PerfUpdate zero = devtest::samplePerfUpdate();
    zero.roots[0].children[0].index = 0;
    PerfUpdate twice = devtest::samplePerfUpdate();
    twice.roots[0].children[1].index = 2;
    PerfUpdate deep;
    // Large enough that all 99 indexes of the chain are in range, so the depth is what ends the
    // reading.
    deep.nodeCount = 200;
    deep.roots = {{1, "d1", 1, 0, {}}};
    devtest::PerfTreeNode* at = &deep.roots[0];
    for (uint32_t i = 2; i < 100; ++i) {
        at->children = {{i, "d", i, 0, {}}};
        // Each step moves into the child just stored. The pointer stays good because a vector is
        // not touched again once its child has been entered.
        at = &at->children[0];
    }
    PerfUpdate huge = devtest::samplePerfUpdate();
    huge.nodeCount = kPerfNodeMax + 1;
    // The writer emits one record per entry of nodes, whatever nodeCount says, so the refusal has
    // to come from the count alone.
    huge.nodes.clear();
    const Case cases[] = {
        {"an index past the count", outside, 2},
        {"node 0 as a child", zero, 1},
        {"a node twice", twice, 2},
        {"nesting past the cap", deep, kPerfDepthMax},
    };
    for (const Case& c : cases) {
        // Needed between cases: the deep tree has the default set id 1 and would be ignored as
        // older than the 7 before it.
        perfInfoResetForTests();
        receive(c.update);
        int present = 0;
        // Starts at 1 because node 0 is the holder of the roots and not a timer that was read.
        for (int i = 1; i < perfInfoServer().nodeCount; ++i) present += perfInfoServer().nodes[i].present;
        EXPECT_EQ(present, c.nodesRead) << c.what;
    }
    perfInfoResetForTests();
    receive(huge);
    EXPECT_EQ(perfInfoServer().nodeCount, 0) << "a count past the cap makes no records";

    perfInfoResetForTests();
    receive(devtest::samplePerfUpdate());
    PerfUpdate many = devtest::samplePerfUpdate();
    many.hasTree = false;
    // The writer fills the samples beyond the given one with "absent" bits. The first is present,
    // so a reader that took what it could would still move the index.
    many.sampleCount = kPerfSamplesMax + 1;
    const PerfNode& n = perfInfoServer().nodes[2];
    const int before = n.historyIndex;
    receive(many);
    EXPECT_EQ(n.historyIndex, before) << "more samples than the ring holds are refused";
}

TEST_F(PerfStats, PausedViewTakesNoSamples) {
    receive(devtest::samplePerfUpdate());
    // Set after the first update, so there is a tree and one sample to compare with.
    perfInfoView().paused = true;
    PerfUpdate more = devtest::samplePerfUpdate();
    more.hasTree = false;
    more.nodes[1].samples = {{true, 5, 5}};
    // A reference into the node array, which holds across the second update because that one
    // carries no tree.
    const PerfNode& n = perfInfoServer().nodes[1];
    const int before = n.historyIndex;
    receive(more);
    EXPECT_EQ(n.historyIndex, before);
    EXPECT_EQ(n.history[before].cycles, 1000000u) << "the history stands while paused";
}

// ---- The view

// Root "Frame" is the first row: offset 30, window y 723..738.
constexpr int kRowY = 730;

TEST_F(PerfStats, ABreakArmedByClickIsSentAndARunsChangeDisarmsIt) {
    receive(devtest::samplePerfUpdate());
    perfInfoView().breakMode = true;
    // At x 5 the click lands on the row's box, where break mode arms the timer; with the mode off,
    // the same click hides the row.
    frame(5, kRowY, true);
    EXPECT_TRUE(commandRun("perfinfosetbreak_server 7 1 1"));
    EXPECT_TRUE(perfInfoServer().nodes[1].flags & kPerfBreak);

    PerfUpdate same = devtest::samplePerfUpdate();
    same.hasTree = false;
    // This brings a new sample but the same total of 1 run, so it is the total that is compared
    // and not the arrival of data.
    receive(same);
    EXPECT_TRUE(perfInfoServer().nodes[1].flags & kPerfBreak) << "the same runs keep it";
    same.nodes[1].totalRuns = 2;
    receive(same);
    EXPECT_FALSE(perfInfoServer().nodes[1].flags & kPerfBreak) << "a runs change disarms";
}

TEST_F(PerfStats, OpenAndHiddenAreRememberedByKeyAndTopsShowsRootsAgain) {
    receive(devtest::samplePerfUpdate());
    frame(100, kRowY, true);  // opens "Frame"
    // The remembered value is a pair of bits: 1 for open, 2 for hidden. A hidden timer that was
    // open therefore reads 3, and showing it again brings back 1.
    EXPECT_EQ(perfInfoRemembered("s:101"), 1);
    // A further frame with the mouse away from the rows, because a click shows its effect in the
    // next drawing.
    frame(500, 100);
    EXPECT_TRUE(textShown("Draw")) << "an open timer's children have rows";

    // A fresh tree takes the remembered state: "Draw" (s:102:101) hidden by a click on its box.
    PerfUpdate clear;
    clear.setId = 0;
    receive(clear);
    // Another set id with the same timer ids. The keys are built from those ids, the timer's own
    // and then its parent's, so they still match.
    receive(devtest::samplePerfUpdate(8));
    // Rows are 15 pixels apart. "Frame" comes up open from its key, which puts "Draw" directly
    // below it.
    frame(5, kRowY - 15, true);
    EXPECT_EQ(perfInfoRemembered("s:102:101"), 2);
    frame(500, 100);
    EXPECT_FALSE(textShown("Draw"));
    EXPECT_TRUE(textShown("Net"));

    // Hiding the root offers "Tops", which shows it again the frame after.
    frame(5, kRowY, true);
    EXPECT_EQ(perfInfoRemembered("s:101"), 3);
    frame(870, 628);
    EXPECT_TRUE(textShown("Tops"));
    frame(870, 628, true);
    frame(500, 100);
    EXPECT_TRUE(textShown("Frame"));
    EXPECT_EQ(perfInfoRemembered("s:101"), 1);
}

TEST_F(PerfStats, OffSendsBothLinesAndFreesTheTree) {
    receive(devtest::samplePerfUpdate());
    // The tree has to go in this same frame, without waiting for a packet from the server.
    frame(900, 748, true);
    EXPECT_TRUE(commandRun("runperfinfo_server 0"));
    EXPECT_TRUE(commandRun("sendautotimers 0"));
    EXPECT_EQ(perfInfoServer().nodeCount, 0);
    EXPECT_EQ(perfInfoServer().nodes, nullptr);
}

TEST_F(PerfStats, AProcessorSpeedOfZeroOrBelowIsTwoGigahertz) {
    auto historyLines = [&](uint64_t hz) {
        // Each call sends set 7 again and starts from nothing, so the three results differ by the
        // speed alone.
        perfInfoResetForTests();
        PerfUpdate u = devtest::samplePerfUpdate();
        u.cpuHz = hz;
        u.nodes[1].samples = {{true, 1, 160000000}};  // 0.08 s: 4 pixels at scale 1/4
        receive(u);
        frame(500, 100);
        std::vector<float> tops;
        for (const Prim& p : prims())
            if (p.id == RDRCMD_DRAW_LINE_2D && p.p.x1 == 252.0f) tops.push_back(p.p.y2);
        return tops;
    };
    const std::vector<float> reference = historyLines(2000000000ull);
    // Without this, two empty lists would compare equal and the checks below would prove nothing.
    ASSERT_FALSE(reference.empty());
    EXPECT_FLOAT_EQ(reference[0], 723.0f + 4.0f);
    EXPECT_EQ(historyLines(0), reference);
    // All bits set is -1 when taken as signed, so it must fall back just as 0 does.
    EXPECT_EQ(historyLines(~0ull), reference) << "a negative speed";
}

TEST_F(PerfStats, NumbersAreGroupedAndPercentagesColoured) {
    EXPECT_STREQ(perfInfoFormatCount(0), "0");
    EXPECT_STREQ(perfInfoFormatCount(999), "999");
    EXPECT_STREQ(perfInfoFormatCount(1234567), "1,234,567");
    EXPECT_STREQ(perfInfoFormatCount(18446744073709551615ull), "18,446,744,073,709,551,615");
    EXPECT_STREQ(perfInfoFormatFloat(1234.5f), "1,234.50");
    // 0.125 is exact in binary, a true tie between 0.12 and 0.13, and it goes up.
    EXPECT_STREQ(perfInfoFormatFloat(0.125f), "0.13");
    struct Case {
        float percent;
        const char* text;
    };
    // Each text is a colour code and then about three digits: "^75.00" is ^7 and 5.00, "^412.3" is
    // ^4 and 12.3. Values under 1 are also wrapped in ^s and ^n, and 150 is held to 100.
    const Case cases[] = {{0.5f, "^s^50.50^n"}, {1, "^21.00"}, {5, "^75.00"}, {12.34f, "^412.3"},
                          {25, "^125.0"},      {150, "^1100"}};
    for (const Case& c : cases) EXPECT_STREQ(perfInfoFormatPercent(c.percent), c.text) << c.percent;
    // Ten results can stand in one line.
    const char* first = perfInfoFormatCount(1);
    // Nine more calls make ten in all. The first pointer must still read "1", so the formatter may
    // not reuse its storage sooner.
    for (int i = 0; i < 9; ++i) perfInfoFormatCount(2);
    EXPECT_STREQ(first, "1");
}

TEST_F(PerfStats, PausedLiveTimersStandStillAndTheClientHeaderShows) {
    // Static, so a pointer the profiler keeps to the timer stays good after the test.
    static AutoTimer timer{"Veraviri", nullptr};
    // This is a request, so ticks follow before the timed scope runs.
    profilerRequestEnable(true);
    autoTimerTickBegin();
    autoTimerTickBegin();
    { AutoTimerScope run(&timer); }
    PerformanceInfo* root = profilerRoots();
    ASSERT_NE(root, nullptr);
    const int before = root->historyIndex;
    frame(500, 100);
    EXPECT_TRUE(textShown("Client"));
    EXPECT_TRUE(textShown("Veraviri"));
    EXPECT_EQ(root->historyIndex, before) << "running: the ring is the profiler's";

    perfInfoView().paused = true;
    frame(500, 100);
    EXPECT_TRUE(textShown("PAUSED!"));
    // One place back in the ring. Adding kPerfHistory first keeps the remainder from going
    // negative when the index is 0.
    EXPECT_EQ(root->historyIndex, (before + kPerfHistory - 1) % kPerfHistory);
    EXPECT_EQ(root->history[root->historyIndex].count, 0u) << "the step back clears the sample";
    // The tick moves one place forward, which cancels the step back, so ticks can go on while the
    // display stands still.
    autoTimerTickBegin();
    EXPECT_EQ(root->historyIndex, before) << "the next tick comes back to the same place";

    profilerRequestStop();
    autoTimerTickBegin();
    autoTimerTickEnd();
    autoTimerTickBegin();
    autoTimerTickEnd();
}

// ---- Statistics overlays

TEST_F(PerfStats, EncounterScalesStepUpAndStopAt6400) {
    // The result is the first step that holds the value: 10 still fits 10, while 11 needs 25. Past
    // the last step the answer is 0.
    const std::pair<float, int> cases[] = {{0, 10}, {10, 10}, {11, 25}, {26, 50}, {6400, 6400}, {6401, 0}};
    for (const auto& [m, scale] : cases) EXPECT_EQ(encounterGraphScale(m), scale) << m;
}

TEST_F(PerfStats, EncounterRowsBeforeTheRingWrapsDrawOnlyWhatCame) {
    devtest::GlobalBlock g;
    g.stats = true;
    // Three packets give three entries, far from filling the ring, so the unused places must not
    // appear as columns.
    for (int i = 0; i < 3; ++i) {
        Packet* in = received([&](Packet* out) { devtest::writeGlobalBlock(out, g); });
        entDebugReceiveButtons(in);
        pktFree(in);
    }
    frameReset();
    debugPrimDiscard();
    world().mouseX = 100;
    world().mouseY = 10;  // the top row
    displayEncounterStats();
    EXPECT_EQ(encounterSelectedRow(), 1);
    int columns = 0;
    for (const Prim& p : prims())
        if (p.id == RDRCMD_DRAW_LINE_2D && p.p.y1 == 768 - 30.0f) {
            ++columns;
            EXPECT_FLOAT_EQ(p.p.y2 - p.p.y1, 4 * 30 / 10.0f) << "4 players on the scale of 10";
        }
    EXPECT_EQ(columns, 3);
    EXPECT_TRUE(textShown("Players In Zone"));
    EXPECT_TRUE(textShown("Encounter Win Percentage"));
}

TEST_F(PerfStats, NetGraphColumnsAndAllZeroBitTablesSkipped) {
    NetStatsRing* ring = commStatsRing();
    // A copy by value, since the ring belongs to the connection statistics and is overwritten
    // below.
    const NetStatsRing saved = *ring;
    *ring = NetStatsRing{};
    ring->entries[0] = {kStatsReceived, 5, 0.5f};
    ring->entries[1] = {kStatsSkipped, 0, kStatsMarkerSeconds};
    ring->entries[2] = {kStatsResend, 300, 0.1f};
    // The position is the next place to write, so entry 3 is the oldest and entry 2 the newest, in
    // the last column.
    ring->position = 3;
    g_gameVars.netgraph = 2;
    debugTextClear();
    displayNetGraph();
    std::vector<Prim> p = prims();
    ASSERT_EQ(p.size(), size_t(kStatsRingSize));
    // Oldest first: entry 3 is the first column; entry 0 at column 508.
    const Prim& five = p[kStatsRingSize - 3];
    EXPECT_FLOAT_EQ(five.p.x1, 1024.0f - 512 + 508);
    EXPECT_FLOAT_EQ(five.p.y2, 1.0f) << "5 bytes: one pixel";
    EXPECT_EQ(p[kStatsRingSize - 2].p.color1, 0xffff0000u);
    EXPECT_EQ(p[kStatsRingSize - 1].p.color1, 0xffffff00u);
    // The explicit length copies 400 bytes including zeros, so the search also reaches texts that
    // stand after a terminator.
    const std::string counters(debugTextBuffer(), 400);
    for (const char* text : {"DUPLICATE IN : 0", "RETRANSMITTED: 0", "LOST IN      : 0", "PING: 0", "SEND: 0"})
        EXPECT_NE(counters.find(text), std::string::npos) << text;
    ASSERT_GE(debugTextCount(), 6);
    EXPECT_FLOAT_EQ(debugTextEntries()[0].x, float(kDebugTextAnchor + 61 * kDebugTextCell));
    debugTextClear();
    // 300 bytes give 30 pixels, ten bytes to a pixel; the 5 bytes above would be half a pixel and
    // are still drawn as one.
    EXPECT_FLOAT_EQ(p[kStatsRingSize - 1].p.y2, 30.0f);
    debugPrimDiscard();
    // Mode 1 draws the times of the same ring instead of the byte counts.
    g_gameVars.netgraph = 1;
    displayNetGraph();
    EXPECT_FLOAT_EQ(prims()[kStatsRingSize - 2].p.y2, 40.0f) << "times are capped at 40 pixels";
    *ring = saved;

    uint32_t keep[3][kBsStatsPackedSize];
    std::atomic<uint32_t>* tables[3] = {bsStatsPackedFirstFit, bsStatsPackedOverflow, bsStatsPackedPack1};
    // exchange reads and zeroes each counter in one step. The tables are process-wide, so the old
    // counts go back at the end.
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < kBsStatsPackedSize; ++i) keep[t][i] = tables[t][i].exchange(0);
    bsStatsPackedFirstFit[4] = 10;
    bsStatsPackedFirstFit[8] = 5;
    debugPrimDiscard();
    frameReset();
    g_gameVars.bitgraph = 1;
    displayBitGraph();
    int green = 0;
    // Adds the truth value of each comparison, which counts the bars of this colour: one each for
    // entries 4 and 8.
    for (const Prim& q : prims()) green += q.p.color1 == 0xff00ff00u;
    EXPECT_EQ(green, 2) << "only the counted table has bars; the empty ones are skipped";
    EXPECT_TRUE(textShown("failure"));
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < kBsStatsPackedSize; ++i) tables[t][i] = keep[t][i];
}

TEST_F(PerfStats, EncounterBeaconsTurnAsEightTrianglesEach) {
    devtest::GlobalBlock g;
    g.beaconsPresent = true;
    g.beacons = {{10, 0, 20, 0xff3366ffu, 9, "Veraviri", 0}, {0, 0, 0, 0xffffffffu, 0, "", 86400}};
    Packet* in = received([&](Packet* out) { devtest::writeGlobalBlock(out, g); });
    entDebugReceiveButtons(in);
    pktFree(in);
    world().frame = 10;  // 9 * 10 / 5 = 18 degrees
    displayEncounterBeacons();
    const std::vector<Prim> p = prims();
    // Two beacons of four sides, with two triangles to a side.
    ASSERT_EQ(p.size(), 16u);
    EXPECT_EQ(p[0].id, RDRCMD_DRAW_TRIANGLE_3D);
    // The first corner: radius 2 around (10, 20) at 18 degrees, 5 above.
    EXPECT_NEAR(p[0].p.x1, 10 + 2 * std::cos(18 * 3.14159265 / 180), 1e-4);
    // Worked out, the corner lies at x 11.902 and z 20.618.
    EXPECT_NEAR(p[0].p.z1, 20 + 2 * std::sin(18 * 3.14159265 / 180), 1e-4);
    EXPECT_FLOAT_EQ(p[0].p.y1, 5);
    EXPECT_FLOAT_EQ(p[1].p.y3, 7) << "the second triangle of a side meets the point 7 above";
    EXPECT_EQ(p[0].p.color1, 0xff3366ffu);
    // The beacons already received stay stored; clearing this flag alone must stop the drawing.
    entReceiveState()->entDebugFollows = false;
    debugPrimDiscard();
    displayEncounterBeacons();
    EXPECT_TRUE(prims().empty()) << "only while the server sends entity debug data";
}

// ---- Through the tables the tools install

TEST_F(PerfStats, InstalledIntoTheMapLinkThePlayerCommandsAndTheOverlayPass) {
    // devtoolsInstall overwrites these tables for the whole process, so all four are copied first
    // and put back at the end.
    const MapLinkServices savedLink = commMapServices();
    const PlayerCmdServices savedPlayer = commPlayerCmdServices();
    const EntDebugSteps savedSteps = entDebugSteps();
    const UiDevHooks savedUi = uiDevHooks();
    devtoolsInstall();
    EXPECT_EQ(entDebugSteps().performanceInfo, &displayPerformanceInfo);
    EXPECT_EQ(entDebugSteps().encounterBeacons, &displayEncounterBeacons);

    Packet* in = received([](Packet* out) { devtest::writePerfUpdate(out, devtest::samplePerfUpdate()); });
    // Goes through the installed pointer instead of calling perfInfoReceive, which proves the
    // table is wired. The caller still frees the packet.
    commMapServices().serverPerfReceive(in);
    pktFree(in);
    EXPECT_EQ(perfInfoServer().nodeCount, 4);
    // With the interface asking the overlays whether they hold the mouse, a row still takes its
    // click: it opens.
    frame(100, kRowY, true);
    EXPECT_EQ(perfInfoRemembered("s:101"), 1);
    commMapServices().serverPerfClear();
    EXPECT_EQ(perfInfoServer().nodeCount, 0);

    g_gameVars.netgraph = 0;
    commPlayerCmdServices().simpleStatsToggle();
    EXPECT_EQ(g_gameVars.netgraph, 1);
    commPlayerCmdServices().simpleStatsToggle();
    EXPECT_EQ(g_gameVars.netgraph, 0);

    commSetMapServices(savedLink);
    commSetPlayerCmdServices(savedPlayer);
    entDebugSteps() = savedSteps;
    uiSetDevHooks(savedUi);
}

// The seeds of fuzz/corpus/perf_update, written by VTR_DEVTOOLS_SEED_DIR=<fuzz/corpus>.
TEST_F(PerfStats, EverySeedIsReadWhole) {
    // Without the variable nothing is written and the seeds are just read back. A stream creates
    // no folders, so perf_update must already exist under the given path.
    const char* dir = std::getenv("VTR_DEVTOOLS_SEED_DIR");
    PerfUpdate samples = devtest::samplePerfUpdate();
    samples.hasTree = false;
    PerfUpdate clear;
    clear.setId = 0;
    // The fuzz target reads updates one after another: "both" is a tree and then its samples.
    const std::pair<const char*, std::vector<PerfUpdate>> seeds[] = {{"tree", {devtest::samplePerfUpdate()}},
                                                                     {"samples", {samples}},
                                                                     {"both", {devtest::samplePerfUpdate(), samples}},
                                                                     {"clear", {clear}}};
    // Panel state carries over from seed to seed: "samples" lands on the set 7 that "tree" left
    // behind.
    for (const auto& [name, updates] : seeds) {
        Packet* out = pktCreate(__FILE__, __LINE__);
        for (const PerfUpdate& update : updates) devtest::writePerfUpdate(out, update);
        if (dir) {
            std::ofstream file(std::string(dir) + "/perf_update/" + name, std::ios::binary);
            // Rounds up to whole bytes: 33 bits are written as 5.
            file.write(reinterpret_cast<const char*>(out->stream.data),
                       std::streamsize((out->stream.bitLength + 7) / 8));
        }
        Packet* in = vtrtest::receivedCopy(out);
        for (size_t i = 0; i < updates.size(); ++i) perfInfoReceive(in);
        // Ending on the last bit shows that reader and writer agree on each field; stopping short
        // or running past would both fail.
        EXPECT_EQ(pktReadBitPosition(in), in->stream.bitLength) << name;
        pktFree(in);
        pktFree(out);
    }
}

}  // namespace
