// Power customisation: themes by token, palettes by name, snapping, set themes and the colour
// panel's matching over the edited entity's list.
#include "charcreate/powercustmodel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "character/character.h"
#include "character/powercust.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "charcreate/creation.h"
#include "charcreate/powercustpreview.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/standin.h"
#include "entity/entity.h"
#include "entity/entlooksvc.h"
#include "entity/entpowercust.h"
#include "system/rand.h"
#include "ui/uimenu.h"

namespace {

// Edits the themes and colours in an entity's power customisation list and works out what the set
// rows show. g_edit is the one editing state, shared by the functions here and, through
// powerCustEdit, with the screens. Entering a screen fills the list, collects the theme tokens of
// the owned sets and then computes their common themes, in that order because a common theme is an
// index into the tokens. A colour pick goes into the target entry and is spread by the match mode,
// snapped to the palette of each power that receives it. During an edit the pre-edit list is the
// source for reverts and the base for the price.
PowerCustEditState g_edit;

// Two null tokens do not count as equal, so an entry without a token cannot match a theme that
// lacks one.
bool sameToken(const char* a, const char* b) { return a && b && nocase::equal(a, b); }

// Unset means four zero bytes, alpha included, so opaque black (0, 0, 0, 255) counts as a chosen
// colour.
bool isUnset(const uint8_t c[4]) { return !c[0] && !c[1] && !c[2] && !c[3]; }

PowerCustList* listOf(Entity* e) { return e ? e->powerCust : nullptr; }

int entryCount(const PowerCustList* list) { return list ? eaSize(&list->ppPowerCust) : 0; }

const PowerCustomFX* themeByToken(const BasePower* power, const char* token) {
    if (!power || powerCust_TokenIsNone(token)) return nullptr;
    for (int i = 0; i < eaSize(&power->ppCustomFX); ++i) {
        const PowerCustomFX* theme = power->ppCustomFX[i];
        if (theme && sameToken(theme->pchToken, token)) return theme;
    }
    return nullptr;
}

// The palette of that name among the entity's power palettes, copied as entry colours (the
// costume code's table lasts only until its next call).
bool paletteByName(Entity* e, const char* name, PowerCustColors* out) {
    const EntLookCostumeServices& look = entLookCostume();
    const PowerCustPalette* palettes = nullptr;
    const int count = VTR_HOOK_INSTALLED(look, palettes) && e ? look.palettes(e, &palettes) : 0;
    const PowerCustPalette* found = nullptr;
    for (int i = 0; i < count && !found; ++i)
        if (palettes[i].name && nocase::equal(palettes[i].name, name)) found = &palettes[i];
    // A theme without a palette of its own asks for the default name, and this gives it the
    // entity's first palette when none is called that. Any other unknown name fails.
    if (!found && count > 0 && nocase::equal(name, kPowerCustDefaultPalette)) found = &palettes[0];
    if (!found) return false;
    // A null out asks only whether the palette exists. A palette without colours still succeeds
    // with an empty list, which powerCust_SnapColor leaves alone.
    if (out) {
        out->colors.clear();
        for (int i = 0; i < found->count; ++i)
            out->colors.push_back({uint8_t(int(found->colors[i][0])), uint8_t(int(found->colors[i][1])),
                                   uint8_t(int(found->colors[i][2])), 255});
    }
    return true;
}

const char* paletteNameOf(const PowerCustomFX* theme) {
    return theme->pchPalette && *theme->pchPalette ? theme->pchPalette : kPowerCustDefaultPalette;
}

// The owned sets of the current build, each once.
std::vector<const BasePowerSet*> ownedSets(const Entity* e) {
    std::vector<const BasePowerSet*> sets;
    const Character* c = e ? e->pchar : nullptr;
    for (int i = 0; c && i < eaSize(&c->powerSets); ++i) {
        const BasePowerSet* set = c->powerSets[i] ? c->powerSets[i]->pDefinition : nullptr;
        if (set && std::find(sets.begin(), sets.end(), set) == sets.end()) sets.push_back(set);
    }
    return sets;
}

// Finds the set's state or adds one with no tokens and the original theme. The reference holds
// until another set is added, since push_back may move the whole vector.
PowerCustSetThemes& setState(const BasePowerSet* set) {
    for (PowerCustSetThemes& s : g_edit.sets)
        if (s.set == set) return s;
    g_edit.sets.push_back(PowerCustSetThemes{set, {}, kPowerCustThemeOriginal});
    return g_edit.sets.back();
}

int tokenIndex(const PowerCustSetThemes& s, const char* token) {
    for (size_t i = 0; i < s.tokens.size(); ++i)
        if (sameToken(s.tokens[i], token)) return int(i);
    return -1;
}

// Snaps two colours to the palette of the entry's own power and theme. They are passed apart from
// the entry so that matchFrom can snap a pair before deciding whether to store it. Without a
// palette they stay as they are.
void snapEntry(Entity* e, PowerCustomization* entry, uint8_t c1[4], uint8_t c2[4]) {
    PowerCustColors palette;
    if (!entry->power || !powerCust_Palette(e, entry->power, &palette)) return;
    powerCust_SnapColor(&palette, c1);
    powerCust_SnapColor(&palette, c2);
}

// A selected power without an entry gives null. The list's first entry steps in only when nothing
// is selected and a match mode is on.
PowerCustomization* colorTarget(Entity* e) {
    if (const BasePower* selected = powerCustSelectedPower()) return powerCust_Find(e, selected);
    PowerCustList* list = listOf(e);
    return g_edit.matchMode && entryCount(list) > 0 ? list->ppPowerCust[0] : nullptr;
}

// Spreads the target's two colours over the list. Mode 1 compares set parents with the selected
// power's set, or with the target's own when nothing is selected. A target without a theme spreads
// nothing.
void matchFrom(Entity* e, const PowerCustomization* target) {
    if (!g_edit.matchMode || !target || powerCust_TokenIsNone(target->pchToken)) return;
    const BasePower* selected = powerCustSelectedPower();
    const BasePowerSet* set = selected ? selected->psetParent : target->power ? target->power->psetParent : nullptr;
    uint8_t from1[4], from2[4];
    // The source pair is copied first because the target is itself in the list: once the loop has
    // snapped and stored it, the remaining entries would start from the snapped colours instead of
    // the picked ones.
    std::memcpy(from1, target->color1, 4);
    std::memcpy(from2, target->color2, 4);
    PowerCustList* list = listOf(e);
    for (int i = entryCount(list) - 1; i >= 0; --i) {
        PowerCustomization* entry = list->ppPowerCust[i];
        if (!entry || !entry->power) continue;
        // A fresh copy for this entry, so the rounding of one palette does not carry into the
        // next.
        uint8_t c1[4], c2[4];
        std::memcpy(c1, from1, 4);
        std::memcpy(c2, from2, 4);
        snapEntry(e, entry, c1, c2);
        if (g_edit.matchMode == 2 || (g_edit.matchMode == 1 && entry->power->psetParent == set)) {
            std::memcpy(entry->color1, c1, 4);
            std::memcpy(entry->color2, c2, 4);
        }
    }
}

// Turns the three consecutive menu ids from MENU_POWER_CUST into 0, 1 and 2, the index of the
// selected and openSet arrays; another menu gives -1.
int menuSlot(int menu) {
    return menu >= MENU_POWER_CUST && menu < MENU_POWER_CUST + kPowerCustMenuCount ? menu - MENU_POWER_CUST : -1;
}

bool categoryIs(const BasePowerSet* set, const char* name) {
    return set && set->pcatParent && set->pcatParent->pchName && nocase::equal(set->pcatParent->pchName, name);
}

// Category and set name must match within the same menu record; a set name found under another
// category does not count.
bool listedByIncarnatePage(const BasePowerSet* set) {
    for (int m = 0; m < eaSize(&g_PowerCustMenus.ppMenus); ++m) {
        const PowerCustMenu* menu = g_PowerCustMenus.ppMenus[m];
        if (!menu || !categoryIs(set, menu->pchCategory ? menu->pchCategory : "")) continue;
        for (int i = 0; i < eaSize(&menu->ppchSets); ++i)
            if (sameToken(menu->ppchSets[i], set->pchName)) return true;
    }
    return false;
}

}  // namespace

