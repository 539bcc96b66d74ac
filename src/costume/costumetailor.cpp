// Tailor cost rows, interpolation between levels and the change price.
#include "costume/costumetailor.h"
#include "core/standin.h"

#include <cmath>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>
#include <initializer_list>

#include "core/earray.h"
#include "core/nocase.h"
#include "costume/costume.h"
#include "costume/costumemenu.h"
#include "entity/entity.h"

namespace {

// Prices a costume by comparing it with an older one, region by region and part by part, then adds
// the entry fee. Each amount is interpolated between the cost row that covers the character's
// level and the next higher row. Those two rows are cached in g_row and g_next, which are set and
// cleared together, and costume_TailorRow has to run before g_next is read. If nothing carries a
// price, changed colours or removed pieces can still cost the entry fee.
constexpr float kScaleEpsilon = 0.001f;
constexpr uint32_t kEmptyColors[2] = {0x1F1F1Fu, 0xE3E3E3u};
constexpr uint32_t kRgbMask = 0xFFFFFFu;

TailorHooks g_hooks;
const TailorCostSet* g_row;
const TailorCostSet* g_next;

// Rows count levels from 1 while the hook counts from 0, hence the added 1; an entity without a
// character gets level 0.
int levelOf(const Entity* e) {
    if (!e || !e->pchar) return 0;
    return (VTR_CALL_HOOK(g_hooks, experienceLevel, e)) + 1;
}

bool inRow(const TailorCostSet* row, int level) { return row && level >= row->minLevel && level <= row->maxLevel; }

int rowCount() { return eaSize(&g_TailorCosts.sets); }

// Compares addresses without reading the row, so a cached pointer that is no longer in the table
// is dropped before inRow would dereference it.
bool inCache(const TailorCostSet* row) {
    for (int i = 0; i < rowCount(); ++i)
        if (g_TailorCosts.sets[i] == row) return true;
    return false;
}

// Picks the lowest minLevel above this row's maxLevel, whatever the table order. The last row
// returns itself, which interpolate takes as a flat price.
const TailorCostSet* findNext(const TailorCostSet* row) {
    const TailorCostSet* best = nullptr;
    for (int i = 0; i < rowCount(); ++i) {
        const TailorCostSet* r = g_TailorCosts.sets[i];
        if (r->minLevel > row->maxLevel && (!best || r->minLevel < best->minLevel)) best = r;
    }
    return best ? best : row;
}

// t x (q.X - p.X) + p.X, truncated toward zero.
int interpolate(const Entity* e, int TailorCostSet::*field) {
    const TailorCostSet* p = costume_TailorRow(e);
    if (!p) return 0;
    const TailorCostSet* q = costume_TailorNextRow(e);
    // The guards avoid a division by zero. With rows starting at 10 and 15, level 12 gives t = 2 /
    // 5 = 0.4, so costs of 100 and 200 yield 140.
    const float t = p == q || q->minLevel == p->minLevel
                        ? 0.0f
                        : float(levelOf(e) - p->minLevel) / float(q->minLevel - p->minLevel);
    return int(t * float(q->*field - p->*field) + float(p->*field));
}

enum class RegionGroup { None, Head, Upper, Lower };

// Capes, weapons, shields and the like share the upper body prices. Case is ignored, and an
// unknown region falls to None, which costs 0.
RegionGroup groupOf(const char* region) {
    if (!region) return RegionGroup::None;
    if (nocase::equal(region, "Head")) return RegionGroup::Head;
    if (nocase::equal(region, "Lower Body")) return RegionGroup::Lower;
    for (const char* upper : {"Upper Body", "Capes", "Special", "Weapons", "Epic Archetype", "Shields"})
        if (nocase::equal(region, upper)) return RegionGroup::Upper;
    return RegionGroup::None;
}

// A null on either side counts as a difference, even when both are null; sameFx covers the case of
// two absent effects.
bool sameNamed(const char* a, const char* b) { return a && b && nocase::equal(a, b); }

bool sameFx(const char* a, const char* b) {
    if (costume_IsNone(a) && costume_IsNone(b)) return true;
    return sameNamed(a, b);
}

bool sameTexture2(const char* now, const char* old) {
    if (!now || !old) return false;
    // Miniskirt textures are compared over the shorter name's length, so "miniskirt_02" against
    // "miniskirt" compares 9 characters and counts as unchanged.
    if (nocase::compareN(now, "miniskirt", 9) == 0) {
        const size_t n = std::min(std::strlen(now), std::strlen(old));
        return nocase::compareN(now, old, n) == 0;
    }
    return nocase::equal(now, old);
}

// The supergroup costume under edit is compared with the tailor's costume; any other is compared
// with the entity's current one.
const Costume* oldCostumeFor(const Costume* costume, const Entity* e) {
    if (VTR_HOOK_INSTALLED(g_hooks, editedSgCostume) && costume == g_hooks.editedSgCostume() && VTR_HOOK_INSTALLED(g_hooks, tailorCostume))
        return g_hooks.tailorCostume();
    return entCurrentCostume(e);
}

void colorsOf(const Costume* c, int slot, uint32_t out[2]) {
    const CostumePart* part = c && slot < c->numParts && slot < eaSize(&c->parts) ? c->parts[slot] : nullptr;
    // Empty parts report fixed colours, so a leftover colour on a part that shows nothing is not
    // taken as a change.
    if (!part || costume_PartIsEmpty(part)) {
        out[0] = kEmptyColors[0];
        out[1] = kEmptyColors[1];
        return;
    }
    out[0] = part->color[0] & kRgbMask;
    out[1] = part->color[1] & kRgbMask;
}

}  // namespace

