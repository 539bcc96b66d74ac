// Test doubles for the tables the shell reaches its later parts and the subsystems above it
// through: each member notes its call in one journal, in order.
#pragma once

#include "app/appservices.h"
#include "app/startup.h"
#include "file/regreader.h"
#include "system/registry.h"

#include <string>
#include <vector>

namespace apptest {

struct Doubles {
    std::vector<std::string> calls;
    bool onRenderThread = false;
    int commandResult = 1;              // what runCommand answers
    int verifyResult = kVerifyPassed;
    bool steamStarts = false;
    int costumeDiffResult = 7;
    std::vector<std::pair<int, void*>> posted;   // what the render thread handed over
    bool mainLoopInstalled = false;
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

// Every table filled with members that note their calls.
inline void installDoubles() {
    doubles() = Doubles();
    appSetRenderThreadServices({
        [] { note("renderThread.start at " + storedStep()); },
        [] { return doubles().onRenderThread; },
        [](int type, void* record) { doubles().posted.push_back({type, record}); },
    });
    appSetAnimationServices({[] { note("loadStateBits"); }});
    appSetCostumeServices({[](const char* value) {
        note(std::string("buildDiff ") + value);
        return doubles().costumeDiffResult;
    }});
    appSetHudServices({[] { note("loadMapDefs"); }});
    appSetConnectionServices({nullptr, [] { note("resumeInfoLoad"); }});
    ShellPartServices shell{};
    shell.registerWindowClass = [] { note("registerWindowClass"); };
    shell.createWindow = [] { note("createWindow"); };
    shell.clearInput = [] { note("clearInput"); };
    shell.runCommand = [](const char* line) {
        note(std::string("runCommand ") + line + " at level " + std::to_string(g_startupAccessLevel));
        return doubles().commandResult;
    };
    shell.verifyInstalledFiles = [](bool requested) {
        note(std::string("verify ") + (requested ? "requested" : "quick"));
        return doubles().verifyResult;
    };
    shell.startLauncherPipe = [] { note("startLauncherPipe"); };
    shell.startSteam = [] {
        note("startSteam");
        return doubles().steamStarts;
    };
    shell.startHardwareLights = [] { note("startHardwareLights"); };
    appSetShellPartServices(shell);
}

}  // namespace apptest
