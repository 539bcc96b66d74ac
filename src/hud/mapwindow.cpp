// The map window.

#include "hud/mapwindow.h"
#include "core/standin.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/mainloop.h"
#include "character/chareval.h"
#include "core/language/msgformat.h"
#include "core/tokenize.h"
#include "core/language/msgstore.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entpick.h"
#include "frontend/useroptions.h"
#include "graphics/atlas.h"
#include "hud/mapfog.h"
#include "hud/maprender.h"
#include "hud/targeting.h"
#include "hud/waypoints.h"
#include "hud/zonemap.h"
#include "protocol/clientcomm.h"
#include "protocol/playersettings.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uicombobox.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uicursor.h"
#include "widgets/uimouse.h"
#include "widgets/uiownerhooks.h"
#include "widgets/uislider.h"
#include "widgets/uistdbutton.h"
#include "widgets/uitabcontrol.h"
#include "widgets/uiworldclick.h"
#include "world/worldreceive.h"

namespace {

// An inner window side of 768 pixels gives a base scale of 768 / 384 = 2, so a 512-pixel picture
// counts as 1024 wide before the zoom is applied.
constexpr float kBaseDivisor = 384;
constexpr float kRepelRangeSquared = 900;  // 30 pixels
// The farthest an icon may be pushed from its anchor, in pixels of the zoomed map.
constexpr float kSpreadMax = 30;
// Compared for exact equality when icons are drawn: a record has to carry this very float for its
// icon to be drawn at angle 0.
constexpr float kUprightAngle = -6.28318530718f;
// How many rings, and separately how many pulses, animate with phases of their own. A sixth ring
// in one frame wraps round and shares the first one's phase.
constexpr int kRingSlots = 5;
constexpr int kLinkStateSceneRequested = 3;
constexpr int kDeveloperAccess = 10;
// The low byte is the alpha, here 0x90 or 144 of 255, as in the colours that withAlpha builds.
constexpr uint32_t kHoverRingColour = 0xffffff90u;
// Longer labels are cut by snprintf; the buffer holds one byte more for the terminator.
constexpr int kLabelMax = 1023;

// A row's number serves as the waypoint kind, the combo box element's id and the option bit that
// stores the choice. It also has to stay below 64 to fit the two mask words, so renumbering a row
// changes which stored option it reads.
const MapLegendRow kLegend[] = {
    {9, "StoreString", "map_enticon_store"},
    {0, "ContactOtherString", "map_enticon_contact"},
    {35, "ContactTaskForceString", "map_mission_available"},
    {34, "ContactSignatureStoryString", "map_signature_story"},
    {31, "ContactHasNewMissionString", "map_mission_available"},
    {32, "ContactOnMissionString", "map_mission_in_progress"},
    {33, "ContactCompletedMissionString", "map_mission_completed"},
    {29, "TrainerString", "map_enticon_trainer"},
    {30, "NotorietyString", "map_enticon_notoriety"},
    {1, "GateString", "map_enticon_gate_entrysafe"},
    {19, "ArenaString", "map_enticon_arena"},
    {20, "Sewer01", "map_enticon_gate_arrow_hazard_sewer"},
    {18, "ArchitectString", "map_enticon_architect"},
    {2, "NeighborhoodString", "map_enticon_neighborhood"},
    {3, "TeammateString", "map_enticon_you_b"},
    {28, "LeaguemateString", "map_enticon_you_b"},
    {4, "TrainString", "map_enticon_train"},
    {5, "HospitalString", "map_enticon_hospital"},
    {6, "MissionString", "map_enticon_mission_c"},
    {7, "ThumbtackString", "map_enticon_pushpin"},
    {8, "TextOnString", "white"},
    {14, "SpecialString", "white"},
    {22, "MissionObjective", "white"},
    {23, "PrecinctString", "map_enticon_precinct_04"},
    {24, "LoungeString", "map_enticon_pushpin"},
};
// The legend rows shown only while such icons are on the map.
constexpr int kOnDemandKinds[] = {18, 4, 5, 19, 20, 22, 23, 24, 34, 35};

// The tabs are identified by the addresses of these two ints (selecting and renaming pass the
// address), while selectTab reads their values as the view kind. They must therefore outlive the
// tab control.
int g_tabCity = 0, g_tabZone = 1;  // the tabs' data
MapWindowHooks g_hooks;

// What the window keeps between frames. There is a single instance, reached through mw(), and the
// drawing functions pass results to each other through it.
struct MapWindowState {
    UITabControl* tabs = nullptr;
    // Kept apart from the tab control because the view kind is set again from it whenever the
    // setup flag is taken.
    int tabData = 1;
    // The kind last handed to automapDrawMap, or -1 when the content function found nothing to
    // draw for the view.
    int viewDrawn = kViewKindZone;
    // Recentring: the whole-unit position and view of the last centring.
    int lastX = INT32_MIN, lastZ = INT32_MIN, lastViewKind = -1;
    // Where the window stood in the last drawn frame. The map's offsets are screen positions, so
    // they have to follow when the window moves.
    float prevX = 0, prevY = 0;
    bool havePrev = false;
    bool dragging = false;
    // Mouse position minus map offset at the moment of the press; subtracting it from later mouse
    // positions keeps the grabbed point under the cursor.
    float grabX = 0, grabY = 0;
    bool resizing = false;
    // The zoom as a fraction between the fit and the maximum, and the map point under the window's
    // centre as fractions of the map, both taken when the resize starts.
    float resizePosition = 0, resizePoint[2] = {0, 0};
    // Set by the first icon found under the mouse, so that overlapping icons don't all show a
    // ring. It is shared by the three icon passes and cleared at the end of the window's frame.
    bool hovered = false;
    // The next phase to hand out. Phases belong to the order of drawing, not to a particular
    // waypoint.
    int ringSlot = 0, pulseSlot = 0;
    float ringPhase[kRingSlots] = {}, pulsePhase[kRingSlots] = {};
    float cityPhase = 0;
    // One bit per kind met this frame, in two words of 32, and the bits the legend's rows were
    // last matched to.
    uint32_t masks[2] = {}, lastMasks[2] = {};
    ComboBox legend;
    float legendWidth = 100;
    ComboBox developer;
    // Holds pointers only, with the vector itself passed to the combo box by address; the strings
    // belong to whoever supplied them.
    std::vector<const char*> developerNames;
    // While set, this mission map is drawn in place of the current view's picture and icons.
    const MissionMap* developerMap = nullptr;
    bool cityLoaded = false;
    bool inSection = false;
    // The size of the section last drawn. A change of size while still inside is treated like
    // entering a new section and refits the zoom.
    int sectionW = -1, sectionD = -1;
    // Set just around one automapDrawMap call to replace the map's own picture, and cleared at the
    // end of automapDrawContent.
    const char* sectionTexture = nullptr;
};
MapWindowState& mw() {
    static MapWindowState s;
    return s;
}

// A record's mapPlacement holds three pairs of fractions of the map's size: the true place (0, 1),
// the place it has been pushed to (2, 3) and the place it is drawn at this frame (4, 5). Being
// fractions, they survive a change of zoom; multiply by mapW and mapH for pixels.
float* anchor(Waypoint& w) { return &w.mapPlacement[0]; }
float* spread(Waypoint& w) { return &w.mapPlacement[2]; }
float* shown(Waypoint& w) { return &w.mapPlacement[4]; }

// The mouse converted to the units of the window's own coordinates, which the offsets and icon
// positions are compared with.
void mouseRef(float* x, float* y) {
    int mx = 0, my = 0;
    mouseGetPos(&mx, &my);
    unscaleFromScreenInt(&mx, &my, true);
    *x = float(mx);
    *y = float(my);
}

// The white picture counts as no picture, so a missing map image leads to the unavailable text and
// not to a blank white map.
bool textured(const AtlasTex* t) { return t && t != uiArtWhite() && !(t->name && strcasecmp(t->name, "white") == 0); }

// The map's own picture: "map_" and the map file's name up to its first ".".
std::string mapImageName() {
    // "maps/a/b_01.txt" gives "map_b_01". Without a slash the whole string is the file name, and
    // without a dot nothing is cut off.
    const char* file = worldMapState().mapFile;
    const char* slash = std::strrchr(file, '/');
    std::string name = slash ? slash + 1 : file;
    return "map_" + name.substr(0, name.find('.'));
}

void noteKind(int kind) {
    // Marked icons have no legend row of their own and go by the team member row; legendShows
    // makes the same substitution and the two must agree.
    if (kind == kMapIconMarked) kind = kWaypointTeamMember;
    // Kind 35 sets bit 3 of the second word. Kinds outside 0 to 63 are dropped, which keeps the
    // index inside the array.
    if (kind >= 0 && kind < 64) mw().masks[kind / 32] |= 1u << (kind & 31);
}

// The legend decides a kind with a row; a kind without one always shows.
bool legendShows(int kind) {
    if (kind == kMapIconMarked) kind = kWaypointTeamMember;
    ComboBox& legend = mw().legend;
    // A type of 0 means the legend has not been built yet; until then nothing is filtered.
    if (legend.type == 0 || comboboxFindElement(&legend, kind) < 0) return true;
    return comboboxIsSelected(&legend, kind);
}

bool inView(const AutomapView& v, const float* pos) {
    // Map kinds 1 to 3 skip the bounds test. For the others only x and z count, so height doesn't
    // hide an icon.
    if (v.mapKind >= 1 && v.mapKind <= 3) return true;
    return pos[0] >= v.boundsMin[0] && pos[0] <= v.boundsMax[0] && pos[2] >= v.boundsMin[2] &&
           pos[2] <= v.boundsMax[2];
}

bool requiresPass(const Waypoint& w, const Entity* me) {
    // A record without a condition passes, and so does one met before there is a character to
    // evaluate it against.
    if (!w.requiresText || !w.requiresText[0] || !me || !me->pchar) return true;
    return chareval_EvalString(w.requiresText, me->pchar, w.requiresSource ? w.requiresSource : "") != 0;
}

// A cleared destination is a default Waypoint with an empty name. Without the name test it could
// match a record whose kind and id are both 0.
bool sameDestination(const Waypoint& w, const Waypoint& d) { return d.name[0] && d.kind == w.kind && d.id == w.id; }

// Labels are shown as they stand: a translated key or a person's name.
void printLabel(const char* label, float x, float y, float z) {
    uiTextPrint(kUiFontDefault, x, y, z, 1, 1, kUiPrintCentreX, kWaypointWhite, kWaypointWhite, label);
}

// Takes the centre and works out the top left corner from the scaled size, so a sprite whose scale
// changes from frame to frame grows or shrinks about one point.
void centredSprite(AtlasTex* tex, float cx, float cy, float z, float scale, uint32_t rgba, float angle) {
    if (!tex) return;
    display_sprite_ex(tex, nullptr, cx - float(tex->width) * scale / 2, cy - float(tex->height) * scale / 2, z, scale,
                      scale, rgba, rgba, rgba, rgba, 0, 0, 1, 1, angle, 0, clipperGetCurrent(), 1, 0, 0);
}

// White with the alpha in the low byte. The clamp comes before the conversion so that a value over
// 255 can't spill into the colour bytes.
uint32_t withAlpha(float alpha) { return 0xffffff00u | uint32_t(std::clamp(alpha, 0.0f, 255.0f)); }

float nextPhase(float* phase, float wrap) {
    *phase += TIMESTEP;
    // The remainder copes with a step longer than a whole cycle: 58 plus a step of 65 is 123,
    // which wraps at 60 to 3. A negative phase restarts at 0.
    if (*phase >= wrap || *phase < 0) *phase = std::fmod(std::max(*phase, 0.0f), wrap);
    return *phase;
}

}  // namespace

