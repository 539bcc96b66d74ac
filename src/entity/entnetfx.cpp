// The entity's network effects: its request queue and effect trackers.
#include "entity/entnetfx.h"
#include "core/standin.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/mainloop.h"
#include "character/character.h"
#include "entity/entclient.h"
#include "entity/entclientsvc.h"
#include "entity/entity.h"
#include "entity/entparts.h"
#include "entity/entseq.h"
#include "entity/entservices.h"
#include "file/conprint.h"
#include "system/error.h"

namespace {

// Turns the effect requests queued on an entity into effects and tracks those that last or have to
// wait. entQueueNetFx fills the queue and entProcessNetFx drains it: a request either starts at
// once through entStartNetFx, parks in a tracker, or removes a tracked effect. entUpdateFxTrackers
// ages the parked requests and starts them when they fall due. Queue, trackers and unmatched
// destroys are growable arrays held by the entity, so a tracker pointer only holds until the next
// allocation. Teardown soft-deletes the running effects first and then frees the arrays.
constexpr int kPrintColumn = 5;
constexpr int kPrintRow = 10;
// Indexed by tracker state, so the order must match the values 0, 1 and 2 of the kNetFxTracker
// constants.
constexpr const char* kStateNames[] = {"NOT_IN_USE", "RUNNING_MAINTAINED_FX", "WAITING_TO_FIRE"};

EntNetFxDebug g_debug;

bool debugging(const Entity* e, int level) { return g_debug.level >= level && g_debug.entity == e; }

const char* fxName(int handle) {
    const EntFxServices& fx = entSvcFx();
    return handle > 0 && VTR_HOOK_INSTALLED(fx, name) ? fx.name(handle) : nullptr;
}

// Makes room for need records, at least doubling the array: with max 4 and need 5 it grows to 8,
// and an empty array starts at 4. On failure it answers null and leaves the old array and max
// untouched, so callers must test the result before storing it.
template <class T>
T* grow(T* array, int32_t* max, int32_t need) {
    if (need <= *max) return array;
    const int32_t room = *max ? *max * 2 : 4;
    T* grown = static_cast<T*>(std::realloc(array, sizeof(T) * size_t(room > need ? room : need)));
    if (!grown) return nullptr;
    // realloc leaves the added tail undefined, so only the records past the old max are cleared.
    std::memset(grown + *max, 0, sizeof(T) * size_t((room > need ? room : need) - *max));
    *max = room > need ? room : need;
    return grown;
}

// Free records are skipped because a cleared one has netId 0 and would otherwise match a request
// with that id. Waiting records match as well as running ones, which lets a destroy cancel an
// effect that has not started yet.
NetFxTracker* findTracker(Entity* e, uint32_t netId) {
    for (int i = 0; i < e->fxTrackerCount; ++i)
        if (e->fxTrackers[i].state != kNetFxTrackerFree && e->fxTrackers[i].fx.netId == netId) return &e->fxTrackers[i];
    return nullptr;
}

// Uses up one stored destroy for this id and answers whether there was one. The later entries move
// down one place, so the rest keep their order, and each stored destroy cancels a single creation.
bool takePendingDestroy(Entity* e, uint32_t netId) {
    for (int i = 0; i < e->pendingDestroyCount; ++i) {
        if (e->pendingDestroys[i].netId != netId) continue;
        std::memmove(&e->pendingDestroys[i], &e->pendingDestroys[i + 1],
                     sizeof(NetFx) * size_t(e->pendingDestroyCount - i - 1));
        --e->pendingDestroyCount;
        if (debugging(e, 1))
            conPrintf("++++++++++Match found for FX Destroy! %u (new count %d)\n", netId, e->pendingDestroyCount);
        return true;
    }
    return false;
}

// Drops free records from the end only. With states running, free, free the count goes from 3 to
// 1, while a free record below a used one stays inside the count. Every record at or past the
// count is therefore free.
void recount(Entity* e) {
    int n = e->fxTrackerCount;
    while (n > 0 && e->fxTrackers[n - 1].state == kNetFxTrackerFree) --n;
    e->fxTrackerCount = n;
}

// Handle 0 means that no effect was created, so there is nothing to delete.
void softDelete(int handle) {
    if (handle && VTR_HOOK_INSTALLED(entSvcFx(), fxDelete)) entSvcFx().fxDelete(handle, false);
}

void printLine(int row, const char* text) {
    VTR_CALL_HOOK(entSvcGraphics(), xyprintf, kPrintColumn, row, text);
}

}  // namespace

