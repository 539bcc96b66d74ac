// The render thread's half of the model vertex-buffer cache: buffers made from the blocks the
// main thread assembles, records freed with their buffers, colour buffers of world geometry.
#include "renderthread/rtstate.h"
#include "renderthread/rtvbo.h"
#include "renderthread/wcw.h"

#include "core/mempool.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Guards only the pool: the main thread allocates, the render thread frees.
std::mutex& cacheLock() {
    // Built on first use, so it exists even if a record is asked for during static initialisation.
    static std::mutex lock;
    return lock;
}
MemoryPool* g_pool = nullptr;
// Records handed out and not yet freed; it changes under the same lock as the pool, so the two
// agree.
int g_live = 0;

// The caller must hold cacheLock(): the first call creates the pool, and two threads doing that at
// once would make two.
MemoryPool* vboPool() {
    if (!g_pool) {
        g_pool = createMemoryPool("VBO", __FILE__, __LINE__);
        initMemoryPool(g_pool, sizeof(VBO), 2048);
    }
    return g_pool;
}

}  // namespace

VBO* vboAlloc() {
    std::lock_guard<std::mutex> hold(cacheLock());
    ++g_live;
    return static_cast<VBO*>(mpAlloc(vboPool()));
}

void vboPoolFree(VBO* record) {
    // Null leaves before the count drops, so freeing nothing does not unbalance vboLiveCount().
    if (!record) return;
    std::lock_guard<std::mutex> hold(cacheLock());
    --g_live;
    mpFree(vboPool(), record);
}

int vboLiveCount() {
    std::lock_guard<std::mutex> hold(cacheLock());
    return g_live;
}

// Each array is its own heap block, so the struct that holds the pointers has to go last.
void stencilShadowFreeData(StencilShadowData* data) {
    if (!data) return;
    free(data->weldedPositions);
    free(data->weldedNormals);
    free(data->cornerWeld);
    free(data->faceNormals);
    free(data->edgeFlags);
    free(data);
}

// The payload is the record pointer, the groups at vboPayloadGroupsOffset(), 12 index bytes a
// triangle, then the vertex block. With 2 groups and 10 triangles the indices start 8 bytes after
// the groups and the vertices 128 bytes after them.
void rtCreateModelVboCmd(void* payload) {
    auto* bytes = static_cast<uint8_t*>(payload);
    VBO* r = nullptr;
    std::memcpy(&r, bytes, sizeof r);
    const std::size_t groupBytes = 4u * std::size_t(r->texGroupCount);
    const uint8_t* groups = bytes + vboPayloadGroupsOffset();
    // The payload lives in the ring: the record keeps its own copy of the groups.
    r->texGroups = static_cast<VboTexGroup*>(malloc(groupBytes ? groupBytes : 1));
    if (groupBytes) std::memcpy(r->texGroups, groups, groupBytes);
    const uint8_t* tris = groups + groupBytes;
    const std::size_t triBytes = 12u * std::size_t(r->triCount);
    const PlatGlApi& gl = platGl();
    gl.GenBuffersARB(1, &r->indexBuffer);
    WCW_BindBuffer(r->indexBuffer, GL_ELEMENT_ARRAY_BUFFER_ARB);
    // Without triangles the buffer name still exists but gets no storage.
    if (r->triCount) WCW_BufferData(GLsizeiptr(triBytes), GL_ELEMENT_ARRAY_BUFFER_ARB, tris, kVboModelTag);
    gl.GenBuffersARB(1, &r->vertexBuffer);
    WCW_BindBuffer(r->vertexBuffer, GL_ARRAY_BUFFER_ARB);
    WCW_BufferData(GLsizeiptr(r->vertexBlockSize), GL_ARRAY_BUFFER_ARB, tris + triBytes, kVboModelTag);
    // Left bound, these buffers would turn the client addresses of later draws into buffer
    // offsets.
    WCW_BindBuffer(0, GL_ELEMENT_ARRAY_BUFFER_ARB);
    WCW_BindBuffer(0, GL_ARRAY_BUFFER_ARB);
}

// Vertices and indices are judged separately: a client array means that half was never a buffer
// and goes back to the heap, otherwise its buffer is deleted.
void rtFreeModelVboCmd(void* payload) {
    VBO* r = nullptr;
    std::memcpy(&r, payload, sizeof r);
    if (!r) return;
    if (r->positions) free(r->positions);
    else WCW_DeleteBuffer(GL_ARRAY_BUFFER_ARB, &r->vertexBuffer, kVboModelTag);
    if (r->triIndices) free(r->triIndices);
    else WCW_DeleteBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, &r->indexBuffer, kVboModelTag);
    free(r->texGroups);
    stencilShadowFreeData(r->stencilShadowData);
    // Last, because everything above reads its pointers from the record.
    vboPoolFree(r);
}

void rtUnbindModelBuffersCmd(void*) {
    WCW_BindBuffer(0, GL_ELEMENT_ARRAY_BUFFER_ARB);
    WCW_BindBuffer(0, GL_ARRAY_BUFFER_ARB);
}

void rtCreateVertexColorVboCmd(void* payload) {
    VboColorPayload head{};
    std::memcpy(&head, payload, sizeof head);
    const uint8_t* colors = static_cast<const uint8_t*>(payload) + sizeof head;
    const std::size_t n = head.count > 0 ? std::size_t(head.count) : 0;
    WCW_BindBuffer(head.name, GL_ARRAY_BUFFER_ARB);
    // The float layout drops alpha and takes 12 bytes a vertex instead of 4; a byte of 51 becomes
    // 0.2 and 255 becomes 1.0.
    if (rtState().floatVertexColors) {
        // On the heap: a large world mesh would overflow the render thread's stack.
        std::vector<float> rgb(3 * n);
        for (std::size_t i = 0; i < n; ++i)
            for (int c = 0; c < 3; ++c) rgb[3 * i + std::size_t(c)] = float(colors[4 * i + std::size_t(c)]) / 255.0f;
        WCW_BufferData(GLsizeiptr(12 * n), GL_ARRAY_BUFFER_ARB, rgb.data(), kVboColorTag);
    } else {
        WCW_BufferData(GLsizeiptr(4 * n), GL_ARRAY_BUFFER_ARB, colors, kVboColorTag);
    }
    WCW_BindBuffer(0, GL_ELEMENT_ARRAY_BUFFER_ARB);
    WCW_BindBuffer(0, GL_ARRAY_BUFFER_ARB);
}
