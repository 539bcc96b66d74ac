// In-place sorts: qsortG for records of any size, qsortContext for word arrays whose
// comparison needs a direction.
#pragma once

#include <cstddef>

using SortCompareFunc = int (*)(const void* a, const void* b);

// Ascending by compare; equal elements end in no particular order. Stays fast on arrays with
// many equal keys (three-way partitioning).
void qsortG(void* base, size_t count, size_t elementSize, SortCompareFunc compare);

inline constexpr int kSortDescending = 1;

struct SortContext {
    SortCompareFunc compare;   // called with pointers to two elements of the array
    int direction;             // kSortDescending negates every comparison; anything else ascends
};

// Sorts count pointer-sized elements (the slots of a growable pointer array) in place.
void qsortContext(int count, const SortContext* context, void** array);
