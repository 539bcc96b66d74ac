/*
 * Drives the glyph renderer from the bottom up: pixel operations on tiny luminance/alpha images,
 * then cached glyph lookups, then whole strings drawn as sprites or handed to a compositor. The
 * FontFixture tests share a chain, a context and a manager; a lookup goes through the chain to the
 * manager's glyph cache, and drawing turns the glyphs found into records on the global sprite
 * list. Several tests draw the same text by two routes, or twice by one, and compare the records.
 * The sprite list, scale mode and compositor outlive a test, so tests that change them put them
 * back or reset them.
 */
#include "font/fontfixture.h"

#include "font/ttutf.h"
#include "graphics/atlas.h"

#include "ui/sprite.h"

#include <cmath>
#include <cstring>
#include <string>
#include <thread>

namespace {

using fonttest::FontFixture;

// Takes two bytes per pixel, so a full image is 18 bytes. The size is fixed at 3 x 3 whatever the
// list holds: callers passing an empty list must fill pixels themselves before using the image.
TTGlyphBitmap image3(std::initializer_list<uint8_t> la) {
    TTGlyphBitmap b;
    b.width = 3;
    b.height = 3;
    b.pixels.assign(la);
    return b;
}

// Luminance/alpha pairs, row by row.
TEST(GlyphImage, OperationsOnThreeByThree) {
    // Only the centre pixel (1, 1) is set, at bytes 8 and 9. Spread therefore reaches all nine
    // pixels, as each has the centre within one step, giving 10 + 200 = 210 and 50 + 100 = 150
    // everywhere.
    const TTGlyphBitmap src = image3({0, 0, 0, 0, 0, 0, 0, 0, 200, 100, 0, 0, 0, 0, 0, 0, 0, 0});
    const TTGlyphBitmap dstBase = image3({10, 50, 10, 50, 10, 50, 10, 50, 10, 50, 10, 50, 10, 50, 10, 50, 10, 50});
    struct Case {
        const char* name;
        TTImageOp op;
        std::vector<uint8_t> want;
    } cases[] = {
        {"copy", TTImageOp::Copy, {0, 0, 0, 0, 0, 0, 0, 0, 200, 100, 0, 0, 0, 0, 0, 0, 0, 0}},
        // a = 100: luminance (1 - 100/255) * 10 + 100/255 * 200 = 84, alpha max(50, 100).
        {"over", TTImageOp::Over, {10, 50, 10, 50, 10, 50, 10, 50, 84, 100, 10, 50, 10, 50, 10, 50, 10, 50}},
        {"spread", TTImageOp::Spread,
         {210, 150, 210, 150, 210, 150, 210, 150, 210, 150, 210, 150, 210, 150, 210, 150, 210, 150}},
        // Centre trunc(1.0 * 150 * 0.8) = 120, neighbours trunc(0.5 * 150 * 0.8) = 60.
        {"blur", TTImageOp::Blur, {210, 60, 210, 60, 210, 60, 210, 60, 210, 120, 210, 60, 210, 60, 210, 60, 210, 60}},
    };
    for (const Case& c : cases) {
        // Each operation writes into its destination, so every case starts from a fresh copy of
        // the base.
        TTGlyphBitmap dst = dstBase;
        ttImageComposite(src, &dst, 0, 0, c.op);
        EXPECT_EQ(dst.pixels, c.want) << c.name;
    }
    // Darkening zeroes the luminance and takes alpha to four fifths in steps of 4, as a / 5 * 4 in
    // integers does: 9 gives 1 * 4 = 4, 4 gives 0, and 254 gives 50 * 4 = 200 rather than 203.
    TTGlyphBitmap dark = image3({9, 255, 9, 9, 9, 4, 9, 5, 9, 0, 9, 100, 9, 1, 9, 6, 9, 254});
    ttImageDarken(&dark);
    EXPECT_EQ(dark.pixels, (std::vector<uint8_t>{0, 204, 0, 4, 0, 0, 0, 4, 0, 0, 0, 80, 0, 0, 0, 4, 0, 200}));

    // An offset past the edge writes nothing outside the destination.
    TTGlyphBitmap dst = dstBase;
    ttImageComposite(src, &dst, 2, 2, TTImageOp::Copy);
    std::vector<uint8_t> want = dstBase.pixels;
    want[16] = want[17] = 0;  // only the source's corner lands, on (2, 2)
    EXPECT_EQ(dst.pixels, want);
}

TEST(GlyphImage, BoldOutlineAndShadowSizes) {
    // The cases sit on both sides of each threshold: nothing is added at 4 points, one pixel from
    // 5 to 9, two from 10, and still two at 40. The advance grows with the width, so emboldened
    // letters do not overlap.
    struct Case {
        int pointSize, wantWider;
    } bold[] = {{4, 0}, {5, 1}, {9, 1}, {10, 2}, {40, 2}};
    for (const Case& c : bold) {
        TTGlyphBitmap g = image3({});
        g.pixels.assign(18, 0);
        g.advance = 7;
        ttGlyphSyntheticBold(&g, c.pointSize);
        EXPECT_EQ(g.width, 3 + c.wantWider) << c.pointSize;
        EXPECT_EQ(g.advance, 7 + c.wantWider) << c.pointSize;
    }
    TTGlyphBitmap g = image3({});
    g.pixels.assign(18, 0);
    g.top = 5;
    g.advance = 7;
    // With the default of 3, both dimensions gain 3 on each side (3 + 6 = 9). The top rises by the
    // full 6, from 5 to 11, but the advance gains 3 only, from 7 to 10.
    ttGlyphOutline(&g, 0);
    EXPECT_EQ(g.width, 9) << "width 0 draws 3";
    EXPECT_EQ(g.height, 9);
    EXPECT_EQ(g.top, 11);
    EXPECT_EQ(g.advance, 10);
    TTGlyphBitmap s = image3({});
    s.pixels.assign(18, 0);
    // The image grows by the offset plus two further pixels in each direction: 3 + 2 + 2 = 7 wide
    // and 3 + 1 + 2 = 6 high.
    ttGlyphDropShadow(&s, 2, 1, 1);
    EXPECT_EQ(s.width, 7);
    EXPECT_EQ(s.height, 6);
}

TEST_F(FontFixture, StylesAreDistinctEntriesAndBoldUsesItsFile) {
    ttChar* plain = ttFMGetCachedTexture(chain, &context, 'H');
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(plain->texture, nullptr);
    EXPECT_EQ(ttFMGetCachedTexture(chain, &context, 'H'), plain);

    // Styles are set on copies, so the fixture's context stays plain and plain remains the entry
    // to compare with.
    TTDrawContext bold = context;
    bold.flags = kTTBold;
    ttChar* b = ttFMGetCachedTexture(chain, &bold, 'H');
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, plain);
    EXPECT_EQ(chain->fonts[0]->boldState, kTTVariantLoaded) << "veraviribd.ttf";

