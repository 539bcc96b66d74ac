// Costume validation against the menus, palettes, scale limits and power-set parts.
#include "costume/costumevalidate.h"
#include "core/standin.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "core/earray.h"
#include "core/nocase.h"
#include "core/stringcache.h"
#include "core/tokenize.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumekeys.h"
#include "costume/costumemenu.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entservices.h"
#include "system/error.h"

namespace {

// Checks a costume's part count, scales, parts, colours and power-set pieces, and returns the
// failures as flags, with 0 for none. The body type selects a body set in the costume menu and the
// character's class selects an origin set in it; parts are then searched through regions, bone
// sets and geo sets, skipping locked entries. The check also changes the costume: an old chest
// geometry name is replaced, and colours outside the palette are overwritten with its first
// colour. Lists passed in for bad parts and colours are appended to, not cleared.
constexpr const char* kSoldier = "VeraviriSoldier";
constexpr const char* kWidow = "VeraviriWidow";
constexpr const char* kOldBaggyChest = "V_MALE_TOP.GEO/GEO_Chest_Baggy";
constexpr float kTolerance = 0.001f;
constexpr float kMaxScale = 36.0f;

// Indexed by body type, so the order matters: 0 is Male, 1 Female, 4 Huge.
const char* const kBodySetNames[] = {"Male", "Female", "BasicMale", "BasicFemale", "Huge", "Villain", "Villain2",
                                     "Villain3"};

// Lets a null list count as empty, so the menu loops need no null tests of their own.
template <typename T>
int countOf(T* const* list) {
    return list ? eaSize(&list) : 0;
}

bool same(const char* a, const char* b) { return a && b && nocase::equal(a, b); }
bool emptyGeo(const char* s) { return !s || !*s || nocase::equal(s, "none"); }
// For textures "base" also means nothing chosen, which is not so for geometry.
bool emptyTex(const char* s) { return emptyGeo(s) || nocase::equal(s, "base"); }

// False without an entity or a character. Passing a null entity is how callers turn class matching
// off.
bool hasClass(const Entity* e, const char* name) {
    const EntCharacterServices& chars = entSvcCharacter();
    return e && e->pchar && VTR_CALL_HOOK(chars, classMatches, e, name);
}

// Critters use table 1 whatever the current key selector says.
int keyTable(int critterMode) { return critterMode ? 1 : costume_KeySelector(); }

// Without an entity, or with an empty key list, nothing is locked.
bool locked(const char* const* keys, const Entity* e, int critterMode) {
    return e && countOf(keys) && costume_IsKeyLocked(keys, keyTable(critterMode));
}

int bodySetIndex(const char* name) {
    if (!name) return -1;
    // Searching from the end makes the last of several sets with the same name win.
    for (int i = countOf(g_CostumeMenu.bodySets) - 1; i >= 0; --i)
        if (same(g_CostumeMenu.bodySets[i]->name, name)) return i;
    return -1;
}

const char* bodySetName(int bodyType) {
    return bodyType >= 0 && bodyType < int(sizeof kBodySetNames / sizeof *kBodySetNames) ? kBodySetNames[bodyType]
                                                                                         : nullptr;
}

bool inPalette(const ColorPalette* palette, uint32_t color) {
    // Red is the low byte, then green and blue; the top byte is ignored. Whole numbers up to 255
    // are exact as floats, so the equality test below is reliable for them.
    const float r = float(color & 0xFF), g = float(color >> 8 & 0xFF), b = float(color >> 16 & 0xFF);
    for (int i = 0; i < countOf(palette->colors); ++i) {
        const float* c = palette->colors[i]->rgb;
        if (c[0] == r && c[1] == g && c[2] == b) return true;
    }
    return false;
}

uint32_t firstColor(const ColorPalette* palette) {
    if (!countOf(palette->colors)) return costumeColor(0, 0, 0);
    const float* c = palette->colors[0]->rgb;
    return costumeColor(uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), 255);
}

