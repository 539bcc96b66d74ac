// The entity graphics pass: visibility, opacity, lighting, animation and shadows.
#include "app/mainloop.h"
#include "core/standin.h"
#include "entity/entdemo.h"
#include "entity/entgfx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/mainloop.h"
#include "entity/entclient.h"
#include "entity/entclientsvc.h"
#include "entity/entcoll.h"
#include "entity/entity.h"
#include "entity/entseq.h"
#include "entity/entservices.h"
#include "entity/motion.h"

namespace {

// Bone whose position serves as both ends of an aim at another entity, so the pitch runs from like
// to like on the two bodies.
constexpr int kAimBone = 2;
constexpr float kSprintSmoothing = 1.05f;
constexpr float kVisSphereScale = 1.1f;
constexpr float kShadowFadeStart = 16.67f;
constexpr float kShadowFadePerUnit = 0.025f;
// Change in shadow strength per timestep: a full fade between 0 and 1 takes 100 timesteps.
constexpr float kShadowStrengthRate = 0.01f;
constexpr float kShadowRaise = 2.0f;
// Compared with a squared distance, so the splat is rebuilt after a move of about 0.032 units.
constexpr float kShadowMoveSq = 0.001f;
constexpr float kShadowSizeChange = 0.001f;
constexpr float kShadowQuality[4] = {0.02f, 0.02f, 0.2f, 0.8f};
constexpr const char* kShadowBase = "white";
constexpr const char* kShadowDefault = "PlayerShadowCircle";
// Indexed by the visibility state, so the order must match kEntVisible (0) to kEntHidden (3).
constexpr const char* kVisibilityNames[] = {"ENT_VISIBLE", "ENT_OCCLUDED", "ENT_NOT_IN_FRONT_OF_CAMERA",
                                            "ENT_INTENTIONALLY_HIDDEN"};
constexpr int kListColumn = 25;
constexpr int kListRow = 10;
constexpr int kStateColumn = 10;
constexpr int kStateRow = 14;

// Shared by the whole pass. The walk over all entities resets the drawn count and the list row;
// the two switches keep their value from frame to frame.
EntGfxFrame g_gfx;

int gameState() { return entGameState(); }

Entity* camEnt() { return VTR_CALL_HOOK(entSvcMovement(), camEnt); }

// In the showcase state the camera's entity stands in for the player when it is the one being
// updated. The caller compares the result with the entity, and a match skips the distance and view
// tests.
Entity* playerFor(const Entity* e) {
    Entity* cam = camEnt();
    if (gameState() == kGameStateShowcase && cam && e == cam) return cam;
    return entPlayerPtr();
}

void toCamera(const Vec3 world, Vec3 out) {
    if (VTR_HOOK_INSTALLED(entSvcDraw(), toCameraSpace)) entSvcDraw().toCameraSpace(world, out);
    else copyVec3(out, world);
}

int inView(const Vec3 centre, float radius) {
    // With no view test installed the sphere counts as in view and clear of the near plane, so it
    // can still go on to the occlusion test.
    return VTR_HOOK_INSTALLED(entSvcDraw(), sphereInView) ? entSvcDraw().sphereInView(centre, radius) : kEntInViewBit;
}

bool occlusionOn() { return VTR_CALL_HOOK(entSvcDraw(), occlusionCulling); }

// A sphere in camera space: 1 visible, 0 out of view, -1 in view but occluded.
int sphereTest(const Vec3 centre, float radius) {
    const int view = inView(centre, radius);
    if (!view) return 0;
    // A sphere that has the near plane bit is never tested for occlusion; it counts as visible.
    if (occlusionOn() && !(view & kEntNearPlaneBit) && VTR_HOOK_INSTALLED(entSvcDraw(), zoIsVisible) && !entSvcDraw().zoIsVisible(centre, radius))
        return -1;
    return 1;
}

bool bonePos(Entity* e, int bone, Vec3 out) {
    return VTR_CALL_HOOK(entSvcSeq(), bonePos, e->seq, bone, out);
}

float approach(float value, float target, float step) {
    return value < target ? std::min(target, value + step) : std::max(target, value - step);
}

// Runs after the sequencer's animate call, because both the blend and the physics pose are applied
// to the sequencer's skeleton. It may destroy the ragdoll, so read e->ragdoll again afterwards.
void ragdollStep(Entity* e, EntSeqData* d, bool visible) {
    const EntPhysicsServices& phys = entSvcPhysics();
    if (!e->ragdoll) return;
    if (e->ragdollTimer > 0) {
        if (!visible) return;
        // The weight is taken before the timer is reduced, so the first blended frame gets the
        // lowest weight, 0.05. The timer runs only while the entity is visible, so a blend waits
        // for it to come back into view.
        const float w = entRagdollBlendWeight(e->ragdollTimer, e->ragdollBlendTotal);
        VTR_CALL_HOOK(phys, ragdollBlend, e->ragdoll, e->seq, w);
        e->ragdollTimer -= TIMESTEP / kTimestepsPerSecond;
        if (e->ragdollTimer <= 0) {
            e->ragdollTimer = 0;
            VTR_CALL_HOOK(phys, ragdollDestroy, e->ragdoll);
            // The pointer marks the entity as a ragdoll everywhere in the pass, so it must be
            // cleared together with the destroy.
            e->ragdoll = nullptr;
        }
        return;
    }
    // Not blending: the skeleton follows the physics ragdoll.
    const bool behind = VTR_HOOK_INSTALLED(phys, ragdollTime) && VTR_HOOK_INSTALLED(phys, clock) && phys.ragdollTime(e->ragdoll) < phys.clock();
    const bool paused = VTR_CALL_HOOK(phys, paused);
    // The pose is written only when the ragdoll's time lags the physics clock. Once it has caught
    // up, or while physics is paused, the skeleton keeps its last pose.
    if (behind && !paused) {
        VTR_CALL_HOOK(phys, ragdollStepTo, e->ragdoll, phys.clock());
        VTR_CALL_HOOK(phys, ragdollPose, e->ragdoll, e->seq);
    }
    (void)d;
}

}  // namespace

