// The 3-D entity debug displays: facing, server positions, movement histories and trails,
// capsules, the target's path points, items and related entities, its skeleton, and the debug
// power's area. Every line is one pixel wide; colours are 0xAARRGGBB.
#include "devtools/entdebugview.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/cmdgamevars.h"
#include "app/input.h"
#include "app/services.h"
#include "app/window.h"
#include "devtools/entdebug.h"
#include "devtools/entdebugrecv.h"
#include "devtools/entdebugtext.h"
#include "entity/entclient.h"
#include "entity/entcoll.h"
#include "entity/entity.h"
#include "entity/entpos.h"
#include "entity/entrecv.h"
#include "entity/motion.h"
#include "graphics/camera.h"
#include "graphics/gfxview.h"
#include "renderer/debugprim.h"
#include "system/mathutil.h"
#include "system/quat.h"
#include "system/rand.h"
#include "world/collgrid.h"
#include "world/collinfo.h"

namespace {

constexpr double kTurn = 6.28318530717958647692;
constexpr uint32_t kRed = 0xffff0000u, kGreen = 0xff00ff00u, kBlue = 0xff0000ffu, kWhite = 0xffffffffu;
constexpr uint32_t kYellow = 0xffffff00u, kOrange = 0xffff8800u;
constexpr uint32_t kMotion = 0xffeeeeffu;
constexpr uint32_t kPointGreen = 0x8044ff55u, kPathBlue = 0x804455ffu, kPathRed = 0x80ff4455u;
constexpr uint32_t kJoined = 0xff8866ffu;
// The capsule colours carry no alpha; withAlpha must supply it before they are drawn.
constexpr uint32_t kCapsuleTarget = 0x88ff55, kCapsuleHovered = 0x5555ff, kCapsuleOther = 0xff8855;
constexpr uint32_t kCapsuleBones = 0x888888, kCapsuleServer = 0x99ccff;
constexpr uint32_t kPowerBox = 0xffff0f0fu, kPowerRing = 0xff44ff55u, kPowerDisc = 0x4044ff55u;
constexpr uint32_t kHistoryGapMax = 9000;   // 3,000 ms of 1/3,000 s
constexpr uint32_t kHistoryCut = 300;       // 100 ms
constexpr float kMouseRay = 1000;

void line(const Vec3 a, const Vec3 b, uint32_t colour) { drawLine3DWidth(a, b, colour, colour, 1); }
void line(const Vec3 a, const Vec3 b, uint32_t c0, uint32_t c1) { drawLine3DWidth(a, b, c0, c1, 1); }

// Height is the y axis. The result goes to a separate vector, so the point itself is left as it
// was.
void raised(const Vec3 p, float dy, Vec3 out) { setVec3(out, p[0], p[1] + dy, p[2]); }

void vertical(const Vec3 p, float height, uint32_t colour) {
    Vec3 top;
    raised(p, height, top);
    line(p, top, colour);
}

void along(const Vec3 p, const Vec3 dir, float length, uint32_t colour) {
    Vec3 end;
    scaleAddVec3(p, length, dir, end);
    line(p, end, colour);
}

// Replaces whatever alpha the colour had, and clamps first so that an alpha above 255 cannot spill
// out of its byte: 300 becomes 0xff.
uint32_t withAlpha(uint32_t rgb, int alpha) { return uint32_t(std::clamp(alpha, 0, 255)) << 24 | (rgb & 0xffffff); }

Entity* controlledEntity() { return VTR_CALL_HOOK(svcEntities(), controlled); }

// A ring (or a disc of triangles) in the horizontal plane, turning slowly with the frame.
void ring(const Vec3 centre, float radius, uint32_t colour, bool disc) {
    const int n = entDebugRingSegments(radius);
    // The turn is 0.01 radians for each count of the frame counter, the same for every ring drawn
    // in that frame.
    const double turn = double(entDebugFrameCounter()) * 0.01;
    Vec3 prev = {};
    // The loop includes n, whose angle is a full turn past the first point, so the last piece
    // closes the ring. The pass with i at 0 only sets prev.
    for (int i = 0; i <= n; ++i) {
        const double a = turn + kTurn * double(i) / double(n);
        const Vec3 p = {centre[0] + radius * float(std::cos(a)), centre[1], centre[2] + radius * float(std::sin(a))};
        if (i > 0) {
            if (disc)
                drawTriangle3DColor(centre, prev, p, colour);
            else
                line(prev, p, colour);
        }
        copyVec3(prev, p);
    }
}

}  // namespace

