// The developers' costume tools: NPC costume menus, the visuals dump, the validated load, the
// face-scale preset and the costume menu comparison.
#include "costume/costumedev.h"
#include "core/standin.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/mainloop.h"
#include "core/earray.h"
#include "core/estring.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "core/stringcache.h"
#include "core/tokenize.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumeapply.h"
#include "costume/costumemenu.h"
#include "costume/costumevalidate.h"
#include "costume/npcdef.h"
#include "costume/playerfile.h"
#include "entity/entappear.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entseq.h"
#include "entity/entservices.h"
#include "file/fileops.h"
#include "platform/fs.h"
#include "system/error.h"
#include "system/strprintf.h"
#include "textparser/parserread.h"
#include "textparser/parserwrite.h"
#include "textparser/structops.h"

namespace {

CostumeDevHooks g_hooks;
// Index into the NPC definitions of the last one selected; it is the starting point for cycling
// and gives the saved file its name.
int g_npcIndex;
bool g_npcEditing;
// The skeleton g_npcMenu was built for, or empty when it has none. npcCostume_Select compares
// against it to decide whether the menu needs rebuilding.
std::string g_skeleton;
CostumeMenuList g_npcMenu;
CostumeMenuList g_standard;
bool g_standardLoaded;

// Null stays null, which keeps "no texture" distinct from a texture named "None".
const char* pooled(const char* s) { return s ? stringCacheAdd(s) : nullptr; }
// Two nulls don't match here; the function below is the one that treats two absent names as equal.
bool same(const char* a, const char* b) { return a && b && nocase::equal(a, b); }
bool sameOrBothNone(const char* a, const char* b) {
    return (!a && !b) || same(a, b);
}

// The memory is zeroed, so each array member starts as null, which eaPush takes as an empty list.
template <typename T>
T* fresh() {
    return static_cast<T*>(std::calloc(1, sizeof(T)));
}

const CostumeMenuList& standardMenu() {
    if (!g_standardLoaded) {
        costumeMenu_LoadInto(&g_standard);
        // Set even when the load yielded nothing, so a missing menu file is tried once and not at
        // each call. npcCostume_Reset clears it.
        g_standardLoaded = true;
    }
    // Without a readable menu file the menus in use stand in.
    return eaSize(&g_standard.bodySets) ? g_standard : g_CostumeMenu;
}

const char* entTypeOf(const Costume* costume) {
    // The entity type file named by the costume wins over its body type, in the same order
    // costume_Apply uses to choose the sequencer.
    if (costume->entTypeFile && *costume->entTypeFile) return costume->entTypeFile;
    return costume_BodyTypeInfo(costume->bodyType).entTypeName;
}

// These lists decide which body parts can appear in an NPC menu at all. Entries are added only to
// geometry sets that already exist, so a part named in none of the three is left out.
const char* const kHead[] = {"head", "hair", "face", "eyedetail", "neck", "collar", "cranium", "jaw"};
const char* const kUpper[] = {"chest", "gloves", "belt", "chestdetail", "shoulders", "back", "wepr", "uarmr", "top",
                              "sleeves"};
const char* const kLower[] = {"pants", "boots", "broach", "cape", "aura", "skirt"};

// Each geometry set begins with this entry, so "None" is the default choice; dropThinGeoSets
// relies on it when it counts a set with one entry as having no choice.
CostumeTexSet* noneInfo() {
    CostumeTexSet* info = fresh<CostumeTexSet>();
    info->displayName = info->geoName = info->geo = info->texName1 = info->texName2 = info->fxName = pooled("None");
    return info;
}

template <size_t N>
CostumeRegion* newRegion(const char* name, const char* const (&geoSets)[N]) {
    CostumeRegion* region = fresh<CostumeRegion>();
    region->name = pooled(name);
    CostumeBoneSet* bones = fresh<CostumeBoneSet>();
    bones->name = pooled("All");
    for (const char* part : geoSets) {
        CostumeGeoSet* gs = fresh<CostumeGeoSet>();
        gs->bodyPartName = pooled(part);
        gs->displayName = pooled(localizedPrintf(part));
        // Two colours to begin with; mergeStandard raises capes to four.
        gs->numColor = 2;
        eaPush(&gs->info, noneInfo());
        eaPush(&bones->geo, gs);
    }
    eaPush(&region->boneSets, bones);
    return region;
}

// Makes copies, so the NPC menu can be freed without touching the palettes of the menu they came
// from.
void copyPalettes(ColorPalette*** to, ColorPalette* const* from) {
    for (int i = 0; i < eaSize(&from); ++i)
        eaPush(to, static_cast<ColorPalette*>(
                       StructAllocInit(nullptr, sizeof(ColorPalette), ParseColorPalette, from[i], nullptr, nullptr)));
}

// Finds the body set for an entity type or builds it on first use, with one origin and three
// regions filled with "None" entries. The set belongs to g_npcMenu, so the pointer is good only
// until that menu is freed.
CostumeBodySet* bodySetFor(const char* entType) {
    for (int i = 0; i < eaSize(&g_npcMenu.bodySets); ++i)
        if (same(g_npcMenu.bodySets[i]->name, entType)) return g_npcMenu.bodySets[i];
    CostumeBodySet* set = fresh<CostumeBodySet>();
    set->name = pooled(entType);
    CostumeOriginSet* origin = fresh<CostumeOriginSet>();
    origin->name = pooled("All");
    const CostumeMenuList& standard = standardMenu();
    // Palettes come from the first origin of the first standard body set, whatever the entity
    // type. Without one the new origin simply has no palettes.
    if (eaSize(&standard.bodySets) && eaSize(&standard.bodySets[0]->origins)) {
        const CostumeOriginSet* from = standard.bodySets[0]->origins[0];
        copyPalettes(&origin->bodyColors, from->bodyColors);
        copyPalettes(&origin->skinColors, from->skinColors);
        copyPalettes(&origin->powerColors, from->powerColors);
    }
    eaPush(&origin->regions, newRegion("head", kHead));
    eaPush(&origin->regions, newRegion("upperBody", kUpper));
    eaPush(&origin->regions, newRegion("lowerBody", kLower));
    eaPush(&set->origins, origin);
    eaPush(&g_npcMenu.bodySets, set);
    return set;
}

// Visits the geometry sets of a menu in order, giving the callback the bone set and an index. A
// const menu still hands out modifiable sets, which is how the callers below add entries while
// walking. The callback must not remove sets, or the next one would be passed over.
template <typename Fn>
void forEachGeoSet(const CostumeMenuList& menu, Fn fn) {
    for (int b = 0; b < eaSize(&menu.bodySets); ++b)
        for (int o = 0; o < eaSize(&menu.bodySets[b]->origins); ++o) {
            CostumeOriginSet* origin = menu.bodySets[b]->origins[o];
            for (int r = 0; r < eaSize(&origin->regions); ++r)
                for (int s = 0; s < eaSize(&origin->regions[r]->boneSets); ++s) {
                    CostumeBoneSet* bones = origin->regions[r]->boneSets[s];
                    for (int g = 0; g < eaSize(&bones->geo); ++g) fn(menu.bodySets[b], bones, g);
                }
        }
}

// A part's geometry as the menu names it: a bare name is completed to the entity type's file.
std::string fullGeometry(const char* entType, const BodyPart* bp, const char* geometry) {
    // A name that already holds a ".geo/" path is complete and comes back unchanged; null becomes
    // an empty string.
    if (!geometry || strstri(geometry, ".geo/")) return geometry ? geometry : "";
    std::string stem = bp->geoName ? bp->geoName : "";
    // The star stands for both sides and is split into R and L by costume_ApplyGeometry.
    if (same(stem.c_str(), "LArm")) stem = "Larm*";
    else if (same(stem.c_str(), "LLeg")) stem = "Lleg*";
    // For type "male", base name "Glove" and geometry name "LArm", the name "Smooth" gives
    // "male_Glove.geo/GEO_Larm*_Smooth". Cape attachments end at the stem, without the part's own
    // name.
    std::string full = std::string(entType) + "_" + (bp->baseName ? bp->baseName : "") + ".geo/GEO_" + stem;
    if (!costume_IsCapeAttachPart(bp)) full += std::string("_") + geometry;
    return full;
}

// Says whether a menu entry describes a costume part. The geometry counts as equal when the
// entry's path contains the wanted one, so a shorter path also matches a longer entry; if only one
// side has a geometry, there is no match. For textures and the effect, null matches null but not
// "None".
bool infoMatches(const CostumeTexSet* info, const std::string& geo, const CostumePart* part, bool withFx) {
    const bool geoOk = info->geo && !geo.empty() ? strstri(info->geo, geo.c_str()) != nullptr || same(info->geo, geo.c_str())
                                                 : !info->geo && geo.empty();
    return geoOk && sameOrBothNone(info->texName1, part->texture1) && sameOrBothNone(info->texName2, part->texture2) &&
           (!withFx || sameOrBothNone(info->fxName, part->fx));
}

bool geoSetHas(const CostumeGeoSet* gs, const std::string& geo, const CostumePart* part) {
    for (int i = 0; i < eaSize(&gs->info); ++i)
        if (infoMatches(gs->info[i], geo, part, true)) return true;
    return false;
}

// Adds copies of the standard entries and masks to every NPC geometry set for the same body part.
// Origin, region and bone set are not compared, so a part listed under several of them contributes
// each time. Copies are needed because the two menus are freed separately.
void mergeStandard(const char* bodySetName) {
    const CostumeMenuList& standard = standardMenu();
    forEachGeoSet(g_npcMenu, [&](CostumeBodySet*, CostumeBoneSet* bones, int g) {
        CostumeGeoSet* gs = bones->geo[g];
        // Done whether or not the standard menu has the body set, so the cape gets its four
        // colours either way.
        if (same(gs->bodyPartName, "cape")) gs->numColor = 4;
        forEachGeoSet(standard, [&](CostumeBodySet* set, CostumeBoneSet* from, int fg) {
            const CostumeGeoSet* src = from->geo[fg];
            if (!same(set->name, bodySetName) || !same(src->bodyPartName, gs->bodyPartName)) return;
            for (int i = 0; i < eaSize(&src->info); ++i) eaPush(&gs->info, costumeMenu_CopyTexSet(src->info[i]));
            for (int i = 0; i < eaSize(&src->mask); ++i) eaPush(&gs->mask, costumeMenu_CopyMask(src->mask[i]));
        });
    });
}

// Removes geometry sets with fewer than two entries, where "None" would be the only choice. It has
// to run after the NPC parts and the standard entries are in, because before that each new set
// holds just one entry.
void dropThinGeoSets() {
    for (int b = 0; b < eaSize(&g_npcMenu.bodySets); ++b)
        for (int o = 0; o < eaSize(&g_npcMenu.bodySets[b]->origins); ++o) {
            CostumeOriginSet* origin = g_npcMenu.bodySets[b]->origins[o];
            for (int r = 0; r < eaSize(&origin->regions); ++r)
                for (int s = 0; s < eaSize(&origin->regions[r]->boneSets); ++s) {
                    CostumeBoneSet* bones = origin->regions[r]->boneSets[s];
                    // Walks backwards, so removing a set doesn't shift one that hasn't been looked
                    // at yet.
                    for (int g = eaSize(&bones->geo) - 1; g >= 0; --g) {
                        if (eaSize(&bones->geo[g]->info) >= 2) continue;
                        StructDestroy(ParseCostumeGeoSet, eaRemove(&bones->geo, g));
                    }
                }
        }
}

Entity* camEnt() {
    const EntMovementServices& movement = entSvcMovement();
    return VTR_CALL_HOOK(movement, makeCamEnt);
}

const NPCDef* npcAt(int index) {
    return index >= 0 && index < eaSize(&g_NPCDefList.npcDefs) ? g_NPCDefList.npcDefs[index] : nullptr;
}

// Only the first costume is looked at, the same one that npcCostume_SelectParts puts on the camera
// entity.
bool hasParts(const NPCDef* npc) {
    if (!npc || !eaSize(&npc->costumes) || !npc->costumes[0]) return false;
    const Costume* c = npc->costumes[0];
    for (int i = 0; i < eaSize(&c->parts); ++i)
        if (c->parts[i] && !costume_PartIsEmpty(c->parts[i])) return true;
    return false;
}

// ---- Menu comparison

bool flagsAllowed(int validFlag, int loadedFlag) { return validFlag || !loadedFlag; }

// Returns the first match without regard to case. A null list or a null name gives null, which
// costume_DiffMenus uses to carry a missing level downwards.
template <typename T>
T* findNamed(T* const* list, const char* name) {
    for (int i = 0; i < eaSize(&list); ++i)
        if (same(list[i]->name, name)) return list[i];
    return nullptr;
}

// Two nulls are equal here, since a menu entry may lack a texture or an effect on purpose. Null
// and an empty string remain different.
bool sameText(const char* a, const char* b) { return (!a && !b) || (a && b && nocase::equal(a, b)); }

// A set is identified by its display name and body part together. A null bone set gives null, so
// callers need no check of their own.
const CostumeGeoSet* findGeoSet(const CostumeBoneSet* bones, const CostumeGeoSet* like) {
    for (int i = 0; bones && i < eaSize(&bones->geo); ++i)
        if (sameText(bones->geo[i]->displayName, like->displayName) &&
            sameText(bones->geo[i]->bodyPartName, like->bodyPartName))
            return bones->geo[i];
    return nullptr;
}

// Builds the "body set->origin->region->bone set->geometry set" trail for the comparison report; a
// missing name leaves its place blank.
std::string path(const CostumeBodySet* b, const CostumeOriginSet* o, const CostumeRegion* r, const CostumeBoneSet* s,
                 const CostumeGeoSet* g) {
    auto n = [](const char* t) { return std::string(t ? t : ""); };
    return n(b->name) + "->" + n(o->name) + "->" + n(r->name) + "->" + n(s->name) + "->" + n(g->displayName);
}

}  // namespace