// ---- Placement rules

float automapFitZoom(float iw, float ih, float contentW, float contentH) {
    // Empty content has no fitting zoom; 1 avoids dividing by zero. Otherwise the tighter axis
    // decides: 800 x 400 content in 400 x 300 gives min(0.5, 0.75) = 0.5.
    if (contentW <= 0 || contentH <= 0) return 1;
    return std::min(iw / contentW, ih / contentH);
}

float automapZoomToSlider(float zoom, float fit) {
    // A fit equal to the maximum leaves no range to divide by, and the slider rests at its lower
    // end. With a fit of 0.5 and a maximum of 2, a zoom of 1.25 is position 0.
    if (kMapZoomMax - fit == 0) return -1;
    return 2 * (zoom - fit) / (kMapZoomMax - fit) - 1;
}

// The inverse of automapZoomToSlider: position 0 with a fit of 0.5 and a maximum of 2 gives 0.5 +
// 1.5 / 2 = 1.25.
float automapSliderToZoom(float position, float fit) { return fit + (1 + position) * (kMapZoomMax - fit) / 2; }

void automapKeepInView(AutomapView* v, float x, float y, float w, float h, float mapW, float mapH) {
    const float left = x + kMapInnerMargin, top = y + kMapInnerMargin;
    const float right = x + w - kMapInnerMargin, bottom = y + h - kMapInnerMargin;
    // The four pulls close a gap between the map and the inner frame: first the left and top
    // edges, then the right and bottom.
    if (float(v->offsetX) > left) v->offsetX = int(left);
    if (float(v->offsetY) > top) v->offsetY = int(top);
    if (float(v->offsetX) + mapW < right) v->offsetX = int(right - mapW);
    if (float(v->offsetY) + mapH < bottom) v->offsetY = int(bottom - mapH);
    // On a map smaller than the inner frame the pulls above work against each other, so centring
    // comes last and overrides them. A map 200 wide in a window at 100, 300 wide, goes to 100 +
    // 150 - 100 = 150.
    if (mapW < w - 2 * kMapInnerMargin) v->offsetX = int(x + w / 2 - mapW / 2);
    if (mapH < h - 2 * kMapInnerMargin) v->offsetY = int(y + h / 2 - mapH / 2);
}

bool automapRecentre(AutomapView* v, float x, float y, float w, float h, float mapW, float mapH, const float pos[3],
                     float fx, float fz, int viewKind) {
    MapWindowState& s = mw();
    // Positions are cut to whole units, so small movements don't count as a move.
    const int wx = int(pos[0]), wz = int(pos[2]);
    // Recentring waits for a move or a change of view. Doing it every frame would undo a map
    // dragged by hand while the character stands still.
    if (wx == s.lastX && wz == s.lastZ && viewKind == s.lastViewKind) return false;
    // The x fraction runs from right to left, hence 1 - fx. With x = 0, w = 400, mapW = 800 and fx
    // = 0.25 the offset is 200 - 600 = -400, which puts the point at 600 - 400 = 200, the centre.
    v->offsetX = int(x + w / 2 - mapW * (1 - fx));
    v->offsetY = int(y + h / 2 - mapH * fz);
    s.lastX = wx;
    s.lastZ = wz;
    s.lastViewKind = viewKind;
    return true;
}

