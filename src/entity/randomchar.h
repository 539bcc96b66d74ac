// The quick-start random character: random origin, class, first primary and secondary powers,
// body, name and texts, the trays filled with its powers, then the map connection. The draws
// come from the runtime generator (0..32767), which the creator seeds with the clock.
#pragma once

struct Entity;

inline constexpr char kRandomCharacterName[] = "RANDOMNAME";
inline constexpr int kRandomCharacterScales = 7;
// A category whose sets cannot be bought stops the choice after this many tries.
inline constexpr int kRandomCharacterTries = 64;

// What the random character reaches in the modules that own it; each member left null does
// nothing, unless its comment says otherwise.
struct RandomCharacterHooks {
    // The map connection that ends the build. Left null: initClientConnectMap.
    void (*connectMap)() = nullptr;
    // Costumes and the creator.
    void (*costumeAddPowerKeys)(Entity* e) = nullptr;
    void (*costumeResetParts)(Entity* e) = nullptr;
    void (*costumeSetScales)(Entity* e, const float scales[kRandomCharacterScales]) = nullptr;
    // The creator's body-type choice and the entity's body type (0 fem, 1 male, 2 huge).
    void (*setBodyType)(Entity* e, int bodyType) = nullptr;
    // The creator's default body-type list applied and the costume parts randomised.
    void (*creatorRandomizeCostume)(Entity* e) = nullptr;
};
void randomCharacter_SetHooks(const RandomCharacterHooks& hooks);
const RandomCharacterHooks& randomCharacter_Hooks();

// The last choices: indexes into the origin and class lists, and per category (0 primary,
// 1 secondary) into the category's sets and the set's powers; -1 before a choice.
struct RandomCharacterChoices {
    int origin = -1;
    int characterClass = -1;
    int powerSet[2] = {-1, -1};
    int power[2] = {-1, -1};
};
const RandomCharacterChoices& randomCharacter_Choices();

// (n x rand() - 1) / 32767: 0..n-1 (0 for n 0).
int randomInt(int n);
// lo .. hi in steps of 0.001.
float randomFloat(float lo, float hi);
const char* randomCharacter_Name();
// One of the three built-in lines, by randomInt(3).
const char* randomCharacter_Description();

// Buys a first power (available at once) of a set of the class's category that the character
// does not own and may take; false (with a message) when none could be bought within
// kRandomCharacterTries.
bool randomCharacter_ChoosePower(Entity* e, int category);
// Build 0's trays from tray 0 slot 0 on: one power entry per owned power that is not automatic,
// sets and powers in order, until the nine trays of ten are full.
void randomCharacter_FillTrays(Entity* e);
// Prepares the controlled player (initPlayerEntity), builds it as a random character and
// connects; false (with a message, no connection) when there is no player, origin or class to
// build it from. value is the creator's and unused here: the player's preparation takes none.
bool initClientCreateRandomCharacter(int value);
