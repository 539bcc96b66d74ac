// The texture atlas of interface images.
#include "graphics/atlas.h"

#include "app/cmdgamevars.h"
#include "core/earray.h"
#include "core/mempool.h"
#include "core/standin.h"
#include "core/stashtable.h"
#include "core/stringcache.h"
#include "file/conprint.h"
#include "graphics/debugtext.h"
#include "renderer/rdrdxt.h"
#include "renderer/texfile.h"
#include "renderer/texgen.h"
#include "renderer/texlib.h"
#include "renderer/texture.h"
#include "system/mathutil.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr int kHandlesPerChunk = 500;
constexpr int kPagesPerChunk = 200;
constexpr int kNameTableSize = 5000;
constexpr int kPageTableSize = 100;
constexpr int kPageSpan = 128;   // cells per side = this / cell size, within 8..16
constexpr int kMinCells = 8, kMaxCells = 16;
constexpr int kHistogramSize = 128;
constexpr const char* kGeneratedName = "AUTOGEN_ATLASTEX";

// State shared by the functions below. A handle moves from file to pending to page: making it
// records a name and size, the first atlasBindTexture fetches and pads the image, and the same
// call places it in a page cell. Images too large for a cell, or made while atlasing is off, get a
// texture of their own instead. For a paged image the scales and offsets are set at placement, so
// bind before reading them.
struct Atlas {
    MemoryPool* texPool = nullptr;
    MemoryPool* internalPool = nullptr;
    MemoryPool* pagePool = nullptr;
    StashTable names = nullptr;
    AtlasTex** handles = nullptr;   // every handle made by name or generated
    StashTable pageTable = nullptr;
    TextureAtlas** pages = nullptr; // creation order
    AtlasTex* white = nullptr;
    bool loading = false;
    bool histogramDirty = true;
    AtlasTex* histogram = nullptr;
    AtlasTex** pageViews = nullptr; // per page, its texture as a plain handle for the display
    AtlasUiHooks hooks;
};
Atlas g;

void atlasInit() {
    // The tables mark an initialised atlas, the pools are tested on their own: after
    // atlasResetForTests the tables are gone but the pools remain and are used again.
    if (g.names) return;
    if (!g.texPool) {
        g.texPool = createMemoryPool("AtlasTex", __FILE__, __LINE__);
        initMemoryPool(g.texPool, sizeof(AtlasTex), kHandlesPerChunk);
        g.internalPool = createMemoryPool("AtlasTexInternal", __FILE__, __LINE__);
        initMemoryPool(g.internalPool, sizeof(AtlasTexInternal), kHandlesPerChunk);
        g.pagePool = createMemoryPool("TextureAtlas", __FILE__, __LINE__);
        initMemoryPool(g.pagePool, sizeof(TextureAtlas), kPagesPerChunk);
    }
    // Keys are copied because atlasLoadTextureEx looks names up from a buffer on its stack.
    g.names = stashTableCreateWithStringKeys(kNameTableSize, kStashCreateCopyKeys, __FILE__, __LINE__);
    g.pageTable = stashTableCreateFixedSize(kPageTableSize, sizeof(AtlasKey), __FILE__, __LINE__);
}

bool dontAtlas() { return g_gameVars.dontAtlas != 0; }
// Variants other than 1 and 2, or a hook that is not installed, count as 0, the plain look with an
// empty prefix.
int skinVariant() {
    const int v = VTR_HOOK_INSTALLED(g.hooks, skinVariant) ? g.hooks.skinVariant() : 0;
    return v == 1 || v == 2 ? v : 0;
}
const char* skinPrefix(int variant) { return variant == 1 ? "v_" : variant == 2 ? "p_" : ""; }
// The 2 is the one-pixel border on both sides, so the largest image a page takes is kAtlasMaxCell
// - 2 on a side.
bool tooBigForPage(int width, int height) { return width + 2 > kAtlasMaxCell || height + 2 > kAtlasMaxCell; }
int bytesPerPixel(uint32_t glFormat) { return glFormat == kGlLuminanceAlpha ? 2 : 4; }

AtlasTex* allocHandle(const char* name) {
    atlasInit();
    auto* t = static_cast<AtlasTex*>(mpAlloc(g.texPool));
    t->data = static_cast<AtlasTexInternal*>(mpAlloc(g.internalPool));
    t->name = stringCacheAdd(name);
    return t;
}

// Size of the texture as stored, which can exceed the image: without a real_width, a width of 100
// counts as 128. The max keeps a zero width from reaching pow2Ceil.
int storageWidth(const BasicTexture* t) { return t->real_width > 0 ? t->real_width : int(pow2Ceil(std::max(1, t->width))); }
int storageHeight(const BasicTexture* t) {
    return t->real_height > 0 ? t->real_height : int(pow2Ceil(std::max(1, t->height)));
}

