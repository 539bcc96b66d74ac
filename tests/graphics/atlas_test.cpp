// The texture atlas: names, page placement by size and key, own textures, padding, updates of
// generated handles, skins, off-screen buffers, file images copied into pages and the display.
#include "atlasfixture.h"

#include "graphics/atlas.h"
#include "graphics/debugtext.h"
#include "renderer/texture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace atlastest;

namespace {

// Gives w * h * bpp bytes, all of the same value, for tests where only the size or the origin of
// an image matters.
std::vector<uint8_t> solid(int w, int h, int bpp, uint8_t value) { return std::vector<uint8_t>(size_t(w * h * bpp), value); }

// Distinct bytes for every pixel: pixel i holds i + 1 in each of its bytes.
std::vector<uint8_t> numbered(int w, int h, int bpp) {
    // Counting begins at 1 so that a zero byte near the start cannot be taken for image data. The
    // values wrap at 256, so pixel 255 holds 0 again.
    std::vector<uint8_t> p(size_t(w * h * bpp));
    for (int i = 0; i < w * h; ++i)
        for (int b = 0; b < bpp; ++b) p[size_t(i * bpp + b)] = uint8_t(i + 1);
    return p;
}

class Atlas : public AtlasFixture {};

// The frame's debug text by character row, at column 5.
std::map<int, std::string> debugRows() {
    // Only entries starting at column 5 are gathered. When two of them share a row, the later one
    // replaces the earlier.
    std::map<int, std::string> rows;
    for (int i = 0; i < debugTextCount(); ++i) {
        const DebugTextEntry& e = debugTextEntries()[i];
        if (e.x == debugTextCellToPixels(5)) rows[int(e.y) / kDebugTextCell] = debugTextBuffer() + e.textOffset;
    }
    return rows;
}

TEST_F(Atlas, NamesFindOneHandleWithOrWithoutTheTgaEnding) {
    writeTex("ui", "Veraviri_button", 16, 16);
    startLibrary();
    AtlasTex* plain = atlasLoadTexture("Veraviri_button");
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->name, "Veraviri_button");
    // The ending and the case of the name are both ignored, so one picture cannot end up with
    // several handles.
    for (const char* name : {"Veraviri_button.tga", "Veraviri_button.TGA", "veraviri_button"})
        EXPECT_EQ(atlasLoadTexture(name), plain) << name;
    // Asking by name does not place the picture yet. That happens at the first bind.
    EXPECT_EQ(plain->data->state, kAtlasFromFile);

    // A name the library lacks gives the "white" handle and is not entered.
    const int handles = atlasHandleCount();
    AtlasTex* missing = atlasLoadTexture("no_such_picture");
    EXPECT_STREQ(missing->name, "white");
    EXPECT_EQ(atlasLoadTexture("white"), missing);
    EXPECT_EQ(atlasHandleCount(), handles);

    // An over-long name is cut, not overrun.
    const std::string longName(5000, 'q');
    EXPECT_STREQ(atlasLoadTexture(longName.c_str())->name, "white");
}

