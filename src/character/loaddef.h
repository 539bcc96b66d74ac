// The start-up load of every character definition set, in its fixed order, and the check that
// the sets a character cannot do without were filled.
#pragma once

// Steps owned by other modules and by subsystems above this one; each does nothing until its
// owner installs it. Owners change their own members only: take the table, set, put it back.
// (The badge sets load through the entity's movement table, which the movement code fills.)
struct LoadDefHooks {
    // With the developers' attribute folder (null while the developer data root is unset).
    void (*popHelpLoad)(const char* attributeFallbackFolder) = nullptr;
    void (*baseDataLoad)() = nullptr;       // the base definitions
    void (*recipesLoad)() = nullptr;        // the base detail recipes
    void (*textLinksLoad)() = nullptr;
    void (*arenaMapsLoad)() = nullptr;
};
void loaddef_SetHooks(const LoadDefHooks& hooks);
const LoadDefHooks& loaddef_Hooks();

inline constexpr int kBadgeIdLimit = 4096;
inline constexpr int kSupergroupBadgeIdLimit = 1050;

// Runs the whole sequence once, each step on its own progress line. A set that fails to load
// stays empty and the sequence goes on.
void load_def();

// After load_def: the name of the first of the powers, the hero classes and the hero origins that
// is empty, or null when all three hold something. Without it every character from the server
// would be refused much later, far from the cause.
const char* loaddef_MissingSet();
// The bin files that set is read from, quoted and joined for a message; null when none is empty.
const char* loaddef_MissingSetBins();
// Whether the data folders hold any character definitions at all ("defs/" or its caches): a
// start without game data must still come up, so only a start with definitions is stopped.
bool loaddef_HaveDefinitions();
