// Profiler: packed integers and the block scramble, recording paths, record and playback of
// the timer tree, and the read errors of damaged recordings.
#include "system/profiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/scopedcwd.h"
#include "support/testutil.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes packU32(uint32_t v) {
    uint8_t out[kProfilerPackedU32Max];
    return Bytes(out, out + profilerPackU32(v, out));
}

Bytes packU64(uint64_t v) {
    uint8_t out[kProfilerPackedU64Max];
    return Bytes(out, out + profilerPackU64(v, out));
}

TEST(ProfilerPacking, PackedIntegerTable) {
    // The values sit where the length changes: 63 takes one byte and 64 two, 2^14 - 1 takes two
    // and 2^14 three, and 2^22 goes straight to five.
    struct Case { uint32_t value; Bytes bytes; };
    const Case cases32[] = {
        {0, {0x00}},
        {63, {0xFC}},
        {64, {0x01, 0x01}},
        {(1u << 14) - 1, {0xFD, 0xFF}},
        {1u << 14, {0x02, 0x00, 0x01}},
        {1u << 22, {0x03, 0x00, 0x00, 0x01, 0x00}},
        {0xFFFFFFFFu, {0xFF, 0xFF, 0xFF, 0xFF, 0x03}},
    };
    for (const Case& c : cases32) {
        EXPECT_EQ(packU32(c.value), c.bytes) << c.value;
        // Starting from 1 makes the case of value 0 prove that the result was written.
        uint32_t back = 1;
        EXPECT_EQ(profilerUnpackU32(c.bytes.data(), c.bytes.size(), &back), int(c.bytes.size()));
        EXPECT_EQ(back, c.value);
        // One byte short is no value at all.
        EXPECT_EQ(profilerUnpackU32(c.bytes.data(), c.bytes.size() - 1, &back), 0);
    }

    struct Case64 { uint64_t value; Bytes bytes; };
    // The steps come earlier than in the 32-bit form: 31 is the last one-byte value, and 2^13 - 1
    // still fits in two. The longest form has nine bytes.
    const Case64 cases64[] = {
        {31, {0xF8}},
        {32, {0x01, 0x01}},
        {(uint64_t(1) << 13) - 1, {0xF9, 0xFF}},
        {uint64_t(1) << 53, {0x07, 0, 0, 0, 0, 0, 0, 0x01, 0x00}},
        {uint64_t(1) << 61, {0x07, 0, 0, 0, 0, 0, 0, 0, 0x01}},
        {~uint64_t(0), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x07}},
    };
    for (const Case64& c : cases64) {
        EXPECT_EQ(packU64(c.value), c.bytes) << c.value;
        uint64_t back = 1;
        EXPECT_EQ(profilerUnpackU64(c.bytes.data(), c.bytes.size(), &back), int(c.bytes.size()));
        EXPECT_EQ(back, c.value);
        EXPECT_EQ(profilerUnpackU64(c.bytes.data(), c.bytes.size() - 1, &back), 0);
    }
    // Every width boundary survives the trip.
    for (int bit = 0; bit < 64; ++bit) {
        uint64_t v = uint64_t(1) << bit;
        for (uint64_t x : {v - 1, v, v + 1}) {
            Bytes b = packU64(x);
            uint64_t back;
            ASSERT_EQ(profilerUnpackU64(b.data(), b.size(), &back), int(b.size()));
            ASSERT_EQ(back, x);
            // Below bit 32 the largest x is 2^31 + 1, so the cast to 32 bits loses nothing.
            if (bit < 32) {
                Bytes b32 = packU32(uint32_t(x));
                uint32_t back32;
                ASSERT_EQ(profilerUnpackU32(b32.data(), b32.size(), &back32), int(b32.size()));
                ASSERT_EQ(back32, uint32_t(x));
            }
        }
    }
}