namespace {

// The frame's icons binned by their spread position in cells of at least 30 pixels, so that a
// record meets only the records of the 3 x 3 cells around it. A cell's records are a chain
// through `next`; positions off the grid go to its border cells, which keeps neighbours adjacent.
struct SpreadGrid {
    static constexpr int kSide = 64;
    // Static icons take the indices from 0, dynamic icons those from kAutomapIconsMax, and the
    // thumbtack the last one. gridIndex and automapSpreadBegin both rely on this layout.
    static constexpr int kRecords = 2 * kAutomapIconsMax + 1;
    bool active = false;
    // The map size the cells were computed for; automapSpreadIcon uses the grid only if its own
    // size is the same.
    float mapW = 0, mapH = 0, cell = 0;
    // The first record of each cell's chain; -1 ends a chain or marks an empty cell.
    int head[kSide * kSide];
    int next[kRecords];
    // The cell a record was linked into. Its position may have changed since, so unlinking has to
    // use this and not compute the cell again.
    int cellOf[kRecords];
    Waypoint* records[kRecords];
    // Each record's spread position and drawn flag, kept here while binned: a neighbour is read
    // from these few kilobytes, not from its record.
    float x[kRecords], z[kRecords];
    // A copy of kWaypointFlagMapDrawn. Code that changes the flag while the grid is active must
    // call gridNoteFlags, or the icon pushes by its old state.
    uint8_t drawn[kRecords];
};
SpreadGrid& grid() {
    static SpreadGrid g;
    return g;
}

// On a map 1000 wide with 30-pixel cells, a fraction of 0.5 falls in column floor(500 / 30) = 16.
// Rows work the same way, and the result is row * 64 + column.
int gridCell(const SpreadGrid& g, const Waypoint& w) {
    const float x = std::floor(w.mapPlacement[2] * g.mapW / g.cell), z = std::floor(w.mapPlacement[3] * g.mapH / g.cell);
    // Not a number or far off: a border cell (the comparisons keep NaN out of the cast).
    const int cx = x >= 0 ? (x < SpreadGrid::kSide ? int(x) : SpreadGrid::kSide - 1) : 0;
    const int cz = z >= 0 ? (z < SpreadGrid::kSide ? int(z) : SpreadGrid::kSide - 1) : 0;
    return cz * SpreadGrid::kSide + cx;
}

// The record's index in the grid, -1 for a record outside the lists' used parts.
int gridIndex(const Waypoint* w) {
    // Found by address, so it holds only for the lists' own records; a copy of a waypoint gets -1.
    int n = 0;
    const Waypoint* s = automapStaticIcons(&n);
    if (w >= s && w < s + n) return int(w - s);
    const Waypoint* d = automapDynamicIcons(&n);
    if (w >= d && w < d + n) return kAutomapIconsMax + int(w - d);
    return w == &automapThumbtack() ? 2 * kAutomapIconsMax : -1;
}

// Puts the record at the head of its cell's chain and refreshes the copied position and flag.
// records[i] must be set first, and a record already in a chain must be unlinked, or the chain is
// corrupted.
void gridLink(SpreadGrid& g, int i) {
    const Waypoint& w = *g.records[i];
    g.x[i] = w.mapPlacement[2];
    g.z[i] = w.mapPlacement[3];
    g.drawn[i] = (w.flags & kWaypointFlagMapDrawn) ? 1 : 0;
    const int c = gridCell(g, w);
    g.cellOf[i] = c;
    g.next[i] = g.head[c];
    g.head[c] = i;
}

void gridUnlink(SpreadGrid& g, int i) {
    // Walks the links themselves and not the records, so removing the head and removing from the
    // middle are the same assignment.
    int* at = &g.head[g.cellOf[i]];
    while (*at >= 0 && *at != i) at = &g.next[*at];
    // If the record wasn't in the chain, the walk stops on -1 and nothing changes.
    if (*at == i) *at = g.next[i];
}

// A record's drawn flag changed while the frame's icons are binned.
void gridNoteFlags(const Waypoint* w) {
    SpreadGrid& g = grid();
    if (!g.active) return;
    if (const int i = gridIndex(w); i >= 0) g.drawn[i] = (w->flags & kWaypointFlagMapDrawn) ? 1 : 0;
}

}  // namespace

// Call it after the placement has been computed, since the cells come from the spread positions,
// and pair it with automapSpreadEnd before the lists or the thumbtack are replaced.
void automapSpreadBegin(float mapW, float mapH) {
    SpreadGrid& g = grid();
    g.active = mapW > 0 && mapH > 0;
    if (!g.active) return;
    g.mapW = mapW;
    g.mapH = mapH;
    // Cells must be at least as wide as the 30-pixel reach, or the 3 x 3 search would miss
    // neighbours. Large maps get larger cells: 3100 pixels / 62 = 50, while 1000 / 62 is about 16
    // and is raised to 30. The two cells left over take in icons pushed past the edge.
    g.cell = std::max(std::sqrt(kRepelRangeSquared), std::max(mapW, mapH) / float(SpreadGrid::kSide - 2));
    std::fill(std::begin(g.head), std::end(g.head), -1);
    // Only the lists' used records: what lies past a list's count is last frames' leftovers.
    int statics = 0, dynamics = 0;
    Waypoint* s = automapStaticIcons(&statics);
    Waypoint* d = automapDynamicIcons(&dynamics);
    for (int i = 0; i < statics; ++i) {
        g.records[i] = &s[i];
        gridLink(g, i);
    }
    for (int i = 0; i < dynamics; ++i) {
        g.records[kAutomapIconsMax + i] = &d[i];
        gridLink(g, kAutomapIconsMax + i);
    }
    g.records[2 * kAutomapIconsMax] = &automapThumbtack();
    gridLink(g, 2 * kAutomapIconsMax);
}

// Afterwards automapSpreadIcon goes through the whole lists again; the chains stay as they are
// until the next begin resets them.
void automapSpreadEnd() { grid().active = false; }

// One step of a simulation that settles over several frames: drawn neighbours push the icon away,
// its anchor pulls it back, and the stored spread position moves by a tenth of the sum. Only this
// record moves; the neighbours react in their own calls.
void automapSpreadIcon(Waypoint* record, float mapW, float mapH, float mouseX, float mouseY, float iconX,
                       float iconY) {
    if (!(record->flags & kWaypointFlagMapDrawn) || mapW <= 0 || mapH <= 0) return;
    float force[2] = {0, 0};
    auto push = [&](Waypoint& o) {
        if (&o == record || !(o.flags & kWaypointFlagMapDrawn)) return;
        const float dx = (spread(*record)[0] - spread(o)[0]) * mapW;
        const float dz = (spread(*record)[1] - spread(o)[1]) * mapH;
        const float d2 = dx * dx + dz * dz;
        // Two icons on exactly the same spot give no direction to push in, and the division by the
        // distance below would fail.
        if (d2 == 0 || d2 > kRepelRangeSquared) return;
        const float d = std::sqrt(d2);
        // At 10 pixels apart this is 800 * 800 * 0.0002 / 10 = 12.8, so the push is 128 and one
        // step moves the icon 12.8 pixels. At 30 pixels it fades to 0.
        const float k = (kRepelRangeSquared - d2) * (kRepelRangeSquared - d2) * 0.0002f / d;
        force[0] += dx * k;
        force[1] += dz * k;
    };
    SpreadGrid& g = grid();
    // Without a grid for this exact map size the else branch visits every listed record. Both
    // branches use the same formula, so a change to one belongs in the other as well.
    const bool binned = g.active && g.mapW == mapW && g.mapH == mapH;
    if (binned) {
        const int self = gridIndex(record);
        const float rx = spread(*record)[0], rz = spread(*record)[1];
        const int c = gridCell(g, *record), cx = c % SpreadGrid::kSide, cz = c / SpreadGrid::kSide;
        // The candidates first, then one pass without branches over them: most lie beyond the
        // 30 pixels, and guessing which costs more than the arithmetic.
        static float nearX[SpreadGrid::kRecords], nearZ[SpreadGrid::kRecords];
        int found = 0;
        // The limits keep the search inside the grid for icons in a border cell.
        for (int z = std::max(cz - 1, 0); z <= std::min(cz + 1, SpreadGrid::kSide - 1); ++z)
            for (int x = std::max(cx - 1, 0); x <= std::min(cx + 1, SpreadGrid::kSide - 1); ++x)
                for (int i = g.head[z * SpreadGrid::kSide + x]; i >= 0; i = g.next[i]) {
                    // Written for every candidate, but the count advances only for one that
                    // matters, so the next candidate overwrites a rejected one. A record sits in a
                    // single chain, which bounds the count by the array size.
                    nearX[found] = g.x[i];
                    nearZ[found] = g.z[i];
                    found += i != self && g.drawn[i];
                }
        for (int j = 0; j < found; ++j) {
            const float dx = (rx - nearX[j]) * mapW, dz = (rz - nearZ[j]) * mapH;
            const float d2 = dx * dx + dz * dz;
            const bool close = d2 > 0 && d2 <= kRepelRangeSquared;
            // Rejected candidates compute with 1, which keeps the square root and the division
            // defined at distance 0; their k is 0 anyway.
            const float safe = close ? d2 : 1.0f;
            const float k = close ? (kRepelRangeSquared - safe) * (kRepelRangeSquared - safe) * 0.0002f / std::sqrt(safe)
                                  : 0.0f;
            force[0] += dx * k;
            force[1] += dz * k;
        }
    } else {
        int n = 0;
        Waypoint* list = automapStaticIcons(&n);
        for (int i = 0; i < n; ++i) push(list[i]);
        list = automapDynamicIcons(&n);
        for (int i = 0; i < n; ++i) push(list[i]);
        push(automapThumbtack());
    }
    // The pull home is four times the distance. An icon 10 pixels away with no neighbours gets a
    // force of 40 and returns 4 pixels per call.
    const float ax = (anchor(*record)[0] - spread(*record)[0]) * mapW;
    const float az = (anchor(*record)[1] - spread(*record)[1]) * mapH;
    if (ax * ax + az * az > 0.00001f) {
        force[0] += 4 * ax;
        force[1] += 4 * az;
    }
    // A force below about 0.32 would move the icon some 0.03 pixels; ignoring it lets a settled
    // group come to rest.
    if (force[0] * force[0] + force[1] * force[1] > 0.1f) {
        // A tenth of the force in pixels, divided by the map size because the stored position is a
        // fraction.
        spread(*record)[0] += force[0] / (10 * mapW);
        spread(*record)[1] += force[1] / (10 * mapH);
    }
    float ox = (spread(*record)[0] - anchor(*record)[0]) * mapW;
    float oz = (spread(*record)[1] - anchor(*record)[1]) * mapH;
    const float off = std::sqrt(ox * ox + oz * oz);
    // Shortens the offset without turning it: 60 pixels to the right becomes 30 to the right. The
    // division can't meet zero, as the distance is over 30 here.
    if (off > kSpreadMax) {
        ox *= kSpreadMax / off;
        oz *= kSpreadMax / off;
        spread(*record)[0] = anchor(*record)[0] + ox / mapW;
        spread(*record)[1] = anchor(*record)[1] + oz / mapH;
    }
    // The icons processed after this one must see where it has moved to, so the copies change at
    // once; the chains change only when it crossed into another cell.
    if (binned)
        if (const int i = gridIndex(record); i >= 0) {
            g.x[i] = spread(*record)[0];
            g.z[i] = spread(*record)[1];
            g.drawn[i] = 1;
            if (gridCell(g, *record) != g.cellOf[i]) {
                gridUnlink(g, i);
                gridLink(g, i);
            }
        }
    // Where it is drawn: the spread place, eased back to the anchor as the mouse comes close.
    float* to = shown(*record);
    // The anchor is the default, kept for modes other than 1 and 2 and for a mouse out of reach.
    to[0] = anchor(*record)[0];
    to[1] = anchor(*record)[1];
    const float nx = (spread(*record)[0] - anchor(*record)[0]) * mapW;
    const float nz = (spread(*record)[1] - anchor(*record)[1]) * mapH;
    if (nx * nx + nz * nz < 0.25f) return;  // under half a pixel apart
    const int mode = g_gameVars.mapsep;
    if (mode == 1) {
        to[0] = spread(*record)[0];
        to[1] = spread(*record)[1];
    } else if (mode == 2) {
        // Measured to the icon's anchor on the screen, as the caller passes it, so the distance
        // doesn't change when the icon itself is moved aside.
        const float mx = mouseX - iconX, mz = mouseY - iconY;
        const int m = int(std::lround(std::sqrt(mx * mx + mz * mz)));
        if (m < 45 && !mouseInputSuspended()) {
            // Up to 35 pixels from the mouse the icon stands at its spread place, at 40 halfway (t
            // = 0.5), and from 45 on at its anchor.
            const float t = m <= 35 ? 0 : float(m - 35) * 0.1f;
            to[0] = spread(*record)[0] + (anchor(*record)[0] - spread(*record)[0]) * t;
            to[1] = spread(*record)[1] + (anchor(*record)[1] - spread(*record)[1]) * t;
        }
    }
}

