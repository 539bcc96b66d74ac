// The zone map's model: zone definitions, the view transform, icon kinds and lists, and the
// mission-map item and critter markers.

#include "hud/zonemap.h"
#include "core/standin.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/cmdgamevars.h"
#include "character/character.h"
#include "character/targetrel.h"
#include "core/earray.h"
#include "core/staticdefine.h"
#include "core/tokenize.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entref.h"
#include "file/conprint.h"
#include "graphics/atlas.h"
#include "ui/uiart.h"
#include "hud/mapfog.h"
#include "hud/mapwindow.h"
#include "hud/statuswindow.h"
#include "net/packet.h"
#include "protocol/clientcommreceive.h"
#include "protocol/groups.h"
#include "protocol/mapcmds.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"
#include "textparser/textparser.h"
#include "widgets/uistdbutton.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/groupwalk.h"
#include "world/minimap.h"
#include "world/worldreceive.h"
#include "entity/entservices.h"
#include "widgets/uicombobox.h"
#include "core/language/msgformat.h"

namespace {

// Both columns land in pointer fields, so a zone that leaves one out has a null there;
// automapCityOfMap, zoneSortName and zoneListFillCombo each test name before use.
constexpr uint32_t kString = TOK_FIXEDSTRING | INDIRECT;

// The words a zone definition may use for Duda. None is also the default in the table below, and
// automapCityOfMap passes over zones that carry it.
constexpr StaticDefine kDudas[] = {staticDefineIntRows(),         staticDefineInt("VestralCity", kDudaVestral),
                                   staticDefineInt("Skarrow", kDudaSkarrow), staticDefineInt("Dizavozir", kDudaDizavozir),
                                   staticDefineInt("None", kDudaNone),  staticDefineEnd()};
// Who may be offered a zone. zoneAllowed turns the value into a yes or no, and a definition
// without a TeamArea line defaults to None, which is offered to nobody.
constexpr StaticDefine kTeamAreas[] = {staticDefineIntRows(),
                                       staticDefineInt("Heroes", kTeamAreaHeroes),
                                       staticDefineInt("Villains", kTeamAreaVillains),
                                       staticDefineInt("PrimalCommon", kTeamAreaPrimalCommon),
                                       staticDefineInt("Roreduzaros", kTeamAreaRoreduzaros),
                                       staticDefineInt("Everybody", kTeamAreaEverybody),
                                       staticDefineInt("None", kTeamAreaNone),
                                       staticDefineEnd()};

}  // namespace

// The param column depends on the row's type: the default value for a TOK_INT row, the number of
// elements for a FIXED_ARRAY row, hence 2 for the two locations.
#define ZD(name, type, field, param, sub) {name, type, uint32_t(offsetof(ZoneMapDef, field)), param, sub, 0}
const ParseTableRow ParseZoneMapDef[] = {
    ZD("Hide", TOK_INT, hide, 0, nullptr),
    ZD("Duda", TOK_INT, duda, kDudaNone, kDudas),
    ZD("TeamArea", TOK_INT, teamArea, kTeamAreaNone, kTeamAreas),
    ZD("Location", TOK_F32 | FIXED_ARRAY, location, 2, nullptr),
    ZD("TextLocation", TOK_F32 | FIXED_ARRAY, textLocation, 2, nullptr),
    ZD("Name", kString, name, 0, nullptr),
    ZD("Icon", kString, icon, 0, nullptr),
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};
#undef ZD

// Each Zone block becomes a struct of its own, held by pointer in the array. That lets
// zoneListFillCombo reorder the zones by moving pointers.
const ParseTableRow ParseZoneMapDefList[] = {
    {"Zone", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(ZoneMapDefList, defs), sizeof(ZoneMapDef), ParseZoneMapDef,
     0},
    {},
};

