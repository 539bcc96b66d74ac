// What the sound system needs of the subsystems above it, installed by the program at start-up.
// Every member has a plain default, so sound works (silently placed) before anything installs.
#pragma once

struct SoundDefs;
struct SoundGroupView;

struct SoundHost {
    // The controlled entity's velocity, feet per second; false (zeros) without one.
    bool (*listenerVelocity)(float out[3]) = nullptr;
    // Whether a sound at position can be heard at the listener (visibility trays).
    bool (*canHear)(const float listener[3], const float position[3]) = nullptr;
    // The loading screen's fade factor 0..1 for music or for the other classes.
    float (*loadScreenFade)(bool isMusic) = nullptr;
    // This frame's time step in thirtieths of a second.
    float (*frameTimeStep)() = nullptr;
    // Whether staged data is still being downloaded (unknown names are then expected).
    bool (*stagedDataMissing)() = nullptr;
    // Reads the instance groups' definitions into out (empty on entry); false when none could be
    // read. Without a reader there are no groups.
    bool (*loadGroupDefs)(SoundDefs* out) = nullptr;
    // Frees what loadGroupDefs read; installed with it.
    void (*freeGroupDefs)(SoundDefs* defs) = nullptr;
    // Whether the game window is in the foreground (sound fades out while it is not). Asked on
    // the main thread at each listener hand-off.
    bool (*hasFocus)() = nullptr;
    // The ambient walk over the world: a counter that changes whenever a world is loaded, the
    // root trackers, one tracker's sound view (false: none) and its children with their entry
    // flags (opened as needed), and the time of day in hours.
    int (*worldLoadCounter)() = nullptr;
    void (*worldRoots)(void (*visit)(const void* tracker, void* context), void* context) = nullptr;
    bool (*groupView)(const void* tracker, SoundGroupView* out) = nullptr;
    void (*groupChildren)(const void* tracker, void (*visit)(const void* child, int entryFlags, void* context),
                          void* context) = nullptr;
    float (*timeOfDay)() = nullptr;
    // Shows the errors of a sound script file in an error box.
    void (*scriptErrors)(const char* title, const char* text) = nullptr;
    // Debug text at a character cell (the ambient lists).
    void (*debugText)(int column, int row, const char* text) = nullptr;
};

// The installed table with every unset member filled by its default.
const SoundHost& sndHost();
void sndSetHost(const SoundHost& host);
