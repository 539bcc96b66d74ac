// Inside the render thread: the handlers of the dispatch table, one per command with a case.
#pragma once

// Thread life and name pools.
void rtInit(void* payload);
// The dispatch table stores plain RtCommandHandler pointers, so every handler here has the same
// shape: no result, and one untyped payload pointer that the handler itself must cast to its
// command's record.
void rtGenTexNames(void* payload);
void rtGenBufferNames(void* payload);
void rtFreeMemory(void* payload);
// Context and window.
void rtSwapBuffersCmd(void* payload);
void rtSetGammaCmd(void* payload);
void rtForgetGammaCmd(void* payload);
void rtRestoreGammaCmd(void* payload);
void rtReleaseContextCmd(void* payload);
void rtDetachWindowCmd(void* payload);
void rtAttachWindowCmd(void* payload);
void rtSetVsyncCmd(void* payload);
// Capabilities, default state and shader files.
void rtDefaultGLStateCmd(void* payload);
// Serves two ids, RDRCMD_RELOAD_SHADER_FILE and RDRCMD_RELOAD_SHADER_FILE_2, so a change here
// reaches both commands.
void rtReloadShaderFileCmd(void* payload);
void rtReloadShadersCmd(void* payload);
void rtSetShaderPathCmd(void* payload);
// State cache.
void rtFreeBufferCmd(void* payload);
// Frame and matrix commands.
void rtClearCmd(void* payload);
void rtSetProjectionCmd(void* payload);
void rtSetViewportCmd(void* payload);
void rtSetFogCmd(void* payload);
void rtSetClearColorCmd(void* payload);
void rtReadFrameBufferCmd(void* payload);
void rtDrawImageQuadCmd(void* payload);
void rtDrawQuad2DCmd(void* payload);
void rtDrawLine2DCmd(void* payload);
void rtDrawLine3DCmd(void* payload);
void rtDrawTriangle3DCmd(void* payload);
void rtSetPerfTestResultCmd(void* payload);
void rtSetStencilCmd(void* payload);
void rtCgfxDrawAtlasCmd(void* payload);
void rtSetClipPlanesCmd(void* payload);
void rtSetFrameSettingsCmd(void* payload);
void rtSetMaxAnisotropyCmd(void* payload);
void rtColorMaskCmd(void* payload);
void rtSetGrabRecordCmd(void* payload);
void rtSetReflectionParamsCmd(void* payload);
void rtSetPreserveAlphaCmd(void* payload);
// Textures.
void rtTexReadBackCmd(void* payload);
void rtTexDeleteCmd(void* payload);
void rtTexImageCmd(void* payload);
void rtTexSubImageCmd(void* payload);
void rtTexSetAnisotropyCmd(void* payload);
void rtTexSetAnisotropyCubeCmd(void* payload);
void rtGrabScreenCmd(void* payload);
void rtDrawGrabCmd(void* payload);
// Render targets.
void rtPbufferMakeCurrentCmd(void* payload);
// The cube-face finish handler does not go through this command; it calls rtWindowMakeCurrent
// directly.
void rtWindowMakeCurrentCmd(void* payload);
void rtPbufferInitCmd(void* payload);
void rtPbufferDeleteCmd(void* payload);
void rtPbufferDeleteAllCmd(void* payload);
void rtPbufferBindTextureCmd(void* payload);
void rtPbufferReleaseTextureCmd(void* payload);
void rtPbufferSetCopyTextureCmd(void* payload);
// 2-D passes, text and quad batches.
void rtSetup2DCmd(void* payload);
// Entered in the table as RDRCMD_END_2D, with rtSetup2DCmd as RDRCMD_BEGIN_2D.
void rtFinish2DCmd(void* payload);
void rtDrawTextListCmd(void* payload);
// Bound to RDRCMD_DRAW_TEXTURED_QUADS, while the plural rtDrawQuadRecordsCmd is bound to
// RDRCMD_DRAW_TEXTURED_QUAD_LISTS. Both have the same signature, so the compiler would not notice
// if the two were swapped in the table.
void rtDrawQuadRecordCmd(void* payload);
void rtDrawQuadRecordsCmd(void* payload);
