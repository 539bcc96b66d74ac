// Effect-node bodies as the program wires them to the physics wrapper: hulls cooked once under
// their shape name and made into bodies, joints that wait for their actor, and the kinematic
// sphere of a drag force moved to the node's pose.
#include <gtest/gtest.h>

#include <cmath>

#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "fx/fxengine.h"
#include "fx/fxgeo.h"
#include "movement/player.h"
#include "physics/nwstream.h"
#include "physics/nwwrapper.h"
#include "physics/playerat.h"
#include "program.h"
#include "support/world/kitfloor.h"
#include "support/world/worldkit.h"
#include "world/group.h"
#include "world/groupnovodex.h"
#include "world/worldreceive.h"
#include "world/worldservices.h"

namespace {

// The scratch world and player below clear the world's and the player's tables, which the
// program installed once for the whole process: they are put back afterwards, so that the tests
// after these find the program as it started.
class KeptTables {
public:
    // The copies must be taken while the program's tables are still filled, so this object has to
    // be constructed after the install and before the scratch world and player clear them.
    KeptTables()
        : graphics_(worldSvcGraphics()), textures_(worldSvcTextures()), effects_(worldSvcEffects()),
          bases_(worldSvcBases()), editor_(worldSvcEditor()), entities_(worldSvcEntities()),
          physics_(worldSvcPhysics()), loader_(worldSvcLoader()), defs_(worldSvcDefs()),
          receive_(worldReceiveServices()), player_(playerHooks()) {}
    ~KeptTables() {
        worldSvcSetGraphics(graphics_);
        worldSvcSetTextures(textures_);
        worldSvcSetEffects(effects_);
        worldSvcSetBases(bases_);
        worldSvcSetEditor(editor_);
        worldSvcSetEntities(entities_);
        worldSvcSetPhysics(physics_);
        worldSvcSetLoader(loader_);
        worldSvcSetDefs(defs_);
        worldSetReceiveServices(receive_);
        playerSetHooks(player_);
    }
    // A copy would write the same tables back a second time when it died, over whatever had been
    // set by then.
    KeptTables(const KeptTables&) = delete;
    KeptTables& operator=(const KeptTables&) = delete;

private:
    // The tables are held by value: a reference would show the cleared tables and leave nothing to
    // put back.
    WorldGraphicsServices graphics_;
    WorldTextureServices textures_;
    WorldEffectServices effects_;
    WorldBaseServices bases_;
    WorldEditorServices editor_;
    WorldEntityServices entities_;
    WorldPhysicsServices physics_;
    WorldLoaderServices loader_;
    WorldDefServices defs_;
    WorldReceiveServices receive_;
    PlayerHooks player_;
};

// Setup sits in the constructor and destructor instead of SetUp and TearDown, so member order
// matters. All members exist before the constructor's body runs, and the destructor's body shuts
// the physics core down while they still live. They then go in reverse order: floor, player, scope
// and last the kept tables.
class FxBodies : public ::testing::Test {
protected:
    FxBodies() {
        nwInstall();
        g_gameVars.physics = 1;
        nwFlags() = NwFlags{};
        GroupDef* d = vtrtest::kitCube("grpFloor", 50);
        // The group only points at the fixture's floor model, so the physics core must be shut
        // down before the floor is destroyed.
        d->model = &floor.model;
        vtrtest::kitRoot(d, 0, 0, 0);
        // EXPECT, because gtest's ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(nwCoreInit());
        nwCmdThreaded(0);
    }
    ~FxBodies() override {
        nwCoreDeinit();
        g_gameVars.physics = 0;
        NwSharedStream::freeBuffer();
    }
    // Advances n steps of a thirtieth of a second. The loop's frame number is raised before each
    // update, so no two updates run under the same number.
    static void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ++g_frame.loopFrames;
            nwEngineUpdate(1.0 / 30);
        }
    }
    // Fields not set here are zero, the position included; tests that need a place or another size
    // change the returned copy.
    static FxGeoBody body(float density) {
        FxGeoBody b{};
        b.density = density;
        b.radius = 1;
        b.group = 3;
        b.drag = 0.5f;
        b.angularDrag = 0.25f;
        b.extraGravity = 1;  // "PhysGravity" 2
        return b;
    }
    // The comma expression runs the install for its effect and yields true. Being the first
    // member, it fills the tables before the next one copies them.
    bool installed = (clienttest::installProgram(), true);
    KeptTables kept;  // destroyed after the scope and the player
    clienttest::ProgramWorld scope;
    physicstest::PlayerAt player{0, 0, 0};
    vtrtest::KitFloor floor{50, kCtriPhysicsFlag, kCtriPhysicsFlag};
};