namespace {

// The name is the value of a landmark's specialMapIcon property, matched without regard to case.
// Several names share a kind but not a picture: Store and Tailor are both kind 9 and so fall under
// one legend entry. The last column says whether the picture turns with the landmark. Row order
// matters to nobody beyond the index that specialMapIconFind returns.
const SpecialMapIcon kSpecialIcons[] = {
    {"TrainStation", 4, "map_enticon_train", false},
    {"SewerZone", 20, "map_enticon_gate_arrow_hazard_sewer", true},
    {"DoorIcon", 1, "map_enticon_gate_entrysafe", true},
    {"Neighborhood", 2, "map_enticon_neighborhood", false},
    {"Contact_Trainer", 29, "map_enticon_trainer", false},
    {"Contact_Contact", 0, "map_enticon_contact", false},
    {"Contact_Contact_Has_New_Mission", 31, "map_mission_available", false},
    {"Contact_Contact_On_Mission", 32, "map_mission_in_progress", false},
    {"Contact_Contact_Completed_Mission", 33, "map_mission_completed", false},
    {"Contact_Signature_Story", 34, "map_signature_story", false},
    {"Contact_Task_Force", 35, "map_mission_available", false},
    {"FerryStation", 1, "map_enticon_ferry", false},
    {"Arena", 19, "map_enticon_arena", false},
    {"Store", 9, "map_enticon_store", false},
    {"Tailor", 9, "map_enticon_tailor", false},
    {"StoreMutant", 9, "map_enticon_store_mutant", false},
    {"StoreMagic", 9, "map_enticon_store_magic", false},
    {"StoreScience", 9, "map_enticon_store_science", false},
    {"StoreTech", 9, "map_enticon_store_tech", false},
    {"StoreNatural", 9, "map_enticon_store_natural", false},
    {"Vurevadov", 18, "map_enticon_architect", false},
    {"BasePortal", 1, "map_enticon_port", false},
    {"BBMeteorIcon", 2, "map_enticon_code_fullB", false},
    {"University", 2, "map_enticon_university", false},
    {"Tradehall", 9, "map_enticon_tradehall", false},
    {"BlackMarket", 9, "map_enticon_blackmarket", false},
    {"Contact_Notoriety", 30, "map_enticon_notoriety", false},
    {"OutpostTeleport", 1, "map_enticon_outpost_teleport", false},
    {"LoyalistLounge", 24, "map_enticon_loyalist_lounge", false},
    {"LoyalistIcon", 1, "map_enticon_loyalist", false},
    {"Precinct04", 23, "map_enticon_precinct_04", false},
    {"Precinct05", 23, "map_enticon_precinct_05", false},
    {"Precinct07", 23, "map_enticon_precinct_07", false},
    {"Precinct11", 23, "map_enticon_precinct_11", false},
    {"ResistanceIcon", 1, "map_enticon_resistance", false},
    {"ResistanceHub", 24, "map_enticon_resistancehub", false},
    {"TradingHouse", 9, "map_enticon_tradinghouse", false},
    {"RiftIcon", 1, "map_enticon_rift", false},
    {"SmugglerLine", 1, "map_enticon_smugglerline", false},
};

struct LegendKey {
    int kind;
    const char* key;
};
// Kinds missing here, such as 21, make mapIconLegendKey return null, so its callers must expect
// that.
const LegendKey kLegendKeys[] = {
    {0, "ContactOtherString"},  {1, "GateString"},        {2, "NeighborhoodString"},
    {3, "TeammateString"},      {4, "TrainString"},       {5, "HospitalString"},
    {6, "MissionString"},       {7, "ThumbtackString"},   {8, "TextOnString"},
    {9, "StoreString"},         {14, "SpecialString"},    {18, "ArchitectString"},
    {19, "ArenaString"},        {20, "Sewer01"},          {22, "MissionObjective"},
    {23, "PrecinctString"},     {24, "LoungeString"},     {28, "LeaguemateString"},
    {29, "TrainerString"},      {30, "NotorietyString"},  {31, "ContactHasNewMissionString"},
    {32, "ContactOnMissionString"}, {33, "ContactCompletedMissionString"},
    {34, "ContactSignatureStoryString"}, {35, "ContactTaskForceString"},
};

// A server can name this many markers of one kind; the rest of the list is read and dropped.
constexpr uint32_t kLocationMarkersMax = 4096;
// A full turn looks like angle 0 but does not compare equal to it. automapComputePlacement takes 0
// to mean that no angle is set, so a plain 0 would let it turn the icon to the facing of its
// matrix.
constexpr float kUprightAngle = -6.28318530718f;  // keeps the drawing upright
constexpr float kHalfTurn = 3.14159265359f;

// The static list lives as long as the map and is refilled by automapRebuildStaticIcons; the
// dynamic list is refilled from the start by each automapBuildDynamicIcons. In both arrays only
// the records below the count are meaningful.
struct ZoneMapState {
    ZoneMapDefList defs{};
    bool defsLoaded = false;
    AutomapView view{};
    // A copy of the view taken by automapSetupForMap on an outdoor map, so that the zone's bounds
    // outlive a later change of the current view.
    AutomapView savedZoneView{};
    int viewKind = kViewKindZone;
    Waypoint statics[kAutomapIconsMax]{};
    int staticCount = 0;
    Waypoint dynamics[kAutomapIconsMax]{};
    int dynamicCount = 0;
    Waypoint thumbtack{};
    std::vector<std::string> requiresTexts;  // owned by the static records
    LocationMarker** markers = nullptr;       // EArray, owned
    std::string builtFor;                     // the map file the static icons were built for
    // Raised by automapSetupForMap and lowered by the first automapTakeSetupFlag after it.
    bool setupFlag = false;
    AutomapWorldHooks world{};
    AutomapHooks hooks{};
};
ZoneMapState& st() {
    static ZoneMapState s;
    return s;
}

const char* currentMapPath() { return worldMapState().mapFile; }

// Cuts the text to size - 1 characters and ends it with a zero; null gives an empty string.
void copyText(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text ? text : ""); }

void copyMat(Mat4 dst, const Mat4 src) {
    for (int r = 0; r < 4; ++r) copyVec3(dst[r], src[r]);
}

// Facing from the first row of a matrix: acos of its x, negated when its z is positive.
float facingAngle(const Mat4 m) {
    // Rounding can leave the x of a unit row slightly above 1, where acos gives NaN, hence the
    // clamp. A row with x 0 and z 1 gives -1.57, one with x 0 and z -1 gives 1.57.
    const float a = std::acos(std::clamp(m[0][0], -1.0f, 1.0f));
    return m[0][2] > 0 ? -a : a;
}

// Kind 0 stands apart from the run of the other contact kinds. These icons stay upright, and their
// landmarks may name a persistent NPC.
bool isContactKind(int kind) { return kind == 0 || (kind >= kMapIconTrainer && kind <= kMapIconCompletedContact); }

// "PersistentNPC" names a script file: upper case, forward slashes, the part after "SCRIPTS.LOC/".
std::string persistentNpcName(const char* value) {
    // For example "C:\data\scripts.loc\Contacts\a.npc" becomes "CONTACTS/A.NPC". Case and slashes
    // are settled before the search so that either spelling of the folder is found; a name without
    // the folder is kept whole.
    std::string name(value);
    for (char& c : name) c = c == '\\' ? '/' : char(std::toupper(static_cast<unsigned char>(c)));
    const size_t at = name.find("SCRIPTS.LOC/");
    if (at != std::string::npos) name.erase(0, at + 12);
    return name;
}

// Without a character or with a maximum of 0 the answer is full health, which also avoids the
// division by zero.
float hitFraction(const Entity* e) {
    if (!e || !e->pchar || e->pchar->attrMax.fHitPoints <= 0) return 1;
    return e->pchar->attrCur.fHitPoints / e->pchar->attrMax.fHitPoints;
}

}  // namespace

// ---- Zone definitions

void automap_loadMapDefs() {
    ZoneMapState& s = st();
    if (s.defsLoaded) return;
    // Set before the files are read, so a failed load is reported once and not tried again at each
    // call.
    s.defsLoaded = true;
    StructInitFields(sizeof s.defs, &s.defs, ParseZoneMapDefList);
    if (!ParserLoadFiles("menu", ".map", "map.bin", 0, ParseZoneMapDefList, &s.defs, nullptr, nullptr, nullptr))
        conPrintf("Couldn't load map!!\n");
}

// Does not load anything itself, so the count stays 0 until automap_loadMapDefs has run. The order
// changes when zoneListFillCombo sorts, so do not keep an index across that call.
ZoneMapDef* const* zoneMapDefs(int* count) {
    *count = eaSize(&st().defs.defs);
    return st().defs.defs;
}

// Looks for a zone name inside the path of the current map, from the last definition to the first;
// the first hit wins, so where two names both occur in the path the order of the array decides.
// With no hit the player's interface skin stands in for the city.
int automapCityOfMap(const Entity* player) {
    int count = 0;
    ZoneMapDef* const* defs = zoneMapDefs(&count);
    for (int i = count - 1; i >= 0; --i) {
        const ZoneMapDef* d = defs[i];
        // An empty name would be found in every path and end the search at once.
        if (d->duda == kDudaNone || !d->name || !d->name[0]) continue;
        if (strstri(currentMapPath(), d->name)) return d->duda;
    }
    return entGetUISkin(player);
}

