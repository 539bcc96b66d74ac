// The renderer's throughput test (render command 48): for two seconds the same two models are
// drawn again and again with one mix of state changes between draws, the buffers swapped after
// every frame; frames, seconds and triangles go back to the test record of render command 49.
#pragma once

#include "renderthread/rtmodel.h"

#include <cstddef>
#include <cstdint>

// The record render command 49 points at (main-thread memory).
struct RtPerfTestRecord {
    int32_t type;           // 0..31: bit 0 model switch, bit 1 blend, bit 2 program, bits 3-4 textures
    int32_t drawsPerFrame;
    int32_t frames;         // written by the test
    float seconds;
    int32_t triangles;
};

inline constexpr int kRtPerfRecords = 8;
inline constexpr int kRtPerfTexEntries = 4;
// One draw record of render command 41 with up to four texture entries.
inline constexpr std::size_t kRtPerfRecordBytes =
    (sizeof(RtDrawRecord) + sizeof(RtTexEntry) * kRtPerfTexEntries + 7) & ~std::size_t(7);

struct RtPerfTestCmd {
    int32_t count;  // valid records
    int32_t unused;
    alignas(8) unsigned char records[kRtPerfRecords][kRtPerfRecordBytes];
};
inline RtDrawRecord* rtPerfRecord(RtPerfTestCmd* c, int i) {
    return reinterpret_cast<RtDrawRecord*>(c->records[i]);
}

inline constexpr double kRtPerfSeconds = 2.0;

void rtPerfTestCmd(void* payload);
// The draws of one frame: D rounded up to a multiple of 8 (none below 1).
int rtPerfDrawsPerFrame(int d);
// The test's second texture (the main thread's second built-in texture; 0 binds nothing).
void rtPerfSetSecondTexture(uint32_t name);
void rtPerfSetupModelArrays(const VBO* v);
void rtPerfTexCoordArray(const void* pointer, int unit);
void rtPerfBindModelBuffers(const VBO* v);
void mat3x4To4x4(float out[16], const float in[12]);
float vec3Normalize(float v[3]);
// Forgets the arrays the test set (tests).
void rtPerfReset();
