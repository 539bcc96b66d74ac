// Skeletal animations (".anim"): loading by name into the animation table, the base-skeleton
// chain, the track checks, and sampling a bone's rotation and position at a time.
//
// A file is kept whole; its offsets become pointers of our own, each checked to lie inside the
// file, and keys are decoded field by field when sampled.
#pragma once

#include <cstddef>
#include <cstdint>

#include "system/mathutil.h"
#include "system/quat.h"

// Key flags of a bone track.
inline constexpr uint8_t kAnimRotFull = 0x1;        // four floats
inline constexpr uint8_t kAnimRotLinear5 = 0x2;     // 5 bytes, linear table
inline constexpr uint8_t kAnimRotShort4 = 0x4;      // four int16 x 0.0001
inline constexpr uint8_t kAnimPosFull = 0x8;        // three floats
inline constexpr uint8_t kAnimPosShort3 = 0x10;     // three int16 / 32000
inline constexpr uint8_t kAnimRotSine5 = 0x80;      // 5 bytes, sine table

// Load modes of animGetAnimTrack.
inline constexpr int kAnimLoadPrivate = 2;
inline constexpr int kAnimLoadShared = 4;   // served from private memory here

inline constexpr int kAnimNameSize = 256;
inline constexpr int kAnimHeaderBytes = 548;
inline constexpr int kAnimBoneTrackBytes = 20;
inline constexpr int kAnimTableSize = 10000;
inline constexpr float kAnimBaseAttachedValue = 4.0f;
inline constexpr char kAnimFolder[] = "player_library/animations/";

struct BoneAnimTrack {
    const uint8_t* rotKeys;   // inside the owning file's image
    const uint8_t* posKeys;
    uint16_t rotCount;
    uint16_t posCount;
    int8_t boneId;
    uint8_t flags;
};

// One entry of a skeleton hierarchy: indices of the first child and next sibling (-1 ends).
struct SkeletonHierarchyEntry {
    int32_t firstChild;
    int32_t nextSibling;
    int32_t boneId;
};

struct SkeletonHierarchy {
    int32_t root;
    int32_t entryCount;   // entries that lie inside the file
    const uint8_t* entries;
};

struct SkeletonAnimTrack {
    char name[kAnimNameSize];            // the upper-case name it was asked by
    char baseAnimName[kAnimNameSize];
    float baseAttached;                  // 4.0 once the base animation is attached
    float length;                        // in frames
    BoneAnimTrack* boneTracks;
    int boneTrackCount;
    const SkeletonHierarchy* hierarchy;  // this file's, or the base animation's once attached
    SkeletonHierarchy ownHierarchy;
    SkeletonAnimTrack* base;
    uint8_t* image;                      // the file (owned)
    size_t imageSize;
};

// The animation of a name ("player_library/animations/" + the upper-cased name + ".anim"),
// loaded on first use with its base animation; none when the name is empty, the file is missing
// or it fails the checks (each reported, against requester).
SkeletonAnimTrack* animGetAnimTrack(const char* name, int loadMode, const char* requester);
// Builds a track from a file image (taking it over); none, with a report, when a table, key
// run or hierarchy lies outside the image or a key is damaged.
SkeletonAnimTrack* animLoadFromImage(uint8_t* image, size_t size, const char* path);
void animFreeTrack(SkeletonAnimTrack* track);
// The checks every loaded track passes: 5-byte keys below 64 in their first byte, full
// quaternions neither NaN nor all zero, float positions not NaN and below 2,000,000.
bool animCheckTrackData(const BoneAnimTrack* track, const char* path);
int animLoadedCount();

// The first track with the bone id, or none.
const BoneAnimTrack* animFindTrackInSkeleton(const SkeletonAnimTrack* skeleton, int boneId);
// Entry index of a hierarchy; false outside it.
bool animHierarchyEntry(const SkeletonHierarchy* hierarchy, int index, SkeletonHierarchyEntry* out);

// Sampling at frame + fraction (clamped at the last key; with interpolation the last key blends
// towards key 0).
void animGetBoneRotation(int frame, float fraction, const BoneAnimTrack* track, Quat out, bool interpolate);
void animGetBonePosition(const BoneAnimTrack* track, int frame, float fraction, Vec3 out, bool interpolate);
// The first rotation key as a matrix and the first position key (out untouched without one).
void animGetBaseRotation(const BoneAnimTrack* track, Mat3 out);
void animGetBasePosition(const BoneAnimTrack* track, Vec3 out);
// Key decoders, for the writers' tests and the sampling above.
void animDecodeRotKey(const BoneAnimTrack* track, int key, Quat out);
void animDecodePosKey(const BoneAnimTrack* track, int key, Vec3 out);
void animDecodeQuat5(const uint8_t* key, bool sineTable, Quat out);

// Frees every loaded animation and the table. For tests.
void animResetForTests();
