// Geometry decoding (inflate plus delta decoding of a model's packed arrays) beside raw zlib
// inflate of the same blocks and meshoptimizer's vertex and index decoders over the same mesh.
// Every figure counts the decoded mesh: 32 bytes a vertex (position, normal, texture
// coordinates) and 12 a triangle.
#include "anim/model.h"

#include <benchmark/benchmark.h>
#include <meshoptimizer.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "support/world/geowriter.h"

namespace {

constexpr int kGrid = 160;   // 25,600 vertices, 50,562 triangles
constexpr int kScaleExp = 10;

// Eight floats with no padding, 32 bytes. The meshoptimizer calls take this interleaved layout
// whole, while the file form splits it into one array per attribute.
struct Vertex {
    float pos[3], norm[3], st[2];
};

// Rounds to the nearest multiple of 1/1024, where 1024 is 2 to the power kScaleExp. For example
// 0.3 becomes 307 / 1024 = 0.2998046875. The mesh's values are small enough for a float to hold
// such multiples exactly, so both encoders start from the same stepped values.
float quantize(double v) { return static_cast<float>(std::nearbyint(v * 1024.0) / 1024.0); }

// Keeps one mesh in three forms: plain, as packed arrays and as meshoptimizer streams. In each
// Array, coded is the delta stream and packed is that stream after compression; count is in
// elements (vertices or triangles), each of the given number of components.
struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    // Our file form: one zlib block per array, as the writer stores them.
    struct Array {
        std::string coded, packed;
        int components, count;
        GeoUnpackKind kind;
    };
    std::vector<Array> arrays;
    std::string meshoptVertices, meshoptIndices;
    // The common yardstick for throughput: 25,600 * 32 + 151,686 * 4 = 1,425,944 bytes.
    size_t decodedBytes() const { return vertices.size() * sizeof(Vertex) + indices.size() * 4; }
};

const Mesh& mesh() {
    // Built once on first use and constant afterwards, so the benchmarks can hold pointers into
    // its strings. They fetch it before their timed loops, which keeps the encoding out of the
    // figures.
    static const Mesh m = [] {
        Mesh m;
        // Vertices go in row by row, so the one at (x, y) has index y * kGrid + x. The triangle
        // loop below relies on this order.
        for (int y = 0; y < kGrid; ++y) {
            for (int x = 0; x < kGrid; ++x) {
                double h = std::sin(x * 0.1) * std::cos(y * 0.13) * 8.0;
                Vertex v{{quantize(x * 0.5), quantize(h), quantize(y * 0.5)},
                         {quantize(-std::cos(x * 0.1) * 0.3), quantize(0.9), quantize(std::sin(y * 0.13) * 0.3)},
                         {quantize(x / double(kGrid)), quantize(y / double(kGrid))}};
                m.vertices.push_back(v);
            }
        }
        // Stops one short of the last row and column, as each cell needs a neighbour on both
        // sides. The first cell has a = 0, b = 1, c = 160 and d = 161, giving triangles (0, 160,
        // 1) and (1, 160, 161).
        for (int y = 0; y + 1 < kGrid; ++y) {
            for (int x = 0; x + 1 < kGrid; ++x) {
                uint32_t a = y * kGrid + x, b = a + 1, c = a + kGrid, d = c + 1;
                m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
            }
        }
        // Splits the interleaved vertices into one run per attribute, the shape in which the delta
        // encoder takes them.
        std::vector<float> pos, norm, st;
        for (const Vertex& v : m.vertices) {
            pos.insert(pos.end(), v.pos, v.pos + 3);
            norm.insert(norm.end(), v.norm, v.norm + 3);
            st.insert(st.end(), v.st, v.st + 2);
        }
        std::vector<int32_t> tris(m.indices.begin(), m.indices.end());
        const int n = static_cast<int>(m.vertices.size());
        // The count is in triangles, 151,686 / 3 = 50,562, with the three corners as components.
        // packed starts empty and is filled once all four arrays are in.
        m.arrays.push_back({vtrtest::geoEncodeIntDeltas(tris, 3), "", 3, int(tris.size() / 3), kGeoUnpackInt32});
        m.arrays.push_back({vtrtest::geoEncodeFloatDeltas(pos, 3, kScaleExp), "", 3, n, kGeoUnpackFloat});
        m.arrays.push_back({vtrtest::geoEncodeFloatDeltas(norm, 3, kScaleExp), "", 3, n, kGeoUnpackFloat});
        m.arrays.push_back({vtrtest::geoEncodeFloatDeltas(st, 2, kScaleExp), "", 2, n, kGeoUnpackFloat});
        // coded is kept beside packed: BM_GeoUnpackStored decodes it directly, and its length is
        // the inflated size the other benchmarks need.
        for (Mesh::Array& a : m.arrays) a.packed = vtrtest::geoCompress(a.coded);

        std::string vb(meshopt_encodeVertexBufferBound(m.vertices.size(), sizeof(Vertex)), '\0');
        // The buffer starts at the library's worst-case bound and is then cut to the bytes
        // written. The decoder is given this length, so it must be the true one.
        vb.resize(meshopt_encodeVertexBuffer(reinterpret_cast<unsigned char*>(vb.data()), vb.size(), m.vertices.data(),
                                             m.vertices.size(), sizeof(Vertex)));
        std::string ib(meshopt_encodeIndexBufferBound(m.indices.size(), m.vertices.size()), '\0');
        ib.resize(meshopt_encodeIndexBuffer(reinterpret_cast<unsigned char*>(ib.data()), ib.size(), m.indices.data(),
                                            m.indices.size()));
        m.meshoptVertices = vb;
        m.meshoptIndices = ib;
        return m;
    }();
    return m;
}