EntGfxFrame& entGfxFrame() { return g_gfx; }

float entRagdollBlendWeight(float left, float total) {
    // A total of zero or less counts as a finished blend. With half the time left c is 0.5 and the
    // weight 0.2875; with none left it is exactly 1.
    const float c = std::clamp(total > 0 ? 1 - left / total : 1.0f, 0.0f, 1.0f);
    return c * c * 0.95f + 0.05f;
}

// The lowest of several limits on a 0 to 255 scale wins; they are not multiplied. The distance
// limit never exceeds 255 and the result is floored at 0, so the caller can store it in a byte.
int entAlpha(Entity* e, float d) {
    const EntSeqData* sd = entSeqData(e->seq);
    const EntSeqType* t = sd ? sd->type : nullptr;
    float distance = 255;
    if (gameState() != kGameStateShowcase && t && t->fadeOutFinish > 0) {
        if (t->fadeOutFinish > t->fadeOutStart) {
            // With a start of 100 and a finish of 200, a distance of 150 gives 127.5.
            distance = 255 * std::clamp(1 - (d - t->fadeOutStart) / (t->fadeOutFinish - t->fadeOutStart), 0.0f, 1.0f);
        } else {
            // No fade band: a step at FadeOutFinish.
            distance = d < t->fadeOutFinish ? 255.0f : 0.0f;
        }
    }
    const float pass = VTR_HOOK_INSTALLED(entSvcDraw(), renderPassAlpha) ? float(entSvcDraw().renderPassAlpha(e->seq)) : 255.0f;
    const float opacity = 255 * e->currOpacity;
    const float fade = e->fadeByte;
    const float fx = sd ? sd->fxAlpha : 255;
    // A MaxAlpha of zero or less means no cap.
    const float maxAlpha = t && t->maxAlpha > 0 ? t->maxAlpha : 255;
    float alpha = std::min({distance, pass, opacity, fade, fx, maxAlpha});
    // Fades out what is too near: with a distance of 20, an entity at 15 is limited to 255 - 50 =
    // 205. More than 25.5 units inside, the value goes negative and the last line turns it into 0.
    // This also applies in the showcase state.
    if (t && t->reverseFadeOutDist != 0 && d < t->reverseFadeOutDist)
        alpha = std::min(alpha, 255 - (t->reverseFadeOutDist - d) * 10);
    return int(std::lround(std::max(0.0f, alpha)));
}

