// The combat numbers window (window 86): the received values of the attribute descriptions by
// category, with the powers that feed each one, and the value formatter the buff menu and the
// combat monitor share. Main thread only.
#pragma once

#include <cstdint>

struct AttribDescription;
struct Character;

// How a description's value is written.
enum CombatNumberStyle : int {
    kCombatStyle_None = 0,
    kCombatStyle_Percent = 1,
    kCombatStyle_Magnitude = 2,
    kCombatStyle_Distance = 3,
    kCombatStyle_PercentMinus100 = 4,
    kCombatStyle_PerSecond = 5,
    kCombatStyle_Speed = 6,
    kCombatStyle_ResistanceDuration = 7,
    kCombatStyle_Multiply = 8,
    kCombatStyle_Integer = 9,
    kCombatStyle_EnduranceReduction = 10,
    kCombatStyle_InversePercent = 11,
};

// The value column's text of a received value. A Cur defence type adds the general defence and
// turns to colour state 1 below zero. *colour (may be null) is the text colour: changed only where
// the colour state picks one. The text is valid until the next call.
const char* combatNumberText(AttribDescription* d, const Character* c, float v, uint32_t* colour);
// A contribution's signed text; *colour turns red for a harmful sign and is kept otherwise.
const char* combatNumberContribution(const AttribDescription* d, float v, const Character* c, uint32_t* colour);
// The class's first base record's value at a byte offset; 0 without a class or record.
float combatNumberClassBase(const Character* c, int offset);

// Draws the categories from (x, y); returns the height used.
float combatNumbersBody(float x, float y, float width, float z, float scale, const Character* c);
int combatNumbersWindow();
// Opens window 86 in front (the server's open bit, the monitor's menu).
void combatNumbersOpen();
void combatNumbersInstall();

bool combatNumbersHidePowerSources();
void combatNumbersSetHidePowerSources(bool hide);
// Whether a category is expanded (by its position in the loaded list).
bool combatNumbersExpanded(int category);
void combatNumbersSetExpanded(int category, bool expanded);
void combatNumbersResetForTests();
