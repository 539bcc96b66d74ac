// Irrlicht's side of the scene benchmark, in its own translation unit: Irrlicht 1.8's headers
// build only as C++17.
#pragma once

#include <cstdint>
#include <vector>

struct IrrSceneMesh {
    std::vector<float> verts, norms, sts;  // 3, 3 and 2 a vertex
    std::vector<int32_t> tris;             // 3 a triangle
    struct Run {
        int texture;  // index into the textures
        int tris;
    };
    std::vector<Run> runs;
};
struct IrrSceneDraw {
    int mesh;
    bool blended;       // at half alpha, blended
    float matrix[12];   // model to view: 3x3 rows, then the translation
};

// An OpenGL device with a window of width x height; textures are 8 x 8 BGRA pixels.
bool irrSceneStart(int width, int height, const std::vector<IrrSceneMesh>& meshes,
                   const std::vector<std::vector<uint8_t>>& textures);
// One frame: clear, the draws under the projection (GL column order), the swap; rgba, when
// given, receives the picture before the swap.
void irrSceneFrame(const std::vector<IrrSceneDraw>& draws, const float projection[16],
                   std::vector<uint8_t>* rgba = nullptr);
void irrSceneStop();
