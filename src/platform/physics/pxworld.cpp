// The rigid-body engine over Bullet (see pxworld.h).
#include "platform/physics/pxworld.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <LinearMath/btConvexHullComputer.h>
#include <LinearMath/btSerializer.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// pxMeshCreate refuses a stream whose first two dwords differ from this number and the version
// below, so a change to the cooked layout needs a new version or older data would be read as if it
// had the new form.
constexpr uint32_t kMeshMagic = 0x4D525456;   // "VTRM"
constexpr uint32_t kMeshVersion = 1;
constexpr uint32_t kMeshKindTriangles = 1;
constexpr uint32_t kMeshKindConvex = 2;
// The size limit of the material table, the default entry included, so the highest index
// pxMaterialCreate can give is 65534.
constexpr int kMaterialMax = 65535;
constexpr float kPi = 3.14159265358979f;

// One contact report, filled on the stepping thread by afterSubStep and handed to the contact
// callback by the fetch. Events holds a single flag, so a pair that both starts and goes on
// touching in one sub-step makes two reports.
struct Report {
    PxContactPair pair;
    uint32_t events;
};

// A joint that went over its limit during a step. The joint itself stays alive until the fetch has
// asked the jointBreak callback about it.
struct JointBreak {
    PxJoint* joint;
    float impulse;
};

}  // namespace

// Freed by meshDrop once the owner has released it and no body uses it, whichever comes last. The
// array and the shape point into points and indices, so neither vector may change or be resized
// while the shape lives.
struct PxMesh {
    int type = kPxShapeMesh;
    std::vector<float> points;
    std::vector<int32_t> indices;
    float volume = 0;
    btTriangleIndexVertexArray* array = nullptr;
    btBvhTriangleMeshShape* shape = nullptr;   // shared by every body of a triangle mesh
    int users = 0;
    bool released = false;
};

// Pairs a Bullet body with a copy of its state. The getters for pose, velocity and sleep answer
// from the copy, which the stepping thread does not write, so they can be called while a step
// runs. The copy is renewed by takeSnapshot.
struct PxBody {
    PxWorld* world = nullptr;
    btRigidBody* rb = nullptr;
    btCollisionShape* shape = nullptr;    // owned unless it is the mesh's
    btDefaultMotionState* motion = nullptr;
    PxMesh* mesh = nullptr;
    int kind = kPxBodyStatic;
    int actorGroup = 0;
    int shapeGroup = 0;
    int shapeType = kPxShapeSphere;
    int material = 0;
    float mass = 0;
    void* userData = nullptr;
    bool inWorld = false;
    // Kept on both sides: when a is in b's list, b is in a's. destroyBody relies on this to find
    // every body that still points at the one being freed.
    std::vector<PxBody*> ignored;
    // What reads answer from.
    btTransform pose;
    btVector3 lin{0, 0, 0};
    btVector3 ang{0, 0, 0};
    bool sleeping = false;
};

// Ties one dynamic body to a frame fixed in the world. Bullet writes into feedback through a
// pointer, so the joint must stay at its address as long as the constraint exists.
struct PxJoint {
    PxWorld* world = nullptr;
    PxBody* body = nullptr;
    btGeneric6DofSpring2Constraint* c = nullptr;
    btJointFeedback feedback;
    btVector3 localAnchor{0, 0, 0};
    // A limit of zero or less means that this quantity cannot break the joint.
    float maxForce = 0, maxTorque = 0;
    bool broken = false;
    bool inWorld = false;
};

// Between pxWorldSimulate and pxWorldFetch the Bullet world belongs to the step. Changes asked for
// meanwhile wait in held, and what the step reports gathers in starts, touching and breaks. The
// members from config to solver are handed to dw by address, so they must be constructed before it
// and outlive it.
struct PxWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld* dw = nullptr;
    float maxStep = 1.0f / 60;
    int maxSubSteps = 8;
    bool groupCollide[kPxGroups][kPxGroups];
    uint32_t pairFlags[kPxGroups][kPxGroups] = {};
    std::vector<PxMaterialDesc> materials;
    std::vector<PxBody*> bodies;
    std::vector<PxJoint*> joints;
    PxCallbacks callbacks;

    // Set by pxWorldSimulate and cleared by pxWorldFetch on the calling side, so it stays true
    // after the stepping thread has finished until somebody fetches.
    bool stepping = false;
    // Changes asked for during a step, run by the fetch in the order they were asked for, so of
    // two poses set for one body the later one wins.
    std::vector<std::function<void()>> held;

    // The stepping thread and its hand-over.
    std::thread thread;
    std::mutex mutex;
    std::condition_variable cv;
    // Guarded by mutex. go asks for a step and is taken back by the thread; done is cleared when a
    // step is handed over and stays true after the fetch, so a later step run in place does not
    // make joinStep wait.
    bool go = false, done = false, quit = false;
    float seconds = 0;

    // Written by whichever thread steps, read by the fetch after it.
    std::unordered_set<const btPersistentManifold*> fresh;
    // Starts are listed once per sub-step in which they happen, while touching keeps one entry per
    // pair, overwritten by later sub-steps. With three sub-steps of steady touch, the fetch
    // reports one touch carrying the forces of the third.
    std::vector<Report> starts;
    std::map<std::pair<PxBody*, PxBody*>, Report> touching;
    std::vector<JointBreak> breaks;
    // Whether a touch-reporting pair of actor groups has bodies on both sides (set when a step
    // starts): without one, and without fresh contacts, a sub-step has nothing to report.
    bool touchPossible = false;
    // How many bodies of an actor group are in the Bullet world. It changes in addToWorld and
    // destroyBody, together with bodies.
    int groupBodies[kPxGroups] = {};

    // Spheres and capsules of one size share their shape (debris comes in few sizes).
    struct SharedShape {
        btCollisionShape* shape;
        int users;
    };
    // Keyed by type, radius and height with exact float comparison, so two spheres of radius 0.5
    // share a shape and one of 0.5001 gets its own. Spheres use height 0.
    std::map<std::pair<int, std::pair<float, float>>, SharedShape> primitives;

    PxWorld() : dw(new btDiscreteDynamicsWorld(&dispatcher, &broadphase, &solver, &config)) {
        for (auto& row : groupCollide)
            for (bool& c : row) c = true;
    }
    ~PxWorld() {
        // The dynamics world goes first because it still uses the solver, broadphase and
        // dispatcher, which are destroyed as members after this body.
        delete dw;
        for (auto& [key, shared] : primitives) delete shared.shape;
    }
};

namespace {

// Bullet's contact callbacks are global and do not say which world they come from. This names the
// world being stepped on the current thread, so worlds stepping on different threads stay apart,
// and it is null outside a step, when contact changes are ignored.
thread_local PxWorld* t_stepping = nullptr;

btVector3 vec(const float v[3]) { return btVector3(v[0], v[1], v[2]); }
void put(const btVector3& v, float out[3]) {
    out[0] = v.x();
    out[1] = v.y();
    out[2] = v.z();
}
bool finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

btTransform toBt(const PxPose& p) {
    const float* r = p.rot;
    btMatrix3x3 basis(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]);
    return btTransform(basis, btVector3(p.pos[0], p.pos[1], p.pos[2]));
}
void fromBt(const btTransform& t, PxPose* out) {
    const btMatrix3x3& b = t.getBasis();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out->rot[3 * i + j] = b[i][j];
    put(t.getOrigin(), out->pos);
}

