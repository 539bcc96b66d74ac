// The wrapper's actors: queued creation of spheres, convex pieces and capsules, the world's
// static meshes made at once, release, the two guid tables, poses and velocities in the game's
// units, materials of effect geometry, and cooking through the shared stream.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "physics/nwinternal.h"
#include "system/error.h"
#include "world/group.h"

namespace {

void scaleInto(const Vec3 v, float scale, float out[3]) {
    out[0] = v[0] * scale;
    out[1] = v[1] * scale;
    out[2] = v[2] * scale;
}

// Kinematic bodies count as dynamic, the same split nwReleaseActor uses when it takes an actor out
// of the counts. delta is 1 for a new actor and -1 for a request that fails.
void countActor(const PxBodyDesc& desc, int delta) {
    NwCounters& c = nwCounters();
    if (desc.kind == kPxBodyStatic)
        c.staticActors += delta;
    else
        c.dynamicActors += delta;
}

// A new record with its emissary registered and counted, pushed on the create queue: the
// emissary guid, or 0 when the queue is full or gone.
int queueCreation(NwActorRecord* record) {
    // Takes ownership of the record in both outcomes: the queue holds it until
    // nwFlushActorCreations, or it is freed here. The guid is registered at once, but
    // nwEmissaryGetActor answers null for it until the flush has made the body.
    NwModule& m = nwModule();
    NwEmissary* em = nwEmissaryCreate();
    record->emissary = em;
    record->desc.userData = em;
    em->emissaryGuid = nwEmissaryGuidAdd(em);
    countActor(record->desc, 1);
    if (!m.actorCreate || !queuePush(m.actorCreate, record)) {
        Errorf("Novodex actor queue is full; creation dropped.");
        // The count is taken back before the record is freed because countActor reads its desc.
        // nwFreeActorRecord then also takes the emissary out of the guid table.
        countActor(record->desc, -1);
        nwFreeActorRecord(record);
        return 0;
    }
    return em->emissaryGuid;
}

NwActorRecord* newRecord() {
    NwActorRecord* r = new NwActorRecord{};
    r->desc.shape.skinWidth = kNwSkinWidth;
    return r;
}

void setPoseNow(int actorGuid, const PxPose& pose) {
    // Looks the guid up when it runs, not when it was queued, so a deferred pose for an actor
    // released meanwhile does nothing.
    PxBody* actor = actorGuid ? nwActorGuidFind(actorGuid) : nullptr;
    if (!actor) return;
    if (pxBodyKind(actor) == kPxBodyKinematic)
        pxBodyMoveKinematic(actor, pose);
    else
        pxBodySetPose(actor, pose);
}

// Cooks what fills the shared stream, then reads the mesh back from its start.
PxMesh* meshFromSharedStream() {
    // Reads what the last cook left in the shared stream, so no other cook may come between the
    // two.
    NwSharedStream in;
    in.rewind();
    return pxMeshCreate(&in);
}

PxMesh* cookHull(const Vec3* points, int count, const char* name) {
    NwSharedStream out;
    if (!pxCookConvexMesh(points ? &points[0][0] : nullptr, count, &out)) {
        Errorf("Novodex sdk failed to cook mesh %s", name);
        return nullptr;
    }
    PxMesh* mesh = meshFromSharedStream();
    if (!mesh) Errorf("Novodex sdk failed to create cooked mesh %s", name);
    return mesh;
}

// Takes over the mesh. A null mesh gives null, so the cooking functions can pass a failed creation
// straight through. Each shape made here raises meshShapes, which nwFreeTriangleMeshShape lowers
// again.
NwTriMeshShape* shapeOfMesh(PxMesh* mesh) {
    if (!mesh) return nullptr;
    NwTriMeshShape* shape = new NwTriMeshShape;
    shape->desc.type = kPxShapeMesh;
    shape->desc.mesh = mesh;
    shape->desc.group = kNwShapeGroupWorld;
    shape->desc.skinWidth = kNwSkinWidth;
    ++nwCounters().meshShapes;
    return shape;
}

}  // namespace

void nwMatToPose(const Mat4 mat, PxPose* out) {
    // Transposes the rotation: rot[3 * i + j] comes from mat[j][i], so mat[0][1] lands in rot[3].
    // The position is row 3 and is carried over without scaling, unlike the velocities.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out->rot[3 * i + j] = mat[j][i];
    for (int k = 0; k < 3; ++k) out->pos[k] = mat[3][k];
}