namespace {

// A zone's translated name as the zone list compares it: at most 31 characters, without one
// leading apostrophe.
std::string zoneSortName(const ZoneMapDef* d) {
    std::string name = localizedPrintf(d->name ? d->name : "");
    // Cut first, then stripped: a long name that starts with an apostrophe is compared by 30
    // characters, not 31.
    if (name.size() > 31) name.resize(31);
    if (!name.empty() && name[0] == '\'') name.erase(0, 1);
    return name;
}

// The dizavozir state outranks the player type. Such a player is offered just the Roreduzaros and
// Everybody zones; a player of type 0 without it gets Heroes, PrimalCommon and Everybody.
bool zoneAllowed(int teamArea, int playerType, bool dizavozir) {
    switch (teamArea) {
        case kTeamAreaHeroes: return playerType == 0 && !dizavozir;
        case kTeamAreaVillains: return playerType == 1 && !dizavozir;
        case kTeamAreaPrimalCommon: return !dizavozir;
        case kTeamAreaRoreduzaros: return dizavozir;
        case kTeamAreaEverybody: return true;
        default: return false;  // a zone open to nobody is not offered
    }
}

}  // namespace

// Sorts the shared definition array itself and then offers the permitted zones in the box. With a
// null combo it still loads and sorts.
void zoneListFillCombo(ComboBox* combo) {
    ZoneMapState& s = st();
    if (!s.defsLoaded) {
        automap_loadMapDefs();
        automapRebuildStaticIcons();
    }
    ZoneMapDef** defs = s.defs.defs;
    const int count = eaSize(&s.defs.defs);
    // Descending by name, then walked from the end: the box lists the zones in ascending order.
    std::vector<std::string> keys(static_cast<size_t>(count));
    // Indices are sorted instead of the definitions, so each name is translated and trimmed once
    // and not at every comparison.
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        keys[size_t(i)] = zoneSortName(defs[i]);
        order[size_t(i)] = i;
    }
    // Names B, A, C are ordered C, B, A here, and the loop from the end adds A, B, C. Equal names
    // keep their array order in the sort and therefore appear reversed in the box.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return strcasecmp(keys[size_t(a)].c_str(), keys[size_t(b)].c_str()) > 0;
    });
    std::vector<ZoneMapDef*> sorted;
    sorted.reserve(size_t(count));
    for (int i : order) sorted.push_back(defs[i]);
    // Written back through a separate copy, because assigning straight into defs would overwrite
    // pointers that are still to be read.
    std::copy(sorted.begin(), sorted.end(), defs);
    if (!combo) return;
    const Entity* me = entOwnPlayer();
    // Before there is a player the list is the one for player type 0.
    const int playerType = me && me->pl ? me->pl->playerType : 0;
    const bool dizavozir = me && me->pl && (me->pl->roreduzaroProgress == 1 || me->pl->roreduzaroProgress == 2);
    for (int i = count - 1; i >= 0; --i)
        if (zoneAllowed(defs[i]->teamArea, playerType, dizavozir))
            comboboxAddElement(combo, 0, nullptr, defs[i]->name ? defs[i]->name : "", nullptr, 0, 0xffffffffu, 0);
}

// ---- The view

AutomapView& automapView() { return st().view; }
AutomapView& automapSavedZoneView() { return st().savedZoneView; }
int automapViewKind() { return st().viewKind; }

// The game variable can force mission behaviour in the view. automapBuildDynamicIcons looks at the
// map type alone, so forcing does not add mission markers to the list.
bool automapOnMissionMap() { return worldMapState().mapType != 0 || g_gameVars.alwaysmissionmap; }

// Tab 0 is the city view. Any other tab shows the current map, whose view kind is the map kind on
// a mission map and the zone kind elsewhere.
void automapSetViewKind(int tabData) {
    ZoneMapState& s = st();
    if (tabData == 0) s.viewKind = kViewKindCity;
    else s.viewKind = automapOnMissionMap() ? s.view.mapKind : kViewKindZone;
    // While the zoom is 0, automapWorldUnitsToScreen puts every point on the view's offset, so a
    // new zoom has to be set before its results mean anything.
    s.view.zoom = 0;
}

// Gives the place as a fraction of the view's bounds: with x from -100 to 300, x = 0 gives 0.25.
// Nothing is clamped, so a point outside gives less than 0 or more than 1.
bool automapNormalise(const AutomapView& view, const Vec3 pos, float* fx, float* fz) {
    const float w = view.boundsMax[0] - view.boundsMin[0];
    const float d = view.boundsMax[2] - view.boundsMin[2];
    // Bounds without width or depth leave both outputs untouched, so callers must check the result
    // or set defaults first.
    if (!(w != 0) || !(d != 0)) return false;
    *fx = (pos[0] - view.boundsMin[0]) / w;
    *fz = (pos[2] - view.boundsMin[2]) / d;
    return true;
}

// World x runs right to left on the screen. With offset 10 and a map 400 wide, fx 0.25 lands at 10
// + 400 * 0.75 = 310, while fz runs downwards unmirrored.
void automapMapToScreen(const AutomapView& view, float mapW, float mapH, float fx, float fz, float* sx, float* sy) {
    *sx = float(view.offsetX) + mapW * (1 - fx);
    *sy = float(view.offsetY) + mapH * fz;
}

// The same mirrored picture straight from world units: zoom 0.5, world width 400 and a left bound
// of -100 put x = 0 at offset + 0.5 * 300 = offset + 150. It agrees with automapMapToScreen when
// mapW is zoom times the world width.
void automapWorldUnitsToScreen(const AutomapView& view, float x, float z, float* sx, float* sy) {
    *sx = float(view.offsetX) + view.zoom * (float(view.worldWidth) - (x - view.boundsMin[0]));
    *sy = float(view.offsetY) + view.zoom * (z - view.boundsMin[2]);
}

// The reverse of automapMapToScreen, except that dx and dz count from the map's corner with the
// view offset already taken off. On a map 400 wide with x from -100 to 300, dx 300 gives -100 +
// 400 * 0.25 = 0. A map size of 0 gives the lower bound.
void automapScreenToWorld(const AutomapView& view, float mapW, float mapH, float dx, float dz, float* x, float* z) {
    const float w = view.boundsMax[0] - view.boundsMin[0];
    const float d = view.boundsMax[2] - view.boundsMin[2];
    *x = view.boundsMin[0] + (mapW != 0 ? w * (1 - dx / mapW) : 0);
    *z = view.boundsMin[2] + (mapH != 0 ? d * dz / mapH : 0);
}

