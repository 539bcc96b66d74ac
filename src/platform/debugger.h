// Whether a debugger is attached to the process.
#pragma once

// True while a tracer (a debugger) is attached. Safe to call inside a signal handler.
bool debuggerAttached();