TEST(ProfilerPacking, ScrambleDependsOnlyOnThePositionInTheBlock) {
    // One whole block and a short one of 300 bytes, so both lengths are covered.
    Bytes plain(kProfilerBlockSize + 300);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(i * 7);
    Bytes once = plain;
    profilerScrambleBlock(once.data(), kProfilerBlockSize);
    profilerScrambleBlock(once.data() + kProfilerBlockSize, 300);
    EXPECT_NE(once, plain);
    // Scrambling a second time restores the data. Stream and Builder below rely on this and use
    // the one function in both directions.
    Bytes twice = once;
    profilerScrambleBlock(twice.data(), kProfilerBlockSize);
    profilerScrambleBlock(twice.data() + kProfilerBlockSize, 300);
    EXPECT_EQ(twice, plain);
    // A short last block is scrambled like the start of a whole one.
    for (size_t i = 0; i < 300; ++i)
        EXPECT_EQ(uint8_t(once[i] ^ plain[i]),
                  uint8_t(once[kProfilerBlockSize + i] ^ plain[kProfilerBlockSize + i]));
}

TEST(ProfilerFiles, RecordingPaths) {
    struct Case { const char* name; std::string suffix; };
    // The extension is added when it is missing, and recognised in any case, with its spelling
    // kept. Only the end is compared, since the start depends on where the tests run.
    const Case cases[] = {
        {"run1", "/profiler/run1.vtrprofiler"},
        {"run1.VtrProfiler", "/profiler/run1.VtrProfiler"},
        {"sub/run2", "/profiler/sub/run2.vtrprofiler"},
    };
    char path[512];
    for (const Case& c : cases) {
        profilerMakeFilePath(c.name, path, sizeof path);
        std::string p = path;
        // Must be an ASSERT: with a shorter path the subtraction below would wrap and substr would
        // throw.
        ASSERT_GE(p.size(), c.suffix.size()) << p;
        EXPECT_EQ(p.substr(p.size() - c.suffix.size()), c.suffix) << p;
    }
    // Names with a server or a drive in front are taken whole, without a folder or an extension
    // added.
    for (const char* asIs : {"\\\\server\\share\\x", "c:/temp/x", "d:run"}) {
        profilerMakeFilePath(asIs, path, sizeof path);
        EXPECT_STREQ(path, asIs);
    }
}

// ---- Recording and playback ----

// The stream of a recording, unscrambled, and a cursor over it.
struct Stream {
    Bytes bytes;
    size_t at = 0;

    // The pattern restarts with every block, so the data has to be cut at multiples of
    // kProfilerBlockSize from the start; min covers a short last block.
    explicit Stream(Bytes b) : bytes(std::move(b)) {
        for (size_t start = 0; start < bytes.size(); start += kProfilerBlockSize) {
            size_t n = std::min(kProfilerBlockSize, bytes.size() - start);
            profilerScrambleBlock(bytes.data() + start, n);
        }
    }
    // A value that can't be unpacked consumes 0 bytes and reads as 0, so the cursor stays where it
    // is.
    uint32_t u32() {
        uint32_t v = 0;
        at += size_t(profilerUnpackU32(bytes.data() + at, bytes.size() - at, &v));
        return v;
    }
    uint64_t u64() {
        uint64_t v = 0;
        at += size_t(profilerUnpackU64(bytes.data() + at, bytes.size() - at, &v));
        return v;
    }
    // Unlike the packed reads, reading past the end throws here.
    uint8_t byte() { return bytes.at(at++); }
    // Needs a terminator somewhere ahead in the data; the + 1 steps over it.
    std::string text() {
        std::string s(reinterpret_cast<const char*>(bytes.data() + at));
        at += s.size() + 1;
        return s;
    }
};

