// Cross-process mutexes known by name: a lock on a file of the user's runtime folder, held
// through an open file description, so that whichever thread has the handle may release it and
// the system releases it when the holding process dies.
#pragma once

#include <cstddef>

struct NamedMutex;

// Names are any text of at most this many bytes, compared exactly; they never become paths.
inline constexpr std::size_t kNamedMutexNameMax = 259;

// Opens the mutex of this name (making it when it does not exist) without taking it; null when
// the name is too long or the lock folder or file cannot be made.
NamedMutex* namedMutexOpen(const char* name);
// Waits without a time limit until this handle holds the mutex; false on a system failure.
// A mutex whose holder died is simply free. Handles of one process exclude each other too.
bool namedMutexLock(NamedMutex* mutex);
// Takes the mutex only when nobody holds it now; false when it is held (by another handle of
// this process too) or on a system failure.
bool namedMutexTryLock(NamedMutex* mutex);
// Any thread may release a held mutex.
void namedMutexUnlock(NamedMutex* mutex);
// Releases the mutex when this handle holds it and frees the handle.
void namedMutexClose(NamedMutex* mutex);

// Mutexes that exist only while someone holds them (marks of running processes).
// Makes and takes the mutex. Null when it is held already (*held set) or on a failure (*held
// cleared). The handle is given back with namedMutexDestroy.
NamedMutex* namedMutexCreateHeld(const char* name, bool* held);
// Releases the mutex, removes it and frees the handle.
void namedMutexDestroy(NamedMutex* mutex);
// Whether the mutex is held now, making nothing: 1 held, 0 not held (what a holder that died
// left behind is removed), -1 when the system cannot tell.
int namedMutexProbe(const char* name);

// Removes every mark whose name begins with prefix (of at most kSafeNameKeep bytes) and that
// nobody holds: what holders that died, or ended without namedMutexDestroy, left behind.
// Answers how many were removed.
int namedMutexRemoveUnheld(const char* prefix);

// The folder of the lock files: $XDG_RUNTIME_DIR/vtr, or /tmp/vtr-<uid> when that is unset;
// made when missing (mode 0700). Empty when it cannot be made or is not the user's own.
const char* namedMutexFolder(char* buf, std::size_t size);