// The inverse of nwMatToPose. Elements 0 to 2 of the four rows are written and nothing else, so
// any further column keeps what the caller put there.
void nwPoseToMat(const PxPose& pose, Mat4 out) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[j][i] = pose.rot[3 * i + j];
    for (int k = 0; k < 3; ++k) out[3][k] = pose.pos[k];
}

// ---- Guid tables ----

int nwActorGuidAdd(PxBody* actor) {
    NwModule& m = nwModule();
    if (!m.actorGuids) m.actorGuids = stashTableCreateInt(kNwGuidTableSize, __FILE__, __LINE__);
    const int guid = m.nextActorGuid++;
    if (!stashIntAddPointer(m.actorGuids, guid, actor, false))
        Errorf("Novodex actor guid %d somehow already in use!\n", guid);
    return guid;
}

int nwEmissaryGuidAdd(NwEmissary* em) {
    NwModule& m = nwModule();
    if (!m.emissaryGuids) m.emissaryGuids = stashTableCreateInt(kNwGuidTableSize, __FILE__, __LINE__);
    const int guid = m.nextEmissaryGuid++;
    // The table holds the address of em->data, not em itself. nwEmissaryFind reads the emissary
    // back through that field, so it must keep pointing at its own emissary as long as the guid is
    // registered.
    if (!stashIntAddPointer(m.emissaryGuids, guid, &em->data, false))
        Errorf("Novodex emissary data guid %d somehow already in use!\n", guid);
    return guid;
}

PxBody* nwActorGuidFind(int guid) {
    PxBody* actor = nullptr;
    if (guid && nwModule().actorGuids) stashIntFindPointer(nwModule().actorGuids, guid, &actor);
    return actor;
}

PxBody* nwActorGuidRemove(int guid) {
    void* actor = nullptr;
    if (guid && nwModule().actorGuids) stashIntRemovePointer(nwModule().actorGuids, guid, &actor);
    return static_cast<PxBody*>(actor);
}

NwEmissary* nwEmissaryFind(int guid) {
    void** data = nullptr;
    if (guid && nwModule().emissaryGuids) stashIntFindPointer(nwModule().emissaryGuids, guid, &data);
    return data ? static_cast<NwEmissary*>(*data) : nullptr;
}

NwEmissary* nwEmissaryRemove(int guid) {
    void* data = nullptr;
    if (guid && nwModule().emissaryGuids) stashIntRemovePointer(nwModule().emissaryGuids, guid, &data);
    return data ? static_cast<NwEmissary*>(*static_cast<void**>(data)) : nullptr;
}

PxBody* nwEmissaryGetActor(int guid) {
    NwEmissary* em = nwEmissaryFind(guid);
    return em ? em->actor : nullptr;
}

void nwEmissaryMoveActor(int guid, const Mat4 pose) {
    // A pose sent while the body still waits in the create queue is dropped, not kept for later.
    if (NwEmissary* em = nwEmissaryFind(guid); em && em->actor) nwSetActorPose(pose, em->actorGuid);
}

void nwEmissaryReleaseActor(int guid) {
    // Works in both stages of an actor's life: an existing body is queued for release, a waiting
    // one is flagged so that nwFlushActorCreations releases it right after making it.
    NwEmissary* em = nwEmissaryFind(guid);
    if (!em) return;
    if (em->actor) nwQueueActorRelease(em->actor);
    else em->flags |= kNwEmReleaseOnCreate;
}

// ---- Creation ----

int nwMaterialFromFxGeo(const NwFxPhysics* fx) {
    if (!fx) return 0;
    PxMaterialDesc desc;
    desc.restitution = std::clamp(fx->restitution, 0.0f, 1.0f);
    desc.staticFriction = std::clamp(fx->staticFriction, 0.0f, 5.0f);
    desc.dynamicFriction = std::clamp(fx->dynamicFriction, 0.0f, 1.0f);
    // Below 0.5 the mode is the minimum of the touching pair, from 0.5 up the maximum: 0.3 lets a
    // duller surface win, 0.8 keeps the bounce. The test sees the clamped value, so 1.7 counts as
    // 1.
    desc.restitutionCombine = desc.restitution < 0.5f ? kPxCombineMin : kPxCombineMax;
    desc.frictionCombine = desc.dynamicFriction < 0.5f ? kPxCombineMin : kPxCombineMax;
    return nwFindOrQueueMaterial(desc);
}