void costumeTailorSetHooks(const TailorHooks& hooks) { g_hooks = hooks; }
const TailorHooks& costumeTailorHooks() { return g_hooks; }

void costume_TailorResetCache() { g_row = g_next = nullptr; }

const TailorCostSet* costume_TailorRow(const Entity* e) {
    const int level = levelOf(e);
    // The cached row serves until the level leaves its range or the row leaves the table.
    if (g_row && inCache(g_row) && inRow(g_row, level)) return g_row;
    g_row = g_next = nullptr;
    // Searching from the end makes the later row win where level ranges overlap. If no row covers
    // the level, both pointers stay null and prices come out as 0.
    for (int i = rowCount() - 1; i >= 0; --i)
        if (inRow(g_TailorCosts.sets[i], level)) {
            g_row = g_TailorCosts.sets[i];
            break;
        }
    if (g_row) g_next = findNext(g_row);
    return g_row;
}

const TailorCostSet* costume_TailorNextRow(const Entity* e) {
    // This call refreshes g_next as a side effect, so it must come before the return.
    const TailorCostSet* row = costume_TailorRow(e);
    return row ? g_next : nullptr;
}

int costume_RegionTailorCost(const Entity* e, const char* region) {
    switch (groupOf(region)) {
        case RegionGroup::Head: return interpolate(e, &TailorCostSet::headCost);
        case RegionGroup::Upper: return interpolate(e, &TailorCostSet::upperCost);
        case RegionGroup::Lower: return interpolate(e, &TailorCostSet::lowerCost);
        case RegionGroup::None: break;
    }
    return 0;
}

int costume_PartTailorCost(const Entity* e, const CostumePart* part) {
    switch (groupOf(part ? part->regionName : nullptr)) {
        case RegionGroup::Head: return interpolate(e, &TailorCostSet::headSubCost);
        case RegionGroup::Upper: return interpolate(e, &TailorCostSet::upperSubCost);
        case RegionGroup::Lower: return interpolate(e, &TailorCostSet::lowerSubCost);
        case RegionGroup::None: break;
    }
    return 0;
}

int costume_EntryFee(const Entity* e) { return interpolate(e, &TailorCostSet::entryFee); }