    // No bold file: synthetic bold, two pixels wider at 16 points.
    TTFontChain* mono = ttFontChainCreate();
    // This chain holds a single face, so the bold lookup has no other face to turn to. It is
    // registered with the fixture's manager, which then holds glyphs for two chains.
    ttFontChainAppend(mono, ttFontLoadCached("solomon.ttf", 1, nullptr));
    ttCacheRegisterChain(manager, mono);
    TTDrawContext m = context;
    m.chain = mono;
    ttChar* mp = ttFMGetCachedTexture(mono, &m, 'H');
    m.flags = kTTBold;
    ttChar* mb = ttFMGetCachedTexture(mono, &m, 'H');
    ASSERT_TRUE(mp && mb);
    EXPECT_EQ(mono->fonts[0]->boldState, kTTVariantMissing);
    EXPECT_EQ(mb->width, mp->width + 2);
    EXPECT_EQ(mb->advance, mp->advance + 2);

    // Both offsets are too large for this size and are cut to 4. The lookup changes the caller's
    // context, so code that places the glyph afterwards sees the offset really drawn, and the
    // image is 4 pixels wider, not 6.
    TTDrawContext shadow = context;
    shadow.flags = kTTDropShadow;
    shadow.shadowX = 6;
    shadow.shadowY = 9;
    ttChar* sh = ttFMGetCachedTexture(chain, &shadow, 'H');
    ASSERT_NE(sh, nullptr);
    EXPECT_EQ(shadow.shadowX, 4) << "written back";
    EXPECT_EQ(shadow.shadowY, 4);
    EXPECT_EQ(sh->width, plain->width + 4);

