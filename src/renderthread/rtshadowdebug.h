// Developer views of the shadow-map cascades, switched by the settings' debug flags: in the main
// view the cascades' light boxes, the captured view frustum, axes and split planes (render
// command 64); in the 2-D stage the depth atlas itself and a top-down overview (63).
#pragma once

// The view frustum the views show; kept while the shadows are frozen.
struct ShadowDebugFrustum {
    float fovX, fovY;      // radians
    float nearZ, farZ;     // positive distances
    float position[3];
    float zAxis[3];
    float camera[12];      // view to world, 4x3
    float corners[8][3];   // near face, then far face
};
ShadowDebugFrustum& rtShadowDebugFrustum();

// The eight world corners of the view slice between two view depths (negative along -Z): near
// face first, each face (-x, -y), (x, -y), (x, y), (-x, y). Fields of view in degrees.
void shadowSliceCorners(const float camera[12], float out[8][3], float nearZ, float farZ, float fovX, float fovY);
void shadowDebugCaptureFrustum(const float camera[12], ShadowDebugFrustum* out, float nearZ, float farZ, float fovX,
                               float fovY);
// The inverse of a cascade's light view-projection: clip space back to world (column-major).
void shadowDebugClipToWorld(const float lightViewProj[16], const float lightCamera[12], float out[16]);

void rtShadowMapDebug2DCmd(void* payload);
void rtShadowMapDebug3DCmd(void* payload);
