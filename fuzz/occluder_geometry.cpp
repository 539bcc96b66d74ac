// Fuzzes model triangles and portal points as a model file gives them: vertex positions,
// triangle indices and texture-group runs into the occlusion rasteriser, and portal-point records
// with their count into the vis trays' portal matching. Indices outside the vertices and counts
// beyond the arrays must be refused, never read.

#include <cmath>
#include <cstring>
#include <vector>

#include "anim/model.h"
#include "anim/modelcoll.h"
#include "fuzzutil.h"
#include "graphics/vistray.h"
#include "graphics/zocclusion.h"
#include "world/group.h"
#include "world/tracker.h"

namespace {

// Hands out the input as typed values. A read that doesn't fit gives zero but still advances, so
// every later read gives zero too: with size 5 and at 4, a float yields 0 and moves at to 8. Short
// inputs therefore still build complete models.
struct Reader {
    const uint8_t* data;
    size_t size, at = 0;
    template <class T>
    T get() {
        T v{};
        if (at + sizeof v <= size) std::memcpy(&v, data + at, sizeof v);
        at += sizeof v;
        return v;
    }
};

// A perspective matrix in OpenGL's column order, looking down -z, with the near plane at 1 and the
// far plane at about 1001.
const float kProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1.002f, -1, 0, 0, -2.002f, 0};

void rasterise(Reader& in) {
    const int verts = in.get<uint8_t>() % 64;
    const int tris = in.get<uint8_t>() % 64;
    const int groups = 1 + in.get<uint8_t>() % 4;
    // The three spare floats keep data() non-null when there are no vertices.
    std::vector<float> positions(size_t(verts) * 3 + 3);
    for (float& f : positions) {
        f = in.get<float>();
        if (!std::isfinite(f)) f = 0;
    }
    std::vector<int32_t> indices(size_t(tris) * 3 + 3);
    // Signed bytes span -128 to 127 while there are at most 63 vertices, so negative and too large
    // indices both occur.
    for (int32_t& i : indices) i = in.get<int8_t>();
    std::vector<TexId> runs(static_cast<size_t>(groups));
    // Run counts are independent of tris: four runs can claim 1020 triangles when the model has at
    // most 63.
    for (TexId& r : runs) r.count = in.get<uint8_t>();
    Model model{};
    model.loadState = kGeoStateLoaded;
    model.vertexCount = verts;
    model.triangleCount = tris;
    model.texCount = groups;
    model.texIdx = runs.data();
    model.unpack.verts = reinterpret_cast<Vec3*>(positions.data());
    model.unpack.tris = indices.data();
    Mat4 identity, modelView;
    identityMat4(identity);
    identityMat4(modelView);
    modelView[3][2] = -5;
    zoInitFrame(identity, kProjection, identity, 1.0f);
    Vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the corner: i = 5 gives (1, -1, -4). The box surrounds z = -5,
        // where modelView puts the model.
        corners[i][0] = (i & 1) ? 1.0f : -1.0f;
        corners[i][1] = (i & 2) ? 1.0f : -1.0f;
        corners[i][2] = (i & 4) ? -4.0f : -6.0f;
    }
    zoTestBox(1, -1, 0, corners);
    zoAddOccluder(modelView, &model, -1);
    zoInitFrame(identity, kProjection, identity, 1.0f);
    for (int i = 0; i < 3; ++i) zoTestBox(0, i, 2, corners);
    const Vec3 centre = {0, 0, -10};
    zoIsVisible(centre, 1);
    // The model and its arrays are locals, so it is taken out before they go away.
    zoRemoveModel(&model);
    const float* z = zoDepthBuffer();
    for (int i = 0; z && i < kZoSize * kZoSize; i += 97) fuzz::check(!(z[i] > 1.0f));
}

void portals(Reader& in) {
    groupResetWorld();
    ModelPortals points[2]{};
    Model models[2]{};
    for (int t = 0; t < 2; ++t) {
        // Any 32-bit value, negative ones included, whatever the portal array can hold.
        points[t].count = in.get<int32_t>();
        for (ModelPortal& p : points[t].portals)
            for (float* v : {p.pos, p.min, p.max})
                for (int k = 0; k < 3; ++k) {
                    // Quarter units from -32 to 31.75, so points land both inside and outside the
                    // ±8 bounds set below.
                    v[k] = float(in.get<int8_t>()) * 0.25f;
                }
        models[t].portals = &points[t];
        models[t].collisionRefused = 1;
        GroupDef* def = groupDefNew(nullptr);
        groupDefAddName(t ? "Veraviri_fuzz_b" : "Veraviri_fuzz_a", nullptr, def);
        def->model = &models[t];
        def->contentFlags |= kGroupContentVisTray;
        for (int k = 0; k < 3; ++k) {
            def->min[k] = -8;
            def->max[k] = 8;
        }
        // Just covers the box, whose half diagonal is 8 * sqrt(3), about 13.86.
        def->radius = 14;
        DefTracker* ref = groupRefNew();
        ref->def = def;
        identityMat4(ref->mat);
        // The first tray stays at z = 0 though its byte is still consumed; the second moves by
        // -12.8 to 12.7, less than the 16-unit depth, so the boxes overlap.
        ref->mat[3][2] = float(t) * float(in.get<int8_t>()) * 0.1f;
        vistrayAddTracker(ref);
        vistrayEnsure(ref);
    }
    for (VisTray* tray : vistrayAll()) {
        fuzz::check(tray->portalCount >= 0 && tray->portalCount <= kModelPortalsMax);
        for (int i = 0; i < tray->portalCount; ++i)
            if (VisTray* n = tray->portals[i].target) fuzz::check(n->portalCount <= kModelPortalsMax);
    }
    vistrayDestroyAll();
    // The definitions point at the local models, so the world is emptied before those go out of
    // scope.
    groupResetWorld();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)fuzz::kQuietRun;
    Reader in{data, size};
    // This byte is not consumed and is read again as data, so rasterise gets an even vertex count:
    // 0x46 gives 70 % 64 = 6.
    if (size && (data[0] & 1)) portals(in);
    else rasterise(in);
    return 0;
}
