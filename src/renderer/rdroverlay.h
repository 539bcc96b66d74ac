// The frame's overlay requests: the sun-flare visibility query (render command 100), the 2-D
// stage of the frame's sprites and screen text (render commands 21 and 22 around the sprite
// batches), the ambient-occlusion pass after a view's opaque models (95) and the post-processing
// requests (98 the whole chain, 101 the scene only scaled into the window, 99 the thumbnails).
#pragma once

struct Model;
struct PBuffer;

// Queues the occlusion query of the sun's model (the node's matrix taken into view space); the
// render thread writes the visible fraction, measured by earlier queries, into *visible. A sun
// without a model to test sees nothing: *visible becomes 0 and nothing is queued.
void rdrSunFlareUpdateDirect(const Model* occluder, const float nodeMatrix[12], const float viewMatrix[12],
                             float* visible);

// The frame's sprites and screen text between render commands 21 and 22, at a depth mode (0 every
// sprite, 1 and 2 those in front of or behind the depth given).
void rdrDrawScreenText(int depthMode, float depth);
// True while rdrDrawScreenText hands the sprite batches to the render thread: a loading screen
// must not draw into the batch being sent.
bool rdrScreenTextBusy();

void rdrMainViewOpaqueDone();
// The scene target post-processed (or only scaled) into the window; nothing without a target.
void rdrPostprocessing(PBuffer* scene);
void rdrRenderScaled(PBuffer* scene);
void rdrHDRThumbnailDebug();