// The capsule lies along m's y axis, its segment running from 0 to length and its caps reaching
// one radius beyond each end. With length 4 and radius 1 it spans y from -1 to 5. It is drawn as a
// twelve-sided ring at each end, four side lines and the arcs of the caps.
void entDebugCapsule(const Mat4 m, float length, float radius, uint32_t colour) {
    constexpr int kSides = 12;
    auto at = [&](float x, float y, float z, Vec3 out) {
        const Vec3 local = {x, y, z};
        mulVecMat4(m, local, out);
    };
    for (int i = 0; i < kSides; ++i) {
        const double a0 = kTurn * i / kSides, a1 = kTurn * (i + 1) / kSides;
        for (float y : {0.0f, length}) {
            Vec3 p0, p1;
            at(radius * float(std::cos(a0)), y, radius * float(std::sin(a0)), p0);
            at(radius * float(std::cos(a1)), y, radius * float(std::sin(a1)), p1);
            line(p0, p1, colour);
        }
    }
    for (int k = 0; k < 4; ++k) {
        const double a = (kTurn / 4) * k;
        const float cx = radius * float(std::cos(a)), cz = radius * float(std::sin(a));
        Vec3 lo, hi;
        at(cx, 0, cz, lo);
        at(cx, length, cz, hi);
        line(lo, hi, colour);
        // Each cap's arc over the top and under the bottom.
        Vec3 prevTop, prevBottom;
        for (int j = 0; j <= 6; ++j) {
            // The arc climbs from 0 to 90 degrees in steps of 15. At j = 0 it lies on the end
            // ring, and at j = 6 its radius has shrunk to about zero at the pole, where the four
            // arcs meet.
            const double t = (kTurn / 4) * j / 6;
            const float r = radius * float(std::cos(t)), h = radius * float(std::sin(t));
            Vec3 top, bottom;
            at(r * float(std::cos(a)), length + h, r * float(std::sin(a)), top);
            at(r * float(std::cos(a)), -h, r * float(std::sin(a)), bottom);
            // The previous points are not set until the first pass has ended.
            if (j > 0) {
                line(prevTop, top, colour);
                line(prevBottom, bottom, colour);
            }
            copyVec3(prevTop, top);
            copyVec3(prevBottom, bottom);
        }
    }
}

