// The costume editing model over the costume menu tree. The selection lives in the menu records'
// editor fields, so returning to a region shows what was chosen there before.
#include "charcreate/costumemodel.h"
#include "core/standin.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/mainloop.h"
#include "character/character.h"
#include "character/classes.h"
#include "character/powerdict.h"
#include "charcreate/costumecolors.h"
#include "charcreate/costumesets.h"
#include "charcreate/creation.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/stringcache.h"
#include "core/tokenize.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumeapply.h"
#include "costume/costumekeys.h"
#include "costume/costumemenu.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entservices.h"
#include "renderer/rdrrequests.h"
#include "renderer/texlib.h"
#include "ui/uimenu.h"

namespace {

// Holds the body set and origin set indexes, the open region and the override flags. The choices
// inside a region are not here but in the menu records, so both together make up the selection.
CostumeEditorState g_editor;
// Bit k stands for costume slot k. It keeps the result of the last costumeTransparentPartMask
// call, whichever costume that was for.
uint32_t g_transparentMask = 0;
// A refresh that finds a locked piece resets the costume, and the reset refreshes again: a menu
// whose first choices are locked too must not recurse without end.
bool g_resetting = false;

template <class T>
int countOf(T* const* list) {
    // eaSize wants the address of the array pointer. Taking the list by value gives a local whose
    // address can be passed, so callers can hand in const members directly.
    return eaSize(&list);
}

// Two null names count as equal, but null and an empty string do not; isNone is the test that
// treats those two alike.
bool sameName(const char* a, const char* b) { return a && b ? nocase::equal(a, b) : a == b; }
// Compares whole entries without case, not substrings, and steps over null entries.
bool hasWord(const char* const* list, const char* word) {
    for (int i = 0; i < eaSize(&list); ++i)
        if (list[i] && nocase::equal(list[i], word)) return true;
    return false;
}
bool isNone(const char* name) { return !name || !*name || nocase::equal(name, "none"); }
bool editNpc() { return g_editNpc != 0; }
int keySelector() { return costumeCritterValue() > 0 ? 1 : 0; }
bool keysOk(const char* const* keys) { return costumeKeysUnlocked(keys); }
bool shellbackUnlocked() { return costume_HasUnlockedKey("ShellbackPack", keySelector()); }
// The body parts that give way to the shellback pack: once it is unlocked, geoSetIsHidden and the
// refresh drop pieces on these parts unless they carry the ShellbackPack key.
bool backLikePart(const char* bodyPart) {
    for (const char* name : {"Back", "Cape", "Broach", "Collar"})
        if (bodyPart && nocase::equal(bodyPart, name)) return true;
    return false;
}
bool inTailor() { return menuIsCurrent(MENU_TAILOR); }

// An index past its list goes back to the first entry; none for an empty list.
int settle(int32_t* index, int count) {
    // The correction is written back to the record: index 5 in a list of 3 becomes 0 and stays 0.
    // An empty list returns -1 and leaves the index as it was.
    if (count <= 0) return -1;
    if (*index < 0 || *index >= count) *index = 0;
    return *index;
}

int regionLimit(const CostumeOriginSet* origin) { return std::min(kCostumeShownRegions, origin->regionCount); }

int levelOf(const Entity* e) { return e && e->pchar ? e->pchar->level : 0; }

// The shared test behind texChoiceIsHidden and the validation, which differ in whose level counts.
// An index outside the list is reported as not hidden, so callers that need a real entry must
// check the range themselves.
bool texHidden(const CostumeGeoSet* geo, int index, bool skipClothTest, const Entity* levelEntity) {
    if (editNpc()) return false;
    if (index < 0 || index >= countOf(geo->info)) return false;
    const CostumeTexSet* t = geo->info[index];
    if (t->devOnly) return true;
    if (!keysOk(t->keys)) return true;
    // The choice's own bone set name goes along, so cloth worn as part of that same set is no
    // conflict. Cloth in a current set of another name hides the choice.
    if (!skipClothTest && hasWord(t->flags, "cloth") && geo->boneSet &&
        costumeClothConflict(geo->boneSet->name, nullptr))
        return true;
    // A legacy choice is hidden unless the override is on. In the tailor the entry at
    // tailorStartInfo stays available as well, so that one choice is not taken away.
    if (t->legacy && !g_editor.legacyOverride && !(inTailor() && index == geo->tailorStartInfo)) return true;
    if (hasWord(t->flags, "EyeAura") && costumeWearsAnimalHead()) return true;
    // A requirement of 0 means none. With no entity or no pchar the level is 0, so a choice that
    // needs level 20 is hidden then, as it is at level 19.
    if (t->level != 0 && levelOf(levelEntity) < t->level) return true;
    return false;
}

// The walk of the cloth and animal-head tests: the current bone set of each shown region.
template <class Fn>
bool anyCurrentBoneSet(const CostumeRegion* skip, Fn fn) {
    // Looking up the current bone set settles its index, so even these yes-or-no tests can write a
    // corrected index into the menu tree.
    const CostumeOriginSet* origin = costumeCurrentOrigin();
    if (!origin) return false;
    for (int r = 0; r < regionLimit(origin); ++r) {
        CostumeRegion* region = origin->regions[r];
        if (region == skip) continue;
        if (const CostumeBoneSet* b = costumeCurrentBoneSet(region); b && fn(b)) return true;
    }
    return false;
}

// The flag on the bone set, or on one of its geo sets that names a body part or that geo set's
// current choice.
bool flaggedPiece(const CostumeBoneSet* b, const char* flag) {
    if (hasWord(b->flags, flag)) return true;
    for (int g = 0; g < b->geoCount; ++g) {
        CostumeGeoSet* geo = b->geo[g];
        if (!geo->bodyPartName) continue;
        if (hasWord(geo->flags, flag)) return true;
        if (const CostumeTexSet* t = costumeCurrentTexChoice(geo); t && hasWord(t->flags, flag)) return true;
    }
    return false;
}

Costume* costumeOf(Entity* e) { return e ? e->costume : nullptr; }

// A body part name that has no slot can give a negative index; that and an index past the list
// both come back as null, so callers need one check.
CostumePart* partAt(Costume* c, int k) { return c && k >= 0 && k < eaSize(&c->parts) ? c->parts[k] : nullptr; }

// Colours and the display names do not count: a slot with colours but with no geometry, textures
// or fx is free for another piece to claim.
bool partHolds(const CostumePart* p) {
    return !isNone(p->geometry) || !isNone(p->texture1) || !isNone(p->texture2) || !isNone(p->fx);
}

const char* noneIfEmpty(const char* name) { return isNone(name) ? "none" : name; }

// The choice's own second texture wins when it is a real name and the choice has no mask variant.
// Otherwise a geo set with mask records supplies the name: with texName2 "Mask" and currentMask 2,
// the slot gets the name of mask 2.
void writeTexture2(Costume* c, int k, const CostumeGeoSet* geo, const CostumeTexSet* t) {
    const char* tex2 = t->texName2;
    if (tex2 && !t->hasMaskVariant && !nocase::equal(tex2, "Mask")) {
        costume_SetPartTex2(noneIfEmpty(tex2), c, k);
    } else if (countOf(geo->mask) > 0) {
        // A negative mask index means that no mask is chosen, which costumeMenuSelectPart leaves
        // behind when nothing matched. The choice's own second texture is then written instead.
        if (geo->currentMask < 0) {
            costume_SetPartTex2(noneIfEmpty(tex2), c, k);
        } else {
            const CostumeMask* m = costumeCurrentMask(const_cast<CostumeGeoSet*>(geo));
            costume_SetPartTex2(noneIfEmpty(m ? m->name : nullptr), c, k);
        }
    } else if (tex2) {
        costume_SetPartTex2(noneIfEmpty(tex2), c, k);
    }
    // Without a second texture the slot keeps its own.
}

// Empties the names as well as the pieces, so a later costumeMenuSelectPart finds no region for
// this slot. The colours are left alone.
void clearSlot(Costume* c, int k) {
    CostumePart* p = partAt(c, k);
    if (!p) return;
    p->displayName = p->regionName = p->bodySetName = stringCacheAdd("");
    costume_SetPartGeometry("None", c, k);
    costume_SetPartTex1("none", c, k);
    costume_SetPartTex2("none", c, k);
    costume_SetPartFx("None", c, k);
}

// Walks every (body set, origin set) pair the validation covers.
template <class Fn>
void forOrigins(bool all, Fn fn) {
    // Without the all flag, just the pair matching the editor's two indexes is visited. The
    // indexes are compared as they stand, not settled, so a pair out of range visits nothing.
    const int bodies = countOf(g_CostumeMenu.bodySets);
    for (int b = 0; b < bodies; ++b) {
        CostumeBodySet* body = g_CostumeMenu.bodySets[b];
        for (int o = 0; o < countOf(body->origins); ++o)
            if (all || (b == g_editor.curBodySet && o == g_editor.curOriginSet)) fn(body->origins[o]);
    }
}

// Steps an index forward while the test says hidden; back to 0 at the end of the list.
template <class Hidden>
void stepForward(int32_t* index, int count, Hidden hidden) {
    // Unlike stepCyclic, an empty list leaves the index unchanged here.
    if (count <= 0) return;
    if (*index < 0 || *index >= count) *index = 0;
    while (hidden(*index)) {
        // The wrap ends the search without testing entry 0 again. In a list of 4 starting at 2,
        // with 2 and 3 hidden, the result is 0 whatever the test says about 0.
        if (++*index >= count) {
            *index = 0;
            return;
        }
    }
}

// Steps cyclically while hidden; 0 when it comes round to where it started.
template <class Hidden>
void stepCyclic(int32_t* index, int count, Hidden hidden) {
    if (count <= 0) {
        *index = 0;
        return;
    }
    if (*index < 0 || *index >= count) *index = 0;
    // Remembering the start bounds the loop when every entry is hidden. In a list of 4 starting at
    // 2, with 2, 3 and 0 hidden, this lands on 1, where stepForward would have stopped at 0.
    const int start = *index;
    while (hidden(*index)) {
        *index = (*index + 1) % count;
        if (*index == start) {
            *index = 0;
            return;
        }
    }
}

// The own region is not skipped in the cloth test. While a step function moves currentBoneSet in
// place, the candidate is the region's current set, and a set never conflicts with its own name.
bool boneSetHiddenAt(const CostumeRegion* region, int i) { return costumeChoiceIsHidden(region->boneSets[i], false); }

// Every geo set of the region's shown bone sets.
template <class Fn>
void forShownGeoSets(CostumeRegion* region, Fn fn) {
    // The hidden test runs just before each bone set's geo sets are visited, so changes made by
    // the callback to earlier sets can affect it. Geo sets of hidden bone sets are not visited and
    // keep their indexes.
    for (int b = 0; b < countOf(region->boneSets); ++b) {
        CostumeBoneSet* bs = region->boneSets[b];
        if (costumeChoiceIsHidden(bs, false)) continue;
        for (int g = 0; g < countOf(bs->geo); ++g) fn(bs->geo[g]);
    }
}

// "all" is open even without a class. The two special origins need the class to list the same word
// among its restrictions, and any other name is refused.
bool originAllowed(const CharacterClass* cls, const char* name) {
    if (!name) return false;
    if (nocase::equal(name, "all")) return true;
    if (!cls) return false;
    for (const char* special : {"VeraviriSoldier", "VeraviriWidow"})
        if (nocase::equal(name, special) && hasWord(cls->ppchSpecialRestrictions, special)) return true;
    return false;
}

// The direction matters when a name occurs twice: with "Male" at 1 and 6, lastFirst gives 6 and
// the forward search gives 1.
int findBodySet(const char* name, bool lastFirst) {
    const int n = countOf(g_CostumeMenu.bodySets);
    for (int i = 0; i < n; ++i) {
        const int at = lastFirst ? n - 1 - i : i;
        if (sameName(g_CostumeMenu.bodySets[at]->name, name)) return at;
    }
    return -1;
}

}  // namespace

