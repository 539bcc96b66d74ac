// A floor and two walls meeting in a corner, grey, in view space in front of the camera, drawn
// with depth on the caller's thread (GL tests drawing inline): what the ambient-occlusion tests
// darken.
#pragma once

#include "platform/media/glapi.h"
#include "renderthread/wcw.h"

namespace vtrtest {

inline void drawBoxCorner() {
    const PlatGlApi& gl = platGl();
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.DepthMask(GL_TRUE);
    gl.Disable(GL_LIGHTING);
    gl.Disable(GL_FOG);
    gl.Disable(GL_BLEND);
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_TEXTURE_2D);
    gl.Disable(GL_FRAGMENT_PROGRAM_ARB);
    gl.Disable(GL_VERTEX_PROGRAM_ARB);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    gl.Begin(GL_QUADS);
    gl.Color4ub(180, 180, 180, 255);  // floor
    gl.Vertex3f(-3, -1, -2);
    gl.Vertex3f(1, -1, -2);
    gl.Vertex3f(1, -1, -6);
    gl.Vertex3f(-3, -1, -6);
    gl.Color4ub(200, 200, 200, 255);  // back wall
    gl.Vertex3f(-3, -1, -6);
    gl.Vertex3f(1, -1, -6);
    gl.Vertex3f(1, 3, -6);
    gl.Vertex3f(-3, 3, -6);
    gl.Color4ub(160, 160, 160, 255);  // right wall
    gl.Vertex3f(1, -1, -2);
    gl.Vertex3f(1, 3, -2);
    gl.Vertex3f(1, 3, -6);
    gl.Vertex3f(1, -1, -6);
    gl.End();
    gl.Color4ub(255, 255, 255, 255);
    WCW_ResetState();
}

}  // namespace vtrtest