void costumeDevSetHooks(const CostumeDevHooks& hooks) { g_hooks = hooks; }
const CostumeDevHooks& costumeDevHooks() { return g_hooks; }

int npcCostume_Index() { return g_npcIndex; }
// The pointer reads from g_skeleton, so don't keep it across a menu build or a reset.
const char* npcCostume_Skeleton() { return g_skeleton.c_str(); }
const CostumeMenuList* npcCostume_Menu() { return &g_npcMenu; }

// Looks at the first costume only, and gives null for an NPC without one.
const char* npcCostume_SkeletonOf(const NPCDef* npc) {
    if (!npc || !eaSize(&npc->costumes) || !npc->costumes[0]) return nullptr;
    const EntAnimationServices& anim = entSvcAnimation();
    return VTR_CALL_HOOK(anim, entTypeSkeleton, entTypeOf(npc->costumes[0]));
}

// Adds what a costume wears to the NPC menu as choices, under the body set of its entity type. It
// only adds, so calling it for many costumes builds up their combined menu.
void costume_BuildMenuFromCostume(const Costume* costume) {
    if (!costume) return;
    const char* entType = entTypeOf(costume);
    if (!entType) return;
    CostumeBodySet* set = bodySetFor(entType);
    for (int slot = 0; slot < eaSize(&costume->parts); ++slot) {
        const CostumePart* part = costume->parts[slot];
        const BodyPart* bp = part ? bodyPartFromName(part->name) : nullptr;
        if (!bp || costume_PartIsEmpty(part)) continue;
        const std::string geo = fullGeometry(entType, bp, part->geometry);
        // A temporary list with this one set lets the shared walk be used without visiting the
        // other entity types.
        CostumeMenuList one{};
        eaPush(&one.bodySets, set);
        forEachGeoSet(one, [&](CostumeBodySet*, CostumeBoneSet* bones, int g) {
            CostumeGeoSet* gs = bones->geo[g];
            // NPCs often share parts; checking for an equal entry first keeps each combination in
            // the list once.
            if (!same(gs->bodyPartName, bp->name) || geoSetHas(gs, geo, part)) return;
            CostumeTexSet* info = fresh<CostumeTexSet>();
            info->displayName = info->geoName = pooled(part->geometry);
            info->geo = pooled(geo.c_str());
            info->texName1 = pooled(part->texture1);
            info->texName2 = pooled(part->texture2);
            info->fxName = pooled(part->fx);
            eaPush(&gs->info, info);
        });
        // Frees the temporary array only. The set in it belongs to g_npcMenu and has to survive.
        eaDestroy(&one.bodySets);
    }
}

