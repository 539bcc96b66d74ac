// Selection, perception, picking and tab targeting over the entity table.
#include "entity/entdemo.h"
#include "core/standin.h"
#include "entity/entpick.h"

#include <cstdio>

#include "app/cmdcontrol.h"
#include "app/cmdgamevars.h"
#include "character/character.h"
#include "character/classes.h"
#include "character/powers.h"
#include "character/powerdefs.h"
#include "character/targetrel.h"
#include "core/earray.h"
#include "core/tokenize.h"
#include "entity/entclient.h"
#include "entity/entcoll.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entseq.h"
#include "entity/entservices.h"
#include "entity/enttargetsvc.h"
#include "entity/motion.h"
#include "entity/teamup.h"

namespace {

// While this is set, selectable and inView both answer yes at once, and debugOverride counts it as
// one of its three switches.
bool g_selectAnyEntity = false;

// The largest finite float, so the first candidate with a finite distance replaces it in nearest.
constexpr float kNearestStart = 3.4028235e38f;
constexpr uint32_t kEntFlagNearestBit = 0x2;
// Heights above an entity's origin at which inView samples it, roughly from its feet upwards.
const float kGatherHeights[3] = {0, 3, 6};

// Any one of the three switches is enough. The result lets selectable accept everything and lets
// the player be a candidate in passesFilters.
bool debugOverride() { return g_selectAnyEntity || g_gameVars.placeentity || g_gameVars.debugCamera; }

const EntTargetServices& svc() { return entSvcTarget(); }

// The identity is written first, so m is a usable matrix even when no camera hook is installed.
// Callers read row 3 as the camera's position, row 2 as its backward axis and row 0 as its
// sideways axis.
void cameraMat(Mat4 m) {
    identityMat4(m);
    VTR_CALL_HOOK(svc(), cameraMat, m);
}

// Both tests are needed before a slot is dereferenced: bit 0 marks the slot as in use, and the
// pointer may still be null.
bool live(int slot) { return (entInUse[slot] & 1) && entities[slot]; }

// Squared distances order entities just as real ones do, so the comparisons here need no square
// root.
float distSq(const Entity* a, const Entity* b) { return distance3Squared(a->mat[3], b->mat[3]); }

void debugLine(int row, const char* text) {
    VTR_CALL_HOOK(entSvcGraphics(), xyprintf, 10, row, text);
}

// The world object a library piece or door is picked through.
const void* ownObject(Entity* e) {
    const auto piece = VTR_HOOK_MEMBER(entSvcSeq(), libraryPiece);
    return e->seq && piece ? piece(e->seq, e, false) : nullptr;
}

// The squared distance between segments, by their closest points.
float segmentDistSq(const Vec3 a0, const Vec3 a1, const Vec3 b0, const Vec3 b1) {
    Vec3 onA, onB;
    return entSegmentClosest(a0, a1, b0, b1, onA, onB);
}

// What every entity of one query is judged against, looked up once per query.
struct View {
    const EntTargetServices* svc;
    Entity* player;
    Mat4 cam;
    Vec3 observer;  // the detached camera when it is on, else the player
    bool inGameMenu;
    bool override;
};

View viewNow() {
    View v{};
    v.svc = &svc();
    v.player = entPlayerPtr();
    cameraMat(v.cam);
    // With neither a detached camera nor a player the observer stays at the origin. That does no
    // harm, because perceivable returns false without a player before it reads the position.
    if (!(VTR_CALL_HOOK(entSvcGraphics(), detachedCameraPos, v.observer)) && v.player)
        copyVec3(v.observer, v.player->mat[3]);
    v.inGameMenu = entInGameMenu();
    v.override = debugOverride();
    return v;
}

// The list belongs to the controlled player and holds entity references, so e is turned into a
// reference before comparing. Without a player record or a list, nothing counts as hidden.
bool serverHidden(const Entity* e, const View& v) {
    const EntPlayer* pl = v.player ? v.player->pl : nullptr;
    if (!pl || !pl->targetList) return false;
    const EntityRef ref = erGetRef(e);
    for (int i = pl->targetCount - 1; i >= 0; --i)
        if (pl->targetList[i] == ref) return true;
    return false;
}

// Decides by distance whether the player notices e. Entities without a character and friends are
// perceived at any range, and a missing player perceives nothing. It changes no state; selectable
// turns the answer into fade and stealth flags.
bool perceivable(Entity* e, const View& v) {
    Entity* viewer = v.player;
    if (!viewer) return false;
    if (v.inGameMenu && !entVisionPhasesMatch(viewer, e)) return false;
    const Character* target = e->pchar;
    const Character* seer = viewer->pchar;
    if (!target || character_TargetIsFriend(target, seer)) return true;
    const float s = target->attrCur.fStealthRadiusPlayer;
    float p = seer ? seer->attrCur.fPerceptionRadius : 0.0f;
    const float d2 = distance3Squared(v.observer, e->mat[3]);
    // Stealth is added to the distance, so it shortens the range at which the target is noticed.
    // With perception 100 and stealth 30, a target 60 away gives 90 and is seen, while one 80 away
    // gives 110 and is not. A negative value, which lengthens the range, counts only for players;
    // other entities fall through to the plain test below.
    if (s != 0 && (e->pl || s > 0)) return std::sqrt(d2) + s < p;
    const EntSeqData* data = entSeqData(e->seq);
    const float fadeOut = data && data->type ? data->type->fadeOutFinish : 0.0f;
    const CharacterClass* cls = seer ? seer->characterClass : nullptr;
    const float base = cls && eaSize(&cls->ppattrBase) && cls->ppattrBase[0] ? cls->ppattrBase[0]->fPerceptionRadius : 0.0f;
    // An unstealthed entity is noticed as far out as its model is drawn, unless the viewer's
    // perception has dropped below the class's base value. With base 500 and a fade-out distance
    // of 800, a perception of 500 becomes 800, but a lowered 400 stays 400.
    if (fadeOut > p && p >= base) p = fadeOut;
    return d2 < p * p;
}

// Not a pure query: it moves e's fade state and writes the sequencer's flags as it goes, so
// calling it, or skipping it, affects later answers. The override returns before any of that
// happens.
bool selectable(Entity* e, const View& v, EntSeqData* d) {
    if (v.override) return true;
    // Read before the fade state is changed below, so the flag reflects the state that earlier
    // calls left behind.
    if (d) d->phaseHidden = e->fadeState != kEntFadeSettled;
    if (e->selectionBarred) return false;
    if (perceivable(e, v)) {
        if (d) d->stealthed = false;
        // Only an entity that was fading out is turned round. One already settled or fading in
        // keeps its state, so repeated calls do not restart the fade.
        if (e->fadeState == kEntFadeOut) e->fadeState = kEntFadeIn;
    } else {
        if (d) d->stealthed = true;
        e->fadeState = kEntFadeOut;
    }
    // The type and move checks come after the perception update, so an entity that can never be
    // selected still fades in and out correctly.
    if (d && d->type && d->type->notSelectable) return false;
    if (d) {
        const EntSeqMove* move = entSeqMove(e->seq, d->curMove);
        if (move && (move->flags & kSeqMoveNotSelectable)) return false;
    }
    if ((e->entFlags & kEntFlagSelectable) || serverHidden(e, v)) return false;
    // Team and league mates stay selectable whatever stealth says.
    if (team_IsMember(v.player, e->dbId) || league_IsMember(v.player, e->dbId)) return true;
    // The fade state was set from perception above, so this refuses exactly the entities the
    // player does not perceive.
    return e->fadeState != kEntFadeOut;
}

// Works in two stages: a cheap test that at least one of three heights is inside the view, then up
// to nine line checks from the camera. One clear line is enough, so a partly covered entity still
// counts as visible. A hook that is not installed makes its stage pass.
bool inView(Entity* e, const View& v, const EntSeqData* d) {
    if (g_selectAnyEntity) return true;
    bool framed = false;
    for (float h : kGatherHeights) {
        const Vec3 p = {e->mat[3][0], e->mat[3][1] + h, e->mat[3][2]};
        if (!VTR_HOOK_INSTALLED(*(v.svc), pointInView) || v.svc->pointInView(p)) {
            framed = true;
            break;
        }
    }
    if (!framed) return false;
    if (!VTR_HOOK_INSTALLED(*(v.svc), lineBlocked)) return true;
    const void* ignore = nullptr;
    // A library piece is itself world geometry and would block the lines drawn to it, so its own
    // object is handed over to be ignored, with the flags that go with that.
    if (d && d->type && d->type->collisionType == kEntCollisionLibraryPiece && VTR_HOOK_INSTALLED(entSvcSeq(), libraryPiece))
        ignore = entSvcSeq().libraryPiece(e->seq, e, true);
    const uint32_t flags = ignore ? kTargetCollInViewIgnoring : kTargetCollInView;
    for (int side = -1; side <= 1; ++side) {
        for (float h : kGatherHeights) {
            Vec3 p;
            // Steps one unit to either side along the camera's sideways axis, so the samples
            // spread across the screen whichever way the entity faces. For side 1 and height 3 the
            // point is the origin plus one unit sideways and 3 up.
            scaleAddVec3(e->mat[3], float(side), v.cam[0], p);
            p[1] += h;
            if (!v.svc->lineBlocked(v.cam[3], p, flags, ignore)) return true;
        }
    }
    return false;
}

// Each filter is skipped at 0, and the sign picks which half to keep. The relation test runs
// before selectable, so entities it rejects keep their fade and stealth state unchanged.
bool passesFilters(Entity* e, const View& v, int foe, int alive, int base, int pet, int team, const char* name) {
    Entity* player = v.player;
    if (!v.override && e == player) return false;
    Character* pc = player ? player->pchar : nullptr;
    // A confused player's relation test is skipped entirely, so friends and foes alike remain
    // candidates.
    if (foe != 0 && !character_IsConfused(pc)) {
        int type;
        // The signs of foe and alive together pick one target type: foe 1 with alive -1 gives a
        // dead foe, and foe -1 with alive 0 gives a friend, dead or alive.
        if (foe > 0) type = alive > 0 ? kTargetType_Foe : alive < 0 ? kTargetType_DeadFoe : kTargetType_DeadOrAliveFoe;
        else type = alive > 0 ? kTargetType_Friend : alive < 0 ? kTargetType_DeadFriend : kTargetType_DeadOrAliveFriend;
        if (!character_TargetMatchesType(pc, e->pchar, type, false)) return false;
    }
    EntSeqData* d = entSeqData(e->seq);
    if (!selectable(e, v, d) || !inView(e, v, d)) return false;
    if (base != 0) {
        const bool inBase = VTR_CALL_HOOK(svc(), onPassiveBaseItem, e);
        if (base > 0 ? inBase : !inBase) return false;
    }
    if (pet != 0) {
        const bool mine = VTR_CALL_HOOK(entSvcHud(), isPlayerPet, e);
        if (pet < 0 ? !mine : mine) return false;
    }
    if (team != 0) {
        const bool mate = team_IsMember(player, e->dbId);
        if (team < 0 ? !mate : mate) return false;
    }
    if (name && *name) {
        // A case-sensitive match anywhere in the name: "lord" is found in "Warlord", but "Lord" is
        // not.
        if (!strstri(e->name, name)) return false;
        // Enemy players cannot be chosen by name.
        if (entKind(e) == kEntKindPlayer && character_TargetMatchesType(pc, e->pchar, kTargetType_Foe, false))
            return false;
    }
    return true;
}

// The nearest live entity other than the player that passes the test, or null.
template <class Test>
Entity* nearest(Test test) {
    const View v = viewNow();
    Entity* player = v.player;
    Entity* best = nullptr;
    float bestDist = kNearestStart;
    // The walk starts at slot 1, as in the other table walks here; slot 0 is never a candidate.
    for (int slot = 1; slot < entitiesMax; ++slot) {
        if (!live(slot)) continue;
        Entity* e = entities[slot];
        // The caller's test runs first, which spares rejected entities the line checks and leaves
        // their selection state alone.
        if (e == player || !test(e)) continue;
        EntSeqData* seq = entSeqData(e->seq);
        if (!inView(e, v, seq) || !selectable(e, v, seq)) continue;
        const float d = player ? distSq(e, player) : 0.0f;
        // The strict comparison keeps the lower slot when two entities are equally far away.
        // Without a player every distance is 0, so the first one that passes wins.
        if (d < bestDist) {
            bestDist = d;
            best = e;
        }
    }
    return best;
}

void select(Entity* e) {
    VTR_CALL_HOOK(svc(), selectTarget, e);
}

}  // namespace

