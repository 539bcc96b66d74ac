// Map regions, marker pairs and the zone map's picture scale; the walks over the loaded world
// for extents and encounter markers; the minimap description.
#include "world/minimap.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "anim/model.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/tokenize.h"
#include "system/strprintf.h"
#include "textparser/parserschema.h"
#include "textparser/structops.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/groupwalk.h"
#include "world/worldservices.h"

namespace {

// Fills fixed tables of regions and markers and one shared set of current extents by walking the
// loaded world's defs, then turns them into the floor, item and spawn sub-maps of a description.
// mapComputeExtents chooses where the extents come from, and minimapBuildDescription then loads
// each region's corners into g_extents and has buildRegion place pictures and texts against them.
// The placing code reads g_extents directly, so corners, kind and scale must be set before
// anything is placed. The walk callbacks receive only the traverser, so whatever they collect or
// carry along goes through file-level variables, which makes one build at a time a condition.
MapRegion g_regions[kMapRegionMax];
int g_regionCount = 0;
MapMarker g_markers[kMapRegionMax];
int g_markerCount = 0;
MapExtents g_extents{};

// The output may be one of the inputs, because each axis is read before it is written and the
// minimum and maximum arrays are handled apart. The merge and the union below both pass their
// target as the first box.
void spanBoth(const Vec3 aMin, const Vec3 aMax, const Vec3 bMin, const Vec3 bMax, Vec3 outMin, Vec3 outMax) {
    for (int i = 0; i < 3; ++i) {
        outMin[i] = std::min(aMin[i], bMin[i]);
        outMax[i] = std::max(aMax[i], bMax[i]);
    }
}

// Frees the name the slot holds, so a slot whose name was handed to another must have its pointer
// nulled first.
void clearRegion(MapRegion* r) {
    free(r->pictureName);
    *r = MapRegion{};
}

}  // namespace

// Only x and z count, and both sizes are cut to whole units. A box of 1000 by 500 gets the scale
// 255/1000 = 0.255 and the offsets 0.255 * -500 + 127.5 = 0 and 0.255 * -250 + 127.5 = 63.75,
// which centres the shorter side in the picture.
void mapExtentsComputeScale(MapExtents* e) {
    e->width = static_cast<int32_t>(e->max[0] - e->min[0]);
    e->height = static_cast<int32_t>(e->max[2] - e->min[2]);
    // Tested after the cut to whole units, so a box narrower than one unit also lands here instead
    // of dividing by zero.
    if (e->width == 0 || e->height == 0) {
        e->scale = 1;
    } else {
        e->scale = std::min(kMapPictureSize / static_cast<float>(e->width),
                            kMapPictureSize / static_cast<float>(e->height));
    }
    e->offset[0] = e->scale * -(static_cast<float>(e->width) / 2) + kMapPictureCentre;
    e->offset[1] = e->scale * -(static_cast<float>(e->height) / 2) + kMapPictureCentre;
}

// The name is copied, so the caller keeps its own string; a null name stays null.
bool mapRegionAdd(const Vec3 min, const Vec3 max, int group, const char* pictureName) {
    if (g_regionCount >= kMapRegionMax) return false;
    MapRegion* r = &g_regions[g_regionCount++];
    // Slots past the count hold a null name, which the merge and mapRegionsClear both see to, so
    // this cannot free a string that another slot still uses.
    clearRegion(r);
    copyVec3(r->min, min);
    copyVec3(r->max, max);
    r->group = group;
    r->pictureName = pictureName ? strdup(pictureName) : nullptr;
    return true;
}