// Hands out the live state, not a copy: a write through this reference changes what the next
// refresh or validation works from.
CostumeEditorState& costumeEditor() { return g_editor; }

bool costumeKeysUnlocked(const char* const* keys) { return costume_IsKeyUnlocked(keys, keySelector()); }

int costumeCritterValue() {
    const EntMovementServices& movement = entSvcMovement();
    return VTR_CALL_HOOK(movement, altMode);
}

// The controlled entity is the override, else (alternate mode above 0) the custom critter's
// preview the story-arc editor put in the alternate slot, else the player's.
Entity* costumeEditEntity() {
    const EntMovementServices& movement = entSvcMovement();
    Entity* e = VTR_CALL_HOOK(movement, playerPtr);
    return e ? e : entPlayerPtr();
}

Costume* costumeEditCostume() { return costumeOf(costumeEditEntity()); }

const CostumeOriginSet* costumeCurrentOrigin() {
    const int bodies = countOf(g_CostumeMenu.bodySets);
    if (bodies == 0) return nullptr;
    // The body set is settled first because the origin index is measured against that body's own
    // list.
    settle(&g_editor.curBodySet, bodies);
    CostumeBodySet* body = g_CostumeMenu.bodySets[g_editor.curBodySet];
    if (settle(&g_editor.curOriginSet, countOf(body->origins)) < 0) return nullptr;
    return body->origins[g_editor.curOriginSet];
}

