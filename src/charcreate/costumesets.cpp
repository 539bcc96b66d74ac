// Costume sets, random costume and undo over the editor model's selection. Random draws come
// from the editor's own runtime-library generator (0..32767) seeded from the tick counter, so
// nothing else's sequence moves.
#include "charcreate/costumesets.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "anim/enttype.h"
#include "anim/seqinst.h"
#include "app/mainloop.h"
#include "charcreate/bodyconfig.h"
#include "charcreate/costumecolors.h"
#include "charcreate/costumemodel.h"
#include "charcreate/creation.h"
#include "charcreate/creatorwidgets.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumeapply.h"
#include "costume/costumedev.h"
#include "costume/costumemenu.h"
#include "costume/costumevalidate.h"
#include "costume/npcdef.h"
#include "entity/entity.h"
#include "system/error.h"
#include "system/rand.h"
#include "system/timing.h"

namespace {

// The face values are the tail of a costume's scales: index i in the face arrays below stands for
// scales[kCostumeFaceScales + i].
constexpr int kFaceValues = kCostumeScaleCount - kCostumeFaceScales;  // 21
constexpr const char* kSliderLoop = "N_Slider_loop";

// Newest record at the back: pushes and undo work on the back, the depth limit trims the front.
std::deque<CostumeUndoRecord> g_undo;
// One list per body set, indexed by origin set. A value is an index into that origin's
// costumeSets, or -1 when none was usable or the pick has already been applied.
std::vector<int> g_pending[kCostumePendingBodySets];
bool g_pendingBuilt = false;
uint32_t g_rand = 1;
// Null means the tick counter; a source set here makes the draws repeatable.
uint32_t (*g_seedSource)() = nullptr;
float g_faceTarget[kFaceValues];
float g_faceSpeed[kFaceValues];
bool g_faceRunning = false;
// True once the slider loop has been started for the running animation, so later frames don't
// start it again.
bool g_faceLoop = false;

template <class T>
int countOf(T* const* list) {
    return eaSize(&list);
}
const char* orEmpty(const char* s) { return s ? s : ""; }
// Two empty values are equal, whatever their case.
bool sameText(const char* a, const char* b) { return nocase::equal(orEmpty(a), orEmpty(b)); }
bool isMaskWord(const char* s) { return s && nocase::equal(s, "mask"); }

void seed() {
    g_rand = g_seedSource ? g_seedSource() : uint32_t(timerCpuTicks64());
}
int draw() { return qrandState15(&g_rand); }
// A count of zero or less gives 0 and uses up no draw, so callers that index with the result check
// for an empty list first or accept entry 0. Example: a draw of 32767 with n = 10 gives 7.
int drawBelow(int n) { return n > 0 ? draw() % n : 0; }

CostumeBodySet* bodySetAt(int index) {
    return index >= 0 && index < countOf(g_CostumeMenu.bodySets) ? g_CostumeMenu.bodySets[index] : nullptr;
}

// A set without an NPC name and a set whose name finds no NPC both come out as null;
// costumeSetUsable relies on this to leave them out.
const NPCDef* npcOf(const CostumeSet* set) { return set && set->npcName ? npcFindByName(set->npcName, nullptr) : nullptr; }

// The fixed costume takes precedence; otherwise the first of the NPC's costumes stands for it.
const Costume* npcCostume(const NPCDef* npc) {
    if (!npc) return nullptr;
    if (npc->fixedCostume) return npc->fixedCostume;
    return countOf(npc->costumes) > 0 ? npc->costumes[0] : nullptr;
}

// The word "none" counts as no value, in any case. A part that fills just one of the four fields
// is not empty.
bool partEmpty(const CostumePart* p) {
    auto none = [](const char* s) { return !s || !*s || nocase::equal(s, "none"); };
    return none(p->geometry) && none(p->texture1) && none(p->texture2) && none(p->fx);
}

bool costumeHasParts(const Costume* c) {
    for (int k = 0; c && k < countOf(c->parts); ++k)
        if (!partEmpty(c->parts[k])) return true;
    return false;
}

// The choice and mask of the geo set that reproduce the NPC's part; false when none does.
bool matchNpcPart(const CostumeGeoSet* geo, const CostumePart* p, int* choice, int* mask) {
    // Effects are compared only when the NPC's part has one, so a choice that carries an effect
    // can still match a part without. The first shown choice that fits wins.
    const bool hasFx = p->fx && *p->fx && !nocase::equal(p->fx, "none");
    for (int i = 0; i < countOf(geo->info); ++i) {
        const CostumeTexSet* t = geo->info[i];
        if (texChoiceIsHidden(geo, i, false)) continue;
        if (!sameText(t->geo, p->geometry) || !sameText(t->texName1, p->texture1)) continue;
        if (hasFx && !sameText(t->fxName, p->fx)) continue;
        // For a masked choice the part's second texture holds the mask's name, so it is looked up
        // among the geo set's masks instead of being compared with texName2. The plain name list
        // (masks) is consulted only when the mask list is empty.
        if (t->isMask || isMaskWord(t->texName2)) {
            int m = -1;
            for (int k = 0; k < countOf(geo->mask) && m < 0; ++k)
                if (!maskIsHidden(geo, k) && sameText(geo->mask[k]->name, p->texture2)) m = k;
            for (int k = 0; k < countOf(geo->masks) && m < 0 && countOf(geo->mask) == 0; ++k)
                if (sameText(geo->masks[k], p->texture2)) m = k;
            // The geometry fits but the mask isn't offered here; a later choice may still fit.
            if (m < 0) continue;
            *choice = i;
            *mask = m;
            return true;
        }
        if (!sameText(t->texName2, p->texture2)) continue;
        *choice = i;
        *mask = -1;
        return true;
    }
    return false;
}

// Empty parts are passed over, so a named but unfilled slot doesn't hide a filled one of the same
// name further on.
const CostumePart* npcPartFor(const Costume* npc, const char* bodyPart) {
    for (int k = 0; bodyPart && k < countOf(npc->parts); ++k)
        if (!partEmpty(npc->parts[k]) && sameText(npc->parts[k]->name, bodyPart)) return npc->parts[k];
    return nullptr;
}

// For every shown region: the shown bone set that reproduces most of the NPC's parts (the
// current one on a tie), its geo sets set to the matching choices; a "None" bone set when
// nothing matches.
void npcCostumeToMenu(const CostumeOriginSet* origin, const Costume* npc) {
    const int regions = std::min(kCostumeShownRegions, countOf(origin->regions));
    for (int r = 0; r < regions; ++r) {
        CostumeRegion* region = origin->regions[r];
        int best = -1, bestCount = 0;
        for (int b = 0; b < countOf(region->boneSets); ++b) {
            const CostumeBoneSet* bs = region->boneSets[b];
            if (costumeChoiceIsHidden(bs, false)) continue;
            int count = 0;
            for (int g = 0; g < countOf(bs->geo); ++g) {
                int choice = 0, mask = -1;
                const CostumePart* p = npcPartFor(npc, bs->geo[g]->bodyPartName);
                if (p && !geoSetIsHidden(bs->geo[g]) && matchNpcPart(bs->geo[g], p, &choice, &mask)) ++count;
            }
            // Example: bone sets 0 and 2 both reproduce three parts. With 2 current, 0 is taken
            // first and 2 then replaces it on the tie; with 0 current, 2 does not beat it and 0
            // stays. The count > 0 test keeps a current set with no match from winning at zero.
            if (count > bestCount || (count > 0 && count == bestCount && b == region->currentBoneSet)) {
                best = b;
                bestCount = count;
            }
        }
        // Without a bone set called "none" the region keeps its present selection.
        if (best < 0) {
            for (int b = 0; b < countOf(region->boneSets); ++b)
                if (sameText(region->boneSets[b]->name, "none")) best = b;
            if (best >= 0) region->currentBoneSet = best;
            continue;
        }
        region->currentBoneSet = best;
        CostumeBoneSet* bs = region->boneSets[best];
        // The matching is run again because the counting pass kept no choices. Geo sets the NPC
        // has no matching part for keep the choice and mask they had.
        for (int g = 0; g < countOf(bs->geo); ++g) {
            CostumeGeoSet* geo = bs->geo[g];
            int choice = 0, mask = -1;
            const CostumePart* p = npcPartFor(npc, geo->bodyPartName);
            if (p && !geoSetIsHidden(geo) && matchNpcPart(geo, p, &choice, &mask)) {
                geo->currentInfo = choice;
                geo->currentMask = mask;
            }
        }
    }
}

// Makes one pick for each origin of each body set in a single pass, so the picks depend on the
// seed and on which sets are usable at that moment.
void buildPending() {
    for (int b = 0; b < kCostumePendingBodySets; ++b) {
        g_pending[b].clear();
        const CostumeBodySet* body = bodySetAt(b);
        for (int o = 0; body && o < countOf(body->origins); ++o) {
            std::vector<int> usable = costumeUsableSets(body->origins[o]);
            // The draw indexes the reversed list: with usable sets 1, 4 and 6 a draw of 0 picks 6
            // and a draw of 2 picks 1. Dropping the reversal would change which set a given seed
            // yields.
            std::reverse(usable.begin(), usable.end());
            g_pending[b].push_back(usable.empty() ? -1 : usable[size_t(drawBelow(int(usable.size())))]);
        }
    }
    g_pendingBuilt = true;
}

// Every part takes the linked colours and the costume goes on the avatar.
void wearLinkedColours() {
    // The colours must be on the parts before costume_Apply puts the costume on the entity.
    Entity* e = costumeEditEntity();
    costumeApplyLinkedColors(e);
    if (e) costume_Apply(e);
}

// ---- Random

bool shownChoice(const CostumeGeoSet* geo, int i) { return !texChoiceIsHidden(geo, i, false); }

// Returns indexes into the full list, not positions among the shown ones, so a result can go
// straight into currentInfo or currentMask.
std::vector<int> shownIndexes(int count, bool (*hidden)(const CostumeGeoSet*, int), const CostumeGeoSet* geo) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
        if (!hidden(geo, i)) out.push_back(i);
    return out;
}
// Fixes the third argument of texChoiceIsHidden so that it fits the function pointer shownIndexes
// takes.
bool choiceHidden(const CostumeGeoSet* geo, int i) { return texChoiceIsHidden(geo, i, false); }