// Returns nonzero when the entity is to be drawn. The occluded flag only matters to the caller on
// a zero return, where it tells "behind something" from "out of view or too far".
int entVisibilityTest(Entity* e, float focusDistance, const Vec3 camPos, bool isPlayer, bool* occluded) {
    *occluded = false;
    if (isPlayer || (gameState() == kGameStateShowcase && e->localPreview)) return 1;
    EntSeqData* d = entSeqData(e->seq);
    const EntSeqType* t = d ? d->type : nullptr;
    const float drawDistance = VTR_CALL_HOOK(entSvcDraw(), entityDrawDistance);
    // A draw distance of zero means no limit. Both distance cuts leave the occluded flag false, so
    // such an entity gets no grace time.
    if (drawDistance > 0 && focusDistance > drawDistance) return 0;
    if (t && t->fadeOutFinish > 0 && focusDistance > t->fadeOutFinish) return 0;
    Vec3 centre;
    float radius = 0;
    // When the sequencer supplies a sphere, that sphere alone decides, and the capsule is not
    // looked at.
    if (VTR_CALL_HOOK(entSvcSeq(), librarySphere, e->seq, centre, &radius)) {
        Vec3 world, cam;
        mulVecMat4(d->rootMat, centre, world);
        toCamera(world, cam);
        const int r = sphereTest(cam, radius);
        if (r < 0) *occluded = true;
        return r > 0;
    }
    // This sphere can only raise the occluded flag; the return value still comes from the capsule
    // below.
    if (t && t->visSphereRadius > 0) {
        if (sphereTest(camPos, t->visSphereRadius * d->geomScale[0] * kVisSphereScale) < 0) *occluded = true;
    }
    const EntityCapsule* cap = entCapsule(e);
    if (!cap) return 1;
    Mat4 m;
    entCapsuleGetMat(m, e->mat, cap);
    Vec3 world, cam;
    // The capsule runs from m[3] along m[1]. The sphere sits at its middle and covers the round
    // ends: length 4 and radius 1 give a centre 2 along the axis and a radius of 3.
    scaleAddVec3(m[3], cap->length * 0.5f, m[1], world);
    toCamera(world, cam);
    const int r = sphereTest(cam, cap->length * 0.5f + cap->radius);
    if (r < 0) *occluded = true;
    return r > 0;
}

int entClientUpdateVisibility(Entity* e, float focusDistance, const Vec3 camPos, bool isPlayer) {
    EntSeqData* d = entSeqData(e->seq);
    if (!d) return kEntHidden;
    const EntSeqMove* move = entSeqMove(e->seq, d->curMove);
    const bool slotHidden = e->slot > 0 && e->slot < kEntTableSize && (entTypes[e->slot].slotFlags & kEntSlotHidden);
    bool hidden = g_gfx.hideAll || slotHidden || (e->entFlags & kEntFlagNoDraw) || (move && move->hide);
    // The showcase draws only the camera's entity and local previews.
    if (gameState() == kGameStateShowcase && e != camEnt() && !e->localPreview) hidden = true;
    int state;
    if (hidden) {
        state = kEntHidden;
    } else {
        bool occluded = false;
        bool visible = entVisibilityTest(e, focusDistance, camPos, isPlayer, &occluded) != 0;
        if (!visible && occluded && occlusionOn()) {
            // Time adds up only while occluded and is cleared only by a test that really passes.
            // Being drawn on grace does not clear it, so at one tick a frame the entity is drawn
            // for 29 frames and dropped on the 30th.
            d->occludedTime += TIMESTEP;
            // Briefly behind something: still drawn.
            if (d->seenBefore && d->occludedTime < kEntOccludedGraceTicks) visible = true;
        } else if (visible) {
            d->occludedTime = 0;
        }
        state = visible ? kEntVisible : occluded ? kEntOccluded : kEntNotInFront;
    }
    // Entities never drawn before get no grace, so one that first appears behind a wall does not
    // show through it.
    if (state == kEntVisible) d->seenBefore = true;
    VTR_CALL_HOOK(entSvcSeq(), setHidden, e->seq, e, state != kEntVisible);
    d->visibility = state;
    return state;
}

