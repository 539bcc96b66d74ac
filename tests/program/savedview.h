// The frame's values, the camera and the view's field of view as a test found them, to be put
// back once the test has moved the camera and drawn its frames.
#pragma once

#include "app/mainloop.h"
#include "graphics/camera.h"
#include "graphics/gfxview.h"

namespace clienttest {

struct SavedView {
    FrameValues frame{};
    CameraInfo cam{};
    float fov = 0;

    void save() {
        frame = g_frame;
        cam = cam_info;
        fov = gfxFrameCamera().fov;
    }
    void restore() const {
        gfxFrameCamera().fov = fov;
        cam_info = cam;
        g_frame = frame;
    }
};

}  // namespace clienttest
