// Power-customisation lists, their wire form, validity, defaults and prices.
#include "character/powercust.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "character/character.h"
#include "character/classes.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "character/powers.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "file/conprint.h"
#include "net/packet.h"
#include "system/error.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"

namespace {

// INDIRECT marks the fields that hold pointers, so these flag sets have to match the member types
// of the structs below. A fixed char buffer or an embedded struct described with them would be
// read as a pointer.
constexpr uint32_t kString = TOK_FIXEDSTRING | INDIRECT;
constexpr uint32_t kStringArray = TOK_FIXEDSTRING | INDIRECT | EARRAY;
constexpr uint32_t kStructList = TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY;
constexpr uint32_t kColor = TOK_U8 | FIXED_ARRAY;
constexpr char kUnknownPowerName[] = "none";
// Room for the four class categories and up to 60 menu entries. powerCust_Categories stops writing
// when the room is used up, so further menu entries would not count as customisable in
// powerCust_FillDefaultsFor.
constexpr int kCategoryRoom = 64;

// The copy comes from strdup and belongs to the entry that receives it; null stays null instead of
// becoming empty text.
char* copyText(const char* text) { return text ? strdup(text) : nullptr; }

// Entries with a definition by id, then those without.
bool sortsBefore(const PowerCustomization* a, const PowerCustomization* b) {
    // Two entries without a definition compare as equal, so a stable sort keeps their order. Both
    // pointers are followed unchecked, which is why powerCustList_Sort squeezes out empty slots
    // first.
    if (!a->power || !b->power) return a->power && !b->power;
    return a->power->crcFullName < b->power->crcFullName;
}

bool sameColor(const uint8_t a[4], const uint8_t b[4]) { return std::memcmp(a, b, 4) == 0; }

// Packs by shifting rather than by copying memory, so the number is the same on any byte order: 11
// 22 33 FF in hex becomes 0xFF332211. The widening casts come before the shifts because a byte of
// 128 or more moved up by 24 would not fit a signed int.
uint32_t colorWord(const uint8_t c[4]) {
    return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
}

// The inverse of colorWord: 0xFF332211 gives back 11 22 33 FF.
void colorBytes(uint32_t word, uint8_t out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = uint8_t(word >> (8 * i));
}

// The first theme whose token matches, ignoring case, wins. The token must not be null;
// powerCust_IsValidWithPalettes rules that out before calling.
const PowerCustomFX* findTheme(const BasePower* power, const char* token) {
    for (int i = 0; i < eaSize(&power->ppCustomFX); ++i) {
        const PowerCustomFX* fx = power->ppCustomFX[i];
        if (fx && fx->pchToken && nocase::equal(fx->pchToken, token)) return fx;
    }
    return nullptr;
}

// Palette channels are floats and are cut to whole numbers before comparing, so 127.9 matches the
// byte 127 and not 128. The alpha test comes first, so a colour of four zero bytes fails whatever
// the palette holds.
bool inPalette(const uint8_t color[4], const PowerCustPalette& palette) {
    if (color[3] != 255) return false;
    for (int i = 0; i < palette.count; ++i) {
        const float* p = palette.colors[i];
        if (color[0] == int(p[0]) && color[1] == int(p[1]) && color[2] == int(p[2])) return true;
    }
    return false;
}

// Looks the name up anew on each call and reports a missing one each time. The result can be null,
// so callers must not let it match a set whose own category is null.
const PowerCategory* menuCategory(const PowerCustMenu* menu) {
    const PowerCategory* cat =
        menu->pchCategory ? powerdict_GetCategoryByName(&g_PowerDictionary, menu->pchCategory, false)
                          : nullptr;
    if (!cat) {
        Errorf("Category name not found: <%s>\n", menu->pchCategory ? menu->pchCategory : "(null)");
    }
    return cat;
}

}  // namespace

