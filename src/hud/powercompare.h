// Enhancement comparison rows: for one enhanced attribute, a table row per value of a power it
// changes, with the value unenhanced, with the strength already slotted and after a candidate
// change (green for a gain, red for a loss), as formatted table text. Main thread only.
#pragma once

struct AttribModTemplate;
struct BasePower;
struct CharacterClass;

// filter: the attribute offset the enhancement affects, 0 for damage. petClass: set when the
// rows are a pseudo-pet's (the class of its table values); targetClass may be null. The class
// is the pet's, else the player's, at the player's level. Answers whether a row was written.
bool powerInfoStatsTable(const BasePower* power, float s, float c1, float c2, char** text, bool unsignedStrength,
                         int filter, const CharacterClass* petClass, const CharacterClass* targetClass);
// The same with the class and level given (the player's in the call above).
bool powerInfoStatsTableFor(const BasePower* power, float s, float c1, float c2, char** text, bool unsignedStrength,
                            int filter, const CharacterClass* petClass, const CharacterClass* targetClass,
                            const CharacterClass* playerClass, int level);
// One row; unit may be null. Answers 1.
int powerInfoStatsRow(char** text, const char* labelKey, bool resistance, const char* unit, float v, float s, float c1,
                      float c2, bool unsignedStrength, bool inverse, bool time);
