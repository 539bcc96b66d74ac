// Power information text: one power definition turned into formatted text (summary and type
// tables, one sentence per attribute modifier with its notes, collapsible sections for granted
// powers and summoned pets) for a chosen class and level, from the definitions alone. Main
// thread only: the section counter, the open mask and the folding tables are single copies.
#pragma once

#include <cstdint>

struct BasePower;
struct CharacterClass;
struct VillainDef;

// Display modes: base numbers, enhanced numbers, both (enhanced, then base in brackets).
enum PowerInfoMode : int {
    kPowerInfoMode_Unenhanced = 0,
    kPowerInfoMode_Enhanced = 1,
    kPowerInfoMode_Both = 2,
    kPowerInfoMode_Creator = 3,
};

// The inputs of one build, passed by value.
struct PowerInfoRequest {
    const BasePower* power = nullptr;
    const float* strengths = nullptr;  // 115 floats, or null: then the mode is taken as 0
    const CharacterClass* infoClass = nullptr;
    const CharacterClass* ownerClass = nullptr;
    int level = 0;  // 0-based
    int mode = kPowerInfoMode_Unenhanced;
    bool pvp = false;
    bool compact = false;
};

// Sections are numbered as their headers are written; bit n mod 32 of the mask shows n open.
inline constexpr int kPowerInfoMaxSectionNumber = 32;

// The whole text of the power into *text (an estring, replaced): the tables, the effect rows
// and the pet sections; panelWidth sizes the divider images.
void powerInfoBuild(char** text, const PowerInfoRequest& request, float panelWidth);

void powerInfoSummaryTable(char** text, const PowerInfoRequest& request, bool ignoreRechargeStrength);
void powerInfoTypeTable(char** text, const BasePower* power, const float* strengths, int mode);
// pseudoPet: the villain whose power this is (its lifetime in seconds), or null.
void powerInfoEffectRows(const BasePower* power, const float* strengths, const CharacterClass* infoClass,
                         const CharacterClass* ownerClass, int level, char** text, int mode,
                         const VillainDef* pseudoPet, float lifetime, bool pvp);
// infoClass: the class of the power's owner, which the pets' own powers take as owner class.
void powerInfoPetSections(char** text, const BasePower* power, const float* strengths,
                          const CharacterClass* infoClass, int level, int mode, bool pvp, bool countingOnly);
// "%.2fs", "%im %is", "%ih %im" or "%id %ih"; one buffer, valid until the next call.
const char* powerInfoFormatTime(float seconds);

// The all-types folding: a modifier applied alike to every damage (or defence) type is one row.
void powerInfoFindAllTypeSets(const BasePower* power, const char* className, const char* ownerClassName, bool pvp);
// The folding value of (modifier target 0-6, group 0 damage or 1 defence, display aspect 0-6):
// 0 none, 1 a folded set waits to be shown, 2 one is being shown. The comparison rows step it.
float* powerInfoAllTypeValue(int target, int group, int aspect);
// The display aspect of a modifier's aspect: Cur 0, Str 1, Res 2, Max 3, Abs 5.
int powerInfoDisplayAspect(int modAspect);

uint32_t powerInfoSectionOpenMask();
void powerInfoSetSectionOpenMask(uint32_t mask);
// Sets or clears bit n mod 32 for n in 0..32; other numbers change nothing.
void powerInfoMarkSection(int n, bool open);