// An image needs one pixel of padding on every side, and its longer side picks the cell: 30 + 2
// fits 32 exactly, 31 + 2 = 33 fits no cell, 14 + 2 takes 16, and 1 + 2 = 3 takes 4.
TEST_F(Atlas, ImagesGoToCellsByTheirSizeOrToTextureOfTheirOwn) {
    startLibrary();
    struct Case {
        int w, h;
        int state;      // after the first bind
        int cell, cellsPerSide, pageSize;
    } cases[] = {
        {30, 30, kAtlasInPage, 32, 8, 256}, {31, 10, kAtlasOwnTexture, 0, 0, 0}, {10, 31, kAtlasOwnTexture, 0, 0, 0},
        {6, 6, kAtlasInPage, 8, 16, 128},   {14, 3, kAtlasInPage, 16, 8, 128},   {1, 1, kAtlasInPage, 4, 16, 64},
        {2, 30, kAtlasInPage, 32, 8, 256},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> pixels = solid(c.w, c.h, 4, 0x80);
        AtlasTex* h = atlasGenTexture(pixels.data(), c.w, c.h, kAtlasGenRgba, "case", nullptr);
        // Binding is what moves a pending image into a page, so the state and the page are looked
        // at only afterwards.
        const int name = atlasBindTexture(h);
        EXPECT_NE(name, 0) << c.w << " x " << c.h;
        ASSERT_EQ(h->data->state, c.state) << c.w << " x " << c.h;
        // A texture of its own has no page to examine.
        if (c.state != kAtlasInPage) continue;
        const TextureAtlas* page = h->data->page;
        EXPECT_EQ(int(page->key.cellSize), c.cell) << c.w << " x " << c.h;
        EXPECT_EQ(page->cellsPerSide, c.cellsPerSide);
        EXPECT_EQ(page->size, c.pageSize);
        EXPECT_EQ(name, page->texture->id);
        // The scale covers the image without its padding: 30 pixels of a 256-pixel page give 30 /
        // 256.
        EXPECT_FLOAT_EQ(h->data->uScale, float(c.w) / float(c.pageSize));
        EXPECT_FLOAT_EQ(h->data->vScale, float(c.h) / float(c.pageSize));
    }
}

TEST_F(Atlas, AFullPageOpensTheNextIndexOfItsKey) {
    startLibrary();
    const std::vector<uint8_t> pixels = solid(6, 6, 4, 1);
    std::vector<AtlasTex*> handles;
    // A page of 128 pixels holds 16 * 16 = 256 cells of 8 pixels, so the image with index 256 is
    // the first that does not fit.
    for (int i = 0; i < 257; ++i) {
        handles.push_back(atlasGenTexture(pixels.data(), 6, 6, kAtlasGenRgba, nullptr, nullptr));
        atlasBindTexture(handles.back());
    }
    ASSERT_EQ(atlasPageCount(), 2);
    const TextureAtlas* first = atlasPage(0);
    const TextureAtlas* second = atlasPage(1);
    EXPECT_EQ(first->key.index, 0u);
    EXPECT_EQ(second->key.index, 1u);
    EXPECT_EQ(first->size, 128);
    for (int row = 0; row < 16; ++row) EXPECT_EQ(first->rows[row].used, 16);
    EXPECT_EQ(handles[256]->data->page, second);
    // A handle generated without a name gets this common one.
    EXPECT_STREQ(handles[0]->name, "AUTOGEN_ATLASTEX");
    // Cells run along rows: the 18th image is in row 1, column 1.
    EXPECT_EQ(first->rows[1].cells[1], handles[17]);
    // Column 1 starts at pixel 8 and the image one pixel further in because of the padding, hence
    // 9.
    EXPECT_FLOAT_EQ(handles[17]->data->uOffset, 9.0f / 128);
    EXPECT_FLOAT_EQ(handles[17]->data->vOffset, 9.0f / 128);
    // A handle in a page binds for one count and the page's name, nothing more.
    EXPECT_EQ(atlasBindTexture(handles[3]), first->texture->id);
    // One count comes from the bind in the loop above and one from the line before.
    EXPECT_EQ(handles[3]->data->priority, 2);
    atlasResetPriorities();
    EXPECT_EQ(handles[3]->data->priority, 0);
}