CostumeBoneSet* costumeCurrentBoneSet(CostumeRegion* region) {
    if (!region) return nullptr;
    const int at = settle(&region->currentBoneSet, countOf(region->boneSets));
    return at < 0 ? nullptr : region->boneSets[at];
}

CostumeTexSet* costumeCurrentTexChoice(CostumeGeoSet* geo) {
    if (!geo) return nullptr;
    const int at = settle(&geo->currentInfo, countOf(geo->info));
    return at < 0 ? nullptr : geo->info[at];
}

CostumeMask* costumeCurrentMask(CostumeGeoSet* geo) {
    // The negative index must be caught before settle, which would turn "no mask" into mask 0.
    if (!geo || geo->currentMask < 0) return nullptr;
    const int at = settle(&geo->currentMask, countOf(geo->mask));
    return at < 0 ? nullptr : geo->mask[at];
}

// ---- Availability

bool costumeClothConflict(const char* name, const CostumeRegion* skipRegion) {
    // Sets of the same name do not conflict, so one cloth outfit may spread over several regions.
    // skipRegion leaves out a region whose current set is about to be replaced.
    return anyCurrentBoneSet(skipRegion, [name](const CostumeBoneSet* b) {
        return !sameName(b->name, name) && flaggedPiece(b, "cloth");
    });
}

bool costumeWearsAnimalHead() {
    return anyCurrentBoneSet(nullptr, [](const CostumeBoneSet* b) { return flaggedPiece(b, "AnimalHead"); });
}

// The answer depends on whether a count is asked for. With a single shown set called "None", a
// caller passing count gets 1 and hidden, while a caller passing null gets not hidden. A locked
// region returns before count is written, so the caller should set it beforehand.
bool regionIsHidden(const CostumeRegion* region, int* count) {
    if (!region) return true;
    if (editNpc()) {
        if (count) *count = region->boneSetCount;
        return false;
    }
    if (!keysOk(region->keys)) return true;
    // A region with no bone sets at all is shown, unlike one whose sets are all hidden.
    if (countOf(region->boneSets) == 0) {
        if (count) *count = 0;
        return false;
    }
    int shown = 0;
    bool named = false;
    for (int b = 0; b < countOf(region->boneSets); ++b) {
        const CostumeBoneSet* bs = region->boneSets[b];
        if (costumeChoiceIsHidden(bs, false)) continue;
        ++shown;
        // A bone set without a name counts as a real choice here; just the literal "None" does
        // not.
        if (!(bs->name && nocase::equal(bs->name, "None"))) named = true;
    }
    if (count) {
        *count = shown;
        return !named;
    }
    return shown == 0;
}

bool costumeChoiceIsHidden(const CostumeBoneSet* bs, bool skipOwnRegion) {
    if (!bs || editNpc()) return false;
    if (!keysOk(bs->keys)) return true;
    // In the tailor the legacy set at the region's tailorStartBoneSet stays on offer. The set must
    // know its region for that exception to apply.
    if (bs->legacy && !g_editor.legacyOverride &&
        (!inTailor() || !bs->region || bs->index != bs->region->tailorStartBoneSet))
        return true;
    if (bs->unusable) return true;
    // skipOwnRegion suits a choice that would replace the region's current set: that set's cloth
    // then does not count against it.
    if (hasWord(bs->flags, "cloth") && costumeClothConflict(bs->name, skipOwnRegion ? bs->region : nullptr))
        return true;
    // Sets with the pack key are shown without looking at their geo sets. The tests above still
    // apply to them.
    if (hasWord(bs->keys, "ShellbackPack")) return false;
    // One shown geo set is enough to show the bone set. A set without geo sets falls through to
    // the last rule, which hides the "None" cape while the shellback pack is unlocked.
    if (bs->geoCount > 0) {
        for (int g = 0; g < bs->geoCount; ++g)
            if (!geoSetIsHidden(bs->geo[g])) return false;
        return true;
    }
    // Names come from the string cache, which keeps the first spelling it met: compared without
    // case here too.
    return bs->region && sameName(bs->region->name, "Capes") && shellbackUnlocked() && sameName(bs->name, "None");
}

// Judges the geo set itself and not its texture choices, so a set whose choices are all hidden can
// still be shown. A null geo set is reported as not hidden.
bool geoSetIsHidden(const CostumeGeoSet* geo) {
    if (!geo || editNpc()) return false;
    if (geo->noDisplay) return true;
    if (!keysOk(geo->keys)) return true;
    if (geo->legacy && !g_editor.legacyOverride &&
        !(inTailor() && geo->boneSet && geo->index == geo->boneSet->tailorStartGeoSet))
        return true;
    if (hasWord(geo->flags, "cloth") && geo->boneSet && costumeClothConflict(geo->boneSet->name, nullptr)) return true;
    if (geo->unusable) return true;
    // With the pack unlocked, pieces carrying its key are shown and other pieces on the back,
    // cape, broach or collar are hidden. Other body parts are unaffected.
    if (shellbackUnlocked()) {
        if (hasWord(geo->keys, "ShellbackPack")) return false;
        if (backLikePart(geo->bodyPartName)) return true;
    }
    return false;
}