// The label is centred on the icon and then kept within the map's sides. The left limit is applied
// last, so a label wider than the map starts at the left edge. It sits 10 above the icon, but near
// the top at 25 below the map's edge: with the map at 0, an icon at 60 gets 50 and one at 40 gets
// 25.
void automapLabelPosition(const AutomapView& v, float mapW, float iconX, float iconY, float iconW, float labelW,
                          float* lx, float* ly) {
    float x = iconX + iconW / 2 - labelW / 2;
    x = std::min(x, float(v.offsetX) + mapW - labelW);
    x = std::max(x, float(v.offsetX));
    *lx = x;
    *ly = iconY - 25 < float(v.offsetY) + 25 ? float(v.offsetY) + 25 : iconY - 10;
}

// ---- Option revisions

void mapOptionRevisionUpgrade() {
    // The steps are cumulative: revision 0 runs the blocks for 0, 1 and 2 in that order, revision
    // 2 just the last of them, and revision 3 has a step of its own.
    const int r = optionGet(kOptionIdMapOptionRevision);
    if (r > 3) return;
    auto bit = [](int n) { return optionGetBit(n) != 0; };
    if (r == 0) {
        if (!bit(10)) {
            mapOptionsReset();
        } else if (!bit(21)) {
            for (int n : {18, 19, 21}) optionSetBit(n, true);
            // These bits are the legend's row numbers: the Sewer01 row takes over the choice made
            // for the gate row.
            if (bit(1)) optionSetBit(20, true);
        }
        optionSetBit(30, false);
        optionSetBit(32, false);
        // The one contact row stood for what rows 29, 31 and 33 show separately, so its setting
        // moves to those three and the row itself is switched off.
        if (bit(0)) {
            optionSetBit(0, false);
            optionSetBit(29, true);
            optionSetBit(31, true);
            optionSetBit(33, true);
        }
    }
    if (r <= 1) {
        optionSetBit(34, true);
        optionSetBit(35, true);
    }
    if (r <= 2) {
        // The window layout of older revisions is replaced by the definitions' (sent as it goes);
        // the tray sits 50 lower, but its bottom edge (where it is anchored) never below the
        // screen's: the definitions already seat it on the bottom, and a new character starts at
        // revision 0.
        windowResetDefaults();
        if (WindowState* tray = windowState(kWdwTray)) {
            int sw = 0, sh = 0;
            windowScreenSize(&sw, &sh);
            // With a screen 720 high, a tray at 700 goes to min(750, 720) = 720. One already at
            // 740 stays there, since the outer max never moves it up.
            tray->base.y = std::max(std::min(tray->base.y + 50, sh), tray->base.y);
            windowSendState(kWdwTray);
        }
    } else if (r == 3) {
        windowsInitFromDefs();
    }
    VTR_CALL_HOOK(g_hooks, inspirationKeepAnchor);
    optionSet(kOptionIdMapOptionRevision, kMapOptionRevisionCurrent, true);
}

// ---- Rings, pulses and the unavailable text

void automapDrawSelectRing(float x, float y, float z, bool missionStyle) {
    MapWindowState& s = mw();
    AtlasTex* ring = uiArt(missionStyle ? "map_select_mission" : "map_select_ring");
    const int slot = s.ringSlot;
    s.ringSlot = (s.ringSlot + 1) % kRingSlots;
    // The slot is taken before the phase advances, so rings drawn in the same order each frame go
    // on smoothly.
    const float t = nextPhase(&s.ringPhase[slot], 60);
    // Three copies a third of the cycle apart, each shrinking to the centre while it fades in over
    // the first 20 units. At phase 10 the scale is about 0.83 and the alpha 127.
    for (float offset : {0.0f, 20.0f, 40.0f}) {
        const float phase = std::fmod(t + offset, 60.0f);
        centredSprite(ring, x, y, z, 1 - phase / 60, withAlpha(255 * std::min(1.0f, phase * 0.05f)), 0);
    }
}

void automapDrawPulse(AtlasTex* overlay, float x, float y, float z) {
    MapWindowState& s = mw();
    const int slot = s.pulseSlot;
    s.pulseSlot = (s.pulseSlot + 1) % kRingSlots;
    // Runs from 0 towards 1 as the overlay grows to 1.3 times its size. The fourth power keeps it
    // nearly opaque until late: halfway the alpha is still 239 of 255.
    const float f = nextPhase(&s.pulsePhase[slot], 30) / 30;
    const float alpha = 255 * (1 - f * f * f * f);
    centredSprite(overlay, x, y, z - 1.1f, 1.3f * f, 0xff000000u | uint32_t(std::clamp(alpha, 0.0f, 255.0f)), 0);
}

void automapDrawUnavailable(float x, float y, float z, float w, float h, float s) {
    fontSet(&defaultFont);
    fontColor(0xffffffffu, 0xffffffffu);
    printTextEx(x + w / 2, y + h / 2, z + 10, s, s, kPrintCenterX | kPrintCenterY, "MapUnavailable");
}

// ---- Icons

