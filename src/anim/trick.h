// Material tricks: object tricks (level-of-detail distances, draw and collision flags, sway,
// tints, texture scrolls) and texture tricks (how a texture is composed from layer textures),
// the rules applied after loading, the lookups by model and texture name, the per-model copy
// (TrickNode), texture-scroll animations, composite textures, the delayed list and reloads.
#pragma once

#include <cstdint>

struct AutoLOD;
struct BoneAnimTrack;
struct Model;
struct TrickInfo;

// TrickFlags of an object trick.
inline constexpr uint32_t kTrickAdditive = 0x1;
inline constexpr uint32_t kTrickSubtractive = 0x2;
inline constexpr uint32_t kTrickFrontFace = 0x4;
inline constexpr uint32_t kTrickCameraFace = 0x8;
inline constexpr uint32_t kTrickAlphaCutout = 0x10;
inline constexpr uint32_t kTrickDoubleSided = 0x40;
inline constexpr uint32_t kTrickNoZTest = 0x80;
inline constexpr uint32_t kTrickReflectTex1 = 0x100;
inline constexpr uint32_t kTrickFancyWaterOffOnly = 0x200;
inline constexpr uint32_t kTrickNightLight = 0x400;
inline constexpr uint32_t kTrickNoZWrite = 0x800;
inline constexpr uint32_t kTrickLightmapsOffOnly = 0x1000;
inline constexpr uint32_t kTrickNoDraw = 0x2000;
inline constexpr uint32_t kTrickNoColl = 0x10000;
inline constexpr uint32_t kTrickNoFog = 0x80000;
inline constexpr uint32_t kTrickEditorVisible = 0x200000;
inline constexpr uint32_t kTrickBaseEditVisible = 0x400000;
inline constexpr uint32_t kTrickLightFace = 0x800000;
inline constexpr uint32_t kTrickReflectTex0 = 0x1000000;
inline constexpr uint32_t kTrickSimpleAlphaSort = 0x4000000;
inline constexpr uint32_t kTrickSelectOnly = 0x20000000;
inline constexpr uint32_t kTrickNoCameraCollide = 0x40000000;
inline constexpr uint32_t kTrickNotSelectable = 0x80000000;

// ObjFlags (object and texture tricks).
inline constexpr uint32_t kObjForceAlphaSort = 0x1;
inline constexpr uint32_t kObjFancyWater = 0x2;
inline constexpr uint32_t kObjFullBright = 0x4;
inline constexpr uint32_t kObjSunFlare = 0x8;
inline constexpr uint32_t kObjNoLightAngle = 0x10;
inline constexpr uint32_t kObjTreeDraw = 0x100;
inline constexpr uint32_t kObjForceOpaque = 0x400;
inline constexpr uint32_t kObjWorldFx = 0x1000;
inline constexpr uint32_t kObjStaticFx = 0x8000;
inline constexpr uint32_t kObjDontCastShadowMap = 0x80000;
inline constexpr uint32_t kObjDontReceiveShadowMap = 0x100000;
inline constexpr uint32_t kObjVisTrayBits = 0x600;   // added for a VisTray group

// GroupFlags of an object trick.
inline constexpr uint32_t kGroupVisOutside = 0x1;
inline constexpr uint32_t kGroupVisBlocker = 0x2;
inline constexpr uint32_t kGroupVisAngleBlocker = 0x4;
inline constexpr uint32_t kGroupVisTray = 0x8;
inline constexpr uint32_t kGroupVisWindow = 0x20;
inline constexpr uint32_t kGroupVisDoorFrame = 0x40;
inline constexpr uint32_t kGroupRegionMarker = 0x80;
inline constexpr uint32_t kGroupVolumeTrigger = 0x100;
inline constexpr uint32_t kGroupWaterVolume = 0x200;
inline constexpr uint32_t kGroupLavaVolume = 0x400;
inline constexpr uint32_t kGroupDoorVolume = 0x800;
inline constexpr uint32_t kGroupParentFade = 0x1000;
inline constexpr uint32_t kGroupKeyLight = 0x2000;
inline constexpr uint32_t kGroupSewerWaterVolume = 0x4000;
inline constexpr uint32_t kGroupRedWaterVolume = 0x8000;
inline constexpr uint32_t kGroupMaterialVolume = 0x10000;
inline constexpr uint32_t kGroupStackableFloor = 0x20000;
inline constexpr uint32_t kGroupStackableWall = 0x40000;
inline constexpr uint32_t kGroupStackableCeiling = 0x80000;
inline constexpr uint32_t kGroupVisOutsideOnly = 0x100000;
inline constexpr uint32_t kGroupSoundOccluder = 0x200000;