    // Releasing detaches the chain from the manager while both still exist. The chain goes next,
    // and the face it points to is unloaded last.
    ttFontRelease(mono);
    EXPECT_EQ(mono->manager, nullptr);
    ttFontChainDestroy(mono);
    ttFontUnloadCached("solomon.ttf");
}

TEST_F(FontFixture, AstralCharactersHaveKeysOfTheirOwn) {
    // Two code points sharing their low 16 bits must not share a glyph.
    ttChar* latin = ttFMGetCachedTexture(chain, &context, 0x0041);
    // Looked up second, when the entry for 0x41 already exists. A key cut to 16 bits would find
    // it, as 0x10041 & 0xffff is 0x41, and return the letter A instead of null.
    ttChar* astral = ttFMGetCachedTexture(chain, &context, 0x10041);
    EXPECT_NE(latin, nullptr);
    EXPECT_EQ(astral, nullptr);
}

TEST_F(FontFixture, SizesAreClampedAndOldGlyphsEvicted) {
    TTDrawContext huge = context;
    huge.pointSize = huge.renderSize = 2000;
    float xs = 1, ys = 1;
    // The size and both scales are passed by address and may be rewritten, which is why xs and ys
    // are set back to 1 before the second call.
    ttNormaliseSize(&huge, &xs, &ys);
    EXPECT_EQ(huge.pointSize, kTTMaxPixelSize);
    TTDrawContext zero = context;
    zero.renderSize = 0;
    zero.scaledAdvance = 1;
    xs = ys = 1;
    ttNormaliseSize(&zero, &xs, &ys);
    EXPECT_EQ(zero.renderSize, 16) << "render size 0 is the point size";

    // The budget counts pixels, not glyphs, and is too small for 26 letters at this size, so the
    // loop must evict as it goes. The map and the lru list have to shrink together: a glyph left
    // in just one of them would make their sizes differ.
    ttCacheSetPixelBudget(manager, 2000);
    for (char16_t c = 'A'; c <= 'Z'; ++c) ttFMGetCachedTexture(chain, &context, c);
    EXPECT_LE(manager->pixels, 2000);
    EXPECT_LT(manager->glyphs.size(), 26u);
    EXPECT_EQ(manager->glyphs.size(), manager->lru.size());
    EXPECT_NE(ttFMGetCachedTexture(chain, &context, 'A'), nullptr) << "an evicted glyph renders again";
}

TEST_F(FontFixture, DrawingQueuesOneSpritePerVisibleGlyph) {
    const uint32_t white[4] = {~0u, ~0u, ~0u, ~0u};
    spriteListReset();
    // The length of 100 is only an upper bound; drawing stops at the terminator after four
    // characters.
    ttFontDrawStringQueued(100, white, &context, 10, 50, 5, 1, 1, u"Va v");
    EXPECT_EQ(spriteListCount(), 3) << "the space has no image";
    spriteListReset();
    // One zero scale is enough to draw nothing, here the horizontal one. The point size must come
    // back to 16 on this path too, as the context is the caller's.
    ttFontDrawStringQueued(100, white, &context, 10, 50, 5, 0, 1, u"Va");
    EXPECT_EQ(spriteListCount(), 0) << "scale 0 draws nothing";
    EXPECT_EQ(context.pointSize, 16) << "sizes restored";
}

