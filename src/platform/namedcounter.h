// Cross-process counters known by name: a 64-bit count in a file of the user's runtime folder
// (the folder of the named mutexes), read and changed under that file's lock, so that every
// process on the machine sees one value that outlives them all.
#pragma once

#include <cstdint>

struct NamedCounter;

// Opens the counter of this name, making it with the initial count when it does not exist;
// null when the name is too long or the folder or file cannot be made.
NamedCounter* namedCounterOpen(const char* name, int64_t initial);
// The count; -1 on a system failure.
int64_t namedCounterRead(NamedCounter* counter);
// The count read without the file's lock (from a shared mapping of the file, no system call):
// exact for a caller that excludes every writer by a lock of its own, and without one enough
// to tell whether the count moved since an earlier look; -1 on a system failure.
int64_t namedCounterPeek(NamedCounter* counter);
// Adds delta and answers the new count; -1 on a system failure.
int64_t namedCounterAdd(NamedCounter* counter, int64_t delta);
void namedCounterClose(NamedCounter* counter);
