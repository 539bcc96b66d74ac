/*
 * Draws the selected frame histories as stacked bar graphs, one line per frame with the newest at
 * the right. rtGraphFps sets up a pixel-sized projection, asks rtGraphFpsPlan for the layout and
 * calls rtGraphFpsOne for each graph inside one glBegin/glEnd pair. Text cannot be drawn between
 * those two calls, so titles, scale values and peak values are queued in a shared list and handed
 * to the text hook after glEnd. The list has to be cleared before the graphs of a frame are drawn.
 */
#include "renderthread/rtgraphfps.h"
#include "core/standin.h"

#include "platform/media/glapi.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtstate.h"
#include "renderthread/rtwin.h"
#include "renderthread/wcw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr float kFrameUnit = 16.666666f;  // one 60 Hz frame
constexpr int kNeighbours = 30;           // a peak within this many bars on both sides is labelled

// Holds its own copy of the text, cut to 39 characters. The position is in GL coordinates, with y
// counted from the bottom.
struct Label {
    float x, y;
    char text[40];
};
// One list for the whole process; clearing it keeps its capacity, so later frames seldom allocate.
std::vector<Label>& labels() {
    static std::vector<Label> l;
    return l;
}

void queueLabel(float x, float y, const char* format, double value) __attribute__((format(printf, 3, 0)));
void queueLabel(float x, float y, const char* format, double value) {
    Label l{x, y, {}};
    std::snprintf(l.text, sizeof l.text, format, value);
    labels().push_back(l);
}

void queueTitle(float x, float y, const char* title) {
    Label l{x, y, {}};
    std::snprintf(l.text, sizeof l.text, "%s", title);
    labels().push_back(l);
}

// The series of the history, newest last: CPU up to the swap's start, GPU up to the end of the
// wait on the GPU, SWAP up to the end of the swap, SLI the lag in frames.
const float* seriesFor(int bit) {
    const RtFrameHistory& h = rtFrameHistory();
    switch (bit) {
        case 1: return h.afterSwap;
        case 2: return h.beforeSwap;
        case 4: return h.start;
        default: return h.lag;
    }
}

}  // namespace

RtGraphBand rtGraphFpsBand(float units, bool lagGraph) {
    if (lagGraph) return {0.0f, 0, 0, 255, 255};
    static constexpr RtGraphBand kBands[] = {
        {2.0f, 0, 255, 0, 255}, {3.0f, 255, 255, 0, 255}, {1e30f, 255, 0, 0, 255}, {0.0f, 0, 0, 0, 0}};
    // The thresholds rise, so the first match is the lowest band that fits: 2.0 units is still
    // green, 2.4 is yellow, 3.5 is red. The entry with threshold 0 only ends the table.
    for (const RtGraphBand& b : kBands) {
        if (b.threshold == 0.0f) break;
        if (b.threshold >= units) return b;
    }
    return kBands[2];
}

float rtGraphFpsUnits(float value, float unit) {
    // The cap of 6 matches the six scale steps of a graph. With a unit of 16.67 ms, 40 ms gives
    // 2.4 and 120 ms gives 6 instead of 7.2.
    return std::min(value / unit, 6.0f);
}

RtGraphPlan rtGraphFpsPlan(int flags, int viewportHeight, float topMargin, int sliLimit) {
    RtGraphPlan plan{};
    static constexpr struct {
        int bit;
        const char* title;
    } kGraphs[] = {{1, "SWAP"}, {2, "GPU"}, {4, "CPU"}, {8, "SLI (limit %d)"}};
    for (const auto& g : kGraphs)
        if (flags & g.bit) {
            plan.bits[plan.count] = g.bit;
            // Only the SLI title contains a %d; for the other titles the extra argument is
            // ignored.
            std::snprintf(plan.titles[plan.count], sizeof plan.titles[0], g.title, sliLimit);
            ++plan.count;
        }
    // Leaves before the divisions by the count below.
    if (!plan.count) return plan;
    float base = float(viewportHeight) - 20.0f;
    // Shares out the space between the first base line and the top margin, less 10 pixels per
    // graph. With height 1080, margin 20 and four graphs: (1060 - 20 - 40) / 4 = 250, stored as
    // -250. The base lines are then 1060, 800, 540 and 280, and the last graph ends at y = 30.
    plan.height = -((base - topMargin - 10.0f * float(plan.count)) / float(plan.count));
    for (int i = 0; i < plan.count; ++i) {
        plan.base[i] = base;
        base -= std::fabs(plan.height) + 10.0f;
    }
    return plan;
}

