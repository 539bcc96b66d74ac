// Friend and foe, vision phases, power target types and location checks.
#include "character/targetrel.h"
#include "core/standin.h"

#include <algorithm>

#include "app/cmdcontrol.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/powerdefs.h"
#include "core/earray.h"
#include "entity/enttargetsvc.h"
#include "entity/entity.h"
#include "entity/teamup.h"

namespace {

// Decides whether one character may be the target of another and whether a point in the world may
// be targeted. For characters, character_TargetMatchesType first tests the relation the target
// type asks for, built on the friend and foe tests, then whether the vision phases of both
// entities match. For locations, the checks combine collision rays, the scene height and the
// camera line, which come from hooks in entSvcTarget with fallbacks where a hook is not set. The
// gang hook is the only state kept here, and it changes the result of the friend and foe tests.
GangHostileHook g_gangHook = nullptr;

constexpr float kEnclosureRay = 20000.0f;
constexpr float kEnclosureSameSq = 0.01f;
constexpr float kLocationHeadroom = 6.0f;
constexpr float kLocationClearance = 1.0f;

// A pet whose allegiance and gang equal its loaded owner's stands for its owner.
const Character* resolveOwner(const Character* c) {
    // Goes up one owner at most. A pet whose side or gang differs from its owner's is judged by
    // its own values.
    const Entity* e = c->entity;
    if (!e || !e->erOwner) return c;
    const Entity* owner = erGetEnt(e->erOwner);
    const Character* oc = owner ? owner->pchar : nullptr;
    if (oc && oc->allegiance == c->allegiance && oc->gang == c->gang) return oc;
    return c;
}

// Without a hook, different gang numbers are hostile to each other.
bool gangsHostile(int a, int b) { return g_gangHook ? g_gangHook(a, b) : a != b; }

// Reads the player bit from the reference itself, so it also answers for an owner that is not
// loaded.
bool ownerIsPlayer(const Entity* e) { return e->erOwner && (e->erOwner & kEntityRefPlayerBit); }

bool isPlayer(const Entity* e) { return entKind(e) == kEntKindPlayer; }

// The owner, or the entity itself without a loaded owner.
const Entity* ownerOrSelf(const Entity* e) {
    const Entity* owner = e->erOwner ? erGetEnt(e->erOwner) : nullptr;
    return owner ? owner : e;
}

// Mode 1 matches everything and is tested first, so it matches even 4. Mode 3 matches everything
// except 4. The rest match only their equal: 3 with 2 is true, 3 with 4 false, 4 with 4 true.
bool exclusivePhasesMatch(int ea, int eb) {
    if (ea == 1 || eb == 1) return true;
    if (ea == 3 || eb == 3) return !(ea == 4 || eb == 4);
    return ea == eb;
}

// Confusion changes the answer by kind of source: a player or a player's pet takes everyone for a
// friend, while other sources have friend and non-friend swapped.
bool friendTest(const Character* source, const Character* target) {
    const bool f = character_TargetIsFriend(target, source);
    if (!character_IsConfused(source)) return f;
    const Entity* se = source->entity;
    if (isPlayer(se) || ownerIsPlayer(se)) return true;
    return !f;
}

bool foeTest(const Character* source, const Character* target) {
    const bool f = character_TargetIsFoe(source, target);
    if (!character_IsConfused(source)) return f;
    const Entity* se = source->entity;
    const Entity* te = target->entity;
    if (!isPlayer(se) && !ownerIsPlayer(se)) return !f;
    // Confused players (and their pets) turn on their team mates.
    return team_IsMember(se, te->dbId) || (se->erOwner && team_IsMember(te, erGetDbId(se->erOwner)));
}

// Restricts foes only on a PvP map and only between players, where both must be PvP active. Pets
// are judged by their loaded owner; if either side does not resolve to a player, the test passes.
bool pvpTest(const Character* source, const Character* target) {
    if (!g_serverTimeValues.pvpmap) return true;
    const Entity* a = ownerOrSelf(source->entity);
    const Entity* b = ownerOrSelf(target->entity);
    if (!isPlayer(a) || !isPlayer(b)) return true;
    return a->pchar && b->pchar && character_IsPvPActive(a->pchar) && character_IsPvPActive(b->pchar);
}

// How a family of types picks among dead and alive targets.
bool aliveChoice(bool dead, int type, int any, int aliveType, int deadType) {
    if (type == any) return true;
    return dead ? type == deadType : type == aliveType;
}

// Tests the relation only, without vision phases. Both entity pointers must be set, which
// character_TargetMatchesType checks before calling.
bool typeCondition(const Character* source, const Character* target, int type) {
    const Entity* se = source->entity;
    const Entity* te = target->entity;
    const bool dead = target->attrCur.fHitPoints <= 0.0f;
    const bool self = target == source;
    const int kind = entKind(te);
    switch (type) {
    case kTargetType_Caster:
        return self;
    case kTargetType_Any:
        return !dead && !self;
    case kTargetType_Player:
        return !self && !dead && kind == kEntKindPlayer;
    case kTargetType_PlayerHero:
    case kTargetType_PlayerVillain:
        return !self && !dead && kind == kEntKindPlayer &&
               target->playerTypeByLocation == (type == kTargetType_PlayerHero ? 0 : 1);
    case kTargetType_DeadPlayer:
        // Unlike the living player types, this one does not exclude the source, so a dead player
        // matches it for himself.
        return kind == kEntKindPlayer && dead;
    case kTargetType_Villain:
    case kTargetType_DeadVillain:
        return (type == kTargetType_Villain ? !self && !dead : dead) && kind == kEntKindCritter &&
               (target->allegiance == kAllegianceMonster || target->allegiance == kAllegianceVillain);
    case kTargetType_NPC:
        return kind == kEntKindNpc && !dead;
    case kTargetType_DeadPlayerFriend:
    case kTargetType_DeadOrAliveFriend:
    case kTargetType_DeadFriend:
    case kTargetType_Friend:
        if (self || !friendTest(source, target)) return false;
        if (type == kTargetType_DeadOrAliveFriend) return true;
        // From here a living target fits only the plain type. A dead one fits DeadFriend, or
        // DeadPlayerFriend if it is a player. The foe types below follow the same pattern.
        if (!dead) return type == kTargetType_Friend;
        return type == kTargetType_DeadFriend || (type == kTargetType_DeadPlayerFriend && kind == kEntKindPlayer);
    case kTargetType_DeadPlayerFoe:
    case kTargetType_DeadOrAliveFoe:
    case kTargetType_DeadFoe:
    case kTargetType_Foe:
        if (self || !foeTest(source, target) || !pvpTest(source, target)) return false;
        if (type == kTargetType_DeadOrAliveFoe) return true;
        if (!dead) return type == kTargetType_Foe;
        return type == kTargetType_DeadFoe || (type == kTargetType_DeadPlayerFoe && kind == kEntKindPlayer);
    case kTargetType_Teammate:
    case kTargetType_DeadTeammate:
    case kTargetType_DeadOrAliveTeammate:
        // A confused source has no team mates, and the league types below apply the same rule.
        if (self || character_IsConfused(source) || !teamup_EntsAreMates(se, te, false)) return false;
        return aliveChoice(dead, type, kTargetType_DeadOrAliveTeammate, kTargetType_Teammate, kTargetType_DeadTeammate);
    case kTargetType_Leaguemate:
    case kTargetType_DeadLeaguemate:
    case kTargetType_DeadOrAliveLeaguemate:
        if (self || character_IsConfused(source)) return false;
        // Either form of the mate test is enough, so team mates also count as league mates.
        if (!teamup_EntsAreMates(se, te, true) && !teamup_EntsAreMates(se, te, false)) return false;
        return aliveChoice(dead, type, kTargetType_DeadOrAliveLeaguemate, kTargetType_Leaguemate,
                           kTargetType_DeadLeaguemate);
    case kTargetType_DeadOrAliveMyPet:
    case kTargetType_DeadMyPet:
    case kTargetType_MyPet:
        // The owner reference must resolve to the source entity itself; belonging to another pet
        // of the source is not enough.
        if (!te->erOwner || erGetEnt(te->erOwner) != se) return false;
        return aliveChoice(dead, type, kTargetType_DeadOrAliveMyPet, kTargetType_MyPet, kTargetType_DeadMyPet);
    case kTargetType_MyOwner:
        return se->erOwner && erGetEnt(se->erOwner) == te && !dead;
    case kTargetType_MyCreator:
        return se->erCreator && erGetEnt(se->erCreator) == te && !dead;
    case kTargetType_MyCreation:
    case kTargetType_DeadMyCreation:
    case kTargetType_DeadOrAliveMyCreation:
        if (!te->erCreator || erGetEnt(te->erCreator) != se) return false;
        return aliveChoice(dead, type, kTargetType_DeadOrAliveMyCreation, kTargetType_MyCreation,
                           kTargetType_DeadMyCreation);
    default:  // kNone, kLocation, kTeleport, kPosition and unknown values
        return false;
    }
}

bool collide(const Vec3 a, const Vec3 b, float radius, uint32_t flags, TargetWorldHit* hit) {
    const auto query = VTR_HOOK_MEMBER(entSvcTarget(), collide);
    // Gives the query a valid place to write when the caller wants no details. With no query set,
    // every ray counts as a miss.
    TargetWorldHit scratch{};
    return query && query(a, b, radius, flags, hit ? hit : &scratch);
}

float sceneMaxHeight() {
    const auto height = VTR_HOOK_MEMBER(entSvcTarget(), sceneMaxHeight);
    return height ? height() : kTargetSceneMaxHeight;
}

void cameraPos(Vec3 out) {
    Mat4 m;
    // Starts from identity, so the camera sits at the origin when no hook fills the matrix.
    identityMat4(m);
    VTR_CALL_HOOK(entSvcTarget(), cameraMat, m);
    copyVec3(out, m[3]);
}

}  // namespace