EntNetFxDebug& entNetFxDebug() { return g_debug; }

// When the queue cannot grow, the request is dropped and the queue stays as it was.
void entQueueNetFx(Entity* e, const NetFx& request) {
    NetFx* grown = grow(e->netFx, &e->netFxMax, e->netFxCount + 1);
    if (!grown) return;
    e->netFx = grown;
    e->netFx[e->netFxCount++] = request;
}

// Answers a zeroed record whose state is still free; the caller must set the state, or the next
// allocation may hand out the same record. The call may move the array, which invalidates tracker
// pointers taken earlier.
NetFxTracker* entAllocFxTracker(Entity* e) {
    int index = -1;
    // Searches the whole capacity from the top, so the highest free record wins. With 4 records of
    // which the first 2 are used, it picks index 3 and the count becomes 4.
    for (int i = e->fxTrackerMax - 1; i >= 0; --i) {
        if (e->fxTrackers[i].state == kNetFxTrackerFree) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        // The array is exactly as long as the records it has held: it grows by one.
        auto* grown = static_cast<NetFxTracker*>(std::realloc(e->fxTrackers, sizeof(NetFxTracker) * size_t(e->fxTrackerMax + 1)));
        if (!grown) return nullptr;
        e->fxTrackers = grown;
        index = e->fxTrackerMax++;
    }
    std::memset(&e->fxTrackers[index], 0, sizeof(NetFxTracker));
    if (index + 1 > e->fxTrackerCount) e->fxTrackerCount = index + 1;
    return &e->fxTrackers[index];
}

