// Test doubles for the tables the shell reaches its later parts and the subsystems above it
// through: each member notes its call in one journal, in order.
#pragma once

#include "app/services.h"
#include "app/startup.h"
#include "file/regreader.h"
#include "system/registry.h"

#include <string>
#include <vector>

namespace apptest {

struct Doubles {
    std::vector<std::string> calls;
    bool onRenderThread = false;
    int commandResult = 1;   // what runCommand answers
    int costumeDiffResult = 7;
    std::vector<std::pair<int, void*>> posted;   // what the render thread handed over
};

inline Doubles& doubles() {
    static Doubles d;
    return d;
}

inline void note(const std::string& call) { doubles().calls.push_back(call); }

// The stored progress step, read the way the next start reads it.
inline std::string storedStep() {
    RegReader* reader = createRegReader();
    regReaderOpen(reader, regGetAppKeyPath());
    char text[256] = "";
    regReaderGetString(reader, "GameProgress", text, sizeof text);
    regReaderClose(reader);
    return text;
}

// The tables start-up and the boxes use, filled with members that note their calls.
inline void installDoubles() {
    svcResetAll();
    doubles() = Doubles();
    svcSetRenderQueue({
        .onRenderThread = [] { return doubles().onRenderThread; },
        .start = [] { note("renderThread.start at " + storedStep()); },
        .postToMainThread = [](int type, void* record) { doubles().posted.push_back({type, record}); },
    });
    svcSetAnimation({[] { note("loadStateBits"); }});
    svcSetCostumes({[](const char* value) {
        note(std::string("buildDiff ") + value);
        return doubles().costumeDiffResult;
    }});
    svcSetHud({[] { note("loadMapDefs"); }});
    svcSetConnections({.resumeInfoLoad = [] { note("resumeInfoLoad"); }});
    svcSetShell({
        .runCommand =
            [](const char* line, int, int) {
                note(std::string("runCommand ") + line + " at level " + std::to_string(g_startupAccessLevel));
                return doubles().commandResult;
            },
        .startLights = [] { note("startLights"); },
        .startLauncherPipe = [] { note("startLauncherPipe"); },
        .mainLoop = [](int) { note("mainLoop"); },
    });
}

}  // namespace apptest
