// The texture atlas: every interface image, glyph, portrait and thumbnail is an AtlasTex handle;
// images of at most 30 x 30 pixels share grid pages (one generated texture each), larger ones
// and those that must stay apart are drawn from a texture of their own. Main thread only.
#pragma once

#include <cstdint>

struct BasicTexture;
struct TextureAtlas;

// Handle states.
inline constexpr int kAtlasEmpty = 0;
inline constexpr int kAtlasFromFile = 1;    // waits to be copied from its texture file
inline constexpr int kAtlasPending = 2;     // padded pixels wait for a page
inline constexpr int kAtlasInPage = 3;
inline constexpr int kAtlasOwnTexture = 4;

// atlasGenTexture flags.
inline constexpr int kAtlasGenLumAlpha = 1;
inline constexpr int kAtlasGenRgba = 2;
inline constexpr int kAtlasGenFormatMask = 3;
inline constexpr int kAtlasGenOwnTexture = 8;
inline constexpr int kAtlasGenFlipY = 16;
inline constexpr int kAtlasGenShot = kAtlasGenRgba | kAtlasGenOwnTexture | kAtlasGenFlipY;  // 26

inline constexpr int kAtlasMaxCell = 32;        // width + 2 or height + 2 above this: own texture
inline constexpr int kAtlasNameMax = 1000;
inline constexpr uint32_t kAtlasFlagGenerated = 1;

// The font parameters of a glyph that keep glyphs of different fonts and styles apart: the
// glyph record the font module passes as key info starts with them.
struct AtlasGlyphParams {
    uint16_t renderSize;
    uint32_t styleFlags;   // the low five bits count
    uint8_t styleBytes[4];
    uint32_t param1;
    uint32_t param2;       // non-zero for every glyph
};

struct AtlasTexInternal {
    int32_t priority;                  // binds since the last per-frame reset
    const AtlasGlyphParams* keyInfo;   // glyphs only
    int32_t state;
    float uScale, vScale, uOffset, vOffset;
    uint16_t width, height;            // what goes into a page
    uint32_t flags;                    // kAtlasFlagGenerated
    uint32_t format;                   // pending pixels' GL format (state 2)
    TextureAtlas* page;                // state 3
    BasicTexture* texture;             // state 4
    uint8_t* pixels;                   // state 2: (width + 2) x (height + 2), owned
};

struct AtlasTex {
    int32_t variant;     // UI skin variant at load: 0, 1 ("v_"), 2 ("p_")
    int32_t width, height;
    const char* name;    // interned
    int32_t loadFlag;    // non-zero: the name is used without the skin prefix
    AtlasTexInternal* data;
};

// The 32-byte key of the page table, compared bytewise.
struct AtlasKey {
    uint16_t renderSize;
    uint16_t zero;
    uint32_t styleBits;
    uint8_t styleBytes[4];
    uint32_t param1;
    uint32_t param2;
    uint32_t format;     // 0x1908 or 0x190A
    uint32_t cellSize;
    uint32_t index;      // 0 for the first page of the key, then 1, 2, ...
};
static_assert(sizeof(AtlasKey) == 32, "the page key is 32 bytes");

struct AtlasRow {
    AtlasTex** cells;
    int used;
};

struct TextureAtlas {
    AtlasKey key;
    BasicTexture* texture;
    int cellsPerSide;
    int size;
    AtlasRow* rows;
};

// What an off-screen buffer tells the atlas when a handle shows it.
struct AtlasPbufferView {
    int32_t width, height;   // used size in pixels
    int32_t colorTexture;    // GL name of its current colour texture
};

// Upward calls of the debug display; each does nothing until installed.
struct AtlasUiHooks {
    void (*sprite)(AtlasTex* texture, float x, float y, float z, float scaleX, float scaleY, uint32_t rgba) = nullptr;
    bool (*mousePos)(int* x, int* y) = nullptr;  // false when the mouse is outside the window
    int (*skinVariant)() = nullptr;              // 0 when not installed
};
void atlasSetUiHooks(const AtlasUiHooks& hooks);
const AtlasUiHooks& atlasUiHooks();

AtlasTex* atlasLoadTexture(const char* name);
AtlasTex* atlasLoadTextureEx(const char* name, int loadFlag);
AtlasTex* atlasGenTexture(const uint8_t* pixels, int width, int height, int flags, const char* name,
                          const AtlasGlyphParams* keyInfo);
void atlasUpdateGenTexture(AtlasTex* texture, const uint8_t* pixels, int width, int height);
AtlasTex* atlasTexFromTexture(BasicTexture* texture);
int atlasUpdateTexturePbuffer(AtlasTex* texture, const AtlasPbufferView* pbuffer, const float lowerLeft[2],
                              const float upperRight[2]);
int atlasBindTexture(AtlasTex* texture);
void atlasReloadSkinTextures();
void atlasResetPriorities();
void atlasInitWhite();
// The white fallback texture (made on first use).
AtlasTex* atlasWhite();
void atlasStatsDisplay();
bool atlasIsLoading();
// "atlas_display_next" and "atlas_display_prev".
void atlasDisplayStep(int delta);

// Pads an image by one pixel on every side, repeating its edge pixels; the result is
// (width + 2) x (height + 2) pixels of bytesPerPixel, malloc'd.
uint8_t* atlasPadImage(int sourceRowPixels, int width, int bytesPerPixel, const uint8_t* source, int height);

// Pages in creation order.
int atlasPageCount();
TextureAtlas* atlasPage(int index);
int atlasHandleCount();

// Forgets every handle and page. For tests.
void atlasResetForTests();