int nwCreateSphereActor(const Vec3 pos, const Vec3 linearVelocity, const Vec3 angularVelocity, float density,
                        float radius, int group, const NwFxPhysics* fx, bool noResponse) {
    NwActorRecord* r = newRecord();
    PxBodyDesc& d = r->desc;
    Mat4 mat;
    identityMat4(mat);
    copyVec3(mat[3], pos);
    nwMatToPose(mat, &d.pose);
    // The sign of the density picks the kind: 0 is static, -2 kinematic with density 2, and 2
    // dynamic. nwCreateConvexActor reads a negative density differently, as static.
    d.kind = density == 0 ? kPxBodyStatic : density < 0 ? kPxBodyKinematic : kPxBodyDynamic;
    d.density = density < 0 ? -density : density;
    if (d.kind != kPxBodyStatic) {
        d.flags |= kPxBodyFrozenRotation;
        scaleInto(linearVelocity, kNwVelocityScale, d.linearVelocity);
        scaleInto(angularVelocity, kNwVelocityScale, d.angularVelocity);
    }
    if (noResponse) d.flags |= kPxBodyNoResponse;
    d.actorGroup = group;
    d.shape.type = kPxShapeSphere;
    d.shape.radius = radius;
    d.shape.group = group;
    d.shape.material = nwMaterialFromFxGeo(fx);
    return queueCreation(r);
}

int nwCreateConvexActor(const char* name, const Mat4 pose, const Vec3 linearVelocity, const Vec3 angularVelocity,
                        float density, const NwFxPhysics* fx) {
    NwTriMeshShape* cached = nullptr;
    if (!name || !nwModule().convexCache || !stashFindPointer(nwModule().convexCache, name, &cached)) {
        Errorf("Couldn't find convex shape %s", name ? name : "");
        return 0;
    }
    // Written into the cached shape, which further calls with this name share, so it has to be set
    // before d.shape copies the description below. The queued record then keeps its own material
    // whatever a later call sets.
    cached->desc.material = nwMaterialFromFxGeo(fx);
    NwActorRecord* r = newRecord();
    // The cache keeps the mesh: ownedMesh is not set, so nwFreeActorRecord does not release it
    // with the record.
    r->cachedShape = true;
    PxBodyDesc& d = r->desc;
    nwMatToPose(pose, &d.pose);
    d.kind = density > 0 ? kPxBodyDynamic : kPxBodyStatic;
    d.density = density;
    if (d.kind == kPxBodyDynamic) {
        scaleInto(linearVelocity, kNwVelocityScale, d.linearVelocity);
        scaleInto(angularVelocity, kNwVelocityScale, d.angularVelocity);
    }
    d.shape = cached->desc;
    d.actorGroup = cached->desc.group;
    return queueCreation(r);
}

int nwCreateCapsuleActor(const Mat4 pose, float radius, float height) {
    NwActorRecord* r = newRecord();
    PxBodyDesc& d = r->desc;
    nwMatToPose(pose, &d.pose);
    d.kind = kPxBodyKinematic;
    d.density = 1;
    d.actorGroup = 0;
    d.shape.type = kPxShapeCapsule;
    d.shape.radius = radius;
    d.shape.height = height;
    d.shape.group = kNwShapeGroupEntity;
    return queueCreation(r);
}

// A record's emissary goes with it, and out of the guid table.
void nwFreeActorRecord(NwActorRecord* record) {
    if (!record) return;
    if (record->ownedMesh) pxMeshRelease(record->ownedMesh);
    // A body that has taken the emissary over still needs it, so nwFlushActorCreations clears this
    // field before freeing the record.
    if (NwEmissary* em = record->emissary) {
        nwEmissaryRemove(em->emissaryGuid);
        nwEmissaryFree(em);
    }
    delete record;
}

