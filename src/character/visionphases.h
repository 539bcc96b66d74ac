// The vision phase names the persistent-NPC definitions refer to, and the exclusive ones.
#pragma once

struct ParseTableRow;

inline constexpr int kVisionPhaseMax = 32;  // the ordinary phases fit one 32-bit mask

struct VisionPhaseNames {
    const char** ppchNames;  // one "VisionPhaseName" line each
};

extern const ParseTableRow ParseVisionPhaseNames[];
extern VisionPhaseNames g_VisionPhaseNames;           // "defs/visionPhases.def"
extern VisionPhaseNames g_VisionPhaseNamesExclusive;  // "defs/visionPhasesExclusive.def"

// Reports a list of more than 32 ordinary phases against its file; every name stays.
bool visionphases_Check(const VisionPhaseNames* names);
// Both lists through their caches and shared blocks, then the check of the ordinary list.
bool load_VisionPhaseNames();
