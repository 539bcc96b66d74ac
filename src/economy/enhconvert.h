// The enhancement converter (window 126): the input copied from an enhancement-inventory slot,
// the mode (within the set or into another set), the request "boost_convert %d %s" and the map
// server's result, matched to the input and the inventory by definition CRC.
#pragma once

#include <string>

struct Boost;
struct Character;
struct Packet;

inline constexpr int kEnhConverterWindow = 126;

struct EnhConverterState {
    int slot = -1;
    Boost* input = nullptr;   // owned
    Boost* result = nullptr;  // owned
    bool waiting = false;
    bool inSet = true;  // else into another set
    bool rebuildList = true;
    int pendingSlot = -1;
    std::string pendingGroup;
};

const EnhConverterState* enhConverterState();
void enhConverterReset();

// A drop from the enhancement window: the converter starts over from a copy of the slot's
// enhancement. Nothing while a conversion is waiting or when the slot is empty.
bool enhConverterTake(const Character* c, int slot);
// Each frame: an input whose slot no longer holds that enhancement (and no result) is dropped.
void enhConverterCheckInput(const Character* c);
void enhConverterSetMode(bool inSet);

// The convert button is enabled: an input, no result, nothing waiting, and converters enough.
bool enhConverterCanConvert(int owned, int cost);
// The button's request: the slot and "In" (or the chosen group); waiting from here on.
void enhConverterPrepare(const char* group);
// The confirmation's answers.
void enhConverterConfirmed();
void enhConverterDeclined();
void enhConverterSend(int slot, const char* group);

// SERVER_CONVERT_ENHANCEMENT_RESULT: the converted definition's CRC and the new one's.
void enhConverterReceiveResult(Packet* packet, int cmd);
// The same with the values read, against the character's inventory.
void enhConverterResult(const Character* c, int fromCrc, int toCrc);

// The list has been rebuilt for the current input and mode.
void enhConverterListRebuilt();
// A conversion group is offered at the level (0-based) when at least two of its sets reach
// level + 1.
bool enhConversionGroupUsable(const char* group, int level);
// An enhancement the converter takes: its set has a conversion group whose set exists, and it
// is not attuned unless that set allows it.
bool enhConverterQualifies(const Boost* boost);
// The character's "S_EnhancementConverter" salvage.
int enhConvertersOwned(const Character* c);
// The cost of the current input: within the set, or into the selected group's sets.
int enhConverterCost(const char* selectedGroup);
// The convert button: the request prepared and confirmed (at once when the player asked not
// to be asked).
void enhConverterPress(const Character* c, const char* group);
// Window 126's draw function.
int convertEnhancementWindow();
void enhConverterDrawResetForTests();
