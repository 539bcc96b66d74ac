// The frame-time graph: up to four bar graphs of the last 256 frames (SWAP, GPU, CPU, SLI lag)
// in the window's top right corner, drawn just before the swap while "graphfps" is set.
#pragma once

#include <cstdint>

struct RtGraphBand {
    float threshold;  // a bar takes the first band whose threshold is at least its value
    uint8_t red, green, blue, alpha;
};

// Timing graphs: green to 2 units, yellow to 3, red above; the lag graph is blue.
RtGraphBand rtGraphFpsBand(float units, bool lagGraph);

struct RtGraphPlan {
    int count;
    int bits[4];         // 1 SWAP, 2 GPU, 4 CPU, 8 SLI, in drawing order
    char titles[4][32];
    float base[4];       // each graph's base line (GL y, from the bottom)
    float height;        // per graph; negative: drawn downwards
};
RtGraphPlan rtGraphFpsPlan(int flags, int viewportHeight, float topMargin, int sliLimit);

// A bar's height in units: the value over the unit, at most 6.
float rtGraphFpsUnits(float value, float unit);

void rtGraphFps();
void rtGraphFpsOne(const char* title, const float* series, float baseY, float height, float unit, float reference,
                   bool lagGraph);
