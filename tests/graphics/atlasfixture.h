// The atlas over the texture library's scratch game folder: uploads of whole images and of
// regions are kept with their pixels, and ".texture" files can carry pixels compressed by an
// independent DXT coder.
#pragma once

#include "app/cmdgamevars.h"
#include "graphics/atlas.h"
#include "renderer/texgen.h"
#include "renderer/texlib.h"
#include "../renderer/texlibfixture.h"

#include <squish.h>

#include <cstring>
#include <vector>

namespace atlastest {

// One recorded upload call. The texture is the name bound when the call came, because BindTexture
// only stores that name and keep() joins it to the rectangle later. The pixels stay empty when the
// call passed null or a format that pixelBytes does not know.
struct Upload {
    unsigned texture;
    int x, y, width, height;
    unsigned format;
    bool region;
    std::vector<uint8_t> pixels;
};

// A function-local static of an inline function is a single list for the whole program, and the
// hooks below can reach it without capturing anything.
inline std::vector<Upload>& uploads() {
    static std::vector<Upload> list;
    return list;
}

// 0 stands for a format whose pixel size is unknown here; keep() then records the upload without
// its pixels instead of reading a guessed length.
inline size_t pixelBytes(unsigned format) { return format == 0x190A ? 2 : format == 0x1908 ? 4 : 0; }

class AtlasFixture : public textest::TexLibFixture {
protected:
    void SetUp() override {
        TexLibFixture::SetUp();
        uploads().clear();
        rec_.backing.BindTexture = [](GLenum, GLuint name) { bound() = name; };
        rec_.backing.TexSubImage2D = [](GLenum, GLint, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum,
                                        const void* pixels) { keep(x, y, w, h, format, pixels, true); };
        rec_.backing.TexImage2D = [](GLenum, GLint level, GLint, GLsizei w, GLsizei h, GLint, GLenum format, GLenum,
                                     const void* pixels) {
            // Only the top mip level is recorded, so a texture sent with its mip chain counts as
            // one whole upload.
            if (level == 0) keep(0, 0, w, h, format, pixels, false);
        };
        // Tests change these globals freely; TearDown writes this copy back.
        savedVars_ = g_gameVars;
    }
    void TearDown() override {
        atlasResetForTests();
        atlasSetUiHooks({});
        g_gameVars = savedVars_;
        TexLibFixture::TearDown();
    }

    static GLuint& bound() {
        static GLuint name = 0;
        return name;
    }
    // Takes the rows as tightly packed: a 4 x 2 upload of format 0x1908 copies 4 * 2 * 4 = 32
    // bytes. The copy is needed because the caller's memory may be gone when a test looks.
    static void keep(int x, int y, int w, int h, unsigned format, const void* pixels, bool region) {
        Upload u{bound(), x, y, w, h, format, region, {}};
        if (pixels && pixelBytes(format))
            u.pixels.assign(static_cast<const uint8_t*>(pixels),
                            static_cast<const uint8_t*>(pixels) + size_t(w) * size_t(h) * pixelBytes(format));
        uploads().push_back(std::move(u));
    }
    // The last region upload into a texture.
    static const Upload* lastRegion(unsigned texture) {
        // Walks from the newest entry back, so a repeated upload hides the older ones. The pointer
        // leads into the vector and holds only until the next upload or clear.
        for (auto it = uploads().rbegin(); it != uploads().rend(); ++it)
            if (it->texture == texture && it->region) return &*it;
        return nullptr;
    }

    // A DXT1 ".texture" of RGBA pixels (sides multiples of 4) under texture_library/<folder>.
    static void writePixels(const std::string& folder, const std::string& name, int w, int h,
                            const std::vector<uint8_t>& rgba) {
        // DXT1 packs each 4 x 4 block into 8 bytes, so an 8 x 8 image needs 4 * 8 = 32 bytes.
        std::vector<uint8_t> blocks(size_t(squish::GetStorageRequirements(w, h, squish::kDxt1)));
        squish::CompressImage(rgba.data(), w, h, blocks.data(), squish::kDxt1);
        textest::Header header;
        header.width = w;
        header.height = h;
        const textest::Bytes file = textest::textureFile(
            header, folder + "/" + name, {},
            textest::ddsPayload(textest::dxt(textest::kFourDxt1), w, h, 1, textest::Bytes(blocks.begin(), blocks.end())));
        // The path is relative, so the file lands in the scratch game folder only while that is
        // the working directory.
        const std::string path = "texture_library/" + folder + "/" + name + ".texture";
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        textest::writeFile(path, file);
    }
    static void startLibrary() {
        // A fatal assertion returns from this helper alone: the builtins are then not loaded, but
        // the calling test goes on.
        ASSERT_GT(texLoadHeaders(), 0);
        texLoadBuiltins();
    }

    GameCmdVars savedVars_{};
};

}  // namespace atlastest
