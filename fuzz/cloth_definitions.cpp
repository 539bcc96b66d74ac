// Fuzzes the cloth definition text: an input is one definition, parsed into a set; every level
// built is then given its meshes, its render data prepared at each sub-level and, while its
// relaxation passes stay few, simulated for a few steps. Nothing may crash, and every mesh
// addresses only vertices its cloth has.
#include "fuzzutil.h"
#include "fx/cloth.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void checkMesh(const Cloth* c, const ClothMesh* m) {
    if (!m) return;
    fuzz::check(m->vertexCount <= c->renderVertexCapacity);
    for (int s = 0; s < m->stripCount; ++s)
        for (int i = 0; i < m->strips[s].indexCount; ++i) fuzz::check(m->strips[s].indices[i] < m->vertexCount);
}

void exercise(ClothLodSet* set) {
    for (int o = 0; o < set->count; ++o) {
        ClothObj* obj = set->objects[o];
        Cloth* c = obj->cloth;
        ClothObjBuildMeshes(obj);
        for (int s = 0; s < 4; ++s) checkMesh(c, ClothObjGetMesh(obj, s));
        bool few = true;
        for (int n : c->iterations) few = few && n <= 16;
        ClothLodSetSelectObj(o, set);
        for (int s = 0; s < 4; ++s) {
            ClothLodSetSetSubLod(s, set);
            if (few) ClothLodSetUpdateAndPrepare(set, 1.0f / 30);
            else ClothLodSetPrepareRender(set);
        }
        if (c->hookCount > 0 && c->hookCount <= 4096 && c->count) {
            std::string hooks(sizeof(Vec3) * std::size_t(c->hookCount), '\0');
            Vec3* h = reinterpret_cast<Vec3*>(hooks.data());
            for (int i = 0; i < c->hookCount; ++i) setVec3(h[i], float(i), 0, 0);
            Mat4 root;
            identityMat4(root);
            ClothLodSetMoveRoot(set, 1.0f / 30, root, h, 1);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16384) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    ClothLodSet* set = ClothLodSetCreate();
    ClothParseDefinition(set, text.c_str());
    exercise(set);
    ClothLodSetDestroy(set);
    return 0;
}