void character_SetGangHook(GangHostileHook hook) { g_gangHook = hook; }

bool character_TargetIsFoe(const Character* source, const Character* target) {
    if (!source || !target) return false;
    const Character* s = resolveOwner(source);
    const Character* t = resolveOwner(target);
    if (s == t) t = target;
    // Gangs decide only when both sides have one. Without a hook, gangs 3 and 5 are foes even on
    // the same allegiance, while gangs 3 and 0 fall back to comparing allegiances.
    if (s->gang && t->gang) return gangsHostile(s->gang, t->gang);
    return s->allegiance != t->allegiance;
}

bool character_TargetIsFriend(const Character* source, const Character* target) {
    if (!source || !target) return false;
    const Character* s = resolveOwner(source);
    const Character* t = resolveOwner(target);
    // Members of the same gang are friends even if the hook calls that gang hostile to itself, so
    // with a hook this is not always the opposite of character_TargetIsFoe. A missing character
    // makes both tests false.
    if (s->gang && t->gang) return !gangsHostile(s->gang, t->gang) || s->gang == t->gang;
    return s->allegiance == t->allegiance;
}

// Combines the phase masks of an entity and its owners. Bits other than bit 0 add up along the
// chain, but bit 0 survives only if each entity in it has that bit: 3 with an owner's 5 gives 7,
// while 1 with an owner's 2 gives 2. root receives the last owner reached.
uint32_t entVisionPhaseChain(const Entity* e, const Entity** root) {
    uint32_t acc = e->allyMask;
    const Entity* seen[kCharChainMaxDepth + 1] = {e};
    const Entity* cur = e;
    for (int depth = 1; depth <= kCharChainMaxDepth && cur->erOwner; ++depth) {
        const Entity* owner = erGetEnt(cur->erOwner);
        // An unloaded owner or one already visited ends the climb, so a ring of owners cannot
        // inflate the chain up to the depth limit.
        if (!owner || std::find(seen, seen + depth, owner) != seen + depth) break;
        const uint32_t bits = owner->allyMask;
        const bool common = (acc & 1u) && (bits & 1u);
        acc = common ? acc | bits : (acc | bits) & ~1u;
        seen[depth] = cur = owner;
    }
    if (root) *root = cur;
    return acc;
}

