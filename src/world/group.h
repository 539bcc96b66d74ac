// Group definitions (defs), the group files that hold them and the world record: the def-name
// table, creating, naming, moving, copying and freeing defs, group strings, modification stamps
// and the reset of the whole world.
//
// A def is a reusable piece of scenery: placed children (each a child def with a placement
// matrix), optionally a model, and optional features. Every change to a def goes through
// groupDefStamp, so trackers notice stale defs by version.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/stashtable.h"
#include "system/mathutil.h"

struct BasicTexture;
struct DefTracker;
struct GroupFile;
struct MemoryPool;
struct Model;
struct ObjectLibraryFile;
struct TexBind;
struct TexSwap;

// Content flags: features of the def itself and somewhere below it.
inline constexpr uint32_t kGroupContentDynamic = 1u << 0;          // property "Health"
inline constexpr uint32_t kGroupContentDynamicBelow = 1u << 1;
inline constexpr uint32_t kGroupContentVisTray = 1u << 2;
inline constexpr uint32_t kGroupContentVisTrayBelow = 1u << 3;
inline constexpr uint32_t kGroupContentAmbient = 1u << 4;
inline constexpr uint32_t kGroupContentAmbientBelow = 1u << 5;
inline constexpr uint32_t kGroupContentOmni = 1u << 6;
inline constexpr uint32_t kGroupContentLightBelow = 1u << 7;
inline constexpr uint32_t kGroupContentCubemap = 1u << 8;
inline constexpr uint32_t kGroupContentCubemapBelow = 1u << 9;
inline constexpr uint32_t kGroupContentFog = 1u << 10;
inline constexpr uint32_t kGroupContentFogBelow = 1u << 11;
inline constexpr uint32_t kGroupContentVolume = 1u << 12;          // trigger volume
inline constexpr uint32_t kGroupContentVolumeBelow = 1u << 13;
inline constexpr uint32_t kGroupContentBeacon = 1u << 14;
inline constexpr uint32_t kGroupContentBeaconBelow = 1u << 15;
inline constexpr uint32_t kGroupContentNeedsTracker = 1u << 16;
inline constexpr uint32_t kGroupContentProperties = 1u << 17;
inline constexpr uint32_t kGroupContentPropertiesBelow = 1u << 18;
inline constexpr uint32_t kGroupContentNoFogClip = 1u << 19;
inline constexpr uint32_t kGroupContentNoFogClipBelow = 1u << 20;
inline constexpr uint32_t kGroupContentAutoGrouped = 1u << 21;
inline constexpr uint32_t kGroupContentVolumeTriggerBelow = 1u << 22;
inline constexpr uint32_t kGroupContentNoColl = 1u << 23;
inline constexpr uint32_t kGroupContentWelding = 1u << 24;
inline constexpr uint32_t kGroupContentNothingDrawable = 1u << 25;