// ---- Icon kinds

int mapIconKindFromCategory(const char* category) {
    // Matched without regard to case. A null or unknown category ends up as 1, the gate kind.
    static const struct {
        const char* name;
        int kind;
    } kCategories[] = {{"Gate", 1},     {"Contact", 0},  {"Neighborhood", 2}, {"Hospital", 5},    {"Vurevadov", 18},
                       {"Mission", 6},  {"Store", 9},    {"Thumbtack", 7},    {"TrainStation", 4}};
    for (const auto& c : kCategories)
        if (category && strcasecmp(category, c.name) == 0) return c.kind;
    return 1;
}

int specialMapIconFind(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < int(std::size(kSpecialIcons)); ++i)
        if (strcasecmp(name, kSpecialIcons[i].name) == 0) return i;
    return -1;
}
// There is no range check: pass a row from specialMapIconFind only after testing it for -1.
const SpecialMapIcon& specialMapIconRow(int row) { return kSpecialIcons[row]; }

const char* mapIconLegendKey(int kind) {
    for (const LegendKey& k : kLegendKeys)
        if (k.kind == kind) return k.key;
    return nullptr;
}

// ---- Icon lists

Waypoint* automapStaticIcons(int* count) {
    *count = st().staticCount;
    // This is the live array, not a copy. The next rebuild overwrites it, so do not hold on to
    // records between map set-ups.
    return st().statics;
}
Waypoint* automapDynamicIcons(int* count) {
    *count = st().dynamicCount;
    return st().dynamics;
}
// Kept outside both lists, so clearing the static icons does not remove it;
// automapRebuildStaticIcons drops it when it belongs to another map.
Waypoint& automapThumbtack() { return st().thumbtack; }

void automapSetWorldHooks(const AutomapWorldHooks& hooks) { st().world = hooks; }
const AutomapWorldHooks& automapWorldHooks() { return st().world; }
void automapSetHooks(const AutomapHooks& hooks) { st().hooks = hooks; }
const AutomapHooks& automapHooks() { return st().hooks; }

bool automapTestingSpawns() { return VTR_HOOK_INSTALLED(st().hooks, testingSpawns) && st().hooks.testingSpawns(); }

// An entity settles the question by its own vision phases. Without one the phase source is asked
// through the hook, and a record with no phase source, or no hook to ask, counts as visible.
bool automapRecordVisible(const Entity* player, const Waypoint& record) {
    if (record.entity) return entVisionPhasesMatch(player, record.entity);
    if (!record.phaseSource || !VTR_HOOK_INSTALLED(st().hooks, phaseVisible)) return true;
    return st().hooks.phaseVisible(player, record.phaseSource);
}

// Reading lowers the flag, so one set-up is reported to one caller; a second reader would miss it.
bool automapTakeSetupFlag() {
    const bool raised = st().setupFlag;
    st().setupFlag = false;
    return raised;
}

void automapClearStaticIcons() {
    ZoneMapState& s = st();
    // The records go before the strings, because their requiresText points into requiresTexts.
    for (int i = 0; i < s.staticCount; ++i) s.statics[i] = Waypoint{};
    s.requiresTexts.clear();
    s.staticCount = 0;
}

// Elements 0 and 1 hold the computed place, 2 and 3 the place after spreading; this moves the
// spread place back onto the computed one. automapComputePlacement leaves 2 and 3 alone, so it has
// to run first.
void automapResetSpread(int count, Waypoint* records) {
    for (int i = 0; i < count; ++i) {
        records[i].mapPlacement[2] = records[i].mapPlacement[0];
        records[i].mapPlacement[3] = records[i].mapPlacement[1];
    }
}

void automapResetSeps() {
    ZoneMapState& s = st();
    automapResetSpread(s.staticCount, s.statics);
    automapResetSpread(s.dynamicCount, s.dynamics);
    automapResetSpread(1, &s.thumbtack);
}

// Turns world positions into fractions of the current view, so the view's bounds must be right
// beforehand. If they are flat, the earlier placement stays.
void automapComputePlacement(int count, Waypoint* records, bool withFacing) {
    for (int i = 0; i < count; ++i) {
        Waypoint& w = records[i];
        float fx = 0, fz = 0;
        if (automapNormalise(st().view, w.location[3], &fx, &fz)) {
            w.mapPlacement[0] = fx;
            w.mapPlacement[1] = fz;
        }
        // Tasks and contacts get a non-zero upright angle here so that the facing step below
        // passes them by.
        if ((w.kind == kWaypointTask || isContactKind(w.kind)) && w.angle == 0) w.angle = kUprightAngle;
        // Callers leave withFacing off for the static icons, whose angle 0 means that the landmark
        // does not turn.
        if (withFacing && w.angle == 0) {
            // Half a turn more than facingAngle gives, before the sign is chosen: an unrotated
            // matrix with x 1 and z 0 gives 0 + 3.14.
            float a = std::acos(std::clamp(w.location[0][0], -1.0f, 1.0f)) + kHalfTurn;
            if (w.location[0][2] > 0) a = -a;
            w.angle = a;
        }
    }
}

