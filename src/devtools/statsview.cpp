// The network graph, the packed-bits histograms, the encounter statistics and beacons.
#include "devtools/statsview.h"
#include "core/standin.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "app/cmdgamevars.h"
#include "app/input.h"
#include "app/services.h"
#include "app/window.h"
#include "devtools/debugmenu.h"
#include "devtools/debugpoints.h"
#include "devtools/editstate.h"
#include "devtools/entdebugrecv.h"
#include "devtools/entdebugtext.h"
#include "entity/entrecv.h"
#include "graphics/debugtext.h"
#include "net/bitstream.h"
#include "net/netlink.h"
#include "protocol/clientcomm.h"
#include "renderer/debugprim.h"
#include "system/timing.h"

namespace {

// Draws diagnostic overlays from counters and samples that other modules fill, keeping nothing of
// its own between calls except this selected row. The network and bit graphs are plain bars
// measured up from the bottom of the window and depend on the game variables. The encounter table
// first settles the selected row from the mouse and then draws its rows, since encounterRow reads
// the shared selection for colours and scale labels. Beacons are drawn in the world, and their
// angle follows from the frame counter, so no rotation is stored.
int g_selectedRow;

constexpr int kAnchor = kDebugTextAnchor;

void netCounters() {
    NetLink* link = commMapLink();
    if (!link) return;
    const NetStatsRing* ring = commStatsRing();
    xyprintf(kAnchor + 61, kAnchor + 49, "DUPLICATE IN : %d", int(link->duplicates));
    xyprintf(kAnchor + 61, kAnchor + 50, "RETRANSMITTED: %d", int(link->retransmissions));
    xyprintf(kAnchor + 61, kAnchor + 51, "LOST IN      : %d", int(ring->lost));
    const PingHistory& ping = link->pingHistory;
    // The mean of the recorded pings, for example 300 / 4 = 75, with 0 shown while the history is
    // empty so that nothing is divided by zero.
    xyprintf(kAnchor + 68, kAnchor + 52, "PING: %d", ping.count ? int(ping.sum / int32_t(ping.count)) : 0);
    xyprintf(kAnchor + 68, kAnchor + 53, "SEND: %d", int(rateMeterGet(&link->sentMeter)));
    xyprintf(kAnchor + 68, kAnchor + 54, "RECV: %d", int(rateMeterGet(&link->receivedMeter)));
}

// Draws one histogram scaled to its own largest counter, which gets a bar 100 pixels high. Heights
// therefore cannot be compared between tables.
void bitTable(const char* name, const std::atomic<uint32_t>* table, int base) {
    entDebugPrintColoredText(name, 150, base + 50, 1, 10, -1, 0, 255, nullptr);
    // Relaxed loads are enough for a display. The counters are read again below, so one that grows
    // in between may stand slightly above 100.
    uint32_t m = 0;
    for (int i = 0; i < kBsStatsPackedSize; ++i) m = std::max(m, table[i].load(std::memory_order_relaxed));
    // Nothing counted yet: no bar has a height.
    if (!m) return;
    char digits[8];
    for (int i = 0; i < kBsStatsPackedSize; ++i) {
        // Widened to 64 bits because the product with 100 would overflow 32 bits from a count of
        // 42,949,673 on. The division drops fractions, so a counter below one percent of the
        // largest gets no bar.
        const uint64_t count = table[i].load(std::memory_order_relaxed);
        const float share = float(count * 100 / m);
        const float x = float(10 * i), y = float(base + 10);
        if (share > 0) drawFilledBoxColor(x, y, x + 3, y + share, 0xff00ff00u);
        // The yellow part continues the green bar up to the share times the column index, capped
        // at 100. A share of 10 in column 4 is green up to 10 and yellow up to 40; columns 0 and 1
        // cannot have a yellow part.
        const float expected = std::min(100.0f, share * float(i));
        if (expected > share) drawFilledBoxColor(x, y + share, x + 3, y + expected, 0xffffff00u);
        if (i & 1) {
            std::snprintf(digits, sizeof digits, "%d", i);
            entDebugPrintColoredText(digits, int(x), base, 1, 10, -1, 0, 255, nullptr);
        }
    }
}

// One row's label and samples. Exactly one of the two arrays is set, and valueAt picks it; percent
// marks floats stored as fractions, which are multiplied by 100 for display.
struct Series {
    const char* label;
    const int* ints;
    const float* floats;
    bool percent;
};

float valueAt(const Series& s, int i) { return s.ints ? float(s.ints[i]) : s.floats[i]; }

// Draws row k, counted from 1 at the top, as a 30-pixel strip holding its label, graph and newest
// value.
void encounterRow(const Series& s, int k, int H, const EncounterStats& st, int alpha) {
    const int y = H - 30 * k;
    const bool selected = g_selectedRow == k;
    if (selected)
        drawFilledBox(0, float(y), 500, float(y + 30), 0xff442222u, 0xff442222u, 0xff220000u, 0xff220000u);
    else {
        const uint32_t a = uint32_t(alpha) << 24;
        drawFilledBox(0, float(y), 500, float(y + 30), a | 0x333333u, a | 0x333333u, a | 0x111111u, a | 0x111111u);
    }
    char text[96];
    std::snprintf(text, sizeof text, "^%i%s", selected ? 7 : 2, s.label);
    entDebugPrintAligned(text, 0, y, 250, 30, 1.2f, 12, 0, kEntDebugAlignCenterY);

    // Until the ring wraps, index is the number of samples and slot 0 is the oldest. After that
    // all slots are used and index points at the oldest, so with index 3 the order is 3, 4 and so
    // on to the end, then 0, 1, 2.
    const int count = st.wrapped ? kEncounterSamples : std::clamp(st.index, 0, kEncounterSamples);
    const int oldest = st.wrapped ? std::clamp(st.index, 0, kEncounterSamples - 1) : 0;
    float m = 0;
    for (int i = 0; i < count; ++i) m = std::max(m, valueAt(s, i) * (s.percent ? 100.0f : 1.0f));
    const int scale = encounterGraphScale(m);
    if (selected) {
        std::snprintf(text, sizeof text, "^5%i", scale);
        entDebugPrintColoredText(text, 490, y + 22, 0.8f, 10, -1, 0, 255, nullptr);
        entDebugPrintColoredText("^50", 242, y + 1, 0.8f, 10, -1, 0, 255, nullptr);
    }
    const uint32_t top = selected ? 0xff0022ffu : 0xff0033ddu;
    for (int n = 0; n < count; ++n) {
        const float v = valueAt(s, (oldest + n) % kEncounterSamples);
        // The graph is 30 pixels high at full scale. For fractions, 3000 is 100 * 30: 0.5 on a
        // scale of 50 gives 1500 / 50 = 30. Scale 0 means unscaled, so the shown value itself is
        // the height, cut at 30.
        float h = scale ? (s.percent ? v * 3000 / float(scale) : v * 30 / float(scale)) : (s.percent ? v * 100 : v);
        h = std::min(30.0f, h);
        if (h <= 0) continue;
        const float x = float(250 + n);
        drawLine2D(x, float(y), x, float(y) + h, 0xffffffffu, top);
    }
    if (count) {
        // The slot just before the oldest once the ring has wrapped, otherwise the last one
        // filled. Adding count - 1 instead of subtracting 1 keeps the index from going negative.
        const int newest = (oldest + count - 1) % kEncounterSamples;
        if (s.ints)
            std::snprintf(text, sizeof text, "^3%d", s.ints[newest]);
        else if (s.percent)
            std::snprintf(text, sizeof text, "^3%0.2f%%", double(s.floats[newest]) * 100);
        else
            std::snprintf(text, sizeof text, "^3%0.2f", double(s.floats[newest]));
        entDebugPrintAligned(text, 400, y, 50, 30, 1.2f, 12, 0, kEntDebugAlignCenterY | kEntDebugAlignCenterX);
    }
}

}  // namespace