// For each region the later ones are tried from the end down. The last region, moved into a freed
// slot, has then already been compared with region i and needs no second look. Groups 1, 2, 1, 3:
// slot 3 differs, slot 2 is merged into slot 0, group 3 moves to slot 2, and the table ends as 1,
// 2, 3.
void mapRegionsMerge() {
    for (int i = 0; i < g_regionCount; ++i) {
        for (int j = g_regionCount - 1; j > i; --j) {
            if (g_regions[j].group != g_regions[i].group) continue;
            spanBoth(g_regions[i].min, g_regions[i].max, g_regions[j].min, g_regions[j].max, g_regions[i].min,
                     g_regions[i].max);
            // Region i keeps its own name if it has one; otherwise it takes over the string
            // itself. The null left behind keeps the clearRegion below from freeing a name that is
            // now in use.
            if (!g_regions[i].pictureName && g_regions[j].pictureName) {
                g_regions[i].pictureName = g_regions[j].pictureName;
                g_regions[j].pictureName = nullptr;
            }
            clearRegion(&g_regions[j]);
            // Keep the table dense: the last region moves into the freed slot.
            if (j != g_regionCount - 1) {
                // The plain copy carries the name's ownership along, so the old slot is
                // overwritten without a free.
                g_regions[j] = g_regions[g_regionCount - 1];
                g_regions[g_regionCount - 1] = MapRegion{};
            }
            --g_regionCount;
        }
    }
}

// Starts from an inside-out box, so the first region replaces every bound; this holds for
// coordinates within plus or minus kMapUnionStart. The table should not be empty, and
// computeExtents calls this only after finding regions.
void mapExtentsFromRegions() {
    MapExtents& e = g_extents;
    for (int i = 0; i < 3; ++i) {
        e.min[i] = kMapUnionStart;
        e.max[i] = -kMapUnionStart;
    }
    for (int r = 0; r < g_regionCount; ++r)
        spanBoth(e.min, e.max, g_regions[r].min, g_regions[r].max, e.min, e.max);
    e.kind = kMapExtentsFromMarkers;
    mapExtentsComputeScale(&e);
}

bool mapMarkerAdd(const Mat4 mat, int group) {
    if (g_markerCount >= kMapRegionMax) return false;
    MapMarker* m = &g_markers[g_markerCount++];
    std::memcpy(m->mat, mat, sizeof(Mat4));
    m->group = group;
    return true;
}

// Each marker goes into at most one pair, joined with the next unused marker of its group. Of
// three markers in group 5 the first two make a region and the third makes none. The answer counts
// the regions that were really added.
int mapMarkersToRegions() {
    int made = 0;
    bool used[kMapRegionMax] = {};
    for (int i = 0; i < g_markerCount; ++i) {
        if (used[i]) continue;
        for (int j = i + 1; j < g_markerCount; ++j) {
            if (used[j] || g_markers[j].group != g_markers[i].group) continue;
            used[i] = used[j] = true;
            Vec3 min, max;
            // A marker is a point, so its position row serves as both corners of its box. The
            // result is the box with the two markers at opposite corners, whichever way round they
            // stand.
            spanBoth(g_markers[i].mat[3], g_markers[i].mat[3], g_markers[j].mat[3], g_markers[j].mat[3], min, max);
            if (mapRegionAdd(min, max, g_markers[i].group, nullptr)) ++made;
            break;
        }
    }
    return made;
}

// Clears the whole array rather than the counted part, then resets the count; the names are freed
// with their slots.
void mapRegionsClear() {
    for (MapRegion& r : g_regions) clearRegion(&r);
    g_regionCount = 0;
}

// Markers own no memory, so resetting the count is enough.
void mapMarkersClear() { g_markerCount = 0; }

// Points on an edge count as inside. The extents are touched only on a hit, and then only their
// corners and scale: the kind stays what the last computation made it.
bool mapFindRegion(const Vec3 p, bool testHeight) {
    for (int i = g_regionCount - 1; i >= 0; --i) {
        const MapRegion& r = g_regions[i];
        if (p[0] < r.min[0] || p[0] > r.max[0] || p[2] < r.min[2] || p[2] > r.max[2]) continue;
        if (testHeight && (p[1] < r.min[1] || p[1] > r.max[1])) continue;
        copyVec3(g_extents.min, r.min);
        copyVec3(g_extents.max, r.max);
        mapExtentsComputeScale(&g_extents);
        return true;
    }
    return false;
}

// This is the live table, not a copy. Merging moves regions between slots, so neither an index nor
// a pointer into it outlasts a merge or a clear.
MapRegion* mapRegions() { return g_regions; }
int mapRegionCount() { return g_regionCount; }
// After minimapBuildDescription has run over regions, this holds the last region's box and no
// longer the union.
MapExtents* mapCurrentExtents() { return &g_extents; }
MapMarker* mapMarkers() { return g_markers; }
int mapMarkerCount() { return g_markerCount; }