// What a string's glyphs filed one at a time, each by its own sprite call, would file.
int fileGlyphAlone(TTGlyphDrawRecord* r) {
    // Called once per glyph by ttFontDrawString with the record filled in for that glyph. A glyph
    // without a texture, such as a space, files no sprite but still reports 1.
    if (r->glyph->texture)
        display_sprite_ex(r->glyph->texture, nullptr, r->x, r->y, r->z, r->xScale, r->yScale, r->rgba[0], r->rgba[1],
                          r->rgba[2], r->rgba[3], 0, 0, 1, 1, 0, 0, r->clip, kPosModePixels, 0, 0);
    return 1;
}

// Builds the expected result for the queued call. The start is rounded up here, 10.3 to 11 and
// 50.5 to 51, because ttFontDrawStringQueued is given the raw position and must arrive at the same
// sprites. The clip is read when this runs, so a clip has to be pushed beforehand.
void drawGlyphByGlyph(TTDrawContext* c, float x, float y, float z, float scale, const char16_t* text,
                      const uint32_t rgba[4]) {
    TTGlyphDrawRecord r;
    r.callback = fileGlyphAlone;
    r.z = z;
    r.clip = clipperGetCurrent();
    for (int i = 0; i < 4; ++i) r.rgba[i] = rgba[i];
    ttFontDrawString(c, &r, std::ceil(x), std::ceil(y), scale, scale, text, ttUtf16Length(text), 1);
}