// The level comes from the player's entity, whereas costumeMenuValidateAll passes the entity being
// edited. The two can differ while a custom critter is edited.
bool texChoiceIsHidden(const CostumeGeoSet* geo, int index, bool skipClothTest) {
    return geo && texHidden(geo, index, skipClothTest, entPlayerPtr());
}

// Masks follow the key, legacy and developer rules of textures, but there is no level or cloth
// test for them.
bool maskIsHidden(const CostumeGeoSet* geo, int index) {
    if (!geo || editNpc() || index < 0 || index >= countOf(geo->mask)) return false;
    const CostumeMask* m = geo->mask[index];
    if (m->devOnly) return true;
    if (!keysOk(m->keys)) return true;
    return m->legacy && !g_editor.legacyOverride && !(inTailor() && index == geo->tailorStartMask);
}

// True just for the Back slot of a character with one of the two power sets in any build. The
// refresh uses it to leave an unclaimed Back slot as it is instead of clearing it.
bool costumeKeepsShellbackPack(const Entity* e, int partIndex) {
    const BodyPart* bp = bodyPartAt(partIndex);
    if (!bp || !bp->name || !nocase::equal(bp->name, "Back") || !e || !e->pchar) return false;
    for (const char* full : {"Veraviri_Soldiers.Shellback_Soldier", "Training_Gadgets.Shellback_Training"}) {
        const BasePowerSet* set = powerdict_GetBasePowerSetByFullName(&g_PowerDictionary, full, false);
        if (set && character_FindPowerSetInAnyBuild(set, e->pchar)) return true;
    }
    return false;
}

// ---- The refresh

void costumeMenuRefreshParts(bool clearCostumeSet) {
    // Turns the selection into the worn costume. Slots start as unclaimed, the current pieces of
    // each region claim and fill theirs, and what is left unclaimed is emptied before the colours
    // are linked and the costume is applied.
    Entity* e = costumeEditEntity();
    Costume* c = costumeOf(e);
    const CostumeOriginSet* origin = costumeCurrentOrigin();
    if (!c || !origin) {
        if (clearCostumeSet) g_editor.curCostumeSet = -1;
        return;
    }
    bool unclaimed[kCostumePartSlots];
    // Slots from numParts up start as claimed, so the clearing pass leaves them alone unless a
    // cloth clash marks them.
    for (int k = 0; k < kCostumePartSlots; ++k) unclaimed[k] = k < c->numParts;
    const char* clothName = nullptr;
    bool forbidden = false;
    const bool npc = editNpc();
    const bool shellback = !npc && shellbackUnlocked();
    for (int r = 0; r < regionLimit(origin); ++r) {
        CostumeRegion* region = origin->regions[r];
        if (!npc) {
            if (!keysOk(region->keys)) continue;
            // A region takes part if any of its bone sets, not just the current one, has an
            // unlocked geo set. This looks at keys alone; legacy, cloth and display flags play no
            // role.
            bool usable = false;
            for (int b = 0; b < countOf(region->boneSets) && !usable; ++b) {
                const CostumeBoneSet* bs = region->boneSets[b];
                if (!keysOk(bs->keys)) continue;
                for (int g = 0; g < countOf(bs->geo) && !usable; ++g) usable = keysOk(bs->geo[g]->keys);
            }
            if (!usable) continue;
        }
        CostumeBoneSet* b = costumeCurrentBoneSet(region);
        if (!b) continue;
        // A locked current set is still written to the costume. The flag makes the reset happen
        // once the whole pass is finished.
        if (!keysOk(b->keys)) forbidden = true;
        // Walks from the last geo set to the first, which decides who wins a shared body part. If
        // geo sets 2 and 5 name the same part, 5 fills the slot and 2 is normally skipped.
        for (int g = countOf(b->geo) - 1; g >= 0; --g) {
            CostumeGeoSet* geo = b->geo[g];
            if (!npc) {
                if (!keysOk(geo->keys)) continue;
                if (shellback && !hasWord(geo->keys, "ShellbackPack") && backLikePart(geo->bodyPartName)) continue;
            }
            if (!geo->bodyPartName) continue;
            const int k = bodyPartIndexFromName(geo->bodyPartName);
            CostumePart* part = partAt(c, k);
            // The index is checked against the fixed size of the unclaimed array as well as
            // against the costume's part list, since both are indexed with it below.
            if (k < 0 || k >= kCostumePartSlots || !part) continue;
            const CostumeTexSet* t = costumeCurrentTexChoice(geo);
            if (!t) continue;
            // The first claim holds while the slot contains something. An open geo set may
            // overwrite it, so the piece the user is working on shows; a claimed but empty slot
            // can be filled by anyone.
            if (!geo->isOpen && !unclaimed[k] && partHolds(part)) continue;
            unclaimed[k] = false;
            // The flag can sit on the bone set, the geo set or the choice. The first cloth piece
            // fixes the allowed bone set name. A cloth piece from another set is still written
            // below, but its slot is marked unclaimed again, so a later piece may take it or the
            // last pass clears it.
            if (hasWord(b->flags, "cloth") || hasWord(geo->flags, "cloth") || hasWord(t->flags, "cloth")) {
                if (!clothName) clothName = b->name ? b->name : "";
                else if (!sameName(clothName, b->name ? b->name : "")) unclaimed[k] = true;
            }
            if (!keysOk(t->keys)) forbidden = true;
            costume_SetPartNames(geo->displayName, k, c, region->name, b->name);
            costume_SetPartGeometry(t->geo, c, k);
            costume_SetPartTex1(noneIfEmpty(t->texName1), c, k);
            costume_SetPartFx(t->fxName, c, k);
            // A geo set with two colours repeats them in the second pair, so colours 2 and 3
            // cannot keep values left by an earlier piece with four.
            if (geo->numColor == 2) {
                part->color[2] = part->color[0];
                part->color[3] = part->color[1];
            }
            writeTexture2(c, k, geo, t);
        }
    }
    // Runs after all regions, because a slot passed over by one region may be claimed by a later
    // one.
    for (int k = 0; k < kCostumePartSlots; ++k)
        if (unclaimed[k] && !costumeKeepsShellbackPack(e, k)) clearSlot(c, k);
    if (costumeColors().colorsLinked) costumeApplyLinkedColors(e);
    costume_Apply(e);
    // The reset is limited to the costume menu and to a pass that is not itself part of a reset.
    // In the tailor, locked pieces do not throw the costume away.
    if (forbidden && menuIsCurrent(MENU_COSTUME) && !npc && !g_resetting) costumeReset(false);
    if (clearCostumeSet) g_editor.curCostumeSet = -1;
}

