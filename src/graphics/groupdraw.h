// The world walk: once per view the group tree is walked top-down and every visible def instance
// hands its models to the render tree. Distance, fog, near level of detail, the frustum (sphere,
// then box) and the z-occlusion decide per instance; each model piece fades by its level-of-detail
// bands. The same per-def machinery draws one def under a caller's matrix (groupDrawDefMat), and
// a twin walk adds shadow-map casters for the shadow views.
#pragma once

#include "system/mathutil.h"

#include <cstdint>

struct DefTracker;
struct EntLight;
struct GroupDef;
struct GroupOwnerFx;
struct Model;
struct AutoLOD;
struct TexBind;

// Draw flags of a draw record (low byte); bit 8 marks an instance of a vis tray.
inline constexpr uint32_t kDrawParentFade = 0x01;
inline constexpr uint32_t kDrawNoDistCullDoor = 0x02;
inline constexpr uint32_t kDrawNoDistCullForced = 0x04;
inline constexpr uint32_t kDrawParamsValid = 0x08;
inline constexpr uint32_t kDrawNoDistCullFog = 0x10;
inline constexpr uint32_t kDrawShadowReach = 0x20;
inline constexpr uint32_t kDrawEditorOnly = 0x40;
inline constexpr uint32_t kDrawHasSound = 0x80;
inline constexpr uint32_t kDrawInTray = 0x100;
inline constexpr uint32_t kDrawNoDistCull = kDrawNoDistCullDoor | kDrawNoDistCullForced | kDrawNoDistCullFog;

// The cached derived values of one placed child (or of a root instance, on the stack).
struct GroupDrawRecord {
    const Mat4* mat;
    GroupDef* def;
    uint32_t flags;
    float visDist;      // visibility distance x def LOD scale x caller scale
    float radius;
    int32_t subtreeCount;
    float visRadius;    // radius + shadow distance
    Vec3 centre;        // of the def's box, world space
};

// What a tracker's render data tells the models below it (set by the draw extras).
struct GroupRenderData {
    bool hidden;
    bool fading;        // the context alpha becomes the alpha byte
};

// Context mode bits.
inline constexpr uint32_t kCtxFadeKindMask = 0x3;   // 1 FadeNode, 2 FadeNode2
inline constexpr uint32_t kCtxNoFogClip = 0x4;
inline constexpr uint32_t kCtxWeldOk = 0x8;
inline constexpr uint32_t kCtxNoReflection = 0x10;
inline constexpr uint32_t kCtxCameraTray = 0x20;
inline constexpr uint32_t kCtxNoShadowCast = 0x40;  // inherited down the tree

// The draw context, copied (never shared) at each def that changes it.
struct GroupDrawCtx {
    float scale;
    DefTracker* lightTracker;
    const uint8_t* tint;          // two 4-byte colours
    Vec3 focus;                   // view-space centre of the nearest fade node above
    const GroupRenderData* renderData;
    uint32_t mode;
    float alpha;                  // 0: none in force
    float focusRadius;
};

// Tray modes of the walk.
inline constexpr int kTrayModeOutdoor = 0;
inline constexpr int kTrayModeCameraTray = 1;
inline constexpr int kTrayModeThroughPortal = 2;
inline constexpr int kTrayModeNone = 3;

// Flag-word bits of the module.
inline constexpr uint32_t kGroupDrawWelding = 0x1;
inline constexpr uint32_t kGroupDrawZOcclusion = 0x2;
inline constexpr uint32_t kGroupDrawOutdoors = 0x8;
inline constexpr uint32_t kGroupDrawEditorObjects = 0x10;
// Every model piece drawn is reported to the visible-object hook (the editor's "search_visible").
inline constexpr uint32_t kGroupDrawSearchVisible = 0x20;

// The bits of a trick's derived word the walk reads beyond the named ones: bit 0 exempts a
// NightLight model from the night glow and the shadow-map exclusion; the other marks a model
// that only casts stencil shadows (no trick keyword sets it; code may). It sits on a bit that
// neither the trick loader nor the render thread's trick state gives a meaning (0x40000000 is
// the stretched texture scale).
inline constexpr uint32_t kDerivedNightExempt = 0x1;
inline constexpr uint32_t kDerivedShadowCasterOnly = 0x20000000;

inline constexpr int kGroupDrawCounters = 30;

struct GroupDrawState {
    uint32_t flags;
    int traversal;              // grows once per groupDrawWorld
    Mat4 cameraMatrix;
    Mat4 viewMatrix;            // of the walk, for what the vis trays draw
    float fogClipDistance;      // written each frame by the fog
    bool fogClipOn;
    bool paramsDirty;
    float pulseBrightness;
    uint8_t nightGlow;          // the sky's night-glow byte for NightLight models
    const EntLight* lightSet;   // of a groupDrawDefMat call
    const uint8_t* ownerAlpha;  // its owner's alpha byte, or none
    GroupOwnerFx* ownerFx;      // its owner's effects, or none
    int counters[kGroupDrawCounters];
};
GroupDrawState& groupDrawState();