// The derived flag word of an object trick.
inline constexpr uint32_t kTrickDerivedScrollST0 = 0x2;
inline constexpr uint32_t kTrickDerivedSway = 0x10;
inline constexpr uint32_t kTrickDerivedScrollST1 = 0x200;
inline constexpr uint32_t kTrickDerivedStAnim = 0x4000;
inline constexpr uint32_t kTrickDerivedShadowDist = 0x400000;
inline constexpr uint32_t kTrickDerivedAlphaRef = 0x2000000;
inline constexpr uint32_t kTrickDerivedObjTexBias = 0x8000000;
inline constexpr uint32_t kTrickDerivedNightGlow = 0x10000000;
inline constexpr uint32_t kTrickDerivedStretch = 0x40000000;   // drawn stretched to stretchLength

// Texture Flags.
inline constexpr uint32_t kTexNone = 0;
inline constexpr uint32_t kTexTruecolor = 0x2;
inline constexpr uint32_t kTexNoRandomAddGlow = 0x10;
inline constexpr uint32_t kTexFullBright = 0x20;
inline constexpr uint32_t kTexClampS = 0x40;
inline constexpr uint32_t kTexClampT = 0x80;
inline constexpr uint32_t kTexAlwaysAddGlow = 0x100;
inline constexpr uint32_t kTexMirrorS = 0x200;
inline constexpr uint32_t kTexMirrorT = 0x400;
inline constexpr uint32_t kTexReplaceable = 0x800;
inline constexpr uint32_t kTexIsBumpMap = 0x1000;
inline constexpr uint32_t kTexRepeatS = 0x2000;
inline constexpr uint32_t kTexRepeatT = 0x4000;
inline constexpr uint32_t kTexCubemap = 0x8000;
inline constexpr uint32_t kTexNoMip = 0x10000;
inline constexpr uint32_t kTexJpeg = 0x20000;
inline constexpr uint32_t kTexNoDither = 0x40000;
inline constexpr uint32_t kTexNoColl = 0x80000;
inline constexpr uint32_t kTexSurfaceSlick = 0x100000;
inline constexpr uint32_t kTexSurfaceIcy = 0x200000;
inline constexpr uint32_t kTexSurfaceBouncy = 0x400000;
inline constexpr uint32_t kTexBorder = 0x800000;
inline constexpr uint32_t kTexOldTint = 0x1000000;
inline constexpr uint32_t kTexPointSample = 0x4000000;
inline constexpr uint32_t kTexFallbackForceOpaque = 0x20000000;
inline constexpr uint32_t kTexNormalMapBits = 0x18040000;   // NoDither and two normal-map bits

// Internal flags of a texture trick.
inline constexpr uint32_t kTexTrickFade = 0x1;
inline constexpr uint32_t kTexTrickMultiTex = 0x4;
inline constexpr uint32_t kTexTrickBlendBits = 0x8;

// BlendType of a texture trick.
inline constexpr int kBlendMultiply = 0;
inline constexpr int kBlendColorBlendDual = 2;
inline constexpr int kBlendAddGlow = 3;
inline constexpr int kBlendAlphaDetail = 4;
inline constexpr int kBlendBumpColorBlendDual = 6;   // ColorBlendDual with a bump map
inline constexpr int kBlendSunFlare = 9;

// ScrollType of a layer.
inline constexpr int kScrollNormal = 0;
inline constexpr int kScrollPingPong = 1;
inline constexpr int kScrollOval = 2;

// StAnim flags.
inline constexpr uint32_t kStAnimFrameSnap = 1;
inline constexpr uint32_t kStAnimPingPong = 2;
inline constexpr uint32_t kStAnimLocalTimer = 4;
inline constexpr uint32_t kStAnimGlobalTimer = 8;

// The per-model and per-node copy of a trick's node fields; a TrickInfo begins with one.
struct TrickNode {
    uint32_t drawWords[2];   // kept by the drawing code
    uint8_t tintColor0[4];
    uint8_t tintColor1[4];
    uint32_t flags1;         // TrickFlags
    uint32_t flags2;         // the derived flag word
    TrickInfo* info;
    uint32_t drawWord;
    // A node's own copy: the clock of its texture-scroll animation (time units; negative until
    // it first runs) and the length of a stretched node (kTrickDerivedStretch).
    float animClock;
    float stretchLength;
};