// Rebuilds the menu from all NPC costumes that share the chosen NPC's skeleton, then adds the
// standard entries for the three player skeletons and removes the sets that offer no choice. The
// order matters: each step works on what the one before it left.
void npcCostume_BuildMenu(const char* npcName) {
    const NPCDef* chosen = npcFindByName(npcName, nullptr);
    const char* skeleton = npcCostume_SkeletonOf(chosen);
    // Called for its load alone; the result isn't needed here. The standard menu is then ready
    // when bodySetFor asks it for palettes.
    standardMenu();
    costumeMenu_FreeList(&g_npcMenu);
    g_skeleton = skeleton ? skeleton : "";
    for (int i = 0; i < eaSize(&g_NPCDefList.npcDefs); ++i) {
        const NPCDef* npc = g_NPCDefList.npcDefs[i];
        for (int c = 0; c < eaSize(&npc->costumes); ++c) {
            const EntAnimationServices& anim = entSvcAnimation();
            const char* own = VTR_CALL_HOOK(anim, entTypeSkeleton, entTypeOf(npc->costumes[c]));
            // When neither costume has a skeleton they count as alike; when only one has, the
            // costume is left out.
            if ((own || skeleton) && !sameText(own, skeleton)) continue;
            costume_BuildMenuFromCostume(npc->costumes[c]);
        }
    }
    // Ties a skeleton to the standard body set to merge and the entity type for the camera entity.
    // An NPC on any other skeleton gets a menu made from NPC costumes alone.
    static const struct {
        const char* skeleton;
        const char* bodySet;
        const char* body;
    } kStandard[] = {{"male/skel_ready2", "Male", "male"}, {"fem/skel_ready2", "Female", "fem"},
                     {"huge/skel_ready", "Huge", "huge"}};
    for (const auto& row : kStandard) {
        if (!same(g_skeleton.c_str(), row.skeleton)) continue;
        mergeStandard(row.bodySet);
        if (Entity* cam = camEnt()) costume_ChangeBodyType(cam, row.body);
    }
    dropThinGeoSets();
}

