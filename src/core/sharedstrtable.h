// String tables placed in the shared heap, and the shared string table: one copy of every name
// that the clients' shared data uses, found by all of them at the same address.
#pragma once

#include <cstddef>

struct StringTable;

inline constexpr char kSharedStringTableName[] = "sharedStringTable";

// A read-only packed copy of an indexed table in the shared heap's block of that name. A block
// made earlier by another client is taken when it holds as many texts and bytes as the source,
// else it is let go. Null when that fails or the shared heap is unavailable.
StringTable* strTableCopyToShared(const StringTable* source, const char* name);
// The table in the shared block of that name made by strTableCopyToShared; null when none.
StringTable* strTableAcquireShared(const char* name);

// Attaches to the shared string table, or makes it sized for expectedCount names.
void sharedStringTableInit(int expectedCount);
// The shared copy of text (names compare without regard to case): found, or copied into the
// shared heap. Null before sharedStringTableInit succeeded. It takes no lock: callers hold the
// shared heap's lock while they load shared data.
const char* sharedStringAdd(const char* text);
