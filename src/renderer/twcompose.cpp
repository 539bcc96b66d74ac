// Layer compositing of text-on-texture layouts.
#include "renderer/twcompose.h"
#include "core/standin.h"

#include "anim/trick.h"
#include "app/cmdgamevars.h"
#include "core/earray.h"
#include "core/language/msgstore.h"
#include "core/mempool.h"
#include "core/stringutil.h"
#include "file/conprint.h"
#include "file/memlog.h"
#include "renderer/texfile.h"
#include "renderer/texlib.h"
#include "renderer/texture.h"
#include "renderer/texword.h"
#include "renderer/texwords.h"
#include "renderer/twcomposegl.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtqueue.h"
#include "system/error.h"
#include "system/thread.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <vector>

namespace {

TexWordFontHooks g_fonts;
// Zero means no override; twMaxCanvasSide then goes by the card's limit or the default.
int g_maxSideForTests = 0;
TwCanvasInfo g_last{};

constexpr int kDefaultMaxSide = 4096;
constexpr int kTextBuffer = 2048;
// One less than the 1024 units of the wide buffer in renderTextLayer, which leaves room for the
// terminating zero.
constexpr int kTextUnits = 1023;

std::mutex& infoPoolLock() {
    static std::mutex m;
    return m;
}
// Creates the pool on first use. The null test and the creation have no lock of their own, so
// callers hold infoPoolLock() before they call, as twLoadInfoAlloc and twLoadInfoFree do.
MemoryPool* infoPool() {
    static MemoryPool* pool = nullptr;
    if (!pool) {
        pool = createMemoryPool("TexWordLoadInfo", __FILE__, __LINE__);
        initMemoryPool(pool, sizeof(TexWordLoadInfo), 4);
    }
    return pool;
}

void announce(const char* text) {
    if (g_gameVars.texwordverbose) conPrintf("%s\n", text);
}

// The working state of one composition. width and height are the allocated size, rounded up to
// powers of two; layoutWidth and layoutHeight are the part the layers are laid out in. Image 0
// gathers the composite, while 1 and 2 are scratch for renderLayer.
struct Canvas {
    int width = 0, height = 0;
    int layoutWidth = 0, layoutHeight = 0;
    float scaleX = 1, scaleY = 1;
    uint8_t* images[3] = {nullptr, nullptr, nullptr};
    BasicTexture* texture = nullptr;
    bool async = false;
    bool gl = false;  // the editor's GL preview: layers are drawn by the render thread