// Falls back to 0 when nothing is shown, so the result alone doesn't prove that a choice is
// visible.
int firstShownChoice(const CostumeGeoSet* geo) {
    if (geo->fixedTexture) return 0;
    for (int i = 0; i < countOf(geo->info); ++i)
        if (shownChoice(geo, i)) return i;
    return 0;
}

// One geo set of the picked bone set; false when it offers choices but shows none (another
// bone set is picked then).
bool randomizeGeoSet(CostumeGeoSet* geo, std::string* maskName) {
    // maskName is shared by all geo sets of one randomize run: the first masked geo set names the
    // mask and the later ones follow it where they offer it, which gives the costume a common
    // pattern.
    int t = 0, m = 0;
    // A hidden geo set is put back to its first entries and counts as done, so it does not rule
    // out the bone set.
    if (geoSetIsHidden(geo)) {
        geo->currentInfo = geo->currentMask = 0;
        return true;
    }
    const int choices = countOf(geo->info);
    const std::vector<int> shown = shownIndexes(choices, &choiceHidden, geo);
    if (choices > 0 && shown.empty() && !geo->fixedTexture) return false;
    // A geo set whose body part name is not a known one, or which has no choices, gets no draw
    // here and ends on entry 0.
    if (geo->bodyPartName && bodyPartIndexFromName(geo->bodyPartName) >= 0 && choices > 0) {
        // Drawn among the shown entries: data where nothing shows ends the draw instead of
        // retrying without end.
        t = geo->fixedTexture || shown.empty() ? drawBelow(choices) : shown[size_t(drawBelow(int(shown.size())))];
        const char* tex2 = geo->info[t]->texName2;
        // An empty second texture is treated like the word "mask": in both cases a mask from the
        // list may fill it.
        if ((!tex2 || !*tex2 || isMaskWord(tex2)) && countOf(geo->mask) > 0 && !geo->fixedMask) {
            const std::vector<int> masks = shownIndexes(countOf(geo->mask), &maskIsHidden, geo);
            // The geo set's own mask is drawn even when a shared name exists; it remains the
            // result if the shared name isn't found in this list.
            if (!masks.empty()) m = masks[size_t(drawBelow(int(masks.size())))];
            if (maskName->empty()) *maskName = std::string(orEmpty(geo->mask[m]->name)).substr(0, kCostumeRandomMaskName);
            // An unnamed mask is noted as "none", so the shared name is no longer empty and later
            // geo sets don't choose a new one.
            if (maskName->empty()) {
                *maskName = "none";
            } else {
                // Searched from the end, so the last of several masks with the same name is used.
                for (int k = countOf(geo->mask) - 1; k >= 0; --k)
                    if (sameText(geo->mask[k]->name, maskName->c_str())) {
                        m = k;
                        break;
                    }
            }
        }
    }
    // Necks and eye details keep their random choice about one time in ten and shoulders about one
    // in four; otherwise they fall back to the first shown choice. Example: for a neck a draw of
    // 20 keeps the random choice, a draw of 23 does not. Other parts use up no draw here.
    if (geo->bodyPartName) {
        if ((nocase::equal(geo->bodyPartName, "Neck") || nocase::equal(geo->bodyPartName, "EyeDetail")) &&
            draw() % 10 != 0)
            t = firstShownChoice(geo);
        else if (nocase::equal(geo->bodyPartName, "Shoulders") && draw() % 4 != 0)
            t = firstShownChoice(geo);
    }
    geo->currentInfo = t;
    geo->currentMask = m;
    return true;
}