void BM_GeoUnpack(benchmark::State& state) {
    const Mesh& m = mesh();
    std::vector<std::vector<uint32_t>> out;
    std::vector<PackedBlock> blocks;
    for (const Mesh::Array& a : m.arrays) {
        // One 32-bit word per component serves both the integer and the float kinds; positions
        // take 25,600 * 3 = 76,800 words.
        out.emplace_back(size_t(a.count) * a.components);
        // Gives the packed size first, then the inflated size. The pointer refers to bytes owned
        // by the static mesh, which outlives the block.
        blocks.push_back({int32_t(a.packed.size()), int32_t(a.coded.size()), 0,
                          reinterpret_cast<const uint8_t*>(a.packed.data())});
    }
    for (auto _ : state) {
        // One iteration decodes all four arrays, a whole mesh, which is what the byte count below
        // assumes.
        for (size_t i = 0; i < blocks.size(); ++i) {
            const Mesh::Array& a = m.arrays[i];
            geoUnpack("bench", &blocks[i], out[i].data(), a.components, a.count, a.kind, "bench.geo");
        }
        // Makes the compiler treat the decoded output as read, so the writes cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(m.decodedBytes()));
    size_t packed = 0;
    for (const Mesh::Array& a : m.arrays) packed += a.packed.size();
    state.counters["packed_bytes"] = double(packed);
}
BENCHMARK(BM_GeoUnpack)->Unit(benchmark::kMicrosecond);

// The delta decoding alone, from already inflated blocks.
void BM_GeoUnpackStored(benchmark::State& state) {
    const Mesh& m = mesh();
    std::vector<std::vector<uint32_t>> out;
    for (const Mesh::Array& a : m.arrays) out.emplace_back(size_t(a.count) * a.components);
    for (auto _ : state) {
        for (size_t i = 0; i < m.arrays.size(); ++i) {
            const Mesh::Array& a = m.arrays[i];
            geoUnpackDeltas(out[i].data(), a.count, reinterpret_cast<const uint8_t*>(a.coded.data()), a.coded.size(),
                            a.components, a.kind);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(m.decodedBytes()));
}
BENCHMARK(BM_GeoUnpackStored)->Unit(benchmark::kMicrosecond);

void BM_ZlibInflateSameBlocks(benchmark::State& state) {
    const Mesh& m = mesh();
    std::vector<std::string> out;
    for (const Mesh::Array& a : m.arrays) out.emplace_back(a.coded.size(), '\0');
    for (auto _ : state) {
        for (size_t i = 0; i < m.arrays.size(); ++i) {
            // uncompress takes the room available through size and overwrites it with the length
            // produced, so it is set afresh for each call.
            uLongf size = static_cast<uLongf>(out[i].size());
            uncompress(reinterpret_cast<Bytef*>(out[i].data()), &size,
                       reinterpret_cast<const Bytef*>(m.arrays[i].packed.data()), uLong(m.arrays[i].packed.size()));
        }
        benchmark::ClobberMemory();
    }
    // Counts the decoded mesh rather than the inflated bytes, so that the rates of all the
    // benchmarks here compare directly as meshes per second.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(m.decodedBytes()));
}
BENCHMARK(BM_ZlibInflateSameBlocks)->Unit(benchmark::kMicrosecond);

// The same blocks and output sizes as the plain zlib run, through geoUncompress, so the gap
// between the two is the cost of going through that call.
void BM_GeoUncompressSameBlocks(benchmark::State& state) {
    const Mesh& m = mesh();
    std::vector<std::string> out;
    for (const Mesh::Array& a : m.arrays) out.emplace_back(a.coded.size(), '\0');
    for (auto _ : state) {
        for (size_t i = 0; i < m.arrays.size(); ++i) {
            geoUncompress("bench.geo", "bench", out[i].data(), out[i].size(), m.arrays[i].packed.data(),
                          m.arrays[i].packed.size());
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(m.decodedBytes()));
}
BENCHMARK(BM_GeoUncompressSameBlocks)->Unit(benchmark::kMicrosecond);

void BM_MeshoptDecode(benchmark::State& state) {
    const Mesh& m = mesh();
    std::vector<Vertex> vertices(m.vertices.size());
    std::vector<uint32_t> indices(m.indices.size());
    for (auto _ : state) {
        // Rebuilds whole interleaved vertices, so the result is laid out differently from the
        // separate arrays of geoUnpack though the byte total is the same.
        meshopt_decodeVertexBuffer(vertices.data(), vertices.size(), sizeof(Vertex),
                                   reinterpret_cast<const unsigned char*>(m.meshoptVertices.data()),
                                   m.meshoptVertices.size());
        meshopt_decodeIndexBuffer(indices.data(), indices.size(), 4,
                                  reinterpret_cast<const unsigned char*>(m.meshoptIndices.data()),
                                  m.meshoptIndices.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(m.decodedBytes()));
    // Vertex and index streams together, to set against the sum of the four packed arrays in
    // BM_GeoUnpack.
    state.counters["packed_bytes"] = double(m.meshoptVertices.size() + m.meshoptIndices.size());
}
BENCHMARK(BM_MeshoptDecode)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