bool targetSelectAnyEntity() { return g_selectAnyEntity; }
void targetToggleSelectAnyEntity() { g_selectAnyEntity = !g_selectAnyEntity; }

// These wrappers build a fresh View for every call. Code that judges many entities should build
// one View and use the internal functions, as the loops here do.
bool entIsServerHidden(const Entity* e) { return serverHidden(e, viewNow()); }
bool entIsPerceivable(Entity* e) { return perceivable(e, viewNow()); }
bool entIsSelectable(Entity* e) { return selectable(e, viewNow(), entSeqData(e->seq)); }
bool targetGatherCandidates(Entity* e) { return inView(e, viewNow(), entSeqData(e->seq)); }

// Runs cheap rejections first, then the exact shape test, and keeps the candidate whose capsule
// centre has the least depth along the camera's view axis. Depth is measured from the camera, not
// from start, so the two may differ for a ray that does not begin at the camera.
int cursorPickOnRay(const Vec3 start, const Vec3 end, const float* screenPoint, const void* worldHit) {
    const View v = viewNow();
    const float* camPos = v.cam[3];
    const float* camBack = v.cam[2];  // the camera looks along minus its z axis
    const float rayLen = std::sqrt(distance3Squared(camPos, end));
    const bool debug = g_gameVars.selectionDebug != 0;
    char line[160];
    if (debug) {
        std::snprintf(line, sizeof line, "EndLen %f!", rayLen);
        debugLine(10, line);
    }
    // The player can be picked only under a debug override and outside first person, where the
    // player would otherwise sit at the camera.
    const bool pickSelf = v.override && g_controlState.settings.firstPerson == 0;
    // Without a screen point or a world object every candidate is judged by its capsule alone.
    const bool capsulesOnly = !screenPoint && !worldHit;
    Vec3 ray;
    subVec3(end, start, ray);
    const float rayLenSq = lengthVec3Squared(ray);
    float best = kPickDepthStart;
    int bestId = 0;
    int row = 11;
    for (int slot = 1; slot < entitiesMax; ++slot) {
        if (!live(slot)) continue;
        Entity* e = entities[slot];
        if ((e == v.player && !pickSelf) || e->serverId <= 0) continue;
        const EntityCapsule* cap = entCapsule(e);
        if (!cap) continue;
        // The capsule lies within reach of the entity's position: an entity that far behind the
        // ray's end, or (for a capsule test) that far from the ray, cannot be picked, so the
        // exact tests are spared.
        const float* pos = e->mat[3];
        // With a range of 4 and a radius of 1.5 the reach is 5.5. It must not underestimate the
        // capsule's extent, or the early rejections would drop entities the exact test would hit.
        const float reach = cap->range + cap->radius;
        Vec3 rel;
        subVec3(pos, camPos, rel);
        const float posDepth = -dotVec3(rel, camBack);
        if (capsulesOnly) {
            // The same limit as the exact depth test below, loosened by the reach. With a ray
            // length of 100 and the capsule above, an entity is dropped here once its position is
            // deeper than 107.
            if (posDepth - reach > cap->radius + rayLen) continue;
            Vec3 fromStart, closest;
            subVec3(pos, start, fromStart);
            // Projects the position onto the ray as a fraction of its length. A ray of zero length
            // would divide by zero, so it uses the start point; the clamp then keeps the closest
            // point between the two ends.
            float t = rayLenSq > 0 ? dotVec3(fromStart, ray) / rayLenSq : 0.0f;
            t = t < 0 ? 0 : t > 1 ? 1 : t;
            scaleAddVec3(start, t, ray, closest);
            if (distance3Squared(closest, pos) > reach * reach) continue;
        }
        EntSeqData* d = entSeqData(e->seq);
        const int selection = d && d->type ? d->type->selection : 0;
        const int collision = d && d->type ? d->type->collisionType : 0;
        const bool throughObject = selection == kEntSelectionLibraryPiece || collision == kEntCollisionDoor;
        const bool hitsOwn = worldHit && ownObject(e) == worldHit;
        // Library pieces and doors are picked only when the world hit is their own object; their
        // capsules and screen bounds are not consulted.
        if (throughObject && !hitsOwn) continue;
        Mat4 m;
        entCapsuleGetMat(m, e->mat, cap);
        Vec3 a, b, centre;
        copyVec3(a, m[3]);
        // The capsule's axis is the matrix's y row, running from a to b. The centre stands for the
        // whole capsule when depths are compared.
        scaleAddVec3(a, cap->length, m[1], b);
        scaleAddVec3(a, cap->length * 0.5f, m[1], centre);
        subVec3(centre, camPos, rel);
        const float depth = -dotVec3(rel, camBack);
        if (depth < 0) continue;
        // An entity's own world object may be struck on its near side while the centre lies well
        // behind the ray's end, so a direct hit is exempt from the limit.
        if (depth > cap->radius + rayLen && !hitsOwn) continue;
        if (throughObject) {
            // picked through its world object alone
        } else if (screenPoint && selection != kEntSelectionCapsule) {
            float r[4];
            if (!VTR_HOOK_INSTALLED(svc(), screenBounds) || !svc().screenBounds(e, r)) continue;
            // The bounds are ordered left, top, right, bottom. With the margin of 6, bounds from
            // 100 to 140 accept an x from 94 to 146.
            if (screenPoint[0] < r[0] - kPickScreenMargin || screenPoint[0] > r[2] + kPickScreenMargin ||
                screenPoint[1] < r[1] - kPickScreenMargin || screenPoint[1] > r[3] + kPickScreenMargin)
                continue;
        } else if (segmentDistSq(start, end, a, b) > cap->radius * cap->radius) {
            continue;
        }
        // Selection (with its fade and stealth updates) decides last: it does not depend on the
        // ray, and the frame's walk keeps every entity's selection state up to date anyway.
        if (depth < best && selectable(e, v, d)) {
            best = depth;
            bestId = e->serverId;
            if (debug) {
                std::snprintf(line, sizeof line, "%s %f!", e->name, depth);
                debugLine(row++, line);
            }
        }
    }
    return bestId;
}

