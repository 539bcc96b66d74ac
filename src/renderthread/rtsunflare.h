// The sun's visibility for its glow (render command 100): the sun model is drawn twice into
// sample-counting occlusion queries, once without the depth test and once with it, so that the
// visible fraction is the second count over the first. Queries run in six pairs and a result is
// read only once the driver has it, so the fraction written belongs to an earlier frame.
#pragma once

#include <cstdint>

struct VBO;

// Render command 100.
struct RtSunFlareQuery {
    const VBO* model;  // the model drawn into the queries
    float matrix[12];  // model to view: 3x3 then translation
    float* result;     // receives the visible fraction, 0..1
};

inline constexpr int kRtSunFlarePairs = 6;

void rtSunFlareQueryCmd(void* payload);
// Pairs waiting for their results (tests).
int rtSunFlarePending();
// Forgets the query objects (the context went away; tests).
void rtSunFlareReset();