PowerCustEditState& powerCustEdit() { return g_edit; }

std::vector<const BasePowerSet*> powerCust_OwnedSets(const Entity* e) { return ownedSets(e); }

const BasePower* powerCustSelectedPower() {
    const int slot = menuSlot(menuCurrent());
    // An open customisation menu answers with its own slot even when that is null, so the load
    // screen's pick does not show up in it.
    return slot >= 0 ? g_edit.selected[slot] : g_edit.loadScreenPower;
}

PowerCustomization* powerCust_Find(Entity* e, const BasePower* power) {
    return power ? powerCustList_Find(listOf(e), power) : nullptr;
}

const PowerCustomFX* powerCust_Theme(Entity* e, const BasePower* power) {
    const PowerCustomization* entry = powerCust_Find(e, power);
    return entry ? themeByToken(power, entry->pchToken) : nullptr;
}

bool powerCust_Palette(Entity* e, const BasePower* power, PowerCustColors* out) {
    const PowerCustomFX* theme = powerCust_Theme(e, power);
    return theme && paletteByName(e, paletteNameOf(theme), out);
}

// A red of 10 between palette reds 0 and 20, the other bytes equal, is 100 away from both, and the
// strict comparison keeps the first. Alpha is part of the distance, but with 255 throughout the
// palette it adds the same to every candidate, and the result is opaque.
void powerCust_SnapColor(const PowerCustColors* palette, uint8_t color[4]) {
    if (!palette || palette->colors.empty()) return;
    long best = LONG_MAX;
    const std::array<uint8_t, 4>* nearest = nullptr;
    for (const std::array<uint8_t, 4>& c : palette->colors) {
        long d = 0;
        for (int k = 0; k < 4; ++k) d += long(c[size_t(k)] - color[k]) * long(c[size_t(k)] - color[k]);
        if (d < best) {
            best = d;
            nearest = &c;
        }
    }
    std::memcpy(color, nearest->data(), 4);
}