// Builds a recording by hand, scrambled as on disk.
struct Builder {
    Bytes bytes;
    void u32(uint32_t v) { append(packU32(v)); }
    void u64(uint64_t v) { append(packU64(v)); }
    void byte(uint8_t v) { bytes.push_back(v); }
    void text(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
    }
    void append(const Bytes& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
    // Works on a copy, so the builder's own bytes stay plain and can be added to afterwards.
    std::string scrambled() const {
        Bytes b = bytes;
        for (size_t start = 0; start < b.size(); start += kProfilerBlockSize)
            profilerScrambleBlock(b.data() + start, std::min(kProfilerBlockSize, b.size() - start));
        return std::string(b.begin(), b.end());
    }
    // Every recording starts with the version and the processor speed, both packed; the frames
    // follow directly.
    void header() {
        u32(kProfilerFileVersion);
        u64(2400000000ull);
    }
};

// A constant speed makes the header predictable, so tests can compare it exactly.
uint64_t fixedClock() { return 3000000000ull; }

// One complete frame. The profilerRequest calls only leave a wish behind; it is carried out in a
// tick.
void tick() {
    autoTimerTickBegin();
    autoTimerTickEnd();
}

// Walks depth first and gives each node as path:kind, for example "World/Draw:0". The mask leaves
// other flags, such as hidden, out of the comparison.
std::vector<std::string> treeNames(PerformanceInfo* first, const std::string& prefix = "") {
    std::vector<std::string> out;
    for (PerformanceInfo* n = first; n; n = n->sibling) {
        out.push_back(prefix + n->name + ":" + std::to_string(n->flags & kProfilerKindMask));
        for (const std::string& c : treeNames(n->child, prefix + n->name + "/")) out.push_back(c);
    }
    return out;
}

const PerformanceSample& current(PerformanceInfo* n) { return n->history[n->historyIndex]; }

class Profiler : public ::testing::Test {
protected:
    // cwd_ needs the folder, so dir_ has to be declared before it. Destruction runs the other way:
    // the old working directory is restored before the folder goes.
    Profiler() : cwd_(dir_.path()) {}
    void SetUp() override {
        profilerSetCpuSpeedHook(fixedClock);
        settle();
    }
    void TearDown() override {
        // The profiler's state outlives a test. Settling comes first, while the hook and the
        // scratch folder are still there, so the next test begins with no open recording and an
        // empty tree.
        settle();
        profilerSetCpuSpeedHook(nullptr);
    }
    // Stops whatever runs and empties the tree.
    static void settle() {
        // Two ticks are needed: the first ends the recording, the second clears the tree, as
        // RecordingPlaysBackIntoTheSameTree shows step by step.
        profilerRequestStop();
        tick();
        tick();
        profilerSetPlaybackRate(1, false);
    }
    std::string profilerFile(const std::string& name) {
        return dir_.file("profiler/" + name + kProfilerExtension);
    }
    std::string play(const std::string& name) {
        // Capturing starts before the request so that the "playing" line is included. Eight ticks
        // outlast the recordings used here, which have at most three frames.
        testing::internal::CaptureStdout();
        profilerRequestPlayback(name.c_str());
        for (int i = 0; i < 8; ++i) tick();
        return testing::internal::GetCapturedStdout();
    }