// Points the handle at a whole texture and scales the coordinates down to the part the image
// fills: 100 pixels in a storage width of 128 give a uScale of 0.78125. It leaves the handle's own
// width and height to the caller.
void setOwnTexture(AtlasTex* h, BasicTexture* t, int width, int height) {
    AtlasTexInternal* d = h->data;
    d->texture = t;
    d->state = kAtlasOwnTexture;
    d->uScale = float(width) / float(storageWidth(t));
    d->vScale = float(height) / float(storageHeight(t));
    d->uOffset = d->vOffset = 0;
}

// Can be called in whatever state the handle is in, since freeing null does nothing and the
// pointer is cleared afterwards.
void dropPending(AtlasTexInternal* d) {
    std::free(d->pixels);
    d->pixels = nullptr;
}

// Finds a file texture under the skin prefix of a variant first, then under the plain name.
BasicTexture* findSkinned(const char* name, int variant, int loadFlag) {
    // A nonzero load flag skips the skin prefixes, which is why atlasReloadSkinTextures passes
    // over handles that carry one.
    if (variant && !loadFlag) {
        char skinned[kAtlasNameMax + 8];
        std::snprintf(skinned, sizeof skinned, "%s%s", skinPrefix(variant), name);
        if (BasicTexture* t = texFind(skinned)) return t;
    }
    return texFind(name);
}

void useTextureFile(AtlasTex* h, BasicTexture* found) {
    // Raised around the load so that atlasIsLoading answers true to code that runs inside texLoad.
    g.loading = true;
    BasicTexture* t = found ? found : texWhite();
    if (t) {
        texLoad(t, kTexLoadNowFromMain, kTexUseUi, 0);
        // The size is taken after the load and from the texture really used, so a handle that
        // falls back to white takes the white texture's size.
        h->width = t->width;
        h->height = t->height;
        h->data->width = uint16_t(t->width);
        h->data->height = uint16_t(t->height);
        setOwnTexture(h, t, t->width, t->height);
    } else {
        // With no white texture either, the handle still counts as having its own texture;
        // atlasBindTexture checks for the null and returns 0.
        h->data->state = kAtlasOwnTexture;
        h->data->texture = nullptr;
    }
    g.loading = false;
}

// Makes the handle of a file image, or with an existing handle moves it to the current skin. The
// image itself is left for the first bind unless it needs its own texture. On a reload the pointer
// callers hold stays the same and the state returns to file, so the next bind fetches the new
// image.
AtlasTex* loadInternal(const char* name, AtlasTex* existing, int loadFlag) {
    const int variant = skinVariant();
    BasicTexture* found = findSkinned(name, variant, loadFlag);
    // A missing name gets the shared white handle and is not entered in the table, so a later
    // request searches for it again. On a reload the handle is left untouched.
    if (!found) return g.white ? g.white : existing;
    AtlasTex* h = existing;
    if (!h) {
        h = allocHandle(name);
        stashAddPointer(g.names, name, h, false);
        eaPush(&g.handles, h);
    } else if (h->variant == variant) {
        return h;
    }
    AtlasTexInternal* d = h->data;
    dropPending(d);
    h->width = found->width;
    h->height = found->height;
    d->width = uint16_t(found->width);
    d->height = uint16_t(found->height);
    d->state = kAtlasFromFile;
    // The variant asked for is recorded even when only the plain name was found, so the search is
    // not repeated until the skin changes.
    h->variant = variant;
    h->loadFlag = loadFlag;
    if (found->texWord || tooBigForPage(found->width, found->height) || dontAtlas()) useTextureFile(h, found);
    g.histogramDirty = true;
    return h;
}