// Any group outside the range becomes group 0, so -1 and kPxGroups both land there and the tables
// indexed by group are not overrun.
int groupIndex(int group) { return group < 0 || group >= kPxGroups ? 0 : group; }

// Builds the Bullet filter mask from one row of the table: bit j is set when the group collides
// with group j. A group that collides only with groups 0 and 3 gets 1 + 8 = 9.
int groupMask(const PxWorld* w, int group) {
    uint32_t mask = 0;
    for (int j = 0; j < kPxGroups; ++j)
        if (w->groupCollide[group][j]) mask |= 1u << j;
    return int(mask);
}

// Held until the fetch when the world steps, else done now.
void whenFree(PxWorld* w, std::function<void()> op) {
    // The operation runs later, after the caller has returned, so callers capture plain values and
    // the engine's own pointers, not references to arguments.
    if (w->stepping)
        w->held.push_back(std::move(op));
    else
        op();
}

btCollisionShape* primitiveAcquire(PxWorld* w, int type, float radius, float height) {
    // A missing key is inserted with a null shape and zero users, which is how the first body of a
    // size is recognised.
    auto& shared = w->primitives[{type, {radius, height}}];
    if (!shared.shape)
        shared.shape = type == kPxShapeSphere ? static_cast<btCollisionShape*>(new btSphereShape(radius))
                                              : new btCapsuleShape(radius, height);
    ++shared.users;
    return shared.shape;
}

// Looks the shape up by its pointer, because a body does not keep the key. The entry has to leave
// the map with the shape, or the next body of that size would be given a deleted one.
void primitiveRelease(PxWorld* w, const btCollisionShape* shape) {
    for (auto it = w->primitives.begin(); it != w->primitives.end(); ++it) {
        if (it->second.shape != shape) continue;
        if (--it->second.users == 0) {
            delete it->second.shape;
            w->primitives.erase(it);
        }
        return;
    }
}

// Reads the Bullet body directly, so it may run only when no step is under way.
void takeSnapshot(PxBody* b) {
    b->pose = b->rb->getWorldTransform();
    b->lin = b->rb->getLinearVelocity();
    b->ang = b->rb->getAngularVelocity();
    b->sleeping = b->rb->getActivationState() == ISLAND_SLEEPING;
}

// The body counts as part of the world only from here on. A body created during a step gets here
// at the fetch and is missing from pxWorldBodyCount and the overlap queries until then.
void addToWorld(PxBody* b) {
    PxWorld* w = b->world;
    w->dw->addRigidBody(b->rb, int(1u << b->shapeGroup), groupMask(w, b->shapeGroup));
    b->inWorld = true;
    w->bodies.push_back(b);
    ++w->groupBodies[b->actorGroup];
}

// Bullet takes a body's group and mask when it is added, so new filters need a removal and a new
// addition. This drops the body's contacts too: a touch that goes on is found again by the next
// step and counts as a start.
void refilter(PxBody* b) {
    if (!b->inWorld) return;
    PxWorld* w = b->world;
    w->dw->removeRigidBody(b->rb);
    w->dw->addRigidBody(b->rb, int(1u << b->shapeGroup), groupMask(w, b->shapeGroup));
}

void meshDrop(PxMesh* mesh) {
    if (!mesh || mesh->users > 0 || !mesh->released) return;
    // The shape refers to the array, and the array to the mesh's vectors, hence this order. Both
    // are null for a convex mesh, where deleting them does nothing.
    delete mesh->shape;
    delete mesh->array;
    delete mesh;
}

void destroyBody(PxBody* b) {
    PxWorld* w = b->world;
    // Clears the other side of each ignored pair before the body is freed. The loop changes only
    // the other bodies' lists; a body cannot be in its own, since pxWorldSetPairIgnore refuses a
    // pair of one.
    for (PxBody* other : b->ignored) {
        other->rb->setIgnoreCollisionCheck(b->rb, false);
        std::erase(other->ignored, b);
    }
    if (b->inWorld) {
        w->dw->removeRigidBody(b->rb);
        std::erase(w->bodies, b);
        --w->groupBodies[b->actorGroup];
    }
    // The Bullet body goes before the motion state and the shape it points to.
    delete b->rb;
    delete b->motion;
    // Three kinds of ownership: spheres and capsules give back a shared shape, a convex body owns
    // its shape, and a triangle mesh body leaves the shape to the mesh, which the user count below
    // may then free.
    if (b->shapeType == kPxShapeSphere || b->shapeType == kPxShapeCapsule)
        primitiveRelease(w, b->shape);
    else if (b->shapeType != kPxShapeMesh)
        delete b->shape;
    if (b->mesh) {
        --b->mesh->users;
        meshDrop(b->mesh);
    }
    delete b;
}

void destroyJoint(PxJoint* j) {
    if (j->inWorld) {
        j->world->dw->removeConstraint(j->c);
        std::erase(j->world->joints, j);
    }
    delete j->c;
    delete j;
}

// The rule with the larger number wins, after both are brought into 0 to 3.
int combineRule(int a, int b) { return std::max(std::clamp(a, 0, 3), std::clamp(b, 0, 3)); }
// For 0.2 and 0.6 the results are 0.2 for the minimum, 0.12 for the product, 0.6 for the maximum
// and 0.4 for the average, which any other rule falls back to.
float combine(int rule, float a, float b) {
    switch (rule) {
    case kPxCombineMin: return std::min(a, b);
    case kPxCombineMultiply: return a * b;
    case kPxCombineMax: return std::max(a, b);
    default: return (a + b) * 0.5f;
    }
}
// An index outside the table means material 0, which pxWorldCreate adds before any body can exist.
// Null comes back only for an object without a body of this engine; the callers then multiply the
// two objects' own values.
const PxMaterialDesc* materialOf(const btCollisionObject* o) {
    const PxBody* b = static_cast<const PxBody*>(o->getUserPointer());
    if (!b) return nullptr;
    const auto& mats = b->world->materials;
    return b->material >= 0 && b->material < int(mats.size()) ? &mats[b->material] : &mats[0];
}

// Material pairs combine by the stronger of their two rules (Bullet keeps one friction: the
// dynamic one).
btScalar combinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
    const PxMaterialDesc* ma = materialOf(a);
    const PxMaterialDesc* mb = materialOf(b);
    if (!ma || !mb) return a->getFriction() * b->getFriction();
    return combine(combineRule(ma->frictionCombine, mb->frictionCombine), ma->dynamicFriction, mb->dynamicFriction);
}
btScalar combinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    const PxMaterialDesc* ma = materialOf(a);
    const PxMaterialDesc* mb = materialOf(b);
    if (!ma || !mb) return a->getRestitution() * b->getRestitution();
    return combine(combineRule(ma->restitutionCombine, mb->restitutionCombine), ma->restitution, mb->restitution);
}

