// Def renaming and pruning: a map file's "grp" names that collide with defs already loaded get
// fresh names, used for every mention in the same file; editor copies ('&') nothing refers to
// are removed.
#pragma once

#include <cstddef>

#include "core/stashtable.h"

inline constexpr int kRenameTableSlots = 5000;
inline constexpr int kRenameFolderSize = 1000;

struct RenameContext {
    char** newNames;      // EArray of owned copies
    StashTable oldToNew;  // old name (any case) -> index in newNames + 1
    char folder[kRenameFolderSize];
};

RenameContext* renameContextCreate(const char* filePath);
void renameContextFree(RenameContext* context);
// The name to use for a def the file names; out holds at least kGroupStringSize * 2 bytes.
const char* groupRenameName(const char* name, RenameContext* context, char* out, size_t size);
// Removes editor copies nothing refers to, pass after pass; the number removed.
int groupPruneDefs(bool includeLibraryDefs);
