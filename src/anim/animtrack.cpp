// Skeletal animations: loading, checks and sampling.
#include "anim/animtrack.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/stashtable.h"
#include "file/file.h"
#include "net/endian.h"
#include "system/error.h"

namespace {

// Byte offsets into the file header, whose fields are little-endian. The last field read ends at
// 544, within the kAnimHeaderBytes that animLoadFromImage demands before it reads any of them.
constexpr int kOffBaseName = 260;
constexpr int kOffBaseAttached = 516;
constexpr int kOffLength = 520;
constexpr int kOffTrackTable = 524;
constexpr int kOffTrackCount = 528;
constexpr int kOffHierarchy = 540;
constexpr int kHierarchyEntryBytes = 12;

constexpr float kLinearScale = 1.41421356f;         // sqrt 2
constexpr float kLinearOffset = 0.70710678f;        // sqrt 2 / 2
constexpr float kSineAngleMin = -0.7853982f;
constexpr float kSineAngleMaxTest = 0.7853881633977009f;
constexpr float kSineAngleMax = 0.7853982f;
constexpr float kSineAngleZero = 0.00001f;
constexpr float kShortRotScale = 0.0001f;
constexpr float kShortPosScale = 0.00003125f;       // 1 / 32000
constexpr float kOmittedBiasK2 = 0.001f;
constexpr float kPositionLimit = 2000000.0f;
constexpr char kBadDataText[] =
    "Bad animation data loaded.  Your data might be corrupt, please run the patcher and try again.";

// Owns the tracks that animGetAnimTrack loads; they stay until animResetForTests. A track built by
// calling animLoadFromImage directly is not in here and belongs to its caller.
StashTable g_animTable = nullptr;   // upper-case name -> SkeletonAnimTrack
int g_animCount = 0;

int32_t rd32(const uint8_t* p) { return static_cast<int32_t>(endianReadLe32(p)); }
float rdf(const uint8_t* p) {
    uint32_t bits = endianReadLe32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
float rd16s(const uint8_t* p) { return static_cast<float>(static_cast<int16_t>(endianReadLe16(p))); }

// The order of the tests settles which format counts when several flags are set: full, then
// 5-byte, then short. animDecodeRotKey tests in the same order, and the two must agree or keys are
// read at the wrong stride. 0 means the track has no rotation keys.
int rotKeyBytes(uint8_t flags) {
    if (flags & kAnimRotFull) return 16;
    if (flags & (kAnimRotLinear5 | kAnimRotSine5)) return 5;
    if (flags & kAnimRotShort4) return 8;
    return 0;
}
int posKeyBytes(uint8_t flags) {
    if (flags & kAnimPosFull) return 12;
    if (flags & kAnimPosShort3) return 6;
    return 0;
}

bool inside(int64_t offset, int64_t size, int64_t limit) {
    // The size is compared with the room left after offset, so no sum can overflow. Offset 100 and
    // size 20 in a limit of 110 fail because 20 > 10.
    return offset >= 0 && size >= 0 && offset <= limit && size <= limit - offset;
}

// Maps a 12-bit value to about -0.7071..0.7071, enough because the three stored components of a
// unit quaternion never exceed sqrt 2 / 2 when the largest is the one left out. In the linear form
// 0 gives -0.7071, 2048 gives 0 and 4095 gives 0.7068; the sine form spaces the same range evenly
// by angle.
float quat5Value(unsigned v, bool sineTable) {
    if (!sineTable) return static_cast<float>(v) / 4096.0f * kLinearScale - kLinearOffset;
    float a = static_cast<float>(v) * (3.14159265f / 2.0f) / 4096.0f - 3.14159265f / 4.0f;
    if (a < -3.14159265f / 4.0f) a = kSineAngleMin;
    else if (a > kSineAngleMaxTest) a = kSineAngleMax;
    else if (std::fabs(a) < kSineAngleZero) a = 0.0f;
    return std::sin(a);
}

// The current and next key of a sample and the weight between them.
void sampleKeys(int n, int frame, float fraction, bool interpolate, int* current, int* next, float* weight) {
    // Covers a track with no keys as well: key 0 is then out of range for the decoders, which
    // answer identity or zero.
    if (n <= 1) {
        *current = *next = 0;
        *weight = 0.0f;
        return;
    }
    int cur = frame < 0 ? 0 : frame;
    // With 10 keys, frame 8 + 0.5 blends keys 8 and 9 half and half, while 9 + 0.25 passes the
    // last key and holds key 9 at weight 0.
    if (static_cast<float>(cur) + fraction > static_cast<float>(n - 1) || cur > n - 1) {
        cur = n - 1;
        fraction = 0.0f;
    }
    *current = cur;
    if (interpolate) {
        *next = cur + 1 >= n ? 0 : cur + 1;
        *weight = fraction;
    } else {
        *next = cur;
        *weight = 0.0f;
    }
}

void setIdentityQuat(Quat q) {
    q[0] = q[1] = q[2] = 0.0f;
    q[3] = 1.0f;
}

}  // namespace

// The key is 5 bytes: bits 4-5 of the first give the index of the component left out, its low 4
// bits and the 32-bit word after it give three 12-bit values. Bytes 38 00 08 80 00 (hex) leave out
// component 3 and hold 2048 three times, so with the linear table the result is the identity (0,
// 0, 0, 1).
void animDecodeQuat5(const uint8_t* key, bool sineTable, Quat out) {
    const unsigned k = (key[0] >> 4) & 3;
    const uint32_t w = endianReadLe32(key + 1);
    const unsigned values[3] = {((key[0] & 0xFu) << 8) | (w >> 24), (w >> 12) & 0xFFFu, w & 0xFFFu};
    float sum = 0.0f;
    // i walks the output and v the stored values: with component 1 left out, the three values go
    // to components 0, 2 and 3.
    for (unsigned i = 0, v = 0; i < 4; ++i) {
        if (i == k) continue;
        out[i] = quat5Value(values[v++], sineTable);
        sum += out[i] * out[i];
    }
    // Makes component 2 slightly smaller when it is the one rebuilt: a sum of 0.75 gives
    // sqrt(0.249), about 0.499, instead of 0.5.
    if (k == 2) sum += kOmittedBiasK2;
    float rest = 1.0f - sum;
    // Rounding in the stored values can push the sum past 1; the clamp keeps a NaN out of the
    // quaternion.
    out[k] = rest < 0.0f ? 0.0f : std::sqrt(rest);
}

void animDecodeRotKey(const BoneAnimTrack* track, int key, Quat out) {
    // The fallback that lets callers sample a bone without rotation keys: it stays unrotated
    // instead of reading past the run.
    if (!track->rotKeys || key < 0 || key >= track->rotCount) {
        setIdentityQuat(out);
        return;
    }
    const uint8_t flags = track->flags;
    const uint8_t* p = track->rotKeys + static_cast<size_t>(key) * rotKeyBytes(flags);
    if (flags & kAnimRotFull) {
        for (int i = 0; i < 4; ++i) out[i] = rdf(p + 4 * i);
    } else if (flags & (kAnimRotLinear5 | kAnimRotSine5)) {
        // The linear table wins when both 5-byte flags are set.
        animDecodeQuat5(p, !(flags & kAnimRotLinear5), out);
    } else {
        for (int i = 0; i < 4; ++i) out[i] = rd16s(p + 2 * i) * kShortRotScale;
    }
}

void animDecodePosKey(const BoneAnimTrack* track, int key, Vec3 out) {
    if (!track->posKeys || key < 0 || key >= track->posCount) {
        zeroVec3(out);
        return;
    }
    const uint8_t flags = track->flags;
    const uint8_t* p = track->posKeys + static_cast<size_t>(key) * posKeyBytes(flags);
    if (flags & kAnimPosFull) {
        for (int i = 0; i < 3; ++i) out[i] = rdf(p + 4 * i);
    } else {
        // A stored 16000 becomes 0.5, so this format reaches only a little beyond 1 unit either
        // way.
        for (int i = 0; i < 3; ++i) out[i] = rd16s(p + 2 * i) * kShortPosScale;
    }
}

void animGetBoneRotation(int frame, float fraction, const BoneAnimTrack* track, Quat out, bool interpolate) {
    int current, next;
    float weight;
    sampleKeys(track->rotCount, frame, fraction, interpolate, &current, &next, &weight);
    Quat a, b;
    animDecodeRotKey(track, current, a);
    animDecodeRotKey(track, next, b);
    // Without interpolation both keys are the same and the weight is 0, so the blend returns the
    // current key.
    quatInterp(weight, a, b, out);
}

void animGetBonePosition(const BoneAnimTrack* track, int frame, float fraction, Vec3 out, bool interpolate) {
    if (!posKeyBytes(track->flags)) {
        zeroVec3(out);
        return;
    }
    int current, next;
    float weight;
    sampleKeys(track->posCount, frame, fraction, interpolate, &current, &next, &weight);
    Vec3 a, b;
    animDecodePosKey(track, current, a);
    animDecodePosKey(track, next, b);
    for (int i = 0; i < 3; ++i) out[i] = a[i] + weight * (b[i] - a[i]);
}

void animGetBaseRotation(const BoneAnimTrack* track, Mat3 out) {
    Quat q;
    animDecodeRotKey(track, 0, q);
    quatToMat3(q, out);
}

void animGetBasePosition(const BoneAnimTrack* track, Vec3 out) {
    // Leaves out as it was when there is no key, so the caller must give it a value beforehand.
    if (posKeyBytes(track->flags) && track->posCount) animDecodePosKey(track, 0, out);
}

bool animCheckTrackData(const BoneAnimTrack* track, const char* path) {
    bool ok = true;
    const uint8_t flags = track->flags;
    if (track->rotKeys && rotKeyBytes(flags) == 5) {
        // The index of the left-out component uses bits 4-5, so a set bit 6 or 7 marks a damaged
        // key.
        for (int i = 0; i < track->rotCount && ok; ++i) ok = track->rotKeys[5 * i] < 64;
    } else if (track->rotKeys && (flags & kAnimRotFull)) {
        // An all-zero quaternion describes no rotation and cannot be normalised, so it counts as
        // damage just like a NaN. Short keys go unchecked here, as any 16-bit value decodes to a
        // finite number.
        for (int i = 0; i < track->rotCount && ok; ++i) {
            bool allZero = true;
            for (int c = 0; c < 4; ++c) {
                float v = rdf(track->rotKeys + 16 * i + 4 * c);
                if (std::isnan(v)) ok = false;
                if (v != 0.0f) allZero = false;
            }
            if (allZero) ok = false;
        }
    }
    if (ok && track->posKeys && (flags & kAnimPosFull)) {
        for (int i = 0; i < track->posCount * 3 && ok; ++i) {
            float v = rdf(track->posKeys + 4 * i);
            ok = !std::isnan(v) && v < kPositionLimit;
        }
    }
    if (!ok) ErrorFilenamef(path, "%s", kBadDataText);
    return ok;
}

// Takes over image on failure too, so the caller must not free it afterwards; it has to come from
// the malloc heap. The header is checked first, then each track's key ranges, and only then the
// keys themselves.
SkeletonAnimTrack* animLoadFromImage(uint8_t* image, size_t size, const char* path) {
    const int64_t limit = static_cast<int64_t>(size);
    bool ok = size >= static_cast<size_t>(kAnimHeaderBytes);
    int32_t tableOffset = 0, trackCount = 0, hierarchyOffset = 0;
    if (ok) {
        tableOffset = rd32(image + kOffTrackTable);
        trackCount = rd32(image + kOffTrackCount);
        hierarchyOffset = rd32(image + kOffHierarchy);
        // The table size is computed in 64 bits so that a huge track count cannot wrap round and
        // pass. A hierarchy offset of 0 means the file has none.
        ok = trackCount >= 0 && inside(tableOffset, int64_t(trackCount) * kAnimBoneTrackBytes, limit) &&
             (!hierarchyOffset || inside(hierarchyOffset, 4, limit));
    }
    if (!ok) {
        ErrorFilenamef(path, "ANIM: animation file '%s' is damaged: its tables lie outside it", path);
        free(image);
        return nullptr;
    }
    // Zeroed memory matters: base, hierarchy and the key pointers must read as null until set, and
    // animFreeTrack may run on a half-filled track.
    auto* track = static_cast<SkeletonAnimTrack*>(calloc(1, sizeof(SkeletonAnimTrack)));
    track->image = image;
    track->imageSize = size;
    std::memcpy(track->baseAnimName, image + kOffBaseName, kAnimNameSize);
    // The name in the file may fill all 256 bytes without a terminator.
    track->baseAnimName[kAnimNameSize - 1] = 0;
    track->baseAttached = rdf(image + kOffBaseAttached);
    track->length = rdf(image + kOffLength);
    track->boneTrackCount = trackCount;
    track->boneTracks = static_cast<BoneAnimTrack*>(calloc(static_cast<size_t>(trackCount) + 1, sizeof(BoneAnimTrack)));
    for (int i = 0; i < trackCount && ok; ++i) {
        const uint8_t* r = image + tableOffset + i * kAnimBoneTrackBytes;
        BoneAnimTrack* bt = &track->boneTracks[i];
        int32_t rotOffset = rd32(r), posOffset = rd32(r + 4);
        bt->rotCount = endianReadLe16(r + 12);
        bt->posCount = endianReadLe16(r + 14);
        bt->boneId = static_cast<int8_t>(r[16]);
        bt->flags = r[17];
        int64_t rotBytes = int64_t(bt->rotCount) * rotKeyBytes(bt->flags);
        int64_t posBytes = int64_t(bt->posCount) * posKeyBytes(bt->flags);
        // With no keys, or no known format flag, the offset is ignored and the pointer stays null,
        // which the decoders take as "no keys".
        if (rotBytes) {
            ok = inside(rotOffset, rotBytes, limit);
            bt->rotKeys = ok ? image + rotOffset : nullptr;
        }
        if (ok && posBytes) {
            ok = inside(posOffset, posBytes, limit);
            bt->posKeys = ok ? image + posOffset : nullptr;
        }
        if (!ok) {
            ErrorFilenamef(path, "ANIM: animation file '%s' is damaged: the keys of track %d lie outside it", path, i);
        } else {
            // Reads the keys, so it may run only once both runs are known to lie inside the image.
            ok = animCheckTrackData(bt, path);
        }
    }
    if (!ok) {
        animFreeTrack(track);
        return nullptr;
    }
    if (hierarchyOffset) {
        track->ownHierarchy.root = rd32(image + hierarchyOffset);
        track->ownHierarchy.entries = image + hierarchyOffset + 4;
        // The count is what fits between the root index and the end of the file, an upper bound
        // and not a stored number: a hierarchy at 900 in a file of 1000 bytes gets 96 / 12 = 8
        // entries.
        track->ownHierarchy.entryCount =
            static_cast<int32_t>((limit - hierarchyOffset - 4) / kHierarchyEntryBytes);
        // Points into the track itself, so a SkeletonAnimTrack must not be copied or moved by
        // value.
        track->hierarchy = &track->ownHierarchy;
    }
    return track;
}

// Does not follow base or remove the track from g_animTable; tracks built on this one still point
// to it and its hierarchy.
void animFreeTrack(SkeletonAnimTrack* track) {
    if (!track) return;
    free(track->boneTracks);
    free(track->image);
    free(track);
}

bool animHierarchyEntry(const SkeletonHierarchy* hierarchy, int index, SkeletonHierarchyEntry* out) {
    if (!hierarchy || index < 0 || index >= hierarchy->entryCount) return false;
    const uint8_t* p = hierarchy->entries + static_cast<size_t>(index) * kHierarchyEntryBytes;
    out->firstChild = rd32(p);
    out->nextSibling = rd32(p + 4);
    out->boneId = rd32(p + 8);
    return true;
}

const BoneAnimTrack* animFindTrackInSkeleton(const SkeletonAnimTrack* skeleton, int boneId) {
    if (!skeleton) return nullptr;
    for (int i = 0; i < skeleton->boneTrackCount; ++i) {
        if (skeleton->boneTracks[i].boneId == boneId) return &skeleton->boneTracks[i];
    }
    return nullptr;
}

SkeletonAnimTrack* animGetAnimTrack(const char* name, int loadMode, const char* requester) {
    if (!name || !*name) {
        ErrorFilenamef(requester, "ANIM: animGetAnimTrack called with no name\n");
        return nullptr;
    }
    const size_t folderLength = sizeof kAnimFolder - 1;
    // The 5 is the length of ".anim", and >= keeps room for the terminator.
    if (std::strlen(name) + folderLength + 5 >= static_cast<size_t>(kFilePathSize)) {
        ErrorFilenamef(requester, "ANIM: animation name too long: %s", name);
        return nullptr;
    }
    std::string upper(name);
    for (char& c : upper) {
        // Folding case makes "walk" and "WALK" share one table entry and one file path.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    const std::string path = kAnimFolder + upper + ".anim";
    if (!g_animTable) {
        g_animTable = stashTableCreateWithStringKeys(kAnimTableSize, kStashCreateCopyKeys, __FILE__, __LINE__);
    }
    SkeletonAnimTrack* track = nullptr;
    if (stashFindPointer(g_animTable, upper.c_str(), &track)) return track;

    // Shared-heap loads (mode 4) are served from private memory: on this system a client's
    // blocks hold pointers of its own.
    (void)loadMode;
    int size = 0;
    auto* image = static_cast<uint8_t*>(fileAlloc(path.c_str(), &size));
    if (!image) {
        ErrorFilenamef(requester, "ANIM: animation file '%s' doesn't exist!\n", path.c_str());
        return nullptr;
    }
    track = animLoadFromImage(image, static_cast<size_t>(size), path.c_str());
    // A failed load leaves nothing in the table, so the next request for the name tries the file
    // again.
    if (!track) return nullptr;
    std::strncpy(track->name, upper.c_str(), kAnimNameSize - 1);
    stashAddPointer(g_animTable, upper.c_str(), track, true);
    ++g_animCount;
    if (!track->base) {
        // The track is in the table already, so a base chain that comes back to it ends here.
        if (SkeletonAnimTrack* base = animGetAnimTrack(track->baseAnimName, loadMode, requester)) {
            track->base = base;
            // The base has resolved its own chain by now, so the hierarchy passes down from the
            // far end of it, replacing any that this file holds. If the base fails to load, the
            // track is still returned with its own.
            track->hierarchy = base->hierarchy;
            track->baseAttached = kAnimBaseAttachedValue;
        }
    }
    return track;
}

int animLoadedCount() { return g_animCount; }

void animResetForTests() {
    if (g_animTable) {
        StashTableIterator it;
        StashElement element;
        stashGetIterator(g_animTable, &it);
        while (stashGetNextElement(&it, &element)) {
            // Each track sits in the table under one name and base pointers are not followed, so
            // each is freed once. Pointers handed out earlier are invalid from here on.
            animFreeTrack(static_cast<SkeletonAnimTrack*>(stashElementGetValue(element)));
        }
        stashTableDestroy(g_animTable);
        g_animTable = nullptr;
    }
    g_animCount = 0;
}