bool cursorPickAlongLine(const Vec3 start, Vec3 end, bool* hit, PickResult* out, const void* defaultObject) {
    bool hitWorld = false;
    const void* object = VTR_CALL_HOOK(svc(), findOnLine, start, end, &hitWorld);
    if (hit) *hit = hitWorld;
    *out = PickResult{};
    out->entId = cursorPickOnRay(start, end, nullptr, object);
    // The default object lends only its matrix. The tracker and the return value depend on the
    // object the line really hit.
    const void* matOf = object ? object : defaultObject;
    identityMat4(out->mat);
    if (matOf && VTR_HOOK_INSTALLED(svc(), objectMat)) svc().objectMat(matOf, out->mat);
    out->tracker = object;
    return out->entId != 0 || object != nullptr;
}

bool cursorPickUnderMouse(float x, float y, float length, PickResult* out, Vec3 endOut, const void* defaultObject,
                          bool* hit, float objectLimit, Vec3 offsetOut) {
    Mat4 cam;
    cameraMat(cam);
    Vec3 start, end;
    if (VTR_HOOK_INSTALLED(svc(), screenToWorldRay)) {
        svc().screenToWorldRay(x, y, length, start, end);
    } else {
        copyVec3(start, cam[3]);
        // Without a ray hook the ray runs straight ahead from the camera, whatever x and y are.
        scaleAddVec3(start, -length, cam[2], end);
    }
    bool hitWorld = false;
    const void* object = VTR_CALL_HOOK(svc(), findOnLine, start, end, &hitWorld);
    if (hit) *hit = hitWorld;
    if (endOut) copyVec3(endOut, end);
    if (offsetOut) subVec3(end, start, offsetOut);
    float screen[2] = {x, y};
    // The world cast may have moved end, so the pick uses the screen position of that point. The
    // mouse position preset above stays if no hook replaces it.
    VTR_CALL_HOOK(svc(), worldToScreen, end, &screen[0], &screen[1]);
    *out = PickResult{};
    out->entId = cursorPickOnRay(start, end, screen, object);
    identityMat4(out->mat);
    const void* matOf = object ? object : defaultObject;
    if (matOf && VTR_HOOK_INSTALLED(svc(), objectMat)) svc().objectMat(matOf, out->mat);
    const Entity* player = entPlayerPtr();
    // The limit is measured from the player to the hit point, not from the camera, and does not
    // apply without a player. It restricts only the reported object; the entity pick above has
    // already used the hit.
    if (object && (!player || distance3Squared(player->mat[3], end) < objectLimit * objectLimit)) {
        out->tracker = object;
        out->def = VTR_CALL_HOOK(svc(), objectDef, object);
    }
    if (g_gameVars.selectionDebug) {
        char line[160];
        std::snprintf(line, sizeof line, "hitWorld %d", hitWorld ? 1 : 0);
        debugLine(20, line);
        std::snprintf(line, sizeof line, "item_sel->tracker 0x%p", out->tracker);
        debugLine(21, line);
        std::snprintf(line, sizeof line, "item_sel->def      %s", out->def ? "set" : "(null)");
        debugLine(22, line);
        std::snprintf(line, sizeof line, "item_sel->ent_id       %d", out->entId);
        debugLine(23, line);
        const Entity* picked = out->entId ? entFromId(out->entId) : nullptr;
        std::snprintf(line, sizeof line, "Entity: %s", picked ? picked->name : "");
        debugLine(24, line);
    }
    return out->entId != 0 || out->def != nullptr;
}