// State flags.
inline constexpr uint32_t kGroupStateNotLoaded = 1u << 0;
inline constexpr uint32_t kGroupStateVisWindow = 1u << 1;
inline constexpr uint32_t kGroupStateUnchanged = 1u << 2;   // since last written
inline constexpr uint32_t kGroupStateWritten = 1u << 3;     // during the current save
inline constexpr uint32_t kGroupStateVolumeTrigger = 1u << 5;
inline constexpr uint32_t kGroupStateWaterVolume = 1u << 6;
inline constexpr uint32_t kGroupStateLavaVolume = 1u << 7;
inline constexpr uint32_t kGroupStateSewerWaterVolume = 1u << 8;
inline constexpr uint32_t kGroupStateRedWaterVolume = 1u << 9;
inline constexpr uint32_t kGroupStateDoorVolume = 1u << 10;
inline constexpr uint32_t kGroupStateSpecialVolume = 1u << 11;
inline constexpr uint32_t kGroupStateDuplicateClear = 1u << 12;   // cleared on a duplicate
inline constexpr uint32_t kGroupStateAutoLod = 1u << 13;
inline constexpr uint32_t kGroupStateInUseShift = 14;
inline constexpr uint32_t kGroupStateInUseMask = 3u << kGroupStateInUseShift;
inline constexpr uint32_t kGroupStateEntCollision = 1u << 16;
inline constexpr uint32_t kGroupStateSound = 1u << 17;
inline constexpr uint32_t kGroupStateSoundExclude = 1u << 18;
inline constexpr uint32_t kGroupStateLodFromTrick = 1u << 19;
inline constexpr uint32_t kGroupStateVisBlocker = 1u << 21;
inline constexpr uint32_t kGroupStateVisAngleBlocker = 1u << 22;
inline constexpr uint32_t kGroupStateVisDoorFrame = 1u << 23;
inline constexpr uint32_t kGroupStateVisOutside = 1u << 24;
inline constexpr uint32_t kGroupStateVisOutsideOnly = 1u << 25;
inline constexpr uint32_t kGroupStateSoundOccluder = 1u << 26;
inline constexpr uint32_t kGroupStateTint = 1u << 27;
inline constexpr uint32_t kGroupStateReplaceTex0 = 1u << 28;
inline constexpr uint32_t kGroupStateReplaceTex1 = 1u << 29;
inline constexpr uint32_t kGroupStateAlpha = 1u << 30;
inline constexpr uint32_t kGroupStateFx = 1u << 31;

// Edit flags.
inline constexpr uint32_t kGroupEditUngroupable = 1u << 0;
inline constexpr uint32_t kGroupEditParentFade = 1u << 1;
inline constexpr uint32_t kGroupEditParentFadeBelow = 1u << 2;
inline constexpr uint32_t kGroupEditFadeNodeShift = 3;
inline constexpr uint32_t kGroupEditFadeNodeMask = 3u << kGroupEditFadeNodeShift;
inline constexpr uint32_t kGroupEditKeyLight = 1u << 5;
inline constexpr uint32_t kGroupEditRecalcDone = 1u << 8;
inline constexpr uint32_t kGroupEditStackableFloor = 1u << 9;
inline constexpr uint32_t kGroupEditStackableWall = 1u << 10;
inline constexpr uint32_t kGroupEditStackableCeiling = 1u << 11;
inline constexpr uint32_t kGroupEditNew = 1u << 12;
inline constexpr uint32_t kGroupEditHidden = 1u << 16;

// Group-file flags.
inline constexpr uint32_t kGroupFileModified = 1u << 1;
inline constexpr uint32_t kGroupFileNotLoaded = 1u << 3;

inline constexpr int kGroupStringSize = 128;        // a group string holds 127 characters
inline constexpr int kGroupDefPoolChunk = 1024;
inline constexpr int kGroupMatPoolChunk = 1024;
inline constexpr int kGroupStringPoolChunk = 32;
inline constexpr int kGroupPathSize = 260;
inline constexpr int kGroupReceivedNameSize = 256;

struct GroupDef;

// One placed child of a def.
struct GroupEnt {
    Mat4* mat;             // from the world's matrix pool
    GroupDef* def;         // none: an empty placement
    uint8_t flags;         // cleared by every recalculation pass
    void* loaderData;      // the map loader's
};