    size_t bytes() const { return size_t(width) * size_t(height) * 4; }
    uint8_t* image(int i) {
        // Buffers are made on first use, zeroed, so a null entry is normal, also after the swap in
        // twDoComposition. The size comes from width and height, which must be set before the
        // first call.
        if (!images[i]) images[i] = static_cast<uint8_t*>(std::calloc(1, std::max<size_t>(bytes(), 4)));
        return images[i];
    }
    void clear(int i) {
        std::memset(image(i), 0, bytes());
        texWordsThrottle(width * height, async);
    }
    // Offers just the layout part of the buffer for drawing, but passes the padded width as well,
    // since that is how far apart the rows lie.
    TwTarget target(int i) { return TwTarget{image(i), layoutWidth, layoutHeight, width}; }
};

Canvas g_canvas;  // one at a time, under the composition lock

// The smallest power of two not below v: 300 gives 512, 512 stays 512, and zero gives 1.
int nextPow2(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

uint8_t sat(int v) { return uint8_t(std::clamp(v, 0, 255)); }

// Blends one RGBA pixel of t over b at whole weight. blendRowWide repeats this arithmetic four
// pixels at a time, so a change to a formula, its rounding or its early returns has to be made in
// both, or a row's last pixels would differ from the rest.
void blendPixel(uint8_t* r, const uint8_t* b, const uint8_t* t, int mode) {
    switch (mode) {
        case kTwBlendMultiply:
            // Alpha is multiplied like the colours. The shift divides by 256, not 255, so 255
            // times 255 gives 254 and 128 times 128 gives 64.
            for (int c = 0; c < 4; ++c) r[c] = uint8_t((t[c] * b[c]) >> 8);
            return;
        case kTwBlendSubtract:
            for (int c = 0; c < 4; ++c) r[c] = uint8_t(std::max(0, b[c] - t[c]));
            return;
        case kTwBlendAdd: {
            // With one side clear the other is copied bit for bit. This also keeps a above zero
            // for the division below.
            if (t[3] == 0) {
                std::memcpy(r, b, 4);
                return;
            }
            if (b[3] == 0) {
                std::memcpy(r, t, 4);
                return;
            }
            const float aT = t[3] / 255.0f, aB = b[3] / 255.0f;
            // Alphas add up to at most 1, and the colours are divided by the sum while it stays
            // below 1. With both alphas 128 the sum is cut to 1, and colours 200 and 100 give
            // 0.502 * 200 + 0.502 * 100 = 150.6, truncated to 150.
            const float a = std::min(1.0f, aT + aB);
            for (int c = 0; c < 3; ++c) {
                float v = aB * b[c] + aT * t[c];
                if (a != 1.0f) v /= a;
                r[c] = uint8_t(std::min(255.0f, v));
            }
            r[3] = uint8_t(a * 255);
            return;
        }
        default: {  // Overlay
            if (t[3] == 0) {
                std::memcpy(r, b, 4);
                return;
            }
            if (t[3] == 255) {
                std::memcpy(r, t, 4);
                return;
            }
            // The usual "over" with colours not premultiplied: the bottom counts for what the top
            // lets through. A top of 200 at alpha 128 over an opaque 100 gives 0.502 * 200 + 0.498
            // * 100 = 150.2, stored as 150. The top's alpha is not zero here, so a is never zero.
            const float aT = t[3] / 255.0f, aB = b[3] / 255.0f;
            const float bB = aB * (1 - aT);
            const float a = aT + bB;
            // Rounded to nearest, halves away from zero, as lround does: the values are not
            // negative and a float plus one half is exact in double.
            auto nearest = [](float v) { return int(double(v) + 0.5); };
            for (int c = 0; c < 3; ++c) r[c] = sat(nearest((aT * t[c] + bB * b[c]) / a));
            r[3] = sat(nearest(a * 255));
            return;
        }
    }
}

// A row at whole weight, as many bytes or pixels at a time as SSE2 takes, each result the one
// blendPixel gives: the same float operations in the same order, the same choices made by masks.
// Returns the pixels done; the caller does the rest one by one. Each group is read before it is
// written, so the destination may be either source.
#if defined(__SSE2__)
// int(double(v) + 0.5) for v in [0, 256): v's whole part, and one more when what is left is at
// least a half (both exact in float).
__m128i roundHalfUp(__m128 v) {
    const __m128i whole = _mm_cvttps_epi32(v);
    const __m128 rest = _mm_sub_ps(v, _mm_cvtepi32_ps(whole));
    // The comparison mask is -1 where it holds, so subtracting it adds one: 149.5 has whole part
    // 149 and rest 0.5, and becomes 150.
    return _mm_sub_epi32(whole, _mm_castps_si128(_mm_cmpge_ps(rest, _mm_set1_ps(0.5f))));
}

// Works in steps of four pixels, so a row of 10 returns 8 and leaves 2 to the caller. A mode it
// has no formula for returns 0, which leaves the whole row to the caller.
size_t blendRowWide(uint8_t* r, const uint8_t* b, const uint8_t* t, size_t pixels, int mode) {
    const __m128i zero = _mm_setzero_si128();
    size_t x = 0;
    if (mode == kTwBlendMultiply || mode == kTwBlendSubtract) {
        for (; x + 4 <= pixels; x += 4) {
            const __m128i bv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 4 * x));
            const __m128i tv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + 4 * x));
            __m128i out;
            if (mode == kTwBlendSubtract) {
                out = _mm_subs_epu8(bv, tv);
            } else {
                // Bytes are widened to 16 bits first. The largest product, 255 * 255 = 65025,
                // still fits an unsigned 16-bit lane, and the logical shift brings it to 254 at
                // most, so the packing never saturates.
                const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(bv, zero), _mm_unpacklo_epi8(tv, zero)), 8);
                const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(bv, zero), _mm_unpackhi_epi8(tv, zero)), 8);
                out = _mm_packus_epi16(lo, hi);
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(r + 4 * x), out);
        }
        return x;
    }
    if (mode != kTwBlendAdd && mode != kTwBlendOverlay) return 0;
    // Four pixels a vector, one channel each: the channels apart, worked on, put back together.
    const __m128 one = _mm_set1_ps(1.0f), full = _mm_set1_ps(255.0f);
    const __m128i low8 = _mm_set1_epi32(0xff);
    // Shifts channel c of each pixel down to the low byte and makes it a float. Channel 0 is the
    // pixel's first byte in memory, as blendPixel counts them.
    auto channelOf = [&](__m128i v, int c) { return _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(v, 8 * c), low8)); };
    for (; x + 4 <= pixels; x += 4) {
        const __m128i bv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 4 * x));
        const __m128i tv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + 4 * x));
        const __m128i tA = _mm_srli_epi32(tv, 24), bA = _mm_srli_epi32(bv, 24);
        const __m128 aT = _mm_div_ps(_mm_cvtepi32_ps(tA), full), aB = _mm_div_ps(_mm_cvtepi32_ps(bA), full);
        __m128i mixed, useTop;
        const __m128i useBottom = _mm_cmpeq_epi32(tA, zero);
        if (mode == kTwBlendAdd) {
            const __m128 a = _mm_min_ps(_mm_add_ps(aT, aB), one);
            mixed = _mm_slli_epi32(_mm_cvttps_epi32(_mm_mul_ps(a, full)), 24);
            for (int c = 0; c < 3; ++c) {
                // Divides even when a is 1, which changes nothing. Where both alphas are zero this
                // is 0/0; the minimum below then yields its second operand, 255, so the conversion
                // gets a valid number, and useBottom later discards that pixel.
                const __m128 v = _mm_div_ps(_mm_add_ps(_mm_mul_ps(aB, channelOf(bv, c)), _mm_mul_ps(aT, channelOf(tv, c))), a);
                mixed = _mm_or_si128(mixed, _mm_slli_epi32(_mm_cvttps_epi32(_mm_min_ps(v, full)), 8 * c));
            }
            useTop = _mm_cmpeq_epi32(bA, zero);
        } else {
            const __m128 bB = _mm_mul_ps(aB, _mm_sub_ps(one, aT));
            const __m128 a = _mm_add_ps(aT, bB);
            // The cut to 255 stands in for sat() in blendPixel and has to come before the
            // rounding, which expects values below 256.
            mixed = _mm_slli_epi32(roundHalfUp(_mm_min_ps(_mm_mul_ps(a, full), full)), 24);
            for (int c = 0; c < 3; ++c) {
                const __m128 v = _mm_div_ps(_mm_add_ps(_mm_mul_ps(aT, channelOf(tv, c)), _mm_mul_ps(bB, channelOf(bv, c))), a);
                mixed = _mm_or_si128(mixed, _mm_slli_epi32(roundHalfUp(_mm_min_ps(v, full)), 8 * c));
            }
            useTop = _mm_cmpeq_epi32(tA, low8);
        }
        // The bottom where the top is clear; the top where the other test holds; else the mix.
        __m128i out = _mm_or_si128(_mm_and_si128(useTop, tv), _mm_andnot_si128(useTop, mixed));
        out = _mm_or_si128(_mm_and_si128(useBottom, bv), _mm_andnot_si128(useBottom, out));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(r + 4 * x), out);
    }
    return x;
}
#else
// Zero pixels done makes the caller blend the whole row one pixel or byte at a time, with the same
// result.
size_t blendRowWide(uint8_t*, const uint8_t*, const uint8_t*, size_t, int) { return 0; }
#endif