// Gives a generated image a power-of-two texture and points the handle at it. Null pixels create
// the texture without filling it. The previous texture is not freed here; atlasUpdateGenTexture
// does that itself.
void makeOwnTexture(AtlasTex* h, const uint8_t* pixels, int width, int height, int flags) {
    const int sw = int(pow2Ceil(width)), sh = int(pow2Ceil(height));
    BasicTexture* t = texGenNew(h->name, sw, sh);
    if (pixels) {
        const uint32_t format = (flags & kAtlasGenFormatMask) == kAtlasGenLumAlpha ? kGlLuminanceAlpha : kGlRgba;
        if (sw == width && sh == height) {
            texGenUpdate(format, t, pixels);
        } else {
            const size_t bpp = size_t(bytesPerPixel(format));
            // The source rows are shorter than the texture's, so they are copied one by one into
            // the top left of a zeroed buffer. A 100 x 50 image goes into 128 x 64 and both scales
            // become 0.78125.
            auto* scratch = static_cast<uint8_t*>(std::calloc(size_t(sw) * size_t(sh), bpp));
            for (int row = 0; row < height; ++row)
                std::memcpy(scratch + size_t(row) * size_t(sw) * bpp, pixels + size_t(row) * size_t(width) * bpp,
                            size_t(width) * bpp);
            texGenUpdate(format, t, scratch);
            std::free(scratch);
        }
    }
    t->width = width;
    t->height = height;
    setOwnTexture(h, t, width, height);
    if (flags & kAtlasGenFlipY) {
        // Turns the image over by its coordinates alone: with a vScale of 0.78125, v now starts at
        // 0.78125 and runs down to 0. The offset has to be taken before the scale changes sign.
        h->data->vOffset = h->data->vScale;
        h->data->vScale = -h->data->vScale;
    }
}

// Pads pixels for a page: state 2 with the format; null pixels pad as transparent black.
void setPending(AtlasTex* h, const uint8_t* pixels, uint32_t format) {
    // The recorded width and height must be set first, as they size the buffer, and earlier
    // pending pixels must be dropped first, as the pointer is overwritten.
    AtlasTexInternal* d = h->data;
    const int bpp = bytesPerPixel(format);
    if (pixels) {
        d->pixels = atlasPadImage(d->width, d->width, bpp, pixels, d->height);
    } else {
        d->pixels = static_cast<uint8_t*>(std::calloc(size_t(d->width + 2) * size_t(d->height + 2), size_t(bpp)));
    }
    d->format = format;
    d->state = kAtlasPending;
}

// The smallest power of two that holds the longer side and its border: 30 x 20 takes a cell of 32,
// while 31 x 20 needs 33 and takes 64. Glyphs may get a larger cell from their render size, so
// small and large glyphs of one font meet in the same pages: at render size 24 a 10 x 12 glyph
// takes 32 instead of 16.
int cellSizeFor(const AtlasTexInternal* d) {
    int cell = int(pow2Ceil(std::max<int>(d->width, d->height) + 2));
    if (d->keyInfo) {
        const int glyph = int(pow2Ceil(d->keyInfo->renderSize + 2));
        if (glyph <= kAtlasMaxCell && glyph >= cell) cell = glyph;
    }
    return cell;
}

TextureAtlas* pageCreate(const AtlasKey& key) {
    auto* p = static_cast<TextureAtlas*>(mpAlloc(g.pagePool));
    p->key = key;
    // Small cells get more per side, large ones make a larger page: cell 8 gives 16 cells and 128
    // pixels, cell 16 gives 8 and 128, and cell 64 is raised from 2 to 8 and gives 512.
    p->cellsPerSide = std::clamp(kPageSpan / int(key.cellSize), kMinCells, kMaxCells);
    p->size = p->cellsPerSide * int(key.cellSize);
    // Zeroed memory matters here: a null cell is a free one, and the used counts start at 0.
    p->rows = static_cast<AtlasRow*>(std::calloc(size_t(p->cellsPerSide), sizeof(AtlasRow)));
    for (int i = 0; i < p->cellsPerSide; ++i)
        p->rows[i].cells = static_cast<AtlasTex**>(std::calloc(size_t(p->cellsPerSide), sizeof(AtlasTex*)));
    p->texture = texGenNew("TextureAtlas", p->size, p->size);
    // The page starts out blank, so the parts no image has covered yet hold zeros.
    void* zeros = std::calloc(size_t(p->size) * size_t(p->size), size_t(bytesPerPixel(key.format)));
    texGenUpdate(key.format, p->texture, zeros);
    std::free(zeros);
    eaPush(&g.pages, p);
    // The table is handed the address of the page's own key, so the key, index included, must be
    // final by now and stay unchanged while the page is listed.
    stashAddPointer(g.pageTable, &p->key, p, false);
    return p;
}