// Names in the first two lists match without any key check; entries in the third must also be
// unlocked.
bool texMatchesMask(const CostumeGeoSet* gs, const char* tex2, const Entity* e, int critterMode) {
    for (int i = 0; i < countOf(gs->maskNames); ++i)
        if (same(gs->maskNames[i], tex2)) return true;
    for (int i = 0; i < countOf(gs->masks); ++i)
        if (same(gs->masks[i], tex2)) return true;
    for (int i = 0; i < countOf(gs->mask); ++i)
        if (same(gs->mask[i]->name, tex2) && !locked(gs->mask[i]->keys, e, critterMode)) return true;
    return false;
}

bool legalInGeoSet(const CostumeGeoSet* gs, const CostumePart* part, const Entity* e, int critterMode) {
    const bool hasFx = !costume_IsNone(part->fx);
    const bool geoEmpty = emptyGeo(part->geometry);
    // An empty geometry matches from the start, and empty textures need no entry to vouch for
    // them.
    bool fxSeen = false, counting = geoEmpty, counted = false, tex1Ok = emptyTex(part->texture1),
         tex2Ok = emptyTex(part->texture2);
    for (int i = countOf(gs->info) - 1; i >= 0; --i) {
        const CostumeTexSet* info = gs->info[i];
        // Locked or devOnly entries are skipped before they can start the match or supply a
        // texture.
        if (locked(info->keys, e, critterMode) || info->devOnly) continue;
        if (hasFx && !same(info->fxName, part->fx)) continue;
        fxSeen = fxSeen || hasFx;
        // Walking down from the last entry, the first geometry match switches counting on and it
        // stays on. If entry 1 has the part's geometry, entry 0 may supply a texture too, even
        // with another geometry.
        if (!counting && same(info->geo, part->geometry)) counting = true;
        if (!counting) continue;
        counted = true;
        tex1Ok = tex1Ok || same(info->texName1, part->texture1);
        tex2Ok = tex2Ok || same(info->texName2, part->texture2);
    }
    if (!tex2Ok) tex2Ok = texMatchesMask(gs, part->texture2, e, critterMode);
    // Counted demands at least one usable entry, so even an empty geometry fails in a geo set that
    // has none. The two textures may come from different entries.
    return (!hasFx || fxSeen) && counted && tex1Ok && tex2Ok;
}

}  // namespace

bool costumeMenu_OriginMatchesClass(const Entity* e, const char* originSetName, int general) {
    if (!originSetName) return false;
    if (!general) {
        // A character of this class matches its own set and not "all"; the general flag skips both
        // class tests.
        if (hasClass(e, kSoldier)) return same(originSetName, kSoldier);
        if (hasClass(e, kWidow)) return same(originSetName, kWidow);
    }
    return same(originSetName, "all");
}

void costume_GetBodyTypeSetIndex(const Costume* costume, const Entity* e, int* bodySet, int* originSet,
                                 int generalOrigin) {
    const int b = costume ? bodySetIndex(bodySetName(costume->bodyType)) : -1;
    int o = -1;
    if (b >= 0) {
        const CostumeBodySet* set = g_CostumeMenu.bodySets[b];
        const Entity* classOwner = generalOrigin ? nullptr : e;
        const char* want = hasClass(classOwner, kSoldier) ? kSoldier
                           : hasClass(classOwner, kWidow) ? kWidow
                                                          : "All";
        for (int i = countOf(set->origins) - 1; i >= 0 && o < 0; --i)
            if (same(set->origins[i]->name, want)) o = i;
        // Falls back to the first origin set when no name matches. The index is 0 even if the list
        // is empty, so callers must check it against the count.
        if (o < 0) o = 0;
    }
    if (bodySet) *bodySet = b;
    if (originSet) *originSet = o;
}

int costume_CheckScaleLimits(const float* ranges, const float v[7]) {
    // With no ranges known, the shape is accepted unchecked.
    if (!ranges) return 1;
    const float level = v[0] + 1, k = 0.5f;
    for (int i = 0; i < 4; ++i) {
        // The allowed window moves with the bone scale v[0]. At v[0] = 0 and a range of 0.4 it
        // runs from 1 * 1.6 * 0.5 - 1 = -0.2 to 0.2; at v[0] = 0.5 it runs from 0.2 to 0.6.
        const float low = level * (2 - ranges[i]) * k - 1, high = low + ranges[i];
        if (v[1 + i] < low - kTolerance || v[1 + i] > high + kTolerance) return 0;
    }
    if (v[5] < -(std::fabs(ranges[4]) + kTolerance) || v[5] > std::fabs(ranges[5]) + kTolerance)
        return 0;
    // This value has fixed limits, -0.9 to 5 with the tolerance included, and does not depend on
    // the body's ranges.
    if (v[6] < -0.901f || v[6] > 5.001f) return 0;
    return 1;
}

