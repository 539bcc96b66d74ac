// Mission-map generator map making and writing: one seeded map for a rule, its floors'
// extents, and the map file with the pieces, doors, extents markers, mission labels and the
// ambient sound.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "devtools/editstate.h"
#include "devtools/mapgen.h"
#include "devtools/mapgenimpl.h"
#include "file/fileops.h"
#include "system/rand.h"

namespace {

constexpr float kExtentsMargin = 25;
constexpr int kExtentsFloorsNamed = 5;
constexpr const char* kExtentsNames[kExtentsFloorsNamed] = {"Extents_Marker.txt", "extents_marker_01", "extents_marker_02",
                                                            "extents_marker_03", "extents_marker_04"};

bool isElevator(const MapGenPlacedPiece* p) { return mapGenIsElevator(p); }
MapGenPlacedPiece* parentOf(const MapGenPlacedPiece* p) { return mapGenParentOf(p); }

// box holds min x, min z, max x, max z, in that order.
void extendBox(const MapGenPlacedPiece* p, float box[4]) {
    for (const MapGenPoint& w : mapGenWorldFootprint(p)) {
        box[0] = std::fmin(box[0], w.x);
        box[1] = std::fmin(box[1], w.z);
        box[2] = std::fmax(box[2], w.x);
        box[3] = std::fmax(box[3], w.z);
    }
}

// The box starts inside out, so the first point added sets all four sides.
void emptyBox(float box[4]) {
    box[0] = box[1] = 1e9f;
    box[2] = box[3] = -1e9f;
}

// Widens one box with all the pieces of a floor. The box belongs to the piece that starts the
// floor, and the recursion hands it down.
void walkExtents(MapGenPlacedPiece* p, int floor, float box[4]) {
    extendBox(p, box);
    for (int i = 0; i < p->piece->portals; ++i) {
        MapGenPlacedPiece* child = p->neighbours[i];
        if (i == p->parentPortal || !child) continue;
        // The second elevator of a pair starts the next floor: it gets its own box, and everything
        // below it goes there instead of into the lower floor's.
        if (isElevator(p) && isElevator(child)) {
            child->extentsFloor = floor + 1;
            emptyBox(child->extents);
            walkExtents(child, floor + 1, child->extents);
        } else {
            // Zero marks a piece that starts no floor, so the writer puts no extents markers
            // beside it.
            child->extentsFloor = 0;
            walkExtents(child, floor, box);
        }
    }
}

// The pieces in writing order: the root, then each piece's children by ascending subtree area
// (the lower portal first among equals).
std::vector<MapGenPlacedPiece*> writingOrder(MapGenPlacedPiece* root) {
    std::vector<MapGenPlacedPiece*> list{root};
    // The list grows while it is walked, which makes the order breadth first. The index stays good
    // when insert moves the storage; an iterator would not.
    for (size_t i = 0; i < list.size(); ++i) {
        MapGenPlacedPiece* p = list[i];
        std::vector<MapGenPlacedPiece*> children;
        for (int k = 0; k < p->piece->portals; ++k)
            if (k != p->parentPortal && p->neighbours[k]) children.push_back(p->neighbours[k]);
        for (size_t a = 1; a < children.size(); ++a)   // stable: equals keep portal order
            for (size_t b = a; b > 0 && children[b]->subtreeArea < children[b - 1]->subtreeArea; --b)
                std::swap(children[b], children[b - 1]);
        list.insert(list.end(), children.begin(), children.end());
    }
    return list;
}

class MapText {
public:
    // One call writes at most 1023 characters; vsnprintf cuts the rest.
    void put(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char line[1024];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        text += line;
    }
    void group(const MapGenPlacedPiece* p) {
        Vec3 pyr;
        getMat3AnglesAlt(p->mat, pyr);
        put("\tGroup %s\n", p->piece->path);
        put("\t\tpos %f %f %f\n", double(p->mat[3][0]), double(p->mat[3][1]), double(p->mat[3][2]));
        put("\t\trot %f %f %f\n", double(pyr[0]), double(pyr[1]), double(pyr[2]));
        put("\tEnd\n");
    }
    void label(const char* name, const Vec3 spot) {
        put("\tGroup Omni/MissionLabels/%s\n", name);
        put("\t\tpos %f %f %f\n\tEnd\n", double(spot[0]), double(spot[1]), double(spot[2]));
    }
    std::string text;
};

// Objectives and encounters both use the encounter spot, brought from piece space into the map.
void spotOf(const MapGenPlacedPiece* p, Vec3 out) { mulVecMat4(p->mat, p->piece->encounterPos, out); }

// A score's whole part, as a cast to int would give it for the values real pieces have; an
// area read from the cache that is out of range (or negative, under the root) counts 0 or the
// largest int instead of being undefined.
int wholeScore(double v) {
    // The negated test also catches NaN, which gives 0. A value such as -3.7 becomes -3.
    if (!(v > 0)) return v < 0 && v > -2147483647.0 ? int(v) : 0;
    return v < 2147483647.0 ? int(v) : 2147483647;
}

// Never below 1, because the scores divide by it.
int portalsOf(const MapGenPlacedPiece* p) { return p->piece->portals > 0 ? p->piece->portals : 1; }

// The chosen piece's ancestors lose some of their claim, the more the nearer: each positive
// score is divided by g, which starts at the chosen piece's depth and falls with the branching.
void spreadFrom(const MapGenPlacedPiece* chosen, int MapGenPlacedPiece::*score) {
    // With a chosen depth of 4 and a parent of 2 portals, the parent's score is divided by 4, g
    // becomes 3, and the next ancestor's is divided by 3. A parent of 3 portals takes 2 off g
    // instead. The loop ends before g could divide as 0. Scores of -1 mark chosen pieces and stay
    // as they are.
    int g = chosen->depth;
    for (MapGenPlacedPiece* a = parentOf(chosen); a && g > 0; a = parentOf(a)) {
        if (a->*score > 0) a->*score /= g;
        g += 1 - a->piece->portals;
    }
}

// Among equal scores the first in the list wins, so the writing order matters. Returns null when
// no score is positive.
MapGenPlacedPiece* highest(const std::vector<MapGenPlacedPiece*>& list, int MapGenPlacedPiece::*score) {
    MapGenPlacedPiece* best = nullptr;
    for (MapGenPlacedPiece* p : list)
        if (p->*score > 0 && (!best || p->*score > best->*score)) best = p;
    return best;
}

}  // namespace