int automapDrawIcons(Waypoint* list, int count, float mapW, float mapH, float scale, float z) {
    (void)scale;
    // Draws one list and handles the mouse on its icons. It returns 1 at once when a right click
    // removed the thumbtack, and 0 otherwise; automapDrawMap uses this so that the same click
    // doesn't place a new one.
    MapWindowState& s = mw();
    AutomapView& v = automapView();
    Entity* me = entOwnPlayer();
    float mx = 0, my = 0;
    mouseRef(&mx, &my);
    for (int i = 0; i < count; ++i) {
        Waypoint& w = list[i];
        // Cleared before the tests, so an icon that fails one of them stops pushing its
        // neighbours. Records later in the pass still count by the flag they hold.
        w.flags &= ~kWaypointFlagMapDrawn;
        gridNoteFlags(&w);
        // The name is a message key unless it is literal (a person's name); a key that is not
        // found shows itself.
        const char* translated = w.nameIsLiteral ? nullptr : localizedFindMessage(w.name);
        char label[kLabelMax + 1];
        std::snprintf(label, sizeof label, "%s", translated ? translated : w.name);
        if (me && !automapRecordVisible(me, w)) continue;
        // Noted before the legend is asked: a kind switched off by its own row must still keep
        // that row visible, or it could not be switched on again.
        noteKind(w.kind);
        if (!w.icon || !inView(v, w.location[3]) || !legendShows(w.kind) || !requiresPass(w, me)) continue;
        // An icon hidden in the fog shows once its surroundings are walked.
        if (w.visibilityCheck && !automapFogIsRevealed(w.location[3])) continue;
        const float iw = float(w.icon->width), ih = float(w.icon->height);
        float ix = 0, iy = 0;
        automapMapToScreen(v, mapW, mapH, anchor(w)[0], anchor(w)[1], &ix, &iy);
        ix -= iw / 2;
        iy -= ih / 2;
        // Must come before automapSpreadIcon, which leaves a record without this flag untouched.
        w.flags |= kWaypointFlagMapDrawn;
        gridNoteFlags(&w);
        automapSpreadIcon(&w, mapW, mapH, mx, my, ix + iw / 2, iy + ih / 2);
        // The first conversion gave the anchor's screen place for the spreading; this one gives
        // the place to draw at, and the hit box, ring and label follow it.
        automapMapToScreen(v, mapW, mapH, shown(w)[0], shown(w)[1], &ix, &iy);
        ix -= iw / 2;
        iy -= ih / 2;
        const float cx = ix + iw / 2, cy = iy + ih / 2;
        const CBox hit{ix - 5, iy - 5, ix + iw + 5, iy + ih + 5};
        float depth = z;

        // The task ring wins when a waypoint is both the task's and the compass's destination.
        if (sameDestination(w, taskDestination())) automapDrawSelectRing(cx, cy, depth + 5, true);
        else if (sameDestination(w, compassDestination())) automapDrawSelectRing(cx, cy, depth + 5, false);

        float lx = 0, ly = 0;
        const float labelW = uiTextWidth(kUiFontDefault, 1, label);
        automapLabelPosition(v, mapW, ix, iy, iw, labelW, &lx, &ly);
        lx += labelW / 2;  // printed centred
        if (!s.hovered && mouseCollision(&hit)) {
            s.hovered = true;
            centredSprite(uiArt("map_select_ring"), cx, cy, depth + 4, 1, kHoverRingColour, 0);
            cursorSet(nullptr, kCursorFriendly, 0, 2, 2);
            if (!v.showNames) printLabel(label, lx, ly, depth + 6);
            if (std::strcmp(w.name, "ThumbtackString") == 0 && mouseClickHit(&hit, kMouseButtonRight)) {
                // The comparison needs the thumbtack's contents, so the destination is cleared
                // before the record is.
                if (waypointSameTarget(compassDestination(), w)) compassDestination() = Waypoint{};
                w = Waypoint{};
                gridNoteFlags(&w);
                // The record is now empty, and nothing further down may use its icon.
                return 1;
            }
        }
        if (v.showNames) printLabel(label, lx, ly, depth + 5);

        // The own marker and then team and league members are raised above other icons, so they
        // stay visible where icons overlap.
        if (w.kind == kWaypointPicked) {
            centredSprite(uiArt("map_enticon_you_a"), cx, cy, depth + 9, 1, kWaypointWhite, w.angle);
            depth += 4;
        } else if (w.kind == kWaypointTeamMember || w.kind == kMapIconMarked || w.kind == kWaypointLeagueMember) {
            depth += 3;
        }

        // Clicking the player's own marker does nothing.
        const bool ownMarker = w.kind == kWaypointPicked && me && w.id == me->dbId;
        if (!ownMarker && mouseDownHit(&hit, kMouseButtonLeft)) {
            uiMouseCaptured = 1;
            if (w.kind == kWaypointKeydoor) {
                int doors = 0;
                Waypoint* const* keydoors = keydoorWaypoints(&doors);
                for (int d = 0; d < doors; ++d) {
                    Waypoint* k = keydoors[d];
                    // Toggles the clicked door and switches the others off, so doors with at most
                    // one id are active.
                    k->active = k->id == w.id ? !k->active : 0;
                    if (k->active) k->flags |= kWaypointFlagConfirmed;
                    else k->flags &= ~kWaypointFlagConfirmed;
                    // The list being drawn may hold a separate copy of the door, so its state is
                    // updated for this frame too.
                    if (k->id == w.id) w.active = k->active;
                }
            } else if (sameDestination(w, compassDestination())) {
                compassDestination() = Waypoint{};
            } else {
                compassSetDestination(&compassDestination(), w);
            }
            // A click on a team or league member also targets that character; any other icon
            // clears the target.
            if (w.kind == kWaypointTeamMember || w.kind == kWaypointLeagueMember) targetSetEntity(entFromDbId(int(w.id)));
            else targetClear();
        }
        if (w.kind == kWaypointKeydoor && w.active) automapDrawSelectRing(cx, cy, depth + 5, false);
        if (w.kind == kWaypointTask || w.kind == kWaypointMission || w.kind == kWaypointKeydoor)
            if (const WaypointHooks& h = waypointHooks(); VTR_HOOK_INSTALLED(h, recolourOverlay)) h.recolourOverlay(&w);

        const float angle = w.angle == kUprightAngle ? 0 : w.angle;
        if (w.kind == kMapIconMarked) {
            // Smaller, and moved in by an eighth of its size so that it stays centred.
            display_sprite_ex(w.icon, nullptr, ix + iw / 8, iy + ih / 8, depth + 4, 0.75f, 0.75f, w.iconColor, w.iconColor,
                              w.iconColor, w.iconColor, 0, 0, 1, 1, angle, 0, clipperGetCurrent(), 1, 0, 0);
        } else {
            display_sprite_ex(w.icon, nullptr, ix, iy, depth + 4, 1, 1, w.iconColor, w.iconColor, w.iconColor,
                              w.iconColor, 0, 0, 1, 1, angle, 0, clipperGetCurrent(), 1, 0, 0);
        }
        // The overlay either pulses or is drawn steadily with the icon's angle; an overlay colour
        // of 0 stands for white.
        if (w.iconOverlay) {
            if (w.flags & kWaypointFlagOverlayPlace) automapDrawPulse(w.iconOverlay, cx, cy, depth + 3);
            else centredSprite(w.iconOverlay, cx, cy, depth + 3, 1, w.overlayColor ? w.overlayColor : kWaypointWhite,
                               angle);
        }
    }
    return 0;
}

// Returns true when the thumbtack was placed. With mapsetpos on, the click moves the player
// through a setpos command instead, and the thumbtack is left alone.
bool automapPlaceThumbtack(float mapW, float mapH, float clickX, float clickY) {
    const AutomapView& v = automapView();
    float x = 0, z = 0;
    // The click is made relative to the map's corner, which may lie outside the window when the
    // map is zoomed in.
    automapScreenToWorld(v, mapW, mapH, clickX - float(v.offsetX), clickY - float(v.offsetY), &x, &z);
    if (g_gameVars.mapsetpos) {
        Vec3 start = {x, 1000, z}, end = {x, -1000, z};
        bool hit = false;
        PickResult pick{};
        // The ground is looked for along a vertical line from 1000 down to -1000. On a hit the
        // position comes from the end point, raised by 10; without one the height is 500.
        cursorPickAlongLine(start, end, &hit, &pick, nullptr);
        if (hit) cmdParsef("setpos %f %f %f", double(end[0]), double(end[1] + 10), double(end[2]));
        else cmdParsef("setpos %f %f %f", double(x), 500.0, double(z));
        return false;
    }
    Waypoint& tack = automapThumbtack();
    tack = Waypoint{};
    tack.kind = kMapIconThumbtack;
    float fx = 0, fz = 0;
    identityMat4(tack.location);
    setVec3(tack.location[3], x, 0, z);
    if (automapNormalise(v, tack.location[3], &fx, &fz)) {
        // All three places start equal, so the new thumbtack appears exactly where it was clicked
        // and is pushed aside later.
        tack.mapPlacement[0] = tack.mapPlacement[2] = tack.mapPlacement[4] = fx;
        tack.mapPlacement[1] = tack.mapPlacement[3] = tack.mapPlacement[5] = fz;
    }
    tack.icon = uiArt("map_enticon_pushpin");
    tack.iconColor = kWaypointWhite;
    std::snprintf(tack.mapName, sizeof tack.mapName, "%s", worldMapState().mapFile);
    // The right click that removes a thumbtack recognises it by this name.
    std::snprintf(tack.name, sizeof tack.name, "%s", "ThumbtackString");
    return true;
}