int costume_CheckPalettes(const Entity* e, Costume* costume, int** badColors) {
    int bodySet = -1, originSet = -1;
    costume_GetBodyTypeSetIndex(costume, e, &bodySet, &originSet);
    // Without a usable body or origin set there is no palette to compare with, so the colours
    // pass.
    if (bodySet < 0 || originSet < 0) return 1;
    const CostumeBodySet* set = g_CostumeMenu.bodySets[bodySet];
    if (originSet >= countOf(set->origins)) return 1;
    const CostumeOriginSet* origin = set->origins[originSet];
    int ok = 1;
    if (countOf(origin->skinColors) && !inPalette(origin->skinColors[0], costume->skinColor)) {
        costume->skinColor = firstColor(origin->skinColors[0]);
        // Entry 0 stands for the skin, which is why parts are reported as slot + 1.
        if (badColors) eaiPush(badColors, 0);
        ok = 0;
    }
    if (!countOf(origin->bodyColors)) return ok;
    const ColorPalette* body = origin->bodyColors[0];
    for (int slot = 0; slot < eaSize(&costume->parts); ++slot) {
        CostumePart* part = costume->parts[slot];
        for (int c = 0; c < 4; ++c) {
            if (inPalette(body, part->color[c])) continue;
            part->color[c] = firstColor(body);
            // Pushed per colour, so one slot can appear up to four times in the list.
            if (badColors) eaiPush(badColors, slot + 1);
            ok = 0;
        }
    }
    return ok;
}

int costume_PartIsAllowed(int bodyType, int slot, const CostumePart* part, const Entity* e, int critterMode,
                          int generalOrigin) {
    const BodyPart* bp = bodyPartAt(slot);
    if (!bp || !bp->name || !part) return 0;
    const bool geoEmpty = emptyGeo(part->geometry), tex1Empty = emptyTex(part->texture1);
    // A part with no geometry and no first texture is refused for the four required body parts.
    // Elsewhere it passes if the second texture and effect are empty too; otherwise it must be
    // found in the menu like any other.
    if (geoEmpty && tex1Empty) {
        for (const char* required : {"pants", "chest", "gloves", "boots"})
            if (nocase::equal(bp->name, required)) return 0;
        if (emptyTex(part->texture2) && costume_IsNone(part->fx)) return 1;
    }
    // Placed after the empty-part test, so empty parts pass for other body types as well.
    if (bodyType != 0 && bodyType != 1 && bodyType != 4) return 0;
    // Players may keep the wisps aura unless their player data forbids it (nothing forbids it yet).
    if (nocase::equal(bp->name, "aura") && part->fx && strstri(part->fx, "wisps") && e && e->pl) return 1;

    const int b = bodySetIndex(bodySetName(bodyType));
    if (b < 0) return 0;
    const CostumeBodySet* set = g_CostumeMenu.bodySets[b];
    // Critters are matched without their class, which leaves them the "all" origin sets; the key
    // checks below still receive the entity.
    const Entity* classOwner = critterMode ? nullptr : e;
    for (int o = 0; o < countOf(set->origins); ++o) {
        const CostumeOriginSet* origin = set->origins[o];
        if (!costumeMenu_OriginMatchesClass(classOwner, origin->name, generalOrigin)) continue;
        for (int r = 0; r < countOf(origin->regions); ++r) {
            const CostumeRegion* region = origin->regions[r];
            if (locked(region->keys, e, critterMode)) continue;
            for (int s = 0; s < countOf(region->boneSets); ++s) {
                const CostumeBoneSet* bs = region->boneSets[s];
                if (locked(bs->keys, e, critterMode)) continue;
                for (int g = 0; g < countOf(bs->geo); ++g) {
                    const CostumeGeoSet* gs = bs->geo[g];
                    if (locked(gs->keys, e, critterMode) || gs->noDisplay) continue;
                    if (!same(gs->bodyPartName, bp->name)) continue;
                    // One geo set that accepts the part is enough, so the search ends at the
                    // first.
                    if (legalInGeoSet(gs, part, e, critterMode)) return 1;
                }
            }
        }
    }
    return 0;
}