// Enters at most one landmark for a world definition. The result tells the walk whether to go on
// into the children: false after a landmark is entered or suppressed, otherwise whatever the
// definition says about properties below it.
bool automapIconFromWorldDef(const AutomapDefProps& def, const Mat4 matrix) {
    ZoneMapState& s = st();
    if (!def.hasProperties || !def.get) return def.childrenHaveProperties;
    auto prop = [&](const char* name) { return def.get(def.context, name); };
    // miniMapLocation wins over GotoMap, and GotoSpawn is the last resort. The chosen text becomes
    // the record's name and also selects the gate pictures.
    const char* value = prop("miniMapLocation");
    if (!value) value = prop("GotoMap");
    if (!value) {
        value = prop("GotoSpawn");
        if (!value) return def.childrenHaveProperties;
        // An ordinary spawn link is no landmark. It counts if it starts with the monorail prefix
        // or holds the ferry or helicopter one anywhere.
        if (std::strncmp(value, "LinkFrom_Monorail", 17) != 0 && !std::strstr(value, "LinkFrom_Ferry") &&
            !std::strstr(value, "LinkFrom_Helicopter"))
            return def.childrenHaveProperties;
    }
    const char* special = prop("specialMapIcon");
    // False, not childrenHaveProperties: the whole subtree stays off the map along with this
    // definition.
    if (special && strcasecmp(special, "DontDrawOnMiniMap") == 0) return false;
    if (std::strcmp(value, "TrainStation") == 0) return false;
    // The list holds 256 landmarks; a world with more shows the first 256.
    if (s.staticCount >= kAutomapIconsMax) return false;

    // The slot is filled in place but joins the list when staticCount is raised at the end, so the
    // id equals the record's index.
    Waypoint& w = s.statics[s.staticCount];
    w = Waypoint{};
    w.iconColor = kWaypointWhite;
    w.kind = kWaypointGate;
    bool turns = true;
    if (std::strcmp(value, "Hospital") == 0) {
        w.kind = 5;
        turns = false;
    } else {
        // Danger is tested before PvP. A name holding "Hazard" gets the danger gate with the
        // hazard wall, one holding just "PvP" the same gate with the PvP wall, and any other the
        // safe pair. Skin 1 gets no wall.
        const bool danger = std::strstr(value, "Hazard") || std::strstr(value, "Trial");
        const bool pvp = std::strstr(value, "PvP") != nullptr;
        w.icon = uiArt(danger || pvp ? "map_enticon_gate_entrydanger" : "map_enticon_gate_entrysafe");
        if (entGetUISkin(nullptr) != 1)
            w.iconOverlay = uiArt(danger ? "map_enticon_gate_wallhazard"
                                             : pvp  ? "map_enticon_gate_wallpvp"
                                                    : "map_enticon_gate_wallsafe");
    }
    if (special) {
        // The wall overlay and the turning are dropped even when the special name is not in the
        // table; the plain gate picture then remains.
        w.iconOverlay = nullptr;
        turns = false;
        const int row = specialMapIconFind(special);
        if (row >= 0) {
            w.kind = kSpecialIcons[row].kind;
            w.icon = uiArt(kSpecialIcons[row].icon);
            turns = kSpecialIcons[row].turns;
        }
    }
    // This looks at the kind as it stands after the special icon. A kind set by iconCategory
    // further down comes too late to bring in an NPC.
    if (isContactKind(w.kind) || w.kind == kMapIconStore)
        if (const char* npc = prop("PersistentNPC")) {
            const std::string name = persistentNpcName(npc);
            const EntMissionServices& missions = entSvcMission();
            w.phaseSource = VTR_CALL_HOOK(missions, pnpcFindByName, name.c_str());
            if (w.phaseSource && VTR_HOOK_INSTALLED(s.hooks, pnpcFindEntity)) w.entity = s.hooks.pnpcFindEntity(w.phaseSource);
        }
    w.id = s.staticCount;
    w.visibilityCheck = prop("hiddenInFog") ? 1 : 0;
    // The record keeps a bare pointer into the string pool. A landmark adds at most one string, so
    // the room reserved in automapRebuildStaticIcons for a full list is enough and the pool does
    // not move.
    if (const char* rule = prop("Requires")) {
        s.requiresTexts.emplace_back(rule);
        w.requiresText = s.requiresTexts.back().c_str();
    }
    copyText(w.name, sizeof w.name, value);
    copyText(w.mapName, sizeof w.mapName, currentMapPath());
    copyMat(w.location, matrix);
    // The first of the three that is not empty replaces the picture and stops the turning; the
    // overlay chosen above stays.
    for (const char* name : {"icon", "customMissionIcon", "customStaticIcon"}) {
        const char* icon = prop(name);
        if (icon && icon[0]) {
            w.icon = uiArt(icon);
            turns = false;
            break;
        }
    }
    // Comes after the icon choices and so overrides them: "0" holds the icon still and "1" turns
    // it. Text that is not a number reads as 0.
    if (const char* dir = prop("directionMatters"); dir && dir[0]) turns = std::atoi(dir) != 0;
    w.angle = turns ? facingAngle(matrix) : 0;
    // Changes the kind, and with it the legend entry, but not the picture already chosen.
    if (const char* category = prop("iconCategory"); category && category[0]) w.kind = mapIconKindFromCategory(category);
    w.requiresSource = def.sourceFile;
    if (w.iconOverlay) w.flags |= kWaypointFlagOverlay;
    ++s.staticCount;
    return false;
}

// Empties the static list and fills it again from the world. The view's bounds must already belong
// to the new map, since placements are computed here.
void automapRebuildStaticIcons() {
    ZoneMapState& s = st();
    automapClearStaticIcons();
    // A thumbtack or compass destination set on another map would point at a meaningless place on
    // this one.
    if (!waypointOnCurrentMap(s.thumbtack)) s.thumbtack = Waypoint{};
    if (!waypointOnCurrentMap(compassDestination())) compassDestination() = Waypoint{};
    // The string pool must not move while records point into it.
    s.requiresTexts.reserve(kAutomapIconsMax);
    automapWalkLandmarks();
    automapComputePlacement(s.staticCount, s.statics, false);
    // A copy, so that automapIconsBuiltFor still tells which map the icons belong to after the
    // current path has changed.
    s.builtFor.assign(currentMapPath(), strnlen(currentMapPath(), 260));
    automapBuildLegend();
}

const char* automapIconsBuiltFor() { return st().builtFor.c_str(); }

namespace {

// The comparison is exact and includes height, so two regions stacked over the same ground stay
// distinct.
bool sameBox(const MapRegion& r, const MapExtents* e) {
    for (int i = 0; i < 3; ++i)
        if (r.min[i] != e->min[i] || r.max[i] != e->max[i]) return false;
    return true;
}

const char* defProperty(const void* def, const char* name) {
    return groupDefFindPropertyValue(static_cast<const GroupDef*>(def), name);
}

// Adapts a world definition to automapIconFromWorldDef. A result of 1 sends the walk into the
// children, 0 skips them.
int landmarkFromDef(GroupDef* def, const Mat4 mat, void*) {
    // A full list ends the walk: nothing below is entered any more.
    if (!def || st().staticCount >= kAutomapIconsMax) return 0;
    AutomapDefProps props{};
    props.hasProperties = def->properties != nullptr;
    // Lets the walk pass over a subtree that holds no properties at all, which would have nothing
    // to enter.
    props.childrenHaveProperties = (def->contentFlags & kGroupContentPropertiesBelow) != 0;
    props.get = &defProperty;
    props.context = def;
    props.sourceFile = def->file ? def->file->fullName : nullptr;
    return automapIconFromWorldDef(props, mat) ? 1 : 0;
}

}  // namespace