// Builds the creation parameters from the request, then decides whether to create. The origin goes
// in as input 0 and the target, if there is one, as input 1. An entity without a sequencer cannot
// anchor an input and sets failed, but the function runs on so that the aim and the tracker are
// still updated.
int entStartNetFx(const NetFx* r, Entity* e, NetFxTracker* tracker) {
    const char* name = fxName(r->handle);
    EntFxParams params{};
    bool failed = false;
    Entity* target = r->targetEnt ? entFromId(r->targetEnt) : nullptr;
    const EntSeqServices& seqs = entSvcSeq();
    if (target && target->seq && VTR_HOOK_INSTALLED(seqs, nodeId)) params.targetSeqNode = seqs.nodeId(target->seq);
    if (r->originType == kNetFxTargetPosition) {
        params.inputs[params.inputCount++] = {nullptr, 0, {r->originPos[0], r->originPos[1], r->originPos[2]}};
    } else {
        // An originEnt of 0 stands for the owning entity; another id is checked before it is
        // looked up.
        Entity* origin = r->originEnt ? (entServerIdValid(r->originEnt) ? entFromId(r->originEnt) : nullptr) : e;
        if (!origin || !origin->seq) failed = true;
        else params.inputs[params.inputCount++] = {origin->seq, r->boneId, {0, 0, 0}};
    }
    EntSeqData* own = entSeqData(e->seq);
    // An entity target with targetEnt 0 adds no second input, so the effect gets its origin alone.
    if (r->targetType == kNetFxTargetEntity) {
        if (r->targetEnt) {
            if (!target || !target->seq) failed = true;
            else if (!failed) params.inputs[params.inputCount++] = {target->seq, kNetFxTargetBone, {0, 0, 0}};
            // Aim is set even if the target could not be resolved, since it stores only the id.
            // Aiming at an entity and aiming at a position exclude each other, so each branch
            // resets the other's fields.
            if ((r->requestFlags & kNetFxRequestAim) && r->targetEnt != e->serverId && own) {
                own->aimEnt = r->targetEnt;
                own->aimAtPos = false;
                zeroVec3(own->aimPos);
            }
        }
    } else {
        if (!failed) params.inputs[params.inputCount++] = {nullptr, 0, {r->targetPos[0], r->targetPos[1], r->targetPos[2]}};
        params.positionTarget = (r->typeFlags & kNetFxTypePositionTarget) != 0;
        if ((r->requestFlags & kNetFxRequestAim) && own) {
            copyVec3(own->aimPos, r->targetPos);
            own->aimAtPos = true;
            own->aimEnt = 0;
        }
    }
    if (r->requestFlags & kNetFxRequestColors) {
        std::memcpy(params.colors, r->colors, sizeof params.colors);
        params.colorCount = 2;
        params.hasColors = true;
    }
    if (g_debug.tintByType) {
        const bool typed = (r->typeFlags & 0x3) != 0;
        // Bit 0x2 gives green and bit 0x1 blue: typeFlags 3 yields {0, 255, 255, 255}, and with
        // neither bit the tint is {0, 0, 5, 255}.
        const uint8_t tint[4] = {0, uint8_t(typed && (r->typeFlags & 0x2) ? 255 : 0),
                                 uint8_t(typed ? ((r->typeFlags & 0x1) ? 255 : 0) : 5), 255};
        std::memcpy(params.tint, tint, sizeof tint);
        params.hasTint = true;
        // Between two players of one side whom the player is not teamed with: red.
        Entity* player = entPlayerPtr();
        Entity* origin = r->originType == kNetFxTargetEntity ? (r->originEnt ? entFromId(r->originEnt) : e) : nullptr;
        // With no team hook installed nobody counts as teamed, so the red rule below can still
        // apply.
        const auto teamed = VTR_HOOK_MEMBER(entParts(), onTeamOf);
        if (r->typeFlags && !(r->typeFlags & kNetFxTypeNoPlayerRule) && e != player && origin && target &&
            entKind(origin) == kEntKindPlayer && entKind(target) == kEntKindPlayer && origin->pchar && target->pchar &&
            (origin->pchar->playerTypeByLocation & 1) == (target->pchar->playerTypeByLocation & 1) &&
            !(teamed && (teamed(player, origin) || teamed(player, target)))) {
            const uint8_t red[4] = {255, 0, 0, 255};
            std::memcpy(params.tint, red, sizeof red);
        }
    }
    params.duration = r->duration;
    params.radius = r->radius;
    params.power = r->power;
    params.netId = r->netId;
    if (r->command == kNetFxMaintained) params.flags |= kEntFxParamMaintained;
    if (e == entPlayerPtr()) params.flags |= kEntFxParamFromPlayer;

    bool refused = false;
    const EntSeqData* d = entSeqData(e->seq);
    // An entity type can refuse maintained effects, either all of them or only those whose origin
    // is another entity. An originEnt of 0 or the entity's own id is not external. One-shots are
    // not affected.
    if (r->command == kNetFxMaintained && d && d->type) {
        const bool external = r->originType == kNetFxTargetEntity && r->originEnt && r->originEnt != e->serverId;
        refused = d->type->rejectContinuingFx == kEntRejectContinuingAll ||
                  (d->type->rejectContinuingFx == kEntRejectContinuingExternal && external);
    }
    const EntFxServices& fx = entSvcFx();
    // An effect with a camera-space event is created only on the player's own entity or for a
    // position target.
    if (!refused && name && VTR_CALL_HOOK(fx, hasCameraSpaceEvent, name))
        refused = !(e == entPlayerPtr() || r->targetType == kNetFxTargetPosition);
    int handle = 0;
    if (!refused && !failed && VTR_HOOK_INSTALLED(fx, create)) handle = fx.create(&params, name);
    if (tracker) {
        // A maintained tracker becomes running even when the effect was refused or failed, with
        // handle 0. The record keeps the netId known, so a repeated request is skipped and the
        // later destroy finds its match.
        if (r->command == kNetFxMaintained) {
            tracker->state = kNetFxTrackerRunning;
            tracker->fxHandle = handle;
        } else if (r->command == kNetFxOneShot) {
            std::memset(tracker, 0, sizeof *tracker);
            recount(e);
        }
    }
    return handle;
}

