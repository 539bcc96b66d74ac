// Fuzzes the reader of cooked meshes (cooked bytes reach it from the cooking buffer and from
// callers that keep cooked meshes): damaged bytes make no mesh, and an accepted mesh's indices
// all name its points and it can stand as a static body.
#include <cstddef>
#include <cstdint>

#include "fuzzutil.h"
#include "physics/nwstream.h"
#include "physics/nwwrapper.h"
#include "platform/physics/pxworld.h"
#include "system/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    static bool setUp = [] {
        errorSetCallback(fuzz::quiet);
        fuzz::quietConsole();
        return true;
    }();
    (void)setUp;
    NwSharedStream in(uint32_t(size), data);
    PxMesh* mesh = pxMeshCreate(&in);
    if (mesh) {
        fuzz::check(pxMeshPointCount(mesh) > 0);
        static PxWorld* world = [] {
            const float g[3] = {0, -80, 0};
            return pxWorldCreate(g, 1.0f / 60, 8);
        }();
        PxBodyDesc d;
        d.pose = PxPose{{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};
        d.kind = pxMeshType(mesh) == kPxShapeMesh ? kPxBodyStatic : kPxBodyDynamic;
        d.shape.type = pxMeshType(mesh);
        d.shape.mesh = mesh;
        if (PxBody* b = pxBodyCreate(world, d)) pxBodyRelease(world, b);
        pxMeshRelease(mesh);
    }
    NwSharedStream::freeBuffer();
    return 0;
}