// Dresses the camera entity in the NPC's first costume by choosing menu entries rather than
// copying parts, so what it wears is something the menu offers. The menu has to be built for the
// same skeleton first.
void npcCostume_SelectParts(const NPCDef* npc) {
    Entity* cam = camEnt();
    if (!npc || !eaSize(&npc->costumes) || !cam || !cam->costume) return;
    const Costume* from = npc->costumes[0];
    Costume* to = cam->costume;
    const char* entType = entTypeOf(from);
    for (int slot = 0; slot < eaSize(&from->parts) && slot < eaSize(&to->parts); ++slot) {
        const CostumePart* part = from->parts[slot];
        const BodyPart* bp = part ? bodyPartFromName(part->name) : nullptr;
        if (!bp) continue;
        const std::string geo = fullGeometry(entType ? entType : "", bp, part->geometry);
        forEachGeoSet(g_npcMenu, [&](CostumeBodySet*, CostumeBoneSet* bones, int g) {
            const CostumeGeoSet* gs = bones->geo[g];
            if (!same(gs->bodyPartName, bp->name) || !eaSize(&gs->info)) return;
            // The first entry, "None" in a menu built here, is the fallback when nothing matches.
            // The loop doesn't stop at a match, so among several the last one wins.
            const CostumeTexSet* pick = gs->info[0];
            for (int i = 0; i < eaSize(&gs->info); ++i)
                if (infoMatches(gs->info[i], geo, part, true)) pick = gs->info[i];
            // The target slot comes from the body part table and not from the source slot, because
            // an NPC costume may list its parts in another order.
            const int index = bodyPartIndexFromName(bp->name);
            if (index < 0 || index >= eaSize(&to->parts)) return;
            costume_SetPart(pick->geo, pick->texName1, pick->texName2, to, index, part->color[0], part->color[1]);
            costume_SetPartFx(pick->fxName, to, index);
            // costume_SetPart is given two colours only, so all four are copied over here.
            for (int c = 0; c < 4; ++c) to->parts[index]->color[c] = part->color[c];
        });
    }
    to->skinColor = from->skinColor;
    if (entType) entSetSeqByName(cam, entType);
}

