// Effect conditions and events: which conditions fire each update, what their events do, the
// node pass with its kill rules and ray and contact spawns, and forces from explosions.
#include <algorithm>
#include "core/standin.h"
#include <cmath>
#include <cstdio>
#include <cstring>

#include "anim/gfxtree.h"
#include "anim/seqinst.h"
#include "anim/seqstate.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "fx/fxbhvr.h"
#include "fx/fxengine.h"
#include "fx/fxgeo.h"
#include "fx/fxhandle.h"
#include "fx/fxinfo.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "graphics/lighting.h"
#include "graphics/warnlog.h"
#include "system/rand.h"
#include "world/collgrid.h"
#include "world/group.h"
#include "world/collinfo.h"

namespace {

constexpr int kDefaultSurfaceBit = 104;
constexpr float kFeet = 1.f;  // world units are feet

FxPhysicsHooks g_physics{};

// Leaves hit unwritten when nothing is struck, so callers may read it only after a true result.
bool worldRay(const Vec3 start, const Vec3 end, Mat4 hit) {
    CollInfo ci{};
    if (!collGrid(nullptr, start, end, &ci, 0, kCollDistFromStart)) return false;
    fxCopyMat4(ci.mat, hit);
    return true;
}
bool (*g_ray)(const Vec3, const Vec3, Mat4) = &worldRay;

// derived->conditions runs parallel to info->conditions and is read without a null check, so the
// derived data must be built before conditions are tested.
const FxConditionDerived& condOf(const FxObject* fx, int c) { return fx->info->derived->conditions[size_t(c)]; }

// One bit per condition in 64-bit words: condition 70 is bit 6 of word 1.
bool firedBit(const FxObject* fx, int c) { return (fx->firedBits[c >> 6] >> (c & 63)) & 1u; }
void setFiredBit(FxObject* fx, int c) { fx->firedBits[c >> 6] |= uint64_t(1) << (c & 63); }

// An all-zero need is met by any state. Callers that must not accept an empty requirement test for
// it first, with anySet or with the hasWhile and hasUntil flags.
bool allSet(const uint32_t* need, const uint32_t* have) {
    for (int i = 0; i < kSeqStateWords; ++i) {
        if ((need[i] & have[i]) != need[i]) return false;
    }
    return true;
}

bool anySet(const uint32_t* bits) {
    for (int i = 0; i < kSeqStateWords; ++i) {
        if (bits[i]) return true;
    }
    return false;
}

// A random integer in [0, n) from the shared generator; 0 when n is not positive.
int randBelow(int n) { return n > 0 ? fxRand15() % n : 0; }

// An effect made at one point, as the ray and contact spawns make them.
FxObject* spawnAt(const char* name, const Mat4 mat, const FxObject* parent) {
    // Starts from default parameters and hands down only the parent's tints and the flag that
    // turns them on. Power and the other parameters are not inherited. The result is null when the
    // new handle does not resolve, so it has to be checked before use.
    FxParams p;
    fxInitFxParams(&p);
    fxCopyMat4(mat, p.keys[0].matrix);
    p.keyCount = 1;
    if (parent) {
        p.flags |= parent->params.flags & kFxParamUseTints;
        p.tintCount = parent->params.tintCount;
        std::memcpy(p.tints, parent->params.tints, sizeof p.tints);
    }
    return fxFromHandle(fxCreate(&p, name));
}

// Orientation with the y axis along the normal.
void matFromNormal(const Vec3 normal, const Vec3 point, Mat4 out) {
    identityMat4(out);
    Vec3 up;
    copyVec3(up, normal);
    float len = lengthVec3(up);
    // A zero normal would divide by zero below, so it counts as straight up.
    if (len <= 0) {
        setVec3(up, 0, 1, 0);
        len = 1;
    }
    for (float& v : up) v /= len;
    Vec3 side = {1, 0, 0};
    // The helper axis must not be nearly parallel to the normal, or the cross product shrinks
    // towards zero and cannot be normalised. For normal (1, 0, 0) the helper is z, back becomes
    // (0, 1, 0) and side (0, 0, 1).
    if (std::fabs(up[0]) > 0.9f) setVec3(side, 0, 0, 1);
    Vec3 back;
    crossVec3(side, up, back);
    const float bl = lengthVec3(back);
    for (float& v : back) v /= bl;
    // The helper axis was only a rough guess. Crossing again makes side perpendicular to both
    // others, so the three rows form a true rotation.
    crossVec3(up, back, side);
    copyVec3(out[0], side);
    copyVec3(out[1], up);
    copyVec3(out[2], back);
    copyVec3(out[3], point);
}

// Runs for each living node on each update, so a ray that keeps hitting starts a new effect every
// time. A zero or too long ray warns and casts nothing.
void rayStep(FxObject* fx, FxGeo* node) {
    const FxEvent* ev = node->event;
    if (!ev || !ev->atRayFx || !*ev->atRayFx) return;
    if (ev->rayLength == 0) {
        gfxWarningf(1, "Must define a rayLength in event if you have an atRayFx");
        return;
    }
    if (std::fabs(ev->rayLength) > kFxMaxRayLength * kFeet) {
        gfxWarningf(1, "fRayLength can not be longer than 20 feet");
        return;
    }
    Vec3 end;
    // The ray follows the node's own y axis, and a negative length points it the other way. A node
    // at height 10 with y straight up and rayLength -5 casts down to height 5.
    for (int i = 0; i < 3; ++i) end[i] = node->mat[3][i] + node->mat[1][i] * ev->rayLength;
    Mat4 hit;
    if (g_ray && g_ray(node->mat[3], end, hit)) spawnAt(ev->atRayFx, hit, fx);
}

bool hardwarePhysics() { return VTR_CALL_HOOK(g_physics, hardwarePhysics); }

// A contact or joint break of a node's body; true when the node was destroyed.
bool physicsStep(FxObject* fx, FxGeo* node, const FxEventDerived* ed) {
    if (!node->physicsBody) return false;
    // Without a behaviour the limit is 0, and a speed of 0 or more is never below that, so the
    // node is not removed for being slow.
    const float killBelow = node->bhvr ? node->bhvr->physKillBelowSpeed : 0.f;
    if (VTR_HOOK_INSTALLED(g_physics, speed) && g_physics.speed(node->physicsBody) < killBelow) {
        fxGeoDestroy(node, false);
        return true;
    }
    FxContact contact{};
    // Either of the two low bits of pending counts as a touch. The bit of value 2 decides further
    // down whether the contact's own point and normal are used.
    const bool touching = VTR_CALL_HOOK(g_physics, contact, node->physicsBody, &contact) && (contact.pending & 3);
    if (touching && !node->event) {
        gfxWarningf(1, "All physically enabled fxgeos should have events!\n");
        return false;
    }
    const FxEvent* ev = node->event;
    // The strength is compared with a squared threshold. With hardware physics, or for a node
    // without derived event data, every touch passes.
    if (touching && ev && (hardwarePhysics() || !ed || contact.strength > ed->cThreshSquared)) {
        if (ev->cEvent && *ev->cEvent) {
            Mat4 at;
            // With the bit of value 2 set, the effect is placed at the contact point with its y
            // axis along the normal, or straight up when cRotation is 1. Otherwise it takes the
            // node's own matrix.
            if (contact.pending & 2) {
                Vec3 normal;
                copyVec3(normal, contact.normal);
                if (ev->cRotation == 1) setVec3(normal, 0, 1, 0);
                matFromNormal(normal, contact.point, at);
            } else {
                fxCopyMat4(node->mat, at);
            }
            if (FxObject* made = spawnAt(ev->cEvent, at, fx)) {
                // The new effect takes over the node's motion. createFxGeo later adds a share of
                // it to nodes whose event has a parentVelocityFraction.
                copyVec3(made->velocity, node->velocity);
                copyVec3(made->angVelocity, node->angVelocity);
            }
        }
        // Must come before the destruction below, since it needs the node's body. A touch too weak
        // for the threshold does not get here and is not cleared by this function.
        VTR_CALL_HOOK(g_physics, clearContact, node->physicsBody);
        if (ev->cDestroy) {
            fxGeoDestroy(node, false);
            return true;
        }
    }
    // Reached only when the contact did not destroy the node. The pose filled in by the hook is
    // where the joint's effect starts.
    Mat4 pose;
    if (ev && VTR_CALL_HOOK(g_physics, jointBroken, node->physicsBody, pose)) {
        if (ev->jEvent && *ev->jEvent) spawnAt(ev->jEvent, pose, fx);
        if (ev->jDestroy) {
            fxGeoDestroy(node, false);
            return true;
        }
    }
    return false;
}

}  // namespace