TEST_F(Atlas, PagesAreKeptApartByFormatAndFont) {
    startLibrary();
    const std::vector<uint8_t> la = solid(10, 10, 2, 7), rgba = solid(10, 10, 4, 7), big = solid(20, 20, 2, 7);
    // The second number holds the style flags. Masked to five bits, 0x21 and 0x41 both give 1
    // while 0x22 gives 2, so the first two share a page and the third does not.
    AtlasGlyphParams font14{14, 0x21, {1, 2, 3, 4}, 5, 6};
    AtlasGlyphParams font14Bold = font14;
    font14Bold.styleFlags = 0x22;
    AtlasGlyphParams font14HighBits = font14;
    font14HighBits.styleFlags = 0x41;  // only the low five bits count: same page as 0x21

    AtlasTex* a = atlasGenTexture(la.data(), 10, 10, kAtlasGenLumAlpha, nullptr, &font14);
    AtlasTex* b = atlasGenTexture(la.data(), 10, 10, kAtlasGenLumAlpha, nullptr, &font14HighBits);
    AtlasTex* c = atlasGenTexture(la.data(), 10, 10, kAtlasGenLumAlpha, nullptr, &font14Bold);
    AtlasTex* d = atlasGenTexture(rgba.data(), 10, 10, kAtlasGenRgba, nullptr, nullptr);
    AtlasTex* e = atlasGenTexture(la.data(), 10, 10, kAtlasGenLumAlpha, nullptr, nullptr);
    AtlasTex* f = atlasGenTexture(big.data(), 20, 20, kAtlasGenLumAlpha, nullptr, &font14);
    // By its size alone, 3 + 2 = 5 would take an 8-pixel cell. The render size of the font keeps
    // it with the other glyphs.
    AtlasTex* tiny = atlasGenTexture(la.data(), 3, 3, kAtlasGenLumAlpha, nullptr, &font14);
    for (AtlasTex* h : {a, b, c, d, e, f, tiny}) atlasBindTexture(h);

    EXPECT_EQ(a->data->page, b->data->page);
    EXPECT_NE(a->data->page, c->data->page);
    // Same format and cell size, but one is a glyph and the other is not, and that is enough to
    // separate the pages.
    EXPECT_NE(a->data->page, e->data->page);
    EXPECT_NE(d->data->page, e->data->page);
    EXPECT_EQ(d->data->page->key.format, 0x1908u);
    EXPECT_EQ(e->data->page->key.format, 0x190Au);
    // Glyphs of a font rendered at 14 take 16-pixel cells, small ones too; a 20-pixel one 32.
    EXPECT_EQ(a->data->page->key.cellSize, 16u);
    EXPECT_EQ(tiny->data->page, a->data->page);
    // 20 + 2 = 22 is too large for the font's usual cell, so the next size up is used under the
    // same font key.
    EXPECT_EQ(f->data->page->key.cellSize, 32u);
    EXPECT_EQ(a->data->page->key.renderSize, 14);
    EXPECT_EQ(a->data->page->key.styleBits, 1u);
    EXPECT_EQ(e->data->page->key.renderSize, 0);
}

TEST_F(Atlas, OwnTexturesArePowerOfTwoWithTheImageTopLeftAndMayBeFlipped) {
    startLibrary();
    const std::vector<uint8_t> pixels = numbered(100, 50, 4);
    AtlasTex* shot = atlasGenTexture(pixels.data(), 100, 50, kAtlasGenShot, "Veraviri_shot", nullptr);
    ASSERT_EQ(shot->data->state, kAtlasOwnTexture);
    const BasicTexture* t = shot->data->texture;
    // Each side is rounded up to a power of two by itself: 100 to 128 and 50 to 64. The width of
    // 100 is kept beside it for drawing.
    EXPECT_EQ(t->real_width, 128);
    EXPECT_EQ(t->real_height, 64);
    EXPECT_EQ(t->width, 100);
    EXPECT_FLOAT_EQ(shot->data->uScale, 100.0f / 128);
    // A screen shot is stored upside down. Its v starts at 50/64, the lower edge of the image
    // within the storage, and runs back to 0.
    EXPECT_FLOAT_EQ(shot->data->vScale, -50.0f / 64);
    EXPECT_FLOAT_EQ(shot->data->vOffset, 50.0f / 64);
    EXPECT_FLOAT_EQ(shot->data->uOffset, 0);
    EXPECT_EQ(atlasBindTexture(shot), t->id);

    // The upload is the storage size with the image in the top-left corner, the rest zero.
    const Upload& up = uploads().back();
    ASSERT_EQ(up.width, 128);
    ASSERT_EQ(up.height, 64);
    ASSERT_EQ(up.pixels.size(), size_t(128 * 64 * 4));
    EXPECT_EQ(up.pixels[0], 1);
    // The last image pixel has index 49 * 100 + 99 and so holds 5000, which as a byte is 136. Its
    // place in the upload is counted in rows of 128.
    EXPECT_EQ(up.pixels[size_t((49 * 128 + 99) * 4)], uint8_t(49 * 100 + 100));
    // The first pixel to the right of the image and, in the next check, the first one below it
    // must both be zero.
    EXPECT_EQ(up.pixels[size_t((0 * 128 + 100) * 4)], 0);
    EXPECT_EQ(up.pixels[size_t((50 * 128 + 0) * 4)], 0);

    // Small images stay apart when asked to, or with "dont_atlas".
    const std::vector<uint8_t> small = solid(4, 4, 4, 9);
    // At 4 by 4 pixels the image would fit an 8-pixel cell, so the flag alone decides. The
    // variable below does the same for an image without the flag.
    EXPECT_EQ(atlasGenTexture(small.data(), 4, 4, kAtlasGenRgba | kAtlasGenOwnTexture, nullptr, nullptr)->data->state,
              kAtlasOwnTexture);
    g_gameVars.dontAtlas = 1;
    EXPECT_EQ(atlasGenTexture(small.data(), 4, 4, kAtlasGenRgba, nullptr, nullptr)->data->state, kAtlasOwnTexture);
}

