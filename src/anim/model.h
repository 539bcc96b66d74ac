// Model records of geometry files: the per-version record reader, the packed arrays (zlib blocks
// of delta-coded values) and their decoding, and the read of a file's data area.
#pragma once

#include <cstddef>
#include <cstdint>

#include "system/mathutil.h"

struct CTri;
struct GMeshReductions;
struct GeoLoadData;
struct LODInfo;
struct ModelCell;
struct ModelPortals;
struct TrickNode;
struct VBO;
struct ModelRender;

// One packed array as the model record gives it (12 bytes in the file).
struct PackedBlock {
    int32_t packedSize;     // 0: the coded bytes are stored plain
    int32_t unpackedSize;   // coded bytes; 0: the array is absent
    int32_t offset;         // from the start of the data area
    const uint8_t* data;    // the block's bytes once the data area is read, else none
};
inline constexpr int kPackedBlockBytes = 12;

// What a packed array decodes to.
enum GeoUnpackKind : int { kGeoUnpackFloat = 0, kGeoUnpackInt32 = 1, kGeoUnpackInt16 = 2 };

// One run of the texture-index block: the next count triangles use texture id.
struct LodModel;

struct TexId {
    uint16_t id;
    uint16_t count;
};

inline constexpr int kModelGridWords = 8;
inline constexpr int kModelGridSizeWord = 4;   // the octree's size; 0 means no octree
inline constexpr int kModelRecordSizeOld = 216;   // versions 0 and 2
// The bone-weight record's run-time words, cleared when the data area is read.
inline constexpr int kBoneInfoRuntimeOffset0 = 64;
inline constexpr int kBoneInfoRuntimeOffset1 = 68;
inline constexpr int kBoneInfoMinBytes = 72;

// Load-state byte of a model and a file.
inline constexpr uint8_t kGeoStateHeader = 1;
inline constexpr uint8_t kGeoStateRequested = 2;
inline constexpr uint8_t kGeoStateLoaded = 4;

// A model's arrays as decoded by whoever unpacks them (the renderer), else none.
struct ModelUnpacked {
    int32_t* tris;   // 3 vertex indices a triangle
    Vec3* verts;
    Vec3* norms;
    Vec2* sts;
    Vec2* sts2;
    float* reflectionQuads;  // 4 corners x 3 floats a quad, model space (the world walk's)
};

// A model flag: the model is drawn with colours lit per vertex by the lights around it (the
// effect nodes fill a buffer for it).
inline constexpr uint32_t kModelVertexLit = 0x200000;

struct Model {
    uint32_t flags;
    float radius;
    int32_t boneId;
    int32_t vertexCount;
    int32_t triangleCount;
    int32_t texCount;
    int32_t reflectionQuadCount;
    uint8_t loadState;

    int32_t boneInfoOffset;     // in the data area; 0 none
    int32_t altPivotOffset;
    const uint8_t* boneInfo;    // once the data area is read
    const uint8_t* altPivotInfo;

    TrickNode* trick;           // owned copy of the model's object trick, or none
    GeoLoadData* owner;
    const TexId* texIdx;        // texCount runs
    LODInfo* lodInfo;           // the model's bands (not owned), or none

    uint32_t grid[kModelGridWords];   // collision grid header as stored
    uint32_t gridSizeSpare;           // copy of grid[kModelGridSizeWord] taken at load

    const char* name;
    int nameLength;
    int baseNameLength;         // up to the first "__"
    const char* fileName;       // the owning file's name

    Vec3 scale;
    Vec3 min;
    Vec3 max;
    float lodDistances[3];      // -1 when the file has none

    PackedBlock tris;           // triangleCount x 3 delta-coded integers
    PackedBlock verts;          // vertexCount x 3 delta-coded floats
    PackedBlock norms;
    PackedBlock sts;            // vertexCount x 2
    PackedBlock sts2;           // version 3 on
    PackedBlock weights;        // vertexCount bytes
    PackedBlock matidxs;        // vertexCount x 2 bytes
    PackedBlock gridBlock;      // the collision cell tree, always compressed
    PackedBlock reductions;     // version 7 on
    PackedBlock reflectionQuads;   // version 8: reflectionQuadCount x 4 corners x 3 floats