// Called by Bullet when a pair gets its first contact point. The manifold is only noted here,
// because the solver has not yet computed the impulses that afterSubStep reports.
void contactStarted(btPersistentManifold* const& m) {
    if (t_stepping) t_stepping->fresh.insert(m);
}
// A manifold that lost its contact within the same sub-step is forgotten, so that no start is
// reported for it and no stale pointer stays in the set.
void contactEnded(btPersistentManifold* const& m) {
    if (t_stepping) t_stepping->fresh.erase(m);
}

// After every sub-step, on the stepping thread: contact starts and touches of the reported
// actor-group pairs, and joints over their force.
void afterSubStep(btDynamicsWorld* dw, btScalar dt) {
    PxWorld* w = static_cast<PxWorld*>(dw->getWorldUserInfo());
    // Bullet keeps the impulses of the sub-step; dividing by its length gives the mean force. An
    // impulse of 0.5 over 1/60 s is reported as a force of 30.
    const float inv = dt > 0 ? 1.0f / dt : 0;
    // Walking the manifolds is skipped when no contact is new and no pair could report a touch,
    // which saves the whole loop in a world that asks for no reports.
    const int n = w->fresh.empty() && !w->touchPossible ? 0 : w->dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = w->dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        PxBody* a = static_cast<PxBody*>(m->getBody0()->getUserPointer());
        PxBody* b = static_cast<PxBody*>(m->getBody1()->getUserPointer());
        if (!a || !b) continue;
        // The order of the two bodies in a manifold is Bullet's choice. The flag table is written
        // symmetrically, so the order does not matter for this lookup.
        const uint32_t flags = w->pairFlags[a->actorGroup][b->actorGroup];
        const bool start = (flags & kPxNotifyStartTouch) && !w->fresh.empty() && w->fresh.count(m);
        const bool touch = flags & kPxNotifyTouch;
        if (!start && !touch) continue;
        Report r{};
        r.pair.bodies[0] = a;
        r.pair.bodies[1] = b;
        btVector3 normalForce(0, 0, 0), friction(0, 0, 0);
        // Forces are summed over the contact points, while point and normal are overwritten on
        // each pass and end up being those of the last one.
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            normalForce += pt.m_normalWorldOnB * (pt.m_appliedImpulse * inv);
            friction += (pt.m_lateralFrictionDir1 * pt.m_appliedImpulseLateral1 +
                         pt.m_lateralFrictionDir2 * pt.m_appliedImpulseLateral2) * inv;
            r.pair.hasPoint = true;
            put(pt.getPositionWorldOnB(), r.pair.point);
            put(pt.m_normalWorldOnB, r.pair.normal);
        }
        put(normalForce, r.pair.normalForce);
        put(friction, r.pair.frictionForce);
        if (start) {
            r.events = kPxNotifyStartTouch;
            w->starts.push_back(r);
        }
        if (touch) {
            r.events = kPxNotifyTouch;
            w->touching[{a, b}] = r;
        }
    }
    // A contact is new for one sub-step only. Left in the set, it would be reported as a start
    // again after the next one.
    w->fresh.clear();

    for (PxJoint* j : w->joints) {
        // A joint already broken is skipped, so it is reported once even when the step has further
        // sub-steps or the callback chose to keep it.
        if (j->broken || (j->maxForce <= 0 && j->maxTorque <= 0)) continue;
        // The constraint is built with the fixed world body as A and the joint's body as B, so B's
        // side holds the load on the real body.
        const float force = j->feedback.m_appliedForceBodyB.length();
        const float torque = j->feedback.m_appliedTorqueBodyB.length();
        if ((j->maxForce > 0 && force > j->maxForce) || (j->maxTorque > 0 && torque > j->maxTorque)) {
            j->broken = true;
            // Disabling takes effect from the next sub-step. The constraint is not removed here,
            // since the list of joints is being walked and the callback has yet to decide.
            j->c->setEnabled(false);
            w->breaks.push_back({j, force * dt});
        }
    }
}

void runStep(PxWorld* w) {
    t_stepping = w;
    // Bullet cuts the time into sub-steps of maxStep and carries the remainder over. With 1/60 s
    // and at most 8 of them, 0.26 s makes 15 due: 8 are run and the other 7 are dropped, so the
    // simulation falls behind instead of taking longer.
    w->dw->stepSimulation(w->seconds, w->maxSubSteps, w->maxStep);
    t_stepping = nullptr;
}

// Runs one step per go until quit is set. The lock is given up during the step itself, so the
// other side can take the mutex meanwhile, and done is set under it so that the waiting fetch sees
// what the step wrote.
void stepThread(PxWorld* w) {
    std::unique_lock lock(w->mutex);
    for (;;) {
        w->cv.wait(lock, [w] { return w->go || w->quit; });
        if (w->quit) return;
        w->go = false;
        lock.unlock();
        runStep(w);
        lock.lock();
        w->done = true;
        w->cv.notify_all();
    }
}

void joinStep(PxWorld* w) {
    // Without a thread, every step so far ran inside pxWorldSimulate and is already finished.
    if (!w->thread.joinable()) return;
    std::unique_lock lock(w->mutex);
    w->cv.wait(lock, [w] { return w->done; });
}

class DebugLines : public btIDebugDraw {
public:
    void (*fn)(void*, const float*, const float*, uint32_t) = nullptr;
    void* context = nullptr;
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
        float f[3], t[3];
        put(from, f);
        put(to, t);
        // Turns a colour part from 0..1 into 0..255 with rounding, clamped so it cannot spill into
        // its neighbour. The colour (1, 0.5, 0) becomes 255, 128, 0 and is passed as 0xFF8000.
        auto byte = [](float c) { return uint32_t(std::clamp(c, 0.0f, 1.0f) * 255 + 0.5f); };
        fn(context, f, t, byte(color.x()) << 16 | byte(color.y()) << 8 | byte(color.z()));
    }
    void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
    void reportErrorWarning(const char*) override {}
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int) override {}
    int getDebugMode() const override { return DBG_DrawWireframe | DBG_DrawConstraints; }
};

// ---- Cooked meshes ----

void writeHeader(PxStream* out, uint32_t kind, uint32_t points, uint32_t triangles) {
    // Five dwords in the order pxMeshCreate reads them; the points and then the indices follow.
    out->storeDword(kMeshMagic).storeDword(kMeshVersion).storeDword(kind).storeDword(points).storeDword(triangles);
}

bool validPoints(const float* points, int count) {
    for (int i = 0; i < count * 3; ++i)
        if (!std::isfinite(points[i])) return false;
    return true;
}