// ---- The city view

void automapDrawCity(float x, float y, float z, float imageScale, bool names, int city) {
    MapWindowState& s = mw();
    s.cityPhase += 0.2f * TIMESTEP;
    int count = 0;
    ZoneMapDef* const* defs = zoneMapDefs(&count);
    const char* path = worldMapState().mapFile;
    // With the fog off or while spawns are tested, each listed zone is shown as if it were the
    // current one.
    const bool everyZone = g_gameVars.noMapFog || automapTestingSpawns();
    float mx = 0, my = 0;
    mouseRef(&mx, &my);
    for (int i = count - 1; i >= 0; --i) {
        const ZoneMapDef* d = defs[i];
        if (d->hide || d->duda != city || !d->name) continue;
        const bool current = everyZone || strstri(path, d->name) != nullptr;
        AtlasTex* icon = d->icon ? uiArt(d->icon) : nullptr;
        const float ix = x + imageScale * d->location[0], iy = y + imageScale * d->location[1];
        if (current && icon) {
            // The current zone's picture pulses between alpha 64 and 192.
            const float alpha = std::sin(s.cityPhase) * 64 + 128;
            display_sprite_ex(icon, nullptr, ix, iy, z, imageScale, imageScale, withAlpha(alpha), withAlpha(alpha),
                              withAlpha(alpha), withAlpha(alpha), 0, 0, 1, 1, 0, 0, clipperGetCurrent(), 1, 0, 0);
        }
        // A zone without a picture has no area, so its name practically shows only when names are
        // switched on.
        const float iw = icon ? float(icon->width) * imageScale : 0, ih = icon ? float(icon->height) * imageScale : 0;
        const bool over = mx >= ix && mx <= ix + iw && my >= iy && my <= iy + ih;
        if (!names && !over) continue;
        const char* translated = localizedFindMessage(d->name);
        const std::string label = translated ? translated : d->name;
        const uint32_t colour = current ? 0x00ff00ffu : 0xffffffffu;
        const float tx = x + imageScale * d->textLocation[0], ty = y + imageScale * d->textLocation[1];
        // Split at the first blank alone: "North Gate Hill" prints "North" and, 15 scaled pixels
        // lower, "Gate Hill".
        const size_t blank = label.find(' ');
        if (blank != std::string::npos) {
            uiTextPrint(kUiFontDefault, tx, ty, z + 1, 1, 1, kUiPrintCentreX, colour, colour,
                        label.substr(0, blank).c_str());
            uiTextPrint(kUiFontDefault, tx, ty + 15 * imageScale, z + 1, 1, 1, kUiPrintCentreX, colour, colour,
                        label.substr(blank + 1).c_str());
        } else {
            uiTextPrint(kUiFontDefault, tx, ty, z + 1, 1, 1, kUiPrintCentre, colour, colour, label.c_str());
        }
    }
}

// ---- The legend


ComboBox* automapLegend() { return &mw().legend; }

void automapBuildLegend() {
    MapWindowState& s = mw();
    s.legendWidth = 250;
    comboboxInitTitle(&s.legend, "Options...", -230, 25, 10, 250, 250, 371, kWdwMap, 1, 0);
    for (const MapLegendRow& row : kLegend)
        comboboxAddElement(&s.legend, optionGetBit(row.kind) ? 1 : 0, uiArt(row.icon), row.key, nullptr, row.kind,
                           0xffffffffu, 0);
    // The rows of icons that may not be on this map show once such an icon is drawn.
    for (int kind : kOnDemandKinds) comboboxSetElementVisible(&s.legend, kind, 0);
    // The on-demand rows have just been hidden, and empty masks match that. The next frame that
    // meets such a kind then differs and shows its row.
    s.masks[0] = s.masks[1] = s.lastMasks[0] = s.lastMasks[1] = 0;
    s.developerNames.clear();
    // Emptied before the access check, so a rebuild for a character without access leaves no
    // developer list behind. Its type is then what automapLegendUpdate tests.
    s.developer = ComboBox{};
    if (accessLevel() < kDeveloperAccess) return;
    // This entry leads back to the ordinary map.
    s.developerNames.push_back("None");
    const MapRenderHooks& h = mapRenderHooks();
    const char* const* names = nullptr;
    const int n = VTR_CALL_HOOK(h, missionMapNames, &names);
    for (int i = 0; i < n && names; ++i)
        if (names[i]) s.developerNames.push_back(names[i]);
    comboboxInit(&s.developer, -80, 25, 10, s.legendWidth, 20, 371, &s.developerNames, kWdwMap);
}

float automapLegendWidth(const ComboBox* combo) {
    float widest = 0;
    if (!combo) return 0;
    // Hidden rows don't count, so the legend is only as wide as its visible translated texts.
    for (const auto& e : combo->elements)
        if (!(e->flags & kComboHidden)) widest = std::max(widest, uiTextWidth(kUiFontDefault, 1, localizedPrintf(e->text.c_str())));
    return widest;
}

void automapLegendUpdate() {
    MapWindowState& s = mw();
    comboboxDisplay(&s.legend);
    if (s.legend.changed) {
        // One change writes every row's bit back and is followed by a single send.
        for (const MapLegendRow& row : kLegend) optionSetBit(row.kind, comboboxIsSelected(&s.legend, row.kind));
        uiNet_sendOptions(false);
    }
    if (s.developer.type == 0) return;
    // No name means that nothing was picked this frame, and the earlier choice stands.
    if (const char* picked = comboboxDisplay(&s.developer)) {
        const MapRenderHooks& h = mapRenderHooks();
        s.developerMap = std::strcmp(picked, "None") != 0 && VTR_HOOK_INSTALLED(h, missionMapFind) ? h.missionMapFind(picked) : nullptr;
    }
}

// ---- The content

void automapDrawContent(float x, float y, float z, float w, float h, float sc) {
    MapWindowState& s = mw();
    AutomapView& v = automapView();
    v.showNames = comboboxIsSelected(&s.legend, kMapIconNames) ? 1 : 0;
    // Rebuilt each frame before a view is chosen, as automapDrawMap takes the player's marker for
    // recentring from this list.
    automapBuildDynamicIcons();
    const Entity* me = entOwnPlayer();
    const char* texture = nullptr;
    auto unavailable = [&] {
        s.viewDrawn = -1;
        automapDrawUnavailable(x, y, z, w, h, sc);
    };
    switch (automapViewKind()) {
        case kMapKindSections:
            if (me && automapEnterSection(me->mat[3], false, &texture)) automapDrawMap(kMapKindSections, x, y, z, w, h, sc);
            else unavailable();
            break;
        case kViewKindCity:
            // The zone definitions are loaded the first time the city view is opened, and the
            // static icons are then built again.
            if (!s.cityLoaded) {
                s.cityLoaded = true;
                automap_loadMapDefs();
                automapRebuildStaticIcons();
            }
            automapDrawMap(kViewKindCity, x, y, z, w, h, sc);
            break;
        case kViewKindZone: {
            const bool inside = me && automapEnterSection(me->mat[3], true, &texture);
            if (inside) {
                // A zoom of 0 asks automapDrawMap to start from the fitting zoom. It is requested
                // on entering a section and when the section's size changes.
                if (!s.inSection || v.worldWidth != s.sectionW || v.worldDepth != s.sectionD) v.zoom = 0;
                s.inSection = true;
                s.sectionW = v.worldWidth;
                s.sectionD = v.worldDepth;
                automapDrawMap(kMapKindSections, x, y, z, w, h, sc);
            } else {
                if (s.inSection) {
                    // v refers to the shared view, so this puts the zone's bounds back in place of
                    // the section's. The zoom is refitted, as the saved one is discarded.
                    v = automapSavedZoneView();
                    v.zoom = 0;
                }
                s.inSection = false;
                automapDrawMap(kViewKindZone, x, y, z, w, h, sc);
            }
            break;
        }
        case kMapKindMission: automapDrawMap(kMapKindMission, x, y, z, w, h, sc); break;
        case kMapKindSectionTextures:
            if (me && automapEnterSection(me->mat[3], true, &texture)) {
                s.sectionTexture = texture;
                // A section with a picture is drawn like a mission map, using that picture's name;
                // one without is drawn as sections.
                automapDrawMap(texture ? kMapKindMission : kMapKindSections, x, y, z, w, h, sc);
            } else {
                unavailable();
            }
            break;
        case kMapKindBase: automapDrawMap(kMapKindBase, x, y, z, w, h, sc); break;
        default: unavailable(); break;
    }
    s.sectionTexture = nullptr;
}

