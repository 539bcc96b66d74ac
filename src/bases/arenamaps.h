// The arena maps: "defs/generic/arenamaps.def" (cached as "arenamaps.bin"), loaded once at
// start-up, and the pick of an event's map by index or at random among those that suit its
// group size.
#pragma once

struct ArenaEvent;

struct ArenaMap {
    const char* MapName;         // what an event's mapName receives
    const char* MapDisplayName;  // message key or text
    int MinPlayers;
    int MaxPlayers;
};

// The list the file fills, and its table (the cache is written and read with it).
struct ArenaMapList {
    ArenaMap** maps;
};
struct ParseTableRow;
extern const ParseTableRow ParseArenaMapList[];

inline constexpr const char kArenaMapsFile[] = "defs/generic/arenamaps.def";
inline constexpr const char kArenaMapsBin[] = "arenamaps.bin";

// Nothing when the list is loaded; else loads it, and reports "Error loading mapnames\n" when
// it is still empty.
void arenaLoadMaps();
// The loaded maps in file order (an EArray; null until loaded).
ArenaMap** arenaMaps();
// Reads the maps from definition text instead of the file (tests and tools).
bool arenaMapsReadText(const char* text);
// The event's mapName from its mapIndex, or picked at random; nothing without maps.
void arenaPickMap(ArenaEvent* event);
// Frees the list (tests).
void arenaMapsResetForTests();