TEST_F(FxBodies, HullsAreCookedOnceAndJointsWaitForTheActor) {
    const FxGeoPhysicsHooks& phys = fxGeoPhysicsHooks();
    ASSERT_TRUE(phys.active && phys.active());
    EXPECT_FALSE(phys.hardware());
    const char* name = "VeraviriRockScale:1.00,1.00,1.00";
    EXPECT_FALSE(phys.convexExists(name));
    // All five points are corners of the hull: the fifth lies outside the tetrahedron of the other
    // four.
    const Vec3 hull[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    phys.cookConvex(name, hull, 5, 2);
    EXPECT_TRUE(phys.convexExists(name));

    Mat4 pose;
    identityMat4(pose);
    pose[3][1] = 20;
    const FxGeoBody b = body(2);
    const int id = phys.createConvex(name, pose, &b);
    ASSERT_GT(id, 0);
    NwEmissary* em = nwEmissaryFind(id);
    ASSERT_NE(em, nullptr);
    EXPECT_FLOAT_EQ(em->drag, 0.5f);
    EXPECT_FLOAT_EQ(em->jointDrag, 0.25f);
    // The extra gravity of 1 becomes a constant acceleration of one more gravity, which with the
    // world's own makes the 2 of "PhysGravity".
    EXPECT_FLOAT_EQ(em->constantAcceleration[1], nwGetGravityY());

    FxGeoJoint joint{};
    joint.dofs = kPhysJointRotateX | kPhysJointTranslateY;
    joint.linLimit = 1;
    joint.collidesWorld = true;
    // No frame has run since the body was made, so the joint is parked on the emissary. The next
    // frame makes the actor, attaches the joint and empties the pending slot.
    phys.addJoint(id, pose, &joint);
    EXPECT_NE(em->pendingJoint, nullptr);
    EXPECT_TRUE(em->flags & kNwEmJointCollidesWorld);
    frames(1);
    ASSERT_NE(nwEmissaryGetActor(id), nullptr);
    EXPECT_EQ(pxBodyKind(nwEmissaryGetActor(id)), kPxBodyDynamic);
    EXPECT_EQ(pxBodyShapeGroup(nwEmissaryGetActor(id)), kNwShapeGroupSmallDebris) << "kind 2, joined to the world";
    EXPECT_TRUE(em->flags & kNwEmHasJoint);
    EXPECT_EQ(em->pendingJoint, nullptr);

    Mat4 state;
    Vec3 v, w;
    EXPECT_TRUE(phys.bodyState(id, state, v, w));
    // One step has run since the body was placed at height 20; the tolerance leaves room for its
    // motion.
    EXPECT_NEAR(state[3][1], 20, 0.5f);
    phys.release(id);
    // The release is checked after a further frame, when the id no longer gives a state.
    frames(1);
    EXPECT_FALSE(phys.bodyState(id, state, v, w));
}

TEST_F(FxBodies, TheDragSphereIsKinematicAndFollowsItsPose) {
    const FxGeoPhysicsHooks& phys = fxGeoPhysicsHooks();
    // The negative density is what makes this body kinematic; the other tests pass 2 and the hull
    // comes out dynamic.
    FxGeoBody b = body(-1);
    setVec3(b.pos, 3, 10, 0);
    const int id = phys.createSphere(&b);
    ASSERT_GT(id, 0);
    frames(1);
    const PxBody* actor = nwEmissaryGetActor(id);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(pxBodyKind(actor), kPxBodyKinematic);
    EXPECT_EQ(pxBodyShapeGroup(actor), kNwShapeGroupEntity);

    Mat4 to;
    identityMat4(to);
    // The target differs from the start (3, 10, 0) by 5 in x and 2 in z but not in height, so any
    // change in y could only come from falling.
    setVec3(to[3], 8, 10, 2);
    phys.moveKinematic(id, to);
    frames(2);
    Mat4 now;
    nwActorGetMat(nwEmissaryGetActor(id), now);
    EXPECT_NEAR(now[3][0], 8, 0.01f);
    EXPECT_NEAR(now[3][2], 2, 0.01f);
    EXPECT_NEAR(now[3][1], 10, 0.01f) << "a kinematic body does not fall";
}

// A falling body's landing reaches the effect's contact step through its emissary: the impact
// bits and strength, cleared once handled; its speed only once the actor exists.
TEST_F(FxBodies, AFallingBodysLandingIsTheEffectsContact) {
    const FxGeoPhysicsHooks& phys = fxGeoPhysicsHooks();
    const FxPhysicsHooks& events = fxPhysicsHooks();
    ASSERT_TRUE(events.contact && events.clearContact && events.speed && events.jointBroken);
    ASSERT_TRUE(events.clientPhysicsActive && events.clientPhysicsActive());
    EXPECT_FALSE(events.hardwarePhysics());
    FxGeoBody b = body(2);
    b.radius = 0.5f;
    b.group = 1;  // debris: its touches with the world are reported
    setVec3(b.pos, 0, 3, 0);
    const int id = phys.createSphere(&b);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(std::isinf(events.speed(uint32_t(id)))) << "no actor yet";
    FxContact contact{};
    bool landed = false;
    // At most 120 steps, four simulated seconds, ending at the first impact. The contact's bits
    // are looked at only when the call has filled it in.
    for (int i = 0; i < 120 && !landed; ++i) {
        frames(1);
        landed = events.contact(uint32_t(id), &contact) && (contact.pending & 3);
    }
    ASSERT_TRUE(landed);
    EXPECT_GT(contact.strength, 0);
    EXPECT_TRUE(std::isfinite(events.speed(uint32_t(id))));
    events.clearContact(uint32_t(id));
    // Clearing removes the impact bits, not the body: the call still succeeds, whereas the unknown
    // id below makes it return false.
    ASSERT_TRUE(events.contact(uint32_t(id), &contact));
    EXPECT_EQ(contact.pending & 3, 0);
    Mat4 pose;
    EXPECT_FALSE(events.jointBroken(uint32_t(id), pose));
    EXPECT_FALSE(events.contact(987654, &contact)) << "an unknown body";
    phys.release(id);
}

}  // namespace