struct GroupDef {
    Vec3 min;
    Vec3 max;
    Vec3 mid;
    float visDist;
    float radius;
    float lodScale;
    float radiusExt;
    int32_t subtreeCount;   // child entries in the whole subtree
    uint32_t contentFlags;
    int32_t count;          // child entries
    GroupEnt* entries;
    const char* name;       // the def-name table's copy
    char* type;             // group string; ".fx" at the end: an effect def
    int32_t version;        // modification stamp
    uint32_t stateFlags;
    uint32_t editFlags;
    int32_t fileIndex;      // slot in the file's def list
    float lodNear, lodFar, lodNearFade, lodFarFade;
    Model* model;
    void** drawLists[3];    // EArrays owned by drawing code
    int32_t largestChild;
    float lightRadius;
    uint8_t soundVolume;    // volume = value / 128
    float soundRadius;
    float soundRamp;
    char* soundName;
    uint8_t color[2][4];    // RGB; bit 0 of color[0][3] is the light's "Negative"
    float fogNear, fogFar, fogRadius, fogSpeed;
    float alpha;
    char* beaconName;
    float beaconRadius;
    char* replaceTex[2];
    TexBind* compositeTex;
    BasicTexture* baseTex;
    TexSwap** texSwaps;     // EArray
    StashTable properties;
    GroupFile* file;
    void* physicsShape;     // never copied
    int32_t physicsGrown;   // actors of that shape in the physics scene now; never copied
    char* soundScript;
    Vec3 volumeSize;
    int32_t cubemapSize, cubemapCaptureSize;
    float cubemapBlur, cubemapTime;
    uint32_t walkMark;      // the recursive walk that has the def in progress (groupwalk.h)
    // Kept by the map loader and writer.
    float textLodFar, textLodFarFade, textLodScale, textLodNear;   // a "Lod" block's values
    float shadowDist;       // the model trick's "ShadowDist"
    uint32_t loadFlags;     // kGroupLoad*
    ObjectLibraryFile* libFile;   // looked up once by groupLoadLibGeometry
    Model** lodModels;      // EArray: the model of each automatic level of detail, in order
};

// Map-loader flags of a def.
inline constexpr uint32_t kGroupLoadTextLod = 1u << 0;        // a "Lod" block was read
inline constexpr uint32_t kGroupLoadNoOcclusion = 1u << 1;
inline constexpr uint32_t kGroupLoadNoPlanarReflections = 1u << 2;
inline constexpr uint32_t kGroupLoadFromFile = 1u << 3;
inline constexpr uint32_t kGroupLoadChildrenLoaded = 1u << 4;
inline constexpr uint32_t kGroupLoadLibLooked = 1u << 5;      // libFile holds the answer

struct GroupFile {
    int32_t stamp;          // the last def stamp
    GroupDef** defs;        // count slots (capacity defCapacity), slots may be empty
    char* shortName;
    char* fullName;
    int32_t count;
    int32_t index;          // in the world record's file list
    uint8_t received;
    uint32_t flags;
    int32_t receivedIndex;  // in the world update's file-name table, -1 none
    int32_t defCapacity;
    void* base;             // the base the world's first file records; a base's clear resets it
};

struct GroupInfo {
    GroupFile** files;
    int32_t fileCount, fileMax;
    GroupFile* placeholderFile;
    DefTracker** refs;
    int32_t refCount, refMax;
    int32_t modCounter;       // survives groupInfoInit
    int32_t loadCounter;      // its value at the last load
    int32_t saveCounter;      // grows with every map save
    char sceneFile[kGroupPathSize];
    char loadScreen[kGroupPathSize];
    StashTable defNames;      // name (no path) -> GroupDef, keys copied
    MemoryPool* stringPool;
    MemoryPool* defPool;
    MemoryPool* matPool;
    int32_t nameCounter;
    bool noModify;            // files are not flagged modified
    char (*receivedNames)[kGroupReceivedNameSize];
    int32_t receivedCount;
};

// The world's own record, and the one operations act on (the world's unless switched).
GroupInfo* groupWorldInfo();
GroupInfo* groupInfo();
void groupInfoSetCurrent(GroupInfo* info);   // null: the world's own

// Bits of the world's group-change word.
inline constexpr uint32_t kGroupChangedWorld = 1u << 0;    // a world update changed a placement
inline constexpr uint32_t kGroupChangedVisTray = 1u << 1;
extern uint32_t groupChangeFlags;

// The in-use field of the state flags.
inline bool groupDefInUse(const GroupDef* def) { return def && (def->stateFlags & kGroupStateInUseMask); }
// The name without its path (after the last '/').
const char* groupBaseName(const char* name);

// ---- Defs ----

