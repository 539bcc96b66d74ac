// The frame's side of the renderer's secondary views (cube-map faces, planar reflections).
#pragma once

#include "graphics/viewport.h"

struct RdrView;

// Installs the renderer's view and debug hooks and the frame steps that run them.
void gfxRdrViewInstall();
// The camera, frame number and settings the renderer's views read, from the frame's state now:
// at the frame's steps, before any secondary view has moved the camera.
void gfxRdrFrameInputsFill();
// The same without the camera (while a view draws the camera is the view's own).
void gfxRdrFrameSettingsFill();
// The current view's flags (floating point, cube-map matrices) as the renderer reads them.
void gfxRdrViewFlags(const Viewport* viewport);
// The debug sprites the reflections asked for this frame, drawn in the 2-D stage.
void gfxRdrViewDebugFlush();
// The viewport carrying out a renderer view, or null (tests).
Viewport* gfxRdrViewViewport(const RdrView* view);
void gfxRdrViewReset();  // tests