// ---- Text

struct GlyphTarget {
    TwTarget dst;
    int mode;
    float degrees;
    int pivotX, pivotY;
    bool async;
};

// Callback for the font hook's draw: target is the GlyphTarget renderTextLayer passed along. A
// glyph without pixels is skipped, and one scaled below a pixel is still drawn at least one pixel
// wide and high.
void drawGlyph(void* target, float top, float left, float height, float width, const uint8_t* rgba, int bw, int bh,
               const uint32_t colours[4]) {
    auto* g = static_cast<GlyphTarget*>(target);
    if (!rgba || bw <= 0 || bh <= 0) return;
    TwColors c{{colours[0], colours[1], colours[2], colours[3]}, g->mode};
    int x = twToInt(left), y = twToInt(top);
    // The glyph turns with its layer: its corner about the layer's position, then itself.
    if (g->degrees != 0) twRotatePoint(&x, &y, g->pivotX, g->pivotY, g->degrees);
    twBlit(c, g->dst, TwImage{rgba, bw, bh, bw * 4}, x, y, std::max(1, twToInt(width)), std::max(1, twToInt(height)),
           g->degrees, g->mode, true, g->async);
}

// The GL preview collects the glyphs and draws them all at once.
struct GlGlyphs {
    TwGlDrawing* drawing;
    float degrees;
    int pivotX, pivotY;
};

// The GL counterpart of drawGlyph. It leaves the corner unrotated and hands the pivot and angle to
// the quad instead; nothing is drawn until renderTextLayer passes the whole drawing to
// twGlDrawLayer.
void collectGlyph(void* target, float top, float left, float height, float width, const uint8_t* rgba, int bw, int bh,
                  const uint32_t colours[4]) {
    auto* g = static_cast<GlGlyphs*>(target);
    if (!rgba || bw <= 0 || bh <= 0) return;
    const int image = g->drawing->addImage(rgba, bw, bh, bw * 4);
    g->drawing->addQuad(image, kRtTwGlGlyph, float(twToInt(left)), float(twToInt(top)), float(std::max(1, twToInt(width))),
                        float(std::max(1, twToInt(height))), 1, 1, colours, float(g->pivotX), float(g->pivotY),
                        g->degrees);
}