namespace {

// The matrix is given apart from the entity, so the same capsule can be drawn at the entity's own
// place or at the one the server reports. An entity without a capsule draws nothing.
void entityCapsule(Entity* e, const Mat4 where, uint32_t colour) {
    const EntityCapsule* cap = entCapsule(e);
    if (!cap) return;
    Mat4 m;
    entCapsuleGetMat(m, where, cap);
    entDebugCapsule(m, cap->length, cap->radius, colour);
}

// The 64-sample movement history, newest first.
void history(const Entity* e) {
    const EntPosSample* newer = nullptr;
    for (int k = 0; k < kEntPosHistory; ++k) {
        // The second addition and remainder bring a negative index back into the ring: with the
        // newest sample at 2 and k at 5, -3 becomes 61.
        const int i = ((e->posHistoryIdx - k) % kEntPosHistory + kEntPosHistory) % kEntPosHistory;
        const EntPosSample& s = e->posHistory[i];
        // A time of zero marks a slot that was never filled, so nothing older follows it.
        if (!s.time) break;
        vertical(s.pos, k == 0 ? 5.0f : 1.0f, k == 0 ? kGreen : kOrange);
        Mat3 axes;
        quatToMat3(s.quat, axes);
        along(s.pos, axes[0], 1, kRed);
        along(s.pos, axes[1], 1, kGreen);
        along(s.pos, axes[2], 1, kBlue);
        // The times are unsigned, so their order is checked before they are subtracted. Samples
        // 9,000 or more apart are not joined, since a line across such a gap would suggest
        // movement that was not recorded.
        if (newer && newer->time > s.time && newer->time - s.time < kHistoryGapMax) {
            // Cut at each whole 100 ms between the two samples, the pieces alternating.
            const uint32_t t0 = s.time, t1 = newer->time;
            uint32_t from = t0;
            while (from < t1) {
                // The next multiple of 300 above from, so each round moves forward. From 250 to
                // 700 the cuts fall at 300 and 600, giving yellow 250-300, orange 300-600 and
                // yellow 600-700, with white ticks at 300 and 600.
                const uint32_t to = std::min(t1, (from / kHistoryCut + 1) * kHistoryCut);
                Vec3 a, b;
                // The fraction is 0 at the older sample's time and 1 at the newer's. The times are
                // subtracted as integers first, because large ones would lose precision as floats.
                lerpVec3(a, newer->pos, float(from - t0) / float(t1 - t0), s.pos);
                lerpVec3(b, newer->pos, float(to - t0) / float(t1 - t0), s.pos);
                line(a, b, (from / kHistoryCut) & 1 ? kOrange : kYellow);
                if (to % kHistoryCut == 0 && to < t1) vertical(b, 0.5f, kWhite);
                from = to;
            }
        }
        newer = &s;
    }
}

void serverTrail() {
    Vec3 trail[kEntDebugTrailMax];
    const int n = VTR_CALL_HOOK(entDebugHooks(), serverTrail, trail, kEntDebugTrailMax);
    // A count of n points gives n - 1 lines; with none or one the loop does not run.
    for (int k = 0; k + 1 < n; ++k) line(trail[k], trail[k + 1], kGreen);
}

void serverPositions(Entity* e, Entity* controlled, uint32_t colour) {
    if (controlled) {
        Vec3 a, b;
        raised(controlled->mat[3], 2, a);
        raised(e->mat[3], 2, b);
        line(a, b, colour);
    }
    Vec3 root, bone;
    // The line is left out when the entity has no root or no first bone, as neither point can then
    // be relied on.
    if (entDebugRootAndBone(e, root, bone)) line(root, bone, colour);
    along(e->mat[3], e->mat[2], 20, colour);
    along(e->mat[3], e->mat[1], 20, colour);
    const float yaw = cam_info.pyr[1];
    // The camera's yaw as a level direction, pointing to -z at yaw 0. It is the same for every
    // entity, so each one's own facing line can be compared with it.
    const Vec3 heading = {-std::sin(yaw), 0, -std::cos(yaw)};
    along(e->mat[3], heading, 20, kYellow);
}

void motionMarks(const Entity* e, uint32_t colour) {
    const float* p = e->mat[3];
    vertical(p, 20, colour);
    const Vec3 x0 = {p[0] - 2, p[1], p[2]}, x1 = {p[0] + 2, p[1], p[2]};
    const Vec3 z0 = {p[0], p[1], p[2] - 2}, z1 = {p[0], p[1], p[2] + 2};
    line(x0, x1, colour);
    line(z0, z1, colour);
    // The velocity line is five times the velocity long, so it shows speed as well as direction.
    if (e->motion) along(p, e->motion->vel, 5, kMotion);
}

void pathPoints(const Entity* target, const EntDebugInfo& info) {
    const bool player = entKind(target) == kEntKindPlayer;
    for (size_t i = 0; i < info.points.size(); ++i) {
        const EntDebugPoint& p = info.points[i];
        const Vec3 at = {p.x, p.y, p.z};
        vertical(at, 4.5f, kPointGreen);
        // The last point has its upright but no piece leading on from it.
        if (i + 1 >= info.points.size()) continue;
        const EntDebugPoint& q = info.points[i + 1];
        const Vec3 next = {q.x, q.y, q.z};
        // A piece takes its colour from the flag of the point it starts at; a player's path is
        // blue whatever the flags say.
        const uint32_t colour = player || (p.flag & 1) ? kPathBlue : kPathRed;
        // The height range belongs to the point the piece leads to and is applied at both ends.
        // With points at heights 10 and 12, down 1 and up 3, the corners stand at 9, 11, 15 and
        // 13.
        if (q.up != 0 || q.down != 0) {
            Vec3 a, b, c, d;
            raised(at, -q.down, a);
            raised(next, -q.down, b);
            raised(next, q.up, c);
            raised(at, q.up, d);
            drawQuad3D(a, b, c, d, colour, 1);
        } else {
            Vec3 a, b;
            raised(at, 0.01f, a);
            raised(next, 0.01f, b);
            line(a, b, colour);
            raised(at, 0.26f, a);
            raised(next, 0.26f, b);
            line(a, b, colour);
        }
    }
    for (size_t i = 0; i < info.items.size(); ++i) {
        const EntDebugItem& item = info.items[i];
        const Vec3 at = {item.x, item.y, item.z};
        vertical(at, 2, item.colour);
        // A joined item is linked to the one just before it in the list, so the order of the items
        // matters and the first has nothing to join.
        if ((item.flags & kEntDebugItemJoined) && i > 0) {
            const EntDebugItem& prev = info.items[i - 1];
            const Vec3 from = {prev.x, prev.y, prev.z};
            line(from, at, kJoined);
        }
        if (item.flags & kEntDebugItemLine) line(target->mat[3], at, item.colour);
    }
    for (int id : info.relatedEntities) {
        // The id comes from the debug information, and entFromIdValid is called only once it has
        // passed this test.
        if (!entServerIdValid(id)) continue;
        Entity* other = entFromIdValid(id);
        float hp = 0, maxHp = 0;
        // The hook's presence is tested before the call, and a false answer leaves the entity out
        // rather than showing it with zero health.
        if (!other || !VTR_HOOK_INSTALLED(entDebugHooks(), hitPoints) || !entDebugHooks().hitPoints(other, &hp, &maxHp)) continue;
        Vec3 a, b;
        raised(target->mat[3], 2, a);
        raised(other->mat[3], 2, b);
        line(a, b, entDebugHealthColour(hp, maxHp));
    }
}

// For these two types the area stays on the controlled entity even when a target is chosen.
bool targetTypeAllowsTarget(int type) { return type != kEntDebugTargetNone && type != kEntDebugTargetCaster; }

// The point under the mouse on the world, or false.
bool pointUnderMouse(Vec3 out) {
    int w = 0, h = 0, mx = 0, my = 0;
    windowGetSize(&w, &h);
    inpMousePos(&mx, &my);
    Vec3 start, end;
    gfxScreenToWorldRay(float(mx), float(my), kMouseRay, start, end);
    CollInfo ci{};
    if (!collGrid(nullptr, start, end, &ci, 0, kCollDistFromStart)) return false;
    copyVec3(out, ci.mat[3]);
    return true;
}

void templateRings(const EntDebugPowerArea& area, const Vec3 centre) {
    // The count is filled in by the hook, so it is also held to the array's size. Radii of zero or
    // less are skipped.
    for (int i = 0; i < area.templateRadiusCount && i < kEntDebugTemplateRadiiMax; ++i)
        if (area.templateRadii[i] > 0) ring(centre, area.templateRadii[i], kPowerRing, false);
}

}  // namespace