void fxSetPhysicsHooks(const FxPhysicsHooks& hooks) { g_physics = hooks; }
const FxPhysicsHooks& fxPhysicsHooks() { return g_physics; }
void fxSetRayCast(bool (*cast)(const Vec3, const Vec3, Mat4)) { g_ray = cast ? cast : &worldRay; }

// Both ends count as inside. A start later than the end wraps past midnight: for 22 to 4, the
// times 23 and 3 are inside and 12 is not. Equal ends give an empty window.
int fxInDayWindow(float t, float start, float end) {
    if (start < end) return start <= t && t <= end;
    if (start > end) return (start <= t && t < 24) || (0 <= t && t <= end);
    return 0;
}

// The lines are alternatives, and within one line all bits must be set. An empty line is skipped,
// because allSet would accept it for any state.
int fxConditionTriggerBitsHold(const FxObject* fx, int condition) {
    for (const auto& line : condOf(fx, condition).lineBits) {
        if (anySet(line.data()) && allSet(line.data(), fx->state)) return 1;
    }
    return 0;
}

void fxCheckConditions(FxObject* fx) {
    const FxInfo* info = fx->info;
    const int conditions = eaSize(&info->conditions);
    int n = 0;
    for (int j = 0; j < conditions; ++j) {
        const FxCondition* c = info->conditions[j];
        const uint32_t mask = condOf(fx, j).trigger;
        // For repeat 5 and repeatJitter 2 this is 4 plus 0 to 3, so 4 to 7 runs; with both at 0 it
        // is 1. The draw comes before the trigger test, so a jittered condition uses up a random
        // number on every update, fired or not.
        int count = int(c->repeat) - int(c->repeatJitter) + 1 + (c->repeatJitter ? randBelow(2 * c->repeatJitter) : 0);
        count = std::clamp(count, 1, 255);
        // A condition fires once unless it has doMany or a repeat. Only the trigger-mask,
        // trigger-bits and default-surface tests below look at this; force, time, time of day and
        // cycle do not.
        const bool doneBefore = !c->doMany && !c->repeat && firedBit(fx, j);
        // The first branch whose test matches decides, and later ones are not tried even if it
        // ends up not triggering. The cycle branch compares whole periods: with time 10, going
        // from age 19 to 21 changes the quotient from 1 to 2 and fires.
        bool triggered = false;
        if ((mask & fx->triggers) && !doneBefore) {
            triggered = true;
        } else if ((mask & kFxTrigForce) && fx->force != 0 && fx->force >= c->forceThreshold) {
            // Here time is a pause between firings: with time 10 and a last firing at age 100, age
            // 105 is refused and age 110 fires again.
            triggered = !(c->time != 0 && fx->age - fx->lastFired[j] < c->time);
        } else if ((mask & kFxTrigTime) && fx->prevAge <= c->time && c->time <= fx->age) {
            // The test is whether this update's span of ages contains the time, so going from age
            // 8 to 11 fires a time of 10 that no update lands on.
            triggered = true;
        } else if (mask & kFxTrigTimeOfDay) {
            triggered = fxInDayWindow(fx->timeOfDay, c->dayStart, c->dayEnd) != 0;
            // Set on every update that reaches this branch, also when the window is closed, so an
            // effect shows and hides with the hour even if no event runs.
            fx->visibility = triggered ? 1 : 2;
        } else if ((mask & kFxTrigCycle) && int(c->time) >= 1 &&
                   int(fx->prevAge / float(int(c->time))) != int(fx->age / float(int(c->time)))) {
            // A period below 1 would divide by zero: such a cycle never fires.
            triggered = true;
        } else if ((mask & kFxTrigTriggerBits) && !doneBefore) {
            triggered = fxConditionTriggerBitsHold(fx, j) != 0;
        } else if (mask & kFxTrigDefaultSurface) {
            // Only in the first update, and only if no condition before this one has fired in it
            // (n is 0). The order of conditions in the effect therefore matters.
            triggered = fx->prevAge == 0 && !doneBefore && n == 0 && seqGetState(fx->state, kDefaultSurfaceBit);
        }
        if (!triggered) continue;
        // A chance of 0 means no roll at all. A failed roll skips the bookkeeping below, so a
        // one-time condition stays unfired and may roll again on a later update.
        if (c->chance != 0 && float(fxRand15()) / 32768.f > c->chance) continue;
        fx->lastFired[j] = fx->age;
        const int events = eaSize(&c->events);
        for (int r = 0; r < count; ++r) {
            // A random condition picks anew in each round, so the same event can run more than
            // once. Otherwise each round runs the whole list in order.
            if (c->random) {
                if (events > 0) fxRunEvent(randBelow(events), fx, j);  // none to choose: nothing runs
            } else {
                for (int e = 0; e < events; ++e) fxRunEvent(e, fx, j);
            }
            // An event may have deleted the effect's nodes but never the effect itself.
        }
        setFiredBit(fx, j);
        ++n;
    }
}

