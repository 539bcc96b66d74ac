// Text-on-texture test kit: layouts built in memory, RGBA images, a font double that draws one
// solid glyph a character and remembers the style it was asked for, and byte-exact PNG goldens.
#pragma once

#include "core/earray.h"
#include "renderer/texture.h"
#include "renderer/texword.h"
#include "renderer/twcompose.h"
#include "textparser/structops.h"
#include "support/gl/glharness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace twtest {

// The copy comes from strdup, so whoever ends up owning it must release it with free. Null is
// passed through because strdup cannot take it.
inline char* dup(const char* s) { return s ? strdup(s) : nullptr; }

// Builds an earray from the list, which the struct it is stored in then owns. An empty list pushes
// nothing and gives back null rather than an array of length 0.
inline int* ints(std::initializer_list<int> values) {
    int* a = nullptr;
    for (int v : values) eaiPush(&a, v);
    return a;
}

// The memory is zeroed before StructInitFields fills it from the parse table, and type is stored
// last so that the table cannot overwrite it. Tests push the layer into a layout and free only
// that layout.
inline TexWordLayer* newLayer(int type) {
    auto* l = static_cast<TexWordLayer*>(std::calloc(1, sizeof(TexWordLayer)));
    StructInitFields(0, l, ParseTexWordLayer);
    l->type = type;
    return l;
}

// Takes the size as given, with no check: the compositing tests pass 0 and negative sides to get
// the texture's own size instead.
inline TexWord* newLayout(int width, int height) {
    auto* w = static_cast<TexWord*>(std::calloc(1, sizeof(TexWord)));
    StructInitFields(0, w, ParseTexWord);
    w->name = dup("texts/English/veraviri.texword");
    w->size[0] = width;
    w->size[1] = height;
    return w;
}

// Pictures are not part of the layout. Where one dies before this call, the test first sets the
// layer's loaded.texture to null so that no dangling pointer is left in the tree.
inline void freeLayout(TexWord* w) { StructDestroy(ParseTexWord, w); }

// A texture record with RGBA raw pixels of one colour (or a pattern), not in any table.
struct Picture {
    BasicTexture texture{};
    TexData data{};
    // The object must stay at one address and must not be copied: raw_info points at its own data
    // member, and the destructor frees the pixel block that a copy would share.
    Picture(int w, int h, uint32_t rgba) {
        texture.width = w;
        texture.height = h;
        texture.name = "veraviri_picture";
        data.width = w;
        data.height = h;
        data.format = 0x8058;
        data.size = w * h * 4;
        data.data = static_cast<uint8_t*>(std::malloc(size_t(data.size)));
        // Each pixel gets the four bytes of the value as they lie in memory, so on a little-endian
        // machine a value from rgba() lands as R, G, B, A.
        for (int i = 0; i < w * h; ++i) std::memcpy(data.data + i * 4, &rgba, 4);
        texture.raw_info = &data;
    }
    ~Picture() { std::free(data.data); }
    // Rows are packed without padding: in a picture 16 wide, (3, 2) is byte (2 * 16 + 3) * 4 =
    // 140. The coordinates are not checked.
    uint8_t* at(int x, int y) { return data.data + (size_t(y) * size_t(data.width) + size_t(x)) * 4; }
};

// The layer draws the picture: its loaded image, as the dependencies would set it.
inline void showPicture(TexWordLayer* layer, Picture& p) { layer->loaded.texture = &p.texture; }

struct FontCalls {
    std::vector<TexWordTextStyle> styles;
    std::vector<std::u16string> texts;
    std::vector<std::string> faces;
    int released = 0;
};
// The hooks are lambdas without captures, so they reach their record through this one static
// object. It outlives a test, so a test that counts calls must first assign a fresh FontCalls to
// it.
inline FontCalls& fontCalls() {
    static FontCalls calls;
    return calls;
}

