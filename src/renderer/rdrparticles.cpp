// Particle draw requests: the payloads of commands 72, 73 and 74.
#include "renderer/rdrparticles.h"

#include <cstring>

#include "app/cmdgamevars.h"
#include "renderer/modeldraw.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtparticles.h"
#include "renderthread/rtqueue.h"

namespace {

bool g_setUp = false;
RdrParticleStats g_stats{};

}  // namespace

// Opens the bracket that rdrCleanUpAfterRenderingParticleSystems closes and restarts the
// statistics, which therefore cover the draws since the latest opening. The command holds the
// texture coordinates as a pointer, so the array must remain valid until the render thread is done
// with it.
void rdrPrepareToRenderParticleSystems(const float* texCoords) {
    g_stats = RdrParticleStats{};
    const RtParticlesBeginCmd cmd{texCoords};
    rdrQueue(RDRCMD_PARTICLES_BEGIN, &cmd, sizeof cmd);
    g_setUp = true;
}

void rdrCleanUpAfterRenderingParticleSystems() {
    rdrQueueCmd(RDRCMD_PARTICLES_END);
    g_setUp = false;
}

bool rdrParticlesSetUp() { return g_setUp; }

int modelDrawParticleSys(const RdrParticleDraw& d) {
    // A negative count becomes 0. Such a draw is still queued and counted as a system, with no
    // particle data.
    const int n = d.count > 0 ? d.count : 0;
    RtParticleSystemCmd cmd{};
    // Without a facing matrix the field stays zero, and the missing flag tells the render thread
    // not to use it.
    if (d.facing) {
        std::memcpy(cmd.matrix, d.facing, sizeof cmd.matrix);
        cmd.flags |= kRtParticleMatrix;
    }
    cmd.fade = d.fade;
    cmd.count = n;
    cmd.flags |= uint32_t(d.blendMode) & kRtParticleBlendMask;
    if (g_gameVars.whiteParticles) cmd.flags |= kRtParticleWhite;
    cmd.indices = d.indices;
    cmd.texture1 = d.textures[0] ? texBindGLName(d.textures[0]) : 0;
    cmd.texture2 = d.textures[1] ? texBindGLName(d.textures[1]) : 0;
    std::memcpy(cmd.offset1, d.offsets[0], sizeof cmd.offset1);
    std::memcpy(cmd.scale1, d.scales[0], sizeof cmd.scale1);
    std::memcpy(cmd.offset2, d.offsets[1], sizeof cmd.offset2);
    std::memcpy(cmd.scale2, d.scales[1], sizeof cmd.scale2);
    auto* out = static_cast<unsigned char*>(rdrQueueAlloc(RDRCMD_DRAW_PARTICLE_SYSTEM, rtParticleCmdSize(n)));
    // The count is returned even when nothing could be queued; the statistics then stay unchanged.
    if (!out) return n;
    std::memcpy(out, &cmd, sizeof cmd);
    // Four corners of three floats make 48 bytes a particle, followed by 16 bytes of colour each:
    // 10 particles put the colours 480 bytes after the positions begin.
    const std::size_t positions = std::size_t(n) * 4 * 3 * sizeof(float);
    if (n && d.positions) std::memcpy(out + sizeof cmd, d.positions, positions);
    if (n && d.colors) std::memcpy(out + sizeof cmd + positions, d.colors, std::size_t(n) * 16);
    rdrQueueSend();
    ++g_stats.systems;
    g_stats.particles += n;
    ++g_stats.commands;
    return n;
}