// A texture-scroll animation of an object trick.
struct StAnim {
    float speedScale;
    float stScale;
    char* name;              // under "tscroll/"
    uint32_t flags;
    const BoneAnimTrack* btTex[2];   // bones 0 and 1 of the animation: textures 0 and 1
};

struct TrickInfo {
    char* fileName;
    char* name;
    int lineNum;
    TrickNode node;          // TintColor0, TintColor1, TrickFlags, the derived word, itself
    float lodFar, lodFarFade, lodNear, lodNearFade;
    uint32_t objFlags;
    uint32_t groupFlags;
    float sway[2];           // Rotate writes the first value
    float swayRandomize[2];  // RotateRandomize writes the first value
    float swayPitch[2];
    float swayRoll[2];
    float alphaRef;
    float sortBias;
    float waterReflectionSkew;       // default 30
    float waterReflectionStrength;   // default 60
    float scrollST0[2];
    float scrollST1[2];
    float shadowDist;
    float nightGlow[2];
    float objTexBias;
    float cameraFaceTightenUp;
    StAnim** stAnims;        // EArray, owned
    AutoLOD** autoLods;      // EArray, owned
    float alphaRefScaled;    // derived: alphaRef / 255
};

// The thirteen texture slots of a texture trick, in order.
enum TexTrickSlot : int {
    kTexSlotSelf = 0,
    kTexSlotBlend,
    kTexSlotBase1,
    kTexSlotMultiply1,
    kTexSlotBumpMap1,     // also written BumpMap
    kTexSlotDualColor1,
    kTexSlotMask,
    kTexSlotBase2,
    kTexSlotMultiply2,
    kTexSlotBumpMap2,
    kTexSlotDualColor2,
    kTexSlotAddGlow1,
    kTexSlotCubeMap,
    kTexSlotCount
};

struct TexTrickLayer {
    char* name;              // owned; empty or none when the slot is unused
    float scale[2];          // slots 0 and 1: ScaleST1 and ScaleST0
    float scroll[2];
    int scrollType;
    uint8_t swappable;
};

struct TexTrickFallback {
    float scaleST0[2];
    float scaleST1[2];
    char* base;
    char* blend;
    char* bumpMap;
    int blendType;
    uint8_t useFallback;
    float diffuseScaleVec[3];   // AmbientScale, DiffuseScale and AmbientMin write element 0
    float ambientScaleVec[3];
    float ambientMinVec[3];
    // What the file named: the loader gives every other field its default.
    uint32_t* usedFields;
    int32_t usedFieldsSize;
    float ambientScaleOne, diffuseScaleOne, ambientMinOne;  // as read; kTrickValueNotGiven when not
};

// What a single-value keyword of a vector holds when the file did not name it.
inline constexpr float kTrickValueNotGiven = -2147483648.0f;

struct TextureTrick {
    char* fileName;
    char* name;              // without a leading '/' and the extension
    char* internalName;
    float gloss;             // default 1
    char* surface;           // a state-bit name
    int surfaceBit;          // derived
    float fade[2];
    int blendType;
    uint32_t flags;          // kTex*
    uint32_t objFlags;
    uint32_t internalFlags;  // kTexTrick*
    char* dfObjName;
    TexTrickLayer layers[kTexSlotCount];
    uint8_t color3[4];
    uint8_t color3On;
    uint8_t color4[4];
    uint8_t specularColor[4];
    uint8_t specularColor1[4];
    uint8_t specularColor2[4];
    float specularExponent;
    float specularExponent1;     // default 8
    float specularExponent2;
    float specularExponentWork[2];   // derived: the exponents doubled
    float reflectivity, reflectivityBase, reflectivityScale, reflectivityPower;   // default -1
    float alphaMask;
    float maskWeight;            // default 1
    float multiply1Reflect, multiply2Reflect;
    uint8_t baseAddGlow, minAddGlow, maxAddGlow;   // maxAddGlow default 128
    float addGlowMat2;
    uint8_t addGlowTint[4];
    uint8_t reflectionTint[4];
    float reflectionDesaturate;
    float alphaWater;
    float diffuseScaleVec[3];    // AmbientScale, DiffuseScale and AmbientMin write element 0
    float ambientScaleVec[3];
    float ambientMinVec[3];
    TexTrickFallback fallback;
    uint32_t* usedFields;   // as in the fallback
    int32_t usedFieldsSize;
    float ambientScaleOne, diffuseScaleOne, ambientMinOne;
};

