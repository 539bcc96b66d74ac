// Selection and perception, the in-view test, picks along a ray and under the mouse, tab
// targeting with its filters, and the nearest-target commands, over stand-in camera and world.
#include "entity/entpick.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/cmdcontrol.h"
#include "app/cmdgamevars.h"
#include "character/character.h"
#include "character/classes.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "character/targetrel.h"
#include "core/earray.h"
#include "entfixture.h"
#include "entity/entcoll.h"
#include "entity/entinstall.h"
#include "entity/entservices.h"
#include "entity/entplayer.h"
#include "entity/enttargetsvc.h"
#include "entity/motion.h"
#include "entity/teamup.h"
#include "protocol/groups.h"
#include "support/entity/seqkit.h"

using namespace enttest;

namespace {

// The stand-in camera, world and HUD.
struct Scene {
    Vec3 camPos = {0, 0, 50};
    std::vector<const Entity*> inBase;
    std::vector<const Entity*> pets;
    float wallTop = -1e9f;  // lines to points below this height are blocked
    bool frustumOn = false;
    float frustumMinY = 0;  // with the frustum on: only points at or above this are in view
    std::vector<uint32_t> lineFlags;
    std::vector<const void*> lineIgnores;
    const void* worldObject = nullptr;  // what findOnLine hits
    float worldHitZ = 0;
    Entity* selected = nullptr;
    int selections = 0;
    float bounds[4] = {0, 0, 0, 0};
    bool onScreen = false;
    std::vector<std::string> debug;
};
Scene* g_scene = nullptr;

int g_pieceTag = 0;
const void* pieceOf(const Entity* e) { return reinterpret_cast<const char*>(&g_pieceTag) + e->slot; }

class Picking : public EntTest {
protected:
    void SetUp() override {
        EntTest::SetUp();
        entInstall();
        g_scene = &scene;
        g_gameVars.placeentity = g_gameVars.debugCamera = g_gameVars.selectionDebug = 0;
        g_controlState.settings.firstPerson = 0;
        if (targetSelectAnyEntity()) targetToggleSelectAnyEntity();

        EntSeqServices seq = entSvcSeq();
        seq.libraryPiece = [](SeqInst*, Entity* e, bool) { return pieceOf(e); };
        entSvcSetSeq(seq);
        EntGraphicsServices gfx = entSvcGraphics();
        gfx.xyprintf = [](int, int, const char* text) { g_scene->debug.push_back(text); };
        entSvcSetGraphics(gfx);
        EntHudServices hud = entSvcHud();
        hud.isPlayerPet = [](Entity* e) {
            for (const Entity* p : g_scene->pets)
                if (p == e) return true;
            return false;
        };
        entSvcSetHud(hud);

        EntTargetServices s;
        s.cameraMat = [](Mat4 m) {
            identityMat4(m);
            copyVec3(m[3], g_scene->camPos);
        };
        s.pointInView = [](const Vec3 p) { return !g_scene->frustumOn || p[1] >= g_scene->frustumMinY; };
        s.lineBlocked = [](const Vec3, const Vec3 p, uint32_t flags, const void* ignore) {
            g_scene->lineFlags.push_back(flags);
            g_scene->lineIgnores.push_back(ignore);
            return p[1] < g_scene->wallTop;
        };
        s.findOnLine = [](const Vec3, Vec3 end, bool* hit) -> const void* {
            *hit = g_scene->worldObject != nullptr;
            if (*hit) end[2] = g_scene->worldHitZ;
            return g_scene->worldObject;
        };
        s.objectDef = [](const void* o) -> const void* { return o; };
        s.objectMat = [](const void*, float m[4][3]) { m[3][0] = 42; };
        s.screenBounds = [](Entity*, float out[4]) {
            std::memcpy(out, g_scene->bounds, sizeof g_scene->bounds);
            return g_scene->onScreen;
        };
        s.screenToWorldRay = [](float, float, float length, Vec3 start, Vec3 end) {
            copyVec3(start, g_scene->camPos);
            copyVec3(end, g_scene->camPos);
            end[2] -= length;
        };
        s.selectTarget = [](Entity* e) {
            g_scene->selected = e;
            ++g_scene->selections;
        };
        s.onPassiveBaseItem = [](const Entity* e) {
            for (const Entity* b : g_scene->inBase)
                if (b == e) return true;
            return false;
        };
        entSvcSetTarget(s);
        me = place(0, 0, 0, 1, kEntKindPlayer);
        me->dbId = 100;
        entTrackDbId(me);
        entInitPlayerVars(kEntKindPlayer, me);
        entSetOwnPlayer(me);
    }
    void TearDown() override {
        if (targetSelectAnyEntity()) targetToggleSelectAnyEntity();
        g_serverTimeValues.pvpmap = 0;
        for (int slot = 1; slot < entitiesMax; ++slot)
            if (entities[slot] && entities[slot]->pchar) eaDestroy(&entities[slot]->pchar->powerSets);
        EntTest::TearDown();
        SeqDoubles::dropAll();
        entSvcResetAll();
    }
    // An entity at a position with a server id and an upright capsule 2 wide and 6 tall.
    Entity* place(float x, float y, float z, int serverId, int kind = kEntKindCritter, FakeSeq** seqOut = nullptr) {
        Entity* e = entCreate();
        entTypes[e->slot].kind = kind;
        e->serverId = serverId;
        e->uniqueId = 5000 + e->slot;
        entFromServerId[serverId] = e;
        snprintf(e->name, sizeof e->name, "Roreduzaro%d", serverId);
        const Vec3 pos = {x, y, z};
        entSetPos(e, pos);
        FakeSeq* s = SeqDoubles::attach(e);
        setVec3(s->type.capsuleSize, 2, 6, 2);
        s->type.selection = kEntSelectionCapsule;
        if (seqOut) *seqOut = s;
        return e;
    }
    static Character* give(Entity* e, int allegiance) {
        if (!e->pchar) e->pchar = character_Alloc();
        e->pchar->entity = e;
        e->pchar->allegiance = allegiance;
        e->pchar->attrCur.fHitPoints = 10;
        return e->pchar;
    }
    // The ray of the camera straight down its view, through x, y.
    int pickAt(float x, float y, const float* screen = nullptr, const void* worldHit = nullptr) {
        const Vec3 start = {x, y, scene.camPos[2]}, end = {x, y, -100};
        return cursorPickOnRay(start, end, screen, worldHit);
    }

