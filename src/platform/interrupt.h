// Interrupts from the terminal or the system (Ctrl-C, a closed terminal, a request to end):
// the program gets to run its own handlers first, in ordinary thread context, and the
// interrupt then takes its usual course.
#pragma once

inline constexpr int kInterruptHandlersMax = 8;

using InterruptHandler = void (*)();

// Adds a handler for SIGINT, SIGHUP and SIGTERM (a signal the process ignores stays ignored).
// When one arrives, the handlers run on a thread of their own, the last added first; then the
// signal's earlier disposition is put back and the signal raised again, which normally ends
// the process. A second interrupt while the handlers run takes that course at once, so a
// handler that hangs never traps the process. False when the handler table is full or the
// signals could not be taken.
bool interruptAddHandler(InterruptHandler handler);
