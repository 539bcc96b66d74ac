#include "renderer/reflection.h"

ReflectionChoice reflectionChoose(const ReflectionInputs& in) {
    ReflectionChoice c;
    const bool considered = ((in.waterLevel > 2 && in.reflectionEnable > 0) || in.reflectionEnable == 2) &&
                            in.waterReflectionDebug != 1;
    if (!considered) return c;
    const bool building = in.buildingScore != kReflectionNoCandidate && in.reflectionEnable > 1;
    const bool water = in.waterScore != kReflectionNoCandidate && (in.reflectionEnable & 1);
    if (in.separateViewports || !(building && water)) {
        c.building = building;
        c.water = water;
        return c;
    }
    // One full reflection: the building's unless the water scores higher.
    if (in.buildingScore < in.waterScore) {
        c.water = true;
    } else {
        c.building = true;
        if (in.allowSimpleWater) c.water = c.waterSkyOnly = true;
    }
    return c;
}

void reflectionMirrorCamera(const float plane[4], const float rotation[9], const float position[3],
                            float rotationOut[9], float positionOut[3]) {
    const float* n = plane;
    // All three rows mirrored: a third row made as the cross product of the first two would
    // point the other way and the view would look away from the mirrored scene.
    for (int row = 0; row < 3; ++row) {
        const float* r = rotation + 3 * row;
        const float k = 2 * (n[0] * r[0] + n[1] * r[1] + n[2] * r[2]);
        for (int c = 0; c < 3; ++c) rotationOut[3 * row + c] = r[c] - k * n[c];
    }
    const float k = 2 * (n[0] * position[0] + n[1] * position[1] + n[2] * position[2] + plane[3]);
    for (int c = 0; c < 3; ++c) positionOut[c] = position[c] - k * n[c];
}
