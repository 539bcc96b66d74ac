// A GL call table that writes down every call before it hands it on: tests count and check what
// reaches GL, answer queries and inject errors without a context; the state cache's benchmark
// counts calls per frame.
#pragma once

#include "platform/media/glapi.h"

#include <cstdint>
#include <vector>

// The widest entry point (a three-argument ATI colour instruction) has 13.
inline constexpr int kPlatGlMaxArgs = 13;

// One call: its entry point and its arguments as numbers (pointers as their addresses).
struct PlatGlCall {
    int entry;
    int argc;
    double args[kPlatGlMaxArgs];
};

struct PlatGlRecorder {
    // Where each call goes after it is written down; a null member answers 0.
    PlatGlApi backing;
    bool keepCalls = true;  // false: only count them
    std::vector<PlatGlCall> calls;
    uint64_t total = 0;
    uint64_t perEntry[kPlatGlEntryCount] = {};

    void clear();
    // Calls of one entry point since the last clear.
    uint64_t count(int entry) const { return perEntry[entry]; }
    // The last call of that entry point, or null.
    const PlatGlCall* last(int entry) const;
};

// platGl() becomes the recording table of the recorder (the table in force before is kept and
// comes back with platGlRecordStop). One recorder at a time.
void platGlRecordStart(PlatGlRecorder* recorder);
void platGlRecordStop();