// Mode 1 draws 40 pixels per second, capped at 40, so half a second gives 20. Mode 2 draws a tenth
// of the value, at least one pixel, so 250 gives 25. Other modes draw nothing.
void displayNetGraph() {
    const int mode = g_gameVars.netgraph;
    if ((mode != 1 && mode != 2) || g_gameVars.disable2D) return;
    int W = 0, H = 0;
    windowGetSize(&W, &H);
    const NetStatsRing* ring = commStatsRing();
    const int next = ring->position;
    for (int k = 0; k < kStatsRingSize; ++k) {
        const int n = (next + k) % kStatsRingSize;  // oldest first
        const NetStatsEntry& e = ring->entries[n];
        // C++ remainders keep the sign of the dividend, so the ring size is added and the
        // remainder taken again to bring the column into range.
        const int column = ((n - next - 1) % kStatsRingSize + kStatsRingSize) % kStatsRingSize;
        const float x = float(W - kNetGraphWidth + column);
        const float height = mode == 1 ? std::min(40.0f, e.seconds * 40) : float(std::max(1, e.value / 10));
        const uint32_t colour = e.kind == kStatsSkipped ? 0xffff0000u : e.kind == kStatsResend ? 0xffffff00u : 0xff00ff00u;
        drawLine2DColor(x, 0, x, height, colour);
    }
    netCounters();
}

void displayBitGraph() {
    if (!g_gameVars.bitgraph || g_gameVars.disable2D) return;
    // Each table needs 110 pixels, its 10-pixel offset plus bars of up to 100, so bases 120 apart
    // keep the bars from overlapping.
    bitTable("success", bsStatsPackedFirstFit, 0);
    bitTable("failure", bsStatsPackedOverflow, 120);
    bitTable("pack(1)", bsStatsPackedPack1, 240);
}

int encounterGraphScale(float m) {
    static const int kScales[] = {10, 25, 50, 100, 200, 400, 800, 1600, 3200, 6400};
    // The first entry that is large enough wins, so the table must stay ascending: 30 gives 50,
    // and 0 gives 10.
    for (int s : kScales)
        if (float(s) >= m) return s;
    return 0;
}

int encounterSelectedRow() { return g_selectedRow; }

