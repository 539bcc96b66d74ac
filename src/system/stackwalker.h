// Call stacks as text, for crash reports and diagnostics.
#pragma once

#include "platform/crashsignal.h"

#include <cstddef>

inline constexpr std::size_t kStackWalkerBufferSize = 10240;

// Makes the walker ready; true once it is. The dumps below call it on first use.
bool stackWalkerInit();
// Writes the call stack into buffer (at most size bytes, always terminated), one frame a line:
// the crashing thread's from its faulting frame on when context comes from the crash handler,
// else the calling thread's. Safe inside the crash handler.
void stackWalkerDumpToBuffer(char* buffer, std::size_t size, const CrashSignalInfo* context);
// Prints the calling thread's call stack on the console.
void stackWalkerDump();
void stackWalkerShutdown();
