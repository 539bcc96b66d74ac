// The physics recording viewer over the movement code's motion recordings.
#include "devtools/physview.h"
#include "core/standin.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/input.h"
#include "app/services.h"
#include "app/window.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "devtools/debugmenu.h"
#include "devtools/entdebug.h"
#include "devtools/entdebugtext.h"
#include "entity/entity.h"
#include "entity/motionrecord.h"
#include "renderer/debugprim.h"
#include "system/timing.h"

namespace {

// Lets recorded movement steps be browsed through rows of buttons and drawn as lines in the world.
// Each pass collects the movement service's recordings, pairs each with a view state kept here by
// name, and settles which step is current before drawing. The 2-D pass handles the buttons and
// sets switches, highlight ranges and hover flags; the 3-D pass reads them and runs the
// highlight's time down. A seek is set by a click in one 2-D pass and consumed by the next; 3-D
// passes in between apply it without consuming it.
constexpr uint32_t kJumpingFlag = 4;  // bit 2 of a motion state's flags
constexpr float kDrop = 20;           // the vertical guide lines
constexpr uint32_t kRowBlack = 0xc0000000u, kRowHovered = 0xc0008888u;

// A new entry is zeroed: row off, 3D off, following the newest step. Only the test reset removes
// entries, so the state survives "clear all" and returns with the same name.
std::map<std::string, PhysRecordingView> g_views;
PhysViewSwitches g_switches;
int64_t (*g_clock)() = nullptr;
// Time of the last 3-D pass; -1 until one has run.
int64_t g_lastMs = -1;

int64_t nowMs() { return g_clock ? g_clock() : timerMsecsSince2000(); }

uint32_t withAlpha(uint32_t rgb, uint32_t alpha) { return (alpha << 24) | (rgb & 0xffffffu); }

void vecLine(const float a[3], const float b[3], uint32_t ca, uint32_t cb) { drawLine3D(a, b, ca, cb); }

void below(const float p[3], float out[3]) {
    out[0] = p[0];
    out[1] = p[1] - kDrop;
    out[2] = p[2];
}

// Colours carry alpha in the top byte. Blinking swaps the colour for green but keeps each line's
// alpha, so the guide's 0x40ffffff becomes 0x4000ff00.
void drawStep(const MotionRecord* r, bool blink) {
    auto c = [&](uint32_t colour) { return blink ? withAlpha(0x00ff00, colour >> 24) : colour; };
    float down[3];
    vecLine(r->posBefore, r->posAfter, c(0xffffffffu), c(0xffff0000u));
    below(r->posBefore, down);
    vecLine(r->posBefore, down, c(0x40ffffffu), c(0x40ffffffu));
    below(r->posAfter, down);
    vecLine(r->posAfter, down, c(0x40ff0000u), c(0x40ff0000u));
    if (!g_switches.hideVelocity) {
        const float* v = r->motionBefore.vel;
        const float end[3] = {r->posBefore[0] + v[0], r->posBefore[1] + v[1], r->posBefore[2] + v[2]};
        vecLine(r->posBefore, end, c(0xffffffffu), c(0xff00ffffu));
    }
    const float* in = r->motionBefore.input_vel;
    if (!g_switches.hideInputVelocity && (in[0] != 0 || in[1] != 0 || in[2] != 0)) {
        const float end[3] = {r->posBefore[0] + in[0], r->posBefore[1] + in[1], r->posBefore[2] + in[2]};
        vecLine(r->posBefore, end, c(0xffffffffu), c(0xff00ff00u));
        // With a purely vertical input the end lies straight above or below posBefore, where a
        // guide would run along that point's own vertical.
        if (in[0] != 0 || in[2] != 0) {
            below(end, down);
            vecLine(end, down, c(0x4000ff00u), c(0x4000ff00u));
        }
    }
}

// One recording for the length of a pass. The steps belong to the movement service, the view to
// g_views.
struct Recording {
    const char* name;
    MotionRecord** steps;
    int count;
    PhysRecordingView* view;
};

bool recordingOn() { return svcMovement().motionRecording(); }

std::vector<Recording> collect() {
    std::vector<Recording> out;
    MotionRecording all[kPhysRecordingsMax];
    const int n = svcMovement().motionRecordings(all, kPhysRecordingsMax);
    for (int i = 0; i < n; ++i) {
        const MotionRecording& m = all[i];
        // Taking the address is sound because a std::map keeps its elements in place when later
        // names are inserted.
        PhysRecordingView& v = g_views[m.name];
        out.push_back({m.name, m.records, eaSize(&m.records), &v});
    }
    std::sort(out.begin(), out.end(),
              [](const Recording& a, const Recording& b) { return nocase::compare(a.name, b.name) < 0; });
    return out;
}

// Step 1 of every call: where the recording stands.
void placeCurrent(const Recording& r, int seek) {
    PhysRecordingView& v = *r.view;
    // Without kPhysStay a recording follows its newest step and ignores seeks. A pinned one goes
    // to the first step with the sought id, or stays put when none matches.
    if (!(v.flags & kPhysStay)) {
        v.current = r.count - 1;
    } else if (seek > 0) {
        for (int i = 0; i < r.count; ++i)
            if (r.steps[i]->stepId == seek) {
                v.current = i;
                break;
            }
    }
    // The recording may have shrunk since the last pass. An empty one gives -1 above and ends at
    // 0, so current is a valid index only while count is above 0.
    v.current = std::clamp(v.current, 0, std::max(0, r.count - 1));
}

void draw3D(const Recording& r, int elapsedMs) {
    PhysRecordingView& v = *r.view;
    if (!(v.flags & kPhysShown) || !(v.flags & kPhys3D) || r.count == 0) return;
    if (v.highlightMs > 0) {
        // Fades with the time left: 1023 ms gives alpha 255, 512 ms gives 128.
        const uint32_t a = uint32_t(std::min(v.highlightMs, kPhysHighlightMs) / 4);
        // The range may run backwards after a step back, and its ends may lie past a recording
        // that has since shrunk.
        const int from = std::clamp(std::min(v.highlightStart, v.highlightEnd), 0, r.count - 1);
        const int to = std::clamp(std::max(v.highlightStart, v.highlightEnd), 0, r.count - 1);
        for (int i = from; i <= to; ++i)
            vecLine(r.steps[i]->posBefore, r.steps[i]->posAfter, withAlpha(0xffffff, a), withAlpha(0xff0000, a));
        v.highlightMs -= elapsedMs;
    }
    // Green for four frames in every eight: counter 11 gives 3, normal; counter 12 gives 4, green.
    const bool blink = (v.flags & kPhysHovered) && (entDebugFrameCounter() & 7) >= 4;
    drawStep(r.steps[v.current], blink);
}

// The buttons that step a recording, at their offsets from the centre: back 1, 10, 100 and
// forward 1, 10, 100. The delta of the one clicked, or 0.
int stepButtons(int cx, int y) {
    struct Step {
        int offset;
        const char* label;
        int delta;
    };
    static const Step kSteps[] = {{-130, "^2<", -1},   {-160, "^1<<\n10", -10},  {-190, "^7<<\n100", -100},
                                  {105, "^2>", 1},     {135, "^1>>\n10", 10},     {165, "^7>>\n100", 100}};
    int delta = 0;
    for (const Step& s : kSteps)
        if (entDebugButton(25, 25, y, cx + s.offset, true, s.label, 0.8f, nullptr, nullptr)) delta = s.delta;
    return delta;
}

// The first row: stepping every recording and the viewer's switches. The step it asks for.
int firstRow(int cx, bool* clearAll) {
    drawFilledBoxColor(float(cx - 405), 0, float(cx + 400), 35, kRowBlack);
    const int delta = stepButtons(cx, 5);
    if (entDebugButton(55, 25, 5, cx - 400, true, "^1clear all", 1, nullptr, nullptr)) *clearAll = true;
    if (entDebugButton(25, 25, 5, cx - 340, true, g_switches.hideVelocity ? "^1^svel" : "^2vel", 1, nullptr, nullptr))
        g_switches.hideVelocity = !g_switches.hideVelocity;
    if (entDebugButton(45, 25, 5, cx - 310, true, g_switches.hideInputVelocity ? "^1^sinpVel" : "^2inpVel", 1, nullptr,
                       nullptr))
        g_switches.hideInputVelocity = !g_switches.hideInputVelocity;
    const bool recording = recordingOn();
    // The command handed to the button does the switching, so the result is not used.
    entDebugButton(75, 25, 5, cx + 300, true, recording ? "^1pause" : "^2record", 1,
                   recording ? "recordmotion 0" : "recordmotion 1", nullptr);
    // Recording forces empty rows on, and they stay on after a pause until the button hides them.
    if (recording)
        g_switches.showEmpty = true;
    else if (entDebugButton(75, 25, 5, cx + 220, true, g_switches.showEmpty ? "^1hide empty" : "^2show empty", 1,
                            nullptr, nullptr))
        g_switches.showEmpty = !g_switches.showEmpty;
    return delta;
}

// Clamps before comparing, so a push past either end starts no highlight: with 50 steps, going 10
// on from 45 lands on 49, and again from 49 does nothing.
void moveTo(PhysRecordingView& v, int to, int count) {
    to = std::clamp(to, 0, std::max(0, count - 1));
    if (to == v.current) return;
    v.highlightStart = v.current;
    v.highlightEnd = to;
    v.highlightMs = kPhysHighlightMs;
    v.current = to;
}

void shownRow(const Recording& r, int cx, int y, int stepAll) {
    PhysRecordingView& v = *r.view;
    char text[256];
    if (entDebugButton(45, 25, y, cx - 370, true, (v.flags & kPhys3D) ? "^23D ON" : "^13D off", 1, nullptr, nullptr))
        v.flags ^= kPhys3D;
    // Everything below reads the current step, which an empty recording lacks; the 3D switch above
    // still works for it.
    if (r.count == 0) return;
    const MotionRecord* step = r.steps[v.current];
    if (entDebugButton(25, 25, y, cx - 320, true, "^5go", 1, nullptr, nullptr)) {
        std::snprintf(text, sizeof text, "setpos %1.3f %1.3f %1.3f", double(step->posBefore[0]),
                      double(step->posBefore[1]), double(step->posBefore[2]));
        entDebugRunCommands(text);
        // The controlled entity, if there is one, is moved directly as well as by the command.
        if (Entity* e = svcEntities().controlled()) entSetPosInstantly(e, step->posBefore);
    }
    const int last = r.count - 1;
    std::snprintf(text, sizeof text, "^%d%s^d: ^4%d ^d/ ^4%d ^d(^4%d^d)", v.current == last ? 1 : 7, r.name, v.current,
                  last, int(step->stepId));
    // The id is picked up by the following passes, which bring every pinned recording holding it
    // to the same step.
    if (entDebugButton(200, 25, y, cx - 100, true, text, 1, nullptr, nullptr)) {
        v.flags |= kPhysSeek;
        g_switches.seekId = step->stepId;
    }
    // Several records may share a step id. If 4 to 7 share one and current is 5, earlier is 1 with
    // lastEarlier 4, and later is 2 with firstLater 6: the nearest on each side.
    int earlier = 0, later = 0, lastEarlier = -1, firstLater = -1;
    for (int i = 0; i < r.count; ++i) {
        if (r.steps[i]->stepId != step->stepId) continue;
        if (i < v.current) ++earlier, lastEarlier = i;
        if (i > v.current && ++later == 1) firstLater = i;
    }
    int to = v.current;
    std::snprintf(text, sizeof text, "^4%d^d<", earlier);
    if (entDebugButton(25, 25, y, cx - 220, true, text, 1, nullptr, nullptr) && lastEarlier >= 0) to = lastEarlier;
    std::snprintf(text, sizeof text, ">^4%d", later);
    if (entDebugButton(25, 25, y, cx + 225, true, text, 1, nullptr, nullptr) && firstLater >= 0) to = firstLater;
    // Drawn and left without an effect: the server keeps its own break.
    entDebugButton(45, 25, y, cx + 300, true, "^1break", 1, nullptr, nullptr);
    const int delta = stepButtons(cx, y) + stepAll;
    // Any stepping pins the recording; otherwise placeCurrent would return it to the newest step
    // in the next pass. The delta adds to a same-id jump, and moveTo clamps the sum.
    if (delta) {
        v.flags |= kPhysStay;
        to += delta;
    }
    if (entDebugButton(25, 25, y, cx + 195, true, (v.flags & kPhysStay) ? "^1>|" : "^2>|", 1, nullptr, nullptr))
        v.flags ^= kPhysStay;
    if (to != v.current) {
        v.flags |= kPhysStay;
        moveTo(v, to, r.count);
    }
}

// Shows whether the current step began and ended jumping; an empty recording gets the headings
// alone.
void hoverTexts(const Recording& r, int mouseY) {
    const MotionRecord* step = r.count ? r.steps[r.view->current] : nullptr;
    char text[64];
    std::snprintf(text, sizeof text, "^1Before:\n%s",
                  step && (step->motionBefore.flags & kJumpingFlag) ? "jumping" : "");
    entDebugPrintColoredText(text, 5, mouseY - 25, 2, 20, -1, 0, 255, nullptr);
    std::snprintf(text, sizeof text, "^2After:\n%s", step && (step->motionAfter.flags & kJumpingFlag) ? "jumping" : "");
    entDebugPrintColoredText(text, 205, mouseY - 25, 2, 20, -1, 0, 255, nullptr);
}

void draw2D(std::vector<Recording>& recs, int seek) {
    int W = 0, H = 0;
    windowGetSize(&W, &H);
    const int cx = W / 2;
    int mx = 0, my = 0;
    inpMousePos(&mx, &my);
    // Flips the mouse to the rows' direction, in which y grows upwards from the bottom edge.
    my = H - my;
    const bool captured = VTR_CALL_HOOK(svcWidgets(), mouseCaptured);
    // Clearing is only noted here and done after the last use of the collected step pointers.
    bool firstDrawn = false, clearAll = false;
    int stepAll = 0, rowY = 5;
    const Recording* hovered = nullptr;
    for (Recording& r : recs) {
        PhysRecordingView& v = *r.view;
        placeCurrent(r, seek);
        // Hover is worked out afresh in each 2-D pass, and the 3-D pass uses the result for
        // blinking.
        v.flags &= ~(kPhysSeek | kPhysHovered);
        if (r.count == 0 && !g_switches.showEmpty) continue;
        // The switch row comes with the first row that passes the empty test, and before any
        // shownRow call, so its step reaches every shown recording in the same frame.
        if (!firstDrawn) {
            firstDrawn = true;
            stepAll = firstRow(cx, &clearAll);
        }
        rowY += kPhysRowHeight;
        // Half-open bands keep neighbours apart: the first row has rowY 35 and takes y 30 to 59,
        // the next 60 to 89.
        const bool over = !captured && mx >= cx - 405 && mx < cx + 400 && my >= rowY - 5 && my < rowY + 25;
        if (over && (v.flags & kPhysShown)) {
            v.flags |= kPhysHovered;
            hovered = &r;
        }
        drawFilledBoxColor(float(cx - 405), float(rowY - 5), float(cx + 400), float(rowY + 25),
                           (v.flags & kPhysHovered) ? kRowHovered : kRowBlack);
        if (entDebugButton(25, 25, rowY, cx - 400, true, (v.flags & kPhysShown) ? "^2ON" : "^1off", 1, nullptr,
                           nullptr))
            v.flags ^= kPhysShown;
        // Tested after the button, so a click changes the row's layout in the same frame.
        if (v.flags & kPhysShown) {
            shownRow(r, cx, rowY, r.count ? stepAll : 0);
        } else {
            char text[160];
            std::snprintf(text, sizeof text, "^%d%s ^d(^4%d^d)", 7, r.name, r.count);
            entDebugPrintColoredText(text, cx - 370, rowY + 11, 1, 10, -1, 0, 255, nullptr);
        }
    }
    if (hovered) {
        hoverTexts(*hovered, my);
        int size[2] = {0, 0};
        char name[160];
        // The first print fills size, whose width centres the second above the last row drawn.
        std::snprintf(name, sizeof name, "^7%s", hovered->name);
        entDebugPrintColoredText(name, 0, 0, 3, 30, -1, 0, 128, size);
        entDebugPrintColoredText(name, cx - size[0] / 2, rowY + kPhysRowHeight + 10, 3, 30, -1, 0, 128, nullptr);
    }
    // "clear all": the rows drawn this frame were the last of these steps.
    if (clearAll) svcMovement().motionRecordingsClear();
}

}  // namespace