bool entVisionPhasesMatch(const Entity* a, const Entity* b) {
    if (!a || !b) return true;
    const Entity* rootA = nullptr;
    const Entity* rootB = nullptr;
    const uint32_t mask = entVisionPhaseChain(a, &rootA) & entVisionPhaseChain(b, &rootB);
    if (mask == 0) return false;
    // When bit 1 is the only phase in common, two entities with characters must also be friends.
    if (mask == 2 && a->pchar && b->pchar && !character_TargetIsFriend(b->pchar, a->pchar)) return false;
    const int ea = a->allyMode, eb = b->allyMode;
    // Two entities in mode 2 match if their chains end at the same root, such as a pet and its
    // owner. With different roots they fail only when both roots are players. The modes come from
    // the entities themselves, not from their roots.
    if (ea == 2 && eb == 2) {
        if (rootA == rootB) return true;
        return !(isPlayer(rootA) && isPlayer(rootB));
    }
    return exclusivePhasesMatch(ea, eb);
}

// A destination has no owner or character, so the friend and root rules do not apply and mode 2
// simply matches mode 2.
bool entVisionPhasesMatchDestination(const Entity* e, const VisionPhaseDest* dest) {
    if (!e || !dest) return true;
    if ((entVisionPhaseChain(e, nullptr) & dest->allyMask) == 0) return false;
    return exclusivePhasesMatch(e->allyMode, dest->allyMode);
}

bool character_TargetMatchesType(const Character* source, const Character* target, int type, bool ignoreVision) {
    if (!source || !target || !source->entity || !target->entity) return false;
    if (!typeCondition(source, target, type)) return false;
    return ignoreVision || entVisionPhasesMatch(source->entity, target->entity);
}