// The hull of the points; its vertices and volume. False when it has no volume.
bool hullOf(const float* points, int count, std::vector<float>* vertices, float* volume) {
    if (count < 4 || !validPoints(points, count)) return false;
    btConvexHullComputer hull;
    // The stride is 12 bytes, three floats a point, and the two zeros ask for no shrinking of the
    // hull.
    hull.compute(points, 12, count, 0, 0);
    if (hull.vertices.size() < 4 || hull.faces.size() < 4) return false;
    // The mean of the vertices lies inside a convex hull, so the tetrahedra from it to the faces
    // fill the hull without overlapping and their volumes can simply be added.
    btVector3 centre(0, 0, 0);
    for (int i = 0; i < hull.vertices.size(); ++i) centre += hull.vertices[i];
    centre /= btScalar(hull.vertices.size());
    double v = 0;
    for (int f = 0; f < hull.faces.size(); ++f) {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btVector3& a = hull.vertices[first->getSourceVertex()];
        // Splits the face into a fan of triangles around its first corner: a face of four corners
        // gives two, one of three gives one. The absolute value below makes the direction in which
        // the edges run irrelevant.
        for (const btConvexHullComputer::Edge* e = first->getNextEdgeOfFace(); e->getTargetVertex() != first->getSourceVertex();
             e = e->getNextEdgeOfFace()) {
            const btVector3& b = hull.vertices[e->getSourceVertex()];
            const btVector3& c = hull.vertices[e->getTargetVertex()];
            v += std::fabs((a - centre).dot((b - centre).cross(c - centre))) / 6.0;
        }
    }
    // Written as a negation so that a NaN volume is refused along with flat or tiny hulls.
    if (!(v > 1e-9)) return false;
    vertices->clear();
    for (int i = 0; i < hull.vertices.size(); ++i) {
        vertices->push_back(hull.vertices[i].x());
        vertices->push_back(hull.vertices[i].y());
        vertices->push_back(hull.vertices[i].z());
    }
    *volume = float(v);
    return true;
}

// Reads count values in chunks, so that a count the stream cannot back allocates little.
template <class T>
bool readArray(PxStream* in, std::vector<T>& out, size_t count) {
    constexpr size_t kChunk = 4096;
    out.clear();
    while (out.size() < count) {
        // For 10000 values the passes read 4096, 4096 and 1808.
        const size_t n = std::min(kChunk, count - out.size());
        const size_t at = out.size();
        out.resize(at + n);
        in->readBuffer(out.data() + at, uint32_t(n * sizeof(T)));
        if (in->readFailed()) return false;
    }
    return true;
}

}  // namespace

// ---- The engine ----

void pxSetAllocator(void* (*alloc)(size_t size), void (*release)(void* block)) {
    // Set this before anything is made with Bullet: a block is released through whichever function
    // is set at that time, so one taken from an earlier allocator would go to the wrong place.
    btAlignedAllocSetCustom(alloc, release);
}

bool pxHardwarePresent() { return false; }

PxWorld* pxWorldCreate(const float gravity[3], float maxTimestep, int maxSubSteps) {
    // These hooks are global to Bullet, so each new world just sets the same values again. They
    // find their world through t_stepping or through the body's user pointer.
    gContactStartedCallback = contactStarted;
    gContactEndedCallback = contactEnded;
    gCalculateCombinedFrictionCallback = combinedFriction;
    gCalculateCombinedRestitutionCallback = combinedRestitution;
    PxWorld* w = new PxWorld;
    w->dw->setGravity(vec(gravity));
    w->maxStep = maxTimestep > 0 ? maxTimestep : 1.0f / 60;
    w->maxSubSteps = maxSubSteps > 0 ? maxSubSteps : 1;
    // The false asks for a call after each sub-step, when the solver's impulses are known, and not
    // before it.
    w->dw->setInternalTickCallback(afterSubStep, w, false);
    // Material 0 must exist: materialOf falls back to it for any index outside the table. The
    // first pxMaterialCreate therefore answers 1.
    w->materials.push_back(PxMaterialDesc{});
    return w;
}

// The fetch comes first: it waits for a running step, delivers its reports and runs the held
// changes, so bodies waiting to be added are in the list and get freed. Only then is the thread
// told to quit. Joints go before bodies because a constraint points at its Bullet body.
void pxWorldDestroy(PxWorld* w) {
    if (!w) return;
    pxWorldFetch(w);
    if (w->thread.joinable()) {
        {
            std::lock_guard lock(w->mutex);
            w->quit = true;
        }
        w->cv.notify_all();
        w->thread.join();
    }
    while (!w->joints.empty()) destroyJoint(w->joints.back());
    while (!w->bodies.empty()) destroyBody(w->bodies.back());
    delete w;
}

void pxWorldGetGravity(const PxWorld* w, float out[3]) { put(w->dw->getGravity(), out); }

void pxWorldSetCallbacks(PxWorld* w, const PxCallbacks& callbacks) { w->callbacks = callbacks; }

void pxWorldSetGroupCollision(PxWorld* w, int group1, int group2, bool collide) {
    const int a = groupIndex(group1), b = groupIndex(group2);
    whenFree(w, [w, a, b, collide] {
        // Both halves of the table are written, since Bullet lets two bodies collide only if each
        // one's mask accepts the other's group. Bodies already in the world must then be filtered
        // anew.
        w->groupCollide[a][b] = w->groupCollide[b][a] = collide;
        for (PxBody* body : w->bodies)
            if (body->shapeGroup == a || body->shapeGroup == b) refilter(body);
    });
}

bool pxWorldGetGroupCollision(const PxWorld* w, int group1, int group2) {
    return w->groupCollide[groupIndex(group1)][groupIndex(group2)];
}

void pxWorldSetActorGroupPairFlags(PxWorld* w, int group1, int group2, uint32_t flags) {
    const int a = groupIndex(group1), b = groupIndex(group2);
    whenFree(w, [w, a, b, flags] { w->pairFlags[a][b] = w->pairFlags[b][a] = flags; });
}

uint32_t pxWorldGetActorGroupPairFlags(const PxWorld* w, int group1, int group2) {
    return w->pairFlags[groupIndex(group1)][groupIndex(group2)];
}

void pxWorldSetPairIgnore(PxWorld* w, PxBody* a, PxBody* b, bool ignore) {
    if (!a || !b || a == b) return;
    whenFree(w, [a, b, ignore] {
        const bool now = std::find(a->ignored.begin(), a->ignored.end(), b) != a->ignored.end();
        // Asking for the state a pair already has changes nothing, so a body appears at most once
        // in the other's list and one call is enough to undo the ignoring.
        if (now == ignore) return;
        a->rb->setIgnoreCollisionCheck(b->rb, ignore);
        b->rb->setIgnoreCollisionCheck(a->rb, ignore);
        if (ignore) {
            a->ignored.push_back(b);
            b->ignored.push_back(a);
        } else {
            std::erase(a->ignored, b);
            std::erase(b->ignored, a);
        }
    });
}

bool pxWorldPairIgnored(const PxWorld*, const PxBody* a, const PxBody* b) {
    return a && b && std::find(a->ignored.begin(), a->ignored.end(), b) != a->ignored.end();
}