// The text or message key of a layer. The result points into the layer or the texture's
// parameters, so it is good only as long as they are.
const char* layerText(const TexWordLayer* layer, const BasicTexture* texture) {
    const char* text = layer->text ? layer->text : "";
    if (texture && texture->texWordParams && !strncasecmp(text, "TexWordParam", 12)) {
        // The number counts from 1, so "TexWordParam3" reads parameters[2]. Without a number atoi
        // gives 0, and that, like a number past the list or an empty entry, leaves the layer's own
        // text in use.
        const int n = std::atoi(text + 12);
        const TexWordParams* p = texture->texWordParams;
        if (n >= 1 && n <= kTexWordParamCount && n <= eaSize(&p->parameters) && p->parameters[n - 1])
            return p->parameters[n - 1];
    }
    return text;
}

void renderTextLayer(Canvas& cv, int index, const TexWordLayer* layer, const TwRect& rect) {
    const TwColors colors = texWordLayerGetColors(layer);
    TexWordTextStyle style{};
    const TexWordFont& f = layer->font;
    // A face that did not load leaves style.face null, and the text is still drawn with that
    // style. A successful load here is paired with the releaseFace at the end, so the function
    // must not return early in between.
    const bool faceLoaded = f.face && *f.face && VTR_CALL_HOOK(g_fonts, loadFace, f.face);
    style.face = faceLoaded ? f.face : nullptr;
    style.renderSize = twTextRenderSize(layer, rect.height);
    style.italic = f.italic != 0;
    style.bold = f.bold != 0;
    auto shadow = [](int setting, float scale) {
        if (!setting) return 0;
        // A setting that is on never scales away to nothing: 1 at a scale of 0.25 rounds to 0 and
        // is raised to 1 pixel. Zero stays off.
        return std::max(1, twToInt(std::round(float(setting) * scale)));
    };
    style.dropX = shadow(f.drop[0], cv.scaleX);
    style.dropY = shadow(f.drop[1], cv.scaleY);
    if (f.outline) style.outline = std::max(1, twToInt(float(f.outline) * (cv.scaleX + cv.scaleY) / 2));

    char translated[kTextBuffer];
    translated[0] = '\0';
    // The message's own text: a layer passes no parameters, so a '%' in a layout or a message
    // must not make the formatter read arguments that were never given.
    const char* key = layerText(layer, cv.texture);
    if (!msFindMessageCopy(texWordsMessageStore(), key, translated, sizeof translated))
        std::snprintf(translated, sizeof translated, "%s", key);
    char16_t wide[kTextUnits + 1];
    wide[0] = 0;
    // The first call only measures. Text that is too long is reported and length stays 0, so the
    // layer comes out clear rather than cut short.
    const int need = utf8ToWide(0, translated, nullptr);
    int length = 0;
    if (need > kTextUnits)
        Errorf("MultiByteToWideChar: the text of layer %s does not fit in %d characters", layer->name ? layer->name : "",
               kTextUnits);
    else
        length = std::max(0, utf8ToWide(kTextUnits + 1, translated, wide));

    // twDrawText: the string fills the layer's rectangle whatever its font size.
    cv.clear(index);
    if (length > 0 && VTR_HOOK_INSTALLED(g_fonts, measure) && VTR_HOOK_INSTALLED(g_fonts, draw) && rect.width > 0 && rect.height > 0) {
        float w = 0, h = 0;
        g_fonts.measure(style, wide, length, &w, &h);
        // The outline counts as part of the measured size, so that the stretched text and its
        // outline fill the rectangle together. Text measured at 98 with an outline of 2 counts as
        // 100, and a rectangle 200 wide draws it at scale 2.
        w += float(style.outline);
        h += float(style.outline);
        if (w > 0 && h > 0 && cv.gl) {
            TwGlDrawing drawing;
            GlGlyphs glyphs{&drawing, layer->rot, rect.x, rect.y};
            g_fonts.draw(style, float(rect.x), float(rect.y + rect.height), float(rect.width) / w,
                         float(rect.height) / h, wide, length, colors.rgba, &collectGlyph, &glyphs);
            twGlDrawLayer(drawing, cv.width, cv.height, cv.layoutWidth, cv.layoutHeight, cv.image(index));
        } else if (w > 0 && h > 0) {
            GlyphTarget target{cv.target(index), colors.mode, layer->rot, rect.x, rect.y, cv.async};
            g_fonts.draw(style, float(rect.x), float(rect.y + rect.height), float(rect.width) / w,
                         float(rect.height) / h, wide, length, colors.rgba, &drawGlyph, &target);
        }
    }
    if (faceLoaded && VTR_HOOK_INSTALLED(g_fonts, releaseFace)) g_fonts.releaseFace(f.face);
}

// ---- Layers

bool visible(const TexWordLayer* l) { return l && !l->hidden; }

