// The script debugger's client: the map server's list of running scripts with the selected
// one's signals and variables, the window that shows them, and the console lines that pause,
// reset, signal and page a script. All script work stays on the server.
#pragma once

#include <cstdint>
#include <string>

struct Packet;

inline constexpr int kScriptTextMax = 99;  // characters kept of a name or value
// Counts past these refuse the message: a real zone runs far fewer scripts, and a count is
// read before its entries, so an absurd one would otherwise size the lists from hostile bits.
inline constexpr int kScriptDebugScriptsMax = 4096;
inline constexpr int kScriptDebugPairsMax = 8192;
inline constexpr int kScriptVarPage = 20;  // variables shown at once

struct ScriptDebugScript {
    char name[kScriptTextMax + 1];
    int type;  // 0 "MI", 1 "EN", 2 "LO", 3 "ZE", 4 "ET"
    uint32_t startTime, pauseTime;  // seconds since 2000
    int paused;
    int id;
    int varTop;  // the client's own: first variable shown
    int luaMemoryKB;
};

struct ScriptDebugPair {
    char name[kScriptTextMax + 1];
    char value[kScriptTextMax + 1];
};

// SERVER_SCRIPT_DEBUGINFO (133), positioned after the command id. The lists change only when the
// message is read whole.
void scriptDebugReceive(Packet* packet);
// "scriptdebug": the switch; on asks the server for the list, off stops it and forgets it.
void scriptDebugServerToggle(int on);
// "scriptvartop": the first variable shown of the script with that id.
void scriptDebugVarTop(int id, int top);
// Asks the server for the script's signals and variables (0: none); only while switched on.
void scriptDebugSelect(int id);
// Sends "scriptsignal" for the script with the signal's value as one quoted argument, straight
// to the map server, so a value holding "$$" or a quote runs nothing of the client's own;
// developers only.
void scriptDebugSendSignal(int id, const char* value);
// The window (2-D pass of the overlays).
void displayScriptDebugInfo();

// "%02i:%02i:%02i" of the script's running time less s, as a magnitude (see the source).
std::string scriptDebugTimeText(const ScriptDebugScript& script, uint32_t s);
// The two-letter code of a script type; "??" outside 0..4.
const char* scriptDebugTypeCode(int type);

bool scriptDebugOn();
bool scriptDebugShowVars();
int scriptDebugSelected();
int scriptDebugScriptCount();
ScriptDebugScript* scriptDebugScriptAt(int index);
int scriptDebugSignalCount();
const ScriptDebugPair* scriptDebugSignalAt(int index);
int scriptDebugVarCount();
const ScriptDebugPair* scriptDebugVarAt(int index);

// The clock the window reads once a frame (seconds since 2000); null: the server's clock.
void scriptDebugSetClock(uint32_t (*now)());
void scriptDebugResetForTests();

// Into the overlay pass, the console table and the game-command loop.
void scriptDebugInstall();
