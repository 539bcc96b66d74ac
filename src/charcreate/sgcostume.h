// The supergroup costume: the screen where each colour of each part keeps its own value or
// follows one of the supergroup's two colours, the same colour panel inside the tailor, the
// hide-emblem box, the weapon stance a part gives the preview, and the costumes the map server
// sends for the supergroup.
#pragma once

#include <cstdint>
#include <vector>

struct Costume;
struct CostumePart;
struct Entity;
struct Packet;

// Stance code bits, and the standing pose.
inline constexpr int kSgStanceStanding = 3;
inline constexpr int kSgStanceWeaponBits = 0xD;  // PROFILE, COMBAT and WEAPON

// The stance code of a part: its weapon's stance, the one combat aura's 5, else standing.
int sgStanceOfPart(const CostumePart* part);
// The stance of the costume's weapon parts (the first that gives one), else standing.
int sgStanceOfCostume(const Costume* costume);
// The code's sequencer state bits set on the entity's sequencer (the others cleared).
void previewStanceBits(Entity* e, int code);
// The code's state bits added to those the entity's sequencer already holds.
void previewAddStanceBits(Entity* e, int code);
// The sequencer state numbers a code sets (the four looked up by name included when known).
std::vector<int> sgStanceStates(int code);

// One row of the colour panel: a part slot, its colours (1 and 2, or 3 and 4 inside a cape),
// and whether the second colour has rings.
struct SgPanelRow {
    int slot;
    bool inside;
    bool secondColour;
};
std::vector<SgPanelRow> sgPanelRows(const Costume* costume);
// The rings of one colour: the part's colour at the session start, then the supergroup's
// colours (the second only when they differ). Returns how many.
int sgRingColours(const CostumePart* part, int colour, uint32_t sg1, uint32_t sg2, uint32_t out[3]);

// A costume's colour codes into a row: all own colours is the row of own codes (six words
// 0x55555555), else each part's codes.
void sgEncodeRow(const Entity* e, const Costume* costume, uint32_t row[6]);

// growth 0..1; supergroupScreen: the screen of its own (frame 80 higher) or inside the tailor.
void sgColorPanel(float growth, bool supergroupScreen, float xScale, float yScale);
void sgHideEmblemToggle();
// MENU_SUPERCOSTUME's screen, its Cancel (the session ends, the registration window opens
// again) and its Accept (row 1 of the codes and the hide-emblem bit sent, back to the game).
void supercostumeMenu();
void sgCostumeCancel();
void sgCostumeAccept();

// The costume the supergroup registration made (kept until the next one).
Costume* sgRegistrationCostume();
// A costume from the map server into the registration costume or the player's supergroup
// costume; false when it could not be read.
bool sgReceiveCostume(Packet* packet, bool registration);

void sgCostumeInstall();
void sgCostumeResetForTests();