// The layer's raw picture, or null while the texture or its pixels are not loaded. A non-null
// result means loaded.texture is set too, which renderLayer relies on when it reads the texture's
// size.
TexData* layerImage(const TexWordLayer* layer) {
    BasicTexture* t = layer->loaded.texture;
    return t && t->raw_info && t->raw_info->data ? t->raw_info : nullptr;
}

// The GL preview's image layer: the picture once, or tiled by texture coordinates, in the same
// rectangle, colours and rotation as the software blits use.
void glImageLayer(Canvas& cv, int index, const TexWordLayer* layer, TexData* image, int textureWidth, int textureHeight,
                  TwRect rect) {
    TwGlDrawing drawing;
    const uint8_t* pixels = texWordImageToRGBA(image);
    // The picture may be larger than the texture's stated size, so only the stated part is used,
    // while the row length stays that of the whole picture.
    const int sw = std::min(textureWidth > 0 ? textureWidth : image->width, image->width);
    const int sh = std::min(textureHeight > 0 ? textureHeight : image->height, image->height);
    const int picture = pixels ? drawing.addImage(pixels, sw, sh, image->width * 4) : -1;
    const TwColors colors = texWordLayerGetColors(layer);
    const float px = float(rect.x), py = float(rect.y);
    if (layer->stretch != kTwStretchTile) {
        drawing.addQuad(picture, kRtTwGlImage, px, py, float(rect.width), float(rect.height), 1, 1, colors.rgba, px, py,
                        layer->rot);
    } else if (rect.width > 0 && rect.height > 0) {
        // Moves the start back by whole tiles to the last tile edge at or before 0, so the pattern
        // keeps its phase and leaves no gap. With tiles of 64, a start of 10 gives -54, 64 gives
        // 0, and -100 gives -36.
        auto toEdge = [](int start, int step) {
            if (start > 0) return start - ((start + step - 1) / step) * step;
            return start + ((-start) / step) * step;
        };
        const int startX = toEdge(rect.x, rect.width), startY = toEdge(rect.y, rect.height);
        // Tiles needed to reach the far edge, rounded up: a layout 256 wide from -54 with tiles of
        // 64 takes (256 + 54 + 63) / 64 = 5, which ends at 266. The same count serves as the
        // texture coordinate, so one quad repeats the picture.
        const int across = (cv.layoutWidth - startX + rect.width - 1) / rect.width;
        const int down = (cv.layoutHeight - startY + rect.height - 1) / rect.height;
        drawing.addQuad(picture, kRtTwGlImage, float(startX), float(startY), float(across) * float(rect.width),
                        float(down) * float(rect.height), float(across), float(down), colors.rgba, px, py, layer->rot);
    }
    // The product is formed in 64 bits and cut to what the throttle's int can hold; a negative
    // side counts as no area.
    const int64_t area = int64_t(std::max(0, rect.width)) * int64_t(std::max(0, rect.height));
    texWordsThrottle(int(std::min<int64_t>(area, INT32_MAX)), cv.async);
    twGlDrawLayer(drawing, cv.width, cv.height, cv.layoutWidth, cv.layoutHeight, cv.image(index));
}

