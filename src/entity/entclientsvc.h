// Service tables of the neighbours that only the per-frame entity work and the appearance
// setters reach: effects, physics proxies and ragdolls, textures, the render queue, and the
// interface screens whose records hold entities. As in entservices.h, each owner installs its
// table once at start-up; a member left null does nothing and answers the neutral value.
#pragma once

#include <cstdint>

#include "system/quat.h"

struct BasicTexture;
struct EntFxParams;
struct Entity;
struct Ragdoll;
struct SeqInst;
struct TexBind;

// Effects and cloth.
struct EntFxServices {
    void (*fxDelete)(int handle, bool hard) = nullptr;
    void (*clothWindUpdate)() = nullptr;
    void (*clothFrameFlagReset)() = nullptr;  // the cloth layer's one-frame flag back to 0
    void (*refreshSeqStates)(SeqInst* seq) = nullptr;
    void (*triggerListClear)() = nullptr;  // the travelling-effect hits of the last walk
    // Whether this frame's trigger list holds the id with the flags.
    bool (*triggerListHas)(uint32_t netId, uint32_t flags) = nullptr;
    int (*create)(const EntFxParams* params, const char* name) = nullptr;  // 0: none made
    bool (*hasCameraSpaceEvent)(const char* name) = nullptr;
    // The effect name list, 1-based; null past its end.
    const char* (*name)(int handle) = nullptr;
    // The lights around the effect changed: its nodes light themselves again (stale: nothing).
    void (*resetLightCache)(int handle) = nullptr;
};

// Physics proxies and ragdolls (the physics wrapper of the movement subsystem).
struct EntPhysicsServices {
    bool (*running)() = nullptr;     // neutral: false
    bool (*proxiesOn)() = nullptr;   // the entity-proxy switch; neutral: false
    int (*createCapsule)(const Mat4 mat, float radius, float length) = nullptr;  // 0: none
    void (*moveActor)(int handle, const Mat4 mat) = nullptr;
    bool (*actorValid)(int handle) = nullptr;  // neutral: false
    void (*releaseActor)(int handle) = nullptr;  // queued for deletion
    // The server-time interval the ragdoll's recording covers; false without one.
    bool (*ragdollInterval)(const Ragdoll* ragdoll, uint32_t* start, uint32_t* end) = nullptr;
    void (*ragdollBaseQuat)(const Ragdoll* ragdoll, Quat out) = nullptr;
    float (*ragdollTime)(const Ragdoll* ragdoll) = nullptr;  // its physics time, seconds
    float (*clock)() = nullptr;                              // the physics clock, seconds
    bool (*paused)() = nullptr;
    void (*ragdollStepTo)(Ragdoll* ragdoll, float time) = nullptr;
    void (*ragdollPose)(Ragdoll* ragdoll, SeqInst* seq) = nullptr;  // its pose into the skeleton
    // Blends the ragdoll's root and bones into the animated skeleton with weight w.
    void (*ragdollBlend)(Ragdoll* ragdoll, SeqInst* seq, float w) = nullptr;
    void (*ragdollDestroy)(Ragdoll* ragdoll) = nullptr;
};

// Graphics frame: camera space, view tests, levels of detail, lights and splats.
struct EntDrawServices {
    void (*toCameraSpace)(const Vec3 world, Vec3 out) = nullptr;  // neutral: the world position
    // 0 outside the view; else 64, plus 16 when it reaches the near plane. Neutral: 64.
    int (*sphereInView)(const Vec3 centre, float radius) = nullptr;
    bool (*occlusionCulling)() = nullptr;
    bool (*zoIsVisible)(const Vec3 centre, float radius) = nullptr;  // neutral: visible
    int (*selectLod)(SeqInst* seq, float cameraDistance) = nullptr;
    int (*renderPassAlpha)(const SeqInst* seq) = nullptr;  // neutral: 255
    void (*lightEnt)(SeqInst* seq, const Vec3 pos, float minimumAmbient, float scale) = nullptr;
    float (*entityLightScale)() = nullptr;  // neutral: 0 (the default 0.2 applies)
    int (*frameNumber)() = nullptr;         // the rendered frame's number
    float (*entityDrawDistance)() = nullptr;  // neutral: no limit
    bool (*simpleShadows)() = nullptr;
    float (*shadowAlpha)() = nullptr;  // the global shadow alpha 0..1; neutral 1
    // The ground splat: made with the two texture names, updated with centre, size, alpha and
    // quality, freed.
    void* (*splatCreate)(const char* baseTexture, const char* texture) = nullptr;
    void (*splatUpdate)(void* splat, const Vec3 centre, const Vec3 size, float alpha, float quality,
                        bool rebuild) = nullptr;
    void (*splatFree)(void* splat) = nullptr;
};

// Renderer: textures.
struct EntTextureServices {
    TexBind* (*bindLoadByName)(const char* name) = nullptr;  // null when not found
    BasicTexture* (*loadByName)(const char* name) = nullptr;  // null when not found
    TexBind* (*whiteBind)() = nullptr;
    BasicTexture* (*white)() = nullptr;
    // The global swap list's replacement of a texture, found with texFind; the texture itself
    // when it is not swapped.
    BasicTexture* (*globalSwap)(BasicTexture* tex) = nullptr;
    BasicTexture* (*compositeSwap)(BasicTexture* tex) = nullptr;  // texFindComposite
    int (*surfaceState)(const BasicTexture* tex) = nullptr;      // the texture's own; 0 none
    int (*baseSurfaceState)(const BasicTexture* tex) = nullptr;  // its base texture's; 0 none
    // Whether the library has a texture of that name, nothing loaded. Neutral: false.
    bool (*exists)(const char* name) = nullptr;
};

// Render thread: memory freed after the commands already queued.
struct EntRenderServices {
    bool (*usesVbos)() = nullptr;
    void (*queueFreeVbo)(void* buffer) = nullptr;
    void (*queueFree)(void* block) = nullptr;
};

// Interface screens that keep entities or lists the entity table's reset must free.
struct EntScreenServices {
    void (*friendListsFree)() = nullptr;          // the friends window's lists
    void (*pictureBrowserFreeEntities)() = nullptr;  // the picture browsers' preview entities
    void (*powerCustClearPreview)() = nullptr;
    void (*powerCustRefresh)() = nullptr;  // the power-customisation screen's refresh flag
    void (*sgWindowResetList)() = nullptr;
};

void entSvcSetFx(const EntFxServices& table);
void entSvcSetPhysics(const EntPhysicsServices& table);
void entSvcSetTextures(const EntTextureServices& table);
void entSvcSetRender(const EntRenderServices& table);
void entSvcSetScreens(const EntScreenServices& table);
void entSvcSetDraw(const EntDrawServices& table);
// These tables and the sequencer's back to nothing installed.
void entSvcResetClient();

const EntFxServices& entSvcFx();
const EntPhysicsServices& entSvcPhysics();
const EntTextureServices& entSvcTextures();
const EntRenderServices& entSvcRender();
// Releases a draw buffer after the render commands queued before it: as a buffer object while
// the renderer uses them, else as memory. Nothing without a renderer.
void entFreeDrawBuffer(void* buffer);
const EntScreenServices& entSvcScreens();
const EntDrawServices& entSvcDraw();
