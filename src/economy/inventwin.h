// The invention window (56): the level choice while starting, then the ten concept slots with
// their harden and unslot buttons, the attribute bars of the invented enhancement, the cost
// dots, and finalize and cancel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Character;
struct Invention;
struct PowerVar;

inline constexpr int kInventLevelEntries = 50;
inline constexpr float kInventSlotStep = 41;
inline constexpr float kInventBarTop = 5, kInventBarBottom = -5;

// Level entry j (0..49) for a character of that level counted from 0.
std::string inventLevelEntry(int j, int characterLevel);
// The slot number picture: "tray_ring_number_%d.tga" of (index + 1) mod 10.
std::string inventSlotNumberArt(int index);
// The position (0..9) each slot record is drawn at; -1 for one not drawn.
std::vector<int> inventSlotPositions(const Invention* invention);
// The hardened and total values of a target (the bars' ends).
void inventTargetValues(const Invention* invention, const PowerVar* target, float* hardened,
                        float* total);
// The height in a bar area of that height of a value on the fixed -5..5 scale (0 at the bottom).
float inventBarHeight(float value, float areaHeight);
// The dot of a slot cost: its type's colour, grey for a merely slotted concept.
uint32_t inventCostDotColour(int rewardItemType, bool slottedOnly);
// The angle in degrees of dot i.
float inventCostDotAngle(int i);
// The cost dots in order: hardened slots' costs first, then slotted ones, at most ten.
struct InventCostDot {
    int type;
    bool slottedOnly;
};
std::vector<InventCostDot> inventCostDots(const Invention* invention);
// A drop of the dragged concept on slot index: sent while editable onto an empty slot.
bool inventDropConcept(Character* c, int slot);

int inventWindow();
void inventWindowResetForTests();