// One pass keeps two winners: the first candidate of the whole order, and the first one beyond the
// current target. The second is returned if there is one, otherwise the first, which wraps the
// cycle round. No list is stored between calls, so the order follows entities as they move.
int targetSelectNext(int current, bool reverse, int foe, int alive, int base, int pet, int team, const char* name) {
    const View v = viewNow();
    Entity* player = v.player;
    const Entity* cur = entFromIdValid(current);
    float o = 0;
    if (cur && player) o = distSq(cur, player);
    else if (!cur) current = -1;
    int overall = 0, next = 0;
    float overallD = 0, nextD = 0;
    for (int slot = 1; slot < entitiesMax; ++slot) {
        if (!live(slot)) continue;
        Entity* e = entities[slot];
        const int id = e->serverId;
        if (id <= 0 || id == current) continue;
        if (!passesFilters(e, v, foe, alive, base, pet, team, name)) continue;
        const float d = player ? distSq(e, player) : 0.0f;
        // Forward: nearest first, lower ids first; reverse the other way round.
        const auto before = [&](float da, int ia, float db, int ib) {
            return reverse ? (da > db || (da == db && ia > ib)) : (da < db || (da == db && ia < ib));
        };
        if (!overall || before(d, id, overallD, overall)) {
            overall = id;
            overallD = d;
        }
        // The id breaks ties, so equally distant entities are each visited. With the current
        // target id 7 at squared distance 25 and candidates 3 at 16, 9 at 25 and 4 at 36, forward
        // gives 9; from 4 nothing lies beyond, and it wraps to 3.
        const bool beyond = reverse ? (d < o || (d == o && id < current)) : (d > o || (d == o && id > current));
        if (beyond && (!next || before(d, id, nextD, next))) {
            next = id;
            nextD = d;
        }
    }
    if (next) return next;
    if (overall) return overall;
    return current;
}