void randomizeRegion(CostumeRegion* region, std::string* maskName) {
    if (regionIsHidden(region, nullptr)) return;
    std::vector<int> candidates;
    for (int b = 0; b < countOf(region->boneSets); ++b)
        if (!costumeChoiceIsHidden(region->boneSets[b], false)) candidates.push_back(b);
    // A bone set that randomizeGeoSet refuses is struck off and another is drawn, so the loop ends
    // after at most one try per candidate. If all are refused, the region's current bone set
    // stays.
    while (!candidates.empty()) {
        const size_t at = size_t(drawBelow(int(candidates.size())));
        CostumeBoneSet* bs = region->boneSets[candidates[at]];
        bool ok = true;
        for (int g = 0; g < countOf(bs->geo) && ok; ++g) ok = randomizeGeoSet(bs->geo[g], maskName);
        if (ok) {
            region->currentBoneSet = candidates[at];
            return;
        }
        candidates.erase(candidates.begin() + long(at));
    }
}

// ---- Undo

bool npcCostumeEdited() { return npcCostume_Editing(); }

// Records names instead of indexes, so restoreRegion looks the selection up again among the
// entries shown at that time. A region without a current bone set keeps exists unset and is left
// alone on undo.
void recordRegion(CostumeUndoRegion* out, CostumeRegion* region) {
    CostumeBoneSet* bs = costumeCurrentBoneSet(region);
    if (!bs) return;
    out->exists = true;
    out->boneSet = orEmpty(bs->name);
    for (int g = 0; g < countOf(bs->geo); ++g) {
        CostumeGeoSet* geo = bs->geo[g];
        // Geo sets with faces are not recorded, and restoreRegion skips them in the same way.
        if (countOf(geo->faces) > 0) continue;
        const CostumeTexSet* t = costumeCurrentTexChoice(geo);
        CostumeUndoPart part;
        part.bodyPart = orEmpty(geo->bodyPartName);
        if (t) {
            part.geo = orEmpty(t->geo);
            part.tex1 = orEmpty(t->texName1);
            part.tex2 = orEmpty(t->texName2);
            part.fx = orEmpty(t->fxName);
            if (!t->texName2)
                Errorf("File %s, Body part %s, geometry part %s is missing a tex2 name", orEmpty(bs->fileName),
                       orEmpty(geo->bodyPartName), orEmpty(t->geo));
            if (isMaskWord(t->texName2) && countOf(geo->mask) > 0) {
                const CostumeMask* m = geo->currentMask >= 0 ? costumeCurrentMask(geo) : nullptr;
                // When no mask is selected, the second texture's own name stands in for it.
                part.mask = m ? orEmpty(m->name) : orEmpty(t->texName2);
            }
        }
        out->parts.push_back(part);
    }
}

