// Power customisation: the player's chosen theme and two colours per customisable power, kept as
// lists sorted by the definition's numeric id; their wire form, their check against the
// definitions and a colour palette, the default list of a character, and the tailor's price of
// a change with the cost table and menu it reads. The forms that take an entity (its current
// list, its costume's palettes, the tailor's list) are in entity/entpowercust.h.
#pragma once

#include <cstdint>

#include "entity/entlooksvc.h"
#include "file/parsetable.h"

struct BasePower;
struct BasePowerSet;
struct Character;
struct Packet;
struct PowerCategory;

inline constexpr char kPowerCustCostPath[] = "Menu/PowerCustomization/powercustomizationcost.ctm";
inline constexpr char kPowerCustCostBin[] = "powercustomizationcost.bin";
inline constexpr char kPowerCustMenuPath[] = "Defs/powercustomizationmenu.def";
inline constexpr char kPowerCustMenuBin[] = "powercustomizationmenu.bin";
// The palette a theme without one of its own is checked against: the body type's first.
inline constexpr char kPowerCustDefaultPalette[] = "CustomPowerDefault";

struct PowerCustomization {
    const char* pchPowerName;  // the definition's full name; "none" for an unknown id
    const BasePower* power;    // none when unknown
    uint8_t color1[4];         // R, G, B, A
    uint8_t color2[4];
    const char* pchToken;  // the chosen theme; none, empty or "None" for none
};

// The older form of an entry, named by its three names.
struct PowerCustomizationOld {
    const char* pchCategoryName;
    const char* pchSetName;
    const char* pchPowerName;
    uint8_t color1[4];
    uint8_t color2[4];
    const char* pchToken;
    int32_t iSlotId;
};

// Entries sorted by the definition's id, those without a definition last.
struct PowerCustList {
    PowerCustomization** ppPowerCust;
};

extern const ParseTableRow ParsePowerCustomization[];
extern const ParseTableRow ParsePowerCustomizationOld[];
extern const ParseTableRow ParsePowerCustList[];

// ---- The cost table and the menu

struct TailorPowersCostSet {
    int32_t iMinLevel;  // 1-based
    int32_t iMaxLevel;
    int32_t iEntryFee;
    int32_t iPowerTokenCost;
    int32_t iPowerColorCost;
};
struct TailorPowersCost {
    TailorPowersCostSet** ppCostSets;
};

struct PowerCustMenu {
    const char* pchCategory;  // a power category's name
    const char** ppchHideIf;  // a requires expression
    const char** ppchSets;    // names of sets of that category
};
struct PowerCustMenus {
    PowerCustMenu** ppMenus;
};

extern const ParseTableRow ParseTailorPowersCostSet[];
extern const ParseTableRow ParseTailorPowersCost[];
extern const ParseTableRow ParsePowerCustMenu[];
extern const ParseTableRow ParsePowerCustMenus[];
extern TailorPowersCost g_PowerCustCost;
extern PowerCustMenus g_PowerCustMenus;

// Loads the cost table and the menu; either failing prints "Couldn't load Power Customization
// Data!!\n" to the console.
void load_PowerCustomization();
// Empties both (tests, reloads).
void powerCust_FreeData();

// ---- Lists

PowerCustList* powerCustList_Create();
void powerCustList_Destroy(PowerCustList* list);
// Frees every entry; the list stays.
void powerCustList_Clear(PowerCustList* list);
PowerCustList* powerCustList_Clone(const PowerCustList* list);

// Bits(1) present (0 for none, nothing follows), Auto n, per entry: Auto id, Auto Color1 and
// Color2 as integers, the token as a string.
void powerCustList_Send(Packet* packet, const PowerCustList* list);
// Reads what follows the presence bit and replaces the list's contents; an unknown id keeps
// its entry, with no definition and the name "none". Stops at the end of the packet.
void powerCustList_Receive(Packet* packet, PowerCustList* list);

// Binary search by the definition's id.
PowerCustomization* powerCustList_Find(const PowerCustList* list, const BasePower* power);
// Puts the entry at its sorted place (the list takes it).
void powerCustList_Insert(PowerCustList* list, PowerCustomization* entry);
// Sorts the entries by id, those without a definition last (stable).
void powerCustList_Sort(PowerCustList* list);
// Every entry's definition from its name, from the last entry; a name not found is reported
// "Power full name not found: <%s>\n" and leaves the definition empty.
void powerCustList_ResolvePowers(PowerCustList* list);
// Entries of the older form added to the list, each named by its resolved full name.
void powerCustList_AddOld(PowerCustList* list, PowerCustomizationOld* const* old);

PowerCustomization* powerCust_Create(const BasePower* power, const uint8_t color1[4],
                                     const uint8_t color2[4], const char* token);
void powerCust_Destroy(PowerCustomization* entry);
// The entry's own copy of the token (none for none or empty text).
void powerCust_SetToken(PowerCustomization* entry, const char* token);

// A tint from its text form: hexadecimal digits read as a number of which only the last six
// count, as RRGGBB; any other character stands for a zero digit. Packed R | G << 8 | B << 16 |
// A << 24, alpha always 255.
uint32_t powerCust_ColorFromHex(const char* text);

// True for none, empty text or "None" in any case.
bool powerCust_TokenIsNone(const char* token);

// ---- Validity against the definitions and a body type's palettes

// PowerCustPalette: the entity's appearance table holds it (the costume code answers it).

// Valid when the entry names a definition and either has no theme, or names one of the
// definition's themes and both its colours are in the theme's palette (alpha 255). The theme's
// palette is its own, else the first of the given ones; a name none of them has passes.
bool powerCust_IsValidWithPalettes(const PowerCustomization* entry,
                                   const PowerCustPalette* palettes, int paletteCount);

// ---- Defaults

// The categories a character customises: the class's four, then the menu's.
int powerCust_Categories(const Character* c, const PowerCategory* out[], int room);
// Drops entries without a definition, then adds one with zero colours and no theme for every
// power with themes of the character's current sets in customisable categories.
void powerCust_FillDefaultsFor(const Character* c, PowerCustList* list);
// Whether some entry of the list has a definition.
bool powerCustList_HasDefinitions(const PowerCustList* list);

// ---- Prices, at the character's level

const TailorPowersCostSet* powerCust_CostSetAt(int level);
const TailorPowersCostSet* powerCust_NextCostSetAt(int level);
// A field of the level's cost set moved toward the next set's, truncated; 0 without a set.
int powerCust_Interpolate(int level, int TailorPowersCostSet::*field);

// One price: the two lists and whether the one colour charge has been made.
struct PowerCustPrice {
    const Character* character;
    const PowerCustList* oldList;
    const PowerCustList* newList;
    bool colorCharged;
};
int powerCust_PowerCostIn(PowerCustPrice* price, const BasePower* power);
int powerCust_SetCostIn(PowerCustPrice* price, const BasePowerSet* set);
int powerCust_ChangeCostIn(PowerCustPrice* price);
// The change cost, plus the entry fee when it is above 0 or a colour charge was made.
int powerCust_TotalCostIn(PowerCustPrice* price);
