// The overlays' two passes, the world-space line and text rings, and the load covering.
#include "devtools/entdebug.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "app/cmdgamevars.h"
#include "app/console.h"
#include "app/demo.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/cmdparse.h"
#include "renderthread/rtqueue.h"
#include "app/window.h"
#include "devtools/debugmenu.h"
#include "devtools/entdebugrecv.h"
#include "devtools/entdebugtext.h"
#include "entity/entity.h"
#include "entity/entrecv.h"
#include "graphics/loadscreen.h"
#include "ui/sprite.h"
#include "ui/uimenu.h"

namespace {

// The write index is the slot the next entry goes into, and the count stops at the ring's size.
// Once a ring is full, the write index therefore also marks its oldest entry, which the next add
// overwrites.
struct Rings {
    std::unique_ptr<EntDebugLine[]> lines;  // made on first use, zero-filled
    int lineCount = 0, lineWrite = 0;
    std::unique_ptr<EntDebugText[]> texts;
    int textCount = 0, textWrite = 0;
};
Rings g_rings;

// A request stays raised until the covering is next drawn, however many frames that takes. The
// ticks then run down from kLoadCoverTicks, and wasLoading holds the previous frame's answer so
// that the end of a load can be told.
struct Cover {
    bool requested = false;
    float ticksLeft = 0;
    bool wasLoading = false;
};
Cover g_cover;

EntDebugSteps g_steps;

// An overlay that was never installed leaves its pointer null, so the passes can name every step
// without asking first.
void step(void (*fn)()) {
    if (fn) fn();
}

// Both passes start alike: the menu's keys rest while the console is open, and the control flag
// is the frame's own.
void passStart() {
    debugMenuInitKeybinds();
    entDebugMouseOverControl = false;
}

// The controlled entity: the override, else the player, else the alternate one.
bool inGame() { return svcEntities().controlled() && menuIsCurrent(MENU_GAME); }

// A load ended: the covering starts its fade.
void watchLoads() {
    const bool loading = loadScreenIsUp();
    // Only the change from loading to not loading raises the request, so a load screen that stays
    // up or stays down does nothing here.
    if (g_cover.wasLoading && !loading) entDebugRequestLoadCover();
    g_cover.wasLoading = loading;
}

}  // namespace

void entDebugAddLine(const float start[3], const float end[3], uint32_t startColour, uint32_t endColour) {
    if (!g_rings.lines) g_rings.lines = std::make_unique<EntDebugLine[]>(kEntDebugLineMax);
    EntDebugLine& l = g_rings.lines[size_t(g_rings.lineWrite)];
    std::memcpy(l.start, start, sizeof l.start);
    std::memcpy(l.end, end, sizeof l.end);
    l.startColour = startColour;
    l.endColour = endColour;
    // After 10,001 lines the count stays at 10,000 and the write index is 1: slot 0 holds the
    // newest line and slot 1 the oldest.
    g_rings.lineCount = std::min(g_rings.lineCount + 1, kEntDebugLineMax);
    g_rings.lineWrite = (g_rings.lineWrite + 1) % kEntDebugLineMax;
}

void entDebugAddText(const float position[3], const char* text, uint32_t value) {
    if (!g_rings.texts) g_rings.texts = std::make_unique<EntDebugText[]>(kEntDebugTextMax);
    EntDebugText& t = g_rings.texts[size_t(g_rings.textWrite)];
    std::memcpy(t.position, position, sizeof t.position);
    // At most 49 characters are taken, so the closing zero always fits in the 50-byte array. Null
    // text is stored as an empty string, and the zero also ends whatever a reused slot held
    // before.
    const size_t n = text ? strnlen(text, kEntDebugTextLength) : 0;
    if (n) std::memcpy(t.text, text, n);
    t.text[n] = 0;
    t.value = value;
    g_rings.textCount = std::min(g_rings.textCount + 1, kEntDebugTextMax);
    g_rings.textWrite = (g_rings.textWrite + 1) % kEntDebugTextMax;
}