TEST_F(Atlas, BadGeneratedImagesAreRefused) {
    startLibrary();
    const std::vector<uint8_t> pixels = solid(4, 4, 4, 1);
    AtlasTex* white = atlasLoadTexture("white");
    // The cases are a zero side, a negative side, a side that is too large, and two flag values
    // that are not accepted as a format.
    struct Case {
        int w, h, flags;
    } cases[] = {{0, 4, kAtlasGenRgba}, {4, -1, kAtlasGenRgba}, {70000, 4, kAtlasGenRgba}, {4, 4, 0}, {4, 4, 3}};
    // A refused request yields the "white" handle instead of null, so the caller still has
    // something to draw with.
    for (const Case& c : cases) EXPECT_EQ(atlasGenTexture(pixels.data(), c.w, c.h, c.flags, nullptr, nullptr), white);
    // Missing pixels for a page are transparent, not read.
    AtlasTex* blank = atlasGenTexture(nullptr, 4, 4, kAtlasGenRgba, nullptr, nullptr);
    atlasBindTexture(blank);
    // The region covers the padding as well: 4 + 2 = 6 pixels each way at four bytes, all zero.
    const Upload* up = lastRegion(unsigned(blank->data->page->texture->id));
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->pixels, std::vector<uint8_t>(6 * 6 * 4, 0));
}