// The saved copy is checked against the entity as it is now, and an invalid one changes nothing.
// An entry that has gone from the list is made again from the saved colours and token.
void powerCust_RevertPower(Entity* e, const BasePower* power) {
    const PowerCustomization* saved = power ? powerCustList_Find(g_edit.preEdit, power) : nullptr;
    if (!saved || !powerCust_IsValid(saved, e)) return;
    PowerCustomization* entry = powerCust_Find(e, power);
    if (!entry) {
        if (PowerCustList* list = listOf(e))
            powerCustList_Insert(list, powerCust_Create(power, saved->color1, saved->color2, saved->pchToken));
        return;
    }
    std::memcpy(entry->color1, saved->color1, 4);
    std::memcpy(entry->color2, saved->color2, 4);
    powerCust_SetToken(entry, saved->pchToken);
}

// Refills the tokens but leaves common alone, so the old index may point at a different token
// until powerCust_ComputeSetThemes has run.
void powerCust_BuildSetThemeLists(Entity* e) {
    for (const BasePowerSet* set : ownedSets(e)) {
        PowerCustSetThemes& s = setState(set);
        s.tokens.clear();
        for (int p = 0; p < eaSize(&set->ppPowers); ++p) {
            const BasePower* power = set->ppPowers[p];
            for (int t = 0; power && t < eaSize(&power->ppCustomFX); ++t) {
                const PowerCustomFX* theme = power->ppCustomFX[t];
                // A token shared by several powers is listed once, at the place where it was first
                // met. Alternate names are not collected.
                if (theme && theme->pchToken && tokenIndex(s, theme->pchToken) < 0) s.tokens.push_back(theme->pchToken);
            }
        }
    }
}

