// The developers' overlay: which switches print which lines where, the tuning values and their
// flicker, the shell's display values, and the group shot drawn through the interface's sprite.
#include "graphics/debugview.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "graphics/atlas.h"
#include "graphics/debugtext.h"
#include "graphics/thumbnail.h"
#include "renderer/rendertree.h"
#include "renderer/texlib.h"
#include "renderthread/rtstats.h"
#include "support/world/worldkit.h"

namespace {

// Checks what the debug overlay and the statistics page leave in the debug-text buffer, by copying
// its entries into a list and looking lines up by how they begin. A test sets switches, tuning
// values or counters, clears the text, draws and compares text and position. The group-shot test
// watches a sprite hook instead of the text. Switches, tuning values and atlas hooks are global,
// so the fixture saves them before a test and puts them back after it.
struct Line {
    float x, y;
    std::string text;
};

// Entries hold offsets into one shared character buffer. Copying the text into strings keeps a
// result usable after the next debugTextClear.
std::vector<Line> lines() {
    std::vector<Line> out;
    const DebugTextEntry* e = debugTextEntries();
    for (int i = 0; i < debugTextCount(); ++i) out.push_back({e[i].x, e[i].y, debugTextBuffer() + e[i].textOffset});
    return out;
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test:
// "test5" finds "test5 1.0". The first match in print order wins. The pointer refers into the
// given vector, which must outlive it.
const Line* find(const std::vector<Line>& all, const std::string& start) {
    for (const Line& l : all)
        if (l.text.rfind(start, 0) == 0) return &l;
    return nullptr;
}

// The sprite hook in the last test captures nothing, so it reports its calls through these
// globals.
int g_sprites = 0;
float g_spriteX = 0, g_spriteY = 0, g_spriteZ = 0;
void thumbnailShot(const ThumbnailShot*) {}

class DebugOverlay : public ::testing::Test {
protected:
    void SetUp() override {
        // Besides being restored in TearDown, this copy is the base from which the switch test
        // starts each case.
        saved_ = g_gameVars;
        for (int i = 0; i < kTestValueCount; ++i) tests_[i] = g_testValues[i];
        atlas_ = atlasUiHooks();
        debugTextReset();
        gfxDebugOverlayReset();
    }
    void TearDown() override {
        g_gameVars = saved_;
        for (int i = 0; i < kTestValueCount; ++i) g_testValues[i] = tests_[i];
        atlasSetUiHooks(atlas_);
        groupThumbnailReset();
        // The group-shot test installs a function of its own here; null takes it out again before
        // another test runs.
        groupThumbnailSetRenderer(nullptr);
        debugTextReset();
    }
    GameCmdVars saved_{};
    float tests_[kTestValueCount] = {};
    AtlasUiHooks atlas_{};
};

TEST_F(DebugOverlay, SwitchesPrintTheirLines) {
    // Expected positions are given in text cells and scaled to pixels: column 30, row 31 means x =
    // 30 * cell and y = 31 * cell.
    const float cell = debugTextCellToPixels(1);
    const struct {
        // A pointer to member lets one loop set a different switch for each row of the table.
        int32_t GameCmdVars::*var;
        int value;
        const char* line;
        int column, row;
    } cases[] = {
        {&GameCmdVars::showalpha, 2, "Tinting objects by alpha: RED = ALPHA, GREEN = OPAQUE, BLUE", 1, 4},
        {&GameCmdVars::showalpha, 1, "Tinting objects by alpha: RED = ALPHA, GREEN = OPAQUE", 1, 4},
        {&GameCmdVars::showoccluders, 1, "Tinting occluders:", 1, 4},
        {&GameCmdVars::oldvid, 1, "GeForce4 Simulation mode", 1, 4},
        {&GameCmdVars::forcelod, 3, "lod_entity_override 3", 1, 41},
        {&GameCmdVars::waterDebug, 2, "waterDebug: 2", 1, 61},
        {&GameCmdVars::showPerf, 1, "game_state.screen_x", 30, 31},
        {&GameCmdVars::renderinfo, 1, "maxSimultaneousFx", 10, 5},
        {&GameCmdVars::renderinfo, 1, "gfx_state.renderToPBuffer", 10, 66},
        {&GameCmdVars::seqInfo, 1, "entsUpdatedByClient     : ", 0, 12},
        {&GameCmdVars::seqInfo, 1, "entsProcessedForDrawing : ", 0, 13},
    };
    for (const auto& c : cases) {
        // Starting from the saved switches keeps cases apart. A showalpha left on from an earlier
        // case would take row 4 and push the oldvid line to row 5, as the check after the loop
        // shows.
        g_gameVars = saved_;
        g_gameVars.*c.var = c.value;
        debugTextClear();
        gfxDebugOverlay();
        const std::vector<Line> all = lines();
        const Line* l = find(all, c.line);
        ASSERT_NE(l, nullptr) << c.line;
        EXPECT_FLOAT_EQ(l->x, c.column * cell) << c.line;
        EXPECT_FLOAT_EQ(l->y, c.row * cell) << c.line;
    }
    g_gameVars = saved_;
    g_gameVars.showalpha = 1;
    g_gameVars.oldvid = 1;
    debugTextClear();
    gfxDebugOverlay();
    const std::vector<Line> both = lines();
    const Line* second = find(both, "GeForce4");
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(second->y, 5 * cell) << "the next free row";
}

// The render thread's finished frame: switches in order, the stages under them, and the
// main thread's counters zeroed once shown.
TEST_F(DebugOverlay, RenderStatisticsShowTheLastFrameAndStartAgain) {
    rtFrameStatsReset();
    RtFrameStats& rt = rtFrameStats();
    // Modulate comes twice, so its calls and changes must add up over separate switches while the
    // order list keeps both places: the page prints 0130.
    const int blends[] = {kBlendModeModulate, kBlendModeMultiply, kBlendModeAddGlow, kBlendModeModulate};
    for (int mode : blends) {
        // The mark falls before the third switch. In "T W E", printed right below "0130", the W
        // therefore stands under the third digit and the E just past the fourth.
        if (mode == kBlendModeAddGlow) rtFrameStatsMark(kRtStageWorld);
        ++rt.blendCalls[mode];
        ++rt.blendChanges[mode];
        rt.blendOrder[rt.blendOrderCount++] = uint8_t(mode);
    }
    // Calls without a change: modulate ends with 2 + 5 = 7 calls but 2 changes, and the totals
    // become 7 + 1 + 1 = 9 calls and 2 + 1 + 1 = 4 changes.
    rt.blendCalls[kBlendModeModulate] += 5;
    rtFrameStatsMark(kRtStageEnd);
    // The index is printed in hexadecimal, so 11 appears as 0b.
    rt.drawCalls[11] = 7;
    rt.drawChanges[11] = 2;
    rt.texBindCalls = 9;
    // The page reads the published frame, not the one being filled. That is why the order count is
    // already zero below while the page still prints all four switches.
    rtFrameStatsPublish();
    EXPECT_EQ(rtFrameStats().blendOrderCount, 0) << "the next frame starts at zero";
    texLoadStats().loadCalls = 4;
    rendertreeStats().sortedByDist = 6;

    debugTextClear();
    gfxRenderStatsDisplay();
    std::vector<Line> all = lines();
    const float cell = debugTextCellToPixels(1);
    const struct {
        const char* text;
        int column, row;
    } shown[] = {
        {"00: BLENDMODE_                MODULATE 7 / 2", 10, 21},
        {"03: BLENDMODE_                 ADDGLOW 1 / 1", 10, 24},
        {"   Totals                              9 / 4", 10, 31},
        {"0b: DRAWMODE_BUMPMAP_NORMALS_PP       7 / 2", 60, 31},
        {"0130", 2, 39},
        {"T W E", 2, 40},
        {"texBindCalls 9", 10, 61},
        {"texLoadCalls 4", 10, 59},
        {"sortedByDist\t       6", 10, 46},
        {"callsToDrawDefInternal[7] 0", 10, 57},
    };
    for (const auto& c : shown) {
        const Line* l = find(all, c.text);
        ASSERT_NE(l, nullptr) << c.text;
        EXPECT_FLOAT_EQ(l->x, c.column * cell) << c.text;
        EXPECT_FLOAT_EQ(l->y, c.row * cell) << c.text;
    }
    // Nothing is published between the two displays, so the 9 binds appear again, while the 4
    // loads and 6 sorted entries were used up by the first display.
    debugTextClear();
    gfxRenderStatsDisplay();
    all = lines();
    EXPECT_NE(find(all, "texLoadCalls 0"), nullptr);
    EXPECT_NE(find(all, "sortedByDist\t       0"), nullptr);
    EXPECT_NE(find(all, "texBindCalls 9"), nullptr) << "the render thread's frame stays until the next swap";
    rtFrameStatsReset();
}

TEST_F(DebugOverlay, TuningValuesAndTheirFlicker) {
    // Values are zeroed first so that a line can come only from what this test sets. Printed names
    // count from one: index 2 shows as test3.
    for (float& v : g_testValues) v = 0;
    g_testValues[2] = 0.5f;
    // The flicker flips test5 on each overlay call: from 0 to 1 on the first, which prints a line,
    // and back to 0 on the second, which prints none.
    g_gameVars.test5flicker = 1;
    debugTextClear();
    gfxDebugOverlay();
    std::vector<Line> all = lines();
    ASSERT_NE(find(all, "test3 0.5"), nullptr);
    ASSERT_NE(find(all, "test5 1.0"), nullptr);
    EXPECT_FLOAT_EQ(find(all, "test5")->y, 44 * debugTextCellToPixels(1));
    debugTextClear();
    gfxDebugOverlay();
    EXPECT_EQ(find(lines(), "test5"), nullptr) << "back to 0 the next frame";
}

TEST_F(DebugOverlay, TheGroupShotIsALiveThumbnail) {
    vtrtest::WorldScope world;
    vtrtest::kitCube("Veraviri_Chair", 2);
    groupThumbnailSetRenderer(&thumbnailShot);
    AtlasUiHooks hooks{};
    hooks.sprite = [](AtlasTex*, float x, float y, float z, float, float, uint32_t) {
        ++g_sprites;
        g_spriteX = x, g_spriteY = y, g_spriteZ = z;
    };
    atlasSetUiHooks(hooks);
    g_sprites = 0;
    // The name goes into a fixed-size array, so the write is bounded by its size. It belongs to
    // g_gameVars, so TearDown clears the request along with the switches.
    snprintf(g_gameVars.groupshot, sizeof g_gameVars.groupshot, "%s", "Veraviri_Chair");
    gfxDebugOverlay();
    EXPECT_EQ(g_sprites, 1);
    EXPECT_FLOAT_EQ(g_spriteX, kGroupshotX);
    EXPECT_FLOAT_EQ(g_spriteY, kGroupshotY);
    EXPECT_FLOAT_EQ(g_spriteZ, kGroupshotZ);
}

}  // namespace
