// Threads of the operating system: starting, joining and naming them, and sleeping.
#pragma once

#include <cstddef>
#include <cstdint>

// A started thread. It stays valid until threadClose, whether or not the thread still runs.
struct ThreadObject;
using ThreadHandle = ThreadObject*;
using ThreadBody = void (*)(void* arg);

// Starts body(arg) on a new thread with the default stack size; null when the system refuses.
// *idOut (may be null) gets the new thread's id (threadCurrentId inside it) before this returns.
ThreadHandle threadStart(ThreadBody body, void* arg, uint32_t* idOut);
// Waits until the thread has ended and its resources are gone. Not from the thread itself.
void threadJoin(ThreadHandle thread);
// True once the thread's body has returned.
bool threadHasEnded(ThreadHandle thread);
// Gives the handle back; a thread that still runs goes on and cleans up after itself.
void threadClose(ThreadHandle thread);

// Processor time the thread has used, in nanoseconds; null asks for the calling thread. -1
// when the system cannot tell (or the thread has been joined).
int64_t threadCpuNanoseconds(ThreadHandle thread);

// The kernel keeps 15 characters of a thread's name; a longer name is cut to its first 15.
inline constexpr std::size_t kThreadSystemNameMax = 15;
void threadSetSystemName(const char* name);   // names the calling thread
// The calling thread's name as the kernel shows it ("" when it cannot be read).
void threadGetSystemName(char* buf, std::size_t size);

// Sleeps at least ms milliseconds (on the monotonic clock, whatever signals arrive).
void threadSleepMs(uint32_t ms);