// An index out of range changes nothing, and the earlier selection stays. The menu is rebuilt only
// when the skeleton differs or there is no menu yet, since a rebuild goes through every NPC
// costume.
void npcCostume_Select(int index) {
    const NPCDef* npc = npcAt(index);
    if (!npc) return;
    g_npcIndex = index;
    const char* skeleton = npcCostume_SkeletonOf(npc);
    if (!sameText(skeleton, g_skeleton.empty() ? nullptr : g_skeleton.c_str()) || !eaSize(&g_npcMenu.bodySets))
        npcCostume_BuildMenu(npc->name);
    npcCostume_SelectParts(npc);
}

void npcCostume_Cycle(bool forward) {
    const int count = eaSize(&g_NPCDefList.npcDefs);
    if (count <= 0) return;
    int index = g_npcIndex;
    for (int step = 0; step < count; ++step) {
        // The second remainder handles stepping back from the start: with 5 definitions, index 0
        // goes to -1, whose remainder is -1; adding 5 gives 4, the last one.
        index = ((forward ? index + 1 : index - 1) % count + count) % count;
        const NPCDef* npc = npcAt(index);
        if (!hasParts(npc)) continue;
        // Keeps cycling on the skeleton the current menu was made for, so no rebuild is needed.
        // With no skeleton recorded, any NPC with parts will do. The last step of the loop comes
        // back to the starting index, so a lone match selects itself again.
        if (!g_skeleton.empty() && !sameText(npcCostume_SkeletonOf(npc), g_skeleton.c_str())) continue;
        g_npcIndex = index;
        npcCostume_SelectParts(npc);
        return;
    }
}

void npcCostume_Reset() {
    costumeMenu_FreeList(&g_npcMenu);
    // Dropping the standard menu as well makes the next use read it from disk again.
    costumeMenu_FreeList(&g_standard);
    g_standardLoaded = false;
    g_skeleton.clear();
    g_npcIndex = 0;
    g_npcEditing = false;
}

bool npcCostume_Editing() { return g_npcEditing; }
void npcCostume_SetEditing(bool on) { g_npcEditing = on; }

int npcCostume_Count() { return eaSize(&g_NPCDefList.npcDefs); }