// The limits follow the present body type, not one stored in the record. Without an entity type
// only the first scale is checked.
bool scalesWithinLimits(const CostumeUndoRecord& r) {
    const bool female = creation().bodyType == kBodyFemale;
    const float low = female ? kUndoFemaleScaleMin : kUndoOtherScaleMin;
    const float high = female ? kUndoFemaleScaleMax : kUndoOtherScaleMax;
    if (r.scales[0] < low || r.scales[0] > high) return false;
    const Entity* e = costumeEditEntity();
    const EntType* type = e && e->seq ? e->seq->type : nullptr;
    if (!type) return true;
    // Both arrays are passed by position: the four ranges, then the leg minimum and maximum; the
    // values start with the bone scale and end with the arm scale. Reordering either would test a
    // scale against the wrong limit.
    const float ranges[6] = {type->shoulderScaleRange, type->chestScaleRange, type->waistScaleRange,
                             type->hipScaleRange,      type->legScaleMin,     type->legScaleMax};
    const float values[7] = {r.scales[kCostumeBoneScale],  r.scales[kCostumeShoulderScale], r.scales[kCostumeChestScale],
                             r.scales[kCostumeWaistScale], r.scales[kCostumeHipScale],      r.scales[kCostumeLegScale],
                             r.scales[kCostumeArmScale]};
    return costume_CheckScaleLimits(ranges, values) != 0;
}