void automapWalkLandmarks() {
    if (GroupInfo* info = groupInfo()) groupTreeTraverseDefs(info, &landmarkFromDef, nullptr);
}

// Fits the view to the region at a position. When none is found it returns false with the view
// unchanged and the texture null.
bool automapEnterSection(const Vec3 pos, bool testHeight, const char** ownTexture) {
    if (ownTexture) *ownTexture = nullptr;
    if (!mapFindRegion(pos, testHeight)) return false;
    const MapExtents* e = mapCurrentExtents();
    AutomapView& v = st().view;
    copyVec3(v.boundsMin, e->min);
    copyVec3(v.boundsMax, e->max);
    v.worldWidth = int(e->max[0] - e->min[0]);
    v.worldDepth = int(e->max[2] - e->min[2]);
    // Searches from the last region back, and the first one with the same box decides, even if it
    // has no picture of its own and the answer is therefore null.
    if (ownTexture)
        for (int i = mapRegionCount() - 1; i >= 0; --i) {
            const MapRegion& r = mapRegions()[i];
            if (sameBox(r, e)) {
                *ownTexture = r.fromPicture || (r.pictureName && r.pictureName[0]) ? r.pictureName : nullptr;
                break;
            }
        }
    return true;
}

// Prepares the map model after a map change. The map kind is settled first because it decides how
// much of the rest is done.
void automapSetupForMap() {
    ZoneMapState& s = st();
    s.setupFlag = true;
    const bool mission = automapOnMissionMap();
    // Testing spawns or preparing map images makes the map special, which is passed on to the hook
    // that chooses the kind. Without that hook the previous kind stays.
    const bool special = automapTestingSpawns() || (VTR_HOOK_INSTALLED(s.world, preparingMapImages) && s.world.preparingMapImages());
    if (VTR_HOOK_INSTALLED(s.world, mapKind)) s.view.mapKind = s.world.mapKind(mission, special);
    // Mission and base maps get just their fog; the landmark walk and the spread reset below are
    // for the other kinds.
    if (s.view.mapKind == kMapKindMission) {
        automapFogInit(s.view.boundsMin, s.view.boundsMax, false);
        return;
    }
    if (s.view.mapKind == kMapKindBase) {
        automapFogInit(s.view.boundsMin, s.view.boundsMax, true);
        return;
    }
    if (s.view.mapKind == kMapKindOutdoor) s.savedZoneView = s.view;
    automapRebuildStaticIcons();
    automapFogInit(s.view.boundsMin, s.view.boundsMax, false);
    // Must follow the rebuild, because it copies the placements computed there.
    automapResetSeps();
}

// ---- Dynamic icons

void automapIconFromEntity(Waypoint* list, int index, int kind, const Mat4 position, int memberIndex, Entity* e) {
    Waypoint& w = list[index];
    w = Waypoint{};
    w.kind = kind;
    w.active = 1;
    copyMat(w.location, position);
    w.entity = e;
    const bool mission = automapOnMissionMap();
    const Entity* me = entOwnPlayer();
    switch (kind) {
        case kWaypointPicked:
        case kMapIconMarked:
            copyText(w.name, sizeof w.name, e ? e->name : "????");
            // A player is identified by database id. A marked entity gets its list index for the
            // moment, which automapBuildDynamicIcons replaces with the entity slot.
            w.id = kind == kWaypointPicked ? (e ? e->dbId : 0) : index;
            w.icon = uiArt("map_enticon_you_b");
            w.iconColor = 0x00ff00ffu;
            w.nameIsLiteral = e ? 1 : 0;
            break;
        case kWaypointTeamMember:
        case kWaypointLeagueMember: {
            const bool team = kind == kWaypointTeamMember;
            const char* name = "";
            int64_t id = 0;
            // Without a team, or with an index out of range, the record keeps an empty name and id
            // 0.
            if (team && me && me->teamup && memberIndex >= 0 && memberIndex < kTeamMembersMax) {
                name = me->teamup->memberNames[memberIndex];
                id = me->teamup->memberIds[memberIndex];
            } else if (!team && me && me->league && memberIndex >= 0 && memberIndex < kLeagueMembersMax) {
                name = me->league->memberNames[memberIndex];
                id = me->league->memberIds[memberIndex];
            }
            copyText(w.name, sizeof w.name, name);
            w.id = id;
            w.icon = uiArt("map_enticon_you_b");
            w.iconColor = 0x00ff00ffu;
            w.nameIsLiteral = 1;
            break;
        }
        case kMapIconCritter:
        case kMapIconItem: {
            if (!mission) break;
            const Entity* named = entSlotInUse(index) ? entities[index] : nullptr;
            copyText(w.name, sizeof w.name, named ? named->name : "????");
            w.id = index;
            w.icon = uiArt(kind == kMapIconCritter ? "map_enticon_you_b" : "map_enticon_mission_b");
            w.iconColor = kind == kMapIconCritter ? 0xff0000ffu : kWaypointWhite;
            break;
        }
        case kWaypointTask:
            copyText(w.name, sizeof w.name, "MissionString");
            w.id = -1;
            w.icon = uiArt("map_enticon_mission_a");
            w.iconOverlay = uiArt("map_enticon_mission_b");
            w.flags |= kWaypointFlagOverlay;
            w.iconColor = kWaypointWhite;
            // Leaves before the map name is copied, so a task record has none.
            return;
        default: break;
    }
    copyText(w.mapName, sizeof w.mapName, currentMapPath());
}

// Returns the number of records written, 0 or 1, for the caller to add to its count. A waypoint
// without a map name or on another map writes nothing.
int automapIconFromWaypoint(Waypoint* list, int index, const Waypoint& source) {
    if (!source.mapName[0] || strcasecmp(source.mapName, currentMapPath()) != 0) return 0;
    Waypoint& w = list[index];
    w = Waypoint{};
    w.icon = source.icon ? source.icon : uiArtWhite();
    w.iconOverlay = source.iconOverlay;
    w.flags = source.flags & (kWaypointFlagOverlay | kWaypointFlagOverlayPlace);
    w.active = source.active;
    w.angle = source.angle;
    w.id = source.id;
    copyText(w.name, sizeof w.name, source.name);
    copyText(w.mapName, sizeof w.mapName, source.mapName);
    w.kind = source.kind;
    w.phaseSource = source.phaseSource;
    w.entity = source.entity;
    std::copy(std::begin(source.taskId), std::end(source.taskId), std::begin(w.taskId));
    w.nameIsLiteral = 0;
    identityMat4(w.location);
    // A waypoint has a place but no facing. With the axes at zero, automapComputePlacement gives a
    // record whose angle is 0, and which is neither task nor contact, 1.57 + 3.14 = 4.71.
    for (int r = 0; r < 3; ++r) zeroVec3(w.location[r]);
    copyVec3(w.location[3], source.location[3]);
    w.iconColor = kWaypointWhite;
    w.overlayColor = kWaypointWhite;
    return 1;
}