// Intersects what the powers of a set can show. Bit 0 stands for the original look and bit i + 1
// for token i; entries clear the bits they cannot match, and the lowest one left is the common
// theme. With tokens A and B, a power on A that lists B as an alternate keeps bits 1 and 2, and a
// power on B keeps bit 2. Bit 2 survives, so common is 1, which is B.
void powerCust_ComputeSetThemes(Entity* e) {
    powerCust_FillDefaults(e);
    struct Mask {
        PowerCustSetThemes* state;
        std::vector<bool> bits;
    };
    const std::vector<const BasePowerSet*> sets = ownedSets(e);
    for (const BasePowerSet* set : sets) setState(set);  // every state made before any is pointed at
    std::vector<Mask> masks;
    for (const BasePowerSet* set : sets) {
        PowerCustSetThemes& s = setState(set);
        // The bits start true, so a set whose powers have no entries ends with bit 0 lowest and
        // reads as original.
        masks.push_back({&s, std::vector<bool>(s.tokens.size() + 1, true)});
    }
    auto maskOf = [&](const BasePowerSet* set) -> Mask* {
        for (Mask& m : masks)
            if (m.state->set == set) return &m;
        return nullptr;
    };
    PowerCustList* list = listOf(e);
    for (int i = 0; i < entryCount(list); ++i) {
        PowerCustomization* entry = list->ppPowerCust[i];
        if (!entry || !entry->power) continue;
        // Only an entry the edit made invalid returns to its pre-edit form; valid edits stay.
        if (g_edit.preEdit && !powerCust_IsValid(entry, e)) powerCust_RevertPower(e, entry->power);
        Mask* mask = maskOf(entry->power->psetParent);
        std::vector<bool> keep(mask ? mask->bits.size() : 0, false);
        // Read after the possible revert above, so the bits describe the form the entry ends up
        // with.
        const PowerCustomFX* theme = themeByToken(entry->power, entry->pchToken);
        if (!theme) {
            // A token that names no theme of the power is removed from the entry, which counts as
            // original from then on.
            if (!powerCust_TokenIsNone(entry->pchToken)) powerCust_SetToken(entry, nullptr);
            if (!keep.empty()) keep[0] = true;
        } else if (mask) {
            auto mark = [&](const char* token) {
                // An alternate that no power of the set has as a theme token is not in the list
                // and is passed over.
                const int k = tokenIndex(*mask->state, token);
                if (k >= 0) keep[size_t(k) + 1] = true;
            };
            mark(theme->pchToken);
            for (int a = 0; a < eaSize(&theme->ppchAltThemes); ++a) mark(theme->ppchAltThemes[a]);
        }
        if (!mask) continue;
        // One themed and one original power in a set clear each other's bits; none is left, and
        // the set reads as mixed.
        for (size_t b = 0; b < keep.size(); ++b) mask->bits[b] = mask->bits[b] && keep[b];
    }
    for (Mask& m : masks) {
        const auto lowest = std::find(m.bits.begin(), m.bits.end(), true);
        if (lowest == m.bits.end()) m.state->common = kPowerCustThemeMixed;
        else if (lowest == m.bits.begin()) m.state->common = kPowerCustThemeOriginal;
        else m.state->common = int(lowest - m.bits.begin()) - 1;
    }
}

void powerCust_RefreshSetThemes(Entity* e) {
    powerCust_BuildSetThemeLists(e);
    powerCust_ComputeSetThemes(e);
}

PowerCustSetThemes* powerCust_SetThemes(const BasePowerSet* set) {
    for (PowerCustSetThemes& s : g_edit.sets)
        if (s.set == set) return &s;
    return nullptr;
}

// Reads the index in common, so the token list must be current. A mixed set changes nothing; the
// original theme clears the tokens and leaves the colours.
void powerCust_ApplySetTheme(Entity* e, const BasePowerSet* set) {
    const PowerCustSetThemes* s = powerCust_SetThemes(set);
    if (!s || s->common == kPowerCustThemeMixed) return;
    const char* wanted = s->common >= 0 && size_t(s->common) < s->tokens.size() ? s->tokens[size_t(s->common)] : nullptr;
    if (s->common >= 0 && !wanted) return;
    for (int p = 0; p < eaSize(&set->ppPowers); ++p) {
        const BasePower* power = set->ppPowers[p];
        PowerCustomization* entry = powerCust_Find(e, power);
        if (!entry) continue;
        if (!wanted) {
            powerCust_SetToken(entry, nullptr);
            continue;
        }
        const char* chosen = nullptr;
        for (int t = 0; t < eaSize(&power->ppCustomFX) && !chosen; ++t) {
            const PowerCustomFX* theme = power->ppCustomFX[t];
            if (!theme) continue;
            // The first theme that matches by token or by alternate wins. If B is wanted and the
            // power has only A, which lists B, the entry gets A: themeByToken looks at tokens
            // alone and would not find B.
            if (sameToken(theme->pchToken, wanted)) chosen = wanted;
            for (int a = 0; !chosen && a < eaSize(&theme->ppchAltThemes); ++a)
                if (sameToken(theme->ppchAltThemes[a], wanted)) chosen = theme->pchToken;
        }
        // A power that offers the wanted theme in neither way goes back to the original look.
        powerCust_SetToken(entry, chosen);
        // The new theme may name another palette, so the colours are fitted to it at once.
        if (chosen) snapEntry(e, entry, entry->color1, entry->color2);
    }
}

