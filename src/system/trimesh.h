// Editable triangle meshes: welding through the polygon grid, degenerate removal, plane
// splits, grouping by texture and the replay of recorded reductions (levels of detail).
#pragma once

#include <cstdint>

#include "system/mathutil.h"
#include "system/polygrid.h"

enum : uint32_t {
    GMESH_USE_POSITIONS = 1 << 0,  // Vec3
    GMESH_USE_NORMALS = 1 << 1,    // Vec3
    GMESH_USE_TEX1S = 1 << 2,      // Vec2
    GMESH_USE_TEX2S = 1 << 3,      // Vec2
    GMESH_USE_ATTRS = 1 << 4,      // one Vec4 and one 32-bit value, carried but never compared
    GMESH_NO_MATCHING = 1 << 5,    // no two vertices are ever the same
};

// Three vertex indices and a texture index; all four -1 marks a deleted triangle, and any
// negative vertex index makes it invalid.
struct GTriIdx {
    int idx[3];
    int tex_id;
};

// Caller memory, zeroed before first use.
struct GenericMesh {
    uint32_t usagebits;
    int vert_count;
    int vert_max;
    Vec3* positions;
    Vec3* normals;
    Vec2* tex1s;
    Vec2* tex2s;
    Vec4* attrs4;
    uint32_t* attrs32;
    int tri_count;
    int tri_max;
    GTriIdx* tris;
    PolyGrid grid;
};

// A recorded sequence of vertex merges, built by the geometry loader from a model's file.
// Every list is read in order; the totals bound the reads, so a short record is safe.
struct GMeshReductions {
    int num_reductions;
    int* num_tris_left;   // per step: triangles after it
    float* error_values;  // per step: error reached after it
    int* remaps_counts;   // per step: merges
    int* changes_counts;  // per step: vertex changes
    int total_remaps;
    int* remaps;  // 3 per merge: from vertex, to vertex, triangle count
    int total_remap_tris;
    int* remap_tris;  // the merges' triangles, consumed in order
    int total_changes;
    int* changes;     // changed vertex indices
    Vec3* positions;  // new position per change
    Vec2* tex1s;      // new first texture coordinate per change
};

typedef int (*GMeshTexCompare)(const void* a, const void* b);  // on two int texture indices

void gmeshSetUsage(GenericMesh* mesh, uint32_t flags);
void gmeshSetVertCount(GenericMesh* mesh, int n);
void gmeshSetTriCount(GenericMesh* mesh, int n);
// Any attribute may be null. With matching allowed an existing equal vertex is returned: those
// of the grid's cell first, then vertices from searchStart (from 0 without a grid) onward.
int gmeshAddVert(const PolyGrid* grid, GenericMesh* mesh, const Vec3 pos, const Vec3 norm,
                 const Vec2 tex1, const Vec2 tex2, const Vec4 attr4, const uint32_t* attr32,
                 bool allowMatch, int searchStart);
int gmeshAddVertOwnGrid(GenericMesh* mesh, const Vec3 pos, const Vec3 norm, const Vec2 tex1,
                        const Vec2 tex2, const Vec4 attr4, const uint32_t* attr32, bool allowMatch);
// Whether vertex v is one the matching above would return for these attributes.
bool gmeshVertMatches(const GenericMesh* mesh, int v, const Vec3 pos, const Vec3 norm, const Vec2 tex1,
                      const Vec2 tex2);
int gmeshAddInterpVert(GenericMesh* mesh, int a, int b, float t);  // t*a + (1-t)*b; -1 if invalid
int gmeshAddTri(GenericMesh* mesh, int a, int b, int c, int texId, bool checkDuplicates);
void gmeshRemoveTri(GenericMesh* mesh, int index);
void gmeshDeleteTri(GenericMesh* mesh, int index);
void gmeshReplaceVert(GenericMesh* mesh, int oldIndex, int newIndex);
void gmeshTriReplaceVert(GenericMesh* mesh, int tri, int oldIndex, int newIndex);
void gmeshFreeData(GenericMesh* mesh);
void gmeshCopy(GenericMesh* dst, const GenericMesh* src);
void gmeshMerge(const GenericMesh* src, GenericMesh* dst, bool checkDuplicates);
void gmeshWeld(GenericMesh* mesh, bool checkDuplicates);
bool gmeshSetReportDegenerate(bool on);  // returns the previous setting (initially on)
int gmeshRemoveDegenerateTris(GenericMesh* mesh);
int gmeshSplitTriByPlane(GenericMesh* mesh, const Vec4 plane, int tri);
void gmeshSortTrisByTex(GenericMesh* mesh, GMeshTexCompare compare);
// mode 0: down to (1 - fraction) of the triangles; 1: while the error stays within fraction;
// any other: every step. Returns the error of the last step applied (-1 when none).
float gmeshReduce(GenericMesh* out, const GenericMesh* src, const GMeshReductions* reductions,
                  float fraction, int mode, float shrink);
void gmeshFreeReductions(GMeshReductions* reductions);  // frees with free(); null is ignored