// Renders a layer, its first sub-layer and its filters into image index, which is 1 or 2. It uses
// the other of the two as scratch and leaves image 0 alone, because the composite of the earlier
// layers is kept there.
void renderLayer(Canvas& cv, int index, const TexWordLayer* layer, int originX, int originY) {
    if (!visible(layer)) {
        cv.clear(index);
        return;
    }
    const TexWordLayer* sub = eaSize(&layer->sublayers) > 0 && visible(layer->sublayers[0]) ? layer->sublayers[0] : nullptr;
    int drawIndex = index;
    if (sub) {
        announce("Rendering sub-layer...");
        // The sub-layer has to come first: its own sub-layer or filters may use image 1 as
        // scratch, which would wipe this layer if it were already drawn there.
        renderLayer(cv, 2, sub, originX, originY);
        announce("    done rendering sub-layer.");
        drawIndex = 1;
    }
    TexData* image = layerImage(layer);
    const BasicTexture* imageTexture = layer->loaded.texture;
    // A stated size wins, then the picture's size, both scaled to the reduced canvas; the layout
    // size at the end is already scaled. With no stated size, a picture 128 wide at scale 0.5
    // gives 64.
    auto extent = [&](float size, float scale, int fromImage, int layout) {
        if (size != 0) return twToInt(double(scale) * size);
        if (fromImage > 0) return twToInt(double(scale) * fromImage);
        return layout;
    };
    TwRect rect;
    rect.width = extent(layer->size[0], cv.scaleX, image ? (imageTexture->width > 0 ? imageTexture->width : image->width) : 0,
                        cv.layoutWidth);
    rect.height = extent(layer->size[1], cv.scaleY,
                         image ? (imageTexture->height > 0 ? imageTexture->height : image->height) : 0, cv.layoutHeight);
    // A position of 0 counts as not set and takes the origin. A stated one is measured from the
    // canvas corner; the origin is not added to it.
    rect.x = layer->pos[0] != 0 ? twToInt(double(cv.scaleX) * layer->pos[0]) : originX;
    rect.y = layer->pos[1] != 0 ? twToInt(double(cv.scaleY) * layer->pos[1]) : originY;

    announce("Drawing...");
    // The buffer may still hold an earlier layer, and a layer with no picture or an unknown type
    // draws nothing, so it must be clear to begin with.
    cv.clear(drawIndex);
    switch (layer->type) {
        case kTwLayerBaseImage:
        case kTwLayerImage:
            if (image && cv.gl) {
                const TwRect full{originX, originY, cv.layoutWidth, cv.layoutHeight};
                glImageLayer(cv, drawIndex, layer, image, imageTexture->width, imageTexture->height,
                             layer->stretch == kTwStretchFull ? full : rect);
            } else if (image) {
                const int tw = imageTexture->width, th = imageTexture->height;
                if (layer->stretch == kTwStretchFull)
                    twDrawImageLayer(layer, cv.target(drawIndex), image, tw, th,
                                     TwRect{originX, originY, cv.layoutWidth, cv.layoutHeight}, cv.layoutWidth,
                                     cv.layoutHeight, layer->rot, cv.async);
                else
                    twDrawImageLayer(layer, cv.target(drawIndex), image, tw, th, rect, cv.layoutWidth, cv.layoutHeight,
                                     layer->rot, cv.async);
            }
            break;
        case kTwLayerText:
            renderTextLayer(cv, drawIndex, layer, rect);
            break;
        default:
            break;
    }
    if (sub) {
        if (g_gameVars.texwordverbose) conPrintf("Blending with sub-layer (%s)...\n", texWordBlendName(layer->subBlend));
        // This layer is the bottom and the sub-layer the top. For index 2 the destination is also
        // the top, which twBlendPixels allows.
        twBlendPixels(cv.image(index), cv.image(drawIndex), cv.image(2), cv.width, cv.height, layer->subBlend,
                      layer->subBlendWeight, cv.async);
    }
    const int other = index == 1 ? 2 : 1;
    for (int i = 0; i < eaSize(&layer->filters); ++i) {
        const TexWordFilter* f = layer->filters[i];
        announce("Filtering...");
        twApplyFilter(f, cv.image(index), cv.image(other), cv.width, cv.height, cv.async, cv.scaleX, cv.scaleY, cv.gl);
        if (g_gameVars.texwordverbose) conPrintf("Blending with filter (%s)...\n", texWordBlendName(f->blend));
        // The filter's image goes below and the layer itself on top, with the result back in
        // index, so each filter works on what the one before it left.
        twBlendPixels(cv.image(index), cv.image(other), cv.image(index), cv.width, cv.height, f->blend, 1, cv.async);
    }
}

// Visits the faces named by a visible layer and its chain of first sub-layers. Loading and
// releasing both use this walk, which keeps their calls matched as long as the layout is not
// changed in between.
void forVisibleTextLayers(const TexWordLayer* layer, void (*fn)(const char* face)) {
    if (!visible(layer)) return;
    if (eaSize(&layer->sublayers) > 0) forVisibleTextLayers(layer->sublayers[0], fn);
    if (layer->type == kTwLayerText && layer->font.face && *layer->font.face) fn(layer->font.face);
}

void releaseImages(TexWordLayer* layer) {
    if (!layer) return;
    // Goes down before the hidden test, so images below a hidden layer are released as well.
    if (eaSize(&layer->sublayers) > 0) releaseImages(layer->sublayers[0]);
    if (layer->hidden) return;
    if ((layer->type == kTwLayerImage || layer->type == kTwLayerBaseImage) && layer->loaded.texture) {
        texUnlockRaw(layer->loaded.texture);
        // Forgetting the texture keeps a second call from unlocking it again.
        layer->loaded.texture = nullptr;
    }
}

}  // namespace

void texWordSetFontHooks(const TexWordFontHooks& hooks) { g_fonts = hooks; }
const TexWordFontHooks& texWordFontHooks() { return g_fonts; }

TexWordLoadInfo* twLoadInfoAlloc() {
    std::lock_guard<std::mutex> guard(infoPoolLock());
    auto* info = static_cast<TexWordLoadInfo*>(mpAlloc(infoPool()));
    // Makes pixels null, so a record can be freed before a picture was ever attached to it.
    std::memset(info, 0, sizeof *info);
    return info;
}

void twLoadInfoFree(TexWordLoadInfo* info) {
    if (!info) return;
    // The pixels come from calloc in Canvas::image and belong to the record; only the record
    // itself goes back to the pool, under its lock.
    std::free(info->pixels);
    std::lock_guard<std::mutex> guard(infoPoolLock());
    mpFree(infoPool(), info);
}

