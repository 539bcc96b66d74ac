// Mission-map generator placement: grows a map as a tree of pieces, portal to portal, under a
// rule's limits, with overlap rejection, bounded retries, elevator pairs joining floors and
// doors in every other level. Every random draw is the seeded 0..32767 generator's, in a fixed
// order, so a seed gives one map.
#include <cmath>
#include <cstring>
#include <vector>

#include "core/tokenize.h"
#include "devtools/mapgen.h"
#include "devtools/mapgenimpl.h"
#include "system/rand.h"

namespace {

// The tree may also grow along portals that add nothing to the depth counter (branch 0): each
// level is a level of recursion, so the tree's own depth is held too.
constexpr int kTreeDepthMax = kMapGenMaxDepthCap * kMapGenPortalsMax;

int draw() { return randCrt(); }

bool isElevator(const MapGenPlacedPiece* p) { return mapGenIsElevator(p); }
MapGenPlacedPiece* parentOf(const MapGenPlacedPiece* p) { return mapGenParentOf(p); }

// An elevator whose own parent is not one: the floor above starts at its child.
bool leavesFloor(const MapGenPlacedPiece* p) { return isElevator(p) && !isElevator(parentOf(p)); }

// A piece comes before everything below it, and children follow in portal order. Empty portals are
// skipped.
void collectDepthFirst(MapGenPlacedPiece* p, std::vector<MapGenPlacedPiece*>* out) {
    if (!p) return;
    out->push_back(p);
    for (int i = 0; i < p->piece->portals; ++i)
        if (i != p->parentPortal) collectDepthFirst(p->neighbours[i], out);
}

using WorldPoint = MapGenPoint;

// Solves for the fraction t along v-w and u along e-f; the segments meet when both lie in 0..1,
// ends included. From (0,0)-(4,0) and (2,-1)-(2,1), det is 8 and t and u are both 0.5. Parallel
// segments count as not crossing.
bool segmentsCross(const WorldPoint& v, const WorldPoint& w, const WorldPoint& e, const WorldPoint& f) {
    const float rx = w.x - v.x, rz = w.z - v.z;
    const float sx = f.x - e.x, sz = f.z - e.z;
    const float det = rx * sz - rz * sx;
    if (std::fabs(det) < 0.00001f) return false;
    const float qx = e.x - v.x, qz = e.z - v.z;
    const float t = (qx * sz - qz * sx) / det;
    const float u = (qx * rz - qz * rx) / det;
    return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

// Whether b reaches into a: one of b's vertices inside a, or one of b's edges crossing an edge
// of a seen from a vertex that is not strictly outside it.
bool inside(const MapGenPlacedPiece* a, const MapGenPlacedPiece* b) {
    // The answer depends on the order of the arguments, since a small piece wholly within a large
    // one has vertices inside it but not the other way round. Callers therefore ask both ways.
    const std::vector<WorldPoint> fa = mapGenWorldFootprint(a), fb = mapGenWorldFootprint(b);
    const size_t na = fa.size(), nb = fb.size();
    for (size_t k = 0; k < nb; ++k) {
        const WorldPoint& v = fb[k];
        const WorldPoint& w = fb[(k + 1) % nb];
        bool outside = false;
        for (size_t j = 0; j < na && !outside; ++j) {
            const WorldPoint& e = fa[j];
            const WorldPoint& f = fa[(j + 1) % na];
            // Positive means v lies on the outer side of edge e-f. For the edge (0,0)-(10,0) and v
            // at (5,-1) this is 10. The sign relies on the direction in which the footprint
            // builders order their corners.
            if ((f.z - e.z) * (v.x - e.x) - (f.x - e.x) * (v.z - e.z) > 0)
                outside = true;
            else if (segmentsCross(v, w, e, f))
                return true;
        }
        if (!outside) return true;
    }
    return false;
}

// Counts the candidates first, then takes each with a chance of one in those left. With three,
// that is 1/3, then 1/2 of the remaining 2/3, then the last for certain, as a remainder by 1 is 0.
// The number of draws varies, so the order of pieces in a set affects which map a seed gives.
// Nothing is drawn when none qualifies.
MapGenPiece* chooseUniform(MapGenSet* set, bool (*qualifies)(const MapGenPiece*, const void*), const void* arg) {
    if (!set) return nullptr;
    int n = 0;
    for (const MapGenPiece* p : set->pieces)
        if (qualifies(p, arg)) ++n;
    if (n == 0) return nullptr;
    for (MapGenPiece* p : set->pieces) {
        if (!qualifies(p, arg)) continue;
        if (draw() % n == 0) return p;
        --n;
    }
    return nullptr;
}

// A negative value means no limit, or for type, any type that may be placed freely.
struct PieceFilter {
    int minPortals, maxPortals, type;
};

bool pieceQualifies(const MapGenPiece* p, const void* arg) {
    const auto* f = static_cast<const PieceFilter*>(arg);
    if (p->portals <= 0) return false;
    if (f->minPortals >= 0 && p->portals < f->minPortals) return false;
    if (f->maxPortals >= 0 && p->portals > f->maxPortals) return false;
    // Doors and starts have their own places in the map and must be asked for by type.
    if (f->type < 0) return p->type != kMapGenDoor && p->type != kMapGenStart;
    return p->type == f->type;
}

// Chosen by type and name code alone; the portal count is checked later, in mapGenPlacePiece.
bool elevatorQualifies(const MapGenPiece* p, const void* arg) {
    return p->type == kMapGenElevator && mapGenElevatorCodeMatches(p->name, static_cast<const char*>(arg));
}

// Takes a placement out of its parent's slot and frees it.
MapGenPlacedPiece* reject(MapGenPlacedPiece* p, MapGenPlacedPiece* parent, int portal, bool giveBackFloor) {
    // elevatorFloor is the highest floor that has its way up. Stepping it back lets a later
    // attempt place another elevator on this floor.
    MapGenState& s = mapGenState();
    if (giveBackFloor && p->piece && isElevator(p) && !isElevator(parent) && s.elevatorFloor == p->floor)
        s.elevatorFloor = p->floor - 1;
    if (parent && portal >= 0) parent->neighbours[portal] = nullptr;
    if (p->parentPortal >= 0) p->neighbours[p->parentPortal] = nullptr;
    mapGenFreeTree(p);
    return nullptr;
}

// Builds a frame whose rows are the direction, straight up, their cross product and the position.
// Portals joined through such frames stay upright.
void rowsFromDirection(const Vec3 dir, const Vec3 pos, Mat4 out) {
    copyVec3(out[0], dir);
    out[1][0] = 0, out[1][1] = 1, out[1][2] = 0;
    crossVec3(out[0], out[1], out[2]);
    normalVec3(out[2]);
    copyVec3(out[3], pos);
}

}  // namespace

// Corners keep the order of the piece's footprint, which the overlap test relies on.
std::vector<MapGenPoint> mapGenWorldFootprint(const MapGenPlacedPiece* p) {
    std::vector<MapGenPoint> out;
    out.reserve(p->piece->footprint.size());
    for (const MapGenPoint& f : p->piece->footprint) {
        const Vec3 local = {f.x, 0, f.z};
        Vec3 w;
        mulVecMat4(p->mat, local, w);
        out.push_back({w[0], w[2]});
    }
    return out;
}

MapGenPiece* mapGenRandomPiece(MapGenSet* set, int minPortals, int maxPortals, int type) {
    const PieceFilter f{minPortals, maxPortals, type};
    return chooseUniform(set, &pieceQualifies, &f);
}

// The code has to begin two characters before the end of the name: lift_1A matches 1A, while
// lift_1A_b does not. The length check keeps the pointer arithmetic within the name.
bool mapGenElevatorCodeMatches(const char* name, const char* code) {
    if (!name || !code) return false;
    const char* at = strstri(name, code);
    return at && std::strlen(name) >= 2 && at == name + std::strlen(name) - 2;
}

// The two ends of a pair share a number. Going up from floor 0 asks for 1A, and its partner,
// placed on floor 1, asks for 1B.
MapGenPiece* mapGenRandomElevator(bool up, int floor, MapGenSet* set) {
    char code[16];
    std::snprintf(code, sizeof code, "%d%c", up ? floor + 1 : floor, up ? 'A' : 'B');
    return chooseUniform(set, &elevatorQualifies, code);
}

float mapGenSnapCoord(float value) {
    // Tested before llround, whose result is unspecified for values that do not fit.
    if (!std::isfinite(value) || std::fabs(value) > 1e9f) return value;
    const long long whole = std::llround(double(value));   // halves away from zero
    // Works on the magnitude and puts the sign back at the end, so positions mirrored about zero
    // snap alike. A remainder of up to 7 goes down, a larger one up to the next multiple.
    long long m = whole < 0 ? -whole : whole;
    const long long r = m % kMapGenSnap;
    m = r <= 7 ? m - r : m - r + kMapGenSnap;
    return float(whole < 0 ? -m : m);
}

// Moves the child so that its portal meets the parent's, face to face. Both links must already be
// set, as the portals are found by searching for them; without them the child's matrix is left
// alone.
void mapGenConnect(MapGenPlacedPiece* child, MapGenPlacedPiece* parent) {
    if (!child || !parent) return;
    if (isElevator(child) && isElevator(parent)) {
        std::memcpy(child->mat, parent->mat, sizeof(Mat4));
        // Elevator ends are not joined portal to portal. The upper floor is shifted sideways in x
        // and z instead, since overlap is judged in the plane and height would not keep the floors
        // apart.
        child->mat[3][0] += kMapGenFloorOffset;
        child->mat[3][2] += kMapGenFloorOffset;
    } else {
        int a = -1, p = -1;
        for (int i = 0; i < kMapGenPortalsMax && a < 0; ++i)
            if (child->neighbours[i] == parent) a = i;
        const bool door = child->piece->type == kMapGenDoor;
        // A door hangs in the parent's doors array, not among its neighbours.
        for (int i = 0; i < kMapGenPortalsMax && p < 0; ++i)
            if ((door ? parent->doors[i] : parent->neighbours[i]) == child) p = i;
        if (a < 0 || p < 0) return;
        const float* d = child->piece->portalDir[a];
        // Reversed in the plane, because the two portals have to look in opposite directions.
        const Vec3 turned = {-d[0], d[1], -d[2]};
        Mat4 childFrame, inverse, parentFrame;
        rowsFromDirection(turned, child->piece->portalPos[a], childFrame);
        Vec3 dir, pos;
        mulVecMat3(parent->mat, parent->piece->portalDir[p], dir);
        mulVecMat4(parent->mat, parent->piece->portalPos[p], pos);
        rowsFromDirection(dir, pos, parentFrame);
        if (!invertMat4(childFrame, inverse)) return;
        // Child space to the child's portal frame, then the parent's portal frame to the map.
        mulMat4(inverse, parentFrame, child->mat);
    }
    // Only x and z are snapped; the height stays as computed.
    child->mat[3][0] = mapGenSnapCoord(child->mat[3][0]);
    child->mat[3][2] = mapGenSnapCoord(child->mat[3][2]);
}

// Null pieces overlap nothing. Both orders are asked because inside is one-sided.
bool mapGenPiecesOverlap(const MapGenPlacedPiece* a, const MapGenPlacedPiece* b) {
    if (!a || !b || !a->piece || !b->piece) return false;
    return inside(a, b) || inside(b, a);
}

bool mapGenCheckOverlaps() {
    MapGenPlacedPiece* root = mapGenState().root;
    if (!root) return true;
    std::vector<MapGenPlacedPiece*> order;
    collectDepthFirst(root, &order);
    size_t q = 1, r = 0;
    while (q < order.size()) {
        bool holds = r >= q;
        for (MapGenPlacedPiece* n : order[r]->neighbours) holds = holds || n == order[q];
        if (holds) {
            ++q;
            r = 0;
            if (q >= order.size()) break;
        }
        if (inside(order[q], order[r]) || inside(order[r], order[q])) return false;
        ++r;
    }
    return true;
}

// Counts in depth-first order, with 0 for the root. n is counted down through the whole recursion,
// so the caller's number is used up and must be set again before another search.
MapGenPlacedPiece* mapGenNthPiece(MapGenPlacedPiece* root, int* n) {
    if (!root || !n) return nullptr;
    if (*n == 0) return root;
    --*n;
    for (int i = 0; i < root->piece->portals; ++i) {
        if (i == root->parentPortal) continue;
        if (MapGenPlacedPiece* found = mapGenNthPiece(root->neighbours[i], n)) return found;
    }
    return nullptr;
}

// Frees downwards only: the parent portal is skipped, or the walk would climb back up. Doors are
// deleted directly, because their neighbour link points back to the piece that owns them. The
// parent's slot is not cleared here; reject does that.
void mapGenFreeTree(MapGenPlacedPiece* piece) {
    if (!piece) return;
    for (int i = 0; i < kMapGenPortalsMax; ++i) {
        if (i != piece->parentPortal) mapGenFreeTree(piece->neighbours[i]);
        delete piece->doors[i];
    }
    if (mapGenState().root == piece) mapGenState().root = nullptr;
    delete piece;
}

// Numbers the pieces level by level from 0, children in portal order.
void mapGenNumberPieces(MapGenPlacedPiece* root) {
    std::vector<MapGenPlacedPiece*> queue;
    if (root) queue.push_back(root);
    for (size_t i = 0; i < queue.size(); ++i) {
        MapGenPlacedPiece* p = queue[i];
        p->bfsNumber = int(i);
        for (int k = 0; k < p->piece->portals; ++k)
            if (k != p->parentPortal && p->neighbours[k]) queue.push_back(p->neighbours[k]);
    }
}

// Places one piece at the parent's portal and then, by recursion, everything beyond it. Returns it
// only when its whole subtree is complete; on failure it returns null and the portal is empty
// again. The budget comes by value, so each retry starts from the same limits.
MapGenPlacedPiece* mapGenPlacePiece(MapGenSet* set, const MapGenRule* rule, MapGenBudget budget,
                                    MapGenPlacedPiece* parent, int portal) {
    MapGenState& s = mapGenState();
    if (!set || !rule) return nullptr;
    if (parent && (portal < 0 || portal >= kMapGenPortalsMax)) return nullptr;
    const uint32_t elapsedMs = mapGenNowMs() - s.startMs;
    // Once the time is up, every further call fails here, so the recursion unwinds without placing
    // more.
    if (budget.remainingArea < 0 || elapsedMs / 1000 > uint32_t(kMapGenTimeLimitSeconds) ||
        (parent && parent->depth >= kTreeDepthMax)) {
        if (parent) parent->neighbours[portal] = nullptr;
        return nullptr;
    }

    auto* p = new MapGenPlacedPiece;
    if (!parent) {
        p->root = p;
        // No floor has an elevator yet; this undoes what a failed attempt left behind.
        s.elevatorFloor = -1;
    } else {
        p->root = parent->root;
        p->floor = parent->floor + (leavesFloor(parent) ? 1 : 0);
        p->depth = parent->depth + 1;
        // Alternating levels give each joined pair of portals doors from one side only.
        p->doorsFlag = !parent->doorsFlag;
    }

    MapGenPiece* piece = nullptr;
    // The order of these cases matters: start and end depths come before the elevator partner, and
    // that before the free choice. Each case draws differently, so reordering them would change
    // the map of every seed.
    if (budget.depthCounter == 0) {
        piece = mapGenRandomPiece(set, 1, 1, kMapGenStart);
    } else if (budget.depthCounter == rule->maxDepth) {
        piece = mapGenRandomPiece(set, 1, 1, kMapGenEnd);
    } else if (leavesFloor(parent)) {
        piece = mapGenRandomElevator(false, p->floor, set);
        // The upper elevator counts as the first room of its new floor; the lower one adds no
        // room.
        p->roomCount = 1;
    } else if (budget.hallRun >= rule->minhalls) {
        piece = mapGenRandomPiece(set, -1, -1, -1);
        if (piece && piece->type == kMapGenElevator) {
            // One way up per floor: a second elevator drawn for the same floor is dropped, and the
            // caller tries again.
            if (s.elevatorFloor < p->floor) {
                piece = mapGenRandomElevator(true, p->floor, set);
                s.elevatorFloor = p->floor;
            } else {
                piece = nullptr;
            }
        }
    } else {
        // Until the run of halls reaches minhalls, nothing but a hall may follow.
        piece = mapGenRandomPiece(set, -1, -1, kMapGenHall);
    }
    p->piece = piece;
    if (!piece) {
        if (parent) parent->neighbours[portal] = nullptr;
        delete p;
        return nullptr;
    }

    const bool elevator = piece->type == kMapGenElevator;
    bool refuse = false;
    if (isElevator(parent)) {
        // After the lower elevator the next piece must be its partner, and after the partner it
        // must not be an elevator.
        const bool pairEnd = isElevator(parentOf(parent));
        refuse = pairEnd ? elevator : !elevator;
    }
    refuse = refuse || piece->portals <= 0;   // an elevator is chosen by its name alone
    refuse = refuse || (budget.hallRun == rule->maxhalls && piece->type == kMapGenHall);
    refuse = refuse || piece->area > budget.remainingArea;
    refuse = refuse || budget.depthCounter > rule->maxDepth;
    // A piece with one portal ends its branch, so it is refused too near the start. With a
    // minDepth of 3 it is refused at counters 1 to 3 and allowed from 4.
    refuse = refuse || (piece->portals == 1 && budget.depthCounter >= 1 && budget.depthCounter < rule->minDepth + 1);
    // The same piece may not follow itself directly.
    refuse = refuse || (parent && piece == parent->piece);
    if (refuse) return reject(p, parent, portal, true);

    if (piece->type != kMapGenStart && !elevator) p->roomCount = 1;
    if (parent) {
        p->parentPortal = draw() % piece->portals;
        // Both links must be in place before mapGenConnect, which looks for them.
        p->neighbours[p->parentPortal] = parent;
        parent->neighbours[portal] = p;
        mapGenConnect(p, parent);
    } else {
        p->parentPortal = -1;
    }

    {
        std::vector<MapGenPlacedPiece*> placed;
        collectDepthFirst(p->root, &placed);
        for (MapGenPlacedPiece* q : placed) {
            // Portals are filled in ascending order, so p is the last piece in the list. Its
            // parent is left out of the test because the two touch at their portal.
            if (q == p) break;
            if (q != parent && mapGenPiecesOverlap(q, p)) return reject(p, parent, portal, true);
        }
    }

    p->subtreeArea = float(piece->area);
    int mainPortal = draw() % piece->portals;
    while (piece->portals >= 2 && mainPortal == p->parentPortal) mainPortal = draw() % piece->portals;

    for (int i = 0; i < piece->portals; ++i) {
        if (i == p->parentPortal) continue;
        for (int attempt = 0; attempt < kMapGenPortalAttempts && !p->neighbours[i]; ++attempt) {
            MapGenBudget next = budget;
            // Depth grows by 1 through the main portal and by branch through the others. With a
            // counter of 4 and a branch of 2 that gives 5 and 6; from an elevator it is 4 and 5,
            // so a main route through a pair costs no depth.
            if (elevator) next.depthCounter -= 1;
            next.depthCounter += i == mainPortal ? 1 : rule->branch;
            // Halls lengthen the run, and other pieces set it to 0. After the start it begins
            // higher: with minhalls 1 and maxhalls 3 it is 1, which leaves room for two halls.
            next.hallRun = piece->type == kMapGenHall    ? budget.hallRun + 1
                           : piece->type == kMapGenStart ? rule->maxhalls - rule->minhalls - 1
                                                         : 0;
            // subtreeArea already holds the earlier portals' subtrees, so later portals get what
            // is left.
            next.remainingArea = budget.remainingArea - p->subtreeArea;
            // The minimum applies to the whole map and is checked at the root.
            next.minimumArea = 0;
            mapGenPlacePiece(set, rule, next, p, i);
        }
        if (MapGenPlacedPiece* child = p->neighbours[i]) {
            p->subtreeArea += child->subtreeArea;
            // Rooms above an elevator pair belong to the next floor and are not added to this one.
            if (!(elevator && isElevator(child))) p->roomCount += child->roomCount;
        } else {
            return reject(p, parent, portal, true);   // the subtrees at earlier portals go with it
        }
    }

    if (p->doorsFlag)
        for (int k = 0; k < piece->portals; ++k) {
            // Doors come after the subtrees are finished, so their draws follow those of all
            // pieces below.
            MapGenPiece* doorPiece = mapGenRandomPiece(set, -1, -1, kMapGenDoor);
            if (!doorPiece) {
                p->doorsFlag = false;
                break;
            }
            auto* door = new MapGenPlacedPiece;
            door->piece = doorPiece;
            door->root = p->root;
            // The link back is what mapGenConnect searches for; the door belongs to p and is freed
            // with it.
            door->neighbours[0] = p;
            p->doors[k] = door;
            mapGenConnect(door, p);
        }

    const bool areaOk = budget.minimumArea <= p->subtreeArea && p->subtreeArea <= budget.remainingArea;
    // The start and the upper elevator each begin a floor, so their roomCount covers just that
    // floor and can be held against roomsperfloor.
    const bool floorStart = piece->type == kMapGenStart || (elevator && isElevator(parent));
    if (!areaOk || (floorStart && p->roomCount < rule->roomsperfloor)) return reject(p, parent, portal, false);
    return p;
}