namespace {

bool isFoe(const Entity* me, const Entity* e) {
    if (!me || !me->pchar || !e || !e->pchar) return false;
    return character_TargetIsFoe(me->pchar, e->pchar);
}

// A pet of the player or of a teammate never stands for a critter marker.
bool petOfPlayerOrTeam(const Entity* me, const Entity* e) {
    const Entity* owner = e->erOwner ? erGetEnt(e->erOwner) : nullptr;
    if (!owner || !me) return false;
    if (owner == me) return true;
    // Team id 0 means no team; without the first test, two players without a team would count as
    // teammates.
    return me->teamId != 0 && owner->teamId == me->teamId;
}

// Height counts as well, and the result is squared, so limits are too: 25 stands for 5 units and
// 10000 for 100.
float groundDistanceSquared(const Vec3 a, const Vec3 b) { return distance3Squared(a, b); }

}  // namespace

// Rebuilds the dynamic list from nothing. The order of the sections is also their priority: once
// the array is full, later ones add no more.
void automapBuildDynamicIcons() {
    ZoneMapState& s = st();
    Waypoint* list = s.dynamics;
    int n = 0;
    auto room = [&] { return n < kAutomapIconsMax; };
    Entity* me = entOwnPlayer();
    const bool mission = worldMapState().mapType != 0;

    if (me) {
        automapIconFromEntity(list, n, kWaypointPicked, me->mat, -1, me);
        // Replaces the fixed green with the colour for the player's health.
        list[n].iconColor = healthBarColor(hitFraction(me));
        ++n;
    }
    if (g_gameVars.mapShowplayers)
        for (int slot = 1; slot < entitiesMax && room(); ++slot)
            if (entSlotInUse(slot) && entities[slot] != me && entTypes[slot].kind == kEntKindPlayer)
                automapIconFromEntity(list, n++, kWaypointPicked, entities[slot]->mat, -1, entities[slot]);

    const int markerCount = eaSize(&s.markers);
    bool critters = false, items = false;
    for (int i = 0; i < markerCount; ++i) {
        // Markers outlive a build, so claims from the last one must go before entities claim them
        // afresh.
        s.markers[i]->claimed = 0;
        critters |= s.markers[i]->kind == kMapIconCritter;
        items |= s.markers[i]->kind == kMapIconItem;
    }
    auto claimNear = [&](int kind, const Vec3 pos, float radiusSquared) {
        for (int i = 0; i < markerCount; ++i)
            if (s.markers[i]->kind == kind && groundDistanceSquared(s.markers[i]->location[3], pos) < radiusSquared)
                s.markers[i]->claimed = 1;
    };
    // Critters and items are looked for only while the server has named markers; with none, a
    // mission map shows neither.
    if (mission && markerCount) {
        for (int slot = 1; slot < entitiesMax && room(); ++slot) {
            if (!entSlotInUse(slot) || !entities[slot]) continue;
            Entity* e = entities[slot];
            const int kind = entTypes[slot].kind;
            if (critters && kind == kEntKindCritter && e->pchar && e->pchar->attrCur.fHitPoints > 0 &&
                !petOfPlayerOrTeam(me, e)) {
                // A living foe in the player's phase becomes a critter icon and claims the critter
                // markers within 100 units. Any other critter that is not a pet of the team gets a
                // plain entity icon and claims nothing.
                if (isFoe(me, e) && entVisionPhasesMatch(me, e)) {
                    automapIconFromEntity(list, n++, kMapIconCritter, e->mat, -1, e);
                    list[n - 1].id = slot;
                    claimNear(kMapIconCritter, e->mat[3], 10000);
                } else {
                    automapIconFromEntity(list, n++, kWaypointPicked, e->mat, -1, e);
                }
            } else if (items && kind == kEntKindByTypeName) {
                // An object counts as an item if it stands within 5 units of an item marker. It
                // then claims the item markers within 100 units: with one marker 3 units away and
                // another 60, both are covered by this one icon.
                bool onMarker = false;
                for (int i = 0; i < markerCount; ++i)
                    if (s.markers[i]->kind == kMapIconItem &&
                        groundDistanceSquared(s.markers[i]->location[3], e->mat[3]) < 25) {
                        s.markers[i]->claimed = 1;
                        onMarker = true;
                    }
                if (!onMarker) continue;
                automapIconFromEntity(list, n++, kMapIconItem, e->mat, -1, e);
                list[n - 1].id = slot;
                claimNear(kMapIconItem, e->mat[3], 10000);
            }
        }
        for (int i = 0; i < markerCount && room(); ++i) {
            const LocationMarker* m = s.markers[i];
            if (m->claimed) continue;
            automapIconFromEntity(list, n, m->kind, m->location, -1, nullptr);
            // Unclaimed markers are drawn where the server put them. Entity icons use their slot
            // as id, which is below entitiesMax, so these ids cannot collide with them.
            list[n].id = entitiesMax + i;
            ++n;
        }
    }

    auto addWaypoint = [&](const Waypoint* w) {
        if (w && room()) n += automapIconFromWaypoint(list, n, *w);
    };
    // Ids may have gaps, so the walk goes on until as many waypoints are seen as the server has;
    // the upper bound ends it if the count is not reached.
    for (int id = 0, seen = 0; seen < serverWaypointCount() && id < kServerWaypointsMax * 64; ++id)
        if (const Waypoint* w = serverWaypointFind(id)) {
            ++seen;
            addWaypoint(w);
        }
    for (int number = kClickTargetFirstNumber, seen = 0; seen < zowieMarkerCount() && number < kClickTargetFirstNumber + 4096;
         ++number)
        if (const Waypoint* w = zowieMarkerFind(number)) {
            ++seen;
            addWaypoint(w);
        }
    if (mission) {
        int count = 0;
        Waypoint* const* ws = missionWaypoints(&count);
        for (int i = 0; i < count; ++i) addWaypoint(ws[i]);
        ws = keydoorWaypoints(&count);
        for (int i = 0; i < count; ++i) addWaypoint(ws[i]);
    }

    const AutomapHooks& hooks = s.hooks;
    if (VTR_HOOK_INSTALLED(hooks, contactCount) && VTR_HOOK_INSTALLED(hooks, contactLocation))
        for (int i = 0, count = hooks.contactCount(); i < count; ++i) addWaypoint(hooks.contactLocation(i));
    if (VTR_HOOK_INSTALLED(hooks, taskCount) && VTR_HOOK_INSTALLED(hooks, task)) {
        const int count = hooks.taskCount();
        const WaypointTask* first = count > 0 ? hooks.task(0) : nullptr;
        for (int i = 0; i < count; ++i) {
            const WaypointTask* t = hooks.task(i);
            if (!t || !(t->flags & kTaskFlagHasLocation) || (t->flags & kTaskFlagComplete)) continue;
            // The first task may appear again further down the list; its id is compared so that it
            // gets one icon.
            if (i > 0 && first && std::equal(std::begin(t->id), std::end(t->id), std::begin(first->id))) continue;
            addWaypoint(&t->location);
        }
    }

    // A person in another vision phase shows grey, in place but without health.
    auto memberColour = [&](const Entity* e) {
        return entVisionPhasesMatch(me, e) ? healthBarColor(hitFraction(e)) : 0x888888ffu;
    };
    // Team and league members on this map; league icons are drawn half transparent.
    auto addMembers = [&](const int* ids, const int* onMap, int count, int kind, uint32_t alpha) {
        for (int i = 0; i < count && room(); ++i) {
            // Skips empty places, the player, who already heads the list, and members who are not
            // on this map. me must not be null here; both calls test it.
            Entity* e = ids[i] && ids[i] != me->dbId && onMap[i] ? entFromDbId(ids[i]) : nullptr;
            if (!e || !entSlotInUse(e->slot)) continue;
            automapIconFromEntity(list, n, kind, e->mat, i, e);
            const uint32_t colour = memberColour(e);
            // The lowest byte is the opacity: 0x00ff00ff with alpha 0x88 becomes 0x00ff0088. An
            // alpha of 0 leaves the colour as it is.
            list[n++].iconColor = alpha ? (colour & 0xffffff00u) | alpha : colour;
        }
    };
    if (me && me->teamup)
        addMembers(me->teamup->memberIds, me->teamup->memberOnMap, std::min(me->teamup->memberCount, kTeamMembersMax),
                   kWaypointTeamMember, 0);
    if (me && me->league)
        addMembers(me->league->memberIds, me->league->memberOnMap,
                   std::min(me->league->memberCount, kLeagueMembersMax), kWaypointLeagueMember, 0x88u);
    if (mission)
        for (int slot = 1; slot < entitiesMax && room(); ++slot) {
            Entity* e = entSlotInUse(slot) ? entities[slot] : nullptr;
            if (!e || !(e->entFlags & kEntFlagShowOnMap)) continue;
            automapIconFromEntity(list, n, kMapIconMarked, e->mat, -1, e);
            list[n].id = slot;
            list[n++].iconColor = memberColour(e);
        }
    s.dynamicCount = n;
    // Facing is on here, so icons without an angle turn with their entity's matrix.
    automapComputePlacement(n, list, true);
}