// Puts a pending image in the first free cell, row by row, and returns false when the page is
// full. No function here empties a single cell, so a full page stays full until
// atlasResetForTests.
bool placeInPage(TextureAtlas* p, AtlasTex* h) {
    int i = 0;
    while (i < p->cellsPerSide && p->rows[i].used >= p->cellsPerSide) ++i;
    if (i == p->cellsPerSide) return false;
    AtlasRow& row = p->rows[i];
    int j = 0;
    while (row.cells[j]) ++j;
    // The count must agree with the filled cells: the search above for an empty one has no bound
    // of its own and relies on used being below cellsPerSide.
    ++row.used;
    row.cells[j] = h;
    AtlasTexInternal* d = h->data;
    const int cell = int(p->key.cellSize);
    // Uploads the image with its border, hence the 2, and must come before the pending pixels are
    // freed.
    texGenSubImage(d->width + 2, d->height + 2, p->texture, d->pixels, cell * j, cell * i, d->format);
    dropPending(d);
    d->state = kAtlasInPage;
    d->page = p;
    g.histogramDirty = true;
    const float size = float(p->size);
    d->uScale = float(d->width) / size;
    d->vScale = float(d->height) / size;
    // The added 1 skips the border. A 30 x 20 image in row 1, column 2 of a 256 page with cells of
    // 32 gets offsets 65/256 and 33/256 and scales 30/256 and 20/256.
    d->uOffset = float(cell * j + 1) / size;
    d->vOffset = float(cell * i + 1) / size;
    return true;
}

void addToAtlas(AtlasTex* h) {
    AtlasTexInternal* d = h->data;
    // Starts from the same value for each image, so plain images share pages whenever format and
    // cell size agree. Glyphs must also agree in render size, style and parameters.
    AtlasKey key{};
    if (const AtlasGlyphParams* glyph = d->keyInfo) {
        key.renderSize = glyph->renderSize;
        key.styleBits = glyph->styleFlags & 31u;
        std::memcpy(key.styleBytes, glyph->styleBytes, 4);
        key.param1 = glyph->param1;
        key.param2 = glyph->param2;
    }
    key.format = d->format;
    key.cellSize = uint32_t(cellSizeFor(d));
    // Pages that differ only in index form a chain from 0 without gaps. Full pages are passed over
    // and the first index not found becomes the new page's: with 0 and 1 full, page 2 is made.
    // atlasStatsDisplay walks the same chain and relies on there being no gap.
    for (key.index = 0;; ++key.index) {
        void* found = nullptr;
        if (!stashFindPointer(g.pageTable, &key, &found)) break;
        if (placeInPage(static_cast<TextureAtlas*>(found), h)) return;
    }
    // A new page has room, so the result needs no check.
    placeInPage(pageCreate(key), h);
}

// State 1 to 2: the file's image as padded RGBA at the largest halving of the recorded size that
// the loaded image holds.
void copyFromFile(AtlasTex* h) {
    AtlasTexInternal* d = h->data;
    BasicTexture* found = findSkinned(h->name, h->variant, h->loadFlag);
    if (!found) {
        // Gone since it was named: the built-in white texture stands in.
        if (BasicTexture* white = texWhite()) setOwnTexture(h, white, h->width, h->height);
        else d->state = kAtlasEmpty;
        return;
    }
    BasicTexture* raw = texLoadRaw(found->name, kTexLoadNowFromMain, kTexUseUi);
    TexData copy{};
    if (raw && raw->raw_info && raw->raw_info->data) {
        copy = *raw->raw_info;
        // A private copy, because the raw texture is unlocked before the pixels are decompressed
        // and used.
        copy.data = static_cast<uint8_t*>(std::malloc(size_t(std::max(copy.size, 0))));
        if (copy.data) std::memcpy(copy.data, raw->raw_info->data, size_t(copy.size));
    }
    texUnlockRaw(raw);
    if (!copy.data || !dxtDecompress(&copy)) {
        conPrintf("Atlas: texture '%s' could not be read as an image; drawn white\n", h->name);
        texDataFree(&copy);
        BasicTexture* white = texWhite();
        if (white) setOwnTexture(h, white, h->width, h->height);
        else d->state = kAtlasEmpty;
        return;
    }
    // The loaded image can be smaller than the recorded one: 100 x 60 against a loaded 64 x 32
    // becomes 50 x 30. Only the stored size shrinks; the handle's width and height stay, so layout
    // is unaffected.
    while ((copy.width < d->width || copy.height < d->height) && d->width > 1 && d->height > 1) {
        d->width = uint16_t(d->width / 2);
        d->height = uint16_t(d->height / 2);
    }
    // Covers what the halving leaves, as it stops once a side is 1: a recorded 8 x 1 against a
    // loaded 4 x 1 is cut to 4 x 1 here.
    const int width = std::min<int>(d->width, copy.width), height = std::min<int>(d->height, copy.height);
    d->width = uint16_t(width);
    d->height = uint16_t(height);
    // The row length is the loaded image's, not the part's, since the part may be narrower than
    // the image it is cut from.
    d->pixels = atlasPadImage(copy.width, width, 4, copy.data, height);
    d->format = kGlRgba;
    d->state = kAtlasPending;
    texDataFree(&copy);
}