int twMaxCanvasSide() {
    if (g_maxSideForTests > 0) return g_maxSideForTests;
    return rdr_caps.maxTexSize > 0 ? rdr_caps.maxTexSize : kDefaultMaxSide;
}
void twSetMaxCanvasSideForTests(int side) { g_maxSideForTests = side; }

// The sizes and scales of the latest composition, which stay readable after its canvas is gone.
TwCanvasInfo twLastCanvas() { return g_last; }

int twTextRenderSize(const TexWordLayer* layer, int rectHeight) {
    // Without a stated font size the text is rendered at twice the rectangle's height, so 40 gives
    // 80; the draw then scales it to fit.
    return layer && layer->font.size ? layer->font.size : twToInt(2.0 * rectHeight);
}

// Blends top over bottom into dest, which may be either of them. Replace copies the bottom and
// looks at neither top nor weight.
void twBlendPixels(uint8_t* dest, const uint8_t* bottom, const uint8_t* top, int width, int height, int mode,
                   float weight, bool async) {
    if (mode == kTwBlendReplace) {
        if (dest != bottom) std::memmove(dest, bottom, size_t(width) * size_t(height) * 4);
        texWordsThrottle(width * height, async);
        return;
    }
    // The weight becomes 0 to 255, so 0.5 gives 127. One that is not finite counts as 0, which
    // leaves the plain bottom.
    const int w = std::isfinite(weight) ? int(std::clamp(weight, 0.0f, 1.0f) * 255) : 0;
    const size_t rowBytes = size_t(width) * 4;
    for (int y = 0; y < height; ++y) {
        const size_t row = size_t(y) * rowBytes;
        // The wide path knows no partial weight, so it runs only at 255; otherwise wide is 0 and
        // the loops below take the row from its start.
        const size_t wide = w >= 255 ? blendRowWide(dest + row, bottom + row, top + row, size_t(width), mode) : 0;
        if (w <= 0) {
            if (dest != bottom) std::memmove(dest + row, bottom + row, rowBytes);
        } else if (mode == kTwBlendMultiply || mode == kTwBlendSubtract) {
            // Channel by channel, alpha alike; each byte read before it is written, as the
            // destination may be either source.
            const uint8_t* b = bottom + row;
            const uint8_t* t = top + row;
            uint8_t* r = dest + row;
            const bool multiply = mode == kTwBlendMultiply;
            for (size_t i = wide * 4; i < rowBytes; ++i) {
                const int bi = b[i], ti = t[i];
                int v = multiply ? (ti * bi) >> 8 : (bi > ti ? bi - ti : 0);
                // Mixes the blended value back toward the bottom. At weight 127, a blended 200
                // over a bottom of 100 gives (200 * 127 + 100 * 128) >> 8 = 149.
                if (w < 255) v = (v * w + bi * (255 - w)) >> 8;
                r[i] = uint8_t(v);
            }
        } else {
            for (int x = int(wide); x < width; ++x) {
                const size_t i = row + size_t(x) * 4;
                const uint8_t b[4] = {bottom[i], bottom[i + 1], bottom[i + 2], bottom[i + 3]};
                const uint8_t t[4] = {top[i], top[i + 1], top[i + 2], top[i + 3]};
                uint8_t r[4];
                blendPixel(r, b, t, mode);
                if (w < 255)
                    for (int c = 0; c < 4; ++c) r[c] = sat((r[c] * w + b[c] * (255 - w)) >> 8);
                std::memcpy(dest + i, r, 4);
            }
        }
        texWordsThrottle(4 * width, async);
    }
}

void texWordLoadFonts(const TexWord* layout) {
    if (!layout || !VTR_HOOK_INSTALLED(g_fonts, loadFace)) return;
    for (int i = 0; i < eaSize(&layout->layers); ++i)
        forVisibleTextLayers(layout->layers[i], [](const char* face) { g_fonts.loadFace(face); });
}

// Releases the faces texWordLoadFonts took and unlocks the layers' images. The faces come first
// within a layer, but the two do not depend on each other.
void texWordUnloadDeps(TexWord* layout) {
    if (!layout) return;
    for (int i = 0; i < eaSize(&layout->layers); ++i) {
        if (VTR_HOOK_INSTALLED(g_fonts, releaseFace))
            forVisibleTextLayers(layout->layers[i], [](const char* face) { g_fonts.releaseFace(face); });
        releaseImages(layout->layers[i]);
    }
}

