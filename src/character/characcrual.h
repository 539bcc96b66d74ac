// Attribute accrual and limits: the diminishing-returns curve, the clamps that hold a
// character's sets inside its class's bounds, the accrual of a modifier total into current
// values and of two resistance sets into one, and the enhancement curves that shape a power's
// strengths. Pure arithmetic on attribute records, in place, allocating nothing.
#pragma once

#include "character/charattribs.h"
#include "file/parsetable.h"

struct BasePower;
struct Character;

// The two switches the map server sets with the own player's full update; 0 until then.
extern int g_attribDiminishOn;
extern int g_boostDiminishOn;

// One point of a curve: where its segment starts, its slope and its value at the start (made
// by dimreturns_ComputeBasesOf, never read from the file).
struct DimReturn {
    float fStart;
    float fHandicap;
    float fBasis;
};

struct DimAttribReturnSet {
    int iDefault;
    int* piAttribs;          // attribute codes
    DimReturn** ppReturns;   // ascending Start
};

struct DimReturnSet {
    int iDefault;
    int* piBoosts;  // enhancement kinds
    DimAttribReturnSet** ppAttribReturnSets;
};

struct DimReturnList {
    DimReturnSet** ppSets;
};

extern const ParseTableRow ParseDimReturn[];
extern const ParseTableRow ParseDimAttribReturnSet[];
extern const ParseTableRow ParseDimReturnSet[];
// "defs/dim_returns.def": ReturnSet blocks.
extern const ParseTableRow ParseDimReturnList[];
extern DimReturnList g_DimReturnList;

// The sets an accrual step works on, in this order.
struct AttribAccrual {
    CharacterAttributes* pattrMod;       // modifier total, diminished in place
    CharacterAttributes* pattrMax;       // maximums (also the scale of HP, endurance, insight, rage)
    CharacterAttributes* pattrThird;     // not read here
    CharacterAttributes* pattrResistance;  // the resistance result
    CharacterAttributes* pattrAbsolute;  // changes added without scaling
};

// x x (1 - out x (2/pi) x atan(in x |x|)) in double; x itself when the switch is off or x is 0.
float attrib_Diminish(float x, float in, float out);

// The limits, at the character's combatLevel held to the class's tables. Without a class (or
// its tables) nothing is clamped.
void character_ClampMaxAttribs(AttribAccrual* accrual, const Character* c);
void character_ClampStrength(CharacterAttributes* strength, const Character* c);
void character_ClampCurrent(Character* c);

// Diminishes the modifier total and applies it to attrCur and the absorb pool (attrMax's
// Absorb).
void character_AccrueCurrent(Character* c, AttribAccrual* accrual);
// Diminishes a and b and writes their combination into the resistance slot, clamped.
void character_AccrueResistance(const Character* c, AttribAccrual* accrual, CharacterAttributes* a,
                                CharacterAttributes* b);
// Shapes the enhancement bonus with the power's curves, adds it into the strengths and
// diminishes them around 1.
void power_ApplyBoostStrengths(CharacterAttributes* strength, const Character* c,
                               const BasePower* power, CharacterAttributes* bonus);
// Adds the block of enhancement bonuses, shaped by the power's curves while the server's first
// switch is on, into the totals; while the second is on each total (a bonus over a strength of
// 1) is held inside the class's strength limits at the character's combat level.
void boost_ApplyDiminishing(CharacterAttributes* totals, const CharacterAttributes* block, const Character* c,
                            const BasePower* power);
// Every Basis of the loaded curves; true.
bool dimreturns_ComputeBasesOf(DimReturnList* list);