// The padded copy of a 2 x 3 image as it lands in its page cell: every edge pixel repeated once.
TEST_F(Atlas, PageCellsHoldTheImageWithItsEdgesRepeated) {
    startLibrary();
    // Every pixel is a pair of luminance and alpha, with the alpha 10 higher, so swapped or
    // shifted bytes would show in the result.
    const uint8_t la[] = {1, 11, 2, 12,   //
                          3, 13, 4, 14,   //
                          5, 15, 6, 16};
    AtlasTex* h = atlasGenTexture(la, 2, 3, kAtlasGenLumAlpha, nullptr, nullptr);
    EXPECT_EQ(h->data->state, kAtlasPending);
    atlasBindTexture(h);
    const Upload* up = lastRegion(unsigned(h->data->page->texture->id));
    ASSERT_NE(up, nullptr);
    // The upload begins at the corner of the cell and brings its padding along, which makes it 2 +
    // 2 wide and 3 + 2 high.
    EXPECT_EQ(up->x, 0);
    EXPECT_EQ(up->y, 0);
    EXPECT_EQ(up->width, 4);
    EXPECT_EQ(up->height, 5);
    EXPECT_EQ(up->format, 0x190Au);
    const std::vector<uint8_t> golden = {
        1, 11, 1, 11, 2, 12, 2, 12,  //
        1, 11, 1, 11, 2, 12, 2, 12,  //
        3, 13, 3, 13, 4, 14, 4, 14,  //
        5, 15, 5, 15, 6, 16, 6, 16,  //
        5, 15, 5, 15, 6, 16, 6, 16,
    };
    EXPECT_EQ(up->pixels, golden);
    // Once the image is in the page, the handle gives up its copy of the pixels.
    EXPECT_EQ(h->data->pixels, nullptr);
    EXPECT_FLOAT_EQ(h->data->uOffset, 1.0f / 128);  // 8-pixel cells of a 128-pixel page

    // A source row longer than the image: only the image's part is taken.
    const uint8_t wide[] = {1, 2, 9, 3, 4, 9};
    // The 9s sit past the image in each row of three and must not appear. Padding turns 2 by 2
    // pixels into 4 by 4, so 16 bytes come back.
    uint8_t* padded = atlasPadImage(3, 2, 1, wide, 2);
    const uint8_t expect[] = {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4};
    EXPECT_EQ(std::vector<uint8_t>(padded, padded + 16), std::vector<uint8_t>(expect, expect + 16));
    // The padded copy belongs to the caller, who releases it with free.
    std::free(padded);
}

TEST_F(Atlas, UpdatingAGeneratedHandleKeepsItsNewPixels) {
    startLibrary();
    // Pending: the new pixels wait for the page in place of the old ones.
    const std::vector<uint8_t> old = solid(4, 4, 4, 1), fresh = solid(5, 5, 4, 2);
    AtlasTex* pending = atlasGenTexture(old.data(), 4, 4, kAtlasGenRgba, nullptr, nullptr);
    // The handle takes on the new size at once, but it stays pending until it is bound.
    atlasUpdateGenTexture(pending, fresh.data(), 5, 5);
    EXPECT_EQ(pending->data->state, kAtlasPending);
    EXPECT_EQ(pending->width, 5);
    atlasBindTexture(pending);
    ASSERT_EQ(pending->data->state, kAtlasInPage);
    const Upload* up = lastRegion(unsigned(pending->data->page->texture->id));
    ASSERT_NE(up, nullptr);
    // 5 + 2 = 7 shows that the new size was used, and bytes of 2 throughout show that nothing of
    // the old image was left.
    EXPECT_EQ(up->width, 7);
    EXPECT_EQ(up->pixels, std::vector<uint8_t>(7 * 7 * 4, 2));

    // Pending, but now too large for a cell: a texture of its own.
    AtlasTex* grown = atlasGenTexture(old.data(), 4, 4, kAtlasGenLumAlpha, nullptr, nullptr);
    const std::vector<uint8_t> large = solid(40, 8, 2, 3);
    // With 40 pixels and its padding the image fits no cell, so the update creates the texture
    // directly without waiting for a bind. The format chosen at creation is kept.
    atlasUpdateGenTexture(grown, large.data(), 40, 8);
    EXPECT_EQ(grown->data->state, kAtlasOwnTexture);
    EXPECT_EQ(uploads().back().format, 0x190Au);

    // Own: a new texture of the new size replaces the old.
    const std::vector<uint8_t> shot = solid(64, 64, 4, 4), next = solid(32, 16, 4, 5);
    AtlasTex* own = atlasGenTexture(shot.data(), 64, 64, kAtlasGenShot, nullptr, nullptr);
    // Kept for comparing addresses only, because the update replaces this texture.
    const BasicTexture* before = own->data->texture;
    atlasUpdateGenTexture(own, next.data(), 32, 16);
    EXPECT_NE(own->data->texture, before);
    EXPECT_EQ(own->data->texture->real_width, 32);
    EXPECT_EQ(own->height, 16);
    // 32 by 16 needs no rounding, so the scale is a full 1. The minus sign shows that the flip
    // asked for at creation outlives the update.
    EXPECT_FLOAT_EQ(own->data->vScale, -1.0f);

    // Handles not made from memory are left alone.
    AtlasTex* white = atlasLoadTexture("white");
    const BasicTexture* whiteTex = white->data->texture;
    atlasUpdateGenTexture(white, next.data(), 32, 16);
    // The white handle is shared by every failed lookup, so writing to it would change all of
    // them.
    EXPECT_EQ(white->data->texture, whiteTex);
}