// Starts a step and leaves the world marked as stepping until pxWorldFetch, also when the step ran
// in place and is already finished. False means the previous step has not been fetched yet.
bool pxWorldSimulate(PxWorld* w, float seconds, bool threaded) {
    if (w->stepping) return false;
    w->stepping = true;
    w->seconds = seconds;
    w->touchPossible = false;
    // The table is symmetric, so half of it is enough. Within a single group there must be two
    // bodies before a touch is possible. The counts hold for the whole step, since bodies come and
    // go only through whenFree.
    for (int a = 0; a < kPxGroups; ++a)
        for (int b = a; b < kPxGroups; ++b)
            if ((w->pairFlags[a][b] & kPxNotifyTouch) && w->groupBodies[a] && w->groupBodies[b] && (a != b || w->groupBodies[a] > 1))
                w->touchPossible = true;
    if (!threaded) {
        runStep(w);
        return true;
    }
    // The thread is made at the first threaded step and then kept waiting for the next ones.
    if (!w->thread.joinable()) w->thread = std::thread(stepThread, w);
    {
        std::lock_guard lock(w->mutex);
        // done is cleared under the same lock that sets go; otherwise a fetch could take the
        // previous step's done for this one's and go on while the world is still moving.
        w->done = false;
        w->go = true;
    }
    w->cv.notify_all();
    return true;
}

bool pxWorldStepping(const PxWorld* w) { return w->stepping; }

// Ends a step: waits for it, copies the state of the bodies, delivers contacts and then joint
// breaks, and last runs the held changes. Callbacks therefore see the state the step produced,
// without the changes asked for while it ran.
int pxWorldFetch(PxWorld* w) {
    if (!w->stepping) return kPxFetchNone;
    joinStep(w);
    // Cleared before the callbacks run, so that changes they ask for are made at once and not
    // added to the held list.
    w->stepping = false;
    bool sound = true;
    for (PxBody* b : w->bodies) {
        // A body that slept through the step has not moved since its last copy.
        if (b->kind == kPxBodyStatic || (b->sleeping && !b->rb->isActive())) continue;
        takeSnapshot(b);
        // A NaN or infinity in any body is only remembered here. The callbacks and the held
        // changes still run, and the caller learns of it from the result.
        if (!finite(b->pose.getOrigin()) || !finite(b->lin) || !finite(b->ang) || !finite(b->pose.getBasis()[0]) ||
            !finite(b->pose.getBasis()[1]) || !finite(b->pose.getBasis()[2]))
            sound = false;
    }
    // The reports are swapped out of the world, which leaves its lists empty for the next step
    // while these are being delivered.
    std::vector<Report> starts;
    starts.swap(w->starts);
    std::map<std::pair<PxBody*, PxBody*>, Report> touching;
    touching.swap(w->touching);
    std::vector<JointBreak> breaks;
    breaks.swap(w->breaks);
    if (w->callbacks.contact) {
        for (const Report& r : starts) w->callbacks.contact(w->callbacks.context, r.pair, r.events);
        for (const auto& [key, r] : touching) w->callbacks.contact(w->callbacks.context, r.pair, r.events);
    }
    for (const JointBreak& jb : breaks) {
        if (w->callbacks.jointBreak && w->callbacks.jointBreak(w->callbacks.context, jb.impulse, jb.joint))
            destroyJoint(jb.joint);
    }
    std::vector<std::function<void()>> held;
    held.swap(w->held);
    for (auto& op : held) op();
    return sound ? kPxFetchOk : kPxFetchNonFinite;
}

// ---- Materials ----

int pxMaterialCreate(PxWorld* w, const PxMaterialDesc& desc) {
    // The stepping thread reads this table through materialOf, and growing it could move the
    // entries under that thread, so during a step the call is refused and not held.
    if (w->stepping || int(w->materials.size()) >= kMaterialMax) return -1;
    w->materials.push_back(desc);
    return int(w->materials.size()) - 1;
}

int pxMaterialCount(const PxWorld* w) { return int(w->materials.size()); }

bool pxMaterialGet(const PxWorld* w, int index, PxMaterialDesc* out) {
    if (index < 0 || index >= int(w->materials.size())) return false;
    *out = w->materials[index];
    return true;
}

bool pxMaterialSet(PxWorld* w, int index, const PxMaterialDesc& desc) {
    if (w->stepping || index < 0 || index >= int(w->materials.size())) return false;
    // Contacts look their values up in this table through combinedFriction and
    // combinedRestitution, so the change reaches bodies that already use the material.
    w->materials[index] = desc;
    return true;
}

// ---- Meshes ----

bool pxCookTriangleMesh(const float* points, int pointCount, const uint32_t* triangles, int triangleCount,
                        PxStream* out) {
    if (!points || !triangles || pointCount <= 0 || triangleCount <= 0 || uint32_t(pointCount) > kPxMeshMaxPoints ||
        uint32_t(triangleCount) > kPxMeshMaxTriangles || !validPoints(points, pointCount))
        return false;
    // An index past the points would make Bullet read outside the array, so one bad index refuses
    // the whole mesh before anything is written.
    for (int i = 0; i < triangleCount * 3; ++i)
        if (triangles[i] >= uint32_t(pointCount)) return false;
    writeHeader(out, kMeshKindTriangles, uint32_t(pointCount), uint32_t(triangleCount));
    // Both a point and a triangle take 12 bytes: three floats, or three 32-bit indices.
    out->storeBuffer(points, uint32_t(pointCount) * 12);
    out->storeBuffer(triangles, uint32_t(triangleCount) * 12);
    return true;
}

bool pxCookConvexMesh(const float* points, int pointCount, PxStream* out) {
    std::vector<float> hull;
    float volume = 0;
    if (!points || pointCount <= 0 || uint32_t(pointCount) > kPxMeshMaxPoints ||
        !hullOf(points, pointCount, &hull, &volume))
        return false;
    const uint32_t count = uint32_t(hull.size() / 3);
    // Only the hull's vertices are stored, with a triangle count of 0. Points inside the hull are
    // gone, and pxMeshCreate works out the faces and volume afresh.
    writeHeader(out, kMeshKindConvex, count, 0);
    out->storeBuffer(hull.data(), count * 12);
    return true;
}

// Checks everything it reads, as the data may be cut short or damaged: the header and its limits
// before any allocation, then the coordinates, then the indices. Until the release at the end, an
// early return frees the mesh.
PxMesh* pxMeshCreate(PxStream* in) {
    if (!in) return nullptr;
    const uint32_t magic = in->readDword();
    const uint32_t version = in->readDword();
    const uint32_t kind = in->readDword();
    const uint32_t points = in->readDword();
    const uint32_t triangles = in->readDword();
    if (in->readFailed() || magic != kMeshMagic || version != kMeshVersion) return nullptr;
    if (points == 0 || points > kPxMeshMaxPoints || triangles > kPxMeshMaxTriangles) return nullptr;
    auto mesh = std::make_unique<PxMesh>();
    if (!readArray(in, mesh->points, size_t(points) * 3) || !validPoints(mesh->points.data(), int(points)))
        return nullptr;
    if (kind == kMeshKindConvex) {
        if (triangles != 0) return nullptr;
        std::vector<float> hull;
        if (!hullOf(mesh->points.data(), int(points), &hull, &mesh->volume)) return nullptr;
        mesh->points = std::move(hull);
        mesh->type = kPxShapeConvex;
        return mesh.release();
    }
    if (kind != kMeshKindTriangles || triangles == 0) return nullptr;
    if (!readArray(in, mesh->indices, size_t(triangles) * 3)) return nullptr;
    for (int32_t i : mesh->indices)
        if (uint32_t(i) >= points) return nullptr;
    mesh->type = kPxShapeMesh;
    mesh->array = new btTriangleIndexVertexArray(int(triangles), mesh->indices.data(), 12, int(points),
                                                 mesh->points.data(), 12);
    mesh->shape = new btBvhTriangleMeshShape(mesh->array, true);
    return mesh.release();
}