// Must run between glBegin(GL_LINES) and glEnd, since it issues bare vertex pairs. A negative h
// makes the bars grow downwards from y0. c is the value of one unit; d is divided by the scale
// values to label them, or is 0 to label them directly.
void rtGraphFpsOne(const char* title, const float* series, float y0, float h, float c, float d, bool lagGraph) {
    const PlatGlApi& gl = platGl();
    const float x0 = float(rtState().viewportWidth) - 20.0f;
    queueTitle(x0 - 512.0f, y0, title);
    for (int k = 1; k <= 6; ++k) {
        // For timings, 1000 ms over k frames of 16.67 ms labels the scale in frames per second:
        // 60, 30, 20, 15, 12, 10. For the lag graph it is simply 1 to 6.
        const double value = d == 0.0f ? double(k) * c : double(d) / (double(k) * c);
        queueLabel(x0, y0 + float(k) * h / 6.0f, "%.0f", value);
    }
    const int index = rtFrameHistory().index;
    for (int i = 0; i < kRtHistory; ++i) {
        // index is the slot after the newest entry, so i = 0 reads the newest. The mask wraps
        // negative positions, which requires kRtHistory to be a power of two: with 256 entries and
        // index 0, the newest is in slot 255.
        const float t = series[(index - 1 - i) & (kRtHistory - 1)];
        const float u = rtGraphFpsUnits(t, c);
        float top = y0 + u * h / 6.0f;
        top = h < 0 ? std::max(top, y0 + h) : std::min(top, y0 + h);
        const RtGraphBand band = rtGraphFpsBand(u, lagGraph);
        bool highest = true, lowest = true;
        for (int j = std::max(0, i - kNeighbours); j <= std::min(kRtHistory - 1, i + kNeighbours); ++j) {
            if (j == i) continue;
            const float other = series[(index - 1 - j) & (kRtHistory - 1)];
            // Only a strictly larger or smaller neighbour rules a bar out, so bars of equal value
            // are all labelled.
            if (other > t) highest = false;
            if (other < t) lowest = false;
        }
        // Two pixels per bar makes 256 bars 512 pixels wide, which is why the title starts at x0 -
        // 512.
        const float x = x0 - 2.0f * float(i);
        if (highest || lowest) queueLabel(x, top, "%.2f", double(t));
        if (gl.Color4ub) gl.Color4ub(band.red, band.green, band.blue, band.alpha);
        if (gl.Vertex2f) {
            gl.Vertex2f(x, y0);
            gl.Vertex2f(x, top);
        }
    }
}

void rtGraphFps() {
    const int flags = *rtSettings().graphfps;
    if (!flags) return;
    const PlatGlApi& gl = platGl();
    WCW_BindBuffer(0, GL_ARRAY_BUFFER_ARB);
    WCW_BindBuffer(0, GL_ELEMENT_ARRAY_BUFFER_ARB);
    VTR_CALL_HOOK(rtHooks(), plainColorSetup);
    WCW_SetLighting(0);
    WCW_DisableBlend();
    WCW_EnableFog(0);
    WCW_BindTexture(0, rtState().defaultTexture, GL_TEXTURE_2D);
    // Attributes changed from here on, including the matrix mode, come back with glPopAttrib. The
    // state set through the WCW calls above lies outside the saved range and stays as set.
    gl.PushAttrib(GL_ALL_ATTRIB_BITS);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_ALPHA_TEST);
    const int width = rtState().viewportWidth, height = rtState().viewportHeight;
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    // One unit equals one pixel and y runs upwards, so the base lines near the viewport height are
    // at the top of the window.
    gl.Ortho(0, width, 0, height, -1, 1);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    if (rdr_caps.chip == kRdrChipTexEnvCombine && VTR_HOOK_INSTALLED(rtHooks(), applyTexEnv)) rtHooks().applyTexEnv();
    // The projection and model-view are left as drawn: the next frame sets both again.
    WCW_ResetState();
    labels().clear();
    const RtGraphPlan plan = rtGraphFpsPlan(flags, height, *rtSettings().topMargin, rtSliLimit());
    gl.Begin(GL_LINES);
    for (int i = 0; i < plan.count; ++i) {
        // The lag is already a number of frames, so its unit is 1 and its scale is labelled
        // directly; the other series are times in milliseconds.
        const bool lag = plan.bits[i] == 8;
        rtGraphFpsOne(plan.titles[i], seriesFor(plan.bits[i]), plan.base[i], plan.height, lag ? 1.0f : kFrameUnit,
                      lag ? 0.0f : 1000.0f, lag);
    }
    gl.End();
    gl.PopAttrib();
    if (VTR_HOOK_INSTALLED(rtHooks(), tweakText))
        for (const Label& l : labels()) rtHooks().tweakText(l.x, float(height) - l.y, 255, 255, 255, l.text);
}