TEST_F(Atlas, FileImagesAreCopiedIntoPagesAtTheSizeTheyLoaded) {
    // The four blocks are yellow and green above, red and black below. Each is a single colour, so
    // compression loses nothing and the bytes can be compared exactly.
    std::vector<uint8_t> rgba(8 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            uint8_t* p = &rgba[size_t((y * 8 + x) * 4)];
            // Four solid 4 x 4 blocks of colours DXT1 keeps exactly.
            p[0] = x < 4 ? 255 : 0;
            p[1] = y < 4 ? 255 : 0;
            p[2] = 0;
            p[3] = 255;
        }
    writePixels("ui", "Veraviri_icon", 8, 8, rgba);
    writeTex("ui", "Veraviri_banner", 64, 32);
    startLibrary();

    AtlasTex* icon = atlasLoadTexture("Veraviri_icon");
    EXPECT_EQ(icon->data->state, kAtlasFromFile);
    // The size is known before the first bind, while the handle is still waiting for its file.
    EXPECT_EQ(icon->width, 8);
    atlasBindTexture(icon);
    ASSERT_EQ(icon->data->state, kAtlasInPage);
    EXPECT_EQ(icon->data->page->key.format, 0x1908u);
    // 8 + 2 = 10 is too large for an 8-pixel cell and takes the next one.
    EXPECT_EQ(icon->data->page->key.cellSize, 16u);
    const Upload* up = lastRegion(unsigned(icon->data->page->texture->id));
    ASSERT_NE(up, nullptr);
    ASSERT_EQ(up->pixels.size(), size_t(10 * 10 * 4));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // Clamping maps the padded copy back to its source: columns 0 and 1 both come from
            // source column 0, and columns 8 and 9 both from column 7.
            const int sx = std::clamp(x - 1, 0, 7), sy = std::clamp(y - 1, 0, 7);
            for (int b = 0; b < 4; ++b)
                ASSERT_EQ(up->pixels[size_t((y * 10 + x) * 4 + b)], rgba[size_t((sy * 8 + sx) * 4 + b)])
                    << x << "," << y << " byte " << b;
        }
    // The raw copy is not kept.
    EXPECT_EQ(texFind("Veraviri_icon")->raw_refs, 0);

    // Larger ones are drawn from their own file texture, loaded at once.
    AtlasTex* banner = atlasLoadTexture("Veraviri_banner");
    // Unlike the icon, a picture too large for a cell needs no bind to reach its final state.
    EXPECT_EQ(banner->data->state, kAtlasOwnTexture);
    EXPECT_EQ(banner->data->texture, texFind("Veraviri_banner"));
    EXPECT_FLOAT_EQ(banner->data->uScale, 1.0f);
    EXPECT_EQ(atlasBindTexture(banner), texFind("Veraviri_banner")->id);
    EXPECT_NE(texFind("Veraviri_banner")->id, 0);
    // Nothing is left loading in the background after the bind.
    EXPECT_FALSE(atlasIsLoading());
}

TEST_F(Atlas, AnImageSmallerThanRecordedIsTakenAtTheLargestHalvingThatFits) {
    std::vector<uint8_t> rgba(4 * 4 * 4, 200);
    writePixels("ui", "Veraviri_small", 4, 4, rgba);
    startLibrary();
    AtlasTex* h = atlasLoadTexture("Veraviri_small");
    // As if the header promised more than the reduced load gives.
    h->data->width = 16;
    // The handle now claims 16 by 16 while the file holds 4 by 4. Binding halves the claim from 16
    // to 8 to 4, and 4 is the first size the pixels can fill.
    h->data->height = 16;
    atlasBindTexture(h);
    EXPECT_EQ(h->data->state, kAtlasInPage);
    EXPECT_EQ(h->data->width, 4);
    EXPECT_EQ(h->data->height, 4);
}

