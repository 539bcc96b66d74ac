// Layer compositing: canvas and reduction, layer order, the five blends and their weights,
// sub-layers, filters, text layers through the font hooks, and byte-exact goldens.
#include "core/language/menumessages.h"
#include "core/language/msgstore.h"
#include "renderer/texfile.h"
#include "renderer/texwords.h"
#include "renderer/twcompose.h"
#include "texwordkit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace twtest;

namespace {

// Every test gets its own fixture object, but the font hooks, the reduction levels, the canvas cap
// and the message store are global. SetUp puts the first three into a known state and TearDown
// resets them all.
class TwCompose : public ::testing::Test {
protected:
    void SetUp() override {
        texWordsResetStateForTests();
        // Saved before the double is installed; the other way round, TearDown would put the double
        // back.
        saved_ = texWordFontHooks();
        texWordSetFontHooks(fontDouble());
        fontCalls() = FontCalls{};
        texSetReductionLevels(0, 0);
        twSetMaxCanvasSideForTests(0);
        texture_.name = "veraviri_sign";
    }
    // Runs after the test body has returned, so pictures declared there are already gone while the
    // layouts still exist. That is why the tests clear loaded.texture themselves.
    void TearDown() override {
        twLoadInfoFree(texture_.texWordLoadInfo);
        texture_.texWordLoadInfo = nullptr;
        for (TexWord* w : layouts_) freeLayout(w);
        texWordSetFontHooks(saved_);
        texSetReductionLevels(0, 0);
        twSetMaxCanvasSideForTests(0);
        menuMessagesReplaceTextureWordStore(nullptr);
        texWordsResetStateForTests();
    }
    // The fixture owns the layout and frees it in TearDown, together with what was pushed into it.
    // Tests must not free it.
    TexWord* layout(int w, int h) {
        layouts_.push_back(newLayout(w, h));
        return layouts_.back();
    }
    // The result belongs to texture_, which TearDown frees. Every composition of a test goes
    // through the same record, so read one result before asking for the next.
    TexWordLoadInfo* compose(TexWord* w) {
        twDoComposition(w, &texture_, false);
        return texture_.texWordLoadInfo;
    }
    // Returns a copy, 4 bytes a pixel with the top row first, which stays valid after another
    // compose(). The last composition must have left a load info, as no null check is made.
    std::vector<uint8_t> pixels() const {
        const TexWordLoadInfo* i = texture_.texWordLoadInfo;
        return std::vector<uint8_t>(i->pixels, i->pixels + size_t(i->width) * size_t(i->height) * 4);
    }