// The colour has no alpha. A kind not listed gets a new random colour at each call, so a caller
// that needs one colour for several parts must keep the value.
uint32_t entDebugKindColour(int kind) {
    switch (kind) {
        case 1: return 0xff00ff;
        case kEntKindPlayer: return 0x44ff55;
        case kEntKindCritter: return 0xff4455;
        case kEntKindNoExtrapolate: return 0x5544ff;
        case kEntKindNoCollide8: return 0xffff00;
        default: return qrandU32() & 0xffffff;
    }
}

uint32_t entDebugHealthColour(float hp, float maxHp) {
    // A maximum of zero or less counts as no health, which also avoids the division.
    const float f = maxHp > 0 ? std::clamp(hp / maxHp, 0.0f, 1.0f) : 0.0f;
    // Green at full, yellow at half, red at none.
    const int red = f >= 0.5f ? int((1 - f) * 2 * 255) : 255;
    const int green = f >= 0.5f ? 255 : int(f * 2 * 255);
    return 0x80000000u | uint32_t(red) << 16 | uint32_t(green) << 8;
}

// About one piece for each unit of radius, between 12 and 100: a radius of 30 gives 30 pieces, and
// one of 3 still gives 12.
int entDebugRingSegments(float radius) { return int(std::clamp(radius, 12.0f, 100.0f)); }