int entDebugLineCount() { return g_rings.lineCount; }
int entDebugLineWriteIndex() { return g_rings.lineWrite; }
// The index is a slot of the ring and not an age: after a wrap, slot 0 is no longer the oldest.
// The pointer stays good, but its contents change when the ring comes round to that slot again.
const EntDebugLine* entDebugLineAt(int index) {
    return g_rings.lines && index >= 0 && index < g_rings.lineCount ? &g_rings.lines[size_t(index)] : nullptr;
}
int entDebugTextCount() { return g_rings.textCount; }
int entDebugTextWriteIndex() { return g_rings.textWrite; }
const EntDebugText* entDebugTextAt(int index) {
    return g_rings.texts && index >= 0 && index < g_rings.textCount ? &g_rings.texts[size_t(index)] : nullptr;
}

EntDebugSteps& entDebugSteps() { return g_steps; }

void entDebugRequestLoadCover() { g_cover.requested = true; }
float entDebugLoadCoverTicksLeft() { return g_cover.ticksLeft; }

void displayCrazyLoadCovering() {
    // A request made while a fade is running starts it again from full cover.
    if (g_cover.requested) {
        g_cover.requested = false;
        g_cover.ticksLeft = kLoadCoverTicks;
    } else if (g_cover.ticksLeft <= 0) {
        return;
    }
    const float t = g_cover.ticksLeft;
    // The elapsed ticks become a percentage, since 60 ticks times 5/3 is 100. With 30 ticks left d
    // is 50 and the alpha 255 - 127 = 128; with 60 left d is 0 and the picture is opaque.
    const int d = std::clamp(int((kLoadCoverTicks - t) * 5 / 3), 0, 100);
    g_cover.ticksLeft -= TIMESTEP;
    const uint32_t alpha = uint32_t(255 - d * 255 / 100);
    drawLoadScreenImage(kEntDebugTextDepth, 0xffffff00u | alpha);
}

void displayDebugUI() {
    passStart();
    // This runs before the early return below, so a load that ends while the console is open or
    // the 2-D display is off is still noticed, and its covering waits as a request.
    watchLoads();
    // Without the server's debug flag the last update carried no buttons: the old ones go.
    if (!entReceiveState()->entDebugFollows) entDebugButtonsClear();
    // Leaving here, before the begin command is queued, keeps the begin and end commands in pairs.
    if (g_gameVars.disable2D || demoPlaying() || conIsOpen() || !inGame()) return;
    rdrQueueCmd(kRdrCmdBegin2D);
    step(g_steps.entDebugInfoText);
    step(g_steps.netGraph);
    if (accessLevel() > 0) {
        step(g_steps.bitGraph);
        step(g_steps.scriptDebugInfo);
        step(g_steps.performanceInfo);
        step(g_steps.encounterStats);
        step(g_steps.clientStuff);
        step(g_steps.debugCameraEditor);
        debugMenuDraw();
        // The covering's ticks run down only when this call is reached, so time spent on the early
        // return above does not use up the fade.
        displayCrazyLoadCovering();
        step(g_steps.debugButtons);
        step(g_steps.cameraInfo);
        step(g_steps.beaconDebugButtons);
        step(g_steps.physicsRecording2D);
    }
    rdrQueueCmd(kRdrCmdEnd2D);
}

void displayDebug3D() {
    passStart();
    if (!inGame()) return;
    step(g_steps.beaconLines);
    step(g_steps.debugPowerArea);
    if (entReceiveState()->entDebugFollows || g_gameVars.entdebugclient) step(g_steps.entDebugLines);
    step(g_steps.aStarRecording);
    step(g_steps.encounterBeacons);
    step(g_steps.physicsRecording3D);
}

// The installed steps are kept; only the rings, the covering and the mouse flag are reset.
void entDebugResetForTests() {
    g_rings.lines.reset();
    g_rings.texts.reset();
    g_rings = Rings{};
    g_cover = Cover{};
    entDebugMouseOverControl = false;
}