// The list is filled with nulls up to the index so that views and pages share their numbering.
// Views are not added to the handle list and so do not count in the statistics.
AtlasTex* pageView(int index) {
    while (eaSize(&g.pageViews) <= index) eaPush(&g.pageViews, static_cast<AtlasTex*>(nullptr));
    AtlasTex*& view = g.pageViews[index];
    TextureAtlas* p = g.pages[index];
    if (!view) {
        view = allocHandle("TextureAtlas");
        view->width = view->height = p->size;
        view->data->texture = p->texture;
        view->data->state = kAtlasOwnTexture;
        view->data->uScale = view->data->vScale = 1;
    }
    return view;
}


void drawHistogram() {
    if (!g.histogram) {
        g.histogram = allocHandle("TextureAtlas Histogram");
        BasicTexture* t = texGenNew("TextureAtlas Histogram", kHistogramSize, kHistogramSize);
        g.histogram->width = g.histogram->height = kHistogramSize;
        setOwnTexture(g.histogram, t, kHistogramSize, kHistogramSize);
    }
    if (g.histogramDirty) {
        static uint8_t levels[kHistogramSize * kHistogramSize];
        std::memset(levels, 0, sizeof levels);
        // Each handle brightens the point at its width and height by 25. Sizes above 127 gather on
        // the last column or row, and the test against 230 ends the climb at 250, after ten
        // handles, before the byte could wrap.
        for (int i = 0; i < eaSize(&g.handles); ++i) {
            const AtlasTex* h = g.handles[i];
            uint8_t& level = levels[std::clamp(h->height, 0, 127) * kHistogramSize + std::clamp(h->width, 0, 127)];
            if (level < 230) level = uint8_t(level + 25);
        }
        static uint8_t rgba[kHistogramSize * kHistogramSize * 4];
        for (int i = 0; i < kHistogramSize * kHistogramSize; ++i) {
            rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = levels[i];
            rgba[4 * i + 3] = 255;
        }
        texGenUpdate(kGlRgba, g.histogram->data->texture, rgba);
        g.histogramDirty = false;
    }
    if (VTR_HOOK_INSTALLED(g.hooks, sprite)) g.hooks.sprite(g.histogram, 20, 140, -2, 2, 2, 0xFFFFFFFFu);
}

}  // namespace

// The hooks are copied, and they outlast atlasResetForTests.
void atlasSetUiHooks(const AtlasUiHooks& hooks) { g.hooks = hooks; }
const AtlasUiHooks& atlasUiHooks() { return g.hooks; }

// Returns the image with a one-pixel border repeating its edges, so filtering at an edge blends
// with the image's own colour and not with the next cell. Two pixels A B become three rows of A A
// B B. Width and height must be at least 1. The result is null when memory runs out; otherwise the
// caller releases it with std::free.
uint8_t* atlasPadImage(int sourceRowPixels, int width, int bytesPerPixel, const uint8_t* source, int height) {
    const size_t bpp = size_t(bytesPerPixel), outRow = size_t(width + 2) * bpp;
    auto* out = static_cast<uint8_t*>(std::malloc(outRow * size_t(height + 2)));
    if (!out) return nullptr;
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = source + size_t(y) * size_t(sourceRowPixels) * bpp;
        uint8_t* dst = out + size_t(y + 1) * outRow;
        std::memcpy(dst, src, bpp);
        std::memcpy(dst + bpp, src, size_t(width) * bpp);
        std::memcpy(dst + size_t(width + 1) * bpp, src + size_t(width - 1) * bpp, bpp);
    }
    // Copied from the finished first and last rows, side pixels included, which also fills the
    // four corners.
    std::memcpy(out, out + outRow, outRow);
    std::memcpy(out + size_t(height + 1) * outRow, out + size_t(height) * outRow, outRow);
    return out;
}

AtlasTex* atlasLoadTexture(const char* name) { return atlasLoadTextureEx(name, 0); }

AtlasTex* atlasLoadTextureEx(const char* name, int loadFlag) {
    atlasInit();
    // The white handle must exist before the search, as it is the answer for a name that finds
    // nothing.
    if (!g.white) atlasInitWhite();
    char key[kAtlasNameMax + 1];
    std::snprintf(key, sizeof key, "%s", name ? name : "");
    const size_t n = std::strlen(key);
    // Dropped whatever its case, so "icon.tga" and "icon" share one handle.
    if (n >= 4 && !strcasecmp(key + n - 4, ".tga")) key[n - 4] = 0;
    void* found = nullptr;
    // A known name returns its handle as it is; the load flag of the first request stays in force.
    if (stashFindPointer(g.names, key, &found)) return static_cast<AtlasTex*>(found);
    return loadInternal(key, nullptr, loadFlag);
}