// Handles the requests in queue order and then empties the queue, keeping its memory for reuse.
void entProcessNetFx(Entity* e) {
    if (e->netFxCount && debugging(e, 1)) conPrintf("Managing \n");
    for (int q = 0; q < e->netFxCount; ++q) {
        const NetFx r = e->netFx[q];
        if (r.command == kNetFxDestroy) {
            if (NetFxTracker* t = findTracker(e, r.netId)) {
                if (debugging(e, 1)) conPrintf("Kill %u (cmd %d)\n", r.netId, int(r.command));
                softDelete(t->fxHandle);
                // Zeroing also frees the record, because the free state is 0.
                std::memset(t, 0, sizeof *t);
                recount(e);
            } else {
                // A destroy may come before its creation. It is stored here and cancels the first
                // later request with the same netId.
                NetFx* grown = grow(e->pendingDestroys, &e->pendingDestroyMax, e->pendingDestroyCount + 1);
                if (!grown) continue;
                e->pendingDestroys = grown;
                e->pendingDestroys[e->pendingDestroyCount++] = r;
                if (debugging(e, 1))
                    conPrintf("++++++++++Unmatched FX Destroy! %u (new count %d)\n", r.netId, e->pendingDestroyCount);
            }
            continue;
        }
        if (r.command != kNetFxOneShot && r.command != kNetFxMaintained) continue;
        // A maintained effect that is already tracked is not started twice. This test comes before
        // the pending destroys, so a duplicate does not use one up.
        if (r.command == kNetFxMaintained && findTracker(e, r.netId)) continue;
        if (takePendingDestroy(e, r.netId)) continue;
        if (debugging(e, 1)) conPrintf("Create %u (cmd %d)\n", r.netId, int(r.command));
        // A delayed one-shot gets a tracker too, as its request has to outlive the queue.
        const bool waits = r.clientTimer != 0 || r.clientTriggerFx != 0;
        if (r.command == kNetFxMaintained || waits) {
            NetFxTracker* t = entAllocFxTracker(e);
            if (!t) continue;
            t->fx = r;
            if (waits) {
                t->age = 0;
                t->state = kNetFxTrackerWaiting;
            } else {
                // The request passed here lies inside the tracker itself. That works because the
                // maintained path sets only state and handle and does not clear the record.
                entStartNetFx(&t->fx, e, t);
            }
        } else {
            entStartNetFx(&r, e, nullptr);
        }
    }
    e->netFxCount = 0;
}

void entUpdateFxTrackers(Entity* e) {
    const EntFxServices& fx = entSvcFx();
    // Starting a one-shot can lower fxTrackerCount during the loop. Only free records at the end
    // fall away, so no waiting one is missed.
    for (int i = 0; i < e->fxTrackerCount; ++i) {
        NetFxTracker* t = &e->fxTrackers[i];
        if (t->state != kNetFxTrackerWaiting) continue;
        t->age += TIMESTEP;
        // With both a timer and a trigger set, whichever comes first starts the effect.
        bool due = (t->fx.clientTimer != 0 && t->age >= t->fx.clientTimer) ||
                   (t->fx.clientTriggerFx != 0 && VTR_CALL_HOOK(fx, triggerListHas, t->fx.clientTriggerFx, kNetFxTriggerHit));
        // A trigger that never arrives does not hold the request forever: once the age passes 300
        // ticks the effect starts anyway. A request with only a timer does not come here.
        if (!due && t->fx.clientTriggerFx != 0 && t->age > kNetFxTriggerGiveUpTicks) {
            due = true;
            if (g_debug.devErrors) {
                const char* name = fxName(t->fx.handle);
                Errorf("NETFX ERROR: The server told you to play the FX %s when the travelling FX hit it's target.  "
                       "It's been 10 seconds and it still hasn't happened. Probably, the person who set up the "
                       "travelling effect didn't tag it as DelayedHit in the PFX file. Tell Ulvo.",
                       name ? name : "");
            }
        }
        if (!due) continue;
        // The tracker is both the request and the tracker: start from a copy.
        const NetFx request = t->fx;
        entStartNetFx(&request, e, t);
    }
}

