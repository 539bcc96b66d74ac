// The game command list (the game table, then the control and control-debug tables), its
// start-up, the handlers of the command ids, and the commands of the bindings, listings,
// profiler, fonts, Steam and "quit" that this module runs itself.
#pragma once

#include "textparser/cmdoldparse.h"

inline constexpr int kGameCmdRows = 914;
inline constexpr int kGameCmdMaxId = 583;  // ids above only set their variables
inline constexpr int kCmdIdBind = 47;
inline constexpr const char* kScenePath = "scene.txt";

// The rows, ended by a row without name.
extern Cmd g_gameCmdTable[kGameCmdRows + 1];

// Game, control and control-debug tables, searched in that order, without handlers.
CmdList* cmdGameList();
// The movement tables, which their owner installs before cmdGameInit; firstPerson is the
// variable the "third" and "first" commands share.
void cmdGameSetControlTables(Cmd* control, Cmd* controlDebug, int* firstPerson);
Cmd* cmdControlTable();
Cmd* cmdControlDebugTable();
int* cmdFirstPersonFlag();

// Prepares the tables, flags the rows whose arguments only feed their handler, pushes the
// game's key profile and stores the defaults. Once at start-up and again by "stateinit".
void cmdGameInit();
// Every row of the list with a parameter bound to a shared argument variable requires its
// arguments: a bare name is a usage error, not a value query.
void cmdSetArgsRequired();

// The work of one command id after its arguments were stored. The Parts that own a command
// install its handler; ids without one only set their variables.
using CmdGameIdHandler = void (*)(Cmd* row, CmdContext* context);
void cmdGameSetHandler(int id, CmdGameIdHandler handler);
CmdGameIdHandler cmdGameHandler(int id);
// The stored argument of a row's slot i, from whichever variable the row binds it to; 0 or ""
// when the slot is of another type or binds none.
int cmdArgInt(const Cmd* row, int i);
float cmdArgFloat(const Cmd* row, int i);
const char* cmdArgText(const Cmd* row, int i);

// Hands the window's key events and the frame's released keys to the key bindings, its
// commands to cmdParse, the frame's console step to the console and the lights' start, frame
// and release to the lights, keeping the rest of the shell's services as they are. Start-up
// installs them right after cmdGameInit.
void cmdGameInstallShellServices();

// The scene file the world loads (no command sets it).
const char* cmdSceneFile();

// The game list and its handlers back to a fresh process (tests).
void cmdGameResetForTests();
