/*
 * Packs up to two bone animation tracks with their speed, scale and flags into one record that
 * also carries rdrTexAnimSample, through which its holder reads a track it knows only as an opaque
 * pointer.
 */
#include "renderer/texanim.h"

#include "anim/animtrack.h"

#include <algorithm>

namespace {

// The longer channel sets the length: 10 rotation and 4 position keys give 10, and a null track
// gives 0.
RtTexAnimTrack trackOf(const BoneAnimTrack* track) {
    if (!track) return {nullptr, 0};
    return {track, std::max(int(track->rotCount), int(track->posCount))};
}

}  // namespace

RtTexAnim rdrTexAnimMake(const BoneAnimTrack* unit0, const BoneAnimTrack* unit1, float speed, float scale,
                         uint32_t flags) {
    RtTexAnim anim{};
    anim.tracks[0] = trackOf(unit0);
    anim.tracks[1] = trackOf(unit1);
    anim.speed = speed;
    anim.scale = scale;
    anim.flags = flags;
    anim.sample = &rdrTexAnimSample;
    return anim;
}

void rdrTexAnimSample(const void* track, int key, float fraction, bool interpolate, float rotation[4],
                      float position[3]) {
    const auto* t = static_cast<const BoneAnimTrack*>(track);
    // Without a track, rotation and position keep what the caller put there.
    if (!t) return;
    animGetBoneRotation(key, fraction, t, rotation, interpolate);
    animGetBonePosition(t, key, fraction, position, interpolate);
}
