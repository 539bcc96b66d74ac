// Auto-reset events: one waiter is released by each signal, and the signal is then used up.
#pragma once

#include <cstdint>

struct Event;

inline constexpr int kEventWaitForever = -1;

Event* eventCreate();   // not signalled
void eventDestroy(Event* event);
// Signals the event: releases one waiter, or the next thread to wait when none waits now.
void eventSignal(Event* event);
void eventReset(Event* event);
// Waits until the event is signalled, using up the signal; false when timeoutMs (or
// kEventWaitForever) passed first.
bool eventWait(Event* event, int timeoutMs);