    vtrtest::TempDir dir_;
    vtrtest::ScopedCwd cwd_;
};

// Static timers shared by the tests. Each remembers its tree node in rootNode, which is why the
// reset must clear that pointer.
AutoTimer g_world{"World", nullptr};
AutoTimer g_draw{"Draw", nullptr};
AutoTimer g_sky{"Sky", nullptr};
AutoTimer g_sound{"Sound", nullptr};

TEST_F(Profiler, RecordingPlaysBackIntoTheSameTree) {
    profilerRequestRecording("trip");
    tick();   // opens the file and asks for profiling
    ASSERT_TRUE(profilerIsRecording());

    for (int frame = 0; frame < 3; ++frame) {
        // There are two begins but one end in each pass, and the file holds three frames for three
        // passes: the end of a tick writes the frame.
        autoTimerTickBegin();
        ASSERT_TRUE(profilerIsEnabled());
        // Start, Enter and Stop nest alike but leave different kinds, 1, 0 and 2 in the names
        // below. Nothing is closed here, so Draw lands under World and Sky under Draw.
        autoTimerStart(&g_world);
        autoTimerEnter(&g_draw);
        if (frame == 2) autoTimerStop(&g_sky);   // the tree changes in the last frame
        autoTimerTickBegin();                    // a new frame starts at depth 0
        autoTimerEnter(&g_sound);
        autoTimerTickEnd();
    }
    // Copied now, because stopping empties the tree.
    const std::vector<std::string> recorded = treeNames(profilerRoots());
    EXPECT_EQ(recorded, (std::vector<std::string>{"World:1", "World/Draw:0", "World/Draw/Sky:2",
                                                  "Sound:0"}));
    profilerRequestStop();
    tick();
    EXPECT_FALSE(profilerIsRecording());
    tick();
    EXPECT_EQ(profilerRoots(), nullptr);
    EXPECT_EQ(g_world.rootNode, nullptr);   // the reset forgets the static timers' nodes

    // The stream: header, then frames whose first byte says whether a layout follows.
    const std::string file = vtrtest::readFile(profilerFile("trip"));
    Stream s(Bytes(file.begin(), file.end()));
    ASSERT_FALSE(s.bytes.empty());
    EXPECT_EQ(s.u32(), kProfilerFileVersion);
    EXPECT_EQ(s.u64(), fixedClock());
    std::vector<int> flags;
    int nodes = 0;
    while (s.at < s.bytes.size()) {
        int flag = s.byte();
        flags.push_back(flag);
        if (flag) {
            nodes = 0;
            ASSERT_EQ(s.text(), "newlayout");
            // Count the nodes of the layout as it is read.
            std::vector<uint32_t> pending{s.u32()};
            while (!pending.empty()) {
                if (pending.back() == 0) {
                    pending.pop_back();
                    continue;
                }
                --pending.back();
                s.text();
                s.byte();
                ++nodes;
                pending.push_back(s.u32());
            }
        }
        ASSERT_EQ(s.text(), "frameBegin");
        s.u64();
        s.u64();
        // No timer measured anything: every node is a single zero byte, with no count.
        for (int i = 0; i < nodes; ++i) ASSERT_EQ(s.byte(), 0);
        ASSERT_EQ(s.text(), "frameEnd") << "frame " << flags.size();
    }
    // Frame one has a layout; the second sees the same tree; the third a grown one.
    EXPECT_EQ(flags, (std::vector<int>{1, 0, 1}));
    // The count is from the last layout: World, Draw, Sky and Sound.
    EXPECT_EQ(nodes, 4);

    std::string out = play("trip");
    EXPECT_NE(out.find("playing profiler file: "), std::string::npos) << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    EXPECT_FALSE(profilerIsPlaying());   // ran to its end
    EXPECT_EQ(treeNames(profilerRoots()), recorded);
    EXPECT_EQ(profilerPlaybackCpuHz(), fixedClock());
}

TEST_F(Profiler, ScopedTimersCountRunsAndCyclesAndRecordThem) {
    {
        AutoTimerScope off(&g_world);   // profiling is off: nothing is made
    }
    EXPECT_EQ(profilerRoots(), nullptr);

    profilerRequestRecording("scoped");
    tick();
    ASSERT_TRUE(profilerIsRecording());
    autoTimerTickBegin();
    // Both passes reuse the same nodes, so the tree doesn't grow and the counts reach 2. The
    // scopes close in reverse order, Draw before World.
    for (int run = 0; run < 2; ++run) {
        AutoTimerScope world(&g_world);
        EXPECT_EQ(profilerTimerDepth(), 1);
        {
            AutoTimerScope draw(&g_draw);
            EXPECT_EQ(profilerTimerDepth(), 2);
        }
        EXPECT_EQ(profilerTimerDepth(), 1) << "the inner timer closed back to its parent";
    }
    EXPECT_EQ(profilerTimerDepth(), 0);
    {
        AutoTimerScope sound(&g_sound);   // a second root after the first closed
    }
    EXPECT_EQ(treeNames(profilerRoots()), (std::vector<std::string>{"World:0", "World/Draw:0", "Sound:0"}));
    PerformanceInfo* world = profilerRoots();
    EXPECT_EQ(current(world).count, 2u);
    EXPECT_EQ(current(world->child).count, 2u);
    EXPECT_GT(current(world).cycles, 0u);
    EXPECT_GE(current(world).cycles, current(world->child).cycles) << "the parent's time holds its child's";
    autoTimerTickEnd();
    uint64_t frameCycles = 0, timedCycles = 0;
    profilerFrameTotals(&frameCycles, &timedCycles);
    EXPECT_GE(timedCycles, current(world).cycles);
    profilerRequestStop();
    tick();
    tick();

    // The recording carries the runs: played back, World has its two runs of the frame.
    profilerSetPlaybackRate(1, false);
    testing::internal::CaptureStdout();
    profilerRequestPlayback("scoped");
    for (int i = 0; i < 4; ++i) tick();
    testing::internal::GetCapturedStdout();
    ASSERT_NE(profilerRoots(), nullptr);
    EXPECT_EQ(treeNames(profilerRoots()), (std::vector<std::string>{"World:0", "World/Draw:0", "Sound:0"}));
    EXPECT_EQ(profilerRoots()->totals[0].count, 2u);
}

TEST_F(Profiler, PlaybackStoresCyclesCountsAndTotals) {
    Builder b;
    b.header();
    for (int frame = 0; frame < 2; ++frame) {
        // The first byte of a frame is 1 when a layout follows; the second frame keeps the tree
        // and writes 0.
        b.byte(frame == 0);
        if (frame == 0) {
            b.text("newlayout");
            // Layout order is the number of roots, then for each node its name, kind and child
            // count, with the children following directly.
            b.u32(1);
            b.text("Root");
            b.byte(1);
            b.u32(1);
            b.text("Leaf");
            b.byte(0);
            b.u32(0);
        }
        b.text("frameBegin");
        // Frame cycles come first and timed cycles second, matching the order of
        // profilerFrameTotals.
        b.u64(5000 + frame);
        b.u64(4000 + frame);
        b.u64(1000 * (frame + 1));   // Root
        b.u32(3);
        b.u64(frame == 0 ? 0 : 77);  // Leaf: nothing in the first frame, so no count
        if (frame) b.u32(2);
        b.text("frameEnd");
    }
    dir_.write("profiler/made.vtrprofiler", b.scrambled());

    profilerSetPlaybackRate(1, false);
    testing::internal::CaptureStdout();
    profilerRequestPlayback("made");
    // One tick plays one frame, so the values can be checked in between.
    tick();
    PerformanceInfo* root = profilerRoots();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->child, nullptr);
    EXPECT_EQ(current(root).cycles, 1000u);
    EXPECT_EQ(current(root->child).cycles, 0u);
    uint64_t frameCycles, timedCycles;
    profilerFrameTotals(&frameCycles, &timedCycles);
    EXPECT_EQ(frameCycles, 5000u);
    EXPECT_EQ(timedCycles, 4000u);