void pxMeshRelease(PxMesh* mesh) {
    // While bodies still use the mesh this only marks it. pxBodyCreate then refuses it for new
    // bodies, and the last destroyBody frees it.
    if (!mesh || mesh->released) return;
    mesh->released = true;
    meshDrop(mesh);
}

int pxMeshType(const PxMesh* mesh) { return mesh->type; }
int pxMeshPointCount(const PxMesh* mesh) { return int(mesh->points.size() / 3); }
int pxMeshTriangleCount(const PxMesh* mesh) { return int(mesh->indices.size() / 3); }

// ---- Bodies ----

PxBody* pxBodyCreate(PxWorld* w, const PxBodyDesc& desc) {
    const PxShapeDesc& s = desc.shape;
    btCollisionShape* shape = nullptr;
    float volume = 0;
    switch (s.type) {
    case kPxShapeSphere:
        // The negated comparison refuses NaN as well as zero and negative sizes.
        if (!(s.radius > 0)) return nullptr;
        shape = primitiveAcquire(w, kPxShapeSphere, s.radius, 0);
        volume = 4.0f / 3 * kPi * s.radius * s.radius * s.radius;
        break;
    case kPxShapeCapsule:
        if (!(s.radius > 0) || !(s.height >= 0)) return nullptr;
        shape = primitiveAcquire(w, kPxShapeCapsule, s.radius, s.height);
        // A cylinder plus the two half spheres at its ends, height being the cylinder's part
        // alone. Radius 0.5 and height 1 give 0.785 + 0.524 = 1.309.
        volume = kPi * s.radius * s.radius * s.height + 4.0f / 3 * kPi * s.radius * s.radius * s.radius;
        break;
    case kPxShapeConvex:
        if (!s.mesh || s.mesh->type != kPxShapeConvex || s.mesh->released) return nullptr;
        shape = new btConvexHullShape(s.mesh->points.data(), int(s.mesh->points.size() / 3), 12);
        shape->setMargin(s.skinWidth);
        volume = s.mesh->volume;
        break;
    case kPxShapeMesh:
        // A triangle mesh has no volume here and so no mass, which is why only static bodies may
        // use one.
        if (!s.mesh || s.mesh->type != kPxShapeMesh || s.mesh->released || desc.kind != kPxBodyStatic) return nullptr;
        shape = s.mesh->shape;
        shape->setMargin(s.skinWidth);
        break;
    default: return nullptr;
    }
    float mass = desc.kind == kPxBodyStatic ? 0 : desc.density * volume;
    // A density of zero or less, NaN or an overflow ends here for dynamic and kinematic bodies
    // alike. The shape taken above has to be given back, or its user count would stay too high.
    if (desc.kind != kPxBodyStatic && !(mass > 0 && std::isfinite(mass))) {
        if (s.type == kPxShapeSphere || s.type == kPxShapeCapsule)
            primitiveRelease(w, shape);
        else if (s.type != kPxShapeMesh)
            delete shape;
        return nullptr;
    }
    PxBody* b = new PxBody;
    b->world = w;
    b->shape = shape;
    b->kind = desc.kind;
    b->actorGroup = groupIndex(desc.actorGroup);
    b->shapeGroup = groupIndex(s.group);
    b->shapeType = s.type;
    b->material = s.material;
    b->mass = mass;
    b->userData = desc.userData;
    if (s.mesh) {
        b->mesh = s.mesh;
        ++s.mesh->users;
    }
    const btTransform pose = toBt(desc.pose);
    // Bullet expects a mass of 0 for a body it does not move by forces, so a kinematic body gets 0
    // there while pxBodyMass still answers the computed mass.
    const float bulletMass = desc.kind == kPxBodyDynamic ? mass : 0;
    btVector3 inertia(0, 0, 0);
    if (bulletMass > 0) shape->calculateLocalInertia(bulletMass, inertia);
    // Bullet takes the target pose of a kinematic body from its motion state in each sub-step;
    // pxBodyMoveKinematic writes to it. Other bodies go without one.
    if (desc.kind == kPxBodyKinematic) b->motion = new btDefaultMotionState(pose);
    btRigidBody::btRigidBodyConstructionInfo info(bulletMass, b->motion, shape, inertia);
    info.m_startWorldTransform = pose;
    b->rb = new btRigidBody(info);
    b->rb->setWorldTransform(pose);
    // Must come before materialOf below, which finds the body and its world through this pointer.
    b->rb->setUserPointer(b);
    b->rb->setUserIndex(b->actorGroup);
    const PxMaterialDesc* mat = materialOf(b->rb);
    b->rb->setFriction(mat->dynamicFriction);
    b->rb->setRestitution(mat->restitution);
    int flags = b->rb->getCollisionFlags();
    if (desc.kind == kPxBodyKinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        // A sleeping kinematic body would no longer follow its motion state, so it is kept from
        // falling asleep.
        b->rb->setActivationState(DISABLE_DEACTIVATION);
    }
    if (desc.flags & kPxBodyNoResponse) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b->rb->setCollisionFlags(flags);
    if (desc.flags & kPxBodyFrozenRotation) b->rb->setAngularFactor(0);
    if (desc.kind == kPxBodyDynamic) {
        b->rb->setLinearVelocity(vec(desc.linearVelocity));
        b->rb->setAngularVelocity(vec(desc.angularVelocity));
    }
    // Makes the getters answer correctly at once, even if the body joins the world only at the
    // fetch. It comes after the velocities are set so that they are in the copy.
    takeSnapshot(b);
    whenFree(w, [b] { addToWorld(b); });
    return b;
}

void pxBodyRelease(PxWorld* w, PxBody* b) {
    if (!b) return;
    whenFree(w, [b] { destroyBody(b); });
}

int pxWorldBodyCount(const PxWorld* w) { return int(w->bodies.size()); }
PxBody* pxWorldBody(const PxWorld* w, int index) {
    return index >= 0 && index < int(w->bodies.size()) ? w->bodies[index] : nullptr;
}

void* pxBodyUserData(const PxBody* b) { return b->userData; }
void pxBodySetUserData(PxBody* b, void* data) { b->userData = data; }
int pxBodyKind(const PxBody* b) { return b->kind; }
int pxBodyActorGroup(const PxBody* b) { return b->actorGroup; }
float pxBodyMass(const PxBody* b) { return b->mass; }
void pxBodyGetPose(const PxBody* b, PxPose* out) { fromBt(b->pose, out); }