void nwFlushActorCreations(bool create) {
    NwModule& m = nwModule();
    if (!m.actorCreate) return;
    while (NwActorRecord* r = static_cast<NwActorRecord*>(queuePop(m.actorCreate))) {
        NwEmissary* em = r->emissary;
        if (em && create && m.scene) {
            const int materials = pxMaterialCount(m.scene);
            // Valid indices end at materials - 1: with 5 materials, index 5 is replaced by 0, so a
            // bad material costs the right surface but not the actor.
            if (r->desc.shape.material >= materials) {
                Errorf("Had to correct faulty material index %u, when material count is %u\n",
                       unsigned(r->desc.shape.material), unsigned(materials));
                r->desc.shape.material = 0;
            }
            PxBody* actor = pxBodyCreate(m.scene, r->desc);
            if (!actor) {
                Errorf("Novodex failed to create actor.");
                // The request is dropped; so is its place in the counts, which would otherwise
                // hold the debris limit down for good. The emissary stays registered without an
                // actor until physics stops.
                countActor(r->desc, -1);
                r->emissary = nullptr;
            } else {
                nwEmissarySetActor(actor, em);
                // A joint asked for before the body existed had to wait, since it needs the body.
                // The description is deleted even when the engine makes no joint, and the shape
                // moves to kNwShapeGroupNoWorld unless the joint is flagged to collide with the
                // world.
                if (em->pendingJoint) {
                    em->pendingJoint->body = actor;
                    em->joint = pxJointCreateD6(m.scene, *em->pendingJoint);
                    if (em->joint) em->flags |= kNwEmHasJoint;
                    delete em->pendingJoint;
                    em->pendingJoint = nullptr;
                    if (!(em->flags & kNwEmJointCollidesWorld)) pxBodySetShapeGroup(actor, kNwShapeGroupNoWorld);
                }
                // The guid must be stored before the release check below: with a full queue
                // nwQueueActorRelease releases at once, and nwReleaseActor clears the table by
                // this number.
                em->actorGuid = nwActorGuidAdd(actor);
                nwUnstickNewActor(actor, 0);
                r->emissary = nullptr;   // the actor owns it now
                // Its owner let it go while it waited: it goes with the releases of this step.
                if (em->flags & kNwEmReleaseOnCreate) nwQueueActorRelease(actor);
            }
        }
        nwFreeActorRecord(r);
    }
}

PxBody* nwCookConvexMesh(const Mat4 pose, const Vec3* points, int count, int group, float density, int slot) {
    NwModule& m = nwModule();
    PxWorld* scene = nwScene(slot);
    // Builds the body at once, past the create queue, and returns it instead of a guid. The scene
    // is tested before cooking to spare the work.
    if (!scene) return nullptr;
    PxMesh* mesh = cookHull(points, count, "");
    if (!mesh) return nullptr;
    PxBodyDesc d;
    nwMatToPose(pose, &d.pose);
    d.kind = density > 0 ? kPxBodyDynamic : kPxBodyStatic;
    d.density = density;
    d.actorGroup = group;
    d.shape.type = kPxShapeConvex;
    d.shape.mesh = mesh;
    d.shape.group = group;
    d.shape.skinWidth = kNwSkinWidth;
    NwEmissary* em = nwEmissaryCreate();
    d.userData = em;
    PxBody* actor = pxBodyCreate(scene, d);
    pxMeshRelease(mesh);   // the body keeps it
    if (!actor) {
        Errorf("Novodex failed to create actor.");
        // The guid is added after success, so a failed body leaves no table entry to remove;
        // freeing the emissary is enough.
        nwEmissaryFree(em);
        return nullptr;
    }
    em->emissaryGuid = nwEmissaryGuidAdd(em);
    nwEmissarySetActor(actor, em);
    em->actorGuid = nwActorGuidAdd(actor);
    countActor(d, 1);
    (void)m;
    return actor;
}

PxBody* nwUploadShape(const Mat4 pose, const GroupDef* def, const NwTriMeshShape* shape, int slot) {
    PxWorld* scene = nwScene(slot);
    if (!scene || !shape || !shape->desc.mesh) return nullptr;
    PxBodyDesc d;
    nwMatToPose(pose, &d.pose);
    d.kind = kPxBodyStatic;
    // The description is copied, then group, material and skin width are set over the copy, so the
    // shape is unchanged and can serve further uploads. No emissary is made, which nwReleaseActor
    // accepts for static bodies.
    d.shape = shape->desc;
    d.shape.group = kNwShapeGroupWorld;
    d.shape.material = 0;
    d.shape.skinWidth = kNwSkinWidth;
    d.actorGroup = 0;
    PxBody* actor = pxBodyCreate(scene, d);
    if (!actor) {
        Errorf("Novodex failed to create actor for %s.", def && def->name ? def->name : "<no def>");
        return nullptr;
    }
    ++nwCounters().staticActors;
    return actor;
}