// Eases the two pitch values toward the aim. Without a valid target, or outside the move's pitch
// frames, the goal is zero and the pitch returns to level at the current move's rate.
void entUpdateAimPitch(Entity* e) {
    EntSeqData* d = entSeqData(e->seq);
    if (!d) return;
    const EntSeqMove* move = entSeqMove(e->seq, d->curMove);
    float target = 0;
    if (move && move->pitchToTarget) {
        // An end of -1 means the move's last frame.
        const float end = move->pitchEnd == -1 ? move->lastFrame : move->pitchEnd;
        const bool inFrames = d->animFrame >= move->pitchStart && d->animFrame <= end;
        Vec3 to, from;
        bool aim = false, entityTarget = false;
        if (d->aimEnt) {
            Entity* t = entServerIdValid(d->aimEnt) ? entFromIdValid(d->aimEnt) : nullptr;
            if (!t) {
                // A stale id is forgotten, so from the next update an aim position, if set, can
                // take over; until then the id has priority.
                d->aimEnt = 0;
            } else {
                if (!(t->seq && VTR_CALL_HOOK(entSvcSeq(), bonePos, t->seq, kAimBone, to))) copyVec3(to, t->mat[3]);
                aim = entityTarget = true;
            }
        } else if (d->aimAtPos && lengthVec3Squared(d->aimPos) > 0) {
            copyVec3(to, d->aimPos);
            aim = true;
        }
        if (aim && inFrames) {
            if (!(entityTarget && bonePos(e, kAimBone, from))) copyVec3(from, d->rootMat[3]);
            Vec3 dir;
            subVec3(to, from, dir);
            const float len = lengthVec3(dir);
            if (len > 0) {
                // Rise over distance: a target 3 up and 4 across is 5 away, giving asin(0.6),
                // about 0.64 radians. The clamp keeps rounding from pushing the argument outside
                // asin's range.
                target = std::asin(std::clamp(dir[1] / len, -1.0f, 1.0f));
                // Within one unit of an entity the angle shrinks with the distance, as small
                // shifts there would swing it widely. The final limit is one radian either way.
                if (entityTarget && len < 1) target *= len;
                target = std::clamp(target, -1.0f, 1.0f);
            }
        }
    }
    const float angle = move ? move->pitchAngle : 0;
    const float rate = move ? move->pitchRate : 0;
    // The move's pitchAngle splits the pitch in two: 0.25 puts three quarters in the first value
    // and one quarter in the second.
    const float goal[2] = {target * (1 - std::fabs(angle)), target * angle};
    const float left[2] = {std::fabs(goal[0] - d->pitch[0]), std::fabs(goal[1] - d->pitch[1])};
    const float total = left[0] + left[1];
    if (total <= 0) return;
    // The step is shared in proportion to what is left, so both values arrive together: with 0.6
    // and 0.2 left, a step of 0.1 becomes 0.075 and 0.025. The return above avoids dividing by
    // zero.
    for (int i = 0; i < 2; ++i) d->pitch[i] = approach(d->pitch[i], goal[i], rate * left[i] / total * TIMESTEP);
}

void entFreeSimpleShadow(Entity* e) {
    EntSeqData* d = entSeqData(e->seq);
    if (!d || !d->shadowNode) return;
    VTR_CALL_HOOK(entSvcDraw(), splatFree, d->shadowNode);
    d->shadowNode = nullptr;
}

// Needs this frame's alphaByte and bone positions, so it is called after opacity and animation.
void entUpdateSimpleShadow(Entity* e, float camDist) {
    EntSeqData* d = entSeqData(e->seq);
    if (!d) return;
    const EntSeqType* t = d->type;
    const EntDrawServices& draw = entSvcDraw();
    const bool on = t && t->shadowType == 1 && VTR_CALL_HOOK(draw, simpleShadows) && gameState() == kGameStatePlay;
    if (!on) {
        entFreeSimpleShadow(e);
        return;
    }
    const EntSeqMove* move = entSeqMove(e->seq, d->curMove);
    const bool fading = move && (move->flags & kSeqMoveNoProxy);
    d->shadowStrength = approach(d->shadowStrength, fading ? 0.0f : 1.0f, TIMESTEP * kShadowStrengthRate);
    if (!d->shadowNode && VTR_HOOK_INSTALLED(draw, splatCreate))
        d->shadowNode = draw.splatCreate(kShadowBase, t->shadowTexture && *t->shadowTexture ? t->shadowTexture : kShadowDefault);
    if (!d->shadowNode) return;
    Vec3 size;
    for (int c = 0; c < 3; ++c) size[c] = t->shadowSize[c] * d->geomScale[c] * 0.5f;
    const float w = t->shadowSize[0] * d->geomScale[0];
    // The fade starts farther out for wider shadows: a width of 3 holds full strength to about 50
    // units and reaches zero 40 units later.
    const float h = std::clamp(1 - (camDist - kShadowFadeStart * w) * kShadowFadePerUnit, 0.0f, 1.0f);
    const float global = VTR_HOOK_INSTALLED(draw, shadowAlpha) ? draw.shadowAlpha() : 1.0f;
    const float alpha = std::min({float(d->alphaByte), global * 255, h * 255, d->shadowStrength * 255});
    Vec3 centre, bone;
    copyVec3(centre, d->rootMat[3]);
    // Only x and z follow the bone, so the shadow stays under the body while its height stays that
    // of the root.
    if (bonePos(e, 0, bone)) {
        centre[0] = bone[0];
        centre[2] = bone[2];
    }
    Vec3 offset;
    mulVecMat3(d->rootMat, t->shadowOffset, offset);
    addVec3(centre, offset, centre);
    centre[1] += kShadowRaise;
    // Compared with the values of the last rebuild, not the last frame, so slow drift adds up
    // until it triggers one.
    bool rebuild = distance3Squared(centre, d->shadowCentre) > kShadowMoveSq;
    for (int c = 0; c < 3; ++c) rebuild = rebuild || std::fabs(size[c] - d->shadowExtent[c]) > kShadowSizeChange;
    if (rebuild) {
        copyVec3(d->shadowCentre, centre);
        copyVec3(d->shadowExtent, size);
    }
    const int quality = std::clamp(t->shadowQuality, 0, 3);
    VTR_CALL_HOOK(draw, splatUpdate, d->shadowNode, centre, size, alpha, kShadowQuality[quality], rebuild);
}