// The z-occlusion, the vis trays and the shadow maps, filled at start-up by their owners: each
// does nothing until filled; an unset occlusion test lets every box through.
struct GroupDrawHooks {
    void (*zoInitFrame)(const Mat4 camera, const Mat4 view, float nearPlane);
    int (*zoTestBox)(int nearCount, int index, int subtreeCount, const Vec3 corners[8]);
    int (*zoAddOccluder)(Model* model, const Mat4 modelView, int index);
    void (*vistrayDrawCameraTray)();   // may clear kGroupDrawOutdoors
    void (*vistrayClearDrawn)();
    void (*vistrayNoteTracker)(DefTracker* tracker, int index);
    void (*vistrayNoteOutsideTray)(DefTracker* tracker);
    void (*vistraySetInstance)(DefTracker* tracker, int index);
    void (*vistrayDrawVisible)();
    void (*vistrayDrawTray)(DefTracker* tracker, const Mat4 view, int mode);
    // A shadow-map caster: the caster mode of the shadow settings; opaque casters flagged.
    void (*shadowMapCaster)(Model* model, const Mat4 modelView, uint8_t alpha, int casterMode, bool opaque);
    // The binds a model piece of an instance draws with after the texture swaps above it; none
    // for its model's own.
    TexBind** (*pieceBinds)(int index, int piece, const Model* model);
    // The model request; null adds it to the render tree (tests read rdrAddParams()).
    void (*addModel)();
    // The base editor's say on each model piece of a def (its model-view matrix, the tracker it
    // is drawn under, may be none): false leaves it undrawn; alpha (0..255) scales its alpha.
    bool (*basePiece)(const GroupDef* def, const Mat4 modelView, DefTracker* tracker, int* alpha);
    // While kGroupDrawSearchVisible is set: a model piece that was drawn, with the tracker it was
    // drawn under (none inside a closed group), its triangles and the bindings it was drawn with.
    void (*visibleObject)(DefTracker* tracker, int triangles, Model* model, TexBind* const* binds, int bindCount);
    // The world editor's floating groups (the ghosts of what it moves or places), drawn after the
    // world's roots while the editor runs.
    void (*editorFloatingGroups)();
    // The base editor's previews and ghost items, drawn last in the main view's walk.
    void (*baseEditOverlay)();
};
GroupDrawHooks& groupDrawHooks();

// The shadow settings the caster walk reads.
struct GroupShadowSettings {
    int opaqueMode, cutoutMode;
    int shaderLevel;
    int lowerThreshold, upperThreshold;   // alpha-tested casters
    int opaqueThreshold;
};
GroupShadowSettings& groupShadowSettings();

void groupDrawWorld(const Mat4 camera, const Mat4 view);
void groupDrawParamsInit(GroupDef* def, GroupDrawRecord* record, const Mat4* mat, float scale, bool inTray);
int groupDrawDef(GroupDrawRecord* record, const Mat4 view, DefTracker* tracker, int mode, const GroupDrawCtx* ctx, int index);
int groupDrawDefShadow(GroupDrawRecord* record, const Mat4 view, DefTracker* tracker, int mode, const GroupDrawCtx* ctx,
                       int index);
// ownerFx, when given, keeps the effects of the effect defs met without a tracker.
void groupDrawDefMat(const EntLight* lightSet, const uint8_t* ownerAlpha, GroupDef* def, const Mat4 modelView,
                     DefTracker* tracker, float scale, DefTracker* lightTracker, int index,
                     GroupOwnerFx* ownerFx = nullptr);
// A volume def as the library's collision box stretched to the volume's size; nothing when the
// box def is missing.
void groupDrawVolumeBox(GroupDrawCtx* ctx, const Vec3 centre, GroupDef* def, const Mat4 modelView, float d2, int mode,
                        int index);
int groupDrawRefByIndex(int index, const Mat4 view);
void groupInvalidateDrawParams();
// The squared distance the distance decisions use; 0 means culled.
float groupVisDistSqr(const GroupDrawCtx* ctx, const GroupDrawRecord* record, const Vec3 viewCentre);

// The alpha 0..255 of a model piece at a distance; fogged and the alpha byte as side results.
int groupLodAlpha(const AutoLOD* lod, const GroupDef* def, Model* model, float distance, const GroupDrawCtx* ctx, int mode,
                  bool* fogged, uint8_t* alphaByte);
// The same without the night glow, for shadow casters.
int groupShadowLodAlpha(const AutoLOD* lod, const GroupDef* def, Model* model, float distance, const GroupDrawCtx* ctx,
                        int mode);

// The cached draw record of child entry i of def (tests).
GroupDrawRecord* groupDrawChildRecord(GroupDef* def, int i);
// Forgets every cached record (the defs they were made for go with a world reset).
void groupDrawClearCache();
// Every cache and hook back to the start (tests).
void groupDrawReset();

struct Viewport;
// The render tree's view record filled from the view about to be walked; its building set emptied.
void gfxTreeViewBegin(const Viewport* viewport);
// The frame steps and lower tables the walk fills.
void gfxWorldInstall();
