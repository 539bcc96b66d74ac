// Fuzzes the geometry file reader through unpacking (geometry files arrive from archives and
// data folders): a damaged file is refused with an error, and every array of an accepted file
// decodes without reaching outside its block or the data area.
#include "anim/geo.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "file/file.h"
#include "fuzzutil.h"
#include "system/error.h"

namespace {

constexpr int64_t kMaxValues = 1 << 20;   // decoded values per array

void unpackBlock(const Model* m, const PackedBlock& block, int components, int64_t count, GeoUnpackKind kind) {
    if (!block.unpackedSize || count <= 0 || count * components > kMaxValues) return;
    std::vector<uint32_t> out(static_cast<size_t>(count * components) + 1);
    geoUnpack(m->name, &block, out.data(), components, static_cast<int>(count), kind, m->fileName);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    static const std::string file = (std::filesystem::temp_directory_path() / "vtr_fuzz_geo_read.geo").string();
    static const std::string path = "/" + file;   // the file layer's form of an absolute disk path
    static bool setUp = [] {
        errorSetCallback(fuzz::quiet);
        fuzz::quietConsole();
        return true;
    }();
    (void)setUp;
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    FileWrapper* wrapper = fileOpen(path.c_str(), "rb");
    if (!wrapper) return 0;
    auto* gld = static_cast<GeoLoadData*>(std::calloc(1, sizeof(GeoLoadData)));
    std::strcpy(gld->name, path.c_str());
    if (!geoLoadData(wrapper, gld, 0)) {
        x_fclose(wrapper);
        geoFreeLoadData(gld);
        return 0;
    }
    gld->file = wrapper;
    bool loaded = geoLoadModelData(gld);
    for (int i = 0; i < gld->header.modelCount; ++i) {
        const Model* m = gld->header.models[i];
        fuzz::check(m->name && m->texCount >= 0 && m->vertexCount >= 0);
        fuzz::check(geoFindModel(gld, m->name) != nullptr);
        for (int t = 0; t < m->texCount; ++t) fuzz::check(m->texIdx[t].id < gld->texNameCount);
        if (!loaded) continue;
        unpackBlock(m, m->tris, 3, m->triangleCount, kGeoUnpackInt32);
        unpackBlock(m, m->tris, 3, m->triangleCount, kGeoUnpackInt16);
        unpackBlock(m, m->verts, 3, m->vertexCount, kGeoUnpackFloat);
        unpackBlock(m, m->norms, 3, m->vertexCount, kGeoUnpackFloat);
        unpackBlock(m, m->sts, 2, m->vertexCount, kGeoUnpackFloat);
        unpackBlock(m, m->sts2, 2, m->vertexCount, kGeoUnpackFloat);
        unpackBlock(m, m->reflectionQuads, 3, int64_t(m->reflectionQuadCount) * 4, kGeoUnpackFloat);
    }
    geoFreeLoadData(gld);
    return 0;
}