// Makes a new handle on every call that passes the size and format checks; the name is not entered
// in the name table, so repeats do not clash. An image bound for a page is copied with its border
// now and placed at its first bind.
AtlasTex* atlasGenTexture(const uint8_t* pixels, int width, int height, int flags, const char* name,
                          const AtlasGlyphParams* keyInfo) {
    atlasInit();
    const int format = flags & kAtlasGenFormatMask;
    // The upper limit is what the 16-bit stored sizes hold. A refused image yields the white
    // handle, not null.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF ||
        (format != kAtlasGenLumAlpha && format != kAtlasGenRgba)) {
        conPrintf("Atlas: generated texture '%s' refused: %d x %d, flags %d\n", name ? name : "", width, height, flags);
        if (!g.white) atlasInitWhite();
        return g.white;
    }
    AtlasTex* h = allocHandle(name && *name ? name : kGeneratedName);
    eaPush(&g.handles, h);
    h->width = width;
    h->height = height;
    AtlasTexInternal* d = h->data;
    d->width = uint16_t(width);
    d->height = uint16_t(height);
    d->flags = kAtlasFlagGenerated;
    // The pointer is kept, not the contents, and is read when the image is placed, so the
    // parameters must live at least until the first bind.
    d->keyInfo = keyInfo;
    if (tooBigForPage(width, height) || dontAtlas() || (flags & kAtlasGenOwnTexture)) {
        makeOwnTexture(h, pixels, width, height, flags);
    } else {
        setPending(h, pixels, format == kAtlasGenLumAlpha ? kGlLuminanceAlpha : kGlRgba);
    }
    g.histogramDirty = true;
    return h;
}

// Replaces the image of a generated handle; other handles and sizes out of range are ignored. A
// handle already placed in a page keeps its image, so one that must change after its first bind
// needs its own texture.
void atlasUpdateGenTexture(AtlasTex* h, const uint8_t* pixels, int width, int height) {
    if (!h || !(h->data->flags & kAtlasFlagGenerated) || width <= 0 || height <= 0 || width > 0xFFFF ||
        height > 0xFFFF)
        return;
    AtlasTexInternal* d = h->data;
    if (d->state == kAtlasOwnTexture) {
        // Remembered first because makeOwnTexture overwrites the pointer, and freed once the
        // handle shows the new one.
        BasicTexture* old = d->texture;
        h->width = width;
        h->height = height;
        d->width = uint16_t(width);
        d->height = uint16_t(height);
        makeOwnTexture(h, pixels, width, height, kAtlasGenShot);
        texGenFree(old);
    } else if (d->state == kAtlasPending) {
        // The new pixels take the old ones' place on their way to a page.
        const uint32_t format = d->format;
        dropPending(d);
        h->width = width;
        h->height = height;
        d->width = uint16_t(width);
        d->height = uint16_t(height);
        if (tooBigForPage(width, height) || dontAtlas())
            makeOwnTexture(h, pixels, width, height, format == kGlLuminanceAlpha ? kAtlasGenLumAlpha : kAtlasGenRgba);
        else
            setPending(h, pixels, format);
        g.histogramDirty = true;
    }
}

// Wraps a texture made elsewhere. The handle is not added to the handle list, so skin reloads,
// statistics and atlasResetForTests pass it by and the texture stays with its owner.
AtlasTex* atlasTexFromTexture(BasicTexture* texture) {
    AtlasTex* h = allocHandle("white");
    AtlasTexInternal* d = h->data;
    d->state = kAtlasOwnTexture;
    d->texture = texture;
    if (texture) {
        h->width = storageWidth(texture);
        h->height = storageHeight(texture);
    }
    d->uScale = 1;
    // Together with the offset of 1 this runs v from 1 down to 0, which shows the texture upside
    // down relative to its storage.
    d->vScale = -1;
    d->uOffset = 0;
    d->vOffset = 1;
    g.histogramDirty = true;
    return h;
}

// Shows a rectangle of a pbuffer through the handle and returns 0 when an argument is missing, the
// pbuffer has no size or the handle has no texture. For 400 x 200 from the origin of a 512 x 256
// pbuffer, u runs from 0 to 0.78125 and v from 0.78125 down to 0.
int atlasUpdateTexturePbuffer(AtlasTex* h, const AtlasPbufferView* pb, const float lowerLeft[2],
                              const float upperRight[2]) {
    if (!h || !pb || !lowerLeft || !upperRight || pb->width <= 0 || pb->height <= 0 || !h->data->texture) return 0;
    AtlasTexInternal* d = h->data;
    h->width = int(upperRight[0] - lowerLeft[0]);
    h->height = int(upperRight[1] - lowerLeft[1]);
    d->uScale = float(h->width) / float(pb->width);
    d->vScale = -(float(h->height) / float(pb->height));
    d->uOffset = lowerLeft[0] / float(pb->width);
    d->vOffset = upperRight[1] / float(pb->height);
    BasicTexture* t = d->texture;
    // Passing the same pbuffer texture again must not delete the one still shown.
    if (t->id != pb->colorTexture) {
        if (t->id) rdrDeleteTexture(t->id);
        t->id = pb->colorTexture;
    }
    return 1;
}