const char* npcCostume_Name(int index) {
    const NPCDef* npc = npcAt(index);
    return npc ? npc->name : nullptr;
}

// Letters, digits and underscores stay and other characters become underscores: "Boss.01/a" gives
// "Boss_01_a.costume". A null or empty name gives an empty string, which npcCostume_Save takes as
// nothing to save.
std::string npcCostume_FileName(const char* npcName) {
    std::string name(npcName ? npcName : "");
    if (name.empty()) return name;
    // The name comes from data files: it never reaches outside the folder.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
    return name + ".costume";
}

// Saves the camera entity's costume under the name of the selected NPC. A null folder means
// "NpcCostumes" in the data folder. The result speaks for the costume file alone; if the visuals
// can't be written, that is only printed.
bool npcCostume_Save(const char* folder) {
    Entity* cam = camEnt();
    const std::string file = npcCostume_FileName(npcCostume_Name(g_npcIndex));
    if (!cam || !cam->costume || file.empty()) {
        consolePrintf("No NPC costume to save\n");
        return false;
    }
    std::string dir;
    if (folder) {
        dir = folder;
    } else {
        char data[1024];
        if (!fsDataDir(data, sizeof data)) {
            consolePrintf("No folder to save NPC costumes in\n");
            return false;
        }
        dir = std::string(data) + "/NpcCostumes";
    }
    fsMakePrivateDirs(dir.c_str());
    char* text = costume_WriteText(cam->costume);
    const std::string path = dir + "/" + file;
    // The null test has to come before strlen, which would read through a null pointer.
    const bool ok = text && fileWriteReplacing(path.c_str(), text, std::strlen(text));
    estrDestroy(&text);
    consolePrintf(ok ? "Saved %s\n" : "Couldn't save %s\n", path.c_str());
    // The same button leaves the resolved look beside it for the artists.
    if (ok && !costume_DumpVisuals(cam, dir.c_str())) consolePrintf("Couldn't write the visuals\n");
    return ok;
}

// ---- Dump, load and face scales

bool costume_DumpVisuals(const Entity* e, const char* folder) {
    // A null folder falls back to the state folder; if there is none, the dump fails before
    // anything is written.
    char state[1024];
    if (!folder && fsStateDir(state, sizeof state)) folder = state;
    if (!e || !e->costume || !folder) return false;
    // The texture names are rewritten below, so the work is done on a clone and the entity's own
    // costume keeps its short names.
    Costume* clone = costume_Clone(e->costume);
    // A costume without an entity type file takes the name from the running sequencer, so the dump
    // says which entity type was on screen.
    if (!clone->entTypeFile && e->seq) {
        const EntSeqData* data = entSeqData(e->seq);
        if (data && data->type && data->type->name) clone->entTypeFile = pooled(data->type->name);
    }
    // Only this many parts are resolved; any beyond them are destroyed below and don't reach the
    // dump.
    const int parts = std::min(clone->numParts, eaSize(&clone->parts));
    for (int slot = 0; slot < parts; ++slot) {
        CostumePart* part = clone->parts[slot];
        const BodyPart* bp = bodyPartAt(slot);
        // A slot whose part isn't named after its body part keeps its names as they are.
        if (!bp || !same(part->name, bp->name)) continue;
        const CostumeTextureNames names = costume_ResolveTextures(part->texture1, bp, clone, part->texture2);
        if (!names.apply) continue;
        const CostumeApplyHooks& hooks = costumeApplyHooks();
        // Names of existing textures get a leading "!", the mark costume_ResolveTextures reads as
        // literal, so "SM_Chest_Plain" is written as "!SM_Chest_Plain" and is not completed a
        // second time when read. A name without a file stays unmarked. Pooling keeps the text
        // alive after the temporary string is gone.
        auto mark = [&](const std::string& tex) {
            const bool exists = VTR_CALL_HOOK(hooks, textureExists, (tex + ".tga").c_str());
            return pooled(((exists ? "!" : "") + tex).c_str());
        };
        part->texture1 = mark(names.tex1);
        part->texture2 = mark(names.tex2);
    }
    while (eaSize(&clone->parts) > parts) StructDestroy(ParseCostumePart, eaRemove(&clone->parts, eaSize(&clone->parts) - 1));
    char* text = nullptr;
    ParserWriteTextString(&text, ParseCostume, clone);
    costume_Destroy(clone);
    std::string body = std::string("Costume\n") + (text ? text : "");
    estrDestroy(&text);
    const std::string dir(folder);
    const bool ok = fileWriteReplacing((dir + "/visuals.tmp").c_str(), body.data(), body.size()) &&
                    fileWriteReplacing((dir + "/visuals.txt").c_str(), body.data(), body.size());
    return ok;
}

