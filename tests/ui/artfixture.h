// Interface art of exact sizes by name for the drawing modules, the names they asked for, a
// text seam with fixed advances that records what was printed, and sprite-dump goldens.
#pragma once

#include "uifixture.h"

#include "ui/uiart.h"
#include "ui/uibars.h"
#include "ui/uibutton.h"
#include "ui/uiframe.h"
#include "widgets/uicursor.h"
#include "widgets/uiscrollbar.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace uitest {

struct PrintedText {
    int font;
    float x, y, z, xScale, yScale;
    int flags;
    uint32_t top;
    std::string text;
};

struct ArtBook {
    std::map<std::string, std::pair<int, int>> sizes;  // by name as asked; others 8 x 8
    std::map<std::string, std::unique_ptr<FlatArt>> made;
    std::vector<std::string> asked;
    std::vector<PrintedText> printed;
    float advance = 6;  // text width per character at scale 1
    float lineHeight = 10;
};

inline ArtBook& artBook() {
    static ArtBook book;
    return book;
}

inline AtlasTex* fakeArt(const char* name) {
    ArtBook& book = artBook();
    const std::string key = name ? name : "";
    book.asked.push_back(key);
    auto found = book.made.find(key);
    if (found != book.made.end()) return &found->second->tex;
    auto size = book.sizes.find(key);
    const int w = size != book.sizes.end() ? size->second.first : 8;
    const int h = size != book.sizes.end() ? size->second.second : 8;
    auto art = std::make_unique<FlatArt>("", w, h);
    auto* tex = &art->tex;
    auto inserted = book.made.emplace(key, std::move(art));
    tex->name = inserted.first->first.c_str();
    return tex;
}

inline UiTextSeam fakeText() {
    UiTextSeam seam;
    seam.width = [](int, float scale, const char* text) {
        return float(std::string(text).size()) * artBook().advance * scale;
    };
    seam.height = [](int, float scale) { return artBook().lineHeight * scale; };
    seam.print = [](int font, float x, float y, float z, float xs, float ys, int flags, uint32_t top, uint32_t,
                    const char* text) { artBook().printed.push_back({font, x, y, z, xs, ys, flags, top, text}); };
    return seam;
}

// The interface fixture with the art book and the text seam installed.
class ArtFixture : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        artBook() = ArtBook{};
        artBook().sizes["white"] = {8, 8};
        frameTextureCacheResetForTests();
        barsResetArtForTests();
        buttonsResetArtForTests();
        scrollBarResetArtForTests();
        uiArtSetLookup(&fakeArt);
        uiTextSetSeam(fakeText());
    }
    void TearDown() override {
        frameTextureCacheResetForTests();
        barsResetArtForTests();
        buttonsResetArtForTests();
        scrollBarResetArtForTests();  // its art handles are this test's
        cursorResetForTests();  // its request points into this test's art
        uiArtSetLookup(nullptr);
        uiTextSetSeam({});
        UiFixture::TearDown();
    }
    static void art(const std::string& name, int w, int h) { artBook().sizes[name] = {w, h}; }
    // The ten pieces of the plain window frame (1-pixel border, radius 4): corners and edges 3 x 3,
    // the two fills 1 x 3 and 3 x 1.
    static void frameArt() { frameArt(kFrameModeNormal, 1, 4, 3); }
    // The ten pieces of a frame of the mode, border and radius: corners and edges corner x corner,
    // the two fills px x corner and corner x px.
    static void frameArt(int mode, int px, int radius, int corner) {
        char frames[10][64];
        frameTextureNames(mode, px, radius, frames);
        for (int i = 0; i < 8; ++i) art(frames[i], corner, corner);
        art(frames[8], px, corner);
        art(frames[9], corner, px);
    }
    // The pieces of the joined frames (3-pixel border) of the radius, each size x size.
    static void joinedFrameArt(int radius, int size) {
        for (const char* n : {"UL", "LL", "LR", "UR", "join_L", "join_R", "Background_UL", "Background_LL",
                              "Background_LR", "Background_UR", "join_Background_L", "join_Background_R"})
            art("Frame_3px_" + std::to_string(radius) + "r_" + n + ".tga", size, size);
    }
    static bool asked(const std::string& name) {
        for (const std::string& n : artBook().asked)
            if (n == name) return true;
        return false;
    }
};

// The frame's sprites against tests/data/ui/<name> (rewritten with VTR_UPDATE_GOLDENS=1).
inline void expectSpriteGolden(const std::string& name) {
    const std::string got = dumpSprites();
    const std::string path = std::string(VTR_TEST_DATA_DIR) + "/ui/" + name;
    if (const char* update = std::getenv("VTR_UPDATE_GOLDENS"); update && update[0] == '1') {
        std::ofstream(path) << got;
        GTEST_SKIP() << "golden written: " << path;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(got, want.str());
}

// The sprites in drawing order with their texture names and rectangles in reference-screen
// pixels of a 1024 x 768 game view (top-left origin).
struct Drawn {
    std::string name;
    float x, y, w, h;
    uint32_t rgba[4];
    float depth;
    float u0, v0, u1, v1;
};
inline std::vector<Drawn> drawn(float viewHeight = 768) {
    std::vector<Drawn> out;
    for (int i = 0; i < spriteListCount(); ++i) {
        const SpriteRecord* s = spriteListGet(spriteListNext(i));
        out.push_back({s->atlasTexture && s->atlasTexture->name ? s->atlasTexture->name : "-", s->x0,
                       viewHeight - s->y0, s->x1 - s->x0, s->y0 - s->y1,
                       {s->rgba[0], s->rgba[1], s->rgba[2], s->rgba[3]}, s->depth, s->uMin, s->vMin, s->uMax,
                       s->vMax});
    }
    return out;
}
inline const Drawn* findDrawn(const std::vector<Drawn>& list, const std::string& name, int nth = 0) {
    for (const Drawn& d : list)
        if (d.name == name && nth-- == 0) return &d;
    return nullptr;
}

}  // namespace uitest