int costume_Validate(Entity* e, Costume* costume, int generalOrigin, int** badParts, int** badColors,
                     int critterMode) {
    if (!costume) return 0;
    int flags = 0;
    if (costume->numParts != bodyPartCount()) {
        Errorf("Appearance num parts mismatch. Alert a programmer");
        // Too many parts ends the check at once; too few is flagged and the remaining checks go
        // on.
        if (costume->numParts > bodyPartCount()) return kCostumeBadPartCount;
        flags |= kCostumeBadPartCount;
    }
    if (std::fabs(costume->scales[kCostumeScale]) > kMaxScale) flags |= kCostumeBadScale;
    for (int i = kCostumeBoneScale; i < kCostumeScaleCount; ++i)
        if (std::fabs(costume->scales[i]) > 1) flags |= kCostumeBadScale;
    if (e) {
        const CostumeBodyType& row = costume_BodyTypeInfo(costume->bodyType);
        float ranges[6];
        const EntAnimationServices& anim = entSvcAnimation();
        // The ranges are used only if the hook reports success; otherwise null is passed below and
        // the shape limits are not applied.
        const bool typed = row.entTypeName && VTR_CALL_HOOK(anim, entTypeShapeRanges, row.entTypeName, ranges);
        const float* s = costume->scales;
        const float values[7] = {s[kCostumeBoneScale], s[kCostumeShoulderScale], s[kCostumeChestScale],
                                 s[kCostumeWaistScale], s[kCostumeHipScale], s[kCostumeLegScale],
                                 s[kCostumeArmScale]};
        if (!costume_CheckScaleLimits(typed ? ranges : nullptr, values)) flags |= kCostumeBadScale;
    }
    // The loops below index the parts array directly, so an array of another size stops here, with
    // colours and power-set pieces left unchecked.
    if (eaSize(&costume->parts) != kCostumePartSlots) return flags | kCostumeBadPartCount;

    for (int slot = 0; slot < costume->numParts; ++slot) {
        CostumePart* part = costume->parts[slot];
        if (costume_PartIsAllowed(costume->bodyType, slot, part, e, critterMode, generalOrigin)) continue;
        if (part->geometry && std::strstr(part->geometry, kOldBaggyChest)) {
            // The new name stays on the part even if the second test fails and the slot is
            // reported.
            part->geometry = stringCacheAdd("Baggy");
            if (costume_PartIsAllowed(costume->bodyType, slot, part, e, critterMode, generalOrigin)) continue;
        }
        flags |= kCostumeBadPart;
        if (badParts) eaiPush(badParts, slot);
    }
    // Runs after the part checks and may rewrite colours in the costume, so a second validation
    // can come out without this flag.
    if (!costume_CheckPalettes(e, costume, badColors)) flags |= kCostumeBadColor;

    const EntCharacterServices& chars = entSvcCharacter();
    // Needs all three hooks, since the loop calls them directly.
    if (e && e->pchar && !critterMode && VTR_HOOK_INSTALLED(chars, powerSetCount) && VTR_HOOK_INSTALLED(chars, powerSetAt) && VTR_HOOK_INSTALLED(chars, powerSetCostumeParts)) {
        const int setCount = chars.powerSetCount(e);
        for (int i = 0; i < setCount; ++i) {
            const BasePowerSet* base = chars.powerSetAt(e, i);
            const char* const* tags = base ? chars.powerSetCostumeParts(base) : nullptr;
            for (int n = 0; n < eaSize(&tags); ++n) {
                const CostumePart* preset = costumeMenu_TaggedCostumePart(costume->bodyType, tags[n]);
                if (!preset) continue;
                const int index = bodyPartIndexFromName(preset->name);
                // The slot just has to hold something; its contents are not compared with the
                // preset. A preset whose body part is unknown or beyond the array is passed over.
                if (index >= 0 && index < eaSize(&costume->parts) && costume_PartIsEmpty(costume->parts[index]))
                    flags |= kCostumeMissingPowerPart;
            }
        }
    }
    return flags;
}