void fxRunEvent(int eventIndex, FxObject* fx, int condition) {
    const FxCondition* c = fx->info->conditions[condition];
    const FxEvent* ev = c->events[eventIndex];
    // Both power limits are inclusive. This and the hardware and physics tests return silently,
    // since an event filtered out is not a failure.
    if (fx->power < ev->power[0] || fx->power > ev->power[1]) return;
    const bool hardware = hardwarePhysics();
    if ((ev->hardwareOnly && !hardware) || (ev->softwareOnly && hardware) ||
        (ev->physicsOnly && !(VTR_CALL_HOOK(g_physics, clientPhysicsActive))))
        return;
    // The running copy is found by name, so the flag cannot work on a nameless event. While a node
    // of that name is found, the event is skipped.
    if (ev->flags & kFxEventOneAtATime) {
        if (!ev->name || !*ev->name) {
            gfxWarningf(1, "FX: Must give event name if Flags OneAtATime is set!!");
            return;
        }
        if (fxGeoFind(fx, ev->name)) return;
    }
    const bool death = (condOf(fx, condition).trigger & kFxTrigDeath) != 0;
    if (!fxDoThisEvent(fx, condition, eventIndex, death)) gfxWarningf(1, "FX: Event failed %s", ev->name ? ev->name : "");
}

