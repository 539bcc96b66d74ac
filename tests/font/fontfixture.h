// Font test ground: a data folder whose "fonts/" holds free faces under invented names, a
// two-face collection built from two of them, the interface glyph manager and chains over them.
#pragma once

#include "support/testutil.h"

#include <filesystem>

#include "file/file.h"
#include "font/ttfont.h"
#include "font/ttglyph.h"
#include "font/ttsize.h"
#include "ui/uifixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fonttest {

inline const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";

inline std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
inline void put32(std::vector<uint8_t>* v, size_t at, uint32_t x) {
    (*v)[at] = uint8_t(x >> 24), (*v)[at + 1] = uint8_t(x >> 16), (*v)[at + 2] = uint8_t(x >> 8), (*v)[at + 3] = uint8_t(x);
}

// A font collection of the given single-face files: each face's table records point into one file.
inline std::vector<uint8_t> buildCollection(const std::vector<std::vector<uint8_t>>& faces) {
    std::vector<uint8_t> out(12 + 4 * faces.size(), 0);
    out[0] = 't', out[1] = 't', out[2] = 'c', out[3] = 'f';
    put32(&out, 4, 0x00010000);
    put32(&out, 8, uint32_t(faces.size()));
    std::vector<size_t> dirAt;
    for (size_t f = 0; f < faces.size(); ++f) {
        const auto& face = faces[f];
        const size_t tables = size_t(face[4]) << 8 | face[5];
        dirAt.push_back(out.size());
        put32(&out, 12 + 4 * f, uint32_t(out.size()));
        out.insert(out.end(), face.begin(), face.begin() + ptrdiff_t(12 + 16 * tables));
    }
    for (size_t f = 0; f < faces.size(); ++f) {
        const auto& face = faces[f];
        const size_t tables = size_t(face[4]) << 8 | face[5];
        for (size_t t = 0; t < tables; ++t) {
            const size_t rec = dirAt[f] + 12 + 16 * t;
            const uint32_t off = be32(&face[12 + 16 * t + 8]), len = be32(&face[12 + 16 * t + 12]);
            while (out.size() % 4) out.push_back(0);
            put32(&out, rec + 8, uint32_t(out.size()));
            out.insert(out.end(), face.begin() + off, face.begin() + off + len);
        }
    }
    return out;
}

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The data folder, made once per program.
inline void ensureFontFolder() {
    static vtrtest::TempDir folder;  // removed when the test program ends
    const std::string root = folder.path();
    static bool made = false;
    // Listed again each time: a file-layer reset of an earlier test forgets the folder.
    if (made) return fileAddDataDir(root.c_str());
    made = true;
    const std::string fonts = root + "/fonts/";
    std::filesystem::create_directories(fonts);
    const std::string d = kDejaVu;
    writeFile(fonts + "veraviri.ttf", readFile(d + "DejaVuSans.ttf"));
    writeFile(fonts + "veraviribd.ttf", readFile(d + "DejaVuSans-Bold.ttf"));
    writeFile(fonts + "solomon.ttf", readFile(d + "DejaVuSansMono.ttf"));
    writeFile(fonts + "pair.ttc",
              buildCollection({readFile(d + "DejaVuSans.ttf"), readFile(d + "DejaVuSerif.ttf")}));
    writeFile(fonts + "broken.ttf", std::vector<uint8_t>(64, 0x41));
    fileAddDataDir(root.c_str());
}

// The faces of tests/font/make_test_fonts.py, generated once per program into a data folder of
// their own.
inline void ensureInventedFonts() {
    static vtrtest::TempDir folder;  // removed when the test program ends
    const std::string root = folder.path();
    static bool made = false;
    if (!made) {
        made = true;
        const std::string cmd =
            "/usr/bin/python3 " + std::string(VTR_SOURCE_DIR) + "/tests/font/make_test_fonts.py " + root + "/fonts";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd << " (needs python3-fonttools)";
    }
    // Listed again each time: a file-layer reset of an earlier test forgets the folder.
    fileAddDataDir(root.c_str());
}

class FontFixture : public uitest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        menu(MENU_GAME);
        ensureFontFolder();
        manager = ttCacheCreate();
        chain = ttFontChainCreate();
        ttFontChainAppend(chain, ttFontLoadCached("veraviri.ttf", 1, nullptr));
        ttCacheRegisterChain(manager, chain);
        context.chain = chain;
        context.pointSize = 16;
        context.renderSize = 16;
        ttFontFlushDimensions();
    }
    void TearDown() override {
        ttCacheDestroy(manager);
        ttFontChainDestroy(chain);
        ttFontCacheResetForTests();
        ttFontFlushDimensions();
        UiFixture::TearDown();
    }
    int advanceOf(const char16_t* text, float scale = 1.0f) {
        int advance = 0;
        ttFontGetStringDimensions(&context, scale, scale, text, int(std::char_traits<char16_t>::length(text)), nullptr,
                                  nullptr, &advance, 0);
        return advance;
    }

    TTFontManager* manager = nullptr;
    TTFontChain* chain = nullptr;
    TTDrawContext context;
};

}  // namespace fonttest
