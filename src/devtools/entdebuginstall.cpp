// The entity debug displays' install: their steps of the overlay passes, and the lower
// subsystems' debug hooks they answer (the per-frame flag, the network-effects print and the
// update-size floaters, the sequencer's state dump); the prediction misses and the follow
// step's text, which the program's wiring hands to player movement.
#include <cstdio>
#include <string>

#include "anim/seqdebug.h"
#include "anim/seqinst.h"
#include "app/cmdcontrol.h"
#include "app/cmdgamevars.h"
#include "app/services.h"
#include "devtools/entdebug.h"
#include "devtools/entdebugview.h"
#include "entity/entity.h"
#include "entity/entlooksvc.h"
#include "entity/entnetfx.h"
#include "entity/entparts.h"
#include "entity/entservices.h"
#include "graphics/debugtext.h"
#include "system/mathutil.h"
#include "system/osutil.h"

// The follow step's lines.
inline constexpr int kFollowDebugColumn = 10;
inline constexpr int kFollowDebugRow = 20;

namespace {

// The line break is part of the string, so the banner's parts are simply joined.
std::string stars() { return std::string(85, '*') + "\n"; }

}  // namespace

// Builds the text without printing it. Each formatted line goes through one 160-byte buffer, and
// snprintf cuts what would not fit.
std::string entDebugMissedBanner(int id, int32_t time, const Vec3 server, const Vec3 client) {
    char line[160];
    std::string out = stars();
    std::snprintf(line, sizeof line, "*********************************** missed %5d ************************************\n",
                  id);
    out += line;
    out += stars();
    std::snprintf(line, sizeof line, "* abs_time:   %d\n", int(time));
    out += line;
    std::snprintf(line, sizeof line, "* server pos: %f, %f, %f\n", double(server[0]), double(server[1]),
                  double(server[2]));
    out += line;
    std::snprintf(line, sizeof line, "* client pos: %f, %f, %f\n", double(client[0]), double(client[1]),
                  double(client[2]));
    out += line;
    std::snprintf(line, sizeof line, "* diff:       %f\n", double(distance3(server, client)));
    out += line;
    out += stars();
    return out;
}

// Zero turns the whole report off. Either of the two lowest bits prints the banner, while any
// nonzero value marks the miss in the world: a value of 4 gives the line and label without console
// text.
void entDebugControlMissed(uint16_t id, int32_t time, const Vec3 server, const Vec3 client) {
    const int bits = g_controlState.settings.controldebug;
    if (!bits) return;
    if (bits & 3) printfColor(kConsoleBrightRed, "%s", entDebugMissedBanner(id, time, server, client).c_str());
    // The line runs from white at the server's position to red at the client's.
    entDebugAddLine(server, client, 0xffffffffu, 0xffff0000u);
    Vec3 middle;
    addVec3(server, client, middle);
    // Half the sum is the midpoint, where the label sits: with x at 10 and 14 and the other
    // coordinates equal, it stands at x 12 and its distance reads 4.00.
    scaleVec3(middle, 0.5f, middle);
    char text[32];
    std::snprintf(text, sizeof text, "%d : %1.2f", int(id), double(distance3(server, client)));
    entDebugAddText(middle, text, 0);
}

void entDebugFollowText(int row, const char* text) {
    // Rows count from kFollowDebugRow, so row 3 is printed at 23. The text goes through "%s", so a
    // percent sign in it is printed as it is.
    if (g_gameVars.entdebugclient) xyprintf(kFollowDebugColumn, kFollowDebugRow + row, "%s", text ? text : "");
}

// The steps are reached by reference and take effect at once. The service tables are copies: each
// is read, changed in one member and set again, which keeps the members other code has filled in.
// Installing before those tables are first filled would therefore risk losing these hooks.
void entDebugDisplaysInstall() {
    EntDebugSteps& steps = entDebugSteps();
    steps.entDebugInfoText = &displayEntDebugInfoText;
    steps.clientStuff = &displayClientStuff;
    steps.debugButtons = &displayDebugButtons;
    steps.entDebugLines = &displayEntDebugLines;
    steps.debugPowerArea = &displayDebugPowerArea;

    EntityServices entities = svcEntities();
    entities.clearDebugFlag = &entDebugFrameFlags;
    svcSetEntities(entities);

    EntLookUiServices look = entLookUi();
    look.debugFollows = [](const Entity* e) {
        const EntNetFxDebug& d = entNetFxDebug();
        // Only the one entity chosen for the network-effects debug is followed, and then only if
        // the game variable or the debug state's own level is above zero.
        return e && e == d.entity && (g_gameVars.netfxdebug > 0 || d.level > 0);
    };
    entLookSetUi(look);

    EntPartHooks parts = entParts();
    parts.seqDebugOverlay = [](Entity* e) {
        if (e && e->seq) seqDebugPrintState(e->seq, e->seq->state);
    };
    entSetPartHooks(parts);

    EntDevServices dev = entSvcDev();
    dev.entityNetDebug = [] { return g_gameVars.netfloaters != 0; };
    entSvcSetDev(dev);

}