    ModelUnpacked unpack;
    // The renderer's: the vertex-buffer record and the texture set-up (binds, group blends),
    // both made and freed through the renderer's hooks.
    VBO* vbo;
    ModelRender* render;
    Model* lodParent;           // a reduced copy's source; such a copy owns its texIdx run

    // Collision data, built on first need (anim/modelcoll.h).
    CTri* ctris;                // triangleCount triangles
    uint32_t ctriAllFlags;      // flags every triangle has
    uint32_t ctriAnyFlags;      // flags some triangle has
    uint32_t* ctriStamps;       // one zero-filled word a triangle, for the queries
    ModelPortals* portals;      // with a "PORTAL" texture, else none
    ModelCell* cellTree;        // the collision grid's root cell
    void* collisionBuffer;      // owns the above
    uint8_t collisionRefused;   // the collision data is damaged and is not built
    // The triangles the world queries last made their triangle boxes for (none: not made).
    const CTri* ctriBoxOf;

    // Reduced copies (anim/modellod.h), made on request, and the reduction range their data
    // allows: smallest and largest error x 100, smallest and largest kept triangles x 100.
    LodModel** lods;            // EArray, owned
    float reductionRange[4];
    int8_t reductionRangeKnown; // 0 not yet, 1 known, -1 no reduction data
    // The reduction block decoded on first need (anim/modelreduce.h), owned; a damaged block
    // is reported once and refused for good.
    GMeshReductions* reductionData;
    uint8_t reductionsRefused;
};

// The model record of a version, its fields copied into the model: name and texture runs
// resolved against the header's blocks. Answers the record's length; the caller has checked
// that the record and what it names lie inside the header (geoLoadData does).
int initModel(int version, const uint8_t* record, Model* model, const char* modelNames,
              const TexId* texIdx);
// The smallest record a version may give, its tail included.
int modelRecordMinSize(int version);
// Calls fn on each of the model's packed blocks.
template <class Fn>
void modelForEachBlock(Model* model, Fn fn) {
    PackedBlock* blocks[] = {&model->tris,    &model->verts,    &model->norms,
                             &model->sts,     &model->sts2,     &model->weights,
                             &model->matidxs, &model->gridBlock, &model->reductions,
                             &model->reflectionQuads};
    for (PackedBlock* b : blocks) fn(b);
}

// Inflates one zlib stream into exactly destSize bytes through the calling thread's stream;
// false when the stream is damaged or ends short.
bool geoUncompress(const char* fileName, const char* modelName, void* dest, size_t destSize,
                   const void* source, size_t sourceSize);
// Decodes count x components values of a block into dest (4 bytes a value, 2 for kind 2):
// inflated first when packed. Nothing for an absent block (true). False, with dest zero-filled,
// when the block's bytes are not there, do not inflate, or end before every value is decoded.
bool geoUnpack(const char* modelName, const PackedBlock* block, void* dest, int components,
               int count, GeoUnpackKind kind, const char* fileName);
// The delta decoder: answers the coded bytes consumed, or -1 when the codes, the scale byte or
// the payload would run past codedSize (the rest of dest is then zero).
int geoUnpackDeltas(void* dest, int count, const uint8_t* coded, size_t codedSize, int components,
                    GeoUnpackKind kind);
// The coded bytes a block of count x components values needs at least: the 2-bit codes and the
// scale byte.
size_t geoDeltaMinBytes(int count, int components);

// How a data-area read ended.
enum GeoDataRead : int { kGeoDataReadOk = 0, kGeoDataCannotOpen = 1, kGeoDataShort = 2 };
// Reads the file's data area (through the file kept since the header read, else by name) and
// points every present block and the bone and pivot records into it. Reports nothing, so that
// the loader thread can run it; a file that is gone or shorter than its header said leaves the
// models without data.
GeoDataRead geoReadModelData(GeoLoadData* gld);
// The report of a failed read: "Could not open GeoLoadData file %s" or "Bad file size.".
void geoReportDataRead(const GeoLoadData* gld, GeoDataRead result);
// Both, on the calling thread: true when the data area is there.
bool geoLoadModelData(GeoLoadData* gld);