namespace {

// Makes the node first, then hangs animation, particles, child effect, world group and cape on it.
// Only a missing attachment or a failed node creation returns 0; an unsupported world group just
// warns.
int createFxGeo(FxObject* fx, int condition, int eventIndex, bool death) {
    const FxEvent* ev = fx->info->conditions[condition]->events[eventIndex];
    FxGeo* at = fxGeoFind(fx, ev->at);
    if (!at) {
        gfxWarningf(1, "Can't find %s to attach to", ev->at ? ev->at : "");
        return 0;
    }
    Mat4 mat;
    fxCopyMat4(fxGeoGetWorldMat(at->handle), mat);
    // Hung at the attachment's own graphics node, or where it hangs while nodes have none.
    GfxNode* parent = fxGeoGfxNode(at) ? at->gfx : at->parentNode;
    // The world piece of fxManageWorldFx counts only in the update right after it was given.
    const auto* worldObject =
        fx->prevAge == fx->worldObjectAge ? static_cast<const DefTracker*>(fx->worldObject) : nullptr;
    FxGeo* node = fxGeoCreate(fx, ev, condition, eventIndex, ev->name, parent, mat, nullptr, false, worldObject);
    if (!node) return 0;
    // On an event attached to the target, the child effect gets the two sequencers swapped, so
    // that the target becomes its origin.
    const bool targetEvent = ev->at && (nocase::startsWith(ev->at, "T_") || nocase::equal(ev->at, "Target"));
    fxGeoCreateAnim(node, ev->anim);
    fxGeoCreateParticles(node, &fx->params, fx->power, 1.f);
    // Works on a copy, so the child gets the effect's current power while the effect's own
    // parameters stay as they were.
    FxParams childParams = fx->params;
    childParams.power = fx->power;
    fxGeoCreateChildFx(&childParams, node, ev->childFx, targetEvent ? fx->targetSeq : fx->originSeq,
                       targetEvent ? fx->originSeq : fx->targetSeq);
    if (ev->worldGroup && *ev->worldGroup) {
        if (!nocase::equal(ev->worldGroup, "External")) gfxWarningf(1, "Not Yet Supported");
        else if (fx->params.externalWorldGroup)
            fxGeoSetWorldGroup(node, static_cast<GroupDef*>(const_cast<void*>(fx->params.externalWorldGroup)));
    }
    fxGeoCreateCape(node, fx->originSeq, &fx->params);
    if (fx->params.costumeTint) std::memcpy(node->tint, fx->params.costumeTint, 3);
    const bool useTints = (fx->params.flags & kFxParamUseTints) != 0;
    if (useTints) {
        std::memcpy(node->primary, fx->params.tints[0], 4);
        std::memcpy(node->secondary, fx->params.tints[1], 4);
        node->tinted = 1;
    }
    if (ev->parentVelocityFraction > 0) {
        for (int i = 0; i < 3; ++i) node->velocity[i] += fx->velocity[i] * ev->parentVelocityFraction;
    }
    fxGeoSetTints(node, &fx->params);
    node->splat = eaSize(&ev->splats) > 0;
    node->deathNode = death ? 1 : 0;
    return 1;
}

// The name "All" ends the whole effect softly instead of one node. A node that is missing or no
// longer alive is left alone, so a repeated destroy event does nothing.
void destroyEvent(FxObject* fx, const FxEvent* ev) {
    if (ev->name && nocase::equal(ev->name, "All")) {
        fxDeleteSoft(fx->handle);
        return;
    }
    FxGeo* node = fxGeoFind(fx, ev->name);
    if (node && node->state == kFxGeoAlive) fxGeoKill(node);
}

void setStateEvent(FxObject* fx, const FxEvent* ev) {
    if (!ev->name || !*ev->name) {
        gfxWarningf(1, "Event type SetState with no EName");
        return;
    }
    FxGeo* node = fxGeoFind(fx, ev->name);
    if (!node || !ev->setState) return;
    char text[260];
    std::snprintf(text, sizeof text, "%s", ev->setState);
    // The state goes to the node's sequencer and to its child effect. A handle that no longer
    // resolves is cleared to 0, so it is not followed again.
    if (auto* inst = static_cast<SeqInst*>(seqHandleLookup(node->seqHandle))) seqSetStateFromString(inst->state, text);
    else node->seqHandle = 0;
    if (FxObject* child = fxFromHandle(node->childFx)) seqSetStateFromString(child->state, text);
    else node->childFx = 0;
}

}  // namespace