const CostumeGeoSet* costumeMenuGetCurrentPart(int mode) {
    const CostumeOriginSet* origin = costumeCurrentOrigin();
    const int open = g_editor.openRegion;
    if (!origin || open < 0 || open >= regionLimit(origin)) return nullptr;
    // In the recolour modes the picked geo set is returned instead of the open one, and it may be
    // null. The open region must still be valid for this to be reached.
    if (mode == kCostumeModeRecolour || mode == kCostumeModeRecolourAlt) return g_editor.pickedGeoSet;
    const CostumeBoneSet* b = costumeCurrentBoneSet(origin->regions[open]);
    if (!b) return nullptr;
    for (int g = 0; g < countOf(b->geo); ++g)
        if (b->geo[g]->isOpen) return b->geo[g];
    return nullptr;
}

// ---- Choosing and validating

void costumeMenuSelectForBody(bool applyRandomSet) {
    // The order matches creation().bodyType and differs from the table in
    // costumeMenuFollowBodyType: index 0 is Female here and Male there, so the tables cannot be
    // shared.
    static const char* const kNames[] = {"Female",      "Male",    "Huge",     "BasicMale",
                                         "BasicFemale", "Villain", "Villain2", "Villain3"};
    const int type = creation().bodyType;
    // A type outside the table, or a name the menu lacks, gives -1. The current body and origin
    // then stay, but the refresh below still runs.
    const int body = type >= 0 && type < int(std::size(kNames)) ? findBodySet(kNames[type], true) : -1;
    if (body >= 0) {
        g_editor.curBodySet = body;
        const CostumeBodySet* set = g_CostumeMenu.bodySets[body];
        const Entity* e = costumeEditEntity();
        const CharacterClass* cls = e && e->pchar ? e->pchar->characterClass : nullptr;
        // The two special origins apply to costume slot 0 alone; later slots go on to the "All"
        // origin.
        const bool firstSlot = e && e->pl && e->pl->curCostume == 0;
        auto lowest = [set](const char* name) {
            for (int o = 0; o < countOf(set->origins); ++o)
                if (sameName(set->origins[o]->name, name)) return o;
            return -1;
        };
        int origin = -1;
        // The soldier origin is tried before the widow one, so it wins if both apply. Either the
        // editor flag or the class restriction is enough, but a class must be present.
        if (cls && firstSlot && (g_editor.veraviriSoldier || hasWord(cls->ppchSpecialRestrictions, "VeraviriSoldier")))
            origin = lowest("VeraviriSoldier");
        if (origin < 0 && cls && firstSlot &&
            (g_editor.veraviriWidow || hasWord(cls->ppchSpecialRestrictions, "VeraviriWidow")))
            origin = lowest("VeraviriWidow");
        // Takes the last origin named "All", while the special names above take the first match.
        // If none is found, curOriginSet keeps its value.
        if (origin < 0)
            for (int o = countOf(set->origins) - 1; o >= 0 && origin < 0; --o)
                if (sameName(set->origins[o]->name, "All")) origin = o;
        if (origin >= 0) g_editor.curOriginSet = origin;
    }
    costumeMenuRefreshParts(true);
    // Comes after the refresh, which sets curCostumeSet to -1 and fills the slots from the plain
    // selection.
    if (applyRandomSet) costumePendingSetApply();
}

void costumeMenuValidateAll(bool allOrigins, bool resetFirst) {
    // Moves each visited index off hidden entries without touching the costume; a refresh has to
    // follow for the result to be worn. The level tests use the entity being edited.
    const Entity* levelEntity = costumeEditEntity();
    forOrigins(allOrigins, [&](CostumeOriginSet* origin) {
        for (int r = 0; r < countOf(origin->regions); ++r) {
            CostumeRegion* region = origin->regions[r];
            // A reset starts from 0 and still steps on: if sets 0 and 1 are hidden, the region
            // ends at 2. The bone set comes before its geo sets because their cloth tests look at
            // the current sets.
            if (resetFirst) region->currentBoneSet = 0;
            stepForward(&region->currentBoneSet, countOf(region->boneSets),
                        [region](int i) { return boneSetHiddenAt(region, i); });
            // Just the geo sets of shown bone sets are reset or stepped, so choices inside a
            // hidden bone set survive even a reset.
            forShownGeoSets(region, [&](CostumeGeoSet* geo) {
                if (resetFirst) geo->currentInfo = 0;
                // A fixed texture keeps its index even when that entry is hidden; the reset to 0
                // above still applies to it.
                if (!geo->fixedTexture)
                    stepForward(&geo->currentInfo, countOf(geo->info),
                                [&](int i) { return texHidden(geo, i, false, levelEntity); });
                if (resetFirst) geo->currentMask = 0;
                if (!geo->fixedMask)
                    stepForward(&geo->currentMask, countOf(geo->mask), [geo](int i) { return maskIsHidden(geo, i); });
            });
        }
    });
}