    BasicTexture texture_{};
    std::vector<TexWord*> layouts_;
    TexWordFontHooks saved_;
};

TEST_F(TwCompose, CanvasSizesFollowTheLayoutTheTextureAndTheReduction) {
    // The canvas is rounded up to powers of two, the cover is the part the layout really fills,
    // and the full size ignores the reduction. 300 x 100 gets a 512 x 128 canvas; with the
    // reduction of 2 that becomes 256 x 64 and the cover 150 x 50, while the full size stays 300 x
    // 100.
    struct Case {
        const char* name;
        int layoutW, layoutH, textureW, textureH, reduction, maxSide;
        int canvasW, canvasH, coverW, coverH, fullW, fullH;
    } cases[] = {
        {"0x0 on 0x0", 0, 0, 0, 0, 0, 0, 128, 128, 128, 128, 128, 128},
        {"texture size", 0, 0, 64, 32, 0, 0, 64, 32, 64, 32, 64, 32},
        {"300x100", 300, 100, 0, 0, 0, 0, 512, 128, 300, 100, 300, 100},
        {"one reduction", 300, 100, 0, 0, 2, 0, 256, 64, 150, 50, 300, 100},
        {"negative is none", -5, -7, 16, 8, 0, 0, 16, 8, 16, 8, 16, 8},
        {"capped", 1 << 30, 1 << 30, 0, 0, 0, 64, 64, 64, 64, 64, 64, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        texSetReductionLevels(c.reduction, 0);
        twSetMaxCanvasSideForTests(c.maxSide);
        texture_.width = c.textureW;
        texture_.height = c.textureH;
        TexWord* w = layout(c.layoutW, c.layoutH);
        TexWordLayer* fill = newLayer(kTwLayerImage);
        // Opaque white stretched over the whole layout makes alpha 255 the mark of a covered
        // pixel.
        Picture white(4, 4, 0xFFFFFFFFu);
        showPicture(fill, white);
        fill->stretch = kTwStretchFull;
        eaPush(&w->layers, fill);
        const TexWordLoadInfo* info = compose(w);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->width, c.canvasW);
        EXPECT_EQ(info->height, c.canvasH);
        EXPECT_EQ(info->fullWidth, c.fullW);
        EXPECT_EQ(info->fullHeight, c.fullH);
        const std::vector<uint8_t> px = pixels();
        int coverW = 0, coverH = 0;
        // Counts the covered pixels along the top row for the width and down the left column for
        // the height. Canvas beyond the layout must not have alpha 255, or the counts would come
        // out as the canvas size.
        for (int x = 0; x < info->width; ++x) coverW += px[size_t(x) * 4 + 3] == 255;
        for (int y = 0; y < info->height; ++y) coverH += px[size_t(y) * size_t(info->width) * 4 + 3] == 255;
        EXPECT_EQ(coverW, c.coverW);
        EXPECT_EQ(coverH, c.coverH);
        // The picture dies at the end of this round, but the layer lives on until TearDown.
        fill->loaded.texture = nullptr;
    }
}

// Layers are painted from the last listed to the first. The red one covers x and y from 2 to 5, so
// (3, 3) is red and (0, 0) still shows the blue one below.
TEST_F(TwCompose, TheFirstLayerListedEndsOnTopAndNoLayersIsTransparent) {
    Picture red(8, 8, rgba(255, 0, 0, 255)), blue(8, 8, rgba(0, 0, 255, 255));
    TexWord* w = layout(8, 8);
    TexWordLayer* top = newLayer(kTwLayerImage);
    TexWordLayer* below = newLayer(kTwLayerImage);
    showPicture(top, red);
    showPicture(below, blue);
    top->pos[0] = top->pos[1] = 2;
    top->size[0] = top->size[1] = 4;
    eaPush(&w->layers, top);
    eaPush(&w->layers, below);
    compose(w);
    const std::vector<uint8_t> px = pixels();
    EXPECT_EQ(pixel(px.data(), 8, 3, 3), rgba(255, 0, 0, 255));
    EXPECT_EQ(pixel(px.data(), 8, 0, 0), rgba(0, 0, 255, 255));
    top->loaded.texture = below->loaded.texture = nullptr;

    // A layout without layers must still give a canvas, with every byte 0. ASSERT stops at the
    // first wrong byte instead of reporting each one.
    compose(layout(8, 8));
    for (uint8_t b : pixels()) ASSERT_EQ(b, 0);
}

// The five blends over fixed pixels: bottom B, top T, expected result.
TEST_F(TwCompose, EachBlendModeGivesItsResultAndTheWeightMixesIt) {
    // Multiply works as a * b >> 8, so white is not quite neutral: 128 * 255 >> 8 = 127. Add
    // weighs colours by alpha and divides by the summed alpha, capped at 255: (100 * 51 + 0 * 51)
    // / 102 = 50. Subtract stops at 0, as in 50 - 60. Replace gives the bottom pixel, and weight 0
    // does so for any blend.
    struct Case {
        const char* name;
        int mode;
        float weight;
        uint32_t bottom, top, expected;
    } cases[] = {
        {"overlay opaque", kTwBlendOverlay, 1, rgba(10, 20, 30, 255), rgba(200, 100, 50, 255), rgba(200, 100, 50, 255)},
        {"overlay clear", kTwBlendOverlay, 1, rgba(10, 20, 30, 255), rgba(200, 100, 50, 0), rgba(10, 20, 30, 255)},
        {"overlay half", kTwBlendOverlay, 1, rgba(0, 0, 0, 255), rgba(255, 255, 255, 128), rgba(128, 128, 128, 255)},
        {"overlay on clear", kTwBlendOverlay, 1, rgba(0, 0, 0, 0), rgba(255, 0, 0, 128), rgba(255, 0, 0, 128)},
        {"multiply", kTwBlendMultiply, 1, rgba(255, 128, 10, 255), rgba(255, 255, 255, 255), rgba(254, 127, 9, 254)},
        {"add clear top", kTwBlendAdd, 1, rgba(1, 2, 3, 40), rgba(9, 9, 9, 0), rgba(1, 2, 3, 40)},
        {"add clear bottom", kTwBlendAdd, 1, rgba(1, 2, 3, 0), rgba(9, 9, 9, 40), rgba(9, 9, 9, 40)},
        {"add", kTwBlendAdd, 1, rgba(100, 0, 0, 255), rgba(0, 100, 0, 255), rgba(100, 100, 0, 255)},
        {"add partial", kTwBlendAdd, 1, rgba(100, 0, 0, 51), rgba(0, 100, 0, 51), rgba(50, 50, 0, 102)},
        {"subtract", kTwBlendSubtract, 1, rgba(100, 50, 10, 255), rgba(30, 60, 10, 5), rgba(70, 0, 0, 250)},
        {"replace", kTwBlendReplace, 1, rgba(1, 2, 3, 4), rgba(9, 9, 9, 9), rgba(1, 2, 3, 4)},
        {"weight 0", kTwBlendMultiply, 0, rgba(255, 128, 10, 255), rgba(0, 0, 0, 0), rgba(255, 128, 10, 255)},
        {"weight half", kTwBlendOverlay, 0.5f, rgba(0, 0, 0, 255), rgba(255, 255, 255, 255), rgba(126, 126, 126, 254)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t b[4], t[4], out[4];
        std::memcpy(b, &c.bottom, 4);
        std::memcpy(t, &c.top, 4);
        twBlendPixels(out, b, t, 1, 1, c.mode, c.weight, false);
        uint32_t got;
        std::memcpy(&got, out, 4);
        // On failure the value is printed in hex with alpha first, because red is the lowest byte:
        // rgba(254, 127, 9, 254) reads fe097ffe.
        EXPECT_EQ(got, c.expected) << std::hex << got;
    }
}

// Every blend over pictures of mixed pixels (clear, opaque and partial alphas, widths that are no
// multiple of four), into a third image and in place over either source: byte-exact goldens.
TEST_F(TwCompose, BlendsOfMixedPicturesMatchTheirGoldens) {
    constexpr int kW = 37, kH = 64;
    // The hashes below hold for exactly this sequence. Another seed, or one more or one fewer call
    // of next(), changes them all.
    uint32_t seed = 12345;
    // A linear congruential generator that relies on uint32_t wrapping at 2^32. Users take the top
    // bits, since the low bits of such a generator repeat after short periods.
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    auto picture = [&] {
        std::vector<uint8_t> p(size_t(kW) * kH * 4);
        for (size_t i = 0; i < p.size(); ++i) p[i] = uint8_t(next() >> 24);
        for (size_t px = 0; px < p.size() / 4; ++px) {
            // The shift leaves 0 to 7: 0 and 1 make the pixel clear, 2 and 3 opaque, and 4 to 7
            // keep the random alpha.
            const uint32_t kind = next() >> 29;  // a quarter each clear and opaque
            if (kind < 2) p[px * 4 + 3] = 0;
            else if (kind < 4) p[px * 4 + 3] = 255;
        }
        return p;
    };
    // Bottom is generated before top, as the declarators run in order. Swapping them would give
    // each the other's pixels.
    const std::vector<uint8_t> bottom = picture(), top = picture();
    // The 32-bit FNV-1a hash: xor the byte in, then multiply, with the overflow wrapping. It
    // stands in for storing all 37 * 64 * 4 = 9472 bytes of each result.
    auto fnv = [](const std::vector<uint8_t>& bytes) {
        uint32_t h = 2166136261u;
        for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
        return h;
    };
    struct Case {
        int mode;
        float weight;
        uint32_t golden;
    } cases[] = {
        {kTwBlendOverlay, 1, 3805712878u},  {kTwBlendMultiply, 1, 2209151700u},
        {kTwBlendAdd, 1, 968534998u},       {kTwBlendSubtract, 1, 551400706u},
        {kTwBlendOverlay, 0.5f, 485464304u}, {kTwBlendMultiply, 0.5f, 3199475717u},
        {kTwBlendAdd, 0.5f, 3004024239u},   {kTwBlendSubtract, 0.5f, 4092577934u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " weight " << c.weight);
        // The in-place runs work on copies, so bottom and top stay unchanged for the next case.
        std::vector<uint8_t> third(bottom.size()), onBottom = bottom, onTop = top;
        twBlendPixels(third.data(), bottom.data(), top.data(), kW, kH, c.mode, c.weight, false);
        twBlendPixels(onBottom.data(), onBottom.data(), top.data(), kW, kH, c.mode, c.weight, false);
        twBlendPixels(onTop.data(), bottom.data(), onTop.data(), kW, kH, c.mode, c.weight, false);
        // The hash is printed in decimal, as in the table, so that an intended change of a blend
        // can be carried over.
        EXPECT_EQ(fnv(third), c.golden) << fnv(third);
        EXPECT_EQ(onBottom, third) << "in place over the bottom";
        EXPECT_EQ(onTop, third) << "in place over the top";
    }
}

TEST_F(TwCompose, AClearLayerLeavesTheLayersBelowAndSubLayersBlendByTheirWeight) {
    // The clear picture has a colour of its own, which would show up if compositing ignored its
    // alpha of 0.
    Picture clear(8, 8, rgba(50, 60, 70, 0)), base(8, 8, rgba(200, 100, 40, 255)), white(8, 8, 0xFFFFFFFFu);
    struct Case {
        const char* name;
        int subBlend;
        float weight;
        uint32_t expected;
    } cases[] = {
        {"weight 0", kTwBlendSubtract, 0, rgba(200, 100, 40, 255)},
        {"multiply white", kTwBlendMultiply, 1, rgba(199, 99, 39, 254)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TexWord* w = layout(8, 8);
        TexWordLayer* parent = newLayer(kTwLayerImage);
        showPicture(parent, base);
        TexWordLayer* sub = newLayer(kTwLayerImage);
        showPicture(sub, white);
        // The sub-layer now belongs to its parent, so freeing the layout covers both.
        eaPush(&parent->sublayers, sub);
        parent->subBlend = c.subBlend;
        parent->subBlendWeight = c.weight;
        eaPush(&w->layers, parent);
        compose(w);
        EXPECT_EQ(pixel(pixels().data(), 8, 4, 4), c.expected);
        // Base and white live until the end of the test, but the layouts are freed only after
        // that, in TearDown.
        sub->loaded.texture = parent->loaded.texture = nullptr;
    }
    // A layer with alpha 0 everywhere over an opaque one, as the top layer, changes nothing.
    TexWord* w = layout(8, 8);
    TexWordLayer* top = newLayer(kTwLayerImage);
    showPicture(top, clear);
    TexWordLayer* under = newLayer(kTwLayerImage);
    showPicture(under, base);
    // The clear layer is listed first and is therefore painted last, over the opaque one.
    eaPush(&w->layers, top);
    eaPush(&w->layers, under);
    compose(w);
    EXPECT_EQ(pixel(pixels().data(), 8, 1, 1), rgba(200, 100, 40, 255));
    top->loaded.texture = under->loaded.texture = nullptr;
}

// Half scale turns the 40-unit rectangle into 20 pixels. With font.size 0 the text is rendered at
// twice the rectangle's height, 40, and shrunk to fit.
TEST_F(TwCompose, TextFillsItsRectangleAtTheSizeItWasAskedFor) {
    TexWord* w = layout(64, 64);
    TexWordLayer* text = newLayer(kTwLayerText);
    text->text = dup("VeraviriKey");
    text->font.face = dup("veraviri.ttf");
    text->font.size = 0;
    text->font.drop[0] = text->font.drop[1] = 1;
    text->font.outline = 1;
    text->pos[0] = 4, text->pos[1] = 8;
    text->size[0] = 40, text->size[1] = 40;
    eaPush(&w->layers, text);
    texSetReductionLevels(3, 0);  // 64 > 16 and at least one step: 32 x 32, scale 0.5
    compose(w);
    // An ASSERT, since styles[0] is read next and an empty vector would make that undefined.
    ASSERT_EQ(fontCalls().styles.size(), 1u);
    const TexWordTextStyle& s = fontCalls().styles[0];
    EXPECT_EQ(s.renderSize, 40) << "twice the 20-pixel rectangle";
    EXPECT_EQ(s.dropX, 1);
    EXPECT_EQ(s.outline, 1);
    EXPECT_STREQ(s.face, "veraviri.ttf");
    EXPECT_EQ(fontCalls().texts[0], u"VeraviriKey") << "an unknown key shows as itself";
    // The glyphs stand in the rectangle (2, 4) .. (22, 24) of the 32 x 32 canvas.
    const std::vector<uint8_t> px = pixels();
    // Alpha is probed at (9, 10) inside the rectangle, (10, 2) above it and (26, 10) to its right.
    // The font double measures the 11 characters as 220 x 40, so the last probe would be covered
    // if the text were not squeezed into the width.
    EXPECT_EQ(px[size_t((10 * 32 + 9) * 4 + 3)], 255);
    EXPECT_EQ(px[size_t((2 * 32 + 10) * 4 + 3)], 0);
    EXPECT_EQ(px[size_t((10 * 32 + 26) * 4 + 3)], 0);
    EXPECT_EQ(twTextRenderSize(text, 40), 80);
}

TEST_F(TwCompose, ParametersReplaceTheirTextsAndOthersAreTranslated) {
    // The test does not free the store itself; TearDown takes it out of use by installing null.
    MessageStore* store = msCreate(true);
    initMessageStore(store, 0, nullptr);
    msAddMessage(store, "TexWordParam3", "Third (translated)", nullptr);
    msAddMessage(store, "VeraviriGreeting", "Hello Veraviri", nullptr);
    menuMessagesReplaceTextureWordStore(store);
    // Only two parameters are given, so TexWordParam3 has none and must fall back to its message
    // in the store.
    TexWordParams params{};
    eaPush(&params.parameters, dup("First"));
    eaPush(&params.parameters, dup("Second"));
    texture_.texWordParams = &params;
    struct Case {
        const char* text;
        const char16_t* shown;
    } cases[] = {{"TexWordParam1", u"First"},
                 {"TexWordParam2", u"Second"},
                 {"TexWordParam3", u"Third (translated)"},
                 {"VeraviriGreeting", u"Hello Veraviri"},
                 {"Veraviri 100%s %d", u"Veraviri 100%s %d"}};  // no arguments are read for a '%'
    for (const Case& c : cases) {
        // Without the reset, texts[0] would still be the text of the first case.
        fontCalls() = FontCalls{};
        TexWord* w = layout(16, 16);
        TexWordLayer* text = newLayer(kTwLayerText);
        text->text = dup(c.text);
        eaPush(&w->layers, text);
        compose(w);
        ASSERT_EQ(fontCalls().texts.size(), 1u) << c.text;
        EXPECT_EQ(fontCalls().texts[0], c.shown) << c.text;
    }
    // The parameters live on this test's stack, while texture_ is still used in TearDown, so the
    // link has to be cut here.
    texture_.texWordParams = nullptr;
    // The strings came from strdup and are freed one by one, while the array that lists them still
    // exists.
    for (int i = 0; i < eaSize(&params.parameters); ++i) std::free(params.parameters[i]);
    eaDestroy(&params.parameters);
}

// At a scale of 0.25 an offset of 1 would shrink to 0.25 and vanish in whole pixels, so it is held
// at 1. An offset of 0 must stay 0, which dropY checks.
TEST_F(TwCompose, ADropShadowOfOnePixelStillOffsetsByOneAtAQuarterScale) {
    TexWord* w = layout(64, 64);
    TexWordLayer* text = newLayer(kTwLayerText);
    text->text = dup("A");
    text->font.face = dup("missing.ttf");
    text->font.drop[0] = 1;
    eaPush(&w->layers, text);
    texSetReductionLevels(4, 0);  // 64 -> 16 by two steps: scale 0.25
    compose(w);
    // twLastCanvas() describes the most recent composition, so it is read before anything else is
    // composed.
    EXPECT_FLOAT_EQ(twLastCanvas().scaleX, 0.25f);
    ASSERT_EQ(fontCalls().styles.size(), 1u);
    EXPECT_EQ(fontCalls().styles[0].dropX, 1);
    EXPECT_EQ(fontCalls().styles[0].dropY, 0);
    EXPECT_EQ(fontCalls().styles[0].face, nullptr) << "a face that does not load draws in the default font";
}

// One picture through every blend as a sub-layer and every filter, kept as exact goldens.
TEST_F(TwCompose, BlendAndFilterGoldensAreByteExact) {
    Picture base(16, 16, 0), over(16, 16, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Red grows to the right, green downwards, and alpha falls from 255 to 135, so each
            // column and row brings other inputs to the blend.
            const uint32_t b = rgba(uint8_t(x * 16), uint8_t(y * 16), 128, uint8_t(255 - x * 8));
            // A disc of radius 5 around (8, 8) with alphas of 160 to 224, on a ground whose alpha
            // rises only from 0 to 60. The hard edge gives the blur and the shadow something to
            // spread.
            const uint32_t t = (x - 8) * (x - 8) + (y - 8) * (y - 8) < 25 ? rgba(240, 200, 40, uint8_t(128 + y * 8))
                                                                        : rgba(20, 40, 220, uint8_t(x * 4));
            std::memcpy(base.at(x, y), &b, 4);
            std::memcpy(over.at(x, y), &t, 4);
        }
    const char* blends[] = {"overlay", "multiply", "add", "subtract", "replace"};
    for (int mode = 0; mode < 5; ++mode) {
        TexWord* w = layout(16, 16);
        TexWordLayer* parent = newLayer(kTwLayerImage);
        showPicture(parent, base);
        TexWordLayer* sub = newLayer(kTwLayerImage);
        showPicture(sub, over);
        eaPush(&parent->sublayers, sub);
        parent->subBlend = mode;
        // A weight below 1 makes the goldens cover the mixing step as well as the blend itself.
        parent->subBlendWeight = 0.75f;
        eaPush(&w->layers, parent);
        compose(w);
        // EXPECT lets the remaining modes run after a mismatch, so one run shows every golden that
        // differs.
        EXPECT_TRUE(matchesExactGolden(std::string("blend_") + blends[mode], pixels(), 16, 16));
        parent->loaded.texture = sub->loaded.texture = nullptr;
    }
    // One row for each golden, named like its file. The offset is in dx and dy, and filter_none
    // serves as the picture passing through a filter that has no effect of its own.
    struct Filter {
        const char* name;
        int type, magnitude;
        float percent, spread;
        int dx, dy, blend;
    } filters[] = {
        {"filter_none", kTwFilterNone, 1, 1, 0, 0, 0, kTwBlendOverlay},
        {"filter_blur", kTwFilterBlur, 2, 1, 0, 1, 1, kTwBlendReplace},
        {"filter_dropshadow", kTwFilterDropShadow, 2, 1, 0.5f, 2, 2, kTwBlendOverlay},
        {"filter_desaturate", kTwFilterDesaturate, 1, 0.6f, 0, 0, 0, kTwBlendReplace},
    };
    for (const Filter& f : filters) {
        TexWord* w = layout(16, 16);
        TexWordLayer* layer = newLayer(kTwLayerImage);
        showPicture(layer, over);
        auto* filter = static_cast<TexWordFilter*>(std::calloc(1, sizeof(TexWordFilter)));
        // The same order as in newLayer(): zeroed memory, then the parse table's values, then the
        // fields of this case, which must come last.
        StructInitFields(0, filter, ParseTexWordFilter);
        filter->type = f.type;
        filter->magnitude = f.magnitude;
        filter->percent = f.percent;
        filter->spread = f.spread;
        filter->offset[0] = f.dx;
        filter->offset[1] = f.dy;
        filter->blend = f.blend;
        // Every filter is given the same colour, whatever its type. The array is built anew each
        // time because each filter owns its own.
        filter->color = ints({10, 0, 60, 220});
        // From here on the filter belongs to the layer and is released with the layout, so the
        // test never frees it.
        eaPush(&layer->filters, filter);
        eaPush(&w->layers, layer);
        compose(w);
        EXPECT_TRUE(matchesExactGolden(f.name, pixels(), 16, 16));
        layer->loaded.texture = nullptr;
    }
}

}  // namespace