// Only running records hold an effect handle. The records keep their state and handle, so this
// belongs directly before entNetFxFree.
void entNetFxSoftDeleteAll(Entity* e) {
    for (int i = 0; i < e->fxTrackerCount; ++i)
        if (e->fxTrackers[i].state == kNetFxTrackerRunning) softDelete(e->fxTrackers[i].fxHandle);
}

// Deletes no effects: the handles are lost with the array, so running effects must be soft-deleted
// beforehand. Pointers and counts are reset together, which leaves the entity with empty arrays
// that can grow again.
void entNetFxFree(Entity* e) {
    std::free(e->fxTrackers);
    e->fxTrackers = nullptr;
    e->fxTrackerCount = e->fxTrackerMax = 0;
    std::free(e->pendingDestroys);
    e->pendingDestroys = nullptr;
    e->pendingDestroyCount = e->pendingDestroyMax = 0;
}

// Prints only for the entity the debug display follows. Level 1 gives the total, level 2 adds the
// trackers and their main request fields, and level 4 the remaining fields.
void entPrintFxTrackers(Entity* e) {
    if (!debugging(e, 1)) return;
    int used = 0;
    for (int i = 0; i < e->fxTrackerMax; ++i) used += e->fxTrackers[i].state != kNetFxTrackerFree;
    char text[160];
    std::snprintf(text, sizeof text, " Total FX Trackers: %d (max %d)", used, e->fxTrackerMax);
    int row = kPrintRow;
    printLine(row++, text);
    if (g_debug.level < 2) return;
    for (int i = 0; i < e->fxTrackerCount; ++i) {
        const NetFxTracker& t = e->fxTrackers[i];
        if (t.state == kNetFxTrackerFree) continue;
        std::snprintf(text, sizeof text, "%s %d, Age: %2.2f ", kStateNames[t.state < 3 ? t.state : 0], t.fxHandle,
                      double(t.age));
        printLine(row++, text);
        const char* name = fxName(t.fx.handle);
        // Without a netId or a resolvable name only the state line is shown.
        if (!t.fx.netId || !name) continue;
        const NetFx& f = t.fx;
        std::snprintf(text, sizeof text, "          FxName: %s", name);
        printLine(row++, text);
        std::snprintf(text, sizeof text, "         command: %d", int(f.command));
        printLine(row++, text);
        std::snprintf(text, sizeof text, "           NetID: %d", int(f.netId));
        printLine(row++, text);
        if (g_debug.level < 4) continue;
        const auto line = [&](const char* format, auto... args) {
            std::snprintf(text, sizeof text, format, args...);
            printLine(row++, text);
        };
        line("          handle: %d", f.handle);
        line("       originEnt: %d", f.originEnt);
        line("       originPos: %3.3f %3.3f %3.3f", double(f.originPos[0]), double(f.originPos[1]), double(f.originPos[2]));
        line("         bone_id: %d", int(f.boneId));
        line("       targetEnt: %d", f.targetEnt);
        line("       targetPos: %3.3f %3.3f %3.3f", double(f.targetPos[0]), double(f.targetPos[1]), double(f.targetPos[2]));
        line("     clientTimer: %3.3f", double(f.clientTimer));
        line(" clientTriggerFx: %d", int(f.clientTriggerFx));
        line("        duration: %2.2f", double(f.duration));
        line("          radius: %2.2f", double(f.radius));
        line("           power: %d", int(f.power));
        line("          debris: %d", int(f.debris));
    }
}
