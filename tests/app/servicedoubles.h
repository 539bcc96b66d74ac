// Test doubles for the tables the shell reaches its later parts and the subsystems above it
// through: each member notes its call in one journal, in order.
#pragma once

#include "app/keybind.h"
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
    int commandResult = 1;   // what the recording profile answers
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

// Stands in for the command table: a key profile that takes every command it is offered and
// notes it with the access level it runs at. Start-up's own game profile goes above it.
inline KeyBindProfile& recordingProfile() {
    static KeyBindProfile profile;
    return profile;
}

// The default key bindings load from no data: the load is noted and gives an empty set.
inline bool noteDefaultsLoad(const char* folder, const char* binFile, KeyProfileSet*) {
    note(std::string("keybind defaults ") + folder + " " + binFile);
    return true;
}

// The tables start-up and the boxes use, filled with members that note their calls; the key
// bindings hold only the recording profile.
inline void installDoubles() {
    svcResetAll();
    doubles() = Doubles();
    keybindResetForTests();
    keybindSetDefaultsLoader(&noteDefaultsLoad);
    KeyBindProfile& recorder = recordingProfile();
    recorder = KeyBindProfile{};
    recorder.name = "Recorder";
    recorder.handler = [](const char* line, int, int) {
        note(std::string("command ") + line + " at level " + std::to_string(g_startupAccessLevel));
        return doubles().commandResult;
    };
    keybind_pushProfile(&recorder);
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
        .startLauncherPipe = [] { note("startLauncherPipe"); },
        .mainLoop = [](int) { note("mainLoop"); },
    });
}

}  // namespace apptest