// The power pointer has no row, so it is not part of the text form. Entries read through this
// table need powerCustList_ResolvePowers, then powerCustList_Sort, before powerCustList_Find can
// work on them.
const ParseTableRow ParsePowerCustomization[] = {
    {"PowerName", kString, offsetof(PowerCustomization, pchPowerName), 0, nullptr, 0},
    {"Color1", kColor, offsetof(PowerCustomization, color1), 4, nullptr, 0},
    {"Color2", kColor, offsetof(PowerCustomization, color2), 4, nullptr, 0},
    {"Token", kString, offsetof(PowerCustomization, pchToken), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

// The definition is identified by category, set and power name together. powerCustList_AddOld
// converts such entries and does not carry SlotId over.
const ParseTableRow ParsePowerCustomizationOld[] = {
    {"CategoryName", kString, offsetof(PowerCustomizationOld, pchCategoryName), 0, nullptr, 0},
    {"SetName", kString, offsetof(PowerCustomizationOld, pchSetName), 0, nullptr, 0},
    {"PowerName", kString, offsetof(PowerCustomizationOld, pchPowerName), 0, nullptr, 0},
    {"Color1", kColor, offsetof(PowerCustomizationOld, color1), 4, nullptr, 0},
    {"Color2", kColor, offsetof(PowerCustomizationOld, color2), 4, nullptr, 0},
    {"Token", kString, offsetof(PowerCustomizationOld, pchToken), 0, nullptr, 0},
    {"SlotId", TOK_INT, offsetof(PowerCustomizationOld, iSlotId), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParsePowerCustList[] = {
    {"PowerCustomization", kStructList, offsetof(PowerCustList, ppPowerCust),
     sizeof(PowerCustomization), ParsePowerCustomization, 0},
    {},
};

const ParseTableRow ParseTailorPowersCostSet[] = {
    {"MinLevel", TOK_INT, offsetof(TailorPowersCostSet, iMinLevel), 0, nullptr, 0},
    {"MaxLevel", TOK_INT, offsetof(TailorPowersCostSet, iMaxLevel), 0, nullptr, 0},
    {"EntryFee", TOK_INT, offsetof(TailorPowersCostSet, iEntryFee), 0, nullptr, 0},
    {"PowerTokenCost", TOK_INT, offsetof(TailorPowersCostSet, iPowerTokenCost), 0, nullptr, 0},
    {"PowerColorCost", TOK_INT, offsetof(TailorPowersCostSet, iPowerColorCost), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

// The order of the sets matters: powerCust_NextCostSetAt takes the set at the following index as
// the next price step, without comparing levels. Prices rise smoothly only when the data lists the
// sets by ascending level.
const ParseTableRow ParseTailorPowersCost[] = {
    {"TailorPowersCostSet", kStructList, offsetof(TailorPowersCost, ppCostSets),
     sizeof(TailorPowersCostSet), ParseTailorPowersCostSet, 0},
    {},
};

const ParseTableRow ParsePowerCustMenu[] = {
    {"Category", kString, offsetof(PowerCustMenu, pchCategory), 0, nullptr, 0},
    {"HideIf", kStringArray, offsetof(PowerCustMenu, ppchHideIf), 0, nullptr, 0},
    {"Sets", kStringArray, offsetof(PowerCustMenu, ppchSets), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParsePowerCustMenus[] = {
    {"Menu", kStructList, offsetof(PowerCustMenus, ppMenus), sizeof(PowerCustMenu), ParsePowerCustMenu,
     0},
    {},
};

// Both tables are shared by the price and default functions below. Pointers handed out by
// powerCust_CostSetAt and powerCust_NextCostSetAt lead into this data and are dead after
// powerCust_FreeData or a reload.
TailorPowersCost g_PowerCustCost;
PowerCustMenus g_PowerCustMenus;

void load_PowerCustomization() {
    // Old contents are released first, so a reload starts from empty tables.
    powerCust_FreeData();
    // Each result is kept in its own variable so that the menu is still loaded when the cost table
    // fails. A failure is printed and nothing is returned, so callers go on with whatever was
    // loaded.
    const bool cost = ParserLoadFiles(nullptr, kPowerCustCostPath, kPowerCustCostBin, 0,
                                      ParseTailorPowersCost, &g_PowerCustCost, nullptr, nullptr, nullptr);
    const bool menu = ParserLoadFiles(nullptr, kPowerCustMenuPath, kPowerCustMenuBin, 0,
                                      ParsePowerCustMenus, &g_PowerCustMenus, nullptr, nullptr, nullptr);
    if (!cost || !menu) conPrintf("Couldn't load Power Customization Data!!\n");
}

void powerCust_FreeData() {
    StructClearFields(ParseTailorPowersCost, &g_PowerCustCost);
    StructClearFields(ParsePowerCustMenus, &g_PowerCustMenus);
    // Zeroing after the fields are cleared leaves both tables as valid empty ones, which the loops
    // below treat as having no sets and no menus.
    g_PowerCustCost = {};
    g_PowerCustMenus = {};
}

// ---- Lists

PowerCustomization* powerCust_Create(const BasePower* power, const uint8_t color1[4],
                                     const uint8_t color2[4], const char* token) {
    // Zeroed memory matters: a null colour argument leaves that colour at four zero bytes, and the
    // unset pointers start as null.
    auto* entry = static_cast<PowerCustomization*>(std::calloc(1, sizeof(PowerCustomization)));
    if (!entry) return nullptr;
    entry->power = power;
    entry->pchPowerName = copyText(power ? power->pchFullName : kUnknownPowerName);
    if (color1) std::memcpy(entry->color1, color1, 4);
    if (color2) std::memcpy(entry->color2, color2, 4);
    // Empty text is stored as null, so an entry made from the wire's "" is the same as one made
    // without a theme. The text \"None\" is kept as written and is recognised later by
    // powerCust_TokenIsNone.
    entry->pchToken = token && *token ? copyText(token) : nullptr;
    return entry;
}

void powerCust_SetToken(PowerCustomization* entry, const char* token) {
    if (!entry) return;
    char* old = const_cast<char*>(entry->pchToken);
    // The new copy is made before the old text is freed, so the caller may pass the entry's own
    // token, or a part of it.
    entry->pchToken = token && *token ? copyText(token) : nullptr;
    std::free(old);
}

void powerCust_Destroy(PowerCustomization* entry) {
    if (entry) StructDestroy(ParsePowerCustomization, entry);
}

// A zeroed list is a valid empty list, since a null array counts as having no elements. The result
// is null when memory runs out.
PowerCustList* powerCustList_Create() {
    return static_cast<PowerCustList*>(std::calloc(1, sizeof(PowerCustList)));
}

void powerCustList_Clear(PowerCustList* list) {
    if (!list) return;
    for (int i = 0; i < eaSize(&list->ppPowerCust); ++i) powerCust_Destroy(list->ppPowerCust[i]);
    eaDestroy(&list->ppPowerCust);
}

void powerCustList_Destroy(PowerCustList* list) {
    // Unlike powerCustList_Clear, this releases the list object along with its entries, so it must
    // not be used on a list that is a member of another object or lives on the stack.
    if (list) StructDestroy(ParsePowerCustList, list);
}

PowerCustList* powerCustList_Clone(const PowerCustList* list) {
    if (!list) return nullptr;
    return static_cast<PowerCustList*>(
        StructAllocInit(nullptr, sizeof(PowerCustList), ParsePowerCustList, list, nullptr, nullptr));
}

void powerCustList_Send(Packet* packet, const PowerCustList* list) {
    pktSendBits(packet, 1, list ? 1 : 0);
    if (!list) return;
    const int n = eaSize(&list->ppPowerCust);
    pktSendBitsAuto(packet, uint32_t(n));
    for (int i = 0; i < n; ++i) {
        const PowerCustomization* entry = list->ppPowerCust[i];
        // An empty slot is still sent, as zeros and an empty token, because the count written
        // above includes it and the reader expects four values per entry. Id 0 stands for an entry
        // without a definition.
        pktSendBitsAuto(packet, entry && entry->power ? uint32_t(entry->power->crcFullName) : 0);
        pktSendBitsAuto(packet, entry ? colorWord(entry->color1) : 0);
        pktSendBitsAuto(packet, entry ? colorWord(entry->color2) : 0);
        pktSendString(packet, entry && entry->pchToken ? entry->pchToken : "");
    }
}

// The caller must have read the presence bit already and call this only when it was 1. Entries are
// gathered in a separate array, and the old contents stay until reading is finished.
void powerCustList_Receive(Packet* packet, PowerCustList* list) {
    const uint32_t n = pktGetBitsAuto(packet);
    PowerCustomization** entries = nullptr;
    for (uint32_t i = 0; i < n && !pktEnd(packet); ++i) {
        const uint32_t id = pktGetBitsAuto(packet);
        const uint32_t color1 = pktGetBitsAuto(packet);
        const uint32_t color2 = pktGetBitsAuto(packet);
        const char* token = pktGetString(packet);
        // Checked before anything is built, so an entry cut off halfway is dropped while the
        // complete ones before it are kept.
        if (packet->stream.errorFlags) break;
        const BasePower* power = id ? powerdict_GetBasePowerByCRC(&g_PowerDictionary, int(id), false) : nullptr;
        uint8_t c1[4], c2[4];
        colorBytes(color1, c1);
        colorBytes(color2, c2);
        if (PowerCustomization* entry = powerCust_Create(power, c1, c2, token)) eaPush(&entries, entry);
    }
    // The sender's order is not enough: an id unknown here gives an entry without a definition,
    // possibly in the middle, and such entries have to come last for the binary search.
    std::stable_sort(entries, entries + eaSize(&entries), sortsBefore);
    // Without a list to fill, the data has still been read, so the packet stands at whatever
    // follows. The entries have no owner then and are freed here.
    if (!list) {
        for (int i = 0; i < eaSize(&entries); ++i) powerCust_Destroy(entries[i]);
        eaDestroy(&entries);
        return;
    }
    powerCustList_Clear(list);
    list->ppPowerCust = entries;
}

// The list must be sorted. An entry without a definition counts as greater than any id, which fits
// its place at the end. With ids 10, 20, 30 and one undefined entry, looking for 40 probes 20, 30,
// then the undefined one, and ends with null.
PowerCustomization* powerCustList_Find(const PowerCustList* list, const BasePower* power) {
    if (!list || !power) return nullptr;
    PowerCustomization* const* entries = list->ppPowerCust;
    int lo = 0, hi = eaSize(&entries) - 1;
    const int id = power->crcFullName;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const BasePower* p = entries[mid] ? entries[mid]->power : nullptr;
        if (p && p->crcFullName == id) return entries[mid];
        if (p && p->crcFullName < id) lo = mid + 1;
        else hi = mid - 1;
    }
    return nullptr;
}

// Walks back from the end, so an entry with an id already present lands after the existing one,
// and one without a definition goes last. A null entry is ignored, which lets callers pass a
// failed powerCust_Create straight in. With a null list the entry stays the caller's.
void powerCustList_Insert(PowerCustList* list, PowerCustomization* entry) {
    if (!list || !entry) return;
    int at = eaSize(&list->ppPowerCust);
    while (at > 0 && list->ppPowerCust[at - 1] && sortsBefore(entry, list->ppPowerCust[at - 1])) --at;
    eaInsert(&list->ppPowerCust, entry, at);
}

void powerCustList_Sort(PowerCustList* list) {
    if (!list) return;
    // Empty slots go with the entries that have no definition.
    int n = 0;
    for (int i = 0; i < eaSize(&list->ppPowerCust); ++i)
        if (list->ppPowerCust[i]) list->ppPowerCust[n++] = list->ppPowerCust[i];
    // The kept entries were moved to the front in their old order, and the leftover tail is cut
    // off before sorting, so no pointer appears twice.
    eaSetSize(&list->ppPowerCust, n);
    std::stable_sort(list->ppPowerCust, list->ppPowerCust + n, sortsBefore);
}

// Changes definitions in place without moving entries, so the list may be out of order afterwards;
// call powerCustList_Sort before searching or inserting.
void powerCustList_ResolvePowers(PowerCustList* list) {
    if (!list) return;
    for (int i = eaSize(&list->ppPowerCust) - 1; i >= 0; --i) {
        PowerCustomization* entry = list->ppPowerCust[i];
        if (!entry) continue;
        entry->power = entry->pchPowerName
                           ? powerdict_GetBasePowerByFullName(&g_PowerDictionary, entry->pchPowerName, false)
                           : nullptr;
        if (!entry->power)
            Errorf("Power full name not found: <%s>\n", entry->pchPowerName ? entry->pchPowerName : "(null)");
    }
}

void powerCustList_AddOld(PowerCustList* list, PowerCustomizationOld* const* old) {
    if (!list) return;
    for (int i = 0; i < eaSize(&old); ++i) {
        const PowerCustomizationOld* o = old[i];
        if (!o) continue;
        const BasePower* power =
            (o->pchCategoryName && o->pchSetName && o->pchPowerName)
                ? powerdict_GetBasePowerByName(&g_PowerDictionary, o->pchCategoryName, o->pchSetName,
                                               o->pchPowerName, true)
                : nullptr;
        // Theme and colours are copied, so the old entries stay with the caller. One whose names
        // don't resolve is still added, under the name "none", at the end. An existing entry for
        // the same power is not replaced.
        powerCustList_Insert(list, powerCust_Create(power, o->color1, o->color2, o->pchToken));
    }
}

bool powerCust_TokenIsNone(const char* token) { return !token || !*token || nocase::equal(token, "None"); }

// ---- Validity

bool powerCust_IsValidWithPalettes(const PowerCustomization* entry, const PowerCustPalette* palettes,
                                   int paletteCount) {
    if (!entry || !entry->power) return false;
    // Without a theme the colours are not looked at, so the zero-coloured entries made by
    // powerCust_FillDefaultsFor are valid.
    if (powerCust_TokenIsNone(entry->pchToken)) return true;
    const PowerCustomFX* theme = findTheme(entry->power, entry->pchToken);
    if (!theme) return false;
    const char* name = theme->pchPalette && *theme->pchPalette ? theme->pchPalette : kPowerCustDefaultPalette;
    const PowerCustPalette* palette = nullptr;
    // The default name selects the first palette by position, whatever that palette is called.
    // Other names are searched for among the given palettes, ignoring case.
    if (nocase::equal(name, kPowerCustDefaultPalette)) {
        palette = paletteCount > 0 ? &palettes[0] : nullptr;
    } else {
        for (int i = 0; i < paletteCount && !palette; ++i)
            if (palettes[i].name && nocase::equal(palettes[i].name, name)) palette = &palettes[i];
    }
    if (!palette) return true;
    return inPalette(entry->color1, *palette) && inPalette(entry->color2, *palette);
}

// ---- Defaults

int powerCust_Categories(const Character* c, const PowerCategory* out[], int room) {
    // The output may contain nulls, from an unset class category or a menu name that was not
    // found. A null character skips the class part and yields the menu's categories alone.
    int n = 0;
    if (c && c->characterClass) {
        for (int i = 0; i < kClassCategory_Count && n < room; ++i) out[n++] = c->characterClass->pcat[i];
    }
    for (int i = 0; i < eaSize(&g_PowerCustMenus.ppMenus) && n < room; ++i) {
        if (g_PowerCustMenus.ppMenus[i]) out[n++] = menuCategory(g_PowerCustMenus.ppMenus[i]);
    }
    return n;
}

bool powerCustList_HasDefinitions(const PowerCustList* list) {
    if (!list) return false;
    for (int i = 0; i < eaSize(&list->ppPowerCust); ++i)
        if (list->ppPowerCust[i] && list->ppPowerCust[i]->power) return true;
    return false;
}

void powerCust_FillDefaultsFor(const Character* c, PowerCustList* list) {
    if (!list) return;
    const PowerCategory* categories[kCategoryRoom];
    const int count = powerCust_Categories(c, categories, kCategoryRoom);
    // Runs backwards so that removing an entry doesn't shift the ones still to be visited. The
    // remaining entries keep their order, which the search below relies on.
    for (int i = eaSize(&list->ppPowerCust) - 1; i >= 0; --i) {
        PowerCustomization* entry = list->ppPowerCust[i];
        if (entry && entry->power) continue;
        eaRemove(&list->ppPowerCust, i);
        powerCust_Destroy(entry);
    }
    // A null character still gets the cleanup above, but no defaults are added.
    if (!c) return;
    const uint8_t zero[4] = {};
    for (int s = 0; s < eaSize(&c->powerSets); ++s) {
        const PowerSet* set = c->powerSets[s];
        const BasePowerSet* base = set ? set->pDefinition : nullptr;
        // The category list can hold nulls, so a set without a parent category has to be skipped
        // here or it would match one of them.
        if (!base || !base->pcatParent) continue;
        if (std::find(categories, categories + count, base->pcatParent) == categories + count) continue;
        for (int p = 0; p < eaSize(&base->ppPowers); ++p) {
            const BasePower* power = base->ppPowers[p];
            // The search also sees entries added earlier in this loop, so a power met twice gets
            // one entry and a player's existing choice is left alone.
            if (!power || eaSize(&power->ppCustomFX) == 0 || powerCustList_Find(list, power)) continue;
            powerCustList_Insert(list, powerCust_Create(power, zero, zero, nullptr));
        }
    }
}

// ---- Prices

const TailorPowersCostSet* powerCust_CostSetAt(int level) {
    for (int i = 0; i < eaSize(&g_PowerCustCost.ppCostSets); ++i) {
        const TailorPowersCostSet* set = g_PowerCustCost.ppCostSets[i];
        // Levels come in counted from 0 while the table counts from 1, hence the + 1. Both ends
        // are inclusive: level 9 falls in a set spanning 1 to 10, level 10 does not. When ranges
        // overlap, the first set wins.
        if (set && set->iMinLevel <= level + 1 && level + 1 <= set->iMaxLevel) return set;
    }
    return nullptr;
}

// Finds the current set as powerCust_CostSetAt does and returns the one after it. The last set, or
// one followed by an empty slot, returns itself, which makes the price flat from there on.
const TailorPowersCostSet* powerCust_NextCostSetAt(int level) {
    const int n = eaSize(&g_PowerCustCost.ppCostSets);
    for (int i = 0; i < n; ++i) {
        const TailorPowersCostSet* set = g_PowerCustCost.ppCostSets[i];
        if (set && set->iMinLevel <= level + 1 && level + 1 <= set->iMaxLevel)
            return i + 1 < n && g_PowerCustCost.ppCostSets[i + 1] ? g_PowerCustCost.ppCostSets[i + 1] : set;
    }
    return nullptr;
}

int powerCust_Interpolate(int level, int TailorPowersCostSet::*field) {
    const TailorPowersCostSet* cur = powerCust_CostSetAt(level);
    const TailorPowersCostSet* next = powerCust_NextCostSetAt(level);
    if (!cur || !next) return 0;
    double f = 0;
    // Two sets that start at the same level leave nothing to move along.
    if (cur != next && next->iMinLevel != cur->iMinLevel)
        f = double(level + 1 - cur->iMinLevel) / double(next->iMinLevel - cur->iMinLevel);
    // With sets starting at levels 1 and 11 and costs 100 and 205, level 5 gives (6 - 1) / 10 =
    // 0.5, so 152.5, cut to 152. The cut is toward zero, not to the nearest number.
    return int(std::trunc(double(cur->*field) + f * double(next->*field - cur->*field)));
}

namespace {

// Without a character the price is taken at level 0, the table's level 1.
int levelOf(const PowerCustPrice* price) { return price->character ? price->character->level : 0; }

bool sameTint(const PowerCustomization* a, const PowerCustomization* b) {
    return sameColor(a->color1, b->color1) && sameColor(a->color2, b->color2);
}

}  // namespace

// Picking, swapping or removing a theme costs the token price, whatever happens to the colours.
// With the same theme on both sides, changed colours cost the colour price, once per whole price.
// Without a theme on either side colour changes are free. Both lists must be sorted for the
// lookups.
int powerCust_PowerCostIn(PowerCustPrice* price, const BasePower* power) {
    const PowerCustomization* was = powerCustList_Find(price->oldList, power);
    const PowerCustomization* now = powerCustList_Find(price->newList, power);
    if (!was && !now) return 0;
    const char* oldToken = was ? was->pchToken : nullptr;
    const char* newToken = now ? now->pchToken : nullptr;
    const int level = levelOf(price);
    if (!powerCust_TokenIsNone(newToken)) {
        if (!powerCust_TokenIsNone(oldToken) && nocase::equal(oldToken, newToken)) {
            if (was && now && !sameTint(was, now) && !price->colorCharged) {
                // Set even if the colour price works out as 0, because powerCust_TotalCostIn uses
                // the flag to decide on the entry fee.
                price->colorCharged = true;
                return powerCust_Interpolate(level, &TailorPowersCostSet::iPowerColorCost);
            }
            return 0;
        }
        return powerCust_Interpolate(level, &TailorPowersCostSet::iPowerTokenCost);
    }
    return powerCust_TokenIsNone(oldToken) ? 0 : powerCust_Interpolate(level, &TailorPowersCostSet::iPowerTokenCost);
}

// The price object is passed along to each power, so the first recoloured one pays and the rest of
// this set, and later sets, do not.
int powerCust_SetCostIn(PowerCustPrice* price, const BasePowerSet* set) {
    int cost = 0;
    for (int i = 0; set && i < eaSize(&set->ppPowers); ++i)
        if (set->ppPowers[i]) cost += powerCust_PowerCostIn(price, set->ppPowers[i]);
    return cost;
}

int powerCust_ChangeCostIn(PowerCustPrice* price) {
    const Character* c = price->character;
    if (!c) return 0;
    int cost = 0;
    for (int s = 0; s < eaSize(&c->powerSets); ++s) {
        const PowerSet* set = c->powerSets[s];
        const BasePowerSet* base = set ? set->pDefinition : nullptr;
        if (!base) continue;
        if (c->characterClass) {
            // The class route needs just the parent category to match; the null test keeps an
            // unset class category from matching a set without a parent.
            for (int k = 0; k < kClassCategory_Count; ++k)
                if (c->characterClass->pcat[k] && c->characterClass->pcat[k] == base->pcatParent)
                    cost += powerCust_SetCostIn(price, base);
        }
        for (int m = 0; m < eaSize(&g_PowerCustMenus.ppMenus); ++m) {
            const PowerCustMenu* menu = g_PowerCustMenus.ppMenus[m];
            // An unknown menu category is null, so a set with a null parent would equal it without
            // the last test.
            if (!menu || menuCategory(menu) != base->pcatParent || !base->pcatParent) continue;
            // Being in the menu's category is not enough here: the set's name must also be listed.
            // powerCust_FillDefaultsFor goes by category alone.
            for (int n = 0; n < eaSize(&menu->ppchSets); ++n) {
                if (menu->ppchSets[n] && base->pchName && nocase::equal(menu->ppchSets[n], base->pchName))
                    cost += powerCust_SetCostIn(price, base);
            }
        }
    }
    return cost;
}

// Clearing the flag first lets the same price object be used again. For example, a change cost of
// 150 with an entry fee of 50 gives 200, and no change at all gives 0 without the fee.
int powerCust_TotalCostIn(PowerCustPrice* price) {
    price->colorCharged = false;
    const int cost = powerCust_ChangeCostIn(price);
    if (cost <= 0 && !price->colorCharged) return 0;
    return cost + powerCust_Interpolate(levelOf(price), &TailorPowersCostSet::iEntryFee);
}

// "FF8000" reads as R FF, G 80, B 00 and returns 0xFF0080FF. A leading # counts as a zero digit
// and changes nothing, and null or empty text gives opaque black. The byte order is that of
// colorWord, so colorBytes can unpack the result.
uint32_t powerCust_ColorFromHex(const char* text) {
    uint32_t v = 0;
    for (const char* c = text; c && *c; ++c) {
        v *= 16;  // bits beyond 32 are lost
        if (*c >= '0' && *c <= '9')
            v += uint32_t(*c - '0');
        else if (*c >= 'a' && *c <= 'f')
            v += uint32_t(*c - 'a' + 10);
        else if (*c >= 'A' && *c <= 'F')
            v += uint32_t(*c - 'A' + 10);
    }
    return (v >> 16 & 0xffu) | (v >> 8 & 0xffu) << 8 | (v & 0xffu) << 16 | 0xffu << 24;
}