// The pass can run with no client bits set, when only the server's debug flag is on. The stored
// lines and the target's path information are then still drawn, while everything tied to a bit is
// left out.
void displayEntDebugLines() {
    const int bits = g_gameVars.entdebugclient;
    Entity* controlled = controlledEntity();
    Entity* target = entDebugTarget();
    Entity* hovered = entDebugHovered();

    if ((bits & kEntDebugFacing) && controlled) {
        Mat4 m;
        Quat q;
        // The pose is interpolated at the receive state's time and not taken from the entity's
        // matrix, so this line can stand apart from the other marks.
        entPosHistoryInterp(entReceiveState()->interpTime, controlled, m, q);
        Vec3 front;
        scaleAddVec3(m[3], 5, m[2], front);
        line(front, m[3], kRed);
        along(m[3], m[1], 5, kWhite);
    }

    // Reading does not empty the ring: a line is drawn again each frame until newer ones overwrite
    // it. The lines are independent, so slot order serves.
    for (int i = 0; i < entDebugLineCount(); ++i) {
        const EntDebugLine* l = entDebugLineAt(i);
        line(l->start, l->end, l->startColour, l->endColour);
    }

    for (int slot = 1; slot < entitiesMax; ++slot) {
        Entity* e = entities[slot];
        // A slot counts only with its in-use bit set and an entity present; slot 0 is never
        // visited.
        if (!(entInUse[slot] & 1) || !e) continue;
        const int kind = entKind(e);
        const int alpha = int(std::clamp(e->alpha, 0.0f, 1.0f) * 255);
        // Zero stands for not chosen yet. A colour picked for the position marks is used again for
        // the bone capsules, which keeps a random one the same within the frame.
        uint32_t colour = 0;
        if (bits & kEntDebugEntityBits) {
            // The player bit narrows the display only when it stands alone among the entity bits;
            // together with another of them, every kind is drawn.
            const bool playerOnly = (bits & kEntDebugEntityBits) == kEntDebugPlayerPos;
            if (!playerOnly || kind == kEntKindPlayer) {
                colour = withAlpha(entDebugKindColour(kind), alpha);
                if (bits & (kEntDebugServerPos | kEntDebugPlayerPos)) serverPositions(e, controlled, colour);
                if (bits & (kEntDebugHistory | kEntDebugTrail)) {
                    motionMarks(e, colour);
                    // The recorded samples are drawn for the target alone and the server's trail
                    // for the controlled entity alone, though both bits give every shown entity
                    // its motion marks.
                    if (e == target && (bits & kEntDebugHistory)) history(e);
                    if (e == controlled && (bits & kEntDebugTrail)) serverTrail();
                }
            }
        }
        if (!bits) continue;
        const EntityCapsule* mine = controlled ? entCapsule(controlled) : nullptr;
        const EntityCapsule* theirs = entCapsule(e);
        bool near = false;
        if ((bits & kEntDebugCapsules) && controlled && e != controlled && mine && theirs)
            near = distance3(e->mat[3], controlled->mat[3]) < mine->radius + theirs->radius + 10;
        if (e != target && e != hovered && !near) continue;
        const bool perBone = entDebugPerBoneCollision(e);
        // The order decides: per-bone collision comes before target and hovered, so such a target
        // is drawn grey.
        const uint32_t rgb = perBone ? kCapsuleBones
                             : e == target ? kCapsuleTarget
                             : e == hovered ? kCapsuleHovered
                                            : kCapsuleOther;
        entityCapsule(e, e->mat, withAlpha(rgb, 255));
        if (!colour) colour = withAlpha(entDebugKindColour(kind), alpha);
        entDebugBoneCapsules(e, colour);
    }
    Vec3 server;
    // Asks for a single trail point, taken as the server's position. The capsule drawn there keeps
    // the controlled entity's own axes, so only the place differs from the one drawn at its
    // matrix.
    if (bits && controlled && VTR_HOOK_INSTALLED(entDebugHooks(), serverTrail) && entDebugHooks().serverTrail(&server, 1) > 0) {
        Mat4 at;
        std::memcpy(at, controlled->mat, sizeof(Mat4));
        copyVec3(at[3], server);
        entityCapsule(controlled, at, withAlpha(kCapsuleServer, 255));
    }

    if (target) {
        if (const EntDebugInfo* info = entDebugInfoOf(target)) pathPoints(target, *info);
        if (bits & kEntDebugSkeleton) entDebugSkeleton(target);
    }
}