// ---- Records ----

TrickInfo* trickInfoCreate();    // with the defaults the file format gives
void trickInfoDestroy(TrickInfo* trick);
TextureTrick* textureTrickCreate();
void textureTrickDestroy(TextureTrick* trick);
StAnim* stAnimCreate(const char* name, float speedScale, float stScale, uint32_t flags);
void stAnimDestroy(StAnim* anim);
// Replaces an owned text field (none for an empty or missing text).
void trickSetString(char** field, const char* text);

// ---- Loading ----

// What the loader hands over: every record of "tricks/*.txt", in file order.
struct TrickLists {
    TextureTrick** texTricks;   // EArray
    TrickInfo** tricks;         // EArray
};
// The source of the records: the whole set at start, one changed file at reload. Each answers
// success; on success the lists hold the set after the change.
struct TrickLoader {
    bool (*loadAll)(TrickLists* lists);
    bool (*reloadFile)(const char* path, TrickLists* lists);
};
void trickSetLoader(const TrickLoader* loader);
// Start-up ("loading tricks.. "): loads the lists, applies the post-load rules, fills both tables
// and watches "tricks/" for changes (the folder cache registers no watch in shared-memory mode).
void trickLoad();
// Applies the post-load rules to the current lists and rebuilds both tables.
void trickApplyRules();
TrickLists* trickLists();

// ---- Lookups ----

// The object trick of a model: the text after the first "__", or the whole name.
TrickInfo* trickFromObjectName(const char* modelName, const char* fileName);
// Missing-trick reports (on by default); the LOD-info lookups turn them off.
void trickSetReportMissing(bool on);
// Gives the model a copy of its object trick's node, or clears its copy (white tints).
void modelInitTrickNodeFromName(const char* modelName, Model* model);
void modelFreeTrickNode(Model* model);
// The texture trick of a texture name, or of the innermost folder that has one; *flags (may be
// null) gets the texture flags from the name, starting from the trick's Flags.
TextureTrick* trickFromTextureName(const char* name, uint32_t* flags);
// The texture flags that a texture name adds to flags.
uint32_t trickTexFlagsFromName(const char* name, uint32_t flags);
// Whether two object tricks are equal field by field, their file names and names aside.
bool trickEqual(const TrickInfo* a, const TrickInfo* b);
// Finds the tracks of bones 0 and 1 of "tscroll/" + the animation's name.
bool trickSetupStAnim(StAnim* anim);

// ---- Composite textures and the delayed list ----

void trickCreateTextures();
void trickOnLWCAdvanceStage(int stage);
bool trickIsDelayed(const TextureTrick* trick);
int trickDelayedCount();

// ---- Reloads ----

// Queues a changed file; trickCheckReloads reloads the queue (newest first) each frame.
void trickQueueReload(const char* path);
void trickCheckReloads();
void trickSetReloadsBlocked(bool blocked);
void trickReloadAll();
// Counters that the refresh steps add to while a reload runs.
void trickCountRefresh(int lods, int triangles);

// ---- Services of other subsystems (each does nothing until installed) ----

struct TrickServices {
    // The renderer: whether a texture of the name exists; create the composite binding of a
    // texture trick; reload texture state after trick changes; refresh texture headers at a
    // stage of the streamed download (answers the basic textures the stage held).
    bool (*textureExists)(const char* name);
    void (*createComposite)(TextureTrick* trick);
    void (*reloadTextures)();
    int (*refreshTextureHeaders)(int stage);
    // The shell: whether game data is still being streamed in.
    bool (*stagedDataMissing)();
    // The state-bit number of a name (negative when unknown).
    int (*stateBitFromName)(const char* name);
    // A line shown on the game screen (reload results).
    void (*screenMessage)(const char* text);
    // The refresh steps of trickReloadAll, in order: geometry caches, graphics-tree tricks,
    // derived LOD infos, the world (reset mode 9), entities, world drawing.
    void (*freeModelCaches)();
    void (*refreshGfxTreeTricks)();
    void (*dropDerivedLodInfos)();
    void (*resetWorld)();
    void (*refreshEntityTricks)();
    void (*refreshWorldDrawTricks)();
};
void trickSetServices(const TrickServices* services);
const TrickServices* trickServices();

// Empties every list, table and queue. For tests.
void trickResetForTests();
