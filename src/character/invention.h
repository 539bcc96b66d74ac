// Inventions: an enhancement of the enhancement inventory crafted by slotting concepts into up
// to ten invention slots, hardening them, and finalising or cancelling. The character holds at
// most one invention in progress. The client asks the server for each step through the client
// input packet and shows what the server sends back.
#pragma once

#include <cstdint>

struct Character;
struct ConceptItem;
struct Entity;
struct Packet;
struct PowerVar;

inline constexpr int kInventionSlots = 10;
inline constexpr int kInventionPoolChunk = 4;
inline constexpr int kWindowInvent = 56;

enum InventionState : int {
    kInventionState_None = 0,
    kInventionState_Starting = 1,
    kInventionState_Invent = 2,
    kInventionState_Updating = 3,
    kInventionState_Finalizing = 4,
    kInventionState_Finished = 5,
    kInventionState_Count = 6,
};

enum InventionSlotState : int {
    kInventionSlot_Empty = 0,
    kInventionSlot_Slotted = 1,
    kInventionSlot_HardenSuccess = 2,
    kInventionSlot_HardenFailure = 3,
    kInventionSlot_Count = 4,
};

struct InventionSlot {
    int32_t state;
    ConceptItem** ppConcepts;  // EArray, owned
};

struct Invention {
    int32_t state;
    int32_t inventorySlot;  // the enhancement inventory slot being invented; -1 at creation
    const void* recipe;     // the recipe in use; its first word is its id
    InventionSlot slots[kInventionSlots];
};

// From the pool "Invention", inventory slot -1, state 0.
Invention* invention_Create();
// Frees the ten concept lists and returns the record. Null: nothing.
void invention_Destroy(Invention* invention);
// State 0 and empty slots (the concept lists freed).
void invention_Init(Invention* invention);

const char* invention_StateName(int state);      // "<invalid inventionstate>" out of range
const char* invention_SlotStateName(int state);  // "<invalid slotstate>" out of range
bool invention_StateValid(int state);
bool invention_SlotStateValid(int state);

// The character's invention is starting or updating; else the given one names an inventory
// slot that holds an enhancement.
bool invention_HasTarget(const Character* c, const Invention* invention);
// The character's invention is in states 1..4 and has a target.
bool invention_Active(const Character* c);
bool invention_IsInventing(const Invention* invention);  // state 2 or 3
bool invention_Editable(const Character* c);             // active, state 1 or 2

// The requests: each only while editable; all but a cancel in state 1 go to the server and put
// the invention in state 3 (a cancel in state 4). A concept needs slot 0..9 and an index inside
// the concept inventory. A cancel while starting destroys the invention here and sends nothing.
void invention_SlotConcept(Character* c, int conceptIndex, int slot);
void invention_HardenSlot(Character* c, int slot);
void invention_UnslotSlot(Character* c, int slot);
void invention_Cancel(Character* c);

// The range the variable will take: the hardened slots' values clamped to its Min..Max, and
// that plus the slotted ones' values clamped again. Both 0 without invention or variable.
void invention_VarRange(const Invention* invention, const PowerVar* var, float* lower,
                        float* upper);

// The server's invention update: one packed flag; set while the player's invention is
// starting, the invent window opens.
void ReceiveInventionUpdate(Packet* packet, Entity* e);
// The invention's wire form: its state (nothing more for 0), the recipe id while active, the
// inventory slot, the enhancement's vars and components there, and the ten slots.
void invention_Send(Packet* packet, const Character* c);

float floatDifference(float a, float b);

// Installs the update reader into the entity update and the invention members of the
// developers' commands.
void invention_Install();