// A string's glyphs are filed together: the list the 2-D pass walks holds, byte for byte and in
// the same drawing order, what its glyphs filed one by one would, among sprites filed before and
// after it at its own z and around it.
TEST_F(FontFixture, QueuedStringsFileWhatTheirGlyphsFiledAloneWould) {
    // Four different corner colours, so that two corners swapped on either route would show in the
    // records.
    const uint32_t colours[4] = {0xff0000ffu, 0x00ff00ffu, 0x0000ffffu, 0xffffff80u};
    uitest::FlatArt marker("marker", 8, 8);
    const std::u16string longText(70, u'W');  // past one batch of held sprites
    struct Case {
        const char* name;
        int menuId;
        int scaleMode;
        const char16_t* text;
        float z;
        bool clipped;
    } cases[] = {
        {"game view", MENU_GAME, kScaleModeStretch, u"Veraviri 12", 5, false},
        {"scaled front end", MENU_LOGIN, kScaleModeStretch, u"Veraviri 12", 5, false},
        {"another sprite scale mode", MENU_LOGIN, kScaleModeXOnly, u"Veraviri 12", 5, false},
        {"longer than a batch", MENU_GAME, kScaleModeStretch, longText.c_str(), 5, false},
        {"cut by the clip", MENU_LOGIN, kScaleModeStretch, longText.c_str(), 5, true},
        {"a missing glyph and a pair", MENU_GAME, kScaleModeStretch, u"a\uE123b x\U0001F600y", 5, false},
        {"a z that is not a number", MENU_GAME, kScaleModeStretch, u"Vera", std::nanf(""), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window, menu and scale mode together decide how sprites are scaled, so all three are
        // set again for each case rather than inherited from the one before.
        setWindow(1600, 1200);
        menu(c.menuId);
        setSpriteScaleMode(c.scaleMode);
        const UIBox clip{40, 0, 120, 768};
        // Files the same scene by either route: markers at z 5 and 6, the string, then markers at
        // z 5 and 4. The string at z 5 thus has an equal neighbour filed before it and another
        // after it, which shows whether ties keep their filing order. The clip is pushed and
        // popped inside, so the second frame does not start under the first one's clip.
        auto frame = [&](bool together) {
            spriteListReset();
            if (c.clipped) clipperPush(&clip);
            display_sprite_ex(&marker.tex, nullptr, 1, 1, 5, 1, 1, ~0u, ~0u, ~0u, ~0u, 0, 0, 1, 1, 0, 0, nullptr,
                              kPosModePixels, 0, 0);
            display_sprite_ex(&marker.tex, nullptr, 2, 2, 6, 1, 1, ~0u, ~0u, ~0u, ~0u, 0, 0, 1, 1, 0, 0, nullptr,
                              kPosModePixels, 0, 0);
            if (together)
                ttFontDrawStringQueued(1000, colours, &context, 10.3f, 50.5f, c.z, 1.25f, 1.25f, c.text);
            else
                drawGlyphByGlyph(&context, 10.3f, 50.5f, c.z, 1.25f, c.text, colours);
            display_sprite_ex(&marker.tex, nullptr, 3, 3, 5, 1, 1, ~0u, ~0u, ~0u, ~0u, 0, 0, 1, 1, 0, 0, nullptr,
                              kPosModePixels, 0, 0);
            display_sprite_ex(&marker.tex, nullptr, 4, 4, 4, 1, 1, ~0u, ~0u, ~0u, ~0u, 0, 0, 1, 1, 0, 0, nullptr,
                              kPosModePixels, 0, 0);
            if (c.clipped) clipperPop();
            std::vector<SpriteRecord> walked;
            // Records are copied out in drawing order through spriteListNext, since the next frame
            // resets the list.
            for (int i = 0; i < spriteListCount(); ++i) walked.push_back(*spriteListGet(spriteListNext(i)));
            return walked;
        };
        const std::vector<SpriteRecord> alone = frame(false), together = frame(true);
        // The sizes must agree first: the comparison below reads alone.size() records from both
        // vectors.
        ASSERT_EQ(together.size(), alone.size());
        EXPECT_EQ(std::memcmp(together.data(), alone.data(), alone.size() * sizeof(SpriteRecord)), 0);
        if (c.clipped) {
            // Four of the records are markers, so more than 4 means some glyphs survived, and
            // fewer than 70 + 4 = 74 means some were dropped.
            EXPECT_GT(together.size(), 4u) << "some glyphs inside the clip";
            EXPECT_LT(together.size(), longText.size() + 4) << "some outside it";
        } else if (std::isnan(c.z)) {
            EXPECT_EQ(together.size(), 4u) << "only the markers";
        } else {
            // The four markers and at least three glyphs, so two equal but nearly empty lists
            // cannot pass.
            EXPECT_GT(together.size(), 6u);
        }
    }
    setSpriteScaleMode(kScaleModeStretch);
    spriteListReset();
}

// A string drawn again takes the glyphs looked up the first time: the second frame's sprites
// are the first's, byte for byte, and a glyph freed in between (evicted, flushed) is never used.
TEST_F(FontFixture, StringsDrawnAgainQueueTheSameSprites) {
    const uint32_t white[4] = {~0u, ~0u, ~0u, ~0u};
    // Returns copies, because each call resets the list. Unlike the drawing-order walk above,
    // records are read by plain index.
    auto draw = [&](const char16_t* text, int length, float x) {
        spriteListReset();
        ttFontDrawStringQueued(length, white, &context, x, 50.5f, 5, 1.25f, 1.25f, text);
        std::vector<SpriteRecord> out;
        for (int i = 0; i < spriteListCount(); ++i) out.push_back(*spriteListGet(i));
        return out;
    };
    auto same = [](const std::vector<SpriteRecord>& a, const std::vector<SpriteRecord>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(SpriteRecord)) == 0;
    };
    // The cases differ in where the text ends or what it lacks. Length 4 cuts "Veraviri 12" to
    // "Vera", while "Vera\0viri" with length 10 must stop at the terminator instead.
    struct Case {
        const char* name;
        const char16_t* text;
        int length;
    } cases[] = {
        {"plain", u"Veraviri 12", 100},
        {"cut by length", u"Veraviri 12", 4},
        {"cut by a terminator", u"Vera\0viri", 10},
        {"a missing glyph", u"a\uE123b", 100},
        {"a surrogate pair", u"x\U0001F600y", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<SpriteRecord> first = draw(c.text, c.length, 10.3f);
        ASSERT_FALSE(first.empty());
        EXPECT_TRUE(same(draw(c.text, c.length, 10.3f), first));
        EXPECT_TRUE(same(draw(c.text, c.length, 10.3f), first)) << "third time";
    }

    // The same string at another place: the same glyphs, each moved as the first draw moves them.
    const std::vector<SpriteRecord> here = draw(u"Veraviri 12", 100, 10.3f);
    // Both caches are emptied, so the first draw at the new place has to look its glyphs up
    // afresh. The texture pointers kept in here are from before the flush and are only compared
    // below, never followed.
    ttFontFlushDimensions();
    ttCacheFlush(manager);
    const std::vector<SpriteRecord> there = draw(u"Veraviri 12", 100, 203.7f);
    EXPECT_TRUE(same(draw(u"Veraviri 12", 100, 203.7f), there));
    ASSERT_EQ(here.size(), there.size());
    EXPECT_NE(here[0].atlasTexture, there[0].atlasTexture) << "glyphs made again after the flush";

    // Another style or size of the same text is not the run of the first.
    const std::vector<SpriteRecord> normal = draw(u"Wave", 100, 10);
    context.flags = kTTBold;
    const std::vector<SpriteRecord> bold = draw(u"Wave", 100, 10);
    context.flags = 0;
    ASSERT_EQ(bold.size(), normal.size());
    EXPECT_NE(bold[0].atlasTexture, normal[0].atlasTexture);
    // The span from the first glyph's left edge to the last one's right edge; synthetic or real,
    // bold letters must make it longer.
    EXPECT_GT(bold.back().x1 - bold[0].x0, normal.back().x1 - normal[0].x0);
    context.pointSize = context.renderSize = 20;
    const std::vector<SpriteRecord> larger = draw(u"Wave", 100, 10);
    context.pointSize = context.renderSize = 16;
    // In these records y0 is the larger of the two, so y0 - y1 is the height.
    EXPECT_GT(larger[0].y0 - larger[0].y1, normal[0].y0 - normal[0].y1);
    EXPECT_TRUE(same(draw(u"Wave", 100, 10), normal));

    // A budget that holds one string's glyphs and not two: each draws evicts the other's, so
    // every run found is stale. Every sprite still has a live glyph (the sanitizer sees a freed
    // one), and each string's sprites stay those of its first draw.
    ttCacheFlush(manager);
    const std::vector<SpriteRecord> a = draw(u"ABCDEFGH", 100, 10);
    // After the flush the manager's pixel count covers just the eight capitals. Ten pixels more
    // than that keeps them all but leaves no room for eight small letters.
    ttCacheSetPixelBudget(manager, manager->pixels + 10);
    EXPECT_TRUE(same(draw(u"ABCDEFGH", 100, 10), a)) << "within the budget";
    const std::vector<SpriteRecord> b = draw(u"abcdefgh", 100, 10);
    for (int round = 0; round < 3; ++round) {
        // Glyphs rendered again may have new textures, so positions and texture widths are
        // compared instead of whole records. Reading the width also follows each texture pointer,
        // which must belong to a live glyph.
        const std::vector<SpriteRecord> again = draw(u"ABCDEFGH", 100, 10);
        ASSERT_EQ(again.size(), a.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(again[i].x0, a[i].x0);
            EXPECT_EQ(again[i].y1, a[i].y1);
            EXPECT_EQ(again[i].atlasTexture->width, a[i].atlasTexture->width);
        }
        EXPECT_EQ(draw(u"abcdefgh", 100, 10).size(), b.size());
    }
    // The two strings have 8 + 8 = 16 different glyphs, and the budget never holds them all.
    EXPECT_LT(manager->glyphs.size(), 16u);
    EXPECT_EQ(manager->glyphs.size(), manager->lru.size());
    spriteListReset();
}

// On a stretched front-end screen the glyphs are drawn at the size the layout measured them:
// drawn larger, a label's words would run into each other on windows under 1024 x 768.
TEST_F(FontFixture, QueuedGlyphsSpanTheScreenScaledWidth) {
    const uint32_t white[4] = {~0u, ~0u, ~0u, ~0u};
    const char16_t* text = u"Veraviri wa";
    menu(MENU_LOGIN);
    std::vector<int> widths;
    for (const auto& [w, h] : {std::pair{800, 600}, {1024, 768}, {1280, 1024}}) {
        SCOPED_TRACE(w);
        setWindow(w, h);
        // Widths measured for the previous window would otherwise be found again under the same
        // text and scale.
        ttFontFlushDimensions();
        int width = 0;
        ttFontGetStringDimensions(&context, 1, 1, text, 11, &width, nullptr, nullptr, 1);
        spriteListReset();
        ttFontDrawStringQueued(100, white, &context, 10, 50, 5, 1, 1, text);
        // The start values are inverted, so the first sprite sets both edges. With no sprites,
        // right - left would be hugely negative and the check below would fail.
        float left = 1e9f, right = -1e9f;
        for (int i = 0; i < spriteListCount(); ++i) {
            const SpriteRecord* r = spriteListGet(spriteListNext(i));
            left = std::min(left, r->x0);
            right = std::max(right, r->x1);
        }
        EXPECT_NEAR(right - left, float(width), 3.0f) << "drawn as measured";
        widths.push_back(width);
    }
    // Proves that measuring follows the window; if neither measuring nor drawing scaled, the check
    // inside the loop could still hold.
    EXPECT_LT(widths[0], widths[1]);
    EXPECT_LT(widths[1], widths[2]);
    spriteListReset();
}

TEST_F(FontFixture, MissingGlyphLeavesNoGap) {
    // The private-use character adds neither an image nor an advance, so the string measures the
    // same as the two letters alone.
    EXPECT_EQ(advanceOf(u"a\uE123b"), advanceOf(u"ab"));
}

TEST_F(FontFixture, ScaledAdvanceIsSmoothPixelStepsOtherwise) {
    std::vector<int> smooth, stepped;
    context.scaledAdvance = 1;
    // Both loops step through the same scales, so smooth[i] and stepped[i] belong to the same one
    // and a single index serves both below.
    for (float s = 1.0f; s < 1.1f; s += 0.01f) smooth.push_back(advanceOf(u"Veraviri Veraviri Veraviri", s));
    context.scaledAdvance = 0;
    for (float s = 1.0f; s < 1.1f; s += 0.01f) stepped.push_back(advanceOf(u"Veraviri Veraviri Veraviri", s));
    // Steps of the point size (16 -> 17 at 1.0625) jump the whole string; smooth advances
    // never jump by more than a few pixels between neighbours.
    int bigSmooth = 0, bigStep = 0;
    for (size_t i = 1; i < smooth.size(); ++i) {
        bigSmooth = std::max(bigSmooth, smooth[i] - smooth[i - 1]);
        bigStep = std::max(bigStep, stepped[i] - stepped[i - 1]);
    }
    EXPECT_LE(bigSmooth, 4);
    EXPECT_GE(bigStep, 10);
    // Widths that never changed would also meet the limit of 4, so the string must really grow
    // over the range.
    EXPECT_LT(smooth.front(), smooth.back());
}

TEST_F(FontFixture, GlyphLookupsFromTwoThreads) {
    // The compositor's thread renders into its own manager while the main thread draws.
    TTFontManager* other = ttCacheCreate();
    TTFontChain* mine = ttFontChainCreate();
    // The face is the one thing shared on purpose: each thread has its own manager and chain, but
    // both render from chain->fonts[0].
    ttFontChainAppend(mine, chain->fonts[0]);
    ttCacheRegisterChain(other, mine);
    std::thread t([&] {
        // Each thread alters its own copy and only reads the fixture's context.
        TTDrawContext c = context;
        c.chain = mine;
        c.flags = kTTKeepRgba;
        for (int size = 8; size < 40; ++size) {
            c.pointSize = c.renderSize = uint16_t(size);
            ttChar* g = ttFMGetCachedTexture(mine, &c, 'W');
            // With kTTKeepRgba the glyph keeps its bitmap and gets no texture.
            EXPECT_TRUE(g && g->bitmap && !g->texture);
        }
    });
    for (int size = 8; size < 40; ++size) {
        TTDrawContext c = context;
        c.pointSize = c.renderSize = uint16_t(size);
        ttFontGetHeight(&c, 1, 1);
        ttFMGetCachedTexture(chain, &c, 'W');
    }
    // The thread must be finished before its chain is released. Releasing empties the manager of
    // the chain's glyphs, after which the manager and then the chain can be destroyed.
    t.join();
    ttFontRelease(mine);
    EXPECT_TRUE(other->glyphs.empty());
    ttCacheDestroy(other);
    ttFontChainDestroy(mine);
}

}  // namespace

