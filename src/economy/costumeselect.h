// The costume slot window (34): the emote list the server offers for a costume change, the
// window's mode (plain change, slot choice before tailoring, gender choice before tailoring) and
// the console line a slot click runs.
#pragma once

#include <string>
#include <vector>

#include "costume/costumeslot.h"  // kCostumeSlotMax

struct Packet;

inline constexpr int kCostumeSelectWindow = 34;

enum CostumeSelectMode : int { kCostumeSelectChange = 0, kCostumeSelectTailor = 1, kCostumeSelectGender = 2 };

struct CostumeEmote {
    std::string name;   // translated
    std::string code;   // as received
    std::string extra;
};

struct CostumeSelectState {
    int mode = kCostumeSelectChange;
    std::vector<CostumeEmote> emotes;  // "NoneString" first once anything arrived
    int knownCount = 0;
    int selected = 0;
    bool ready = false;
    bool needsRefresh = true;
    int validated[kCostumeSlotMax];
};

CostumeSelectState* costumeSelectState();
void costumeSelectResetForTests();

// SERVER_COSTUME_CHANGE_EMOTE_LIST: {emote, extra} pairs up to the pair whose emote is "@"; a
// packet that ends (or fails to read) first ends the list there.
void costumeSelectReceiveNames(Packet* packet, int cmd);

// On opening: the lists emptied, the list requested again, every slot's check forgotten.
void costumeSelectRefresh();

// The console line for a click on a slot in the plain mode: "cc %d", or "cce %d \"code\"" when
// an emote past the first is selected. The code stands quoted, so nothing in it (a "$$", a
// blank) can reach the parser as a second command or argument.
std::string costumeSelectLine(int slot);

// Window 34's draw function: the per-frame state steps (the contact dialog closed, the list
// requested on each opening, the mode back to a plain change once the window has closed).
int costumeSelectWindow();
// A click on an available slot in the plain mode: the line above through the command parser;
// a shape-shifted character gets "CantChangeShapshifted" instead. False when nothing ran.
bool costumeSelectClick(int slot, bool shapeshifted);

// The choice in the tailoring modes: the costume rules switch the character to the slot
// (refused: false, the rules report why), "cc %d" runs, the window closes and the shell goes to
// the tailor (gender mode) or the game.
bool costumeSelectChoose(int slot);
// A click on an available slot in any mode: an invalid costume asks "CostumeHasInvalidParts"
// first in the tailoring modes.
void costumeSelectSlotClick(int slot);
// The drawing of the open window (header, emote list, slots).
void costumeSelectDraw();
void costumeSelectDrawResetForTests();
