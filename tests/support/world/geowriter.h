// Writes geometry files (".geo") of every version the reader accepts, with stored or zlib
// blocks, and the delta coding of their arrays; what a decoder must give back comes with them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vtrtest {

struct GeoLodBand {
    float allowedError = 0, lodNear = 0, lodFar = 0, lodNearFade = 0, lodFarFade = 0;
    uint32_t lodFlags = 0;
};

struct GeoModelDesc {
    std::string name;
    uint32_t flags = 0;        // stored by versions 0 and 2 only
    float radius = 1;
    uint16_t boneId = 0;
    uint8_t loadState = 0;     // versions 0 and 2
    std::array<float, 3> scale{1, 1, 1}, min{0, 0, 0}, max{0, 0, 0};
    std::array<float, 3> lodDistances{-1, -1, -1};   // versions 7 and 8
    std::array<uint32_t, 8> grid{};
    std::vector<std::array<uint16_t, 2>> texRuns;   // {texture index, triangles}
    std::vector<int32_t> tris;      // 3 a triangle
    std::vector<float> verts;       // 3 a vertex
    std::vector<float> norms;       // 3 a vertex
    std::vector<float> sts;         // 2 a vertex
    std::vector<float> sts2;        // 2 a vertex, versions 3 on
    std::vector<uint8_t> weights;   // plain bytes
    std::vector<uint8_t> matidxs;
    std::vector<uint8_t> gridCells;     // always written compressed
    std::vector<uint8_t> reductions;    // versions 7 and 8
    std::vector<float> reflectionQuads; // version 8: 12 a quad
    std::vector<uint8_t> boneInfo;      // at least 72 bytes when present
    std::vector<uint8_t> altPivot;
    std::vector<GeoLodBand> lodBands;   // versions 2 to 5
    int vertexCount = -1;      // -1: verts.size() / 3
    int floatScaleExp = 10;    // e of the float delta scale 1/2^e
};

struct GeoFileDesc {
    int version = 8;
    bool compress = true;      // zlib blocks, else stored
    std::vector<std::string> texNames;
    std::vector<GeoModelDesc> models;
    std::string headerName = "Veraviri";
    float length = 0;
};

// Where the pieces of a written file lie, for tests that damage them.
struct GeoFileLayout {
    std::string unpackedHeader;   // as compressed into the file
    std::string dataArea;
    size_t dataOffset = 0;        // in the file
    size_t recordsOffset = 0;     // of the first model record in the unpacked header
    size_t geoHeaderOffset = 0;
};

std::string geoWriteFile(const GeoFileDesc& desc, GeoFileLayout* layout = nullptr);
// A file of one model, one triangle, one texture.
std::string geoWriteOneTriangle(const std::string& model, const std::string& texture);
// A file of the version from an unpacked header (compressed here) and a data area: for headers
// that a test has changed.
std::string geoAssemble(int version, const std::string& unpackedHeader, const std::string& dataArea);

// The delta coding of an array; expected (may be null) gets the values a decoder produces.
std::string geoEncodeFloatDeltas(const std::vector<float>& values, int components, int scaleExp,
                                 std::vector<float>* expected = nullptr);
std::string geoEncodeIntDeltas(const std::vector<int32_t>& values, int components);
// One cell of a collision grid's cell tree: its triangle indices and up to eight children
// (indexes into the same list, -1 for none); cells[0] is the root.
struct GeoGridCell {
    std::vector<uint16_t> tris;
    std::array<int, 8> children{-1, -1, -1, -1, -1, -1, -1, -1};
};
// The unpacked bytes of a cell tree (GeoModelDesc::gridCells): the cells, then the child arrays,
// then the index arrays, every offset from the start.
std::vector<uint8_t> geoWriteCellTree(const std::vector<GeoGridCell>& cells);

// One step of a model's mesh reductions: the triangles and error after it, its vertex merges
// {from, to, triangles}, the triangles those merges name (consumed in order), and its changed
// vertices with their new positions (3 each) and first texture coordinates (2 each).
struct GeoReductionStep {
    int32_t trianglesLeft = 0;
    float error = 0;
    std::vector<std::array<int32_t, 3>> merges;
    std::vector<int32_t> mergeTris;
    std::vector<int32_t> changes;
    std::vector<float> positions;
    std::vector<float> sts;
};
// The unpacked bytes of a reduction block (GeoModelDesc::reductions): the step count, a
// {triangles, error, merges, changes} record a step, then the delta-coded merges, merge
// triangles, changed vertices, positions and texture coordinates of every step in turn (an
// empty array takes no bytes). Floats are coded with scale 1/2^scaleExp.
std::vector<uint8_t> geoWriteReductions(const std::vector<GeoReductionStep>& steps, int scaleExp = 10);

// zlib at the default level.
std::string geoCompress(const std::string& bytes);

// Appends little-endian fields.
void putU16(std::string& out, uint16_t v);
void putU32(std::string& out, uint32_t v);
void putF32(std::string& out, float v);
void setU32(std::string& out, size_t at, uint32_t v);

}  // namespace vtrtest
