// Starting threads: every thread of the program starts through createThreadNamed, which
// prepares it for crash reports, records it for crash dumps and names it after its starter.
#pragma once

#include "platform/thread.h"

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kThreadNameMax = 127;   // "<source file>(<line>)", cut beyond

// Starts fn(arg) on a new thread with the default stack size, named "%s(%d)" after the source
// file and line. The thread runs under the crash handler and is registered for crash dumps
// (crashRegisterThread) before this returns; *threadIdOut (may be null) gets its id. Null when
// the thread cannot be started: nothing is registered or named then. The caller gives the
// handle back with threadClose (or threadJoin first to wait for the end).
ThreadHandle createThreadNamed(ThreadBody fn, void* arg, uint32_t* threadIdOut, const char* file, int line);

// The full name of a running thread started through createThreadNamed; false (buf empty) for
// any other id.
bool threadGetName(uint32_t threadId, char* buf, std::size_t size);
