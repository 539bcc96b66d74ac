// Friend and foe with owners, vision phase chains, the power target types with confusion and
// PvP, and the location checks over a scripted world.
#include "character/targetrel.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/cmdcontrol.h"
#include "character/character.h"
#include "character/powerdefs.h"
#include "core/earray.h"
#include "entity/entclient.h"
#include "entity/entinstall.h"
#include "entity/entity.h"
#include "entity/enttargetsvc.h"
#include "entity/entservices.h"
#include "entity/teamup.h"
#include "protocol/groups.h"

namespace {

class Relations : public ::testing::Test {
protected:
    void SetUp() override {
        entResetForTests();
        entInstall();
        g_serverTimeValues.pvpmap = 0;
    }
    void TearDown() override {
        character_SetGangHook(nullptr);
        g_serverTimeValues.pvpmap = 0;
        entResetForTests();
        entSvcResetAll();
    }
    // An entity of a kind with a living character.
    Character* make(int kind, int allegiance, int gang = 0, int dbId = 0) {
        Entity* e = entAlloc();
        entTypes[e->slot].kind = kind;
        e->uniqueId = 1000 + e->slot;
        if (dbId) {
            e->dbId = dbId;
            entTrackDbId(e);
        }
        Character* c = character_Alloc();
        c->entity = e;
        c->allegiance = allegiance;
        c->gang = gang;
        c->attrCur.fHitPoints = 100;
        e->pchar = c;
        return c;
    }
    Character* hero(int gang = 0, int dbId = 0) {
        return make(dbId ? kEntKindPlayer : kEntKindCritter, kAllegianceHero, gang, dbId);
    }
    static void own(Character* pet, const Character* owner) { pet->entity->erOwner = erGetRef(owner->entity); }
    static void team(Character* c, std::initializer_list<int> ids) {
        Entity* e = c->entity;
        e->teamup = teamup_Create();
        e->teamId = 9;
        for (int id : ids) e->teamup->memberIds[e->teamup->memberCount++] = id;
    }
    static bool matches(const Character* s, const Character* t, int type, bool ignoreVision = false) {
        return character_TargetMatchesType(s, t, type, ignoreVision);
    }
};

TEST_F(Relations, FriendAndFoeByGangAllegianceAndOwner) {
    Character* gang5 = hero(5);
    Character* gang7 = hero(7);
    Character* gangless = hero();
    Character* villain = make(kEntKindCritter, kAllegianceVillain);
    Character* gang5Villain = make(kEntKindCritter, kAllegianceVillain, 5);
    struct Case {
        const Character *a, *b;
        bool foe, friendly;
    } cases[] = {
        {gang5, gang7, true, false},  // gangs outrank the shared allegiance
        {gang5, gang5Villain, false, true},
        {gang5, gangless, false, true},  // one gang 0: allegiances decide
        {gangless, villain, true, false},
        {gang5, villain, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(character_TargetIsFoe(c.a, c.b), c.foe) << c.a->gang << " " << c.b->gang;
        EXPECT_EQ(character_TargetIsFriend(c.a, c.b), c.friendly) << c.a->gang << " " << c.b->gang;
    }

    // A pet like its owner is judged as its owner, and never as its own foe.
    Character* owner = hero(5, 300);
    Character* pet = hero(5);
    own(pet, owner);
    EXPECT_FALSE(character_TargetIsFoe(owner, pet));
    EXPECT_TRUE(character_TargetIsFriend(pet, owner));
    EXPECT_TRUE(character_TargetIsFoe(pet, gang7));
    // A pet of another gang is judged by itself.
    Character* rebel = hero(7);
    own(rebel, owner);
    EXPECT_TRUE(character_TargetIsFoe(owner, rebel));
    EXPECT_FALSE(character_TargetIsFriend(rebel, owner));

    // An installed gang rule replaces the comparison.
    character_SetGangHook([](int a, int b) { return a + b == 12; });
    EXPECT_TRUE(character_TargetIsFoe(gang5, gang7));
    EXPECT_FALSE(character_TargetIsFriend(gang5, gang7));
    EXPECT_TRUE(character_TargetIsFriend(gang5, gang5Villain));
    EXPECT_FALSE(character_TargetIsFoe(gang5, gang5Villain));
}

TEST_F(Relations, VisionPhases) {
    struct Case {
        uint32_t maskA, maskB;
        int modeA, modeB;
        bool seen;
    } cases[] = {
        {1, 1, 0, 0, true},   {1, 4, 0, 0, false}, {5, 6, 0, 0, true},  {1, 1, 5, 5, true},
        {1, 1, 5, 6, false},  {1, 1, 1, 6, true},  {1, 1, 3, 0, true},  {1, 1, 3, 4, false},
        {1, 1, 4, 3, false},  {1, 1, 3, 3, true},  {1, 1, 2, 0, false},
    };
    for (const Case& c : cases) {
        Character* a = hero();
        Character* b = hero();
        a->entity->allyMask = c.maskA;
        b->entity->allyMask = c.maskB;
        a->entity->allyMode = c.modeA;
        b->entity->allyMode = c.modeB;
        EXPECT_EQ(entVisionPhasesMatch(a->entity, b->entity), c.seen) << c.maskA << "/" << c.maskB << " " << c.modeA << "/" << c.modeB;
    }
    EXPECT_TRUE(entVisionPhasesMatch(nullptr, hero()->entity));

    // Only phase 1 shared: friends see each other, foes do not.
    Character* a = hero();
    Character* ally = hero();
    Character* foe = make(kEntKindCritter, kAllegianceVillain);
    a->entity->allyMask = ally->entity->allyMask = foe->entity->allyMask = 2;
    EXPECT_TRUE(entVisionPhasesMatch(a->entity, ally->entity));
    EXPECT_FALSE(entVisionPhasesMatch(a->entity, foe->entity));
    const VisionPhaseDest phase1 = {2, 0};
    EXPECT_TRUE(entVisionPhasesMatchDestination(foe->entity, &phase1));

    // Exclusive phase 2: two players apart, a player and its own pet together, a critter with both.
    Character* p1 = hero(0, 101);
    Character* p2 = hero(0, 102);
    Character* pet = hero();
    Character* critter = hero();
    own(pet, p1);
    for (Character* c : {p1, p2, pet, critter}) c->entity->allyMode = 2;
    EXPECT_FALSE(entVisionPhasesMatch(p1->entity, p2->entity));
    EXPECT_TRUE(entVisionPhasesMatch(p1->entity, pet->entity));
    EXPECT_FALSE(entVisionPhasesMatch(pet->entity, p2->entity));  // the pet's root is a player
    EXPECT_TRUE(entVisionPhasesMatch(p1->entity, critter->entity));
    const VisionPhaseDest exclusive2 = {1, 2};
    EXPECT_TRUE(entVisionPhasesMatchDestination(p1->entity, &exclusive2));
}

TEST_F(Relations, PhaseChainsKeepPhaseZeroOnlyWhenAllHaveItAndStopOnLoops) {
    Character* top = hero(0, 200);
    Character* mid = hero();
    Character* pet = hero();
    own(mid, top);
    own(pet, mid);
    pet->entity->allyMask = 1 | 4;
    mid->entity->allyMask = 1 | 8;
    top->entity->allyMask = 1;
    const Entity* root = nullptr;
    EXPECT_EQ(entVisionPhaseChain(pet->entity, &root), 1u | 4 | 8);
    EXPECT_EQ(root, top->entity);
    mid->entity->allyMask = 8;  // one link without phase 0 drops it for the chain
    EXPECT_EQ(entVisionPhaseChain(pet->entity, &root), 4u | 8);

    // Owners naming each other: the walk ends.
    own(top, pet);
    entVisionPhaseChain(pet->entity, &root);
    EXPECT_NE(root, nullptr);
    EXPECT_TRUE(entVisionPhasesMatch(pet->entity, top->entity));
}

TEST_F(Relations, TargetTypesAliveAndDead) {
    Character* me = hero(0, 100);
    Character* ally = hero();
    Character* enemy = make(kEntKindCritter, kAllegianceMonster);
    Character* npc = make(kEntKindNpc, kAllegianceNone);
    Character* villainPlayer = make(kEntKindPlayer, kAllegianceVillain, 0, 400);
    villainPlayer->playerTypeByLocation = 1;
    Character* pet = hero();
    own(pet, me);
    Character* creation = hero();
    creation->entity->erCreator = erGetRef(me->entity);
    Character* deadAlly = hero();
    deadAlly->attrCur.fHitPoints = 0;
    Character* deadEnemy = make(kEntKindCritter, kAllegianceVillain);
    deadEnemy->attrCur.fHitPoints = -1;
    struct Case {
        const Character* target;
        int type;
        bool match;
    } cases[] = {
        {me, kTargetType_Caster, true},          {ally, kTargetType_Caster, false},
        {ally, kTargetType_Any, true},           {me, kTargetType_Any, false},
        {deadAlly, kTargetType_Any, false},      {villainPlayer, kTargetType_Player, true},
        {villainPlayer, kTargetType_PlayerVillain, true}, {villainPlayer, kTargetType_PlayerHero, false},
        {enemy, kTargetType_Villain, true},      {ally, kTargetType_Villain, false},
        {deadEnemy, kTargetType_DeadVillain, true}, {deadEnemy, kTargetType_Villain, false},
        {npc, kTargetType_NPC, true},            {ally, kTargetType_Friend, true},
        {deadAlly, kTargetType_Friend, false},   {deadAlly, kTargetType_DeadFriend, true},
        {deadAlly, kTargetType_DeadOrAliveFriend, true}, {ally, kTargetType_DeadOrAliveFriend, true},
        {deadAlly, kTargetType_DeadPlayerFriend, false},  // not a player
        {me, kTargetType_Friend, false},         {enemy, kTargetType_Foe, true},
        {deadEnemy, kTargetType_DeadFoe, true},  {deadEnemy, kTargetType_Foe, false},
        {ally, kTargetType_Foe, false},          {pet, kTargetType_MyPet, true},
        {pet, kTargetType_DeadMyPet, false},     {ally, kTargetType_DeadOrAliveMyPet, false},
        {creation, kTargetType_MyCreation, true}, {pet, kTargetType_MyCreation, false},
        {ally, kTargetType_Location, false},     {ally, kTargetType_Teleport, false},
        {ally, kTargetType_Position, false},     {ally, kTargetType_None, false},
        {ally, 99, false},
    };
    for (const Case& c : cases) EXPECT_EQ(matches(me, c.target, c.type), c.match) << "type " << c.type << " slot " << c.target->entity->slot;

    EXPECT_TRUE(matches(pet, me, kTargetType_MyOwner));
    EXPECT_FALSE(matches(creation, me, kTargetType_MyOwner));
    EXPECT_TRUE(matches(creation, me, kTargetType_MyCreator));
    EXPECT_FALSE(matches(nullptr, me, kTargetType_Any));

    // Another phase hides the target unless the power reaches through phases.
    enemy->entity->allyMask = 4;
    EXPECT_FALSE(matches(me, enemy, kTargetType_Foe));
    EXPECT_TRUE(matches(me, enemy, kTargetType_Foe, true));

    // Any of a list, and a power's affected types with its phase flag.
    int* types = nullptr;
    eaiPush(&types, kTargetType_Caster);
    eaiPush(&types, kTargetType_Foe);
    EXPECT_TRUE(character_TargetMatchesAnyType(types, me, me, false));
    EXPECT_TRUE(character_TargetMatchesAnyType(types, me, enemy, true));
    EXPECT_FALSE(character_TargetMatchesAnyType(types, me, ally, false));
    BasePower power{};
    power.pAffected = types;
    EXPECT_FALSE(character_PowerAffectsTarget(&power, me, enemy));
    power.bTargetsThroughVisionPhase = 1;
    EXPECT_TRUE(character_PowerAffectsTarget(&power, me, enemy));
    eaiDestroy(&types);
}

TEST_F(Relations, TeamsConfusionAndPvp) {
    Character* me = hero(0, 100);
    Character* mate = hero(0, 200);
    Character* enemy = make(kEntKindCritter, kAllegianceMonster);
    team(me, {100, 200});
    EXPECT_TRUE(matches(me, mate, kTargetType_Teammate));
    EXPECT_TRUE(matches(me, mate, kTargetType_Leaguemate));  // team mates count as league mates
    EXPECT_FALSE(matches(me, mate, kTargetType_Foe));
    mate->attrCur.fHitPoints = 0;
    EXPECT_TRUE(matches(me, mate, kTargetType_DeadTeammate));
    EXPECT_FALSE(matches(me, mate, kTargetType_Teammate));
    mate->attrCur.fHitPoints = 50;

    // A confused player may hit a team mate, not an enemy, and no team power works for it.
    me->attrCur.fConfused = 1;
    EXPECT_TRUE(matches(me, mate, kTargetType_Foe));
    EXPECT_FALSE(matches(me, enemy, kTargetType_Foe));
    EXPECT_FALSE(matches(me, mate, kTargetType_Teammate));
    EXPECT_TRUE(matches(me, enemy, kTargetType_Friend));  // friend powers go anywhere
    // So may its pet, whose owner is on the mate's team: the mate holds the record here.
    Character* pet = hero();
    own(pet, me);
    pet->attrCur.fConfused = 1;
    team(mate, {100, 200});
    EXPECT_TRUE(matches(pet, mate, kTargetType_Foe));
    me->attrCur.fConfused = 0;

    // A confused critter turns on its allies.
    Character* other = make(kEntKindCritter, kAllegianceMonster);
    enemy->attrCur.fConfused = 1;
    EXPECT_TRUE(matches(enemy, other, kTargetType_Foe));
    EXPECT_FALSE(matches(enemy, me, kTargetType_Foe));
    EXPECT_FALSE(matches(enemy, other, kTargetType_Friend));
    EXPECT_TRUE(matches(enemy, me, kTargetType_Friend));
    enemy->attrCur.fConfused = 0;

    // On a PvP map players need the switch on both sides, even as foes by gang.
    Character* p1 = hero(3, 301);
    Character* p2 = hero(4, 302);
    Character* p2pet = hero(4);
    own(p2pet, p2);
    EXPECT_TRUE(matches(p1, p2, kTargetType_Foe));
    g_serverTimeValues.pvpmap = 1;
    EXPECT_FALSE(matches(p1, p2, kTargetType_Foe));
    EXPECT_FALSE(matches(p1, p2pet, kTargetType_Foe));  // a pet is judged by its owner
    EXPECT_TRUE(matches(me, enemy, kTargetType_Foe));   // not two players
    p1->pvpActive = 1;
    EXPECT_FALSE(matches(p1, p2, kTargetType_Foe));
    p2->pvpActive = 1;
    EXPECT_TRUE(matches(p1, p2, kTargetType_Foe));
    EXPECT_TRUE(matches(p1, p2pet, kTargetType_Foe));
}

// A scripted world: each test says which queries hit; every query is logged.
struct FakeWorld {
    std::vector<std::vector<float>> calls;
    std::function<bool(const Vec3, const Vec3, float, uint32_t, TargetWorldHit*)> collide;
    bool cameraLineHits = false;
    float maxHeight = 900;
};
FakeWorld* g_world = nullptr;

class Locations : public Relations {
protected:
    void SetUp() override {
        Relations::SetUp();
        g_world = &world;
        // Walls all round: every ray hits, and there is room for a clearance sphere.
        world.collide = [](const Vec3, const Vec3, float r, uint32_t, TargetWorldHit* hit) {
            hit->hasSurface = false;
            return r == 0;
        };
        EntTargetServices s;
        s.cameraMat = [](Mat4 m) {
            identityMat4(m);
            setVec3(m[3], 0, 50, 0);
        };
        s.collide = [](const Vec3 a, const Vec3 b, float r, uint32_t f, TargetWorldHit* h) {
            g_world->calls.push_back({a[0], a[1], a[2], b[0], b[1], b[2], r, float(f)});
            return g_world->collide(a, b, r, f, h);
        };
        s.findOnLine = [](const Vec3, Vec3 end, bool* hit) -> const void* {
            if (g_world->cameraLineHits) {
                end[1] = 1;
                *hit = true;
            }
            return nullptr;
        };
        s.sceneMaxHeight = [] { return g_world->maxHeight; };
        entSvcSetTarget(s);
    }
    FakeWorld world;
};

TEST_F(Locations, EnclosureAndTargetability) {
    // Every direction blocked: properly inside, so not enclosed and targetable.
    Vec3 p = {0, 10, 0};
    EXPECT_FALSE(location_IsEnclosed(p));
    EXPECT_TRUE(location_IsTargetable(p));
    // One open direction: enclosed.
    world.collide = [](const Vec3 a, const Vec3 b, float r, uint32_t, TargetWorldHit*) { return r == 0 && b[0] <= a[0]; };
    EXPECT_TRUE(location_IsEnclosed(p));
    EXPECT_FALSE(location_IsTargetable(p));
    // A surface that the second query passes through counts as open.
    world.collide = [](const Vec3 a, const Vec3, float r, uint32_t f, TargetWorldHit* h) {
        h->hasSurface = r == 0 && f == kTargetCollEnclosureFirst;
        setVec3(h->pos, a[0], a[1] - (f == kTargetCollEnclosureFirst ? 1.0f : 5.0f), a[2]);
        return true;
    };
    EXPECT_TRUE(location_IsEnclosed(p));
    world.calls.clear();
    world.collide = [](const Vec3 a, const Vec3, float r, uint32_t, TargetWorldHit* h) {
        h->hasSurface = r == 0;
        setVec3(h->pos, a[0], a[1] - 1, a[2]);  // both queries agree
        return r == 0;
    };
    EXPECT_FALSE(location_IsEnclosed(p));
    EXPECT_EQ(world.calls.size(), 10u);  // five rays, each asked twice
    EXPECT_FLOAT_EQ(world.calls[0][4], 10 - 20000.0f);  // the first goes down
    EXPECT_EQ(uint32_t(world.calls[1][7]), kTargetCollEnclosureSecond);

    // Above MaxHeight - 6 nothing is targetable; the camera line moves the point when it hits.
    Vec3 high = {0, 894.5f, 0};
    EXPECT_FALSE(location_IsTargetable(high));
    Vec3 justBelow = {0, 893.5f, 0};
    EXPECT_TRUE(location_IsTargetable(justBelow));
    world.cameraLineHits = true;
    Vec3 q = {3, 10, 3};
    EXPECT_FALSE(location_IsTargetable(q));
    EXPECT_FLOAT_EQ(q[1], 1);
    world.cameraLineHits = false;
    // The clearance sphere above the point.
    world.collide = [](const Vec3, const Vec3, float r, uint32_t, TargetWorldHit* h) {
        h->hasSurface = false;
        return r == 0 || r == 1.0f;
    };
    EXPECT_FALSE(location_IsTargetable(p));

    // Reach: either ray blocked.
    world.collide = [](const Vec3, const Vec3 b, float, uint32_t f, TargetWorldHit* h) {
        h->hasSurface = false;
        return f != kTargetCollReach || b[1] == 16;  // blocked only towards the base's head
    };
    const Vec3 other = {5, 10, 0}, base = {0, 10, 9};
    EXPECT_FALSE(location_IsReachable(p, other, base));
    const Vec3 lowBase = {0, 0, 9};
    EXPECT_TRUE(location_IsReachable(p, other, lowBase));
}

TEST_F(Locations, CursorPlacement) {
    Mat4 m;
    identityMat4(m);
    setVec3(m[3], 0, 10, 0);
    Vec3 out;
    EXPECT_EQ(location_PlaceFromCursor(m, out, nullptr), 0);
    EXPECT_FLOAT_EQ(out[1], 11.01f);
    m[1][1] = -1;  // upside down: lowered
    EXPECT_EQ(location_PlaceFromCursor(m, out, nullptr), 0);
    EXPECT_FLOAT_EQ(out[1], 10 - 1.01f - 6);

    // Nothing targetable near the cursor: along the ray from its start, else at the hit.
    m[1][1] = 1;
    world.maxHeight = 10;  // the cursor at 11 and 5 fails; the ray's points at 0 pass
    LocationHit hit = {{0, 0, 0}, {30, 0, 0}, {30, 0, 0}};
    EXPECT_EQ(location_PlaceFromCursor(m, out, &hit), 1);
    EXPECT_FLOAT_EQ(out[0], 3);
    world.maxHeight = 3;  // only a lowered point passes
    EXPECT_EQ(location_PlaceFromCursor(m, out, &hit), 2);
    EXPECT_FLOAT_EQ(out[1], -6);
    world.maxHeight = -100;
    EXPECT_EQ(location_PlaceFromCursor(m, out, &hit), 1);
    EXPECT_FLOAT_EQ(out[0], 30 - 0.03f);
    EXPECT_FLOAT_EQ(out[1], 0.3f);
}

}  // namespace
