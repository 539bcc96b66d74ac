// Fuzzes the framing of a read-back capture (any size, any given box, any pixels: the box that
// comes back stays inside the capture and the copy stays inside the picture) and the map-picture
// step's handling of the paths the world's map walk hands it.

#include <cstring>
#include <string>
#include <vector>

#include "fuzzutil.h"
#include "graphics/imagecapture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9 || size > (1 << 16)) return 0;
    const int W = 1 + data[0] % 64, H = 1 + data[1] % 64;
    const int reqW = 1 + data[2] % 64, reqH = 1 + data[3] % 64;
    const bool autoFrame = data[4] & 1;
    const ImageCaptureBox given{int(int8_t(data[5])), int(data[6]) - 16, int(int8_t(data[7])), int(data[6]) + 8};
    std::vector<uint8_t> capture(size_t(W) * H * 4), copy;
    for (size_t i = 0; i < capture.size(); ++i) capture[i] = data[8 + i % (size - 8)];
    copy = capture;
    ImageCaptureBox chosen{}, box{};
    imageCaptureFrame(capture.data(), copy.data(), W, H, reqW, reqH, autoFrame, given, &chosen, &box);
    fuzz::check(chosen.left >= 0 && chosen.top >= 0 && chosen.right <= W && chosen.bottom <= H);
    const int w = box.right - box.left, h = box.bottom - box.top;
    if (autoFrame) imageFadeEdges(capture.data(), W, H, box.left, box.right, box.top, box.bottom);
    if (w > 0 && h > 0) {
        std::vector<uint8_t> out(size_t(w) * h * 4);
        imageCopyRect(w, W, capture.data(), H, out.data(), h, box.left, box.top);
    }

    ImageCaptureHooks hooks;
    hooks.loadMap = [](const char* path) { fuzz::check(path && std::strlen(path) >= 4); };
    hooks.buildMinimap = [](const char* name) { fuzz::check(name != nullptr); };
    imageCaptureSetHooks(hooks);
    const std::string path(reinterpret_cast<const char*>(data + 8), size - 8);
    imageCaptureMapImage(path.c_str());
    imageCaptureMapTextureFile(path.c_str(), nullptr);
    imageCaptureSetHooks({});
    return 0;
}