// Has to run before mapGenMapText, which reads extentsFloor and the boxes to place the markers.
void mapGenComputeExtents() {
    MapGenPlacedPiece* root = mapGenState().root;
    if (!root) return;
    root->extentsFloor = 1;
    emptyBox(root->extents);
    walkExtents(root, 1, root->extents);
}

// The number tells the maps of one rule apart; mapGenMakeMap passes the seed. Seed 7 of a rule
// named x gives _R_x_7.txt in the working directory, or Valid_R_x_7.txt when lastValidation is
// set.
std::string mapGenMapPath(const MapGenRule* rule, int number) {
    const MapGenState& s = mapGenState();
    char name[kMapGenNameSize + 64];
    std::snprintf(name, sizeof name, s.lastValidation ? "Valid_R_%s_%d.txt" : "_R_%s_%d.txt", rule ? rule->name : "",
                  number);
    return s.workingDir + "/" + name;
}

// Builds the text and also uses the placed pieces' score fields as scratch space, setting them
// afresh on each call. A positive score is a candidate, 0 can't be chosen and -1 is chosen.
// Returns an empty string without a rule or a tree.
std::string mapGenMapText(const MapGenRule* rule) {
    const MapGenState& s = mapGenState();
    MapText out;
    if (!rule || !s.root) return {};
    out.put("Version 2\n");
    const char* scene = s.villains && rule->scenefileVillains[0] ? rule->scenefileVillains : rule->scenefile;
    if (scene[0]) out.put("Scenefile %s\n", scene);
    out.put("Def grp1\n");

    const std::vector<MapGenPlacedPiece*> list = writingOrder(s.root);
    for (MapGenPlacedPiece* p : list) {
        const MapGenPiece* piece = p->piece;
        out.group(p);
        const int portals = portalsOf(p);
        // Deeper pieces and those with fewer portals score higher. Depth 3 with 2 portals gives 3
        // * 12 / 2 = 18; with an area of 100 the objective score is the whole part of sqrt(18) *
        // 100, which is 424.
        const int share = p->depth * 12 / portals;
        p->objectiveScore =
            piece->hasObjectiveSpawn ? wholeScore(std::sqrt(double(share)) * double(wholeScore(piece->area))) : 0;
        // The 64-bit product keeps a large area from overflowing before the division. An area of
        // 100 at depth 3 with 2 portals gives 10 * 3 * 12 / 2 = 180.
        p->encounterScore = piece->hasEncounter
                                ? wholeScore(double(int64_t(wholeScore(std::sqrt(piece->area))) * p->depth * 12 / portals))
                                : 0;
        // Floors above the fifth have no marker name and get no markers.
        if (p->extentsFloor >= 1 && p->extentsFloor <= kExtentsFloorsNamed) {
            const char* name = kExtentsNames[p->extentsFloor - 1];
            out.put("\tGroup Omni/%s\n", name);
            // Two markers span the floor: this one at the low corner, turned half round, and the
            // next at the high corner. A box from 0 to 100 is marked at -25 and 125.
            out.put("\t\tpos %f 0 %f\n", double(p->extents[0] - kExtentsMargin), double(p->extents[1] - kExtentsMargin));
            out.put("\t\trot 0 3.1415926 0\n\tEnd\n");
            out.put("\tGroup Omni/%s\n", name);
            out.put("\t\tpos %f 0 %f\n\tEnd\n", double(p->extents[2] + kExtentsMargin), double(p->extents[3] + kExtentsMargin));
        }
        if (p->doorsFlag)
            for (int k = 0; k < piece->portals; ++k) {
                if (!p->doors[k]) continue;
                if (piece->type == kMapGenElevator && k == piece->portals - 1) continue;   // the shaft's end
                out.group(p->doors[k]);
            }
    }

    int chosen = 0;
    for (int round = 0; round < rule->objectives; ++round) {
        MapGenPlacedPiece* best = highest(list, &MapGenPlacedPiece::objectiveScore);
        if (!best) continue;
        best->objectiveScore = -1;
        // An objective also takes an encounter place, which is why the later encounter loop runs
        // for rooms less objectives.
        best->encounterScore = -1;
        // Counts the objectives really found, which may be fewer than the rule asks for, and so
        // gives the highest label number.
        ++chosen;
        spreadFrom(best, &MapGenPlacedPiece::objectiveScore);
    }
    // The main objective is the largest chosen piece (ends count twice) that has no chosen
    // piece below it.
    for (MapGenPlacedPiece* p : list) {
        if (p->objectiveScore != -1 || p == s.root) continue;
        // -2 means chosen, but with another chosen piece below. The walk goes all the way to the
        // root, past ancestors that were not chosen.
        for (MapGenPlacedPiece* a = parentOf(p); a; a = parentOf(a))
            if (a->objectiveScore == -1) a->objectiveScore = -2;
    }
    MapGenPlacedPiece* mainObjective = nullptr;
    double mainWeight = 0;
    for (MapGenPlacedPiece* p : list) {
        if (p->objectiveScore != -1) continue;
        const double weight = (p->piece->type == kMapGenEnd ? 2 : 1) * double(p->subtreeArea);
        // On equal weight the piece earlier in writing order stays.
        if (!mainObjective || weight > mainWeight) mainObjective = p, mainWeight = weight;
    }
    for (MapGenPlacedPiece* p : list)
        if (p->objectiveScore == -2) p->objectiveScore = -1;

    int number = chosen;
    for (MapGenPlacedPiece* p : list) {
        if (p->objectiveScore != -1) continue;
        Vec3 spot;
        spotOf(p, spot);
        if (p == mainObjective) {
            out.label("Mission_Objective_01", spot);
            out.label("Mission_End", spot);
        } else {
            char name[64];
            // Numbers count down from the total while 01 is kept for the main objective: of three,
            // the other two get 03 and then 02.
            std::snprintf(name, sizeof name, "Mission_Objective_0%d", number--);
            out.label(name, spot);
        }
    }

    for (int round = 0; round < rule->rooms - rule->objectives; ++round) {
        MapGenPlacedPiece* best = highest(list, &MapGenPlacedPiece::encounterScore);
        if (!best) continue;
        best->encounterScore = -1;
        // Lowering the ancestors' scores after each choice spreads the encounters over different
        // branches.
        spreadFrom(best, &MapGenPlacedPiece::encounterScore);
    }
    int k = 1;
    for (MapGenPlacedPiece* p : list) {
        if (p->encounterScore != -1) continue;
        // The first label also carries Mission_Start, so it waits for a room or an objective.
        // Chosen pieces of other types that come before it get no label.
        if (k == 1 && p->piece->type != kMapGenRoom && p->objectiveScore != -1) continue;
        Vec3 spot;
        spotOf(p, spot);
        char name[64];
        std::snprintf(name, sizeof name, "Mission_Room%s%d", k < 10 ? "_0" : "_", k);
        out.label(name, spot);
        if (k == 1) out.label("Mission_Start", spot);
        ++k;
    }

    // Closes grp1. The ambient sound is a definition of its own, so it needs its own Ref line at
    // the end.
    out.put("End\n");
    if (rule->ambientSound[0])
        out.put("Def grpsnd2\n\tGroup object_library/Omni/_sound\n\tEnd\n\tSound %s .4 1000000000 30\n\tFlags "
                "Ungroupable\nEnd\n\n",
                rule->ambientSound);
    out.put("Ref grp1\nEnd\n");
    if (rule->ambientSound[0]) out.put("Ref grpsnd2\nEnd");
    return out.text;
}

