// The GL side of the mip-level builder: the pixel-store states and the level uploads.
#include "renderthread/rtmipmap.h"

#include "platform/media/glapi.h"

namespace {

int getInt(GLenum name, int fallback) {
    GLint value = fallback;
    if (platGl().GetIntegerv) platGl().GetIntegerv(name, &value);
    return value;
}

RtPixelStore readStore(bool pack) {
    RtPixelStore s;
    s.rowLength = getInt(pack ? GL_PACK_ROW_LENGTH : GL_UNPACK_ROW_LENGTH, 0);
    s.alignment = getInt(pack ? GL_PACK_ALIGNMENT : GL_UNPACK_ALIGNMENT, 4);
    s.skipRows = getInt(pack ? GL_PACK_SKIP_ROWS : GL_UNPACK_SKIP_ROWS, 0);
    s.skipPixels = getInt(pack ? GL_PACK_SKIP_PIXELS : GL_UNPACK_SKIP_PIXELS, 0);
    return s;
}

void setUnpack(const RtPixelStore& s) {
    const PlatGlApi& api = platGl();
    api.PixelStorei(GL_UNPACK_ROW_LENGTH, s.rowLength);
    api.PixelStorei(GL_UNPACK_ALIGNMENT, s.alignment);
    api.PixelStorei(GL_UNPACK_SKIP_ROWS, s.skipRows);
    api.PixelStorei(GL_UNPACK_SKIP_PIXELS, s.skipPixels);
}

struct Upload {
    uint32_t target;
    int internalFormat;
    uint32_t format;
    RtPixelStore callers;
    bool tight;  // the unpack state is the builder's own for now
};

// The builder's images are tightly packed whatever the caller's unpack state says; the
// caller's state comes back once the last level is up.
void uploadLevel(void* context, int level, int width, int height, const uint8_t* image, bool callersImage) {
    auto* u = static_cast<Upload*>(context);
    if (callersImage == u->tight) {
        setUnpack(callersImage ? u->callers : kRtTightStore);
        u->tight = !callersImage;
    }
    platGl().TexImage2D(u->target, level, u->internalFormat, width, height, 0, u->format, GL_UNSIGNED_BYTE, image);
}

}  // namespace

int rtScaleImage(uint32_t format, int widthIn, int heightIn, const uint8_t* in, int widthOut, int heightOut,
                 uint8_t* out) {
    if (!rtComponentsForFormat(format)) return kGluInvalidEnum;
    return rtScaleImageStored(format, widthIn, heightIn, in, readStore(false), widthOut, heightOut, out,
                              readStore(true));
}

int rtBuild2DMipmaps(uint32_t target, int internalFormat, int width, int height, uint32_t format,
                     const uint8_t* pixels) {
    if (width <= 0 || height <= 0) return kGluInvalidValue;
    Upload upload{target, internalFormat, format, readStore(false), false};
    const RtMipmapSink sink{getInt(GL_MAX_TEXTURE_SIZE, 0), upload.callers, &uploadLevel, &upload};
    const int result = rtBuildMipmapLevels(&sink, width, height, format, pixels);
    if (upload.tight) setUnpack(upload.callers);
    return result;
}
