// One table of 119 entries, indexed by id - 3.
#include "renderthread/rtperf.h"
#include "renderthread/rtdispatch.h"

#include "renderthread/rdrcmd.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtbonedmodel.h"
#include "renderthread/rtcloth.h"
#include "renderthread/rtcommands.h"
#include "renderthread/rtcubeface.h"
#include "renderthread/rtfilter.h"
#include "renderthread/rtmodel.h"
#include "renderthread/rtparticles.h"
#include "renderthread/rtpostprocess.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtreflmenu.h"
#include "renderthread/rtshadersets.h"
#include "renderthread/rtshadow.h"
#include "renderthread/rtshadowdebug.h"
#include "renderthread/rtssao.h"
#include "renderthread/rtstencil.h"
#include "renderthread/rtsunflare.h"
#include "renderthread/rttweak.h"

#include <array>
#include <atomic>

namespace {

// Both end ids are included, hence the + 1: ids 3 to 121 give 121 - 3 + 1 = 119 entries.
constexpr int kTableSize = kRdrCmdLast - kRdrCmdFirst + 1;

// Fills the table by id rather than by position, so the order of the set calls does not matter and
// a new command needs just one more line. If an id is set twice, the later call silently wins.
constexpr std::array<RtCommandHandler, kTableSize> makeTable() {
    // The empty braces make every entry null. An id that gets no set call stays null, which the
    // dispatcher and rtCommandHasCase both read as "no handler".
    std::array<RtCommandHandler, kTableSize> t{};
    // Turns an id into its slot by subtracting the first id; the cloth draw, command 85, lands in
    // slot 82. The lambda has no range check of its own: because kTable is constexpr, an id
    // outside the range breaks the build instead of writing outside the array.
    auto set = [&t](int id, RtCommandHandler h) { t[std::size_t(id - kRdrCmdFirst)] = h; };
    set(RDRCMD_INIT, &rtInit);
    set(RDRCMD_CLEAR, &rtClearCmd);
    set(RDRCMD_SET_PROJECTION, &rtSetProjectionCmd);
    set(RDRCMD_SET_VIEWPORT, &rtSetViewportCmd);
    set(RDRCMD_SWAP_BUFFERS, &rtSwapBuffersCmd);
    set(RDRCMD_SET_DEFAULT_STATE, &rtDefaultGLStateCmd);
    set(RDRCMD_SET_FOG, &rtSetFogCmd);
    set(RDRCMD_SET_CLEAR_COLOR, &rtSetClearColorCmd);
    set(RDRCMD_READ_FRAME_BUFFER, &rtReadFrameBufferCmd);
    set(RDRCMD_GEN_TEX_NAMES, &rtGenTexNames);
    set(RDRCMD_GEN_BUFFER_NAMES, &rtGenBufferNames);
    set(RDRCMD_FREE_BUFFER, &rtFreeBufferCmd);
    set(RDRCMD_FREE_MEMORY, &rtFreeMemory);
    set(RDRCMD_DRAW_IMAGE_QUAD, &rtDrawImageQuadCmd);
    set(RDRCMD_DRAW_QUAD_2D, &rtDrawQuad2DCmd);
    set(RDRCMD_DRAW_LINE_2D, &rtDrawLine2DCmd);
    set(RDRCMD_DRAW_LINE_3D, &rtDrawLine3DCmd);
    set(RDRCMD_DRAW_TRIANGLE_3D, &rtDrawTriangle3DCmd);
    set(RDRCMD_DRAW_MODEL, &rtDrawModelCmd);
    set(RDRCMD_DRAW_MODEL_ALPHA, &rtDrawModelAlphaCmd);
    set(RDRCMD_DRAW_BONED_MODEL, &rtDrawBonedModelCmd);
    set(RDRCMD_CREATE_VERTEX_COLOR_VBO, &rtCreateVertexColorVboCmd);
    set(RDRCMD_CREATE_MODEL_VBO, &rtCreateModelVboCmd);
    set(RDRCMD_FREE_MODEL_VBO, &rtFreeModelVboCmd);
    set(RDRCMD_UNBIND_MODEL_BUFFERS, &rtUnbindModelBuffersCmd);
    set(RDRCMD_RESET_RENDER_STATE, &rtResetRenderStateCmd);
    set(RDRCMD_REFLECTION_DEBUG_MENU, &rtReflectionMenusCmd);
    set(RDRCMD_CUBEMAP_BEGIN_FACE, &rtCubeFaceStartCmd);
    set(RDRCMD_CUBEMAP_END_FACE, &rtCubeFaceFinishCmd);
    set(RDRCMD_CUBEMAP_USE_VIEW_MATRIX, &rtCubemapCameraMatrixCmd);
    set(RDRCMD_CUBEMAP_USE_FIXED_MATRIX, &rtCubemapFixedMatrixCmd);
    set(RDRCMD_DRAW_CLOTH, &rtDrawClothCmd);
    set(RDRCMD_FREE_CLOTH, &rtFreeClothCmd);
    set(RDRCMD_PERF_TEST, &rtPerfTestCmd);
    set(RDRCMD_SET_PERF_TEST_RESULT, &rtSetPerfTestResultCmd);
    set(RDRCMD_SET_STENCIL, &rtSetStencilCmd);
    set(RDRCMD_STENCIL_SHADOW_FINISH, &rtStencilShadowFinishCmd);
    set(RDRCMD_DRAW_SPLAT, &rtDrawSplatCmd);
    set(RDRCMD_STENCIL_SHADOW_VOLUME, &rtStencilShadowVolumeCmd);
    set(RDRCMD_STIPPLE_RAMP, &rtStippleRampCmd);
    set(RDRCMD_SHADOW_DEFAULTS, &rtShadowMapInitMenuCmd);
    set(RDRCMD_SHADOW_BEGIN_CASCADE, &rtShadowMapBeginCascadeCmd);
    set(RDRCMD_SHADOW_END_CASCADE, &rtShadowMapEndCascadeCmd);
    set(RDRCMD_SHADOW_SET_STATE, &rtShadowMapSetStateCmd);
    set(RDRCMD_SHADOW_DRAW_CASTERS, &rtShadowMapDrawCastersCmd);
    set(RDRCMD_SHADOW_BIND_FOR_VIEW, &rtShadowMapBindForViewCmd);
    set(RDRCMD_SHADOW_UNBIND_FOR_VIEW, &rtShadowMapUnbindForViewCmd);
    set(RDRCMD_SHADOW_SCENE_OVERRIDES, &rtShadowMapApplySceneOverridesCmd);
    set(RDRCMD_SHADOW_DEBUG_2D, &rtShadowMapDebug2DCmd);
    set(RDRCMD_SHADOW_DEBUG_3D, &rtShadowMapDebug3DCmd);
    set(RDRCMD_FILTER_TARGET, &rtFilterTargetCmd);
    set(RDRCMD_CGFX_DRAW_ATLAS, &rtCgfxDrawAtlasCmd);
    set(RDRCMD_SUN_FLARE_QUERY, &rtSunFlareQueryCmd);
    set(RDRCMD_POSTPROCESS, &rtPostprocessCmd);
    set(RDRCMD_HDR_THUMBNAILS, &rtHdrThumbnailsCmd);
    set(RDRCMD_RENDER_SCALED, &rtRenderScaledDirectCmd);
    set(RDRCMD_POSTPROCESS_DRAW_LAYER, &rtCompositeAddCmd);
    set(RDRCMD_POSTPROCESS_DRAW_LAYER_2, &rtCompositeMultiplyCmd);
    set(RDRCMD_AMBIENT_OCCLUSION, &rtSsaoSetupCmd);
    set(RDRCMD_AMBIENT_OCCLUSION_DRAW, &rtSsaoViewDoneCmd);
    set(RDRCMD_SET_CLIP_PLANES, &rtSetClipPlanesCmd);
    set(RDRCMD_PARTICLES_BEGIN, &rtParticlesBegin);
    set(RDRCMD_DRAW_PARTICLE_SYSTEM, &rtDrawParticleSystem);
    set(RDRCMD_PARTICLES_END, &rtParticlesEnd);
    set(RDRCMD_SET_FRAME_SETTINGS, &rtSetFrameSettingsCmd);
    set(RDRCMD_SET_LIGHTING, &rtSetLightingCmd);
    set(RDRCMD_RELOAD_SHADER_FILE, &rtReloadShaderFileCmd);
    set(RDRCMD_RELOAD_SHADER_FILE_2, &rtReloadShaderFileCmd);
    set(RDRCMD_RELOAD_SHADERS, &rtReloadShadersCmd);
    set(RDRCMD_SET_SHADER_MODE, &rtSetShaderModeCmd);
    set(RDRCMD_SET_NORMAL_MAP_TEST, &rtSetNormalMapTestCmd);
    set(RDRCMD_DEBUG_MENU_INPUT, &rtTweakInputCmd);
    set(RDRCMD_SET_SHADER_PATH, &rtSetShaderPathCmd);
    set(RDRCMD_SET_MAX_ANISOTROPY, &rtSetMaxAnisotropyCmd);
    set(RDRCMD_COLOR_MASK, &rtColorMaskCmd);
    set(RDRCMD_SET_GRAB_RECORD, &rtSetGrabRecordCmd);
    set(RDRCMD_SET_REFLECTION_PARAMS, &rtSetReflectionParamsCmd);
    set(RDRCMD_SET_PRESERVE_ALPHA, &rtSetPreserveAlphaCmd);
    set(RDRCMD_SET_GAMMA, &rtSetGammaCmd);
    set(RDRCMD_FORGET_GAMMA, &rtForgetGammaCmd);
    set(RDRCMD_RESTORE_GAMMA, &rtRestoreGammaCmd);
    set(RDRCMD_RELEASE_CONTEXT, &rtReleaseContextCmd);
    set(RDRCMD_DETACH_WINDOW, &rtDetachWindowCmd);
    set(RDRCMD_ATTACH_WINDOW, &rtAttachWindowCmd);
    set(RDRCMD_SET_VSYNC, &rtSetVsyncCmd);
    set(RDRCMD_TEX_READ_BACK, &rtTexReadBackCmd);
    set(RDRCMD_TEX_DELETE, &rtTexDeleteCmd);
    set(RDRCMD_TEX_IMAGE, &rtTexImageCmd);
    set(RDRCMD_TEX_SUB_IMAGE, &rtTexSubImageCmd);
    set(RDRCMD_TEX_SET_ANISOTROPY, &rtTexSetAnisotropyCmd);
    set(RDRCMD_TEX_SET_ANISOTROPY_CUBE, &rtTexSetAnisotropyCubeCmd);
    set(RDRCMD_GRAB_SCREEN, &rtGrabScreenCmd);
    set(RDRCMD_DRAW_GRAB, &rtDrawGrabCmd);
    set(RDRCMD_BEGIN_2D, &rtSetup2DCmd);
    set(RDRCMD_END_2D, &rtFinish2DCmd);
    set(RDRCMD_DRAW_TEXTURED_QUADS, &rtDrawQuadRecordCmd);
    set(RDRCMD_DRAW_TEXTURED_QUAD_LISTS, &rtDrawQuadRecordsCmd);
    set(RDRCMD_DRAW_TEXT_LIST, &rtDrawTextListCmd);
    set(RDRCMD_PBUFFER_MAKE_CURRENT, &rtPbufferMakeCurrentCmd);
    set(RDRCMD_WINDOW_MAKE_CURRENT, &rtWindowMakeCurrentCmd);
    set(RDRCMD_PBUFFER_INIT, &rtPbufferInitCmd);
    set(RDRCMD_PBUFFER_DELETE, &rtPbufferDeleteCmd);
    set(RDRCMD_PBUFFER_DELETE_ALL, &rtPbufferDeleteAllCmd);
    set(RDRCMD_PBUFFER_BIND_TEXTURE, &rtPbufferBindTextureCmd);
    set(RDRCMD_PBUFFER_RELEASE_TEXTURE, &rtPbufferReleaseTextureCmd);
    set(RDRCMD_PBUFFER_SET_COPY_TEXTURE, &rtPbufferSetCopyTextureCmd);
    return t;
}

// Built at compile time and constant afterwards, so it is ready before any dynamic initialisation
// runs, and threads can read it without a lock.
constexpr std::array<RtCommandHandler, kTableSize> kTable = makeTable();

// What a crash report shows of the command that was running.
std::atomic<int> g_runningId{0};
// Kept apart from the id, so the two are not one atomic unit: a reader on another thread may see
// the new id beside the previous payload. Neither is cleared when a handler returns, so between
// commands they still describe the last one dispatched.
std::atomic<const void*> g_runningPayload{nullptr};

}  // namespace