    tick();
    EXPECT_EQ(current(root).cycles, 2000u);
    EXPECT_EQ(current(root).count, 3u);
    EXPECT_EQ(current(root->child).cycles, 77u);
    EXPECT_EQ(current(root->child).count, 2u);
    // The totals add up over the frames: 1000 + 2000 cycles and 3 + 3 runs for Root, 0 + 2 runs
    // for Leaf.
    EXPECT_EQ(root->totals[0].cycles, 3000u);
    EXPECT_EQ(root->totals[0].count, 6u);
    EXPECT_EQ(root->child->totals[1].count, 2u);
    // This tick meets the end of the data, which stops playback without counting as an error.
    tick();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    EXPECT_FALSE(profilerIsPlaying());
}

TEST_F(Profiler, DamagedRecordingsReportOneErrorAndStop) {
    // Each case: the bytes after the header, and the one message they earn.
    auto layout = [](Builder& b, const char* name) {
        b.byte(1);
        b.text("newlayout");
        b.u32(1);
        b.text(name);
        b.byte(0);
        b.u32(0);
    };
    struct Case { const char* what; std::function<void(Builder&)> body; const char* message; };
    // Each body is sound up to the spot that earns its message. "begin" needs two wrong words
    // because the reader looks for frameBegin a second time, and "names" brings in a second layout
    // whose root no longer matches the tree.
    const Case cases[] = {
        {"keyword", [](Builder& b) { b.byte(1); b.text("oldlayout"); },
         "Didn't find keyword: newlayout\n"},
        {"layout", [](Builder& b) { b.byte(1); b.text("newlayout"); },
         "Can't read layout.\n"},
        {"children", [](Builder& b) { b.byte(1); b.text("newlayout"); b.u32(1); b.text("A"); b.byte(0); },
         "Can't read children: A\n"},
        {"begin", [&](Builder& b) { layout(b, "A"); b.text("frameBogus"); b.text("frameBogus"); },
         "Didn't find keyword: frameBegin\n"},
        {"end", [&](Builder& b) { layout(b, "A"); b.text("frameBegin"); b.u64(1); b.u64(1); b.u64(0); },
         "Didn't find keyword: frameEnd\n"},
        {"names", [&](Builder& b) { layout(b, "A"); b.text("frameBegin"); b.u64(1); b.u64(1); b.u64(0);
                                    b.text("frameEnd"); layout(b, "B"); },
         "Mismatched timer names: A, B\n"},
    };
    for (const Case& c : cases) {
        // Clears the tree of the previous case; a leftover node would otherwise clash with this
        // file's names.
        settle();
        Builder b;
        b.header();
        c.body(b);
        dir_.write(std::string("profiler/") + c.what + ".vtrprofiler", b.scrambled());
        std::string out = play(c.what);
        // The first line announces the file and is cut off. The rest must match exactly, so a
        // second error message would fail too.
        EXPECT_EQ(out.substr(out.find('\n') + 1), std::string("Profiler Read ERROR: ") + c.message)
            << c.what;
        EXPECT_FALSE(profilerIsPlaying()) << c.what;
    }
}