// ---- Item and critter markers

void automapRemoveLocationMarkers(int kind) {
    // Deletes the markers of one kind, or of every kind for -1, and closes the gaps in place. From
    // item, critter, item, removing items leaves the critter at index 0 and a size of 1.
    ZoneMapState& s = st();
    int kept = 0;
    const int count = eaSize(&s.markers);
    for (int i = 0; i < count; ++i) {
        LocationMarker* m = s.markers[i];
        if (kind == -1 || m->kind == kind) delete m;
        else s.markers[kept++] = m;
    }
    eaSetSize(&s.markers, kept);
}

LocationMarker* const* locationMarkers(int* count) {
    *count = eaSize(&st().markers);
    return st().markers;
}

namespace {

// A message carries the full list for its kind, so the old markers of that kind go first and the
// other kind is left alone.
void receiveLocations(Packet* packet, int kind) {
    // This value is not used but must be read, or the count would be taken from the wrong place in
    // the packet.
    pktGetBitsAuto(packet);
    const uint32_t count = pktGetBitsAuto(packet);
    automapRemoveLocationMarkers(kind);
    for (uint32_t i = 0; i < count && !packet->stream.errorFlags; ++i) {
        Vec3 pos;
        for (float& v : pos) v = pktGetF32(packet);
        // Positions beyond the limit are still read so that the stream ends up behind the whole
        // list. A position cut short by a stream error is not stored.
        if (packet->stream.errorFlags || i >= kLocationMarkersMax) continue;
        auto* m = new LocationMarker{};
        m->kind = kind;
        identityMat4(m->location);
        copyVec3(m->location[3], pos);
        eaPush(&st().markers, m);
    }
    // An empty list means there is nothing of this kind left to find, so a compass still pointing
    // at one is cleared.
    if (count == 0 && compassDestination().kind == kind) compassDestination() = Waypoint{};
}

}  // namespace

void receiveItemLocations(Packet* packet, int) { receiveLocations(packet, kMapIconItem); }
void receiveCritterLocations(Packet* packet, int) { receiveLocations(packet, kMapIconCritter); }

void zoneMapInstall() {
    commSetGameCmdHandler(SERVER_SEND_ITEMLOCATIONS, &receiveItemLocations);
    commSetGameCmdHandler(SERVER_SEND_CRITTERLOCATIONS, &receiveCritterLocations);
}

void zoneMapResetForTests() {
    ZoneMapState& s = st();
    // The markers are deleted before the array is destroyed, because the array holds mere pointers
    // to them.
    automapRemoveLocationMarkers(-1);
    eaDestroy(&s.markers);
    if (s.defsLoaded) StructClearFields(ParseZoneMapDefList, &s.defs);
    s.defs = ZoneMapDefList{};
    s.defsLoaded = false;
    automapClearStaticIcons();
    s.view = AutomapView{};
    s.savedZoneView = AutomapView{};
    s.viewKind = kViewKindZone;
    // Resetting the count is enough, as each dynamic record is wiped before it is filled again.
    s.dynamicCount = 0;
    s.thumbtack = Waypoint{};
    s.builtFor.clear();
    s.setupFlag = false;
    s.world = AutomapWorldHooks{};
    s.hooks = AutomapHooks{};
}