void powerCust_RandomizeUnsetColors(Entity* e) {
    const EntLookCostumeServices& look = entLookCostume();
    const PowerCustPalette* palettes = nullptr;
    const int count = VTR_HOOK_INSTALLED(look, palettes) && e ? look.palettes(e, &palettes) : 0;
    // Without colours in the first palette unset colours stay unset.
    if (count <= 0 || palettes[0].count <= 0) return;
    // One pair is drawn for the whole list, so entries left unset come out in matching colours.
    // The two draws are independent and may give the same colour.
    uint8_t drawn[2][4];
    for (auto& c : drawn) {
        const float* rgb = palettes[0].colors[randInt(palettes[0].count)];
        c[0] = uint8_t(int(rgb[0]));
        c[1] = uint8_t(int(rgb[1]));
        c[2] = uint8_t(int(rgb[2]));
        c[3] = 255;
    }
    PowerCustList* list = listOf(e);
    for (int i = 0; i < entryCount(list); ++i) {
        PowerCustomization* entry = list->ppPowerCust[i];
        if (!entry) continue;
        if (isUnset(entry->color1)) std::memcpy(entry->color1, drawn[0], 4);
        if (isUnset(entry->color2)) std::memcpy(entry->color2, drawn[1], 4);
    }
}

bool powerCust_SetColor(Entity* e, const uint8_t color[4]) {
    PowerCustomization* target = colorTarget(e);
    if (!target) return false;
    // Stored as picked, not snapped; matchFrom or powerCust_SnapSelected brings it onto the
    // palette.
    std::memcpy(g_edit.colorSlot == 2 ? target->color2 : target->color1, color, 4);
    powerCustRebuildPreview();
    g_edit.priceDirty = true;
    matchFrom(e, target);
    return true;
}

void powerCust_MatchColors(Entity* e) { matchFrom(e, colorTarget(e)); }

void powerCust_SnapSelected(Entity* e) {
    PowerCustomization* entry = powerCust_Find(e, powerCustSelectedPower());
    if (entry) snapEntry(e, entry, entry->color1, entry->color2);
}

// started limits the random draw to the first entry. powerCust_ComputeSetThemes fills the list
// again on later entries, but colours still unset are not drawn until powerCustReset clears the
// flag.
void powerCustEnter(Entity* e) {
    if (!g_edit.started) {
        g_edit.started = true;
        powerCust_FillDefaults(e);
        powerCust_RandomizeUnsetColors(e);
    }
    powerCust_RefreshSetThemes(e);
}

int powerCustTotalCost(Entity* e) {
    // Without a database id the flag stays set, so the last price is returned and the sum is made
    // once there is an id.
    if (g_edit.priceDirty && e && e->dbId > 0) {
        g_edit.price = powerCust_TotalCost(e, g_edit.preEdit);
        g_edit.priceDirty = false;
    }
    return g_edit.price;
}

// The match mode, the edit lists, the price and the set themes survive this.
void powerCustReset() {
    for (int i = 0; i < kPowerCustMenuCount; ++i) {
        g_edit.selected[i] = nullptr;
        g_edit.openSet[i] = nullptr;
    }
    g_edit.colorSlot = 1;
    g_edit.started = false;
}

void powerCustBeginEdit(Entity* e) {
    if (!e) return;
    // Filled before the clone is taken, so entries added here are in the pre-edit list and in the
    // copy.
    powerCust_FillDefaults(e);
    // A repeated call while the entity still holds the edit copy must not take that copy as the
    // pre-edit list, or the changes made so far would lose both their price and their way back.
    if (!g_edit.editCopy || e->powerCust != g_edit.editCopy) {
        g_edit.preEdit = e->powerCust;
        g_edit.editCopy = powerCustList_Clone(e->powerCust);
        e->powerCust = g_edit.editCopy;
    }
    // The row callbacks return these stored answers, so a set gained later counts after the next
    // powerCustBeginEdit.
    g_edit.ownsPoolSet = g_edit.ownsIncarnateSet = false;
    for (const BasePowerSet* set : ownedSets(e)) {
        if (categoryIs(set, "Pool") || categoryIs(set, "Epic")) g_edit.ownsPoolSet = true;
        if (listedByIncarnatePage(set)) g_edit.ownsIncarnateSet = true;
    }
    g_edit.priceDirty = true;
}

int powerCustPoolRowMayEnter(int) { return g_edit.ownsPoolSet; }
int powerCustIncarnateRowMayEnter(int) { return g_edit.ownsIncarnateSet; }

void powerCustModelResetForTests() { g_edit = PowerCustEditState{}; }