// Replaces the player's current costume with one read from a file, if it passes validation. Until
// it is stored in the slot the loaded costume belongs to this function, so each failure path
// destroys it and leaves the entity as it was.
bool costume_LoadValidated(Entity* e, const char* path) {
    if (!e || !e->pl || !VTR_HOOK_INSTALLED(g_hooks, readImageToolCostume)) return false;
    Costume* loaded = costume_Create(bodyPartCount());
    if (!g_hooks.readImageToolCostume(path, loaded)) {
        costume_Destroy(loaded);
        return false;
    }
    const int slot = e->pl->curCostume;
    // The range test comes first because the slot indexes the costume array further down. A
    // nonzero result from costume_Validate means that the costume was refused.
    if (slot < 0 || slot >= kEntCostumeSlots || costume_Validate(e, loaded, slot, nullptr, nullptr, 0)) {
        costume_Destroy(loaded);
        return false;
    }
    costume_Destroy(e->pl->costumes[slot]);
    e->pl->costumes[slot] = loaded;
    // The entity may still be pointing at the costume just destroyed, so it gets the new one
    // before costume_Apply reads e->costume.
    entSetCostume(e, loaded);
    costume_Apply(e);
    VTR_CALL_HOOK(g_hooks, clearTailorCostume);
    return true;
}

bool costume_SaveImageTool(const Entity* e, const char* path) {
    return e && e->costume && VTR_CALL_HOOK(g_hooks, writeImageToolCostume, path, e->costume);
}

// Writes the seven sets of face scales as a text block named "Test". It reads the costume's stored
// values, not those of the sequencer.
bool costume_SaveFaceScales(const Entity* e, const char* path) {
    if (!e || !e->costume || !path) return false;
    const float* s = e->costume->scales + kCostumeFaceScales;
    std::string text = "Face\n\tDisplayName Test\n";
    // The names follow the order of the sets in the scale array, as in costume_SeqScales. "Cheek"
    // is set 2 and takes values 6, 7 and 8.
    static const char* const kNames[kCostumeFaceScaleSets] = {"Head", "Brow", "Cheek", "Chin", "Cranium", "Jaw", "Nose"};
    char line[128];
    for (int f = 0; f < kCostumeFaceScaleSets; ++f) {
        std::snprintf(line, sizeof line, "\t%s %g %g %g\n", kNames[f], s[f * 3], s[f * 3 + 1], s[f * 3 + 2]);
        text += line;
    }
    text += "End\n";
    if (fileWriteReplacing(path, text.data(), text.size())) return true;
    const std::string message = std::string("Error writing to file ") + path + ". Have you checked it out?";
    // A failed write goes to the dialog hook when there is one and to the error log call
    // otherwise, so it is reported once either way.
    if (VTR_HOOK_INSTALLED(g_hooks, dialog)) g_hooks.dialog(message.c_str());
    else Errorf("%s", message.c_str());
    return false;
}

// ---- Menu comparison