// The first shown choice of the saved geometry and textures, with the saved mask.
void restorePart(CostumeGeoSet* geo, const CostumeUndoPart& saved, CostumeRegion* region, int boneSet) {
    for (int i = 0; i < countOf(geo->info); ++i) {
        const CostumeTexSet* t = geo->info[i];
        if (!shownChoice(geo, i)) continue;
        if (!sameText(t->geo, saved.geo.c_str()) || !sameText(t->texName1, saved.tex1.c_str()) ||
            !sameText(t->texName2, saved.tex2.c_str()) || !sameText(t->fxName, saved.fx.c_str()))
            continue;
        // The bone set is switched only once a part has been found in it, so a record whose parts
        // no longer exist leaves the region's selection as it was.
        region->currentBoneSet = boneSet;
        geo->currentInfo = i;
        if (isMaskWord(t->texName2)) {
            if (countOf(geo->mask) > 0) {
                // The search doesn't stop at a hit, so the last mask of that name wins; with no
                // hit the current mask stays.
                for (int m = 0; m < countOf(geo->mask); ++m)
                    if (!maskIsHidden(geo, m) && sameText(geo->mask[m]->name, saved.mask.c_str())) geo->currentMask = m;
            } else {
                for (int m = 0; m < countOf(geo->masks); ++m)
                    if (sameText(geo->masks[m], saved.mask.c_str())) geo->currentMask = m;
            }
        }
        return;
    }
}

void restoreRegion(CostumeRegion* region, const CostumeUndoRegion& saved) {
    if (regionIsHidden(region, nullptr)) return;
    for (int b = 0; b < countOf(region->boneSets); ++b) {
        CostumeBoneSet* bs = region->boneSets[b];
        if (costumeChoiceIsHidden(bs, false) || !sameText(bs->name, saved.boneSet.c_str())) continue;
        // A bone set without geo sets has no part that could match in restorePart, so it is
        // selected by name alone.
        if (saved.parts.empty() && countOf(bs->geo) == 0) region->currentBoneSet = b;
        for (const CostumeUndoPart& part : saved.parts)
            for (int g = 0; g < countOf(bs->geo); ++g) {
                CostumeGeoSet* geo = bs->geo[g];
                if (countOf(geo->faces) > 0 || geoSetIsHidden(geo) ||
                    !sameText(geo->bodyPartName, part.bodyPart.c_str()))
                    continue;
                restorePart(geo, part, region, b);
            }
    }
}

void restore(const CostumeUndoRecord& r) {
    // Checked before anything is changed, so a refused record leaves the costume as it is.
    // costumeUndoPop has already taken the record off by then and still returns true.
    if (r.bodySet < 0 || r.bodySet >= kCostumePendingBodySets || !scalesWithinLimits(r)) return;
    const CostumeBodySet* body = bodySetAt(r.bodySet);
    // The regions are looked up in the record's body set but under the editor's present origin.
    const int o = costumeEditor().curOriginSet;
    const CostumeOriginSet* origin = body && o >= 0 && o < countOf(body->origins) ? body->origins[o] : nullptr;
    for (int i = 0; origin && i < kCostumeShownRegions && i < countOf(origin->regions); ++i)
        if (r.regions[i].exists) restoreRegion(origin->regions[i], r.regions[i]);
    CostumeColorState& colours = costumeColors();
    colours.colorsLinked = true;
    costumeMenuRefreshParts(true);
    // The record's own colours come back with its parts, not those of the costume undone.
    colours.linkedColor1 = costumePaletteColor(r.palette[0], 0);
    colours.linkedColor2 = costumePaletteColor(r.palette[1], 0);
    if (Costume* c = costumeEditCostume()) c->skinColor = costumePaletteColor(r.palette[4], kCostumeColorSlotSkin);
    wearLinkedColours();
}

}  // namespace

