// TrueType fonts over FreeType: font files loaded once by name from "fonts/" and shared by user
// count, their style variants found by file name, and font chains that pick, per character, the
// first font able to draw it.
#pragma once

#include <cstdint>
#include <vector>

struct FT_FaceRec_;
struct FT_StreamRec_;
struct TTFontManager;

// Variant states.
inline constexpr uint32_t kTTVariantUnknown = 0;
inline constexpr uint32_t kTTVariantMissing = 1;
inline constexpr uint32_t kTTVariantLoaded = 2;

struct TTFont {
    char* name = nullptr;          // "fonts/<file>"
    FT_FaceRec_* face = nullptr;
    FT_StreamRec_* stream = nullptr;
    uint32_t boldState = 0;
    TTFont* bold = nullptr;
    uint32_t italicState = 0;
    TTFont* italic = nullptr;
    uint32_t boldItalicState = 0;
    TTFont* boldItalic = nullptr;
    std::vector<uint32_t> excluded;  // characters this font never supplies
    uint32_t hinting = 0;            // 0/2 forced auto-hinting, 1 the font's own, 3 none
};

struct TTFontChain {
    std::vector<TTFont*> fonts;      // priority order; the fonts belong to the cache
    TTFontManager* manager = nullptr;
};

int ttFontStartFreeType();
void ttFontStopFreeType();
// Bytes FreeType holds on our allocator now.
int64_t ttFontFreeTypeBytes();

TTFont* ttFontLoadCached(const char* name, int load, const char* faceName);
TTFont* ttFontLoadCreate(const char* path, const char* faceName);
// A face read from a file on disk by its own path, outside the game data and the cache (the
// caller frees it with ttFontFree).
TTFont* ttFontLoadDiskFile(const char* path);
void ttFontFree(TTFont* font);
void ttFontUnloadCached(const char* name);
void ttFontListCache();
// Users of the cached name (0 when unknown) and whether it has an entry at all.
int ttFontCacheRefs(const char* name, bool* known);

// Gives back the read buffer the file layer holds for a font read from an archive entry (the
// face reads through its own stream, which reloads it on need).
void ttFontReleaseFileBuffer(TTFont* font);

// FreeType load flags of the font's hinting mode.
int32_t ttFontLoadFlags(const TTFont* font);
bool ttFontUsesAppleRoman(const TTFont* font);

// Loads the variant named by suffix ("bd", "i", "bi") into *state and *variant once.
void ttFontLoadVariant(TTFont* font, const char* suffix, uint32_t* state, TTFont** variant);
// The variant's file name without "fonts/": "veraviri.ttf" + "bd" = "veraviribd.ttf"; false without '.'.
bool ttFontVariantName(const char* fontName, const char* suffix, char* out, int size);

TTFontChain* ttFontChainCreate();
void ttFontChainDestroy(TTFontChain* chain);
void ttFontChainAppend(TTFontChain* chain, TTFont* font);  // null is skipped
TTFont* ttFontChainFindFont(const TTFontChain* chain, uint32_t character);

// Forgets every cache entry, freeing loaded fonts. For tests.
void ttFontCacheResetForTests();
