// The power customisation model of the creation and tailor screens: what a power's entry of the
// edited entity's list may hold (its theme by token, colours snapped to the theme's palette), the
// per-set theme lists and common themes the set rows show, choosing one theme for a whole set,
// the colour panel's change with its two match modes, and the editing state the three
// customisation menus share. The list itself, its validity and prices are the character code's
// (character/powercust.h, entity/entpowercust.h).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct BasePower;
struct BasePowerSet;
struct Entity;
struct PowerCustList;
struct PowerCustomFX;
struct PowerCustomization;

inline constexpr int kPowerCustMenuCount = 3;  // MENU_POWER_CUST, its pool page, its incarnate page
// Common themes of a set beside the theme list's indexes.
inline constexpr int kPowerCustThemeMixed = -2;     // "CustomString"
inline constexpr int kPowerCustThemeOriginal = -1;  // "OriginalString"

// A palette's colours as the entries store them: red, green, blue, 255.
struct PowerCustColors {
    std::vector<std::array<uint8_t, 4>> colors;
};

// One owned set's theme tokens (first spelling kept, case ignored) and its common theme.
struct PowerCustSetThemes {
    const BasePowerSet* set = nullptr;
    std::vector<const char*> tokens;
    int common = kPowerCustThemeOriginal;
};

struct PowerCustEditState {
    const BasePower* selected[kPowerCustMenuCount] = {};
    const BasePowerSet* openSet[kPowerCustMenuCount] = {};
    int colorSlot = 1;  // 1 Color1, 2 Color2
    int matchMode = 0;  // 0 off, 1 across the selected power's set, 2 across every power
    // The tailor's list as editing began (the entity's own; the entity edits editCopy). None in
    // creation.
    PowerCustList* preEdit = nullptr;
    PowerCustList* editCopy = nullptr;
    bool priceDirty = false;
    bool started = false;
    int price = 0;
    bool ownsPoolSet = false;       // a set of the "Pool" or "Epic" category
    bool ownsIncarnateSet = false;  // a set the incarnate page lists
    const BasePower* loadScreenPower = nullptr;  // the load screen's detail pick
    std::vector<PowerCustSetThemes> sets;
};
PowerCustEditState& powerCustEdit();

// The selected power: the current customisation menu's, else the load screen's pick.
const BasePower* powerCustSelectedPower();

PowerCustomization* powerCust_Find(Entity* e, const BasePower* power);
// The sets of the current build the character owns, each once, in build order.
std::vector<const BasePowerSet*> powerCust_OwnedSets(const Entity* e);
// The power's theme whose Token is the entry's token (case ignored; not through AltTheme).
const PowerCustomFX* powerCust_Theme(Entity* e, const BasePower* power);
// The palette of the power's current theme (its Palette, else "CustomPowerDefault", by name in
// the entity's power palettes); false when the power has no entry, no theme or no such palette.
bool powerCust_Palette(Entity* e, const BasePower* power, PowerCustColors* out);
// The nearest palette colour by the sum of the squares of the four byte differences, the first
// of equals; none or an empty palette leaves the colour.
void powerCust_SnapColor(const PowerCustColors* palette, uint8_t color[4]);
// The power's entry becomes its pre-edit copy when there is one and it is valid.
void powerCust_RevertPower(Entity* e, const BasePower* power);

// The theme tokens of every owned set, in power and theme order.
void powerCust_BuildSetThemeLists(Entity* e);
// Fills the list and works out every owned set's common theme; an entry whose token names no
// theme of its power loses it, an invalid entry of an edit returns to its pre-edit copy.
void powerCust_ComputeSetThemes(Entity* e);
// Both, the lists first: what a screen entry runs.
void powerCust_RefreshSetThemes(Entity* e);
PowerCustSetThemes* powerCust_SetThemes(const BasePowerSet* set);
// The set's common theme given to every power of the set that has an entry.
void powerCust_ApplySetTheme(Entity* e, const BasePowerSet* set);
// Unset Color1s get one random colour of the first palette, unset Color2s a second one.
void powerCust_RandomizeUnsetColors(Entity* e);
// The colour panel's pick into the colour slot of the target entry (the selected power's, or
// with match mode on and nothing selected the list's first), matched across the list by the
// match mode; false when there is no target.
bool powerCust_SetColor(Entity* e, const uint8_t color[4]);
// A match button just switched on: the target's colours matched across the list.
void powerCust_MatchColors(Entity* e);
// Every frame: the selected power's colours on its palette.
void powerCust_SnapSelected(Entity* e);

// The screens' first entry: list filled, unset colours drawn, set themes; later entries only
// the set themes.
void powerCustEnter(Entity* e);
// The tailor's price of every change against the pre-edit list, recomputed only when dirty and
// the character has a database id.
int powerCustTotalCost(Entity* e);
void powerCustReset();
// The tailor's start: the list filled, the entity's list kept as the pre-edit list and a copy
// edited, the pool and incarnate rows worked out, the price dirty.
void powerCustBeginEdit(Entity* e);
// The edit table's pool and incarnate rows.
int powerCustPoolRowMayEnter(int showReasons);
int powerCustIncarnateRowMayEnter(int showReasons);

void powerCustModelResetForTests();