// Reads see the new pose immediately. During a step the body itself moves at the fetch, which
// first copies the stepped pose over this one, so the held change takes a snapshot again.
void pxBodySetPose(PxBody* b, const PxPose& pose) {
    const btTransform t = toBt(pose);
    b->pose = t;
    whenFree(b->world, [b, t] {
        b->rb->setWorldTransform(t);
        // Without this a kinematic body would be pulled back to its old target by the next step.
        if (b->motion) b->motion->setWorldTransform(t);
        // Refreshes the box in the broadphase, so that overlap queries find the body at its new
        // place without waiting for a step.
        if (b->inWorld) b->world->dw->updateSingleAabb(b->rb);
        b->rb->activate(true);
        takeSnapshot(b);
    });
}

// Sets where the next step shall bring the body, so Bullet gives it the matching velocity and it
// pushes what it meets. Reads keep the old pose until that step is fetched. Bodies of other kinds
// are simply placed there.
void pxBodyMoveKinematic(PxBody* b, const PxPose& pose) {
    if (b->kind != kPxBodyKinematic) {
        pxBodySetPose(b, pose);
        return;
    }
    const btTransform t = toBt(pose);
    whenFree(b->world, [b, t] { b->motion->setWorldTransform(t); });
}

void pxBodyGetLinearVelocity(const PxBody* b, float out[3]) { put(b->lin, out); }
void pxBodyGetAngularVelocity(const PxBody* b, float out[3]) { put(b->ang, out); }

void pxBodySetLinearVelocity(PxBody* b, const float v[3]) {
    if (b->kind != kPxBodyDynamic) return;
    const btVector3 value = vec(v);
    b->lin = value;
    whenFree(b->world, [b, value] {
        b->rb->setLinearVelocity(value);
        b->rb->activate(true);
        takeSnapshot(b);
    });
}

void pxBodySetAngularVelocity(PxBody* b, const float v[3]) {
    if (b->kind != kPxBodyDynamic) return;
    const btVector3 value = vec(v);
    b->ang = value;
    whenFree(b->world, [b, value] {
        b->rb->setAngularVelocity(value);
        b->rb->activate(true);
        takeSnapshot(b);
    });
}

// Changes only the Bullet body: pxBodyGetLinearVelocity shows the effect after the next fetch,
// unlike after pxBodySetLinearVelocity. For a mass of 2 and a value of 3, an acceleration applies
// a force of 6, while a velocity change adds 3 whatever the mass.
void pxBodyAddForce(PxBody* b, const float v[3], int mode, bool wake) {
    if (b->kind != kPxBodyDynamic) return;
    const btVector3 value = vec(v);
    whenFree(b->world, [b, value, mode, wake] {
        btRigidBody* rb = b->rb;
        switch (mode) {
        case kPxImpulse: rb->applyCentralImpulse(value); break;
        case kPxVelocityChange: rb->setLinearVelocity(rb->getLinearVelocity() + value * rb->getLinearFactor()); break;
        case kPxAcceleration: rb->applyCentralForce(value * b->mass); break;
        default: rb->applyCentralForce(value); break;
        }
        if (wake) rb->activate(true);
    });
}

void pxBodyAddTorque(PxBody* b, const float v[3], int mode, bool wake) {
    if (b->kind != kPxBodyDynamic) return;
    const btVector3 value = vec(v);
    whenFree(b->world, [b, value, mode, wake] {
        btRigidBody* rb = b->rb;
        const btMatrix3x3& rot = rb->getWorldTransform().getBasis();
        const btVector3 local = rb->getLocalInertia();
        // The world inertia applied to value: R diag(I) R^T value.
        const btVector3 inLocal = rot.transpose() * value;
        // Plays the part that the mass has in pxBodyAddForce, but inertia differs by axis, so the
        // value is turned into the body's axes, scaled there and turned back. Only the
        // acceleration mode uses it.
        const btVector3 scaled = rot * btVector3(inLocal.x() * local.x(), inLocal.y() * local.y(), inLocal.z() * local.z());
        switch (mode) {
        case kPxImpulse: rb->applyTorqueImpulse(value); break;
        case kPxVelocityChange:
            rb->setAngularVelocity(rb->getAngularVelocity() + value * rb->getAngularFactor());
            break;
        case kPxAcceleration: rb->applyTorque(scaled); break;
        default: rb->applyTorque(value); break;
        }
        if (wake) rb->activate(true);
    });
}

bool pxBodySleeping(const PxBody* b) { return b->sleeping; }
float pxBodySleepLinearVelocity(const PxBody* b) { return b->rb->getLinearSleepingThreshold(); }
float pxBodySleepAngularVelocity(const PxBody* b) { return b->rb->getAngularSleepingThreshold(); }
int pxBodyShapeType(const PxBody* b) { return b->shapeType; }
int pxBodyShapeGroup(const PxBody* b) { return b->shapeGroup; }
int pxBodyShapeMaterial(const PxBody* b) { return b->material; }

void pxBodySetShapeGroup(PxBody* b, int group) {
    const int g = groupIndex(group);
    // Until the held change has run, pxBodyShapeGroup answers the old group, in agreement with the
    // filter Bullet is using.
    whenFree(b->world, [b, g] {
        if (b->shapeGroup == g) return;
        b->shapeGroup = g;
        refilter(b);
    });
}

void pxBodyShapeBounds(const PxBody* b, float min[3], float max[3]) {
    btVector3 lo, hi;
    // Uses the copied pose, so the box belongs to the last fetched state or the last pose set, not
    // to a step under way.
    b->shape->getAabb(b->pose, lo, hi);
    put(lo, min);
    put(hi, max);
}

// Answers bodies whose bounding boxes meet the given box, as the broadphase knows them; the shapes
// themselves are not tested. Bit g of groupMask admits shape group g, so a mask of 5 lets groups 0
// and 2 through.
int pxWorldOverlapBox(const PxWorld* w, const float min[3], const float max[3], uint32_t groupMask, PxBody** out,
                      int room) {
    struct Collect : btBroadphaseAabbCallback {
        uint32_t mask;
        PxBody** out;
        int room, count = 0;
        bool process(const btBroadphaseProxy* proxy) override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            PxBody* b = o ? static_cast<PxBody*>(o->getUserPointer()) : nullptr;
            // The count is checked before the write, so nothing lands beyond room even if Bullet
            // goes on calling after a false.
            if (b && (mask >> b->shapeGroup & 1u) && count < room) out[count++] = b;
            return count < room;
        }
    } collect;
    collect.mask = groupMask;
    collect.out = out;
    collect.room = room;
    if (room <= 0) return 0;
    const_cast<btDbvtBroadphase&>(w->broadphase).aabbTest(vec(min), vec(max), collect);
    return collect.count;
}