TEST_F(Atlas, SkinVariantsPreferTheirPrefixUnlessTheLoadFlagSaysNo) {
    writeTex("ui", "Veraviri_frame", 4, 4);
    writeTex("ui", "v_Veraviri_frame", 8, 8);
    writeTex("ui", "Veraviri_only", 2, 2);
    startLibrary();
    // Static, so that the lambda can read it without a capture.
    static int variant = 1;
    AtlasUiHooks hooks;
    hooks.skinVariant = [] { return variant; };
    atlasSetUiHooks(hooks);

    // With the variant active the "v_" file is tried first, and its 8 pixels tell it apart from
    // the plain one with 4.
    AtlasTex* skinned = atlasLoadTexture("Veraviri_frame");
    EXPECT_EQ(skinned->width, 8);
    EXPECT_EQ(skinned->variant, 1);
    // There is no "v_" file for this name, so the plain picture is used.
    EXPECT_EQ(atlasLoadTexture("Veraviri_only")->width, 2);
    // Without the reset the next call could find the handle made above and say nothing about the
    // flag.
    atlasResetForTests();
    AtlasTex* plain = atlasLoadTextureEx("Veraviri_frame", 1);
    EXPECT_EQ(plain->width, 4);

    // A skin change sends the handles named with flag 0 back to their file.
    atlasResetForTests();
    variant = 0;
    AtlasTex* h = atlasLoadTexture("Veraviri_frame");
    atlasBindTexture(h);
    EXPECT_EQ(h->data->state, kAtlasInPage);
    variant = 1;
    // The handle is already in a page at this point. The reload drops that placement and takes the
    // size of the "v_" file, and the next bind places it again.
    atlasReloadSkinTextures();
    EXPECT_EQ(h->data->state, kAtlasFromFile);
    EXPECT_EQ(h->width, 8);
    atlasBindTexture(h);
    EXPECT_EQ(h->data->state, kAtlasInPage);
    // A static variable is initialised once per process, so its first value is put back in case
    // the test runs again.
    variant = 1;
}

TEST_F(Atlas, WrappedTexturesAndOffscreenBuffers) {
    startLibrary();
    BasicTexture* target = texGenNew("Veraviri_target", 256, 128);
    AtlasTex* h = atlasTexFromTexture(target);
    EXPECT_STREQ(h->name, "white");
    EXPECT_EQ(h->width, 256);
    // The whole texture is shown upside down: v starts at 1 and runs back to 0.
    EXPECT_FLOAT_EQ(h->data->vScale, -1);
    EXPECT_FLOAT_EQ(h->data->vOffset, 1);

    const AtlasPbufferView buffer{512, 256, 4242};
    const AtlasPbufferView empty{0, 256, 4242};
    const float ll[2] = {10, 20}, ur[2] = {110, 70};
    // A missing handle, a missing buffer and a buffer without width are each refused with 0, and
    // the handle keeps its size of 256.
    EXPECT_EQ(atlasUpdateTexturePbuffer(nullptr, &buffer, ll, ur), 0);
    EXPECT_EQ(atlasUpdateTexturePbuffer(h, nullptr, ll, ur), 0);
    EXPECT_EQ(atlasUpdateTexturePbuffer(h, &empty, ll, ur), 0);
    EXPECT_EQ(h->width, 256);
    // The corners give 110 - 10 = 100 by 70 - 20 = 50 pixels. In u the view starts at 10/512. In v
    // it starts at the upper corner, 70/256, and goes down by 50/256 to 20/256.
    ASSERT_EQ(atlasUpdateTexturePbuffer(h, &buffer, ll, ur), 1);
    EXPECT_EQ(h->width, 100);
    EXPECT_EQ(h->height, 50);
    EXPECT_FLOAT_EQ(h->data->uScale, 100.0f / 512);
    EXPECT_FLOAT_EQ(h->data->vScale, -50.0f / 256);
    EXPECT_FLOAT_EQ(h->data->uOffset, 10.0f / 512);
    EXPECT_FLOAT_EQ(h->data->vOffset, 70.0f / 256);
    EXPECT_EQ(target->id, 4242);
    // The id now names the buffer's texture, which the target does not own. It is cleared so that
    // freeing the target does not release it.
    target->id = 0;
    texGenFree(target);
}