// ---- Costume sets

bool costumeSetUsable(const CostumeOriginSet* origin, int index) {
    if (!origin || index < 0 || index >= countOf(origin->costumeSets)) return false;
    const CostumeSet* set = origin->costumeSets[index];
    if (!npcOf(set)) return false;
    // While g_editNpc is set, the set's keys are not asked for; the NPC must exist either way.
    return g_editNpc != 0 || costumeKeysUnlocked(set->keys);
}

std::vector<int> costumeUsableSets(const CostumeOriginSet* origin) {
    std::vector<int> out;
    for (int i = 0; origin && i < countOf(origin->costumeSets); ++i)
        if (costumeSetUsable(origin, i)) out.push_back(i);
    return out;
}

void costumeSetApply(const CostumeOriginSet* origin, int index) {
    if (!origin || index < 0 || index >= countOf(origin->costumeSets)) return;
    const CostumeSet* set = origin->costumeSets[index];
    const NPCDef* npc = npcOf(set);
    // Only the move from a custom look (-1) to a set is recorded. Going from no set to 0, 1 and
    // then 2 pushes one record, so a single undo returns to the look before the first set.
    if (costumeEditor().curCostumeSet == -1) costumeUndoPush();
    const Costume* look = npcCostume(npc);
    if (costumeHasParts(look)) {
        npcCostumeToMenu(origin, look);
        costumeMenuRefreshParts(false);
    } else {
        Errorf("Unknown npc %s for costume set %s", orEmpty(set->npcName), orEmpty(set->name));
    }
    // Set even when the NPC had nothing to wear, so costumeSetStep moves on from this entry
    // instead of trying it again.
    costumeEditor().curCostumeSet = index;
}

void costumeSetStep(const CostumeOriginSet* origin, bool forward) {
    const std::vector<int> usable = costumeUsableSets(origin);
    if (usable.empty()) return;
    const int n = int(usable.size());
    const int cur = costumeEditor().curCostumeSet;
    const auto it = std::find(usable.begin(), usable.end(), cur);
    // A current set that is not in the list starts just outside it: forwards lands on the first
    // usable set, backwards on the last. With usable sets 1, 4 and 6, a step forwards from 6 gives
    // position 3 % 3 = 0, set 1. Adding n before the last remainder keeps a step back from
    // position 0 from going negative.
    int at = it == usable.end() ? (forward ? -1 : 0) : int(it - usable.begin());
    at = ((at + (forward ? 1 : -1)) % n + n) % n;
    costumeSetApply(origin, usable[size_t(at)]);
}

const char* costumeSetChooserText(const CostumeOriginSet* origin) {
    const int cur = costumeEditor().curCostumeSet;
    // No set, or an index outside this origin's list, shows the label for a custom look.
    if (!origin || cur < 0 || cur >= countOf(origin->costumeSets)) return "CustomString";
    return orEmpty(origin->costumeSets[cur]->displayName);
}

void costumePendingSetApply() {
    const int body = costumeEditor().curBodySet;
    if (body < 0 || body >= kCostumePendingBodySets) return;
    // The picks are drawn on first need and then kept until costumePendingSetsForget, so moving
    // between body sets doesn't redraw them.
    if (!g_pendingBuilt) {
        seed();
        buildPending();
    }
    const int o = costumeEditor().curOriginSet;
    if (o < 0 || o >= int(g_pending[body].size()) || g_pending[body][size_t(o)] < 0) return;
    const int index = g_pending[body][size_t(o)];
    // Used up before it is applied: coming back to this body and origin doesn't put the set on
    // again over later changes.
    g_pending[body][size_t(o)] = -1;
    if (const CostumeBodySet* set = bodySetAt(body); set && o < countOf(set->origins))
        costumeSetApply(set->origins[o], index);
}