void displayEncounterStats() {
    // Cleared before the early return, so encounterSelectedRow reports 0 while the table is
    // hidden.
    g_selectedRow = 0;
    const EncounterStats& st = entDebugEncounterStats();
    if (editState().isEditing || !entReceiveState()->entDebugFollows || !st.present || debugMenuState().root) return;
    int W = 0, H = 0;
    windowGetSize(&W, &H);
    int mx = 0, my = 0;
    inpMousePos(&mx, &my);  // y down: from the top
    const bool captured = VTR_CALL_HOOK(svcWidgets(), mouseCaptured);
    if (!captured && mx <= 500 && my >= 0 && my / 30 < kEncounterRows) {
        // Mouse y runs down from the top, as the rows do: my = 65 gives 65 / 30 + 1 = 3, and row 3
        // covers 60 to 90 pixels below the top.
        g_selectedRow = my / 30 + 1;
        entDebugMouseOverControl = true;
    }
    const Series rows[kEncounterRows] = {
        {"Players In Zone", st.playersInZone, nullptr, false},
        {"Encounters Running", st.running, nullptr, false},
        {"Encounters Active", st.active, nullptr, false},
        {"Encounter Win Percentage", nullptr, st.winPercent, true},
        {"Encounters / Players", nullptr, st.perPlayer, false},
        {"Encounters / Active", nullptr, st.perActive, false},
        {"Encounter Panic", st.panic, nullptr, false},
    };
    // The unselected rows become more opaque as soon as any row is selected.
    const int alpha = g_selectedRow ? 0xaf : 0x64;
    for (int k = 1; k <= kEncounterRows; ++k) encounterRow(rows[k - 1], k, H, st, alpha);

    // The rows end at H - 210, and the settings are placed below them relative to this line.
    const int a = H - 240;
    auto colour = [&](int i) { return st.atDefault[i] ? 2 : 1; };
    char text[512];
    std::snprintf(text, sizeof text,
                  "^2Min distance from players: ^%i%i\n^2Min distance between encounters: ^%i%i\n^2Adjust spawn "
                  "probability by: ^%i%i%%",
                  colour(0), st.settings[0], colour(1), st.settings[1], colour(2), st.settings[2]);
    entDebugPrintColoredText(text, 0, a + 16, 1.2f, 12, -1, 0, 255, nullptr);
    std::snprintf(text, sizeof text, "^2Panic threshold: %0.2f - %0.2f Enc/Active\n^2Min players to panic: %i",
                  double(st.panicLow), double(st.panicHigh), st.panicMinPlayers);
    entDebugPrintColoredText(text, 0, a - 32, 1.2f, 12, -1, 0, 255, nullptr);
    std::snprintf(text, sizeof text, "^2Current critters: %i\n^2Minimum critters: ^%i%i\n^2Maximum critters: ^%i%i",
                  st.critters, st.minOverridden ? 1 : 2, st.minCritters, st.maxOverridden ? 1 : 2, st.maxCritters);
    entDebugPrintColoredText(text, 0, a - 68, 1.2f, 12, -1, 0, 255, nullptr);
}

void displayEncounterBeacons() {
    if (!entReceiveState()->entDebugFollows) return;
    const int c = entDebugFrameCounter();
    constexpr double kPi = 3.14159265358979323846;
    for (int i = 0; i < entDebugBeaconCount(); ++i) {
        const EncounterBeacon* b = entDebugBeaconAt(i);
        // The spin is in fifths of a degree per frame: spin 1 at frame 450 is 90 degrees. The
        // remainder folds the angle into -pi to pi before it reaches the sine and cosine.
        double angle = std::remainder(double(b->spin) * double(c) / 5.0 * kPi / 180.0, 2 * kPi);
        if (b->label[0]) clickToSourceMenu(b->label, b->label, b->x, b->y + 7, b->z, 0, kSourceLabelWorld2D);
        if (b->time) {
            char digits[32];
            timeSecondsToDigits(b->time, digits, sizeof digits);
            clickToSourceMenu(digits, digits, b->x, b->y + 9, b->z, 0, kSourceLabelWorld2D);
        }
        const float base[3] = {b->x, b->y, b->z};
        const float top[3] = {b->x, b->y + 7, b->z};
        // Four corners of a square plus the first one again, so the loop below can use j + 1
        // without wrapping.
        float corners[5][3];
        for (int j = 0; j <= 4; ++j) {
            const double t = angle + double(j) * kPi / 2;
            corners[j][0] = b->x + float(2 * std::cos(t));
            corners[j][1] = b->y + 5;
            corners[j][2] = b->z + float(2 * std::sin(t));
        }
        // Four triangles down to the base and four up to the top close an eight-sided body, 7
        // units high and widest at height 5.
        for (int j = 0; j < 4; ++j) {
            drawTriangle3DColor(corners[j], corners[j + 1], base, b->colour);
            drawTriangle3DColor(corners[j], corners[j + 1], top, b->colour);
        }
    }
}

// Either graph mode goes to 0, so a graph in mode 2 comes back in mode 1 after two toggles.
void simpleStatsToggle() { g_gameVars.netgraph = g_gameVars.netgraph ? 0 : 1; }
