// The animation side of a trick's texture animation: the record the render thread samples,
// built from the trick's animation tracks.
#pragma once

#include "renderthread/rtblend.h"

struct BoneAnimTrack;

// The render thread's texture animation of two tracks (either may be null).
RtTexAnim rdrTexAnimMake(const BoneAnimTrack* unit0, const BoneAnimTrack* unit1, float speed, float scale,
                         uint32_t flags);
// The sampler it carries: a track's rotation and position at a key and a fraction.
void rdrTexAnimSample(const void* track, int key, float fraction, bool interpolate, float rotation[4],
                      float position[3]);