// ---- The minimap description ----

namespace {

constexpr uint32_t kText = TOK_FIXEDSTRING | INDIRECT;
constexpr uint32_t kPlaceAdditive = 0x1;   // the flag of minimapAddElement kept as "Additive"

}  // namespace

// The four tables nest: a header row names the sub-map table, that one the component table, and
// that one this table. Each list row carries the size of its element struct, which has to stay in
// step with the struct named in it.
const ParseTableRow kMinimapPlaceTable[] = {
    {"X", TOK_F32, offsetof(MinimapPlace, x), 0, nullptr, 0},
    {"Y", TOK_F32, offsetof(MinimapPlace, y), 0, nullptr, 0},
    {"Z", TOK_F32, offsetof(MinimapPlace, z), 0, nullptr, 0},
    {"XScale", TOK_F32, offsetof(MinimapPlace, xScale), 0, nullptr, 0},
    {"YScale", TOK_F32, offsetof(MinimapPlace, yScale), 0, nullptr, 0},
    {"Angle", TOK_F32, offsetof(MinimapPlace, angle), 0, nullptr, 0},
    {"Color", TOK_INT, offsetof(MinimapPlace, color), 0, nullptr, 0},
    {"TextBackgroundColor", TOK_INT, offsetof(MinimapPlace, textBackgroundColor), 0, nullptr, 0},
    {"Additive", TOK_U8, offsetof(MinimapPlace, additive), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

// mapImage and places are the owned fields here. minimapHeaderFree works from these rows alone, so
// a new owned field needs a row to be released with the rest.
const ParseTableRow kMinimapComponentTable[] = {
    {"MapImage", kText, offsetof(MinimapComponent, mapImage), 0, nullptr, 0},
    {"TextNotImage", TOK_INT, offsetof(MinimapComponent, textNotImage), 0, nullptr, 0},
    {"defaultXScale", TOK_F32, offsetof(MinimapComponent, defaultXScale), 0, nullptr, 0},
    {"defaultYScale", TOK_F32, offsetof(MinimapComponent, defaultYScale), 0, nullptr, 0},
    {"ImageLocation", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(MinimapComponent, places),
     sizeof(MinimapPlace), kMinimapPlaceTable, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow kMinimapSubMapTable[] = {
    {"Floor", TOK_INT, offsetof(MinimapSubMap, floor), 0, nullptr, 0},
    {"defaultXScale", TOK_F32, offsetof(MinimapSubMap, defaultXScale), 0, nullptr, 0},
    {"defaultYScale", TOK_F32, offsetof(MinimapSubMap, defaultYScale), 0, nullptr, 0},
    {"MapImage", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(MinimapSubMap, components),
     sizeof(MinimapComponent), kMinimapComponentTable, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

// All three lists share one sub-map layout; the leading word alone tells a floor map from an item
// map or a spawn map.
const ParseTableRow kMinimapHeaderTable[] = {
    {"Map", kText, offsetof(MinimapHeader, mapName), 0, nullptr, 0},
    {"FloorMap", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(MinimapHeader, floorMaps), sizeof(MinimapSubMap),
     kMinimapSubMapTable, 0},
    {"ItemMap", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(MinimapHeader, itemMaps), sizeof(MinimapSubMap),
     kMinimapSubMapTable, 0},
    {"SpawnMap", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(MinimapHeader, spawnMaps), sizeof(MinimapSubMap),
     kMinimapSubMapTable, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

// The initialiser of a function-local static runs once, so repeated calls register nothing again.
void minimapRegisterTables() {
    static const bool done = [] {
        ParserRegisterTableInfo(kMinimapHeaderTable, sizeof(MinimapHeader), "ArchitectMapHeader");
        ParserRegisterTableInfo(kMinimapSubMapTable, sizeof(MinimapSubMap), "ArchitectMapSubMap");
        ParserRegisterTableInfo(kMinimapComponentTable, sizeof(MinimapComponent), "ArchitectMapComponent");
        ParserRegisterTableInfo(kMinimapPlaceTable, sizeof(MinimapPlace), "ArchitectMapComponentPlace");
        return true;
    }();
    (void)done;
}

// Components are kept sorted by name, ignoring case, so the scan can stop at the first larger
// name, and that position is also where a new component belongs. Adding "b" to "a", "c" stops at
// index 1 and inserts there.
void minimapAddElement(MinimapSubMap* sub, const char* name, float x, float y, float z, float xScale,
                       float yScale, uint32_t flags, float angle, bool textNotImage, int32_t color,
                       int32_t textBackgroundColor) {
    if (!sub || !name) return;
    int32_t text = textNotImage ? 1 : 0;
    int count = eaSize(&sub->components);
    int at = 0;
    MinimapComponent* comp = nullptr;
    for (; at < count; ++at) {
        MinimapComponent* c = sub->components[at];
        int order = nocase::compare(c->mapImage ? c->mapImage : "", name);
        // A picture and a text may share a name. On an equal name with the other flag the scan
        // goes on, and a new component then lands behind its namesakes.
        if (order == 0 && c->textNotImage == text) {
            comp = c;
            break;
        }
        if (order > 0) break;
    }
    if (!comp) {
        // Zeroed memory leaves the places list null, and the first eaPush below starts it.
        comp = static_cast<MinimapComponent*>(calloc(1, sizeof(MinimapComponent)));
        comp->mapImage = strdup(name);
        comp->textNotImage = text;
        comp->defaultXScale = xScale;
        comp->defaultYScale = yScale;
        eaInsert(&sub->components, comp, at);
    }
    MinimapPlace* place = static_cast<MinimapPlace*>(calloc(1, sizeof(MinimapPlace)));
    place->x = x;
    place->y = y;
    place->z = z;
    // Zero stands for "use the component's default". With a default of 2, a place scaled 2 stores
    // 0 and one scaled 3 stores 3; the element that made the component therefore stores 0.
    place->xScale = xScale != comp->defaultXScale ? xScale : 0;
    place->yScale = yScale != comp->defaultYScale ? yScale : 0;
    place->angle = angle;
    place->color = color;
    if (textNotImage) place->textBackgroundColor = textBackgroundColor;
    place->additive = (flags & kPlaceAdditive) ? 1 : 0;
    eaPush(&comp->places, place);
}

// Releases what the header points to but not the header struct, which may live on the stack as in
// minimapBuild.
void minimapHeaderFree(MinimapHeader* header) {
    if (!header) return;
    StructClearFields(kMinimapHeaderTable, header);
}

// A dot counts as the start of an extension only after the last slash: "maps/v1.2/zone.txt" and
// "maps/v1.2/zone" both become "maps/v1.2/zone.minimap".
void minimapFileName(const char* mapPath, char* out, int size) {
    std::string name(mapPath ? mapPath : "");
    size_t slash = name.find_last_of("/\\");
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
    name += ".minimap";
    bufPrintf(out, size, "%s", name.c_str());
}

// ---- The world walks ----

namespace {


// The case of the prefix does not matter, and a def without a name is no map def.
bool isMapDef(const GroupDef* def) { return def->name && nocase::startsWith(def->name, "map_"); }

// The box spanned by the def's bounds under mat (every corner, so a turned def stays inside).
void placedBounds(const GroupDef* def, const Mat4 mat, Vec3 min, Vec3 max) {
    for (int c = 0; c < 8; ++c) {
        // The three low bits of c choose the maximum or minimum on each axis: c = 5 takes the
        // largest x, the smallest y and the largest z.
        const Vec3 corner = {(c & 1) ? def->max[0] : def->min[0], (c & 2) ? def->max[1] : def->min[1],
                             (c & 4) ? def->max[2] : def->min[2]};
        Vec3 at;
        mulVecMat4(mat, corner, at);
        for (int i = 0; i < 3; ++i) {
            // The first corner seeds both bounds, so the caller's arrays need no starting values.
            min[i] = c ? std::min(min[i], at[i]) : at[i];
            max[i] = c ? std::max(max[i], at[i]) : at[i];
        }
    }
}

// The group number most recently met on the walk. It carries over from one callback to the next,
// so the order of the walk decides which "map_" defs fall into which group.
int g_outdoorGroup = 0;

// The outdoor number is taken before the def is tested, so a "map_" def that carries the property
// itself already uses it. A def with "BlackpolyExtentsGroup" brings its own group number and may
// name a picture; other "map_" defs use the carried number and name none. Answering 1 lets the
// walk go on below the def.
int collectRegion(GroupDefTraverser* trav) {
    const GroupDef* def = trav->def;
    if (const char* outdoor = groupDefFindPropertyValue(def, "outdoorextentsMarkerGroup"))
        g_outdoorGroup = std::atoi(outdoor);
    const char* blackpoly = groupDefFindPropertyValue(def, "BlackpolyExtentsGroup");
    if (isMapDef(def) || blackpoly) {
        Vec3 min, max;
        placedBounds(def, trav->mat, min, max);
        mapRegionAdd(min, max, blackpoly ? std::atoi(blackpoly) : g_outdoorGroup,
                     blackpoly ? groupDefFindPropertyValue(def, "MinimapTextureName") : nullptr);
    }
    return 1;
}

int collectMarker(GroupDefTraverser* trav) {
    if (const char* group = groupDefFindPropertyValue(trav->def, "extentsMarkerGroup"))
        mapMarkerAdd(trav->mat, std::atoi(group));
    return 1;
}

// Every "map_" def overwrites the box of the one before, so the last one on the walk decides.
int takeMapDef(GroupDefTraverser* trav) {
    if (isMapDef(trav->def)) {
        placedBounds(trav->def, trav->mat, g_extents.min, g_extents.max);
        g_extents.kind = kMapExtentsFromMapDefs;
        mapExtentsComputeScale(&g_extents);
    }
    return 1;
}

void walk(int (*callback)(GroupDefTraverser*)) {
    GroupDefTraverser trav{};
    groupTreeTraverse(&trav, groupInfo(), callback);
}

// A base grid widened by one block on each side.
void extentsFromGrid(const MapBaseGrid& grid) {
    // With blocks 0 to 4 of size 32 this gives -32 to 160, a width of 192. The size check for the
    // editor grid in computeExtents repeats this arithmetic and must change along with it.
    g_extents.min[0] = float(grid.minX - 1) * grid.blockSize;
    g_extents.min[2] = float(grid.minZ - 1) * grid.blockSize;
    g_extents.max[0] = float(grid.maxX + 1) * grid.blockSize;
    g_extents.max[2] = float(grid.maxZ + 1) * grid.blockSize;
    g_extents.min[1] = g_extents.max[1] = grid.floorHeight;
    g_extents.kind = kMapExtentsFixedGrid;
    mapExtentsComputeScale(&g_extents);
}

// Borrowed from the caller of mapSetMissionServices and not copied, so the table must stay alive
// while it is set. It may be null, and its members are tested before use.
const MapMissionServices* g_missions = nullptr;
EncounterMarker** g_encounters = nullptr;

// The kind an "EncounterSpawn" value gives a marker of the kind so far.
int32_t spawnKind(int32_t kind, const char* value) {
    // The two kinds are bits that join: from 0, "Mission" gives 1, and an "Around" after it gives
    // 1 | 2 = 3. Any other text leaves the kind as it was.
    if (nocase::equal(value, "Mission")) return kind == kEncounterAround ? kEncounterMission | kEncounterAround
                                                                         : kEncounterMission;
    if (nocase::equal(value, "Around")) return kind == kEncounterMission ? kEncounterMission | kEncounterAround
                                                                        : kEncounterAround;
    return kind;
}

// Prunes the encounter walks: where this flag is missing, nothing below the def is visited.
bool propertiesBelow(const GroupDef* def) { return def->contentFlags & kGroupContentPropertiesBelow; }

// The spawn places below an encounter group (the group itself counts too).
void visitSpawns(GroupDef* def, EncounterMarker* marker, uint32_t walk) {
    if (const char* spawn = groupDefFindPropertyValue(def, "EncounterSpawn")) marker->kind = spawnKind(marker->kind, spawn);
    if (!propertiesBelow(def)) return;
    for (int i = 0; i < def->count; ++i) {
        GroupDef* child = def->entries[i].def;
        uint32_t saved = 0;
        // A child that groupWalkEnter refuses is skipped. Each successful enter is matched by a
        // groupWalkLeave that gets the saved value back, so an early way out between the two would
        // break the pairing.
        if (!child || !groupWalkEnter(child, def, walk, &saved)) continue;
        visitSpawns(child, marker, walk);
        groupWalkLeave(child, saved);
    }
}

// Takes over the subtree of an encounter group by itself, so the outer walk is told not to
// descend; elsewhere it descends only where properties lie below.
int collectEncounter(GroupDefTraverser* trav) {
    GroupDef* def = trav->def;
    if (!groupDefFindPropertyValue(def, "EncounterGroup")) return propertiesBelow(def);
    // Zeroed, so both flags stay 0 without the flagsAt hook, and kind 0 means that no spawn value
    // was found.
    auto* marker = static_cast<EncounterMarker*>(calloc(1, sizeof(EncounterMarker)));
    std::memcpy(marker->mat, trav->mat, sizeof(Mat4));
    if (g_missions && VTR_HOOK_INSTALLED(*g_missions, flagsAt)) g_missions->flagsAt(trav->mat[3], marker->flags);
    uint32_t saved = 0;
    const uint32_t walk = groupWalkBegin();
    if (groupWalkEnter(def, nullptr, walk, &saved)) {
        visitSpawns(def, marker, walk);
        groupWalkLeave(def, saved);
    }
    // From here the marker belongs either to the list, to be freed by mapEncountersClear, or to
    // nobody and is freed at once.
    if (marker->kind) eaPush(&g_encounters, marker);
    else free(marker);
    return 0;   // its subtree was visited
}

}  // namespace

void mapSetMissionServices(const MapMissionServices* services) { g_missions = services; }
const MapMissionServices* mapMissionServices() { return g_missions; }
EncounterMarker** mapEncounters() { return g_encounters; }
int mapEncounterCount() { return eaSize(&g_encounters); }

void mapEncountersClear() {
    for (int i = 0; i < eaSize(&g_encounters); ++i) free(g_encounters[i]);
    eaDestroy(&g_encounters);
}

namespace {

// Tries the sources in order: the base's grid, the editor's grid, the collected regions, the
// "map_" defs. The first that answers sets g_extents and its kind, and the later ones are not
// consulted.
int computeExtents(bool collectRegions) {
    const WorldBaseServices& bases = worldSvcBases();
    MapBaseGrid grid{};
    if (VTR_CALL_HOOK(bases, baseGrid, &grid)) {
        // The base's own grid is put at height 0, while the editor grid keeps the floor height it
        // reports.
        grid.floorHeight = 0;
        extentsFromGrid(grid);
        return g_extents.kind;
    }
    if (VTR_CALL_HOOK(bases, editorGrid, &grid)) {
        // The 2 stands for the extra block on either side, so the numbers compare with what
        // extentsFromGrid stored: (4 - 0 + 2) * 32 = 192.
        const int width = int((grid.maxX - grid.minX + 2) * grid.blockSize);
        const int height = int((grid.maxZ - grid.minZ + 2) * grid.blockSize);
        if (g_extents.kind != kMapExtentsFixedGrid || g_extents.width != width || g_extents.height != height)
            extentsFromGrid(grid);
        return g_extents.kind;
    }
    if (collectRegions) {
        mapMarkersClear();
        mapRegionsClear();
        // Without the reset, "map_" defs met before the first outdoor marker would take a group
        // number left from the previous walk.
        g_outdoorGroup = 0;
        walk(collectRegion);
        if (g_regionCount) {
            // Merging comes first because it needs the single regions with their groups; the union
            // after it leaves the merged regions in the table for the description.
            mapRegionsMerge();
            mapExtentsFromRegions();
            return g_extents.kind;
        }
    } else {
        // On this path the marker pairs only fill the region table, for mapFindRegion to search.
        // The extents themselves still come from the walk over the "map_" defs below.
        mapMarkersClear();
        mapRegionsClear();
        walk(collectMarker);
        mapMarkersToRegions();
    }
    // A world without a "map_" def leaves the extents and their kind untouched.
    walk(takeMapDef);
    return g_extents.kind;
}

}  // namespace

// The services' clearMarkers runs before the walk, in which collectEncounter asks flagsAt for each
// marker's flags. That walk does not alter the extents, so the kind found first still holds.
int mapComputeExtents(bool collectRegions, bool collectEncounters) {
    const int kind = computeExtents(collectRegions);
    if (collectEncounters) {
        mapEncountersClear();
        if (g_missions && VTR_HOOK_INSTALLED(*g_missions, clearMarkers)) g_missions->clearMarkers();
        walk(collectEncounter);
    }
    return kind;
}

// ---- Building the description ----

namespace {

constexpr float kTrayPictureScale = 2.04f;
constexpr int32_t kMarkerColor = int32_t(0xffffffffu);
// Spawn marker colours by the mission map's two flags (none, the first, the second, both).
constexpr int32_t kSpawnColors[4] = {int32_t(0xffffffffu), int32_t(0xff4040ffu), int32_t(0x40ff40ffu),
                                     int32_t(0xffff40ffu)};
// Both glyph tables are indexed by kind. Entry 0 is null, and buildRegion filters out other kinds
// before it indexes.
constexpr const char* kItemGlyphs[3] = {nullptr, "\xe2\x96\xb6", "\xe2\x96\xbc"};    // ▶ ▼
constexpr const char* kSpawnGlyphs[4] = {nullptr, "X", "O", "\xe2\x97\x8f"};          // X O ●

// Tells extents that are tested against positions from those of a "map_" def, where one picture
// stands for the whole map.
bool regionExtents() {
    const int kind = g_extents.kind;
    return kind == kMapExtentsFromMarkers || kind == kMapExtentsSinglePicture || kind == kMapExtentsFixedGrid;
}

// Where a world position lands in the picture.
void pictureAt(const Vec3 pos, float* x, float* y) {
    // World x runs against picture x. With a box of 1000 by 500 (scale 0.255, offsets 0 and 63.75)
    // the corner of least x and z lands at 255, 63.75 and the opposite one at 0, 191.25.
    const MapExtents& e = g_extents;
    *x = e.scale * (float(e.width) - (pos[0] - e.min[0])) + e.offset[0];
    *y = e.scale * (pos[2] - e.min[2]) + e.offset[1];
}

// For extents taken from a "map_" def every position passes.
bool inside(const Mat4 mat) { return !regionExtents() || mapExtentsContain(&g_extents, mat); }

// The sub-map that floorPicture adds to, since a walk callback gets no argument of its own. It is
// set only while buildRegion makes the floor.
MinimapSubMap* g_floor = nullptr;

int floorPicture(GroupDefTraverser* trav) {
    const GroupDef* def = trav->def;
    const MapExtents& e = g_extents;
    if (def->contentFlags & kGroupContentVisTray) {
        if (mapExtentsContain(&e, trav->mat)) {
            const char* picture = groupDefFindPropertyValue(def, "MinimapTextureName");
            // Without a texture name the def's own name is used, less one leading underscore: the
            // comparison adds 1 or 0 to the pointer, so "_hall" gives "hall".
            if (!picture) picture = def->name ? def->name + (def->name[0] == '_') : "";
            float x, y;
            pictureAt(trav->mat[3], &x, &y);
            // Rounding can push the matrix entry just past 1, for which acos would give no number,
            // hence the clamp. As acos answers only 0 to pi, the sign of the turn is read from
            // mat[0][2].
            float angle = std::acos(std::clamp(trav->mat[0][0], -1.0f, 1.0f));
            if (trav->mat[0][2] > 0) angle = -angle;
            const float scale = kTrayPictureScale * e.scale;
            minimapAddElement(g_floor, picture, x, y, 0, scale, scale, 0, angle, false, kMarkerColor, 0);
        }
        // The walk ends at a tray even if it lies outside the extents, so nothing below a tray is
        // placed.
        return 0;
    }
    if (def->model && def->model->name && nocase::startsWith(def->model->name, "map_")) {
        const float span = e.max[0] - e.min[0];
        const float at = (span != 0 ? (trav->mat[3][0] - e.min[0]) / span * e.scale : 0) + e.offset[0];
        minimapAddElement(g_floor, def->model->name, at, at, 0, e.scale, e.scale, 0, 0, false, kMarkerColor, 0);
        return 0;
    }
    // Descends only where both flags are set.
    const uint32_t both = kGroupContentAmbientBelow | kGroupContentNeedsTracker;
    return (def->contentFlags & both) == both;
}

// The list owns the new sub-map; the pointer returned is for filling it.
MinimapSubMap* newSubMap(MinimapSubMap*** list, int floor) {
    auto* sub = static_cast<MinimapSubMap*>(calloc(1, sizeof(MinimapSubMap)));
    sub->floor = floor;
    eaPush(list, sub);
    return sub;
}

// The map file's name before its first '.'.
std::string mapFileBase(const char* mapPath) {
    // Cuts at the first dot of the file name, where minimapFileName cuts at the last:
    // "maps/zone.v2.txt" gives "zone".
    std::string name(mapPath ? mapPath : "");
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const size_t dot = name.find('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

void buildRegion(const char* mapPath, MinimapHeader* out, int index) {
    // The caller may have replaced only the corners, so size, scale and offsets are derived anew
    // before anything is placed.
    mapExtentsComputeScale(&g_extents);
    const MapExtents& e = g_extents;
    g_floor = newSubMap(&out->floorMaps, index);
    if (regionExtents()) {
        walk(floorPicture);
    } else {
        const std::string picture = "map_" + mapFileBase(mapPath);
        minimapAddElement(g_floor, picture.c_str(), e.offset[0], e.offset[1], 0, e.scale, e.scale, 0, 0, false,
                          kMarkerColor, 0);
    }
    g_floor = nullptr;

    // The item and spawn sub-maps are made even if they stay empty, so entry r of each of the
    // three lists describes region r.
    MinimapSubMap* items = newSubMap(&out->itemMaps, index);
    const int count = g_missions && VTR_HOOK_INSTALLED(*g_missions, itemCount) && VTR_HOOK_INSTALLED(*g_missions, itemAt) ? g_missions->itemCount() : 0;
    for (int i = 0; i < count; ++i) {
        Vec3 pos = {};
        int kind = 0;
        g_missions->itemAt(i, pos, &kind);
        if (kind != 1 && kind != 2) continue;
        // inside takes a placement matrix, so the bare position is put into an identity one.
        Mat4 mat;
        identityMat4(mat);
        copyVec3(mat[3], pos);
        if (!inside(mat)) continue;
        float x, y;
        pictureAt(pos, &x, &y);
        minimapAddElement(items, kItemGlyphs[kind], x, y, 0, 1, 1, 0, 0, true, kMarkerColor, 0);
    }

    MinimapSubMap* spawns = newSubMap(&out->spawnMaps, index);
    for (int i = 0; i < eaSize(&g_encounters); ++i) {
        const EncounterMarker* m = g_encounters[i];
        if (m->kind < 1 || m->kind > 3 || !inside(m->mat)) continue;
        float x, y;
        pictureAt(m->mat[3], &x, &y);
        // The flags form a two-bit index: only the second flag set gives 0 | 2 = 2, the third
        // colour.
        const int32_t color = kSpawnColors[(m->flags[0] ? 1 : 0) | (m->flags[1] ? 2 : 0)];
        minimapAddElement(spawns, kSpawnGlyphs[m->kind], x, y, 0, 1, 1, 0, 0, true, color, 0);
    }
}

}  // namespace

// The header is overwritten without a free, so it must be new or already released.
void minimapBuildDescription(const char* mapPath, MinimapHeader* out) {
    if (!out) return;
    *out = MinimapHeader{};
    mapComputeExtents(true, true);
    const char* maps = mapPath ? strstri(mapPath, "maps") : nullptr;
    // Keeps the path from "maps" on: "c:/data/maps/zone.txt" is stored as "maps/zone.txt". A path
    // without that word is kept whole, and a null one becomes empty.
    out->mapName = strdup(maps ? maps : (mapPath ? mapPath : ""));
    if (!g_regionCount) {
        buildRegion(mapPath, out, 0);
        return;
    }
    for (int r = 0; r < g_regionCount; ++r) {
        // Only the corners change from region to region. The kind set by mapComputeExtents stays
        // and goes on steering buildRegion.
        copyVec3(g_extents.min, g_regions[r].min);
        copyVec3(g_extents.max, g_regions[r].max);
        buildRegion(mapPath, out, r);
    }
}

// What remains afterwards is the shared state: the regions, the encounter markers and the current
// extents have been computed afresh.
void minimapBuild(const char* mapPath) {
    MinimapHeader header{};
    minimapBuildDescription(mapPath, &header);
    minimapHeaderFree(&header);
}