void costumeMenuValidateWeapons() {
    forOrigins(true, [](CostumeOriginSet* origin) {
        const bool special = sameName(origin->name, "VeraviriSoldier") || sameName(origin->name, "VeraviriWidow");
        // The special origins have one region to check, index 1, and the others have indexes 3 and
        // 4. The loop also stops at the end of the region list, so a shorter origin is fine.
        const int first = special ? 1 : 3, last = special ? 1 : 4;
        for (int r = first; r <= last && r < countOf(origin->regions); ++r) {
            CostumeRegion* region = origin->regions[r];
            // The cyclic step also tries the entries before the current one, so a hidden last
            // entry can lead to any shown one and not just to the first.
            stepCyclic(&region->currentBoneSet, countOf(region->boneSets),
                       [region](int i) { return boneSetHiddenAt(region, i); });
            forShownGeoSets(region, [](CostumeGeoSet* geo) {
                // An empty list or a fixed texture is put at 0 here, whereas
                // costumeMenuValidateAll leaves a fixed texture where it is unless it resets.
                if (countOf(geo->info) == 0 || geo->fixedTexture) geo->currentInfo = 0;
                else
                    stepCyclic(&geo->currentInfo, countOf(geo->info),
                               [geo](int i) { return texChoiceIsHidden(geo, i, false); });
                if (countOf(geo->mask) == 0 || geo->fixedMask) geo->currentMask = 0;
                else stepCyclic(&geo->currentMask, countOf(geo->mask), [geo](int i) { return maskIsHidden(geo, i); });
            });
        }
    });
}

void costumeReset(bool allOrigins) {
    // The editor fields and the colours are reset before the costume is looked up, so this much
    // happens even when there is no entity to edit.
    g_editor.openRegion = kOpenRegionCostumeSets;
    g_editor.curCostumeSet = -1;
    costumeColorsReset();
    Entity* e = costumeEditEntity();
    Costume* c = costumeOf(e);
    if (!c) return;
    // The earlier value is restored at the end, so a reset running inside another one does not
    // lift the guard too soon.
    const bool nested = g_resetting;
    g_resetting = true;
    costumeMenuValidateAll(allOrigins, true);
    // A skin palette too short for the default keeps the skin colour the costume has.
    if (const ColorPalette* skin = costumeSkinPalette(); costumePaletteSize(skin) > 7)
        c->skinColor = costumePaletteEntry(skin, 7);
    // Scales below kCostumeFaceScales are kept; just those from there on go back to 0.
    for (int i = kCostumeFaceScales; i < kCostumeScaleCount; ++i) c->scales[i] = 0;
    // Every slot takes the linked colours, the padding past the body parts too: the palette
    // check covers all of them, so a fresh costume passes its own validation.
    costumeApplyLinkedColors(e);
    for (int k = c->numParts; k < eaSize(&c->parts); ++k) {
        CostumePart* p = c->parts[k];
        p->color[0] = p->color[2] = costumeColors().linkedColor1;
        p->color[1] = p->color[3] = costumeColors().linkedColor2;
    }
    costume_Apply(e);  // also pushes the cleared scales to the skeleton
    // Runs while the guard is still set, so locked pieces found by this refresh do not start
    // another reset.
    costumeMenuRefreshParts(true);
    g_resetting = nested;
}

void costumeCreationReset() {
    g_editor.costumeEntered = false;
    // A new character draws its own pending sets and starts without history.
    costumePendingSetsForget();
    costumeUndoClear();
    // Validates every body and origin pair, where the reset from the refresh covers the current
    // pair alone.
    costumeReset(true);
}

void costumeMenuSelectPart(const CostumePart* part, CostumeOriginSet* origin, const char* bodyPartName) {
    // Goes the opposite way to the refresh: it searches the menu tree for the record that would
    // produce a worn part and makes it current. The colours are not looked at.
    if (!part || !origin || !part->regionName) return;
    CostumeRegion* region = nullptr;
    for (int r = 0; r < countOf(origin->regions) && !region; ++r)
        if (sameName(origin->regions[r]->name, part->regionName)) region = origin->regions[r];
    if (!region) return;
    const int sets = countOf(region->boneSets);
    // This change stands even if nothing matches below: a hidden current set, or a part that names
    // no bone set, leaves the region at its first set.
    if (!part->bodySetName || (settle(&region->currentBoneSet, sets) >= 0 &&
                               costumeChoiceIsHidden(region->boneSets[region->currentBoneSet], false)))
        region->currentBoneSet = 0;
    int boneIndex = -1;
    for (int b = 0; b < sets && boneIndex < 0; ++b) {
        const char* name = region->boneSets[b]->name;
        // A part saved with the set name "veraviri weapons" also finds the set called "weapons".
        // The first match in list order is taken.
        if (sameName(name, part->bodySetName) ||
            (name && part->bodySetName && nocase::equal(name, "weapons") &&
             nocase::equal(part->bodySetName, "veraviri weapons")))
            boneIndex = b;
    }
    if (boneIndex < 0) return;
    CostumeBoneSet* bs = region->boneSets[boneIndex];
    // The fx is compared just when the part has one; a part without fx matches a choice whatever
    // fx that choice names.
    const bool partHasFx = part->fx && !nocase::equal(part->fx, "None");
    for (int g = 0; g < countOf(bs->geo); ++g) {
        CostumeGeoSet* geo = bs->geo[g];
        if (geo->unusable || !sameName(geo->bodyPartName, bodyPartName)) continue;
        const int infos = countOf(geo->info);
        auto matches = [&](const CostumeTexSet* t, bool tex2Counts) {
            return sameName(t->texName1, part->texture1) && sameName(t->geo, part->geometry) &&
                   (!partHasFx || sameName(t->fxName, part->fx)) && (!tex2Counts || sameName(t->texName2, part->texture2));
        };
        int found = -1;
        for (int i = 0; i < infos && found < 0; ++i) {
            const CostumeTexSet* t = geo->info[i];
            if (texChoiceIsHidden(geo, i, false)) continue;
            // A second texture of "mask" stands for whatever mask is worn, so it is left out of
            // the comparison. A later choice naming the worn texture exactly is preferred: if
            // choice 0 has "Mask", choice 3 has "Stripes" and the part wears "Stripes", the result
            // is 3. Without choice 3 it stays 0, and the mask is looked up below.
            const bool maskChoice = t->isMask || (t->texName2 && nocase::equal(t->texName2, "mask"));
            if (!matches(t, !maskChoice)) continue;
            found = i;
            if (maskChoice)
                for (int later = i + 1; later < infos; ++later)
                    if (!texChoiceIsHidden(geo, later, false) && matches(geo->info[later], true)) {
                        found = later;
                        break;
                    }
        }
        // Nothing is written for a geo set without a match; the next one for the same body part is
        // tried.
        if (found < 0) continue;
        region->currentBoneSet = boneIndex;
        geo->currentInfo = found;
        int mask = -1;
        // Mask records are searched when the geo set has them, skipping hidden ones; otherwise the
        // plain name list is used. No match stores -1, which writeTexture2 takes as no mask
        // chosen.
        if (countOf(geo->mask) > 0) {
            for (int m = 0; m < countOf(geo->mask) && mask < 0; ++m)
                if (!maskIsHidden(geo, m) && sameName(geo->mask[m]->name, part->texture2)) mask = m;
        } else {
            for (int m = 0; m < countOf(geo->masks) && mask < 0; ++m)
                if (sameName(geo->masks[m], part->texture2)) mask = m;
        }
        geo->currentMask = mask;
        return;
    }
}