// Returns the texture id to draw with, or 0 when there is none. One call can take a handle the
// whole way from file to page, so the state is read again after each step: copyFromFile may leave
// pending pixels, a white texture or nothing.
int atlasBindTexture(AtlasTex* h) {
    if (!h) return 0;
    AtlasTexInternal* d = h->data;
    // Counts binds since atlasResetPriorities.
    ++d->priority;
    if (d->state == kAtlasOwnTexture) return d->texture ? texDemandLoad(d->texture) : 0;
    if (d->state == kAtlasFromFile) {
        copyFromFile(h);
        if (d->state == kAtlasOwnTexture) return d->texture ? texDemandLoad(d->texture) : 0;
    }
    if (d->state == kAtlasPending) addToAtlas(h);
    return d->state == kAtlasInPage && d->page->texture ? d->page->texture->id : 0;
}

void atlasReloadSkinTextures() {
    // Handles are changed in place and none are added, so the list keeps its length during the
    // loop. Generated images have no file to reload.
    for (int i = 0; i < eaSize(&g.handles); ++i) {
        AtlasTex* h = g.handles[i];
        if (!(h->data->flags & kAtlasFlagGenerated) && h->loadFlag == 0) loadInternal(h->name, h, 0);
    }
}

void atlasResetPriorities() {
    for (int i = 0; i < eaSize(&g.handles); ++i) g.handles[i]->data->priority = 0;
}

AtlasTex* atlasWhite() {
    if (!g.white) atlasInitWhite();
    return g.white;
}

void atlasInitWhite() {
    atlasInit();
    if (g.white) return;
    g.white = allocHandle("white");
    // Entered by name as well, so loading "white" gives this same handle.
    stashAddPointer(g.names, "white", g.white, false);
    eaPush(&g.handles, g.white);
    g.white->data->state = kAtlasFromFile;
    useTextureFile(g.white, texFind("white"));
}

bool atlasIsLoading() { return g.loading; }

// The value may run out of range here; atlasStatsDisplay clamps it to the existing pages.
void atlasDisplayStep(int delta) { g_gameVars.atlasDisplay += delta; }

int atlasPageCount() { return eaSize(&g.pages); }
TextureAtlas* atlasPage(int index) { return index >= 0 && index < eaSize(&g.pages) ? g.pages[index] : nullptr; }
int atlasHandleCount() { return eaSize(&g.handles); }

