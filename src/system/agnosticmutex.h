// Cross-process mutexes that one thread takes and another may release, and the count of game
// clients running on the machine (each client holds a mutex named after its process id).
#pragma once

#include "platform/namedmutex.h"

#include <cstddef>
#include <cstdint>

struct ThreadAgnosticMutex;

inline constexpr std::size_t kAgnosticMutexNameMax = 259;   // longer names are cut
inline constexpr char kClientCountMutexPrefix[] = "Global\\VTRCountMutex";

// The name a mutex is known by: cut to 259 characters, with every lower-case ASCII letter from
// the first backslash on (in the whole name when it has none) made upper case, so a "Global\"
// prefix keeps its case and the rest is case-blind. out has room for kAgnosticMutexNameMax + 1.
void agnosticMutexName(const char* name, char* out);

// Waits until the caller holds the named mutex; any thread may release it. Null (reported)
// when the system cannot make the mutex. The caller keeps name alive until the release.
ThreadAgnosticMutex* acquireThreadAgnosticMutex(const char* name);
// Releases the mutex and frees the record; null does nothing.
void releaseThreadAgnosticMutex(ThreadAgnosticMutex* mutex);

// Makes and holds the running-client mutex of a process id (-1: this process). Null when it
// exists already or cannot be made. A client keeps its own for its whole run.
NamedMutex* clientCountMutexOpen(int processId);
// Releases and removes a mutex made by clientCountMutexOpen.
void clientCountMutexClose(NamedMutex* mutex);
// The clients running now, the calling one included when it holds its mutex; 0 when the
// processes cannot be listed or the lock folder cannot be used (said once). Only a mutex seen
// held counts; one that cannot be checked does not. The marks that ended clients left are
// removed on the way.
int clientCountRunning();