void targetSelectNearestOfKind(int kind, int flag) {
    select(nearest([&](Entity* e) {
        return entKind(e) == kind && ((e->entFlags & kEntFlagNearestBit) != 0) == (flag != 0);
    }));
}

// Each lookup step yields null when an index is out of range or a pointer is missing, so a bad set
// or power number ends in selecting null instead of reading outside the arrays.
void targetSelectNearestForPower(int iset, int ipow) {
    Entity* player = entPlayerPtr();
    Character* pc = player ? player->pchar : nullptr;
    const PowerSet* set = pc && iset >= 0 && iset < eaSize(&pc->powerSets) ? pc->powerSets[iset] : nullptr;
    const Power* power = set && ipow >= 0 && ipow < eaSize(&set->ppPowerList) ? set->ppPowerList[ipow] : nullptr;
    const BasePower* def = power ? power->pDefinition : nullptr;
    if (!def) {
        select(nullptr);
        return;
    }
    // A taunt names the only foe the power may choose.
    const Entity* forced = def->eTargetType == kTargetType_Foe && player->pl ? erGetEnt(player->pl->thirdRef) : nullptr;
    select(nearest([&](Entity* e) {
        // When the taunt reference resolves to no entity, forced is null and every affected entity
        // is allowed.
        if (forced && e != forced) return false;
        return e->pchar && character_PowerAffectsTarget(def, pc, e->pchar);
    }));
}
