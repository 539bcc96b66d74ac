// The steps of the custom critter creation screens, in the order the creation navigation bar
// shows them. Built once; lives for the program's life. Main thread only.
#pragma once

struct CritterStepList;

using CritterStepFn = void (*)();

struct CritterStep {
    int menu;                  // the shell menu the step shows
    const char* titleKey[3];   // by UI skin; null falls back to skin 0's key
    int reserved0;
    CritterStepFn callbacks[4];  // the step's screen's
    int position;              // filled when the list is built
    int reserved1;
    CritterStepList* list;     // filled when the list is built
};

struct CritterStepList {
    CritterStep** steps;  // EArray
    int flags;            // 1 once created
    // Bumped by whoever starts a critter edit: the costume screen compares it with the one it
    // remembers to tell a new edit from a return to the same one.
    int editId;
};

inline constexpr int kCritterStepCount = 6;

// The list, built on the first call; later calls answer the same list.
CritterStepList* critterStepsGet();
// A new critter edit begins; the list's edit identifier after the bump.
int critterEditBegin();
// A step's title for a UI skin (an empty entry falls back to skin 0's).
const char* critterStepTitle(const CritterStep* step, int skin);
