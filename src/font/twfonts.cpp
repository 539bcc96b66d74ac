// The text-on-texture compositor's fonts: faces from the font cache, chains with the fallback
// faces, string measurement and glyphs rasterised as RGBA bitmaps for the compositor.
#include "font/install.h"

#include "font/ttfont.h"
#include "font/ttglyph.h"
#include "font/ttsize.h"
#include "renderer/twcompose.h"

#include <algorithm>
#include <mutex>

namespace {

// Faces for characters the layer's face lacks, each only when it loaded.
constexpr const char* kFallbacks[][2] = {{"mont_hvbold.ttf", nullptr}, {"msgothic.ttc", nullptr}, {"gulim.ttc", "Gulim"}};

// Created on first use and then kept; each Chain below registers with it, while the chains
// themselves last for one call.
TTFontManager* compositorCache() {
    static TTFontManager* manager = ttCacheCreate();
    return manager;
}

// The compositor callback gets a single target pointer, so this carries the layer's own glyph
// function, target and colours through it. It lives on the stack of draw and must not be kept.
struct Drawing {
    TexWordGlyphFn glyph;
    void* target;
    const uint32_t* colours;
};

// Glyphs without RGBA pixels are passed over. The colours come from the Drawing, not from the last
// argument.
void toCompositor(void* target, float top, float left, float height, float width, const TTGlyphBitmap* bitmap,
                  const uint32_t*) {
    auto* d = static_cast<Drawing*>(target);
    if (!bitmap || bitmap->rgba.empty()) return;
    d->glyph(d->target, top, left, height, width, bitmap->rgba.data(), bitmap->width, bitmap->height, d->colours);
}

// A chain for one drawing: released with its glyphs when the layer is done.
struct Chain {
    TTFontChain* chain = nullptr;
    TTDrawContext context;
    explicit Chain(const TexWordTextStyle& style) {
        chain = ttFontChainCreate();
        if (style.face) ttFontChainAppend(chain, ttFontLoadCached(style.face, 0, nullptr));
        for (const auto& f : kFallbacks) ttFontChainAppend(chain, ttFontLoadCached(f[0], 0, f[1]));
        ttCacheRegisterChain(compositorCache(), chain);
        context.chain = chain;
        context.lookupChain = chain;
        // Clamped before the cast, so 300 becomes 256 and 2 becomes 4.
        context.renderSize = uint16_t(std::clamp(style.renderSize, kTTMinPixelSize, kTTMaxPixelSize));
        context.pointSize = context.renderSize;
        // Without kTTKeepRgba the glyphs would have no RGBA bitmap and toCompositor would skip
        // them.
        context.flags = kTTKeepRgba | (style.italic ? kTTItalic : 0) | (style.bold ? kTTBold : 0);
        if (style.outline) {
            context.flags |= kTTOutline;
            context.outlineWidth = uint8_t(std::min(style.outline, 255));
        }
        // Negative offsets become 0 rather than wrapping in the byte fields: -3 and 2 are stored
        // as 0 and 2.
        if (style.dropX || style.dropY) {
            context.flags |= kTTDropShadow;
            context.shadowX = uint8_t(std::clamp(style.dropX, 0, 255));
            context.shadowY = uint8_t(std::clamp(style.dropY, 0, 255));
        }
    }
    ~Chain() {
        // The release takes the chain out of its manager and frees its glyphs, so it has to come
        // before the chain itself is destroyed.
        ttFontRelease(chain);
        ttFontChainDestroy(chain);
    }
    bool usable() const { return !chain->fonts.empty(); }
};

// The inner block ends before the unlock, so the chain and its glyphs are also freed under the
// lock. Without a usable face both sizes stay 0.
void measure(const TexWordTextStyle& style, const char16_t* text, int length, float* width, float* height) {
    *width = *height = 0;
    ttGlyphLock();
    {
        Chain c(style);
        if (c.usable()) {
            int w = 0, h = 0;
            // A screenScale of 0 keeps the result out of the size cache, whose key would hold the
            // address of this short-lived context.
            ttFontGetStringDimensions(&c.context, 1, 1, text, length, &w, &h, nullptr, 0);
            *width = float(w);
            *height = float(h);
        }
    }
    ttGlyphUnlock();
}

void draw(const TexWordTextStyle& style, float x, float y, float xScale, float yScale, const char16_t* text, int length,
          const uint32_t colours[4], TexWordGlyphFn glyph, void* target) {
    ttGlyphLock();
    {
        Chain c(style);
        if (c.usable()) {
            Drawing d{glyph, target, colours};
            ttFontSetCompositor(&toCompositor);
            ttFontDrawStringComposite(colours, &c.context, x, y, xScale, yScale, text, length, &d);
        }
    }
    ttGlyphUnlock();
}

}  // namespace

void fontInstallTexWordHooks() {
    TexWordFontHooks hooks;
    hooks.loadFace = [](const char* face) { return ttFontLoadCached(face, 1, nullptr) != nullptr; };
    hooks.releaseFace = [](const char* face) { ttFontUnloadCached(face); };
    hooks.measure = &measure;
    hooks.draw = &draw;
    texWordSetFontHooks(hooks);
}