int fxDoThisEvent(FxObject* fx, int condition, int eventIndex, bool death) {
    const FxEvent* ev = fx->info->conditions[condition]->events[eventIndex];
    switch (ev->type) {
        case kFxEventCreate:
            // A dying effect makes no new nodes but still reports success, so fxRunEvent does not
            // warn about it.
            return fx->fxState < kFxDying ? createFxGeo(fx, condition, eventIndex, death) : 1;
        case kFxEventDestroy:
            destroyEvent(fx, ev);
            return 1;
        case kFxEventSetState:
            setStateEvent(fx, ev);
            return 1;
        case kFxEventIncludeFx:
            return 1;
        case kFxEventSetLight:
            return 1;  // the entity light pulse belongs to the entity lighting
        default:
            gfxWarningf(1, "FX: Don't recognize event %s!!! ", ev->name ? ev->name : "");
            return 0;
    }
}

// "While" kills as soon as one of its bits is missing, "until" only once all of its bits are set.
// A lifeSpan of 0 is no limit; with 30, a node lives through age 30 and dies beyond it.
int fxGeoShouldDie(const FxObject* fx, const FxGeo* node) {
    const FxEventDerived* ed = node->event ? fxEventDerived(fx->info, node->condition, node->eventIndex) : nullptr;
    if (ed && ed->hasWhile && !allSet(ed->whileBits.data(), fx->state)) return 1;
    if (ed && ed->hasUntil && allSet(ed->untilBits.data(), fx->state)) return 1;
    if (node->lifeSpan != 0 && node->lifeSpan < node->age) return 1;
    return 0;
}