// Two distances are in play: the one from the focus point drives visibility and opacity, the one
// from the camera drives level of detail and the shadow.
void entClientGfxUpdate(Entity* e) {
    // An entity the server deleted is still processed until its fade reaches zero.
    if ((e->deleteFlags & kEntDeletedByServer) && e->fadeByte == 0) return;
    EntSeqData* d = entSeqData(e->seq);
    if (!d) return;
    Entity* player = playerFor(e);
    Vec3 focus, fixed;
    const EntGraphicsServices& gfx = entSvcGraphics();
    Entity* followed = VTR_HOOK_INSTALLED(gfx, cameraFollow) ? erGetEnt(gfx.cameraFollow()) : nullptr;
    if (VTR_CALL_HOOK(gfx, detachedCameraPos, fixed)) copyVec3(focus, fixed);
    else if (followed || player) copyVec3(focus, (followed ? followed : player)->mat[3]);
    else copyVec3(focus, d->rootMat[3]);
    const float focusDistance = std::sqrt(distance3Squared(d->rootMat[3], focus));
    Vec3 world, cam;
    if (!bonePos(e, 0, world)) copyVec3(world, d->rootMat[3]);
    toCamera(world, cam);
    const float camDist = lengthVec3(cam);
    const EntDrawServices& draw = entSvcDraw();
    if (VTR_HOOK_INSTALLED(draw, selectLod)) d->lod = draw.selectLod(e->seq, camDist);
    // Must be saved before the visibility update overwrites it.
    d->prevVisibility = d->visibility;
    const int state = entClientUpdateVisibility(e, focusDistance, cam, e == player);
    const EntSeqServices& seqs = entSvcSeq();
    // Without a frame counter the number always differs from the last one, so each call animates.
    const int frame = VTR_HOOK_INSTALLED(draw, frameNumber) ? draw.frameNumber() : d->lastFrameAnimated + 1;
    if (state == kEntVisible) {
        ++g_gfx.drawn;
        d->alphaByte = uint8_t(entAlpha(e, focusDistance));
        if (VTR_HOOK_INSTALLED(draw, lightEnt)) {
            Vec3 at;
            copyVec3(at, e->mat[3]);
            at[1] += kEntLightRaise;
            const float scale = VTR_HOOK_INSTALLED(draw, entityLightScale) && draw.entityLightScale() > 0 ? draw.entityLightScale() : kEntDefaultLightScale;
            draw.lightEnt(e->seq, at, d->type ? d->type->minimumAmbient : 0, scale);
        }
        bool force = false;
        if (d->reattach) {
            VTR_CALL_HOOK(seqs, attachAnimations, e->seq);
            d->reattach = false;
            force = true;
        }
        // Guards against animating twice in one frame; freshly attached animations override it.
        if (force || frame != d->lastFrameAnimated) {
            d->lastFrameAnimated = frame;
            const EntPhysicsServices& phys = entSvcPhysics();
            const bool behind = e->ragdoll && VTR_HOOK_INSTALLED(phys, ragdollTime) && VTR_HOOK_INSTALLED(phys, clock) && phys.ragdollTime(e->ragdoll) < phys.clock();
            // The animation is skipped for a ragdoll that is up to date and not blending, as
            // nothing would then replace the animated pose.
            if (!e->ragdoll || behind || e->ragdollTimer > 0) {
                entUpdateAimPitch(e);
                VTR_CALL_HOOK(seqs, animate, e->seq);
                const EntSeqMove* move = entSeqMove(e->seq, d->curMove);
                Vec3 bone;
                if (move && move->smoothSprint != 0 && d->moveScale > kSprintSmoothing && bonePos(e, 0, bone) && VTR_HOOK_INSTALLED(seqs, setBoneY)) {
                    const float S = move->smoothSprint;
                    // Pulls the bone's height toward S by the square of the move scale: with S 3,
                    // height 5 and scale 2 the result is 3 + 2/4 = 3.5.
                    seqs.setBoneY(e->seq, 0, S + (bone[1] - S) / (d->moveScale * d->moveScale));
                }
            }
            ragdollStep(e, d, true);
            d->isRagdoll = e->ragdoll != nullptr;
            VTR_CALL_HOOK(seqs, finishFrame, e->seq);
        }
        entUpdateSimpleShadow(e, camDist);
    } else if (e->ragdoll && e->ragdollTimer <= 0 && frame != d->lastFrameAnimated) {
        d->lastFrameAnimated = frame;
        ragdollStep(e, d, false);
    }
    entPrintDebugLine(e);
}