void nwCacheConvexShape(const char* name, const Vec3* points, int count, int group, const NwFxPhysics* fx) {
    NwModule& m = nwModule();
    if (!name) return;
    // Cooked before the cache is touched, so a failed cooking leaves an earlier hull of that name
    // in use.
    PxMesh* mesh = cookHull(points, count, name);
    if (!mesh) return;
    if (!m.convexCache) m.convexCache = stashTableCreateWithStringKeys(64, kStashCreateCopyKeys, __FILE__, __LINE__);
    NwTriMeshShape* shape = new NwTriMeshShape;
    shape->desc.type = kPxShapeConvex;
    shape->desc.mesh = mesh;
    shape->desc.group = group;
    shape->desc.skinWidth = kNwSkinWidth;
    shape->desc.material = nwMaterialFromFxGeo(fx);
    shape->desc.userData = reinterpret_cast<void*>(uintptr_t(1));
    NwTriMeshShape* old = nullptr;
    if (stashFindPointer(m.convexCache, name, &old)) {
        // A second cooking under a name replaces the first.
        pxMeshRelease(old->desc.mesh);
        delete old;
    }
    // The last argument lets the new shape overwrite the entry whose old shape was just deleted;
    // otherwise the table would keep a dangling pointer.
    stashAddPointer(m.convexCache, name, shape, true);
}

bool nwConvexShapeExists(const char* name) {
    NwTriMeshShape* shape = nullptr;
    return name && nwModule().convexCache && stashFindPointer(nwModule().convexCache, name, &shape);
}

// The mesh passes from the shared stream into a shape that the caller must give to
// nwFreeTriangleMeshShape. A failed cook returns null without a message.
NwTriMeshShape* nwCookTriangleMesh(const Vec3* vertices, int vertexCount, const uint32_t* triangles,
                                   int triangleCount) {
    NwSharedStream out;
    if (!pxCookTriangleMesh(vertices ? &vertices[0][0] : nullptr, vertexCount, triangles, triangleCount, &out))
        return nullptr;
    return shapeOfMesh(meshFromSharedStream());
}

bool nwCookTriangleMeshToBuffer(const Vec3* vertices, int vertexCount, const uint32_t* triangles, int triangleCount,
                                uint32_t flags, uint32_t* size, uint8_t** buffer) {
    (void)flags;   // the hardware-mesh flag: no hardware here
    NwSharedStream out;
    if (!pxCookTriangleMesh(vertices ? &vertices[0][0] : nullptr, vertexCount, triangles, triangleCount, &out))
        return false;
    const uint32_t n = out.bytesWritten();
    // malloc(0) may return null, which would look like a failure, so at least one byte is asked
    // for. The caller owns the copy and releases it with free; size and buffer are left unchanged
    // when the call fails.
    uint8_t* copy = static_cast<uint8_t*>(std::malloc(n ? n : 1));
    if (!copy) return false;
    std::memcpy(copy, out.bufferStart(), n);
    *size = n;
    *buffer = copy;
    return true;
}

NwTriMeshShape* nwCreateTriangleMeshShape(const uint8_t* bytes, uint32_t size) {
    if (!bytes) return nullptr;
    NwSharedStream in(size, bytes);
    PxMesh* mesh = pxMeshCreate(&in);
    // The bytes may describe another kind of mesh, which is refused here. A mesh that could not be
    // read at all goes on to shapeOfMesh, which turns null into null.
    if (mesh && pxMeshType(mesh) != kPxShapeMesh) {
        pxMeshRelease(mesh);
        return nullptr;
    }
    return shapeOfMesh(mesh);
}

void nwFreeTriangleMeshShape(NwTriMeshShape* shape) {
    if (!shape) return;
    pxMeshRelease(shape->desc.mesh);
    --nwCounters().meshShapes;
    delete shape;
}

// ---- Release ----