// Without a rule or a tree it returns false silently; the other failures print a line.
bool mapGenWriteMap(const MapGenRule* rule, int number) {
    MapGenState& s = mapGenState();
    if (!rule || !s.root) return false;
    if (s.workingDir.empty()) {
        mapGenPrintf("No working directory for generated maps.\n");
        return false;
    }
    const std::string path = mapGenMapPath(rule, number);
    const std::string text = mapGenMapText(rule);
    // Replaced whole, so the map server never loads half a map.
    if (!fileWriteReplacing(path.c_str(), text.data(), text.size())) {
        mapGenPrintf("Couldn't write %s\n", path.c_str());
        return false;
    }
    // The state changes only after the file has been written, so a failed write leaves the last
    // path and flags as they were.
    s.lastWrittenPath = path;
    EditState& e = editState();
    e.load = e.import = 0;
    s.mapWritten = true;
    return true;
}

// The returned tree is owned by the generator state. The next call frees it first, so no pointer
// into it may be kept across calls.
MapGenPlacedPiece* mapGenMakeMap(const char* ruleName) {
    MapGenState& s = mapGenState();
    mapGenFreeTree(s.root);
    s.root = nullptr;
    if (s.manualCheckPending) return nullptr;
    const int seed = randCrt();
    mapGenPrintf("Making a %s map with seed %d\n", ruleName ? ruleName : "", seed);
    // The drawn number becomes the new seed, so the printed value, also used in the file name, is
    // what the placement draws depend on.
    crtSrand(uint32_t(seed));
    s.lastSeed = seed;
    mapGenLoadRules();
    MapGenRule* rule = mapGenFindRule(ruleName);
    MapGenSet* set = rule ? mapGenFindSet(rule->mapset) : nullptr;
    if (!rule || !set) return nullptr;
    MapGenBudget budget;
    budget.remainingArea = rule->maxarea;
    budget.minimumArea = rule->minarea;
    // The clock starts once for all the attempts, so they share one time limit.
    s.startMs = mapGenNowMs();
    // Attempts go on with the same random stream; seeding again here would only repeat the failed
    // one.
    for (int i = 0; i < kMapGenMapAttempts && !s.root; ++i) s.root = mapGenPlacePiece(set, rule, budget, nullptr, -1);
    if (!s.root) {
        mapGenPrintf("No map generated!\n");
        return nullptr;
    }
    // An overlap is reported, but the map is still written and returned.
    if (!mapGenCheckOverlaps()) mapGenPrintf("Error!  Pieces overlap!\n");
    mapGenPrintf("Map has area of %f\n", double(s.root->subtreeArea));
    mapGenComputeExtents();
    mapGenWriteMap(rule, seed);
    return s.root;
}