void costumeMenuFollowBodyType(Entity* e, bool reset) {
    static const char* const kNames[] = {"Male", "Female", "BasicMale", "BasicFemale", "Huge", "Villain"};
    // Reads the costume the given entity wears, which need not be the one being edited, and makes
    // the menu selection follow it.
    const Costume* worn = entCurrentCostume(e);
    if (!worn) return;
    const int type = worn->bodyType;
    const int body = type >= 0 && type < int(std::size(kNames)) ? findBodySet(kNames[type], false) : -1;
    if (body < 0) return;
    g_editor.curBodySet = body;
    CostumeBodySet* set = g_CostumeMenu.bodySets[body];
    const CharacterClass* cls = e && e->pchar ? e->pchar->characterClass : nullptr;
    // Takes the first origin the class may use. If there is none, the old index stays and is
    // settled by costumeCurrentOrigin below.
    for (int o = 0; o < countOf(set->origins); ++o)
        if (originAllowed(cls, set->origins[o]->name)) {
            g_editor.curOriginSet = o;
            break;
        }
    g_editor.openRegion = kOpenRegionCostumeSets;
    CostumeOriginSet* origin = const_cast<CostumeOriginSet*>(costumeCurrentOrigin());
    if (!origin) return;
    // Sets every choice of the origin to its first entry without asking whether that entry is
    // hidden; the parts matched below then overwrite theirs.
    if (reset)
        for (int r = 0; r < countOf(origin->regions); ++r) {
            CostumeRegion* region = origin->regions[r];
            region->currentBoneSet = 0;
            for (int b = 0; b < countOf(region->boneSets); ++b)
                for (int g = 0; g < countOf(region->boneSets[b]->geo); ++g) {
                    region->boneSets[b]->geo[g]->currentInfo = 0;
                    region->boneSets[b]->geo[g]->currentMask = 0;
                }
        }
    Costume* edited = costumeOf(costumeEditEntity());
    for (int k = 0; k < eaSize(&worn->parts); ++k) {
        const CostumePart* p = worn->parts[k];
        const BodyPart* bp = bodyPartAt(k);
        // Without geometry, a part still counts as worn if it has a second texture. The literal
        // geometry "None" counts as empty whatever its textures are.
        const bool empty = (isNone(p->geometry) && !p->texture2) || sameName(p->geometry, "None");
        const char* bodyPart = bp ? bp->name : p->name;
        if (empty) {
            // An empty part is still selected, so that the menu shows its "none" entry.
            // ChestDetail is the exception and leaves the selection as it is.
            if (!(bodyPart && nocase::equal(bodyPart, "ChestDetail"))) costumeMenuSelectPart(p, origin, bodyPart);
            continue;
        }
        costumeMenuSelectPart(p, origin, bodyPart);
        // The worn colours go to the same slot of the edited costume. Empty parts were passed over
        // above, and a slot the edited costume lacks is skipped.
        if (CostumePart* target = partAt(edited, k))
            for (int i = 0; i < 4; ++i) target->words[i] = p->color[i];
    }
}

bool costumeEditScreenShown() {
    return menuIsCurrent(MENU_BODY) || menuIsCurrent(MENU_GENDER) || menuIsCurrent(MENU_COSTUME) ||
           menuIsCurrent(MENU_TAILOR);
}

void costumeMenuReapplyParts() {
    // Makes the selection match the costume as it is now, then writes it back through the refresh.
    // Passing false keeps the chosen costume set.
    Entity* e = costumeEditEntity();
    Costume* c = costumeOf(e);
    CostumeOriginSet* origin = const_cast<CostumeOriginSet*>(costumeCurrentOrigin());
    if (!c || !origin) return;
    for (int k = 0; k < eaSize(&c->parts); ++k) {
        const BodyPart* bp = bodyPartAt(k);
        costumeMenuSelectPart(c->parts[k], origin, bp ? bp->name : c->parts[k]->name);
    }
    costumeMenuRefreshParts(false);
}

// ---- Files and the custom critter

bool costumeHasSkinTexture(const Costume* costume) {
    if (!costume) return false;
    // The text may stand anywhere in the first texture's name; a single such part settles the
    // answer.
    for (int k = 0; k < eaSize(&costume->parts); ++k)
        if (costume->parts[k]->texture1 && strstri(costume->parts[k]->texture1, "SKIN_")) return true;
    return false;
}

namespace {

uint8_t* defaultTexturePixels(const char* name, bool colour, int* width, int* height) {
    // A plain texture is preferred; failing that, the first layer of a composite of that name is
    // read. Null means that neither exists.
    BasicTexture* tex = texFind(name);
    if (!tex)
        if (TexBind* bind = texFindComposite(name)) tex = bind->layers[0];
    if (!tex) return nullptr;
    texLoadByName(tex->name, kTexLoadNowFromMain, kTexUseCharacter);
    return texReadPixels(uint32_t(tex->id), width, height, colour, !colour);
}

// A replacement reader must return a buffer that can be released with free, because seeThrough
// frees it, holding three bytes per pixel for colour and one otherwise.
CostumeTexturePixels g_pixels = &defaultTexturePixels;

// Any byte of the image other than 255.
bool seeThrough(const char* texture, const BodyPart* bp, bool colour) {
    char name[128];
    // A leading "!" marks a complete texture name: "!Scar" reads "Scar". Any other name gets the
    // body part's prefix, so "Scar" on a part with the prefix "Chest" reads "Chest_Scar".
    if (texture[0] == '!') std::snprintf(name, sizeof name, "%s", texture + 1);
    else std::snprintf(name, sizeof name, "%s_%s", bp && bp->texName ? bp->texName : "", texture);
    int w = 0, h = 0;
    uint8_t* pixels = g_pixels(name, colour, &w, &h);
    // An image that cannot be read counts as opaque.
    if (!pixels) return false;
    // A 4 by 4 image is 48 bytes in colour and 16 otherwise. Negative sizes are taken as 0, so
    // nothing is scanned.
    const size_t bytes = size_t(std::max(w, 0)) * size_t(std::max(h, 0)) * (colour ? 3u : 1u);
    bool any = false;
    for (size_t i = 0; i < bytes && !any; ++i) any = pixels[i] != 255;
    std::free(pixels);
    return any;
}

}  // namespace

