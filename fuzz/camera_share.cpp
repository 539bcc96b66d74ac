// Fuzzes what another client leaves in the shared camera block, and the server's cut-scene
// times and matrices through the cut-scene camera: the camera takes only whole, finite values.

#include <cmath>
#include <cstring>

#include "fuzzutil.h"
#include "graphics/camera.h"

namespace {

bool finiteMat(const Mat4 m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(m[r][c])) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)fuzz::kQuietRun;
    CamShareBlock block{};
    std::memcpy(&block, data, size < sizeof block ? size : sizeof block);
    CameraInfo cam{};
    GfxNode* own = reinterpret_cast<GfxNode*>(&cam);
    cam.splat = own;
    if (camShareRead(&block, &cam)) {
        fuzz::check(finiteMat(cam.mat) && finiteMat(cam.base) && std::isfinite(cam.distance));
        fuzz::check(cam.splat == own);
    }

    if (size < sizeof block + 8) return 0;
    const uint8_t* rest = data + sizeof block;
    CamCutScene cut{};
    std::memcpy(&cut.startTime, rest, 4);
    std::memcpy(&cut.endTime, rest + 4, 4);
    std::memcpy(cut.start, block.base, sizeof(Mat4));
    std::memcpy(cut.end, block.mat, sizeof(Mat4));
    cut.startDof = block.distance;
    cut.endDof = block.collDistance;
    Mat4 mat;
    const int64_t now = int64_t(block.written) * 1000;
    camCutSceneStep(&cut, now, mat);
    if (finiteMat(cut.start) && finiteMat(cut.end) && cut.endTime <= cut.startTime) fuzz::check(finiteMat(mat));
    return 0;
}