// Two passes: the first ages, moves and removes nodes from oldest to newest, the second dresses
// those left with alpha, light, animation, sound and child states. Returns how many were living
// after the first pass.
int fxGeoUpdateAll(FxObject* fx, int alpha, float timeScale) {
    FxGeo* oldest = fx->nodes;
    while (oldest && oldest->next) oldest = oldest->next;
    int live = 0;
    for (FxGeo* node = oldest; node;) {
        // Both are read up front because the node may be gone by the end of this round. The handle
        // shows later whether the pointer still means the same node.
        FxGeo* newer = node->prev;
        const uint32_t handle = node->handle;
        fxGeoFirstFrame(node);
        if (node->state == kFxGeoAlive && fxGeoShouldDie(fx, node)) fxGeoKill(node);
        const bool living = fxGeoUpdate(node, &fx->triggers, alpha, timeScale);
        if (living) {
            ++live;
            fxGeoRelight(node, fx->worldObject);
            rayStep(fx, node);
            const FxEventDerived* ed =
                node->event ? fxEventDerived(fx->info, node->condition, node->eventIndex) : nullptr;
            // The node was counted as living above, so the count is taken back when its body's
            // contact or joint destroyed it.
            if (physicsStep(fx, node, ed)) --live;
        } else {
            // A finished node with this flag stays in the list while the effect is alive, and is
            // not counted as living. Any other gets a last particle update and is destroyed.
            const bool keep = node->event && (node->event->flags & kFxEventAdoptParentEntity) && fx->fxState == kFxAlive;
            if (fxGeoFromHandle(handle) == node && fxGeoGfxNode(node)) fxGeoUpdateParticles(node, fx->paused, 0, alpha, timeScale);
            if (!keep && fxGeoFromHandle(handle) == node) fxGeoDestroy(node, false);
        }
        node = newer;
    }
    // The nodes' light: the effect's own record, else (for "Lighting" 0) the origin entity's.
    SeqLight* light = static_cast<SeqLight*>(fx->lighting);
    // Lit once, at the oldest node left. The list is walked again because the first pass may have
    // destroyed the node that was oldest then.
    if (light && !light->initialized) {
        const FxGeo* oldest = fx->nodes;
        while (oldest && oldest->next) oldest = oldest->next;
        if (oldest) lightEnt(light, oldest->mat[3], 0, 1);
    }
    if (!light && fx->info->lighting == 0 && seqHandleLookup(fx->originSeq)) light = lightOfSeq(fx->originSeq);
    for (FxGeo* node = fx->nodes; node; node = node->next) {
        // The weaker of the two alphas wins: node 200 with effect 128 draws at 128. The effect's
        // alpha is clamped first, so 300 counts as 255 and the cast cannot wrap.
        node->drawAlpha = uint8_t(std::min(int(node->alpha), std::clamp(alpha, 0, 255)));
        // Most steps below need a graphics node. Sound, splat and the child effect's state go on
        // without one.
        const bool drawn = fxGeoGfxNode(node) != nullptr;
        if (drawn) fxGeoAnimate(node, fx->originSeq, fx->state, node->drawAlpha, timeScale, node->event ? node->event->setState : nullptr);
        if (drawn) fxGeoUpdateParticles(node, fxGeoGfxHidden(node) || fx->paused, 0, alpha, timeScale);
        fxGeoPlaySound(node);
        if (drawn) fxGeoUpdateCape(node, fx->originSeq);
        // Groups are placed in the volume they sit in, for its lighting.
        if (drawn && (node->groupDef || node->groupName)) fxGeoUpdateWorldGroup(node, fx->lighting, node->drawAlpha, true);
        if (node->splat) fxGeoUpdateSplat(node, alpha);
        if (drawn) node->gfx->light = light;
        if (FxObject* child = fxFromHandle(node->childFx)) {
            const FxEvent* ev = node->event;
            if (ev && ev->setState && *ev->setState && std::strcmp(ev->setState, "0") != 0)
                seqSetStateFromString(child->state, ev->setState);
            // The parent's bits are only added to the child's state here, never taken away.
            for (int i = 0; i < kSeqStateWords; ++i) child->state[i] |= fx->state[i];
        } else {
            node->childFx = 0;
        }
    }
    return live;
}

// Offers an explosion to each effect that has a force condition and a node. Only fx->force is
// raised; fxCheckConditions compares it with each condition's threshold afterwards.
void fxActivateForceFxNodes(const Vec3 position, float radius, float power) {
    for (FxObject* fx = fxFirst(); fx; fx = fx->next) {
        if (!fx->info->derived || !fx->info->derived->hasForce || !fx->nodes) continue;
        const float d = distance3(fx->nodes->mat[3], position);
        const float reach = fx->info->onForceRadius;
        if (d >= radius + reach) continue;
        // Distance inside the effect's own reach costs nothing. With radius 20 and reach 5, a
        // distance of 15 gives f = 10 and half the power, up to 5 gives full power, and 25 or more
        // is skipped above.
        const float f = std::max(0.f, d - reach);
        const float force = f > 0 && radius > 0 ? std::fabs(power) * (1 - f / radius) : std::fabs(power);
        // Keeps the strongest of several forces instead of adding them up.
        fx->force = std::max(fx->force, force);
    }
}

int fxIsWithinKillDistance(const FxObject* fx) {
    const FxGeo* root = fx->nodes;
    while (root && root->next) root = root->next;
    // Measured from the camera to the oldest node. An effect without nodes counts as distance 0,
    // so it is within any killDistance that is not negative.
    const float d = root ? distance3(cam_info.mat[3], root->mat[3]) : 0.f;
    return d <= fx->params.killDistance;
}