// Composites the layout and leaves the picture in texture->texWordLoadInfo, replacing an earlier
// one. The layout's fonts and images are released at the end, so its images must be loaded again
// before another composition.
void twDoComposition(TexWord* layout, BasicTexture* texture, bool async) {
    if (!layout || !texture) return;
    memlogPrintf(nullptr, "twDoComposition()\t\t%s", texture->name ? texture->name : "");
    announce("Compositing texture...");
    texWordLoadFonts(layout);
    std::unique_lock<std::mutex> lock(texWordsCompositionLock(), std::defer_lock);
    if (!async) {
        // The flag stays up only while a synchronous caller waits for the lock, telling a
        // composition already under way that someone is waiting.
        texWordsSetFlush(true);
        lock.lock();
        texWordsSetFlush(false);
    } else {
        lock.lock();
    }
    Canvas& cv = g_canvas;
    cv = Canvas{};
    cv.texture = texture;
    cv.async = async;
    // Only the editor's main thread composites with GL, at upload time.
    cv.gl = texWordsUseGl() && !async && rdrQueueExists();
    // Sizes that are not positive name none; sides past the card's largest texture are cut so
    // that the canvas stays allocatable.
    const int maxSide = twMaxCanvasSide();
    auto side = [&](int fromLayout, int fromTexture) {
        // A layout size wins over the texture's, and 128 is used when neither is positive.
        int v = fromLayout > 0 ? fromLayout : fromTexture > 0 ? fromTexture : 128;
        return std::min(v, maxSide);
    };
    int w = side(layout->size[0], texture->width), h = side(layout->size[1], texture->height);
    const int fullW = w, fullH = h;
    if (!(texture->trick_flags & kTexNoMip)) {
        // Each axis halves on its own and stops at the least size, so the two scales can differ.
        // With two steps and a least size of 64, 512 by 64 becomes 128 by 64 with scales 0.25 and
        // 1.
        const int steps = texReductionLevels(w, h, false);
        const int least = texReduceMinSize();
        for (int i = 0; i < steps; ++i) {
            if (w > least) w /= 2, cv.scaleX *= 0.5f;
            if (h > least) h /= 2, cv.scaleY *= 0.5f;
        }
    }
    cv.layoutWidth = w;
    cv.layoutHeight = h;
    // A layout of 300 by 100 gets a canvas of 512 by 128; the layers are laid out in the 300 by
    // 100 part.
    cv.width = nextPow2(w);
    cv.height = nextPow2(h);
    g_last = TwCanvasInfo{cv.width, cv.height, w, h, cv.scaleX, cv.scaleY};
    if (cv.gl) twGlBegin(cv.width, cv.height);

    bool haveComposite = false;
    for (int i = 0; i < eaSize(&layout->layers); ++i) {
        if (g_gameVars.texwordverbose) conPrintf("Rendering layer #%d...\n", i);
        renderLayer(cv, 1, layout->layers[i], 0, 0);
        announce("  done rendering layer.");
        if (haveComposite) {
            if (g_gameVars.texwordverbose) conPrintf("Blending layer #%d with previous (%s)...\n", i, texWordBlendName(kTwBlendOverlay));
            // The new layer is the bottom and the composite so far the top, so the first layer in
            // the list ends up in front and later ones show where it is clear.
            twBlendPixels(cv.image(0), cv.image(1), cv.image(0), cv.width, cv.height, kTwBlendOverlay, 1, async);
        } else {
            // The first layer has nothing to blend with, so its buffer simply becomes the
            // composite. Image 1 may be null after this and is then allocated again on its next
            // use.
            std::swap(cv.images[0], cv.images[1]);
            haveComposite = true;
        }
    }
    if (cv.gl) twGlEnd();
    announce("Finalizing...");
    TexWordLoadInfo* info = twLoadInfoAlloc();
    // With no layers at all this call allocates a zeroed image, so the record still gets pixels.
    // The slot is then nulled, or the cleanup below would free the buffer the record now owns.
    info->pixels = cv.image(0);  // handed over, not copied
    cv.images[0] = nullptr;
    info->width = cv.width;
    info->height = cv.height;
    // Dividing by the scales undoes the reduction: 128 at scale 0.25 reports 512.
    info->fullWidth = int(float(cv.layoutWidth) / cv.scaleX);
    info->fullHeight = int(float(cv.layoutHeight) / cv.scaleY);
    (void)fullW;
    (void)fullH;
    twLoadInfoFree(texture->texWordLoadInfo);
    texture->texWordLoadInfo = info;
    // Frees the scratch images that are left. The next composition resets g_canvas without
    // freeing, so a buffer kept here would be lost.
    for (uint8_t*& image : cv.images) {
        std::free(image);
        image = nullptr;
    }
    cv.texture = nullptr;
    texWordUnloadDeps(layout);
    lock.unlock();
    // Another thread may be waiting with the flag up; the short sleep after unlocking gives it a
    // chance to take the lock before this thread starts on its next texture.
    if (texWordsFlushSet()) threadSleepMs(1);
}