void displayPhysicsRecording(int threeD) {
    if (debugMenuState().root) return;
    std::vector<Recording> recs = collect();
    if (threeD) {
        const int64_t now = nowMs();
        // The first pass counts no time, a clock that steps back counts as 0, and a long gap, such
        // as an open debug menu, counts as at most one full highlight.
        const int elapsed = g_lastMs < 0 ? 0 : int(std::clamp<int64_t>(now - g_lastMs, 0, kPhysHighlightMs));
        g_lastMs = now;
        for (Recording& r : recs) {
            placeCurrent(r, g_switches.seekId);
            draw3D(r, elapsed);
        }
        return;
    }
    // A seek asked for in the last frame applies now, once.
    const int seek = g_switches.seekId;
    // Cleared before drawing, because a click during draw2D may store a new seek that must last
    // until the next frame.
    g_switches.seekId = -1;
    draw2D(recs, seek);
}

// Looks up without creating an entry; a null name is taken as the empty one.
PhysRecordingView* physRecordingView(const char* name) {
    auto it = g_views.find(name ? name : "");
    return it == g_views.end() ? nullptr : &it->second;
}

PhysViewSwitches& physViewSwitches() { return g_switches; }

void physViewSetClock(int64_t (*now)()) { g_clock = now; }

// Empties the map too, so pointers got from physRecordingView must not be used afterwards.
void physViewResetForTests() {
    g_views.clear();
    g_switches = PhysViewSwitches{};
    g_clock = nullptr;
    g_lastMs = -1;
}

void physViewInstall() {
    EntDebugSteps& steps = entDebugSteps();
    steps.physicsRecording2D = [] { displayPhysicsRecording(0); };
    steps.physicsRecording3D = [] { displayPhysicsRecording(1); };
}
