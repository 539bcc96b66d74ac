// Fuzzes a model's shadow-volume extrusion (welding, edge flags, the volume into its bounded
// scratch) from arbitrary positions and corners, and a scene's shadow overrides from arbitrary
// scene bytes.

#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzzutil.h"
#include "renderthread/rtshadow.h"
#include "renderthread/rtstencil.h"
#include "renderthread/rtvbo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kShadowSceneBytes + 4 || size > (1 << 16)) return 0;
    std::vector<uint8_t> scene(data, data + kShadowSceneBytes);
    rtShadowMapApplySceneOverridesCmd(scene.data());
    data += kShadowSceneBytes;
    size -= kShadowSceneBytes;

    const int vertices = 1 + data[0] % 64;
    const float light[3] = {float(int(data[1]) - 128), float(int(data[2]) - 128), float(int(data[3]) - 128)};
    data += 4;
    size -= 4;
    std::vector<float> positions(std::size_t(vertices) * 3);
    const std::size_t positionBytes = positions.size() * sizeof(float);
    if (size < positionBytes) return 0;
    std::memcpy(positions.data(), data, positionBytes);
    data += positionBytes;
    size -= positionBytes;
    // Corners of any value: those past the vertices must be refused.
    std::vector<uint32_t> corners(size / 3 * 3);
    for (std::size_t i = 0; i < corners.size(); ++i) corners[i] = data[i] % (vertices + 2);
    if (corners.empty()) return 0;

    VBO vbo{};
    vbo.positions = positions.data();
    vbo.triIndices = corners.data();
    vbo.vertexCount = vertices;
    vbo.triCount = int(corners.size() / 3);
    vbo.stencilShadowData = stencilShadowBuildData(&vbo);
    const int count = stencilShadowBuildVolume(light, &vbo);
    fuzz::check(count == -1 || (count >= 0 && count <= kStencilVolumeIndices));
    if (vbo.stencilShadowData) {
        fuzz::check(vbo.stencilShadowData->weldedCount <= vertices);
        const int32_t* indices = stencilShadowVolumeIndices();
        for (int i = 0; i < count; ++i)
            fuzz::check(indices[i] >= 0 && indices[i] < 2 * vbo.stencilShadowData->weldedCount);
    }
    stencilShadowFreeData(vbo.stencilShadowData);
    return 0;
}