// Passing null puts the built-in reader back.
void costumeSetTexturePixels(CostumeTexturePixels reader) { g_pixels = reader ? reader : &defaultTexturePixels; }

uint32_t costumeTransparentPartMask(const Costume* costume) {
    uint32_t mask = 0;
    // The mask has 32 bits, so slots past 31 are not examined. A null costume gives 0, which is
    // stored as the last result too.
    for (int k = 0; costume && k < eaSize(&costume->parts) && k < 32; ++k) {
        const CostumePart* p = costume->parts[k];
        const BodyPart* bp = bodyPartAt(k);
        // A part with fx is marked without reading its textures.
        if (p->fx && *p->fx && !nocase::equal(p->fx, "None")) {
            mask |= 1u << k;
            continue;
        }
        if (!p->texture1 || !*p->texture1 || nocase::equal(p->texture1, "None")) continue;
        bool open = false;
        // On a skin texture the second texture decides, read in colour: one byte other than 255
        // marks the part. Other parts are judged by their first texture, read with one byte per
        // pixel.
        if (strstri(p->texture1, "skin_")) {
            if (p->texture2 && *p->texture2 && !nocase::equal(p->texture2, "None"))
                open = seeThrough(p->texture2, bp, true);
        } else {
            open = seeThrough(p->texture1, bp, false);
        }
        if (open) mask |= 1u << k;
    }
    g_transparentMask = mask;
    return mask;
}

uint32_t costumeLastTransparentPartMask() { return g_transparentMask; }

CustomNPCCostume* costumeColorOverrides(const Costume* npcCostume, const char* name) {
    const Costume* edited = costumeEditCostume();
    const CostumeOriginSet* origin = costumeCurrentOrigin();
    if (!edited || !npcCostume) return nullptr;
    CustomNPCCostume* record = nullptr;
    // The record is created at the first difference, so equal costumes return null. calloc leaves
    // the skin colour 0 and the part list empty until something is stored. The caller releases the
    // result with costumeColorOverridesFree.
    auto make = [&] {
        if (!record) record = static_cast<CustomNPCCostume*>(std::calloc(1, sizeof(CustomNPCCostume)));
        return record;
    };
    if (edited->skinColor != npcCostume->skinColor) make()->skinColor = edited->skinColor;
    // This call also replaces the mask that costumeLastTransparentPartMask reports.
    const uint32_t transparent = costumeTransparentPartMask(edited);
    for (int r = 0; origin && r < regionLimit(origin); ++r) {
        const CostumeRegion* region = origin->regions[r];
        if (regionIsHidden(region, nullptr)) continue;
        // All shown bone sets are walked, not just the current one, so a body part can come up in
        // several of them.
        for (int b = 0; b < countOf(region->boneSets); ++b) {
            const CostumeBoneSet* bs = region->boneSets[b];
            if (costumeChoiceIsHidden(bs, false)) continue;
            const char* lastMade = nullptr;
            for (int g = 0; g < countOf(bs->geo); ++g) {
                const CostumeGeoSet* geo = bs->geo[g];
                if (geoSetIsHidden(geo)) continue;
                const int k = bodyPartIndexFromName(geo->bodyPartName);
                // A set bit also proves that slot k exists in the edited costume, which is why its
                // part is read below without a further range check.
                if (k < 0 || k >= 32 || !(transparent & (1u << k))) continue;
                // Several geo sets can share a body part; this stops a second entry for the one
                // just added. The memory starts afresh with each bone set.
                if (lastMade && sameName(lastMade, geo->bodyPartName)) continue;
                const CostumePart* mine = edited->parts[k];
                const CostumePart* theirs = nullptr;
                // The other costume's part is found by name, because its slots need not be in the
                // same order.
                for (int i = 0; i < eaSize(&npcCostume->parts) && !theirs; ++i)
                    if (sameName(npcCostume->parts[i]->name, geo->bodyPartName)) theirs = npcCostume->parts[i];
                // Just the first two colours are compared and stored; a difference in the other
                // two gives no entry.
                if (!theirs || (mine->color[0] == theirs->color[0] && mine->color[1] == theirs->color[1])) continue;
                auto* entry = static_cast<CustomNPCCostumePart*>(std::calloc(1, sizeof(CustomNPCCostumePart)));
                entry->region = stringCacheAdd(geo->bodyPartName);
                entry->color1 = mine->color[0];
                entry->color2 = mine->color[1];
                eaPush(&make()->parts, entry);
                lastMade = geo->bodyPartName;
            }
        }
    }
    if (record) record->originalNpcName = stringCacheAdd(name ? name : "");
    return record;
}

void costumeColorOverridesFree(CustomNPCCostume* record) {
    if (!record) return;
    // Frees the entries before the array that holds them. The region names come from the string
    // cache and do not belong to the record, so they are left alone.
    for (int i = 0; i < eaSize(&record->parts); ++i) std::free(record->parts[i]);
    eaDestroy(&record->parts);
    std::free(record);
}

void costumeModelResetForTests() {
    // Resets the module's own variables, including the pixel reader. Indexes stored in the menu
    // records are not touched, so a test that needs them clean must reset them too.
    g_editor = CostumeEditorState{};
    g_transparentMask = 0;
    g_resetting = false;
    g_pixels = &defaultTexturePixels;
}