int costume_PartChangeCost(const Entity* e, const CostumePart* part, const CostumePart* old) {
    if (!part) return 0;
    // Every one of the four comparisons must hold; without an old part the full part price is due.
    const bool same = old && sameNamed(part->geometry, old->geometry) && sameNamed(part->texture1, old->texture1) &&
                      sameTexture2(part->texture2, old->texture2) && sameFx(part->fx, old->fx);
    return same ? 0 : costume_PartTailorCost(e, part);
}

int costume_RegionChangeCost(const Costume* costume, const Entity* e, const char* region, bool reversed) {
    const Costume* old = oldCostumeFor(costume, e);
    const Costume* now = costume;
    // Reversed walks the old costume's parts instead, which finds pieces whose region is no longer
    // present in the new one.
    if (reversed) std::swap(now, old);
    if (!now || !region) return 0;
    int total = 0;
    for (int slot = 0; slot < now->numParts && slot < eaSize(&now->parts); ++slot) {
        const CostumePart* part = now->parts[slot];
        if (!part->regionName || !nocase::equal(part->regionName, region)) continue;
        const CostumePart* was = old && slot < eaSize(&old->parts) ? old->parts[slot] : nullptr;
        // A different body set costs the flat region price in place of the sum gathered so far.
        // Going from "veraviri weapons" to "weapons" is exempt and is priced by part.
        if (was && part->bodySetName && was->bodySetName && !nocase::equal(part->bodySetName, was->bodySetName) &&
            !(nocase::equal(part->bodySetName, "weapons") && nocase::equal(was->bodySetName, "veraviri weapons")))
            return costume_RegionTailorCost(e, region);
        total += costume_PartChangeCost(e, part, was);
    }
    return total;
}

int costume_TailorCost(int mode, const Costume* costume, const Entity* e) {
    if (!costume) return 0;
    const int upper = costume_RegionTailorCost(e, "Upper Body");
    // Mode 2 is a flat price that ignores what changed and adds no entry fee.
    if (mode == 2) return 4 * upper;
    const Costume* old = oldCostumeFor(costume, e);
    int price = 0;
    // Mode 0 leaves out the charge for overall scale, though the bone scales below are still
    // charged.
    if (mode != 0 && old && std::fabs(costume->scales[kCostumeScale] - old->scales[kCostumeScale]) > kScaleEpsilon)
        price = 3 * upper;
    for (const char* region :
         {"Head", "Upper Body", "Lower Body", "Weapons", "Capes", "Special", "Shields", "Epic ArcheType"})
        price += costume_RegionChangeCost(costume, e, region, false);
    if (old)
        for (int i = kCostumeBoneScale; i < kCostumeScaleCount; ++i)
            if (std::fabs(costume->scales[i] - old->scales[i]) > kScaleEpsilon) {
                // Charged once however many scales differ. With upper at 100, a new overall scale
                // and new bone scales give 300 + 200 = 500 before the entry fee.
                price += 2 * upper;
                break;
            }
    if (price) return price + costume_EntryFee(e);

    // Reached when nothing had a price. Having no old costume counts as changed, and the top byte
    // of the skin colour is ignored.
    bool changed = !old || (costume->skinColor & kRgbMask) != (old->skinColor & kRgbMask);
    for (int slot = 0; slot < kCostumePartSlots && !changed; ++slot) {
        uint32_t a[2], b[2];
        colorsOf(costume, slot, a);
        colorsOf(old, slot, b);
        changed = a[0] != b[0] || a[1] != b[1];
    }
    // The forward pass looks at the new parts' regions, so a removed cape or special piece shows
    // up in these reversed passes; their amount is dropped and the entry fee alone is charged.
    if (changed || costume_RegionChangeCost(costume, e, "Special", true) ||
        costume_RegionChangeCost(costume, e, "Capes", true))
        return costume_EntryFee(e);
    return 0;
}