namespace {

// Holds the arguments of one compositor call. Of the image only the byte count is kept, so nothing
// here depends on the glyph living on.
struct CompositeCall {
    void* target;
    float top, left, height, width;
    size_t rgbaBytes;
    uint32_t colour;
};
// The callback captures nothing, so it reaches the list through this function. The list lasts
// between uses and has to be cleared before each.
std::vector<CompositeCall>& compositeCalls() {
    static std::vector<CompositeCall> calls;
    return calls;
}

// The text-on-texture compositor receives each glyph's RGBA image placed as the sprites would be.
TEST_F(FontFixture, CompositeHandsRgbaGlyphsToTheCompositor) {
    compositeCalls().clear();
    ttFontSetCompositor([](void* target, float top, float left, float height, float width, const TTGlyphBitmap* rgba,
                           const uint32_t colours[4]) {
        compositeCalls().push_back({target, top, left, height, width, rgba->rgba.size(), colours[0]});
    });
    int target = 0;
    const uint32_t colours[4] = {0x11223344u, 0, 0, 0};
    context.flags = kTTKeepRgba;
    // A 16-point context at scale 2 is rendered at the larger size and placed at scale 1. Were the
    // scale applied to the placement instead, width * height * 4 would be four times the image's
    // bytes.
    ttFontDrawStringComposite(colours, &context, 10, 50, 2, 2, u"Ab", 2, &target);
    ASSERT_EQ(compositeCalls().size(), 2u);
    for (const CompositeCall& c : compositeCalls()) {
        EXPECT_EQ(c.target, &target);
        EXPECT_EQ(c.colour, 0x11223344u);
        EXPECT_GT(c.rgbaBytes, 0u);
        EXPECT_EQ(c.rgbaBytes, size_t(c.width * c.height * 4)) << "scale 1 after normalisation";
    }
    EXPECT_LT(compositeCalls()[0].left, compositeCalls()[1].left);

    compositeCalls().clear();
    context.flags = 0;
    ttFontDrawStringComposite(colours, &context, 10, 50, 1, 1, u"Ab", 2, &target);
    EXPECT_TRUE(compositeCalls().empty()) << "glyphs kept as textures have no RGBA image";
    // The compositor is global and would otherwise go on recording for later tests.
    ttFontSetCompositor(nullptr);
}

}  // namespace