int costume_DiffMenus(const CostumeMenuList* valid, const CostumeMenuList* loaded, std::string* report) {
    // Counts the entries and masks of the valid menu that the loaded one lacks. The check goes one
    // way: extra entries in the loaded menu are not reported. Lines are appended to the report,
    // which must not be null and is not cleared first.
    int missing = 0;
    // Only these three body sets are compared; others in either menu are passed over.
    for (const char* setName : {"Male", "Female", "Huge"}) {
        const CostumeBodySet* vb = findNamed(valid->bodySets, setName);
        const CostumeBodySet* lb = findNamed(loaded->bodySets, setName);
        for (int o = 0; vb && o < eaSize(&vb->origins); ++o) {
            const CostumeOriginSet* vo = vb->origins[o];
            // A level missing from the loaded menu gives null here and at each level below, so the
            // whole branch is still walked and each of its entries is reported as missing.
            const CostumeOriginSet* lo = lb ? findNamed(lb->origins, vo->name) : nullptr;
            for (int r = 0; r < eaSize(&vo->regions); ++r) {
                const CostumeRegion* vr = vo->regions[r];
                const CostumeRegion* lr = lo ? findNamed(lo->regions, vr->name) : nullptr;
                for (int s = 0; s < eaSize(&vr->boneSets); ++s) {
                    const CostumeBoneSet* vs = vr->boneSets[s];
                    const CostumeBoneSet* ls = lr ? findNamed(lr->boneSets, vs->name) : nullptr;
                    for (int g = 0; g < eaSize(&vs->geo); ++g) {
                        const CostumeGeoSet* vg = vs->geo[g];
                        // Sets that aren't shown or are flagged "Hidden" in the valid menu may be
                        // absent without being counted.
                        if (vg->noDisplay || eaFindString(vg->flags, "Hidden") >= 0) continue;
                        const CostumeGeoSet* lg = findGeoSet(ls, vg);
                        const std::string where = path(vb, vo, vr, vs, vg);
                        for (int i = 0; i < eaSize(&vg->info); ++i) {
                            const CostumeTexSet* vi = vg->info[i];
                            bool found = false;
                            for (int n = 0; lg && n < eaSize(&lg->info) && !found; ++n) {
                                const CostumeTexSet* li = lg->info[n];
                                // An entry is found when geometry, effect and both textures agree
                                // and the loaded one carries no restriction the valid one lacks.
                                // If the valid entry has devOnly 0 and the loaded one 1, it counts
                                // as missing; the other way round is accepted.
                                found = sameText(li->geo, vi->geo) && sameText(li->fxName, vi->fxName) &&
                                        sameText(li->texName1, vi->texName1) && sameText(li->texName2, vi->texName2) &&
                                        flagsAllowed(vi->legacy, li->legacy) && flagsAllowed(vi->devOnly, li->devOnly) &&
                                        flagsAllowed(vi->vtr, li->vtr) && flagsAllowed(vi->umb, li->umb);
                            }
                            if (found) continue;
                            ++missing;
                            std::string names;
                            if (vi->geo) names += std::string("Geo: ") + vi->geo + " ";
                            if (vi->fxName) names += std::string("Fx: ") + vi->fxName + " ";
                            if (vi->texName1) names += std::string("Tex1: ") + vi->texName1 + " ";
                            if (vi->texName2) names += std::string("Tex2: ") + vi->texName2;
                            *report += "Info (" + names + "): " + where + "\n";
                        }
                        // Masks are compared by name and the same four flags.
                        for (int m = 0; m < eaSize(&vg->mask); ++m) {
                            const CostumeMask* vm = vg->mask[m];
                            bool found = false;
                            for (int n = 0; lg && n < eaSize(&lg->mask) && !found; ++n) {
                                const CostumeMask* lm = lg->mask[n];
                                found = sameText(lm->name, vm->name) && flagsAllowed(vm->legacy, lm->legacy) &&
                                        flagsAllowed(vm->devOnly, lm->devOnly) && flagsAllowed(vm->vtr, lm->vtr) &&
                                        flagsAllowed(vm->umb, lm->umb);
                            }
                            if (found) continue;
                            ++missing;
                            *report += std::string("Mask (Tex: ") + (vm->name ? vm->name : "") + "): " + where + "\n";
                        }
                    }
                }
            }
        }
    }
    return missing;
}

// Compares the menu in use with the reference in "menu/CostumeValid" and, when asked, copies that
// folder over "menu/Costume". The replacement happens only after a comparison that found nothing
// missing.
bool costume_Diff(const char* dataDir, bool replace) {
    if (!dataDir) return false;
    const std::string validFolder = std::string(dataDir) + "/menu/CostumeValid";
    CostumeMenuList valid{};
    if (!playerFileRead((validFolder + "/costume.ctm").c_str(), ParseCostumeMenuList, &valid)) {
        // A failed read may have filled part of the list, so it is freed on this path too.
        costumeMenu_FreeList(&valid);
        consolePrintf("costume_diff: %s/costume.ctm could not be read\n", validFolder.c_str());
        return false;
    }
    // The file holds the menu as it was written; it needs this step before its entries can be
    // compared with the menu in use.
    costumeMenu_FixUpAfterRead(&valid);
    std::string report;
    const int missing = costume_DiffMenus(&valid, &g_CostumeMenu, &report);
    costumeMenu_FreeList(&valid);
    consolePrintf("******BEGIN COSTUME DIFF******\n");
    if (!report.empty()) consolePrintf("%s", report.c_str());
    consolePrintf("******END COSTUME DIFF******\n");
    if (missing) {
        FatalErrorf("Costume Diff Failed.  Artists Must Fix!  Erros displayed on console.");
        return false;
    }
    if (replace) {
        // Both folders lie in the data folder: a copy on disk, no command shell.
        namespace fs = std::filesystem;
        std::error_code error;
        const fs::path menu = fs::path(dataDir) / "menu" / "Costume";
        // The old folder is removed first, so files that the reference no longer has don't survive
        // among the copied ones. The error code overloads report failure through the variable
        // instead of throwing.
        fs::remove_all(menu, error);
        fs::copy(validFolder, menu, fs::copy_options::recursive, error);
        if (error) {
            Errorf("costume_diff: could not copy %s: %s", validFolder.c_str(), error.message().c_str());
            return false;
        }
    }
    return true;
}