// Every character is a solid glyph renderSize / 2 wide and renderSize high at scale 1.
inline TexWordFontHooks fontDouble() {
    TexWordFontHooks h;
    // The name is recorded before the answer, so failed loads are listed too. Only "missing.ttf"
    // fails, which lets a test reach the fallback to the default font.
    h.loadFace = [](const char* face) {
        fontCalls().faces.push_back(face);
        return std::strcmp(face, "missing.ttf") != 0;
    };
    h.releaseFace = [](const char*) { ++fontCalls().released; };
    // Only the length counts, not the characters. The halving is in whole numbers: 11 characters
    // at renderSize 40 measure 220 by 40, while renderSize 15 gives 7 a character.
    h.measure = [](const TexWordTextStyle& s, const char16_t*, int length, float* w, float* h2) {
        *w = float(length * (s.renderSize / 2));
        *h2 = float(s.renderSize);
    };
    // y is the bottom edge of the line, so each glyph starts at y - gh. The callback takes the
    // vertical value before the horizontal one, for position and for size alike; swapping them
    // would transpose the text.
    h.draw = [](const TexWordTextStyle& s, float x, float y, float xs, float ys, const char16_t* text, int length,
                const uint32_t colours[4], TexWordGlyphFn glyph, void* target) {
        fontCalls().styles.push_back(s);
        fontCalls().texts.emplace_back(text, size_t(length));
        // A 4 by 4 bitmap of 4 bytes a pixel, all 255. Being static, it is built once and stays
        // valid after the call returns.
        static const std::vector<uint8_t> solid(4 * 4 * 4, 255);
        const float gw = float(s.renderSize / 2) * xs, gh = float(s.renderSize) * ys;
        for (int i = 0; i < length; ++i) glyph(target, y - gh, x + float(i) * gw, gh, gw, solid.data(), 4, 4, colours);
    };
    return h;
}

// Red sits in the lowest byte: rgba(1, 2, 3, 4) is 0x04030201. Each channel is widened before its
// shift, so a high alpha never reaches the sign bit of an int.
inline uint32_t rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}
// Reads through memcpy because a byte buffer promises no alignment for a uint32_t. The result
// compares directly with rgba().
inline uint32_t pixel(const uint8_t* image, int width, int x, int y) {
    uint32_t v;
    std::memcpy(&v, image + (size_t(y) * size_t(width) + size_t(x)) * 4, 4);
    return v;
}

// Byte-exact comparison with tests/data/texwords/<name>.png; VTR_UPDATE_GOLDENS=1 rewrites it.
inline ::testing::AssertionResult matchesExactGolden(const std::string& name, const std::vector<uint8_t>& topFirst,
                                                     int width, int height) {
    // The PNG helpers take GL's bottom-first rows.
    std::vector<uint8_t> image(topFirst.size());
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(image.data() + size_t(height - 1 - y) * row, topFirst.data() + size_t(y) * row, row);
    const std::string path = std::string(VTR_TEST_DATA_DIR) + "/texwords/" + name + ".png";
    // Only the first character is looked at, so unset, empty or "0" compares as usual. An updating
    // run succeeds without comparing anything, so it proves nothing about the pixels.
    if (const char* update = std::getenv("VTR_UPDATE_GOLDENS"); update && *update == '1') {
        if (!vtrtest::pngWrite(path, image, width, height, "software"))
            return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess();
    }
    std::vector<uint8_t> golden;
    int gw = 0, gh = 0;
    std::string tag;
    // A golden that does not exist fails the test and is not created. The tag is read but takes no
    // part in the comparison.
    if (!vtrtest::pngRead(path, &golden, &gw, &gh, &tag)) return ::testing::AssertionFailure() << "no golden " << path;
    if (gw != width || gh != height) return ::testing::AssertionFailure() << name << ": size " << gw << "x" << gh;
    // The reported index counts in the flipped image: for 16 by 16, byte 0 belongs to the bottom
    // left pixel and byte 960 starts the top row.
    for (size_t i = 0; i < image.size(); ++i)
        if (image[i] != golden[i])
            return ::testing::AssertionFailure() << name << ": byte " << i << " is " << int(image[i]) << ", golden "
                                                 << int(golden[i]);
    return ::testing::AssertionSuccess();
}

}  // namespace twtest