// Narrows a box query down to bodies whose bounding box comes within the radius of the centre. The
// test is against the box, so a body can be listed although its shape does not quite reach the
// sphere.
int pxWorldOverlapSphere(const PxWorld* w, const float centre[3], float radius, PxBody** out, int room) {
    if (room <= 0 || !(radius >= 0)) return 0;
    const float lo[3] = {centre[0] - radius, centre[1] - radius, centre[2] - radius};
    const float hi[3] = {centre[0] + radius, centre[1] + radius, centre[2] + radius};
    // There is space for every body in the world, so the first query is not cut short before the
    // finer test. The extra place keeps the buffer from being empty.
    std::vector<PxBody*> near(w->bodies.size() + 1);
    const int n = pxWorldOverlapBox(w, lo, hi, 0xFFFFFFFFu, near.data(), int(near.size()));
    int count = 0;
    for (int i = 0; i < n && count < room; ++i) {
        float bmin[3], bmax[3];
        pxBodyShapeBounds(near[i], bmin, bmax);
        float d2 = 0;
        for (int k = 0; k < 3; ++k) {
            // The distance to the nearest point of the box along one axis, 0 when the centre lies
            // between its sides. Distances of 3, 4 and 0 give d2 = 25, which a radius of 5 just
            // reaches.
            const float c = std::clamp(centre[k], bmin[k], bmax[k]) - centre[k];
            d2 += c * c;
        }
        if (d2 <= radius * radius) out[count++] = near[i];
    }
    return count;
}

// ---- Joints ----

PxJoint* pxJointCreateD6(PxWorld* w, const PxD6Desc& d) {
    if (!d.body || d.body->kind != kPxBodyDynamic) return nullptr;
    // Builds a right-handed frame whose x is the axis and whose y is the normal with its part
    // along x removed. Axis (0,0,2) and normal (0,1,1) give x = (0,0,1), y = (0,1,0) and z =
    // (-1,0,0). A zero axis becomes (1,0,0), and a normal parallel to the axis is replaced by some
    // perpendicular one.
    auto frame = [](const float axis[3], const float normal[3], const float anchor[3]) {
        btVector3 x = vec(axis), y = vec(normal);
        if (x.length2() < 1e-12f) x = btVector3(1, 0, 0);
        x.normalize();
        y = y - x * x.dot(y);
        if (y.length2() < 1e-12f) {
            btVector3 z;
            btPlaneSpace1(x, y, z);
        }
        y.normalize();
        const btVector3 z = x.cross(y);
        // btMatrix3x3 takes its values row by row, so the three axes are written as columns here.
        btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
        return btTransform(basis, vec(anchor));
    };
    PxJoint* j = new PxJoint;
    j->world = w;
    j->body = d.body;
    j->localAnchor = vec(d.localAnchor);
    j->maxForce = d.maxForce;
    j->maxTorque = d.maxTorque;
    // The world side is Bullet's fixed body as A and the real body is B; afterSubStep depends on
    // this order when it reads the load.
    j->c = new btGeneric6DofSpring2Constraint(btTypedConstraint::getFixedBody(), *d.body->rb,
                                              frame(d.worldAxis, d.worldNormal, d.worldAnchor),
                                              frame(d.localAxis, d.localNormal, d.localAnchor));
    btVector3 linLo, linHi, angLo, angHi;
    for (int i = 0; i < 3; ++i) {
        switch (d.linearMotion[i]) {
        case kPxMotionLimited: linLo[i] = -d.linearLimit, linHi[i] = d.linearLimit; break;
        // Bullet treats an axis whose lower limit is above its upper one as free, and one whose
        // limits are equal as locked, hence 1 and -1 here and 0 and 0 in the default case.
        case kPxMotionFree: linLo[i] = 1, linHi[i] = -1; break;
        default: linLo[i] = linHi[i] = 0; break;
        }
        // Angular axis 0 turns about the frame's x and is the twist; the other two are swings and
        // share one limit.
        const float limit = i == 0 ? d.twistLimit : d.swingLimit;
        switch (d.angularMotion[i]) {
        case kPxMotionLimited: angLo[i] = -limit, angHi[i] = limit; break;
        case kPxMotionFree: angLo[i] = 1, angHi[i] = -1; break;
        default: angLo[i] = angHi[i] = 0; break;
        }
    }
    j->c->setLinearLowerLimit(linLo);
    j->c->setLinearUpperLimit(linHi);
    j->c->setAngularLowerLimit(angLo);
    j->c->setAngularUpperLimit(angHi);
    for (int i = 0; i < 3; ++i) {
        if (d.linearDrive[i]) {
            j->c->enableSpring(i, true);
            j->c->setStiffness(i, d.linearSpring);
            j->c->setDamping(i, d.linearDamping);
            j->c->setEquilibriumPoint(i, 0);
        }
        if (i == 0 ? d.twistDrive : d.swingDrive) {
            // Bullet numbers the six axes in one row: 0 to 2 are linear and 3 to 5 angular.
            j->c->enableSpring(3 + i, true);
            j->c->setStiffness(3 + i, d.angularSpring);
            j->c->setDamping(3 + i, d.angularDamping);
            j->c->setEquilibriumPoint(3 + i, 0);
        }
    }
    j->c->setJointFeedback(&j->feedback);
    // Without feedback Bullet does not record the load, and no joint would ever go over its limit.
    j->c->enableFeedback(true);
    whenFree(w, [j] {
        // The true turns off collisions between the bodies the constraint links.
        j->world->dw->addConstraint(j->c, true);
        j->world->joints.push_back(j);
        j->inWorld = true;
        j->body->rb->activate(true);
    });
    return j;
}

void pxJointRelease(PxWorld* w, PxJoint* j) {
    if (!j) return;
    whenFree(w, [j] { destroyJoint(j); });
}

PxBody* pxJointBody(const PxJoint* j) { return j->body; }

// Takes the anchor through the copied pose, so it can be asked for during a step and agrees with
// pxBodyGetPose.
void pxJointGlobalAnchor(const PxJoint* j, float out[3]) { put(j->body->pose * j->localAnchor, out); }

int pxWorldJointCount(const PxWorld* w) { return int(w->joints.size()); }

// ---- Diagnostics ----

void pxWorldDebugDraw(PxWorld* w, void (*line)(void*, const float*, const float*, uint32_t), void* context) {
    // Drawing reads the live Bullet world, so nothing is drawn between a simulate and its fetch.
    if (w->stepping || !line) return;
    DebugLines draw;
    draw.fn = line;
    draw.context = context;
    w->dw->setDebugDrawer(&draw);
    w->dw->debugDrawWorld();
    // The world keeps only a pointer to the drawer, which ends with this function, so it must be
    // taken out again.
    w->dw->setDebugDrawer(nullptr);
}

bool pxWorldDump(PxWorld* w, const char* path) {
    if (w->stepping || !path) return false;
    btDefaultSerializer serializer;
    w->dw->serialize(&serializer);
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const size_t size = size_t(serializer.getCurrentBufferSize());
    const bool ok = std::fwrite(serializer.getBufferPointer(), 1, size, f) == size;
    // Buffered data may reach the disk only on closing, so a failing fclose counts as a failed
    // dump. It is evaluated first so that the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}