void costumePendingSetsForget() {
    for (auto& list : g_pending) list.clear();
    g_pendingBuilt = false;
}

// Also -1 before the picks have been drawn, since the lists are empty then.
int costumePendingSet(int bodySet, int originSet) {
    if (bodySet < 0 || bodySet >= kCostumePendingBodySets || originSet < 0 ||
        originSet >= int(g_pending[bodySet].size()))
        return -1;
    return g_pending[bodySet][size_t(originSet)];
}

// ---- Random, clear and undo

void costumeRandomize() {
    seed();
    CostumeOriginSet* origin = const_cast<CostumeOriginSet*>(costumeCurrentOrigin());
    Costume* c = costumeEditCostume();
    if (!origin || !c) return;
    std::string maskName;
    const int count = std::min(kCostumeShownRegions, countOf(origin->regions));
    // Runs through 1, 2 and so on and takes region 0 last: with four regions the order is 1, 2, 3,
    // 0. Region 0 therefore follows a mask name chosen by the others. The order also decides which
    // draw each region gets.
    for (int i = 1; i <= count; ++i) randomizeRegion(origin->regions[i % count], &maskName);
    CostumeColorState& colours = costumeColors();
    colours.colorsLinked = true;
    costumeMenuRefreshParts(true);
    const ColorPalette* skin = costumeSkinPalette();
    const ColorPalette* body = costumeBodyPalette();
    // Skin comes from its own palette; both linked colours come from the body palette and may turn
    // out the same.
    c->skinColor = costumePaletteEntry(skin, drawBelow(costumePaletteSize(skin)));
    colours.linkedColor1 = costumePaletteEntry(body, drawBelow(costumePaletteSize(body)));
    colours.linkedColor2 = costumePaletteEntry(body, drawBelow(costumePaletteSize(body)));
    // The two values are dropped; the draws just move the generator on, and costumeRandomBelow
    // continues from where it stands.
    draw();
    draw();
    wearLinkedColours();
}

void costumeRandomButton() {
    creatorPlaySound("N_RandomCostume");
    // The record must be taken before the selection changes; costumeRandomize itself pushes none.
    costumeUndoPush();
    costumeRandomize();
}

void costumeClearButton() {
    creatorPlaySound("N_CloseCostume");
    costumeReset(false);
}

void costumeUndoButton() {
    if (g_undo.empty()) return;
    creatorPlaySound("N_Undo");
    costumeUndoPop();
}

void costumeUndoPush() {
    CostumeUndoRecord r;
    const CostumeEditorState& editor = costumeEditor();
    r.bodySet = editor.curBodySet;
    // Of these scales, restore reads those its limit check needs; it doesn't write them back to
    // the costume.
    if (const Costume* c = costumeEditCostume()) std::copy_n(c->scales, 9, r.scales);
    if (const CostumeOriginSet* origin = costumeCurrentOrigin()) {
        const int regions = std::min(kCostumeShownRegions, countOf(origin->regions));
        // While an NPC costume is edited, regions from index 3 up are not recorded, so undo does
        // not touch them.
        for (int i = 0; i < regions; ++i)
            if (!(npcCostumeEdited() && i >= 3)) recordRegion(&r.regions[i], origin->regions[i]);
    }
    const CostumeColorState& colours = costumeColors();
    const CostumeGeoSet* open = costumeMenuGetCurrentPart(kCostumeModeScreen);
    const Costume* c = costumeEditCostume();
    const int k = open ? bodyPartIndexFromName(open->bodyPartName) : -1;
    // With a part open its own four colours are recorded; otherwise the two linked colours are, if
    // linking is on. Either way they are stored as palette indexes.
    if (c && k >= 0 && k < countOf(c->parts)) {
        for (int i = 0; i < 4; ++i) r.palette[i] = costumeBodyPaletteIndex(c->parts[k]->color[i]);
    } else if (colours.colorsLinked) {
        r.palette[0] = costumeBodyPaletteIndex(colours.linkedColor1);
        r.palette[1] = costumeBodyPaletteIndex(colours.linkedColor2);
    }
    r.palette[4] = c ? costumeSkinPaletteIndex(c->skinColor) : 0;
    g_undo.push_back(std::move(r));
    // Undo is for the last few changes: the oldest records go.
    while (int(g_undo.size()) > kCostumeUndoDepth) g_undo.pop_front();
}

