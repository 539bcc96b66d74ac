// What the entity and character subsystems reach in the subsystems above them, one table per
// neighbour. Each owner installs its table once at start-up (main thread); a member it leaves
// null, and every member before anything is installed, does nothing and answers the neutral
// value given with it. Installing copies the table.
#pragma once

// Geometry and animation: the sequencer's state-bit names.
struct EntAnimationServices {
    // Calls fn with every state bit of the sequencer tables in table order: its name and its
    // number. Neutral: no bits.
    void (*forEachStateBit)(void (*fn)(const char* name, int number, void* context),
                            void* context) = nullptr;
    // The state-bit number of a name, compared without regard to case; what the sequencer
    // gives for a name it does not know is its own answer. Neutral: nothing installed, and
    // callers that need a number then add none.
    int (*stateBitFromName)(const char* name) = nullptr;
};

void entSvcSetAnimation(const EntAnimationServices& table);
const EntAnimationServices& entSvcAnimation();