void entPrintDebugLine(Entity* e) {
    const auto print = VTR_HOOK_MEMBER(entSvcGraphics(), xyprintf);
    EntSeqData* d = entSeqData(e->seq);
    if (!g_gfx.entityList || !print || !d) return;
    const auto selectedFn = VTR_HOOK_MEMBER(entSvcSeq(), isDebugSelected);
    const bool selected = selectedFn && selectedFn(e->seq);
    bool anySelected = false;
    for (int slot = 1; selectedFn && slot < entitiesMax && !anySelected; ++slot)
        anySelected = (entInUse[slot] & 1) && entities[slot] && entities[slot]->seq && selectedFn(entities[slot]->seq);
    // Once any entity is selected, the list shrinks to the selected ones and the player.
    if (anySelected && !selected && e != entPlayerPtr()) return;
    const EntSeqMove* move = entSeqMove(e->seq, d->curMove);
    // Entities find their tray from a little above their feet.
    const Vec3 probe = {e->mat[3][0], e->mat[3][1] + 1.1f, e->mat[3][2]};
    const bool trayDrawn = VTR_CALL_HOOK(entSvcGraphics(), trayDrawn, probe);
    char text[256];
    std::snprintf(text, sizeof text, "%3i %10.30s: FRAME % -5.1f  SEQ: %s LOD: %d VIS: %s ALPHA: %d CURRX: %3.2f X: %3.2f TRAY: %d",
                  e->slot, d->type && d->type->name ? d->type->name : "", double(d->animFrame),
                  move && move->name ? move->name : "", d->lod, kVisibilityNames[std::clamp(d->visibility, 0, 3)],
                  int(d->alphaByte), double(e->currOpacity), double(e->alpha), trayDrawn ? 1 : 0);
    // The row number falls with each entity, so the list grows from row 10 toward lower rows.
    print(kListColumn, g_gfx.listRow--, text);
    if (!selected || !entSvcAnimation().forEachStateBit) return;
    struct Rows {
        const uint32_t* state;
        int row;
    } rows{d->state, kStateRow};
    // The callback captures nothing, so the state words and the running row reach it through the
    // context pointer, which is used only during this call.
    entSvcAnimation().forEachStateBit(
        [](const char* name, int number, void* context) {
            auto* r = static_cast<Rows*>(context);
            if (entSeqStateTest(r->state, number)) entSvcGraphics().xyprintf(kStateColumn, r->row++, name);
        },
        &rows);
}

void entClientGfxUpdateAll() {
    if (!entPlayerPtr()) return;
    g_gfx.drawn = 0;
    g_gfx.listRow = kListRow;
    for (int slot = 1; slot < entitiesMax; ++slot)
        if ((entInUse[slot] & 1) && entities[slot]) entClientGfxUpdate(entities[slot]);
}

// Returns the match in the lowest slot, not the nearest one; slot 0 is not searched.
Entity* entFindAtPos(const Vec3 pos) {
    for (int slot = 1; slot < entitiesMax; ++slot) {
        Entity* e = entities[slot];
        if ((entInUse[slot] & 1) && e && distance3Squared(e->mat[3], pos) <= kEntFindRadius * kEntFindRadius) return e;
    }
    return nullptr;
}
