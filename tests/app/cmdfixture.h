// The command layer as a fresh process has it: the game command list set up, the game's key
// profile on the stack, key events routed to the bindings, and doubles that record what the
// commands tell the chat window, the console and the map server.
#pragma once

#include "app/cmdgame.h"
#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/console.h"
#include "app/input.h"
#include "app/keybind.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/startup.h"
#include "file/conprint.h"
#include "support/settingsfolder.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace cmdtest {

struct Recorded {
    std::vector<std::string> chat;      // "type:text"
    std::vector<std::string> console;   // conPrintf lines
    std::vector<std::string> toServer;  // lines forwarded to the map server
    std::vector<std::string> commands;  // what the recording profile was offered
    std::vector<int> thirdSent;
    bool mapLinkConnected = false;
    bool playerExists = false;
    int playerLevel = 0;
    KeyBindStore store{};
    bool haveStore = false;
};
inline Recorded& rec() {
    static Recorded r;
    return r;
}

inline bool contains(const std::vector<std::string>& list, const std::string& piece) {
    for (const std::string& s : list)
        if (s.find(piece) != std::string::npos) return true;
    return false;
}

// A profile above the game's that takes every command offered and records it.
inline KeyBindProfile& recordingProfile() {
    static KeyBindProfile profile;
    return profile;
}
inline int recordCommand(const char* line, int, int) {
    rec().commands.emplace_back(line);
    return 1;
}

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        rec() = Recorded{};
        svcResetAll();
        keybindResetForTests();
        cmdGameResetForTests();
        devAccessResetForTests();
        conResetForTests();
        cmdServerNamesClear();
        cmdCompletionSetPosition(0);
        startupResetSwitches();
        inpClear();
        installDoubles();
        cmdGameInit();
        cmdGameInstallShellServices();
        conSetLinePrinter([](const char* line) { rec().console.emplace_back(line); });
        cmdSetPlayerFolder(playerFolder_.path().c_str());
    }
    void TearDown() override {
        cmdSetPlayerFolder(nullptr);
        conSetLinePrinter(nullptr);
        inpClear();
        keybindClearProfile(&recordingProfile());
        recordingProfile() = KeyBindProfile{};
        keybindResetForTests();
        cmdGameResetForTests();
        conResetForTests();
        // The frame loop's settings the commands set.
        mainLoopReset();
        svcResetAll();
    }

    static void installDoubles() {
        svcSetUi({.gameViewActive = [] { return true; }});
        svcSetChat({.systemMessage = [](const char* text, int type) {
            rec().chat.push_back(std::to_string(type) + ":" + text);
        }});
        svcSetConnections({
            .mapLinkConnected = [] { return rec().mapLinkConnected; },
            .sendCmdString = [](const char* line) { rec().toServer.emplace_back(line); },
            .sendThird = [](int v) { rec().thirdSent.push_back(v); },
        });
        svcSetEntities({
            .playerExists = [] { return rec().playerExists; },
            .playerAccessLevel = [] { return rec().playerLevel; },
            .playerKeyBinds = []() -> KeyBindStore* { return rec().haveStore ? &rec().store : nullptr; },
        });
    }

    // Pushes the recording profile, bound keys and all, on top of the game's.
    static void recordCommands(int flags = 0) {
        KeyBindProfile& p = recordingProfile();
        p.flags = flags;
        p.handler = &recordCommand;
        p.name = "Recorder";
        keybind_pushProfile(&p);
    }

    static void press(int code) { inpKeyEvent(code, kInpKeyDown, 0, 0, 0); }
    static void release(int code) { inpKeyEvent(code, 0, 0, 0, 0); }

    static const char* bound(int code, int variant, KeyBindProfile* profile = nullptr) {
        KeyBindProfile* p = profile ? profile : keybindTopProfile();
        return p->keys[code].command[variant];
    }

    vtrtest::ScopedSettingsFolder settings_;
    vtrtest::TempDir playerFolder_;  // where keybinds.txt and the player's files go
};

}  // namespace cmdtest
