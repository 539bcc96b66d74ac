// A planar reflection drawn on the driver: the scene from the camera on the left, from the camera
// mirrored in the ground plane on the right. The mirrored view keeps its triangles only because
// the face commands turn the winding round, and the clip plane keeps what lies below the ground
// out of it. Compared with the golden "mirrored_view".
#include "platform/media/glapi.h"
#include "renderer/reflection.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcubeface.h"
#include "renderthread/rtqueue.h"
#include "renderthread/wcw.h"
#include "support/gl/glharness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using vtrtest::kGlWindowHeight;
using vtrtest::kGlWindowWidth;

// Column-major model-view of a camera (rows: x axis, up axis, backward axis) at eye.
void viewOf(const float rows[9], const float eye[3], float out[16]) {
    for (int k = 0; k < 3; ++k) {
        out[0 + k] = rows[3 * k];
        out[4 + k] = rows[3 * k + 1];
        out[8 + k] = rows[3 * k + 2];
        out[12 + k] = -(rows[3 * k] * eye[0] + rows[3 * k + 1] * eye[1] + rows[3 * k + 2] * eye[2]);
    }
    out[3] = out[7] = out[11] = 0;
    out[15] = 1;
}

// Three upright quads, wound clockwise seen from +z: a red one on the left, a green taller one
// on the right, and a blue post through the ground plane between them (its lower half below it).
void drawScene() {
    const PlatGlApi& gl = platGl();
    struct Quad {
        float x0, x1, y0, y1, z;
        uint8_t r, g, b;
    } quads[] = {{-1.6f, -0.6f, 0.1f, 0.9f, 0, 220, 60, 50},
                 {0.6f, 1.4f, 0.2f, 1.6f, -0.5f, 60, 200, 80},
                 {-0.2f, 0.2f, -0.8f, 1.1f, 0.5f, 60, 90, 230}};
    gl.Begin(GL_QUADS);
    for (const Quad& q : quads) {
        gl.Color4ub(q.r, q.g, q.b, 255);
        gl.Vertex3f(q.x0, q.y0, q.z);
        gl.Vertex3f(q.x0, q.y1, q.z);
        gl.Vertex3f(q.x1, q.y1, q.z);
        gl.Vertex3f(q.x1, q.y0, q.z);
    }
    gl.End();
}

class ReflectionGl : public vtrtest::GlFixture {
protected:
    ReflectionGl() { threaded_ = false; }
};

TEST_F(ReflectionGl, TheMirroredViewShowsTheSceneUpsideDownAboveTheGroundOnly) {
    VTR_SKIP_WITHOUT_GL();
    const PlatGlApi& gl = platGl();
    WCW_ResetState();
    gl.ClearColor(0.15f, 0.15f, 0.2f, 0);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (GLenum cap : {GLenum(GL_LIGHTING), GLenum(GL_TEXTURE_2D), GLenum(GL_BLEND), GLenum(GL_FOG),
                       GLenum(GL_ALPHA_TEST), GLenum(GL_STENCIL_TEST), GLenum(GL_SCISSOR_TEST)})
        gl.Disable(cap);
    gl.Enable(GL_DEPTH_TEST);
    gl.Enable(GL_CULL_FACE);
    gl.CullFace(GL_BACK);
    gl.FrontFace(GL_CW);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    const float aspect = float(kGlWindowWidth / 2) / float(kGlWindowHeight);
    gl.Frustum(-0.5 * aspect, 0.5 * aspect, -0.5, 0.5, 1, 50);
    gl.MatrixMode(GL_MODELVIEW);

    // The camera 6 back and 1.8 up, pitched down by 0.2 radians (it looks along -row 2).
    const float a = 0.2f, c = std::cos(a), s = std::sin(a);
    const float rows[9] = {1, 0, 0, 0, c, -s, 0, s, c};
    const float eye[3] = {0, 1.8f, 6};
    const float ground[4] = {0, 1, 0, 0};
    float view[16];

    gl.Viewport(0, 0, kGlWindowWidth / 2, kGlWindowHeight);
    viewOf(rows, eye, view);
    gl.LoadMatrixf(view);
    drawScene();

    float mrows[9], meye[3];
    reflectionMirrorCamera(ground, rows, eye, mrows, meye);
    gl.Viewport(kGlWindowWidth / 2, 0, kGlWindowWidth / 2, kGlWindowHeight);
    viewOf(mrows, meye, view);
    gl.LoadMatrixf(view);
    const double clip[4] = {ground[0], ground[1], ground[2], ground[3]};
    gl.ClipPlane(GL_CLIP_PLANE0, clip);
    gl.Enable(GL_CLIP_PLANE0);
    RtCubeFace face{};
    face.mirror[1] = 1;  // a mirrored view
    face.faceTarget = GL_TEXTURE_2D;
    RtCubeFace* record = &face;
    rdrQueue(RDRCMD_CUBEMAP_BEGIN_FACE, &record, sizeof record);
    rdrQueueFlush();
    drawScene();
    rdrQueue(RDRCMD_CUBEMAP_END_FACE, &record, sizeof record);
    rdrQueueFlush();
    gl.Disable(GL_CLIP_PLANE0);
    GLint front = 0;
    gl.GetIntegerv(GL_FRONT_FACE, &front);
    EXPECT_EQ(front, GL_CW);  // restored after the mirrored face
    EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));

    std::vector<uint8_t> px = readRgba(0, 0, kGlWindowWidth, kGlWindowHeight);
    // Each half shows the red quad on the left and the green one on the right; the blue post
    // reaches below the middle on the left and stops at the ground on the right.
    auto at = [&](int x, int y) { return &px[4 * std::size_t(y * kGlWindowWidth + x)]; };
    auto columnHas = [&](int x, int channel) {
        int n = 0;
        for (int y = 0; y < kGlWindowHeight; ++y) n += at(x, y)[channel] > 180;
        return n;
    };
    for (int half = 0; half < 2; ++half) {
        const int x0 = half * kGlWindowWidth / 2;
        EXPECT_GT(columnHas(x0 + 12, 0), 0) << "red in half " << half;
        EXPECT_GT(columnHas(x0 + 44, 1), 0) << "green in half " << half;
    }
    EXPECT_TRUE(vtrtest::matchesGolden("mirrored_view", px, kGlWindowWidth, kGlWindowHeight));
    WCW_ResetState();
    swap();
}

}  // namespace