// Runs one command to completion on the calling thread. The payload is handed on untouched, null
// included, and its type is known to the handler alone, so an id sent with another command's
// record is not detected here.
void rtDispatchCommand(int id, void* payload) {
    // Both values are stored before the range check and the call, so a crash inside the handler
    // finds them in place and even an id without a table slot is recorded. Relaxed order is enough
    // because they are only values to report; they do not publish the payload's contents to
    // another thread.
    g_runningId.store(id, std::memory_order_relaxed);
    g_runningPayload.store(payload, std::memory_order_relaxed);
    // Must come before the table lookup: id 2, for example, would give 2 - 3 = -1, which becomes a
    // huge index once cast to std::size_t. Such ids return without a word to the caller.
    if (id < kRdrCmdFirst || id > kRdrCmdLast) return;
    // The handler is declared inside the condition, so a null entry skips the call. An id in range
    // but without a handler is therefore ignored just like one out of range.
    if (RtCommandHandler handler = kTable[std::size_t(id - kRdrCmdFirst)]) handler(payload);
}

// Lets a caller tell beforehand whether an id would reach a handler, since the dispatcher itself
// reports nothing. The range tests come first and short-circuit, so the table is never indexed
// with an id outside it; any int may be passed.
bool rtCommandHasCase(int id) {
    return id >= kRdrCmdFirst && id <= kRdrCmdLast && kTable[std::size_t(id - kRdrCmdFirst)] != nullptr;
}

// Gives 0 until the first dispatch, and after that the latest id, whether or not a handler existed
// for it. A nonzero result does not prove that a command is still in progress.
int rdrRunningCommand() {
    return g_runningId.load(std::memory_order_relaxed);
}

// Null before the first dispatch, and also when the latest command carried no payload. The pointer
// conveys no ownership and may outlive the record it points to, so treat it as an address to show
// rather than data to read.
const void* rdrRunningPayload() {
    return g_runningPayload.load(std::memory_order_relaxed);
}
