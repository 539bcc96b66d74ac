// The wrapper's module state, shared by its core, actor and emissary files only.
#pragma once

#include "core/queue.h"
#include "core/stashtable.h"
#include "physics/nwstream.h"
#include "physics/nwwrapper.h"

// A queued actor creation: the body description with its shape, and the emissary it owns.
struct NwActorRecord {
    PxBodyDesc desc;
    bool cachedShape;     // the shape is the convex cache's (never freed with the record)
    PxMesh* ownedMesh;    // a mesh released with the record
    NwEmissary* emissary;
};

// A pose change waiting for the next step (threaded mode).
struct NwDeferredCall {
    void (*call)(int actorGuid, const PxPose& pose);
    int actorGuid;
    PxPose pose;
};

struct NwModule {
    bool started = false;
    NwFlags flags;
    bool sdk = false;
    MyAllocator* allocator = nullptr;
    PxWorld* scene = nullptr;      // the one scene slot
    bool simulating = false;
    int sceneCount = 0;
    int simulatingScene = 0;
    Queue* actorCreate = nullptr;
    Queue* actorRelease = nullptr;
    Queue* materialCreate = nullptr;
    Queue* deferred = nullptr;
    StashTable actorGuids = nullptr;
    StashTable emissaryGuids = nullptr;
    StashTable convexCache = nullptr;
    NwCounters counters{0, 0, 0, 1};
    int dynamicLimit = kNwDynamicActorLimit;
    int pendingLimit = kNwPendingCreationLimit;
    int quality = 0;
    bool qualityTop = false;
    int nextActorGuid = 1;         // never reset: guids are not reused in a process
    int nextEmissaryGuid = 1;
    bool sceneParamsSet = false;
    const void* sporeEntity = nullptr;
    NwServices services;
};
NwModule& nwModule();

// Actor module pieces the core calls.
void nwFlushActorCreations(bool create);
void nwFlushActorReleases();
void nwRunDeferredCalls(bool run);
void nwFreeActorRecord(NwActorRecord* record);
int nwActorGuidAdd(PxBody* actor);
int nwEmissaryGuidAdd(NwEmissary* em);