// Settles the zoom and offset first, in a fixed order: window movement, recentring, slider,
// dragging, resizing, and the limits last. Only then does it draw the picture, icons and fog,
// because all of them use the final offset. It also handles right clicks on the map.
void automapDrawMap(int vk, float x, float y, float z, float w, float h, float sc) {
    MapWindowState& s = mw();
    AutomapView& v = automapView();
    s.viewDrawn = vk;
    Entity* me = entOwnPlayer();
    const int city = entGetUISkin(me);
    // Static icons belong to one map file. The check stands before the open test, so they are kept
    // current even when nothing is drawn.
    if (std::strcmp(worldMapState().mapFile, automapIconsBuiltFor()) != 0) automapRebuildStaticIcons();
    const bool open = windowGetMode(kWdwMap) == kWdwOpen;
    if (!open) return;
    if (AtlasTex* compass = uiArt("map_compass"))
        display_sprite_ex(compass, nullptr, x + w - float(compass->width) * sc, y, z + 5, sc, sc, kWaypointWhite,
                          kWaypointWhite, kWaypointWhite, kWaypointWhite, 0, 0, 1, 1, 0, 0, clipperGetCurrent(), 1, 0, 0);
    if (s.developerMap) {
        missionMapDrawSelected(s.developerMap, x + kMapInnerMargin, y + kMapInnerMargin, z + 1, sc,
                               w - 2 * kMapInnerMargin, h - 2 * kMapInnerMargin);
        return;
    }
    // A map with no extent on an axis has nothing to place icons on.
    if (!(v.boundsMax[0] != v.boundsMin[0]) || !(v.boundsMax[2] != v.boundsMin[2])) {
        automapDrawUnavailable(x, y, z, w, h, sc);
        return;
    }
    AtlasTex* image = nullptr;
    std::string imageName;
    if (vk == kViewKindCity) {
        imageName = city == 2 ? "dizavozir_citymap" : city == 1 ? "skarrow_citymap" : "vestral_citymap";
    } else if (vk == kViewKindZone || vk == kMapKindMission) {
        // Sections and bases get no image name; their size comes from the view's world dimensions
        // below.
        imageName = s.sectionTexture ? s.sectionTexture : mapImageName();
    }
    if (!imageName.empty()) {
        image = uiArt(imageName.c_str());
        if (!textured(image)) {
            automapDrawUnavailable(x, y, z, w, h, sc);
            return;
        }
    }
    const float iw = w - 2 * kMapInnerMargin, ih = h - 2 * kMapInnerMargin;
    const float base = std::max(iw, ih) / kBaseDivisor;
    const float contentW = image ? float(image->width) * base : float(v.worldWidth);
    const float contentH = image ? float(image->height) * base : float(v.worldDepth);
    const float fit = automapFitZoom(iw, ih, contentW, contentH);
    if (v.zoom == 0) v.zoom = fit;
    // The offset follows the window. In the first frame there is no earlier position, and the
    // difference would be meaningless.
    if (s.havePrev) {
        v.offsetX += int(x - s.prevX);
        v.offsetY += int(y - s.prevY);
    }
    float mapW = v.zoom * contentW, mapH = v.zoom * contentH;
    int dynamicCount = 0;
    Waypoint* dynamic = automapDynamicIcons(&dynamicCount);
    // Recentring is possible only while the list starts with the player's marker.
    if (dynamicCount > 0 && dynamic[0].kind == kWaypointPicked)
        automapRecentre(&v, x, y, w, h, mapW, mapH, dynamic[0].location[3], dynamic[0].mapPlacement[0],
                        dynamic[0].mapPlacement[1], vk);

    // The zoom: the slider's position between the fit and 2; the map point under the window's
    // centre stays there when it changes.
    const float cx = x + w / 2, cy = y + h / 2;
    auto setZoom = [&](float zoom) {
        // The centre's place on the map as a fraction, taken before the size changes. With the
        // centre at 200, an offset of -200 and a width of 800 it is 0.5; at twice the zoom the new
        // offset is 200 - 800 = -600.
        const float fx = mapW > 0 ? (cx - float(v.offsetX)) / mapW : 0.5f;
        const float fy = mapH > 0 ? (cy - float(v.offsetY)) / mapH : 0.5f;
        v.zoom = zoom;
        mapW = v.zoom * contentW;
        mapH = v.zoom * contentH;
        v.offsetX = int(cx - fx * mapW);
        v.offsetY = int(cy - fy * mapH);
    };
    // The fit depends on the window's size, so a zoom kept from before can lie outside the
    // slider's range.
    const float position = std::clamp(automapZoomToSlider(v.zoom, fit), -1.0f, 1.0f);
    float picked = 0;
    if (sc > 0.15f) picked = mapZoomSlider(x + w - 1, y + h / 2, z + 4, h / 2, position, windowGetColor(kWdwMap));
    const float wanted = automapSliderToZoom(picked, fit);
    if (wanted != v.zoom) setZoom(std::clamp(wanted, fit, kMapZoomMax));

    // Dragging the map by hand.
    float mx = 0, my = 0;
    mouseRef(&mx, &my);
    const CBox inner{x + kMapInnerMargin, y + kMapInnerMargin, x + w - kMapInnerMargin, y + h - kMapInnerMargin};
    if (!s.dragging) {
        if (mouseCollision(&inner)) cursorSet(nullptr, kCursorHandOpen, 0, 2, 2);
        if (mouseDownHit(&inner, kMouseButtonLeft)) {
            s.dragging = true;
            s.grabX = mx - float(v.offsetX);
            s.grabY = my - float(v.offsetY);
        }
    }
    if (s.dragging) {
        // Turning the camera with the mouse also ends the drag, even with the button held.
        if (!mouseIsDown(kMouseButtonLeft) || g_gameVars.mouseLook) {
            s.dragging = false;
        } else {
            cursorSet(nullptr, kCursorHandClosed, 0, 2, 2);
            v.offsetX = int(mx - s.grabX);
            v.offsetY = int(my - s.grabY);
        }
    }
    // While the window is resized the zoom keeps its place between the limits and the map point
    // under the centre stays there.
    const WindowState* ws = windowState(kWdwMap);
    if (ws && ws->resizeEdge && !s.resizing) {
        s.resizing = true;
        s.resizePosition = kMapZoomMax - fit != 0 ? (v.zoom - fit) / (kMapZoomMax - fit) : 0;
        s.resizePoint[0] = mapW > 0 ? (cx - float(v.offsetX)) / mapW : 0.5f;
        s.resizePoint[1] = mapH > 0 ? (cy - float(v.offsetY)) / mapH : 0.5f;
    }
    if (s.resizing) {
        if (!mouseIsDown(kMouseButtonLeft) || g_gameVars.mouseLook) {
            s.resizing = false;
        } else {
            // The fit is computed anew from the window's present size, so the same stored fraction
            // yields a new zoom that suits it.
            v.zoom = fit + s.resizePosition * (kMapZoomMax - fit);
            mapW = v.zoom * contentW;
            mapH = v.zoom * contentH;
            v.offsetX = int(cx - s.resizePoint[0] * mapW);
            v.offsetY = int(cy - s.resizePoint[1] * mapH);
        }
    }
    // Last of the changes to the offset, so neither dragging nor zooming can leave a gap beside a
    // map that fills the frame.
    automapKeepInView(&v, x, y, w, h, mapW, mapH);

    // The zone's name at the bottom of zone and city views on shared maps.
    const WorldMapState& world = worldMapState();
    if ((vk == kViewKindCity || vk == kViewKindZone) && !automapOnMissionMap() && !strstri(world.mapPath, "outdoor")) {
        char key[300];
        // The second and later instances have names of their own, such as the path followed by
        // "_2". A key without a translation is printed as it is.
        if (world.mapInstance >= 2) std::snprintf(key, sizeof key, "%s_%d", world.mapPath, world.mapInstance);
        else std::snprintf(key, sizeof key, "%s", world.mapPath);
        const char* text = localizedFindMessage(key);
        uiTextPrint(kUiFontDefault, x + 10 * sc, y + h - 7 * sc, z + 7 * sc, sc, sc, 0, kWaypointWhite, kWaypointWhite,
                    text ? text : key);
    }

    UIBox clip{x + kMapInnerMargin, y + kMapInnerMargin, iw, ih};
    // No path returns between this and clipperPop; a new early return here would leave the clip in
    // force for later drawing.
    clipperPush(&clip);
    if (image)
        display_sprite_ex(image, nullptr, float(v.offsetX), float(v.offsetY), z + 1, v.zoom * base, v.zoom * base,
                          kWaypointWhite, kWaypointWhite, kWaypointWhite, kWaypointWhite, 0, 0, 1, 1, 0, 0,
                          clipperGetCurrent(), 1, 0, 0);
    // Filled again by the icon passes. The city view draws no such icons, so the on-demand rows
    // are hidden there.
    s.masks[0] = s.masks[1] = 0;
    s.ringSlot = 0;
    if (vk == kViewKindCity) {
        automapDrawCity(float(v.offsetX), float(v.offsetY), z + 1, v.zoom * base, v.showNames != 0, automapCityOfMap(me));
    } else {
        int staticCount = 0;
        Waypoint* statics = automapStaticIcons(&staticCount);
        // Must precede automapSpreadBegin, which sorts the icons into cells by these positions.
        automapComputePlacement(staticCount, statics, false);
        automapSpreadBegin(mapW, mapH);
        automapDrawIcons(statics, staticCount, mapW, mapH, sc, z + 1);
        automapDrawIcons(dynamic, dynamicCount, mapW, mapH, sc, z + 1);
        const int removed = automapDrawIcons(&automapThumbtack(), 1, mapW, mapH, sc, z + 1);
        // Comes before the right click below, which may replace the thumbtack's record while it
        // would still be linked in the grid.
        automapSpreadEnd();
        int clickX = 0, clickY = 0;
        if (!removed && mouseClickHit(&inner, kMouseButtonRight) && mouseRightClickPos(&clickX, &clickY)) {
            // If the compass pointed at the old thumbtack, it lets go before the record is
            // overwritten; a newly placed one then becomes the destination.
            if (waypointSameTarget(compassDestination(), automapThumbtack())) compassDestination() = Waypoint{};
            if (automapPlaceThumbtack(mapW, mapH, float(clickX), float(clickY)))
                compassSetDestination(&compassDestination(), automapThumbtack());
        }
        if (vk == kMapKindSections) {
            automapDrawSections(z + 1);
            if (automapTestingSpawns()) automapDrawSpawnMarkers(v.spawnDisplay, false, z + 1);
            automapFogDraw(base, nullptr, z + 1, false);
        } else if (vk == kMapKindBase) {
            if (worldMapState().multiBase) raidMapDraw(z + 1);
            else baseMapDraw(z + 1);
        } else {
            automapFogDraw(base, imageName.c_str(), z + 1, v.mapKind == kMapKindSectionTextures);
        }
    }
    clipperPop();

    // The legend is touched and measured again only when the set of kinds changed; the 60 leaves
    // room beside the text.
    if (s.masks[0] != s.lastMasks[0] || s.masks[1] != s.lastMasks[1]) {
        for (int kind : kOnDemandKinds)
            comboboxSetElementVisible(&s.legend, kind, (s.masks[kind / 32] >> (kind & 31)) & 1);
        s.legendWidth = automapLegendWidth(&s.legend) + 60;
        s.lastMasks[0] = s.masks[0];
        s.lastMasks[1] = s.masks[1];
    }
}