// A new def in file (the first file when none; one is created when the world has none).
GroupDef* groupDefNew(GroupFile* file);
// The def in slot index of file, growing the list (new slots empty). An empty slot takes def, or
// a new pool def when def is none.
GroupDef* groupDefAtIndex(GroupDef* def, GroupFile* file, int index);
// Names def (the path cut) and moves it into the file of that name (the first file when none).
void groupDefAddName(const char* name, const char* fileName, GroupDef* def);
// Enters def in the def-name table under name (the path cut) without moving it.
void groupDefSetName(const char* name, GroupDef* def);
GroupDef* groupDefFind(const char* name);
// groupDefFind, else loads the object-library file the index names and looks again.
GroupDef* groupDefFindWithLoad(const char* name);
// "short name/def name", or the bare name without a short name; null for a def not in use.
const char* groupDefFullName(char* buffer, size_t size, const GroupDef* def);
bool groupDefIsObjectLibrary(const GroupDef* def);
// Right after prefix when name equals it, holds "/" and the prefix, or begins with it (any case);
// null otherwise.
const char* groupNameAfterPrefix(const char* prefix, const char* name);
bool groupDefIsObjectLibraryCopy(const GroupDef* def);       // the name ends in '&'
bool groupDefIsObjectLibraryOriginal(const GroupDef* def);   // it does not
void groupDefStamp(GroupDef* def);
// A root reference's own stamp.
void groupRefStamp(DefTracker* ref);
// Frees a def (keeping its slot, index, name and file); deleteReferences also removes every
// placement of it, reporting each one.
void groupDefFree(GroupDef* def, bool deleteReferences);
void groupDefCopy(GroupDef* dst, const GroupDef* src);
void groupDefFreeCopy(GroupDef* def);
GroupDef* groupDefDuplicate(GroupDef* def);
// A name no def has, from prefix and the suffix of oldName (see group.cpp).
void groupMakeUniqueName(char* out, size_t size, const char* prefix, const char* oldName);
// A new placement of child in def (matrix from the world's pool; identity when mat is null).
GroupEnt* groupDefAddChild(GroupDef* def, GroupDef* child, const Mat4 mat);
// Removes child entry index (the list closes up), returning its matrix to the pool.
void groupDefRemoveChild(GroupDef* def, int index);

// ---- Group strings (128-character buffers) ----

char* groupAllocString(char** field);
void groupFreeString(char** field);
// Stores text in the field's buffer, cut to 127 bytes (never inside a UTF-8 sequence).
char* groupSetString(char** field, const char* text);

// ---- Files ----

GroupFile* groupFileFind(const char* name);
GroupFile* groupFileFindOrCreate(const char* name);
void groupFileSetName(GroupFile* file, const char* name);
// A new file appended to the world record (unnamed).
GroupFile* groupFileNew();
// The file that owns every placeholder def (defs known by name only), made on first need; it is
// not in the world's file list.
GroupFile* groupPlaceholderFile();
// The received index of every file against the world update's name table (in its order).
void groupSetReceivedNames(const char* const* names, int count);

// ---- Root references ----

// A new zeroed root tracker appended to the world record.
DefTracker* groupRefNew();
DefTracker* groupRefFromId(int id);   // by slot 0 .. count-1, else none

// ---- The world ----

void groupInfoInit();
void groupInfoDestroy(GroupInfo* info);
void groupResetWorld();
// The steps run whenever the world changed; each run moves the world version on, so keepers of
// per-world lists notice a change they were not told of.
void groupWorldChanged();
int groupWorldVersion();

// The extra tracked trackers: trackers outside the world's root references that the editor and
// the effects keep opened (a tracker is listed at most once). A world change closes their
// children; a reset frees their render data with the root references'.
void groupExtraTrackerAdd(DefTracker* tracker);
void groupExtraTrackerRemove(DefTracker* tracker);
void groupExtraTrackersReset();
int groupExtraTrackerCount();
DefTracker* groupExtraTracker(int index);

// ---- Counts ----

int groupDefCountReferences(const GroupDef* def);
int groupDefTriCount(const GroupDef* def);
// The models drawn in the def's subtree (each placement counted).
int groupDefObjectCount(const GroupDef* def);
int groupDefVertCount(const GroupDef* def);
uint32_t groupChecksumDefNames();
uint32_t groupChecksumRefNames();