TEST_F(Profiler, FrameKeywordIsFoundAfterTwoStrayBytes) {
    // The second look starts two bytes after where the first began, whatever those held.
    const Bytes strays[] = {{'x', 'y'}, {0x05, 0x00}, {0x00, 0x00}};
    for (const Bytes& stray : strays) {
        settle();
        Builder b;
        b.header();
        b.byte(1);
        b.text("newlayout");
        // A layout without roots means the frame carries no timer data, and the next thing
        // expected is frameBegin.
        b.u32(0);
        b.append(stray);
        b.text("frameBegin");
        b.u64(9);
        b.u64(9);
        b.text("frameEnd");
        dir_.write("profiler/stray.vtrprofiler", b.scrambled());
        testing::internal::CaptureStdout();
        profilerRequestPlayback("stray");
        // Begin and end are called separately so the totals can be read while the played frame is
        // still current. A 9 shows that reading fell back into step after the stray bytes.
        autoTimerTickBegin();   // plays the frame
        uint64_t frameCycles = 0;
        profilerFrameTotals(&frameCycles, nullptr);
        autoTimerTickEnd();
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
        EXPECT_EQ(frameCycles, 9u);
    }
}

TEST_F(Profiler, RequestsThatCannotBeMetLeaveItIdle) {
    std::string out = play("missing");
    EXPECT_EQ(out, "");
    EXPECT_FALSE(profilerIsPlaying());

    // A recording folder that cannot be made: a file stands where it should be.
    dir_.write("profiler", "not a folder");
    // The failed open must also leave profiling off, not merely the recording.
    profilerRequestRecording("blocked");
    tick();
    EXPECT_FALSE(profilerIsRecording());
    EXPECT_FALSE(profilerIsEnabled());
}

TEST_F(Profiler, RecordNowAndStopNow) {
    // Takes effect at once, without the tick that profilerRequestRecording waits for.
    profilerRecordNow("quick");
    EXPECT_TRUE(profilerIsRecording());
    EXPECT_TRUE(profilerIsEnabled());
    autoTimerEnter(&g_world);
    // Closes the frame in progress as well: no tick ended it, yet World is in the recording when
    // it is played back below.
    profilerStopNow();
    EXPECT_FALSE(profilerIsRecording());
    std::string bytes = vtrtest::readFile(profilerFile("quick"));
    EXPECT_FALSE(bytes.empty());

    autoTimerTickBegin();   // the stop's reset
    EXPECT_EQ(profilerRoots(), nullptr);
    profilerSetPlaybackRate(100, true);
    play("quick");
    EXPECT_EQ(treeNames(profilerRoots()), (std::vector<std::string>{"World:0"}));
}

TEST_F(Profiler, HiddenNodesShowAgainWhenOpened) {
    // Profiling can run without a recording; the tree is then built in memory alone.
    profilerRequestEnable(true);
    autoTimerTickBegin();
    autoTimerEnter(&g_world);
    PerformanceInfo* node = g_world.rootNode;
    ASSERT_NE(node, nullptr);
    autoTimerHide(node->id, true);
    EXPECT_TRUE(node->flags & kProfilerHidden);
    // An unknown id changes nothing, neither an error nor another node's flag.
    autoTimerHide(node->id + 1000, false);   // no such node
    EXPECT_TRUE(node->flags & kProfilerHidden);
    autoTimerTickBegin();
    autoTimerEnter(&g_world);
    // Entering the timer in the next frame clears the flag on the same node. The timer is left
    // open, and TearDown stops the profiling.
    EXPECT_FALSE(node->flags & kProfilerHidden);
    EXPECT_EQ(profilerTimerDepth(), 1);
}

}  // namespace