void atlasStatsDisplay() {
    if (!g_gameVars.atlasStats) return;
    atlasInit();
    int inPage = 0, own = 0, other = 0;
    int64_t used = 0, total = 0;
    const int handles = eaSize(&g.handles);
    for (int i = 0; i < handles; ++i) {
        const AtlasTexInternal* d = g.handles[i]->data;
        if (d->state == kAtlasInPage) {
            ++inPage;
            // Counts image pixels without their borders, so borders show up as unused area.
            used += int64_t(d->width) * d->height;
        } else if (d->state == kAtlasOwnTexture) {
            ++own;
        } else {
            ++other;
        }
    }
    const int pages = eaSize(&g.pages);
    for (int i = 0; i < pages; ++i) total += int64_t(g.pages[i]->size) * g.pages[i]->size;
    const int64_t unused = total - used;
    const auto percent = [total](int64_t v) { return total ? int(v * 100 / total) : 0; };
    xyprintf(5, 10, "Number of atlased textures:   %d / %d", inPage, handles);
    xyprintf(5, 11, "Number of btexed textures:    %d / %d", own, handles);
    xyprintf(5, 12, "Number of notloaded textures: %d / %d", other, handles);
    xyprintf(5, 13, "Number of texture atlases:    %d", pages);
    xyprintf(5, 14, "Total atlas area:             %d", int(total));
    xyprintf(5, 15, "Used atlas area:              %d (%d%%)", int(used), percent(used));
    xyprintf(5, 16, "Unused atlas area:            %d (%d%%)", int(unused), percent(unused));
    drawHistogram();
    if (!pages) return;
    g_gameVars.atlasDisplay = std::clamp(g_gameVars.atlasDisplay, 0, pages - 1);

    // Pages are numbered by key: each first page, then the pages that continue its key.
    int number = 0, shown = -1;
    for (int i = 0; i < pages && shown < 0; ++i) {
        if (g.pages[i]->key.index != 0) continue;
        AtlasKey key = g.pages[i]->key;
        for (;; ++key.index) {
            void* found = nullptr;
            if (!stashFindPointer(g.pageTable, &key, &found)) break;
            // Example: with pages created as A0, B0, A1 the numbers are A0 = 0, A1 = 1, B0 = 2, so
            // display 1 shows the third page created. The pointer is then turned back into its
            // list index, which pageView needs.
            if (number++ == g_gameVars.atlasDisplay) {
                for (int k = 0; k < pages; ++k)
                    if (g.pages[k] == found) shown = k;
                break;
            }
        }
    }
    if (shown < 0) return;
    const TextureAtlas* p = g.pages[shown];
    if (VTR_HOOK_INSTALLED(g.hooks, sprite)) g.hooks.sprite(pageView(shown), 300, 140, -2, 2, 2, 0xFFFFFFFFu);
    xyprintf(5, 50, "Atlas cell size:          %d", int(p->key.cellSize));
    int r = 51;
    if (p->key.format == kGlRgba) xyprintf(5, r++, "Atlas format:             RGBA");
    else if (p->key.format == kGlLuminanceAlpha) xyprintf(5, r++, "Atlas format:             LA");
    xyprintf(5, r, "Atlas index:              %d", int(p->key.index));
    if (p->key.param2) xyprintf(5, r + 1, "Font render size:         %d", int(p->key.renderSize));
    xyprintf(5, r + 3, "Atlas size:               %d", p->size);
    xyprintf(5, r + 4, "Atlas rows:               %d", p->cellsPerSide);
    int mx = 0, my = 0;
    // Positions left of or above the page must be rejected before dividing, since integer division
    // would round a small negative offset to cell 0.
    if (!VTR_HOOK_INSTALLED(g.hooks, mousePos) || !g.hooks.mousePos(&mx, &my) || mx < 300 || my < 140) return;
    // The page is drawn at twice its size from (300, 140). With cells of 32 a cell covers 64
    // pixels, so the mouse at (370, 150) is over column 1, row 0.
    const int cell = 2 * int(p->key.cellSize);
    const int column = (mx - 300) / cell, row = (my - 140) / cell;
    if (column >= p->cellsPerSide || row >= p->cellsPerSide) return;
    if (const AtlasTex* h = p->rows[row].cells[column]) {
        xyprintf(5, r + 6, "AtlasTex name:            %s", h->name);
        xyprintf(5, r + 7, "AtlasTex size:            %d x %d", h->width, h->height);
        xyprintf(5, r + 8, "AtlasTex priority:        %d", h->data->priority);
    }
}

// Frees pixels, textures and tables before the pool memory that points to them. Handles and pages
// handed out earlier are invalid afterwards.
void atlasResetForTests() {
    for (int i = 0; i < eaSize(&g.handles); ++i) {
        AtlasTexInternal* d = g.handles[i]->data;
        dropPending(d);
        // Own textures of file images are left alone, as they come from the texture library; only
        // generated ones were created here.
        if ((d->flags & kAtlasFlagGenerated) && d->state == kAtlasOwnTexture) texGenFree(d->texture);
    }
    for (int i = 0; i < eaSize(&g.pages); ++i) {
        TextureAtlas* p = g.pages[i];
        for (int r = 0; r < p->cellsPerSide; ++r) std::free(p->rows[r].cells);
        std::free(p->rows);
        texGenFree(p->texture);
    }
    // Freed separately because the histogram handle is not in the handle list.
    if (g.histogram) texGenFree(g.histogram->data->texture);
    if (g.names) {
        stashTableDestroy(g.names);
        stashTableDestroy(g.pageTable);
        eaDestroy(&g.handles);
        eaDestroy(&g.pages);
        eaDestroy(&g.pageViews);
        mpFreeAll(g.texPool);
        mpFreeAll(g.internalPool);
        mpFreeAll(g.pagePool);
    }
    // The pools, now empty, and the hooks are carried over the wipe, so atlasInit makes new tables
    // but no second set of pools.
    MemoryPool* pools[3] = {g.texPool, g.internalPool, g.pagePool};
    const AtlasUiHooks hooks = g.hooks;
    g = Atlas{};
    g.texPool = pools[0];
    g.internalPool = pools[1];
    g.pagePool = pools[2];
    g.hooks = hooks;
}
