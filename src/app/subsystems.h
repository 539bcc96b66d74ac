// The subsystems above the shell install their services into it at start-up. Each registers
// its install function from a static registrar in its own library; the program links those
// libraries whole, so the registrars run before main without the shell naming them.
#pragma once

using SubsystemInstallFn = void (*)();

// Called by static initialisers only. Lower order numbers install first (the subsystem's own
// number does: a higher subsystem may replace what a lower one installed).
void appRegisterSubsystem(const char* name, int order, SubsystemInstallFn install);
// Runs every registered install function once, in order; start-up calls it before its stages.
void appInstallSubsystems();
// Every install the program makes before its start-up runs: the desktop's dialogs, the shell's
// own services (frame loop, demos, launcher pipe, server debug lines, default key profiles,
// error handlers, the parser's hooks, the command tables' services) and appInstallSubsystems.
// The program's entry and its wiring test run this one sequence; running it again changes
// nothing. Main thread.
void appInstallProgram();
// The names registered, in install order, for the start-up line and the tests.
int appSubsystemCount();
const char* appSubsystemName(int index);
