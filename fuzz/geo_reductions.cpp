// Fuzzes the decoder of models' mesh-reduction blocks (they come from geometry files): a record
// it accepts names only vertices and triangles of the model and holds as many values as its
// counts say, which is what the replay (fuzzed on its own in gmesh.cpp) relies on.
//
// Input: byte 0 the model's vertex count, byte 1 its triangle count, byte 2 flags (bit 0: the
// rest is a zlib stream whose inflated size is the next two bytes, little-endian); the rest is
// the block.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "anim/model.h"
#include "anim/modelreduce.h"
#include "fuzzutil.h"
#include "system/trimesh.h"

namespace {


void checkRecord(const GMeshReductions* r, int verts, int tris) {
    int64_t remaps = 0, changes = 0, remapTris = 0;
    for (int s = 0; s < r->num_reductions; ++s) {
        fuzz::check(r->num_tris_left[s] >= 0 && r->num_tris_left[s] <= tris);
        remaps += r->remaps_counts[s];
        changes += r->changes_counts[s];
    }
    fuzz::check(remaps == r->total_remaps && changes == r->total_changes);
    for (int m = 0; m < r->total_remaps; ++m) {
        fuzz::check(r->remaps[3 * m] >= 0 && r->remaps[3 * m] < verts);
        fuzz::check(r->remaps[3 * m + 1] >= 0 && r->remaps[3 * m + 1] < verts);
        remapTris += r->remaps[3 * m + 2];
    }
    fuzz::check(remapTris == r->total_remap_tris);
    for (int i = 0; i < r->total_remap_tris; ++i) fuzz::check(r->remap_tris[i] >= 0 && r->remap_tris[i] < tris);
    for (int i = 0; i < r->total_changes; ++i) fuzz::check(r->changes[i] >= 0 && r->changes[i] < verts);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int verts = data[0], tris = data[1], flags = data[2];
    // The block's bytes in a buffer of their own size, so that any read past them is caught.
    std::vector<uint8_t> bytes;
    PackedBlock block{};
    if (flags & 1) {
        if (size < 5) return 0;
        bytes.assign(data + 5, data + size);
        block.packedSize = int32_t(bytes.size());
        block.unpackedSize = data[3] | (data[4] << 8);
    } else {
        bytes.assign(data + 3, data + size);
        block.unpackedSize = int32_t(bytes.size());
    }
    block.data = bytes.data();

    GMeshReductions* r = nullptr;
    std::string why;
    const bool ok = geoDecompressReductions(&block, &r, verts, tris, "Veraviri", "veraviri.geo", &why);
    fuzz::check(ok == (r != nullptr || !block.unpackedSize));
    fuzz::check(ok || !why.empty());
    if (!r) return 0;
    checkRecord(r, verts, tris);
    gmeshFreeReductions(r);
    return 0;
}