    SeqDoubles seqs;
    Scene scene;
    Entity* me = nullptr;
};

TEST_F(Picking, StealthAgainstPerception) {
    Character* viewer = give(me, kAllegianceHero);
    Entity* sneak = place(30, 0, 0, 20);
    give(sneak, kAllegianceVillain)->attrCur.fStealthRadiusPlayer = 40;
    viewer->attrCur.fPerceptionRadius = 60;
    EXPECT_FALSE(entIsPerceivable(sneak));  // 30 + 40 >= 60
    EXPECT_FALSE(entIsSelectable(sneak));
    EXPECT_EQ(sneak->fadeState, kEntFadeOut);
    EXPECT_TRUE(SeqDoubles::of(sneak)->data.stealthed);
    viewer->attrCur.fPerceptionRadius = 80;
    EXPECT_TRUE(entIsPerceivable(sneak));
    EXPECT_TRUE(entIsSelectable(sneak));
    EXPECT_EQ(sneak->fadeState, kEntFadeIn);
    EXPECT_FALSE(SeqDoubles::of(sneak)->data.stealthed);

    // Without stealth, distance against perception; a far fade distance extends it once the
    // perception reaches the class's base.
    Entity* far = place(100, 0, 0, 21);
    give(far, kAllegianceVillain);
    EXPECT_FALSE(entIsPerceivable(far));
    SeqDoubles::of(far)->type.fadeOutFinish = 150;
    EXPECT_TRUE(entIsPerceivable(far));
    CharacterClass cls{};
    CharacterAttributes base{};
    base.fPerceptionRadius = 90;
    eaPush(&cls.ppattrBase, &base);
    viewer->characterClass = &cls;
    EXPECT_FALSE(entIsPerceivable(far));  // 80 is below the base of 90
    viewer->characterClass = nullptr;
    eaDestroy(&cls.ppattrBase);

    // Friends and entities without a character are always seen.
    give(far, kAllegianceHero);
    SeqDoubles::of(far)->type.fadeOutFinish = 0;
    EXPECT_TRUE(entIsPerceivable(far));
    EXPECT_TRUE(entIsPerceivable(place(500, 0, 0, 22)));

    // A team mate stays selectable though unseen.
    sneak->dbId = 200;
    viewer->attrCur.fPerceptionRadius = 10;
    EXPECT_FALSE(entIsSelectable(sneak));
    me->teamup = teamup_Create();
    me->teamId = 3;
    me->teamup->memberIds[0] = 200;
    me->teamup->memberCount = 1;
    EXPECT_TRUE(entIsSelectable(sneak));
    EXPECT_EQ(sneak->fadeState, kEntFadeOut);
}

TEST_F(Picking, WhatBarsSelection) {
    FakeSeq* seq = nullptr;
    Entity* e = place(0, 0, -10, 30, kEntKindCritter, &seq);
    EXPECT_TRUE(entIsSelectable(e));
    e->entFlags |= kEntFlagSelectable;  // the server's flag bars selection
    EXPECT_FALSE(entIsSelectable(e));
    e->entFlags = 0;
    seq->type.notSelectable = true;
    EXPECT_FALSE(entIsSelectable(e));
    seq->type.notSelectable = false;
    seq->moves[kMoveAttack].flags |= kSeqMoveNotSelectable;
    seq->rebuildViews();
    seq->data.curMove = kMoveAttack;
    EXPECT_FALSE(entIsSelectable(e));
    seq->data.curMove = kMoveReady;
    e->selectionBarred = 1;
    EXPECT_FALSE(entIsSelectable(e));
    e->selectionBarred = 0;
    // On the server's list, searched by reference.
    me->pl->targetList = static_cast<EntityRef*>(std::malloc(sizeof(EntityRef) * 2));
    me->pl->targetList[0] = erGetRef(me);
    me->pl->targetList[1] = erGetRef(e);
    me->pl->targetCount = me->pl->targetMax = 2;
    EXPECT_TRUE(entIsServerHidden(e));
    EXPECT_FALSE(entIsSelectable(e));
    me->pl->targetCount = 1;
    EXPECT_TRUE(entIsSelectable(e));
    // The phase flag follows the fade state.
    EXPECT_TRUE(seq->data.phaseHidden);
    e->fadeState = kEntFadeSettled;
    entIsSelectable(e);
    EXPECT_FALSE(seq->data.phaseHidden);
    // Any debug override selects everything.
    e->entFlags |= kEntFlagSelectable;
    g_gameVars.placeentity = 1;
    EXPECT_TRUE(entIsSelectable(e));
    g_gameVars.placeentity = 0;
    targetToggleSelectAnyEntity();
    EXPECT_TRUE(entIsSelectable(e));
}

TEST_F(Picking, InViewAtThreeHeightsAndThreeOffsets) {
    Entity* e = place(0, 0, -10, 40);
    EXPECT_TRUE(targetGatherCandidates(e));
    scene.wallTop = 5;  // a wall hides the feet and the middle; the line 6 up passes
    EXPECT_TRUE(targetGatherCandidates(e));
    scene.wallTop = 7;
    scene.lineFlags.clear();
    EXPECT_FALSE(targetGatherCandidates(e));
    EXPECT_EQ(scene.lineFlags.size(), 9u);
    EXPECT_EQ(scene.lineFlags[0], kTargetCollInView);
    scene.wallTop = -1e9f;
    scene.frustumOn = true;
    scene.frustumMinY = 6;  // only the highest point is inside
    EXPECT_TRUE(targetGatherCandidates(e));
    scene.frustumMinY = 7;
    EXPECT_FALSE(targetGatherCandidates(e));
    targetToggleSelectAnyEntity();
    EXPECT_TRUE(targetGatherCandidates(e));
    targetToggleSelectAnyEntity();
    scene.frustumOn = false;
    // A library piece's own object does not hide it.
    SeqDoubles::of(e)->type.collisionType = kEntCollisionLibraryPiece;
    scene.lineIgnores.clear();
    scene.lineFlags.clear();
    EXPECT_TRUE(targetGatherCandidates(e));
    EXPECT_EQ(scene.lineIgnores[0], pieceOf(e));
    EXPECT_EQ(scene.lineFlags[0], kTargetCollInViewIgnoring);
}

TEST_F(Picking, RayPicksTheNearestCapsule) {
    place(0, 0, -20, 51);
    place(0, 0, -10, 52);
    place(1.5f, 0, -10, 53);  // its axis is 1.5 from the ray: outside a radius of 1
    place(0, 0, -10, 54);     // level with 52: the first found stays
    EXPECT_EQ(pickAt(0.5f, 3), 52);
    EXPECT_EQ(pickAt(2.2f, 3), 53);
    EXPECT_EQ(pickAt(3.5f, 3), 0);
    EXPECT_EQ(pickAt(0, 8), 0);  // above the capsules
    // A lying capsule is hit at its far end, 4.5 from where the entity stands.
    FakeSeq* lying = nullptr;
    place(20, 0, -10, 55, kEntKindCritter, &lying);
    setVec3(lying->type.capsuleSize, 10, 2, 2);
    EXPECT_EQ(pickAt(24.5f, 0.5f), 55);
    EXPECT_EQ(pickAt(25.5f, 0.5f), 0);
    // Beyond the ray's end (its distance from the camera plus the radius) nothing is picked.
    const Vec3 start = {0, 3, 50}, shortEnd = {0, 3, 25};
    EXPECT_EQ(cursorPickOnRay(start, shortEnd, nullptr, nullptr), 0);
    // The player is never picked, unless a debug override is on in third person.
    Entity* self = me;
    const Vec3 ahead = {0, 0, -5};
    entSetPos(self, ahead);
    EXPECT_EQ(pickAt(0, 3), 52);
    g_gameVars.debugCamera = 1;
    EXPECT_EQ(pickAt(0, 3), 1);
    g_controlState.settings.firstPerson = 1;
    EXPECT_EQ(pickAt(0, 3), 52);
    g_gameVars.debugCamera = 0;
    g_controlState.settings.firstPerson = 0;
    // Debug display.
    g_gameVars.selectionDebug = 1;
    pickAt(0, 3);
    ASSERT_GE(scene.debug.size(), 2u);
    EXPECT_EQ(scene.debug[0].rfind("EndLen ", 0), 0u);
    EXPECT_EQ(scene.debug[1].rfind("Roreduzaro", 0), 0u);
}

TEST_F(Picking, ScreenBoundsAndWorldObjects) {
    FakeSeq* bones = nullptr;
    place(0, 0, -10, 61, kEntKindCritter, &bones);
    bones->type.selection = kEntSelectionBones;
    const float inside[2] = {105, 100}, outside[2] = {120, 100};
    scene.bounds[0] = 90;
    scene.bounds[1] = 80;
    scene.bounds[2] = 110;
    scene.bounds[3] = 120;
    EXPECT_EQ(pickAt(50, 50, inside), 0);  // off screen
    scene.onScreen = true;
    EXPECT_EQ(pickAt(50, 50, inside), 61);  // the bounds decide, not the ray
    const float margin[2] = {115.5f, 100};
    EXPECT_EQ(pickAt(50, 50, margin), 61);
    EXPECT_EQ(pickAt(50, 50, outside), 0);
    EXPECT_EQ(pickAt(0, 3), 61);  // no screen point: the capsule

    // A door is picked only through its world object, also beyond the ray's end.
    FakeSeq* door = nullptr;
    Entity* d = place(10, 0, -80, 62, kEntKindCritter, &door);
    door->type.collisionType = kEntCollisionDoor;
    EXPECT_EQ(pickAt(10, 3), 0);
    const Vec3 start = {10, 3, 50}, end = {10, 3, 0};
    EXPECT_EQ(cursorPickOnRay(start, end, nullptr, pieceOf(d)), 62);
    EXPECT_EQ(cursorPickOnRay(start, end, nullptr, &scene), 0);

    // Along a line the world hit shortens the ray and reports its object.
    PickResult r{};
    bool hit = false;
    Vec3 lineEnd = {0, 3, -100};
    scene.worldObject = &scene;
    scene.worldHitZ = -15;
    const Vec3 lineStart = {0, 3, 50};
    EXPECT_TRUE(cursorPickAlongLine(lineStart, lineEnd, &hit, &r, nullptr));
    EXPECT_TRUE(hit);
    EXPECT_FLOAT_EQ(lineEnd[2], -15);
    EXPECT_EQ(r.entId, 61);
    EXPECT_EQ(r.tracker, &scene);
    EXPECT_FLOAT_EQ(r.mat[3][0], 42);

    // Under the mouse: the object is reported with its definition only within the limit.
    Vec3 endOut, offset;
    EXPECT_TRUE(cursorPickUnderMouse(105, 100, 200, &r, endOut, nullptr, &hit, 1000, offset));
    EXPECT_EQ(r.entId, 61);
    EXPECT_EQ(r.def, &scene);
    EXPECT_FLOAT_EQ(offset[2], -15 - 50);
    scene.worldHitZ = -400;
    scene.onScreen = false;
    EXPECT_FALSE(cursorPickUnderMouse(105, 100, 500, &r, endOut, nullptr, &hit, 100, nullptr));
    EXPECT_EQ(r.def, nullptr);
}

TEST_F(Picking, TabWalksByDistanceThenIdAndWraps) {
    place(5, 0, 0, 9);
    place(0, 0, 10, 7);
    place(-10, 0, 0, 3);
    EXPECT_EQ(targetSelectNext(9, false, 0, 0, 0, 0, 0, ""), 3);
    EXPECT_EQ(targetSelectNext(3, false, 0, 0, 0, 0, 0, ""), 7);
    EXPECT_EQ(targetSelectNext(7, false, 0, 0, 0, 0, 0, ""), 9);
    EXPECT_EQ(targetSelectNext(0, false, 0, 0, 0, 0, 0, ""), 9);
    EXPECT_EQ(targetSelectNext(0, true, 0, 0, 0, 0, 0, ""), 7);  // the farthest
    EXPECT_EQ(targetSelectNext(7, true, 0, 0, 0, 0, 0, ""), 3);
    EXPECT_EQ(targetSelectNext(3, true, 0, 0, 0, 0, 0, ""), 9);
    EXPECT_EQ(targetSelectNext(9, true, 0, 0, 0, 0, 0, ""), 7);
    // With only the current one left it stays; with nothing, the current id comes back.
    EXPECT_EQ(targetSelectNext(9, false, 0, 0, 0, 0, 0, "Roreduzaro9"), 9);
    EXPECT_EQ(targetSelectNext(12, false, 0, 0, 0, 0, 0, "Nobody"), -1);
}

TEST_F(Picking, TabFilters) {
    Character* pc = give(me, kAllegianceHero);
    pc->attrCur.fPerceptionRadius = 500;
    Entity* enemy = place(5, 0, 0, 11);
    Entity* deadEnemy = place(6, 0, 0, 12);
    Entity* ally = place(7, 0, 0, 13);
    Entity* pet = place(8, 0, 0, 14);
    give(enemy, kAllegianceVillain);
    give(deadEnemy, kAllegianceVillain)->attrCur.fHitPoints = 0;
    give(ally, kAllegianceHero);
    give(pet, kAllegianceHero);
    scene.pets = {pet};
    scene.inBase = {ally, pet};
    auto all = [](int foe, int alive, int base, int petF, int team, const char* name) {
        std::vector<int> ids;
        int id = targetSelectNext(0, false, foe, alive, base, petF, team, name);
        for (int n = 0; n < 8 && id > 0 && std::find(ids.begin(), ids.end(), id) == ids.end(); ++n) {
            ids.push_back(id);
            id = targetSelectNext(id, false, foe, alive, base, petF, team, name);
        }
        return ids;
    };
    using V = std::vector<int>;
    EXPECT_EQ(all(1, 1, 0, 0, 0, ""), V({11}));
    EXPECT_EQ(all(1, -1, 0, 0, 0, ""), V({12}));
    EXPECT_EQ(all(1, 0, 0, 0, 0, ""), V({11, 12}));
    EXPECT_EQ(all(-1, 1, 0, 0, 0, ""), V({13, 14}));
    EXPECT_EQ(all(0, 0, -1, 0, 0, ""), V({13, 14}));  // base and notbase split the set
    EXPECT_EQ(all(0, 0, 1, 0, 0, ""), V({11, 12}));
    EXPECT_EQ(all(0, 0, 0, -1, 0, ""), V({14}));
    EXPECT_EQ(all(0, 0, 0, 1, 0, ""), V({11, 12, 13}));
    ally->dbId = 300;
    me->teamup = teamup_Create();
    me->teamId = 1;
    me->teamup->memberIds[0] = 300;
    me->teamup->memberCount = 1;
    EXPECT_EQ(all(0, 0, 0, 0, -1, ""), V({13}));
    EXPECT_EQ(all(0, 0, 0, 0, 1, ""), V({11, 12, 14}));
    EXPECT_EQ(all(0, 0, 0, 0, 0, "ZARO1"), V({11, 12, 13, 14}));
    EXPECT_EQ(all(0, 0, 0, 0, 0, "zaro13"), V({13}));
    // A confused player's foe filter lets everyone through.
    pc->attrCur.fConfused = 1;
    EXPECT_EQ(all(1, 1, 0, 0, 0, ""), V({11, 12, 13, 14}));
    pc->attrCur.fConfused = 0;
    // Enemy players cannot be found by name; friendly ones can.
    Entity* rival = place(9, 0, 0, 15, kEntKindPlayer);
    give(rival, kAllegianceVillain);
    EXPECT_EQ(all(0, 0, 0, 0, 0, "zaro15"), V());
    rival->pchar->allegiance = kAllegianceHero;
    EXPECT_EQ(all(0, 0, 0, 0, 0, "zaro15"), V({15}));
}

TEST_F(Picking, NearestOfKindAndForPower) {
    Character* pc = give(me, kAllegianceHero);
    pc->attrCur.fPerceptionRadius = 500;
    Entity* near = place(5, 0, 0, 21);
    Entity* nearLeaving = place(3, 0, 0, 22);
    nearLeaving->entFlags |= 0x2;
    Entity* far = place(9, 0, 0, 23);
    Entity* npc = place(4, 0, 0, 24, kEntKindNpc);
    targetSelectNearestOfKind(kEntKindCritter, 0);
    EXPECT_EQ(scene.selected, near);
    targetSelectNearestOfKind(kEntKindCritter, 1);
    EXPECT_EQ(scene.selected, nearLeaving);
    targetSelectNearestOfKind(kEntKindNpc, 0);
    EXPECT_EQ(scene.selected, npc);
    targetSelectNearestOfKind(kEntKindPlayer, 0);  // only the player itself
    EXPECT_EQ(scene.selected, nullptr);

    give(near, kAllegianceHero);
    give(far, kAllegianceVillain);
    give(nearLeaving, kAllegianceVillain);
    nearLeaving->entFlags = 0;
    BasePower def{};
    def.eTargetType = kTargetType_Foe;
    eaiPush(&def.pAffected, kTargetType_Foe);
    Power power{};
    power.pDefinition = &def;
    PowerSet set{};
    eaPush(&set.ppPowerList, &power);
    eaPush(&pc->powerSets, &set);
    targetSelectNearestForPower(0, 0);
    EXPECT_EQ(scene.selected, nearLeaving);
    // A taunt leaves only the taunter.
    me->pl->thirdRef = erGetRef(far);
    targetSelectNearestForPower(0, 0);
    EXPECT_EQ(scene.selected, far);
    me->pl->thirdRef = 0;
    targetSelectNearestForPower(0, 1);  // no such power
    EXPECT_EQ(scene.selected, nullptr);
    eaDestroy(&set.ppPowerList);
    eaiDestroy(&def.pAffected);
}

}  // namespace
