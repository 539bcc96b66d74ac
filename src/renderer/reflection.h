// The choice of the planar reflections a frame renders (water, building, or a sky-only water
// view) from the candidate scores of the previous frame, and the mirrored camera of a reflection.
#pragma once

inline constexpr float kReflectionNoCandidate = -3.4028235e38f;

struct ReflectionInputs {
    float waterScore = kReflectionNoCandidate;
    float buildingScore = kReflectionNoCandidate;
    int waterLevel = 0;        // the graphics setting, 0 while water is off
    int reflectionEnable = 0;  // 0 none, 1 water, 2 buildings, 3 both
    bool separateViewports = false;
    bool allowSimpleWater = false;
    int waterReflectionDebug = 0;
};

struct ReflectionChoice {
    bool building = false;
    bool water = false;
    bool waterSkyOnly = false;
};

ReflectionChoice reflectionChoose(const ReflectionInputs& in);

// The camera mirrored in the plane n . p + d = 0 (n of unit length): the three rows of the rotation
// and the position reflected. The rotation is a mirror (determinant -1), so the view it gives
// turns the winding of every triangle round.
void reflectionMirrorCamera(const float plane[4], const float rotation[9], const float position[3],
                            float rotationOut[9], float positionOut[3]);