bool character_TargetMatchesAnyType(const int* types, const Character* source, const Character* target,
                                    bool ignoreVision) {
    // One matching type is enough, so the backward order does not affect the result. An empty list
    // matches nothing.
    for (int i = eaSize(&types) - 1; i >= 0; --i)
        if (character_TargetMatchesType(source, target, types[i], ignoreVision)) return true;
    return false;
}

bool character_PowerAffectsTarget(const BasePower* power, const Character* source, const Character* target) {
    return power && character_TargetMatchesAnyType(power->pAffected, source, target,
                                                   power->bTargetsThroughVisionPhase != 0);
}

// True means the point is to be rejected: in at least one of five directions, down and four
// sideways, the ray found no wall that both queries agree on. Up is not tested, so open sky is no
// reason to reject. With no collision query set, all rays miss and the result is true.
bool location_IsEnclosed(const Vec3 p) {
    static const float dirs[5][3] = {{0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    bool open = false;
    for (const auto& d : dirs) {
        Vec3 end;
        scaleAddVec3(p, kEnclosureRay, d, end);
        TargetWorldHit first{};
        if (!collide(p, end, 0, kTargetCollEnclosureFirst, &first)) {
            open = true;
            continue;
        }
        // A hit without a surface settles nothing; this direction counts neither for nor against
        // the point.
        if (!first.hasSurface) continue;
        TargetWorldHit second{};
        // The second query passes what the first stopped at: a miss or another point means the
        // first hit was no real wall.
        if (!collide(p, end, 0, kTargetCollEnclosureSecond, &second) ||
            distance3Squared(first.pos, second.pos) >= kEnclosureSameSq)
            return true;
    }
    return open;
}

// The point needs 6 units of headroom below the scene's ceiling, nothing reported on the line from
// the camera, a clear column down from head height, and a false result from location_IsEnclosed.
bool location_IsTargetable(Vec3 p) {
    const float headY = p[1] + kLocationHeadroom;
    Vec3 cam;
    cameraPos(cam);
    bool hit = false;
    if (const auto findOnLine = VTR_HOOK_MEMBER(entSvcTarget(), findOnLine)) findOnLine(cam, p, &hit);
    if (headY > sceneMaxHeight() || hit) return false;
    const Vec3 above = {p[0], p[1] + kLocationHeadroom, p[2]};
    if (collide(above, p, kLocationClearance, kTargetCollClearance, nullptr)) return false;
    return !location_IsEnclosed(p);
}

// Three conditions must hold: a clear line from p to q, a clear line from p to 6 units above base,
// and p not rejected by location_IsEnclosed.
bool location_IsReachable(const Vec3 p, const Vec3 q, const Vec3 base) {
    if (collide(p, q, 0, kTargetCollReach, nullptr)) return false;
    const Vec3 above = {base[0], base[1] + kLocationHeadroom, base[2]};
    if (collide(p, above, 0, kTargetCollReach, nullptr)) return false;
    return !location_IsEnclosed(p);
}

// Tries points in order of preference and writes the chosen one to out. Returns 0 for a point at
// the cursor, 2 for a ray point lowered by 6 units, and 1 for a ray point as it is or for the
// final fallback.
int location_PlaceFromCursor(const Mat4 cursor, Vec3 out, const LocationHit* hit) {
    const float* up = cursor[1];
    scaleAddVec3(cursor[3], 1.01f, up, out);
    if (!hit) {
        // Without a ray there is nothing else to try, so the lowered point is returned without
        // another test.
        if (up[1] < 0 || !location_IsTargetable(out)) out[1] -= kLocationHeadroom;
        return 0;
    }
    const float len = lengthVec3(hit->dir);
    Vec3 step = {0, 0, 0};
    // step is 3 units long whatever the ray's length. A zero direction leaves it zero and avoids
    // dividing by 0.
    if (len > 0) scaleVec3(hit->dir, 3.0f / len, step);
    if (up[1] >= 0 && location_IsTargetable(out)) return 0;
    out[1] -= kLocationHeadroom;
    if (location_IsTargetable(out)) return 0;
    // Along the ray from its start: one step in, then five.
    if (len >= 10) {
        const float steps[2] = {1, 5};
        // The length limits keep the trial points well inside the ray: a ray of 30 units is tried
        // at 3 and 15 units from its start, one of 12 only at 3.
        for (int i = 0; i < (len >= 25 ? 2 : 1); ++i) {
            scaleAddVec3(hit->start, steps[i], step, out);
            if (location_IsTargetable(out)) return 1;
            out[1] -= kLocationHeadroom;
            if (location_IsTargetable(out)) return 2;
        }
    }
    // The fallback backs off 0.03 units from the hit along the ray and rises by 0.3. It is not
    // tested, so a result of 1 does not prove that the point is targetable.
    scaleAddVec3(hit->pos, -0.01f, step, out);
    out[1] += 0.3f;
    return 1;
}
