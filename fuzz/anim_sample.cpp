// Fuzzes the animation loader and sampling (animation files arrive from archives and data
// folders): a damaged file counts as missing, and every key an accepted file offers samples
// without reaching outside it.
#include "anim/animtrack.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "fuzzutil.h"
#include "system/error.h"

// Copies the input to the heap, loads it as an animation track, then samples each of the first 256
// bone tracks at frames inside and outside its keys and walks the hierarchy. Sampled values are
// not checked; a bad access has to show itself, as under a sanitizer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    static bool setUp = [] {
        errorSetCallback(fuzz::quiet);
        fuzz::quietConsole();
        return true;
    }();
    (void)setUp;
    // Exactly size bytes, so a read past the end leaves the allocation; an empty input asks for
    // one, as malloc(0) may return null.
    auto* image = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(image, data, size);
    SkeletonAnimTrack* track = animLoadFromImage(image, size, "fuzz.anim");
    if (!track) return 0;
    const float fractions[] = {0.0f, 0.5f, 0.999f, std::numeric_limits<float>::quiet_NaN()};
    for (int i = 0; i < track->boneTrackCount && i < 256; ++i) {
        const BoneAnimTrack* bt = &track->boneTracks[i];
        // The longer key list sets the frames, so the shorter is also asked past its end: with 10
        // rotations and 1 position, both get -3, 0, 1, 8, 9, 10 and 15.
        const int n = bt->rotCount > bt->posCount ? bt->rotCount : bt->posCount;
        for (int frame : {-3, 0, 1, n - 2, n - 1, n, n + 5}) {
            for (float fraction : fractions) {
                for (bool interpolate : {false, true}) {
                    Quat q;
                    Vec3 p;
                    animGetBoneRotation(frame, fraction, bt, q, interpolate);
                    animGetBonePosition(bt, frame, fraction, p, interpolate);
                }
            }
        }
        Mat3 m;
        Vec3 p = {0, 0, 0};
        animGetBaseRotation(bt, m);
        animGetBasePosition(bt, p);
    }
    if (track->hierarchy) {
        SkeletonHierarchyEntry e;
        for (int i = 0; i < 512 && animHierarchyEntry(track->hierarchy, i, &e); ++i) {
        }
        // entryCount is one past the last index, so it must be refused.
        fuzz::check(!animHierarchyEntry(track->hierarchy, track->hierarchy->entryCount, &e));
    }
    animFindTrackInSkeleton(track, 0);
    animFreeTrack(track);
    return 0;
}
