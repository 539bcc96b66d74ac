// The text-on-texture compositor through the fonts' own hooks: a text layer of a real face
// (a free face under an invented name) is measured and drawn into its rectangle and nowhere else,
// in its colour.
#include "core/earray.h"
#include "font/install.h"
#include "fontfixture.h"
#include "renderer/texture.h"
#include "renderer/texword.h"
#include "renderer/twcompose.h"
#include "textparser/structops.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

using fonttest::FontFixture;

TEST_F(FontFixture, TextLayersAreDrawnByTheFontsIntoTheirRectangle) {
    // The hooks are global to the process; the previous ones are kept here and put back at the end
    // for later tests.
    const TexWordFontHooks saved = texWordFontHooks();
    fontInstallTexWordHooks();
    auto* layout = static_cast<TexWord*>(std::calloc(1, sizeof(TexWord)));
    // Zeroed memory is not enough: the parse table fills in the fields' defaults before the test
    // sets its own values.
    StructInitFields(0, layout, ParseTexWord);
    layout->size[0] = 128;
    layout->size[1] = 64;
    auto* text = static_cast<TexWordLayer*>(std::calloc(1, sizeof(TexWordLayer)));
    StructInitFields(0, text, ParseTexWordLayer);
    text->type = kTwLayerText;
    text->text = strdup("Veraviri");
    text->font.face = strdup("veraviri.ttf");
    text->pos[0] = 16, text->pos[1] = 8;
    text->size[0] = 96, text->size[1] = 40;
    for (int v : {0, 200, 0}) eaiPush(&text->color, v);
    // From here the layer belongs to the layout, and destroying the layout is the one cleanup for
    // both.
    eaPush(&layout->layers, text);
    BasicTexture texture{};
    texture.name = "veraviri_sign";
    twDoComposition(layout, &texture, false);
    const TexWordLoadInfo* info = texture.texWordLoadInfo;
    ASSERT_NE(info, nullptr);
    int inside = 0, outside = 0;
    for (int y = 0; y < info->height; ++y)
        for (int x = 0; x < info->width; ++x) {
            const uint8_t* p = info->pixels + (size_t(y) * size_t(info->width) + size_t(x)) * 4;
            if (!p[3]) continue;
            // The layer covers x 16 to 112 and y 8 to 48; two pixels of slack on each side allow
            // for soft glyph edges.
            const bool in = x >= 14 && x < 114 && y >= 6 && y < 50;
            (in ? inside : outside)++;
            EXPECT_EQ(p[0], 0);
            // Blending may darken the green of 200 at the edges but must not exceed it.
            EXPECT_LE(p[1], 200);
        }
    EXPECT_GT(inside, 200) << "the letters cover a good part of the rectangle";
    EXPECT_EQ(outside, 0);
    // The composed pixels hang on the texture, not the layout, so they are freed separately.
    twLoadInfoFree(texture.texWordLoadInfo);
    StructDestroy(ParseTexWord, layout);
    texWordSetFontHooks(saved);
}

}  // namespace