// ---- The window

namespace {

void selectTab(void* data) {
    MapWindowState& s = mw();
    // Without data the zone view is chosen.
    s.tabData = data ? *static_cast<int*>(data) : 1;
    automapSetViewKind(s.tabData);
}

void drawSpawnKey(float x, float y, float z, float sc) {
    const char* text = localizedPrintf("MMShowSpawnKey");
    // The y passed in is the box's bottom edge; the frame starts one text height above it.
    const float tw = uiTextWidth(kUiFontDefault, sc, text) + 8 * sc, th = uiTextHeight(kUiFontDefault, sc) + 6 * sc;
    drawFramePlain(0x000000ddu, 0xffffffffu, 2, 4, x, y - th, z, tw, th, sc);
    uiTextPrint(kUiFontDefault, x + 4 * sc, y - 3 * sc, z + 1, sc, sc, 0, kWaypointWhite, kWaypointWhite, text);
}

}  // namespace

int mapWindow() {
    MapWindowState& s = mw();
    float x = 0, y = 0, z = 0, w = 0, h = 0, sc = 1;
    uint32_t colour = 0, back = 0;
    if (!windowGetDims(kWdwMap, &x, &y, &z, &w, &h, &sc, &colour, &back)) return 0;
    // Created on the first frame that is drawn outside this link state. Until then the window
    // works without tabs, which is why the later uses test the pointer.
    if (!s.tabs && commLinkState() != kLinkStateSceneRequested) {
        s.tabs = uiTabControlCreate(nullptr, 0, &selectTab, nullptr, nullptr, nullptr, 0);
        uiTabControlAdd(s.tabs, "CityString", &g_tabCity);
        uiTabControlAdd(s.tabs, "ZoneString", &g_tabZone);
        uiTabControlSelectByData(s.tabs, &g_tabZone);
        s.tabData = 1;
    }
    if (automapTakeSetupFlag()) {
        automapBuildLegend();
        // The second tab keeps its data, and with it its view kind; only its caption follows the
        // kind of map.
        if (s.tabs) uiTabControlRename(&g_tabZone, s.tabs, automapOnMissionMap() ? "MissionString" : "ZoneString");
        automapSetViewKind(s.tabData);
        automapResetSeps();
    }
    drawFrame(10, 3, x, y, z, w, h, sc, colour, back, kFrameModeNormal);
    automapDrawContent(x, y, z, w, h, sc);
    const bool open = windowGetMode(kWdwMap) == kWdwOpen;
    if (open && s.tabs) drawTabControl(s.tabs, x + 20 * sc, y, z, w - 40 * sc, 15, sc, colour, colour, 0);
    // The combo boxes are placed in unscaled units: a window 600 wide at scale 2 counts as 300.
    const float sx = sc > 0 ? w / sc : w, sy = sc > 0 ? h / sc : h;
    comboboxSetPosition(&s.legend, sx - s.legendWidth, sy - 25, 10);
    if (s.developer.type) comboboxSetPosition(&s.developer, sx - s.legendWidth, 0, 10);
    automapLegendUpdate();
    if (automapTestingSpawns()) drawSpawnKey(x + sc * 20, y + h - sc * 20, z, sc);
    // Reset after the content is drawn, so the next frame's first icon under the mouse can claim
    // the hover.
    s.hovered = false;
    s.prevX = x;
    s.prevY = y;
    s.havePrev = true;
    return 0;
}

int automapViewDrawn() { return mw().viewDrawn; }
bool automapDragging() { return mw().dragging; }

void mapWindowSetHooks(const MapWindowHooks& hooks) { g_hooks = hooks; }
const MapWindowHooks& mapWindowHooks() { return g_hooks; }

void mapWindowInstall() {
    windowSetDrawFunction(kWdwMap, &mapWindow);
    g_gameVars.mapsep = 2;  // the spread mode's start; "mapsep" sets it
    // The current hooks are read, changed in one place and set again, so those installed by others
    // stay.
    WidgetOwnerHooks owner = widgetOwnerHooks();
    owner.mapOptionsCombo = [] { return automapLegend(); };
    widgetSetOwnerHooks(owner);
}

void mapWindowResetForTests() {
    automapSpreadEnd();
    MapWindowState& s = mw();
    // The state holds a bare pointer to the tab control, so it is destroyed before the state is
    // replaced.
    if (s.tabs) uiTabControlDestroy(s.tabs);
    s.tabs = nullptr;
    s = MapWindowState{};
    g_gameVars.mapsep = 2;
}
