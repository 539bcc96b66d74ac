// Occlusion queries of the sun glow.
#include "renderthread/rtsunflare.h"

#include "platform/media/glapi.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtmodel.h"
#include "renderthread/rtvbo.h"
#include "renderthread/wcw.h"

namespace {

// The pairs form a ring. Pair i owns queries[2 * i], counted without the depth test, and queries[2
// * i + 1], counted with it. A pending pair has been drawn but not read; next is the pair the
// coming command draws into.
struct SunFlareState {
    bool made = false;
    GLuint queries[2 * kRtSunFlarePairs] = {};
    bool pending[kRtSunFlarePairs] = {};
    int next = 0;
};

SunFlareState& sfs() {
    static SunFlareState s;
    return s;
}

const PlatGlApi& gl() {
    return platGl();
}

// The capability flag alone is not enough: the entry points used on every command must have been
// resolved too. DeleteQueriesARB is left out here, so rtSunFlareReset tests it separately.
bool queriesAvailable() {
    const PlatGlApi& api = gl();
    return (rdr_caps.rdrCapsFlags & kRdrCapsOcclusionQuery) && api.GenQueriesARB && api.BeginQueryARB &&
           api.EndQueryARB && api.GetQueryObjectuivARB;
}

// The fraction of the finished pairs; the pair about to be reused is waited for, others only
// when the driver already has them.
float collect() {
    SunFlareState& s = sfs();
    const PlatGlApi& api = gl();
    GLuint total = 0, visible = 0;
    for (int pair = 0; pair < kRtSunFlarePairs; ++pair) {
        if (!s.pending[pair]) continue;
        // The pair at next is read even if that stalls, because its query names are begun again
        // right after this call and the old counts would be lost.
        if (pair != s.next) {
            GLuint available = 0;
            api.GetQueryObjectuivARB(s.queries[2 * pair], GL_QUERY_RESULT_AVAILABLE_ARB, &available);
            if (!available) continue;
        }
        GLuint a = 0, b = 0;
        api.GetQueryObjectuivARB(s.queries[2 * pair], GL_QUERY_RESULT_ARB, &a);
        api.GetQueryObjectuivARB(s.queries[2 * pair + 1], GL_QUERY_RESULT_ARB, &b);
        total += a;
        visible += b;
        s.pending[pair] = false;
    }
    // Covers both no finished pair and a model that produced no samples, and keeps the division
    // defined. Finished pairs are summed first: 100 of 400 and 300 of 400 give 400 / 800 = 0.5.
    if (total == 0) return 0.0f;
    const float f = float(visible) / float(total);
    return f > 1.0f ? 1.0f : f;
}

void drawModel(const VBO* v) {
    rtBindModelBuffers(v);
    WCW_VertexPointer(v->positions, 3, 0);
    rtDrawTriangles(v, 0, v->triCount);
}

}  // namespace

void rtSunFlareQueryCmd(void* payload) {
    const auto* q = static_cast<const RtSunFlareQuery*>(payload);
    if (!q || !q->result) return;
    if (!queriesAvailable() || !q->model || q->model->triCount <= 0) {
        *q->result = 0.0f;
        return;
    }
    SunFlareState& s = sfs();
    const PlatGlApi& api = gl();
    if (!s.made) {
        api.GenQueriesARB(2 * kRtSunFlarePairs, s.queries);
        s.made = true;
    }
    *q->result = collect();

    const int pair = s.next;
    WCW_LoadModelView34(q->matrix);
    // Depth only: no program, only positions; every fragment of the model counts, none is written.
    rtSetBlendState(16, kRtDrawForce);
    rtSetBlendMode(0, true);
    // The direct GL changes below are undone by PopAttrib; WCW_ResetState then follows because
    // these calls bypassed the WCW layer.
    api.PushAttrib(GL_ALL_ATTRIB_BITS);
    WCW_DisableVertexProgram();
    WCW_DisableFragmentProgram();
    api.Disable(GL_BLEND);
    api.Disable(GL_ALPHA_TEST);
    api.Disable(GL_STENCIL_TEST);
    api.Disable(GL_SCISSOR_TEST);
    api.Disable(GL_CULL_FACE);
    api.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    api.DepthMask(GL_FALSE);
    api.Disable(GL_DEPTH_TEST);
    api.BeginQueryARB(GL_SAMPLES_PASSED_ARB, s.queries[2 * pair]);
    drawModel(q->model);
    api.EndQueryARB(GL_SAMPLES_PASSED_ARB);
    api.Enable(GL_DEPTH_TEST);
    api.BeginQueryARB(GL_SAMPLES_PASSED_ARB, s.queries[2 * pair + 1]);
    drawModel(q->model);
    api.EndQueryARB(GL_SAMPLES_PASSED_ARB);
    api.PopAttrib();
    WCW_ResetState();
    // Marked only after both queries have ended, so collect never asks for a count that was not
    // started.
    s.pending[pair] = true;
    s.next = (pair + 1) % kRtSunFlarePairs;
}

int rtSunFlarePending() {
    int n = 0;
    for (bool p : sfs().pending) n += p ? 1 : 0;
    return n;
}

void rtSunFlareReset() {
    SunFlareState& s = sfs();
    if (s.made && gl().DeleteQueriesARB) gl().DeleteQueriesARB(2 * kRtSunFlarePairs, s.queries);
    // A fresh state also clears made, so the next command generates new names instead of using the
    // old ones.
    s = SunFlareState{};
}