void displayDebugPowerArea() {
    const BasePower* power = entDebugPower();
    Entity* controlled = controlledEntity();
    EntDebugPowerArea area;
    // The area is read only after the hook has filled it and returned true.
    if (!power || !controlled || !VTR_HOOK_INSTALLED(entDebugHooks(), powerArea) || !entDebugHooks().powerArea(power, &area)) return;
    Entity* target = entDebugTarget();
    Vec3 centre;
    copyVec3(centre, controlled->mat[3]);
    // A location power follows the mouse, and a sphere power the target if its type allows one.
    // Everything else, including a mouse ray that hits nothing, stays centred on the controlled
    // entity.
    if (area.targetType == kEntDebugTargetLocation) {
        Vec3 hit;
        if (pointUnderMouse(hit)) copyVec3(centre, hit);
    } else if (area.effectArea == kEntDebugAreaSphere && target && targetTypeAllowsTarget(area.targetType)) {
        copyVec3(centre, target->mat[3]);
    }
    const float* self = controlled->mat[3];
    switch (area.effectArea) {
        case kEntDebugAreaCharacter: ring(self, area.radius, kPowerRing, false); break;
        case kEntDebugAreaCone: {
            Vec3 up;
            raised(self, 2, up);
            ring(up, area.range, kPowerRing, false);
            line(self, centre, kYellow);
            Vec3 dir;
            subVec3(centre, self, dir);
            dir[1] = 0;
            // With the centre on the entity itself, or straight above or below it, no level
            // direction is left to normalise, so the entity's facing is used.
            if (lengthVec3(dir) <= 0) copyVec3(dir, controlled->mat[2]);
            normalVec3(dir);
            // The arc is the cone's full angle in radians, half to each side: an arc of 1.57 gives
            // edges about 45 degrees left and right of the aim.
            for (float side : {-0.5f, 0.5f}) {
                const float a = area.arc * side, c = std::cos(a), s = std::sin(a);
                const Vec3 turned = {dir[0] * c - dir[2] * s, 0, dir[0] * s + dir[2] * c};
                along(self, turned, area.range, kYellow);
            }
            templateRings(area, centre);
            break;
        }
        case kEntDebugAreaSphere:
            ring(centre, area.range, kPowerDisc, true);
            templateRings(area, centre);
            break;
        // The disc is never smaller than 1, so a power with no range still shows where it would
        // land.
        case kEntDebugAreaLocation: ring(centre, std::max(1.0f, area.range), kPowerDisc, true); break;
        case kEntDebugAreaBox: {
            Mat4 m;
            identityMat4(m);
            // The box keeps the world's axes whichever way the entity faces. It reaches from the
            // offset point by boxSize, so the offset places a corner and not the middle.
            addVec3(centre, area.boxOffset, m[3]);
            const Vec3 zero = {0, 0, 0};
            drawBox3D(&m[0][0], zero, area.boxSize, kPowerBox);
            break;
        }
        default: break;
    }
}