TEST_F(Atlas, StatsCountHandlesAndDescribeTheShownPage) {
    startLibrary();
    atlasInitWhite();
    static int sprites = 0;
    // Set again here because the static initialiser runs just once even if the test is repeated.
    sprites = 0;
    debugTextClear();
    AtlasUiHooks hooks;
    hooks.sprite = [](AtlasTex*, float, float, float, float, float, uint32_t) { ++sprites; };
    // The page is drawn from x = 300 at twice its size, so a cell of 8 pixels is 16 wide on
    // screen. An offset of 33 falls into column 2, which holds the third image.
    hooks.mousePos = [](int* x, int* y) {
        *x = 300 + 2 * 8 * 2 + 1;  // column 2 of an 8-pixel page
        *y = 140 + 1;
        return true;
    };
    atlasSetUiHooks(hooks);
    const std::vector<uint8_t> px = solid(6, 6, 4, 1);
    std::vector<AtlasTex*> placed;
    for (int i = 0; i < 3; ++i) {
        placed.push_back(atlasGenTexture(px.data(), 6, 6, kAtlasGenRgba, "Veraviri_dot", nullptr));
        atlasBindTexture(placed.back());
    }
    // Left unbound so that it counts as not loaded. With the three placed images and white this
    // makes five handles.
    atlasGenTexture(px.data(), 6, 6, kAtlasGenRgba, nullptr, nullptr);  // not bound yet
    g_gameVars.atlasStats = 1;
    g_gameVars.atlasDisplay = 7;  // clamped to the one page
    atlasStatsDisplay();
    std::map<int, std::string> rows = debugRows();
    EXPECT_EQ(g_gameVars.atlasDisplay, 0);
    EXPECT_EQ(rows[10], "Number of atlased textures:   3 / 5");  // white is a handle too
    EXPECT_EQ(rows[11], "Number of btexed textures:    1 / 5");
    EXPECT_EQ(rows[12], "Number of notloaded textures: 1 / 5");
    EXPECT_EQ(rows[13], "Number of texture atlases:    1");
    EXPECT_EQ(rows[14], "Total atlas area:             16384");
    // The used area counts the images without padding: 3 * 6 * 6 = 108. Out of 128 * 128 = 16384
    // that is below one percent and prints as 0.
    EXPECT_EQ(rows[15], "Used atlas area:              108 (0%)");
    EXPECT_EQ(rows[50], "Atlas cell size:          8");
    EXPECT_EQ(rows[51], "Atlas format:             RGBA");
    EXPECT_EQ(rows[52], "Atlas index:              0");
    // Row 53 stays empty for a page that belongs to no font.
    EXPECT_EQ(rows.count(53), 0u);
    EXPECT_EQ(rows[55], "Atlas size:               128");
    EXPECT_EQ(rows[58], "AtlasTex name:            Veraviri_dot");
    EXPECT_EQ(rows[59], "AtlasTex size:            6 x 6");
    // The image under the mouse was bound once. Describing it does not raise the count.
    EXPECT_EQ(rows[60], "AtlasTex priority:        1");
    EXPECT_EQ(sprites, 2);  // histogram and page

    atlasDisplayStep(1);
    // The step itself does not check the number of pages. The clamp seen above takes place when
    // the display is drawn.
    EXPECT_EQ(g_gameVars.atlasDisplay, 1);
    g_gameVars.atlasStats = 0;
    debugTextClear();
    atlasStatsDisplay();
    EXPECT_TRUE(debugRows().empty());
}

}  // namespace