bool costumeUndoPop() {
    if (g_undo.empty()) return false;
    const CostumeUndoRecord r = std::move(g_undo.back());
    g_undo.pop_back();
    restore(r);
    return true;
}

void costumeUndoClear() { g_undo.clear(); }
int costumeUndoDepth() { return int(g_undo.size()); }
// Points into the undo list, so it must not be kept past a pop, a clear or a push that trims this
// record.
const CostumeUndoRecord* costumeUndoTop() { return g_undo.empty() ? nullptr : &g_undo.back(); }

void costumeRandomFace() {
    seed();
    const Costume* c = costumeEditCostume();
    for (int i = 0; i < kFaceValues; ++i) {
        // Targets run from -1 to 0.99 in steps of 0.01: a remainder of 0 gives -1, 100 gives 0 and
        // 199 gives 0.99.
        g_faceTarget[i] = float(draw() % 200) * 0.01f - 1;
        const float now = c ? c->scales[kCostumeFaceScales + i] : 0;
        // Speed is proportional to the distance, so all the sliders take about the same time: one
        // with a gap of 1 moves five times as fast as one with a gap of 0.2.
        g_faceSpeed[i] = std::fabs(g_faceTarget[i] - now) * kSliderSpeedShare;
    }
    g_faceRunning = true;
}

// Meant to be called repeatedly while the face moves; each call advances the sliders by one
// TIMESTEP and does nothing when no animation runs.
void costumeFaceAnimate() {
    if (!g_faceRunning) return;
    Costume* c = costumeEditCostume();
    bool moved = false;
    for (int i = 0; c && i < kFaceValues; ++i) {
        float& v = c->scales[kCostumeFaceScales + i];
        const float gap = g_faceTarget[i] - v;
        // A slider this close counts as arrived and stays where it is.
        if (std::fabs(gap) <= kSliderArrived) continue;
        const float step = g_faceSpeed[i] * TIMESTEP;
        // Clamped to the target, so a long frame can't overshoot: from 0.90 towards 0.95 with a
        // step of 0.2 the result is 0.95.
        v = gap > 0 ? std::min(g_faceTarget[i], v + step) : std::max(g_faceTarget[i], v - step);
        moved = true;
    }
    if (moved) {
        if (!g_faceLoop) creatorPlayOn(kSliderLoop, kCreationSoundLoopOwner);
        g_faceLoop = true;
        bodySlidersApplyScales();
        return;
    }
    // Reached on the first call in which nothing moved, one call after the last movement. A
    // missing costume ends the animation here too.
    g_faceRunning = false;
    g_faceLoop = false;
    creatorSilenceChannel(kCreationSoundLoopOwner);
}

bool costumeFaceAnimating() { return g_faceRunning; }

// The entity argument is ignored; the work is done on the editor's own costume. No undo record is
// pushed, unlike with the button.
void creatorRandomizeCostume(Entity*) {
    costumeMenuSelectForBody(false);
    costumeRandomize();
}

void creatorSetBodyType(Entity* e, int bodyType) {
    static const char* const kTypes[] = {"fem", "male", "huge"};
    if (bodyType < 0 || bodyType > 2) return;
    // The creation state takes the new type even without an entity; a type outside 0 to 2 changes
    // neither.
    creation().bodyType = bodyType;
    if (e) costume_ChangeBodyType(e, kTypes[bodyType]);
}

// Takes effect at the next seed(), not on the sequence already running; null goes back to the tick
// counter.
void costumeSetRandomSeedSource(uint32_t (*source)()) { g_seedSource = source; }

// Continues the present sequence without seeding, so its result depends on the draws made before
// it.
int costumeRandomBelow(int n) { return drawBelow(n); }

void costumeSetsResetForTests() {
    g_undo.clear();
    costumePendingSetsForget();
    g_rand = 1;
    g_seedSource = nullptr;
    // The face targets and speeds can stay, as costumeRandomFace fills them before it sets the
    // animation running.
    g_faceRunning = g_faceLoop = false;
}