void nwQueueActorRelease(PxBody* actor) {
    NwModule& m = nwModule();
    if (!actor) return;
    if (m.actorRelease && queuePush(m.actorRelease, actor)) return;
    // No queue (stopped) or a full one: released at once, the engine holding it until its step ends.
    nwReleaseActor(actor, 0);
}

void nwFlushActorReleases() {
    NwModule& m = nwModule();
    if (!m.actorRelease) return;
    while (PxBody* actor = static_cast<PxBody*>(queuePop(m.actorRelease))) nwReleaseActor(actor, 0);
}

void nwReleaseActor(PxBody* actor, int slot) {
    NwModule& m = nwModule();
    PxWorld* scene = nwScene(slot);
    if (!actor || !scene) return;
    // What the emissary leads to goes first: the guid, so that deferred poses no longer find the
    // actor; then the joint, which refers to the body; then the emissary itself.
    NwEmissary* em = static_cast<NwEmissary*>(pxBodyUserData(actor));
    if (em) {
        nwActorGuidRemove(em->actorGuid);
        if (em->joint) pxJointRelease(scene, em->joint);
        em->joint = nullptr;
        void* held = nullptr;
        if (m.emissaryGuids && stashIntRemovePointer(m.emissaryGuids, em->emissaryGuid, &held) && held != &em->data)
            Errorf("Failed to properly remove nw emissary data with guid %d\n", em->emissaryGuid);
        nwEmissaryFree(em);
    } else if (pxBodyKind(actor) != kPxBodyStatic) {
        Errorf("Dyanmic actors should always have an NwEmissary!\n");
    }
    if (pxBodyKind(actor) != kPxBodyStatic)
        --m.counters.dynamicActors;
    else
        --m.counters.staticActors;
    // The emissary is already freed, while the engine may hold the body until its step ends, so
    // the pointer must not stay in it.
    pxBodySetUserData(actor, nullptr);
    pxBodyRelease(scene, actor);
}

// ---- Poses and velocities ----

void nwRunDeferredCalls(bool run) {
    NwModule& m = nwModule();
    if (!m.deferred) return;
    // With run false the calls are dropped but still deleted, which empties the queue without
    // moving anything.
    while (NwDeferredCall* c = static_cast<NwDeferredCall*>(queuePop(m.deferred))) {
        if (run) c->call(c->actorGuid, c->pose);
        delete c;
    }
}

void nwSetActorPose(const Mat4 pose, int actorGuid) {
    NwModule& m = nwModule();
    PxPose converted;
    nwMatToPose(pose, &converted);
    if (m.flags.threaded) {
        // When threaded, the call waits for nwRunDeferredCalls. The queue is made on first use;
        // when it is full and refuses another call, the pose is set at once instead of being lost.
        if (!m.deferred) {
            m.deferred = createQueue();
            queueInitCapacity(m.deferred, kNwDeferredInitial);
            queueSetMaxSize(m.deferred, kNwDeferredMax);
        }
        NwDeferredCall* c = new NwDeferredCall{setPoseNow, actorGuid, converted};
        if (queuePush(m.deferred, c)) return;
        delete c;
    }
    setPoseNow(actorGuid, converted);
}

void nwActorGetMat(const PxBody* actor, Mat4 out) {
    PxPose pose;
    pxBodyGetPose(actor, &pose);
    nwPoseToMat(pose, out);
}

void nwActorGetVelocity(const PxBody* actor, Vec3 out) {
    pxBodyGetLinearVelocity(actor, out);
    // The engine's value is already in out and is scaled in place, back from the units
    // nwSetLinearVelocity converts to.
    scaleVec3(out, kNwVelocityUnscale, out);
}

void nwActorGetAngularVelocity(const PxBody* actor, Vec3 out) {
    pxBodyGetAngularVelocity(actor, out);
    scaleVec3(out, kNwVelocityUnscale, out);
}

void nwSetLinearVelocity(PxBody* actor, const Vec3 v) {
    float s[3];
    scaleInto(v, kNwVelocityScale, s);
    pxBodySetLinearVelocity(actor, s);
}

void nwSetAngularVelocity(PxBody* actor, const Vec3 v) {
    float s[3];
    scaleInto(v, kNwVelocityScale, s);
    pxBodySetAngularVelocity(actor, s);
}
