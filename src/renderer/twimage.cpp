// Text-on-texture pixel primitives.
#include "renderer/twimage.h"

#include "core/earray.h"
#include "file/conprint.h"
#include "app/cmdgamevars.h"
#include "renderer/rdrdxt.h"
#include "renderer/rdrsprite.h"
#include "renderer/texfile.h"
#include "renderer/texture.h"
#include "renderer/texword.h"
#include "renderer/texwords.h"
#include "renderer/twcomposegl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Turns raw textures into RGBA pixels, draws them into a canvas and filters finished canvases. An
// image layer goes from its colours and in-place conversion to a clipped blit, which either copies
// rows directly or hands the work to the scanline rasteriser; a tiled layer repeats that path for
// each tile. Blur and drop shadow share one static kernel: it is built first for the wanted
// radius, then read by the filter, so a filter call on its own uses whatever kernel was built
// last. Filters read one image and write another of the same size, and the loops report their work
// to the throttle as they go.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGlRgb8 = 0x8051;

// Arguments a and b are printed only when a is 0 or more, and then text is itself the format
// string and needs two integer conversions. Without them text goes through "%s", so a percent sign
// in it is harmless.
void announce(const char* text, int a = -1, int b = -1) {
    if (!g_gameVars.texwordverbose) return;
    if (a >= 0)
        conPrintf(text, a, b);
    else
        conPrintf("%s", text);
}

// Byte 0 is red and byte 3 is alpha, so 0x80FF0000 gives 0 for channel 0, 255 for channel 2 and
// 128 for channel 3.
uint8_t channel(uint32_t rgba, int i) { return uint8_t(rgba >> (8 * i)); }

// Cells are addressed as [dy + radius][dx + radius], so only the first 2 * radius + 1 rows and
// columns are in use and the centre moves with the radius: [2][2] for radius 2.
struct Kernel {
    int radius = 0;
    int weights[kTwKernelMaxSide][kTwKernelMaxSide] = {};
    // Filled by twNormalizeKernel from the weights, as is nonZero. Building a new cone does not
    // refresh either of them, so both are stale until the next normalisation.
    float normalized[kTwKernelMaxSide][kTwKernelMaxSide] = {};
    uint8_t nonZero[kTwKernelMaxSide][kTwKernelMaxSide] = {};
};

// One static table, as the compositor is the only user and runs one composition at a time.
Kernel& kernel() {
    static Kernel k;
    return k;
}

int side() { return 2 * kernel().radius + 1; }

// At least one byte is requested, because malloc(0) may answer null and an empty image would then
// look like a failed allocation. The memory must be released with std::free.
uint8_t* newPixels(size_t count) { return static_cast<uint8_t*>(std::malloc(std::max<size_t>(1, count * 4))); }

// Unscaled path of twBlit. Any mode other than none or one colour is drawn as a corner gradient.
// Source alpha is copied or multiplied like the other channels and replaces what the canvas held;
// nothing is blended.
void straightBlit(const TwColors& colors, TwTarget dst, const TwImage& src, int x, int y, int mode, bool async) {
    int sx0 = 0, sy0 = 0;
    // A negative position skips source pixels instead: x = -3 with a 10 pixel wide source starts
    // reading at column 3 and leaves at most 7 pixels to draw at column 0.
    if (x < 0) sx0 = -x, x = 0;
    if (y < 0) sy0 = -y, y = 0;
    const int drawn = std::min(src.width - sx0, dst.width - x);
    const int rows = std::min(src.height - sy0, dst.height - y);
    // An image wholly outside the canvas gives a zero or negative count here, which must not reach
    // the size_t conversions in the loop.
    if (drawn <= 0 || rows <= 0) return;
    announce(mode == kTwColorNone ? "Blt..." : "BltColorized...");
    const uint32_t one = colors.rgba[0];
    for (int r = 0; r < rows; ++r) {
        const int sy = sy0 + r;
        const uint8_t* in = src.pixels + size_t(sy) * size_t(src.pitch) + size_t(sx0) * 4;
        uint8_t* out = dst.pixels + (size_t(y + r) * size_t(dst.stride) + size_t(x)) * 4;
        if (mode == kTwColorNone) {
            std::memcpy(out, in, size_t(drawn) * 4);
        } else if (mode == kTwColorOne) {
            const int m0 = channel(one, 0), m1 = channel(one, 1), m2 = channel(one, 2), m3 = channel(one, 3);
            int i = 0;
#if defined(__SSE2__)
            // Four pixels at a time, each channel times its colour byte, the high byte kept.
            const __m128i zero = _mm_setzero_si128();
            // The intrinsic takes its lanes from highest to lowest, so m0 ends up in lane 0, over
            // the red byte of the first pixel, and the pattern repeats for the second.
            const __m128i colour = _mm_set_epi16(short(m3), short(m2), short(m1), short(m0), short(m3), short(m2),
                                                 short(m1), short(m0));
            for (; i + 4 <= drawn; i += 4) {
                const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * 4));
                // The largest product, 255 * 255 = 65025, still fits an unsigned 16-bit lane, so
                // the low half of the multiply is the whole result. The shift has to be the
                // logical one, since such a lane would count as negative in a signed shift.
                const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), colour), 8);
                const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), colour), 8);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4), _mm_packus_epi16(lo, hi));
            }
#endif
            // Finishes the pixels left over from the groups of four, or the whole row without
            // SSE2. The arithmetic must match the vector code, or the last columns of a row would
            // differ in shade.
            for (; i < drawn; ++i) {
                const uint8_t* p = in + i * 4;
                uint8_t* q = out + i * 4;
                q[0] = uint8_t((p[0] * m0) >> 8);
                q[1] = uint8_t((p[1] * m1) >> 8);
                q[2] = uint8_t((p[2] * m2) >> 8);
                q[3] = uint8_t((p[3] * m3) >> 8);
            }
        } else {
            // The vertical blend is measured on the source row, not the drawn one, so cutting off
            // the top does not shift it. For row 2 of 4, t is 0.5, and a channel going from 0 at
            // the top to 200 at the bottom gives 100.
            const float t = float(sy) / float(src.height);
            uint8_t left[4], right[4];
            for (int c = 0; c < 4; ++c) {
                const float tl = channel(colors.rgba[0], c), bl = channel(colors.rgba[3], c);
                const float tr = channel(colors.rgba[1], c), br = channel(colors.rgba[2], c);
                left[c] = uint8_t(tl + (bl - tl) * t);
                right[c] = uint8_t(tr + (br - tr) * t);
            }
            for (int i = 0; i < drawn; ++i) {
                const float u = float(i) / float(drawn);
                for (int c = 0; c < 4; ++c) {
                    const uint8_t col = uint8_t(float(left[c]) + (float(right[c]) - float(left[c])) * u);
                    out[i * 4 + c] = uint8_t((in[i * 4 + c] * col) >> 8);
                }
            }
        }
        texWordsThrottle(4 * drawn, async);
    }
}

float clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// Takes channels from 0 to 1 and gives hue in degrees from 0 up to 360, with saturation and value
// from 0 to 1.
void rgbToHsv(float r, float g, float b, float* h, float* s, float* v) {
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    *v = mx;
    const float d = mx - mn;
    *s = mx > 0 ? d / mx : 0;
    // Grey has no hue, and the divisions by d below would be by zero.
    if (d <= 0) {
        *h = 0;
        return;
    }
    float hue;
    if (mx == r)
        hue = (g - b) / d;
    else if (mx == g)
        hue = 2 + (b - r) / d;
    else
        hue = 4 + (r - g) / d;
    hue *= 60;
    // Happens when red leads and blue exceeds green: (1, 0, 0.5) gives -0.5 * 60 = -30, which
    // becomes 330.
    if (hue < 0) hue += 360;
    *h = hue;
}

void hsvToRgb(float h, float s, float v, float* r, float* g, float* b) {
    if (s <= 0) {
        *r = *g = *b = v;
        return;
    }
    // A hue of 360 is the same as 0 and would otherwise select a seventh sector. For 330 with s =
    // v = 1, hh is 5.5, so sector 5 with f = 0.5 gives back (1, 0, 0.5).
    const float hh = (h >= 360 ? 0 : h) / 60;
    const int i = int(hh);
    const float f = hh - float(i);
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
        case 0: *r = v, *g = t, *b = p; break;
        case 1: *r = q, *g = v, *b = p; break;
        case 2: *r = p, *g = v, *b = t; break;
        case 3: *r = p, *g = q, *b = v; break;
        case 4: *r = t, *g = p, *b = v; break;
        default: *r = v, *g = p, *b = q; break;
    }
}

}  // namespace

int twToInt(double value) {
    // Converting a NaN or an out-of-range double to int is undefined, so both are dealt with
    // before the cast. Infinities also become 0 rather than the limit; 2000000 becomes 1048576 and
    // -3.7 becomes -3.
    if (!std::isfinite(value)) return 0;
    return int(std::clamp(value, -kTwCoordinateLimit, kTwCoordinateLimit));
}

// The pixels answered still belong to raw. For three-byte formats raw->data is replaced, so
// pointers taken from it before the call must not be used afterwards.
uint8_t* texWordImageToRGBA(TexData* raw) {
    if (!raw || !raw->data) return nullptr;
    const size_t count = size_t(std::max(0, raw->width)) * size_t(std::max(0, raw->height));
    switch (raw->format) {
        case kTexFmtDdsWhole:
            announce("nvDXTdecompress()...");
            if (!dxtDecompress(raw)) return nullptr;
            announce("done.");
            break;
        case kGlRgba8:
        case kGlRgba:
            break;
        case kTexFmt8888:
            announce("TEXFMT_ARGB_8888 resample %dx%d...", raw->width, raw->height);
            // The data must hold every pixel the loop touches; a short buffer is refused before
            // anything in it is changed.
            if (size_t(raw->size) < count * 4) return nullptr;
            // Swaps bytes 0 and 2 of each pixel within the same buffer, turning blue-first order
            // into red-first; green and alpha keep their places.
            for (size_t i = 0; i < count; ++i) std::swap(raw->data[i * 4], raw->data[i * 4 + 2]);
            break;
        case kTexFmt888:
        case kGlRgb8:
        case kGlRgb: {
            const bool bgr = raw->format == kTexFmt888;
            announce(bgr ? "TEXFMT_ARGB_0888 resample %dx%d..." : "GL_RGB8 resample %dx%d...", raw->width, raw->height);
            if (size_t(raw->size) < count * 3) return nullptr;
            uint8_t* out = newPixels(count);
            if (!out) return nullptr;
            for (size_t i = 0; i < count; ++i) {
                const uint8_t* in = raw->data + i * 3;
                out[i * 4 + 0] = bgr ? in[2] : in[0];
                out[i * 4 + 1] = in[1];
                out[i * 4 + 2] = bgr ? in[0] : in[2];
                out[i * 4 + 3] = 255;
            }
            // The old buffer is released only after the copy has succeeded, so a failed allocation
            // leaves raw as it was. It has to come from malloc for this to be valid.
            std::free(raw->data);
            raw->data = out;
            raw->size = int32_t(count * 4);
            break;
        }
        default:
            break;
    }
    // Tiling converts the same image again for each tile, so this label matters: without it a
    // second pass would swap red and blue back, or read four-byte pixels as three-byte ones.
    raw->format = kGlRgba8;
    return raw->data;
}

// Corner colours win over the single colour, and a filled color0 is what selects them. The mode is
// then reduced to the cheapest one that fits the values.
TwColors texWordLayerGetColors(const TexWordLayer* layer) {
    TwColors c{{kWhite, kWhite, kWhite, kWhite}, kTwColorNone};
    if (!layer) return c;
    if (eaSize(&layer->color0) > 0) {
        const int* corners[4] = {layer->color0, layer->color1, layer->color2, layer->color3};
        for (int i = 0; i < 4; ++i) c.rgba[i] = texWordColorToRGBA(corners[i]);
        const bool same = c.rgba[0] == c.rgba[1] && c.rgba[1] == c.rgba[2] && c.rgba[2] == c.rgba[3];
        // White has to become the unchanged mode, not just for speed: multiplying by 255 and
        // keeping the high byte turns 255 into 65025 >> 8 = 254, slightly darkening the picture.
        c.mode = !same ? kTwColorCorners : c.rgba[0] == kWhite ? kTwColorNone : kTwColorOne;
    } else if (eaSize(&layer->color) > 0) {
        const uint32_t one = texWordColorToRGBA(layer->color);
        for (uint32_t& v : c.rgba) v = one;
        c.mode = one == kWhite ? kTwColorNone : kTwColorOne;
    }
    return c;
}

// With y growing downward, positive degrees turn counterclockwise on screen: (10, 0) about (0, 0)
// by 90 degrees lands on (0, -10). A non-finite angle counts as no rotation.
void twRotatePoint(int* x, int* y, int cx, int cy, float degrees) {
    const double a = std::isfinite(degrees) ? double(degrees) * 0.017453292519943295 : 0.0;
    // Both differences are taken before *x is overwritten, as the new y depends on the old x.
    const double dx = double(*x) - cx, dy = double(*y) - cy;
    *x = twToInt(cx + std::cos(a) * dx + std::sin(a) * dy);
    *y = twToInt(cy - std::sin(a) * dx + std::cos(a) * dy);
}

void twBlit(const TwColors& colors, TwTarget dst, const TwImage& src, int x, int y, int width, int height,
            float degrees, int mode, bool merge, bool async) {
    if (!dst.pixels || !src.pixels || src.width <= 0 || src.height <= 0 || width <= 0 || height <= 0) return;
    if (width == src.width && height == src.height && degrees == 0 && !merge) {
        straightBlit(colors, dst, src, x, y, mode, async);
        return;
    }
    announce("DrawRotoZoom...");
    // The rasteriser is given the centre of the picture, while callers give its top-left corner.
    // Rotating the unrotated centre about that corner keeps the corner in place.
    int cx = x + width / 2, cy = y + height / 2;
    if (degrees != 0) twRotatePoint(&cx, &cy, x, y, degrees);
    uint8_t corners[4][4];
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c) corners[i][c] = channel(colors.rgba[i], c);
    RdrImage out{dst.pixels, dst.stride, dst.height};
    // The rasteriser reads a picture whose rows are its width apart.
    RdrImage in{const_cast<uint8_t*>(src.pixels), src.pitch / 4, src.height};
    const int rotoMode = mode == kTwColorNone ? kRotoCopy : mode == kTwColorOne ? kRotoTint : kRotoCorners;
    drawRotoZoom(RdrRect{0, 0, dst.width, dst.height}, &out, in, RdrRect{0, 0, src.width, src.height}, cx, cy,
                 float(double(degrees) * 0.017453292519943295), float(width) / float(src.width),
                 float(height) / float(src.height), rotoMode, corners, merge);
    texWordsThrottle(4 * src.width * src.height, async);
}

// Draws one copy scaled to rect. A texture size of 0 or less means the full stored image, and a
// larger one is cut to it, so reads stay within the rows; the pitch still follows the stored
// width.
void twDrawImageOnce(const TexWordLayer* layer, TwTarget dst, TexData* image, int textureWidth, int textureHeight,
                     TwRect rect, int layoutWidth, int layoutHeight, float degrees, bool async) {
    const TwColors colors = texWordLayerGetColors(layer);
    const uint8_t* pixels = texWordImageToRGBA(image);
    if (!pixels) return;
    TwImage src{pixels, std::min(textureWidth > 0 ? textureWidth : image->width, image->width),
                std::min(textureHeight > 0 ? textureHeight : image->height, image->height), image->width * 4};
    // Only the clip size shrinks to the layout. The stride is left alone, since the canvas rows
    // are still as far apart as before.
    dst.width = std::min(dst.width, layoutWidth);
    dst.height = std::min(dst.height, layoutHeight);
    twBlit(colors, dst, src, rect.x, rect.y, rect.width, rect.height, degrees, colors.mode, false, async);
}

void twDrawImageLayer(const TexWordLayer* layer, TwTarget dst, TexData* image, int textureWidth, int textureHeight,
                      TwRect rect, int layoutWidth, int layoutHeight, float degrees, bool async) {
    // A layout's rectangle can be far larger than any canvas; the area saturates.
    const int64_t area = int64_t(std::max(0, rect.width)) * int64_t(std::max(0, rect.height));
    texWordsThrottle(int(std::min<int64_t>(area, INT32_MAX)), async);
    if (!layer || layer->stretch != kTwStretchTile) {
        twDrawImageOnce(layer, dst, image, textureWidth, textureHeight, rect, layoutWidth, layoutHeight, degrees, async);
        return;
    }
    // An empty tile would never step back to the edge, nor cover anything.
    if (rect.width <= 0 || rect.height <= 0) return;
    // Stepped back to the last tile start at or before the edge; a start far before it is
    // brought up to that tile too, so that the walk is never longer than the layout.
    auto toEdge = [](int start, int step) {
        // Rounds up to whole steps so the result is 0 or below: start 5 with step 4 gives 5 - 8 =
        // -3, and start 8 gives 0. A negative start moves forward by whole steps instead, -9
        // becoming -1.
        if (start > 0) return start - ((start + step - 1) / step) * step;
        return start + ((-start) / step) * step;
    };
    const int startX = toEdge(rect.x, rect.width), startY = toEdge(rect.y, rect.height);
    for (int ty = startY; ty < layoutHeight; ty += rect.height) {
        for (int tx = startX; tx < layoutWidth; tx += rect.width) {
            int px = tx, py = ty;
            // The grid is walked unrotated and each tile's corner is then turned about the layer's
            // own corner. As each tile is also drawn with the same angle, the pattern turns as one
            // piece.
            twRotatePoint(&px, &py, rect.x, rect.y, degrees);
            twDrawImageOnce(layer, dst, image, textureWidth, textureHeight, TwRect{px, py, rect.width, rect.height},
                            layoutWidth, layoutHeight, degrees, async);
        }
    }
}

// Radius 1 gives 2 in the centre and 1 in the eight cells around it, as a diagonal is 2 - 1.41 =
// 0.59, rounded to 1. Radius 0 gives a single weight of 1. A radius outside 0 to
// kTwKernelMaxRadius is clamped.
int twMakeConeKernel(int radius) {
    Kernel& k = kernel();
    k.radius = std::clamp(radius, 0, kTwKernelMaxRadius);
    std::memset(k.weights, 0, sizeof k.weights);
    const int r = k.radius;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const double w = std::lround(double(r + 1) - std::sqrt(double(dx * dx + dy * dy)));
            // Corners of larger kernels lie further out than r + 1 and come out negative: at
            // radius 10 a corner is 11 - 14.14, rounded to -3, and is stored as 0.
            k.weights[dy + r][dx + r] = w < 0 ? 0 : int(w);
        }
    return r;
}

int twKernelWeight(int dx, int dy) {
    const int r = kernel().radius;
    if (dx < -r || dx > r || dy < -r || dy > r) return 0;
    return kernel().weights[dy + r][dx + r];
}

// Needs the weights of twMakeConeKernel in place. For radius 1 they add up to 10, so the centre
// becomes 0.2 and the others 0.1.
void twNormalizeKernel() {
    Kernel& k = kernel();
    const int n = side();
    int sum = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) sum += k.weights[y][x];
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // The sum is zero only while no cone has been built, as a built one has at least 1 in
            // its centre.
            k.normalized[y][x] = sum ? float(k.weights[y][x]) / float(sum) : 0.0f;
            k.nonZero[y][x] = k.weights[y][x] != 0;
        }
}

float twKernelNormalized(int dx, int dy) {
    const int r = kernel().radius;
    if (dx < -r || dx > r || dy < -r || dy > r) return 0;
    return kernel().normalized[dy + r][dx + r];
}

void twCopyImage(const uint8_t* src, uint8_t* dst, int width, int height, bool async) {
    for (int y = 0; y < height; ++y) {
        std::memcpy(dst + size_t(y) * size_t(width) * 4, src + size_t(y) * size_t(width) * 4, size_t(width) * 4);
        texWordsThrottle(4 * width, async);
    }
}

// Gathers for each output pixel the weighted mean of its source neighbourhood, all four channels
// alike. The two images must not overlap, because later pixels still read neighbours that would
// already be overwritten.
void twConvolve(const uint8_t* src, uint8_t* dst, int width, int height, int offsetX, int offsetY, bool async) {
    const Kernel& k = kernel();
    const int r = k.radius, n = side();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int cx = x - offsetX, cy = y + offsetY;
            int64_t sum[4] = {0, 0, 0, 0};
            int64_t weight = 0;
            for (int ky = 0; ky < n; ++ky) {
                const int sy = cy + ky - r;
                if (sy < 0 || sy >= height) continue;
                for (int kx = 0; kx < n; ++kx) {
                    const int w = k.weights[ky][kx];
                    const int sx = cx + kx - r;
                    if (!w || sx < 0 || sx >= width) continue;
                    const uint8_t* p = src + (size_t(sy) * size_t(width) + size_t(sx)) * 4;
                    for (int c = 0; c < 4; ++c) sum[c] += int64_t(w) * p[c];
                    weight += w;
                }
            }
            uint8_t* out = dst + (size_t(y) * size_t(width) + size_t(x)) * 4;
            // Dividing by the weight actually gathered, not the kernel's total, keeps pixels near
            // the border from fading. When an offset puts the whole neighbourhood outside, the
            // weight is 0 and the pixel becomes transparent black.
            for (int c = 0; c < 4; ++c) out[c] = weight ? uint8_t(sum[c] / weight) : 0;
        }
        texWordsThrottle(n * n * width, async);
    }
}

// Works in two passes: source alpha is spread through the kernel into a coverage map, then
// coverage is turned into coloured pixels. Only the alpha of src matters, and it is read after dst
// has been cleared, so the two must not overlap.
void twDropShadow(const uint8_t* src, uint8_t* dst, int width, int height, int offsetX, int offsetY, uint32_t color,
                  uint8_t spread, bool async, bool gl) {
    const Kernel& k = kernel();
    const int r = k.radius, n = side();
    announce("filter..");
    announce("zeroing...");
    uint8_t* coverage = dst;  // one byte a pixel at the front of the destination
    std::memset(coverage, 0, size_t(width) * size_t(height));
    announce("the rest...");
    twNormalizeKernel();
    if (gl) {
        // One additive draw of the layer per kernel cell, its weight as the alpha.
        TwGlDrawing drawing;
        const int image = drawing.addImage(src, width, height, width * 4);
        for (int ky = 0; ky < n; ++ky)
            for (int kx = 0; kx < n; ++kx) {
                if (!k.nonZero[ky][kx]) continue;
                // White with the cell's share as alpha: 0.1 * 255 = 25.5 rounds to 26, giving
                // 0x1AFFFFFF.
                const uint32_t weight = 0x00FFFFFFu | uint32_t(std::lround(k.normalized[ky][kx] * 255.0f)) << 24;
                const uint32_t colours[4] = {weight, weight, weight, weight};
                drawing.addQuad(image, kRtTwGlGlyph, float(offsetX + kx - r), float(offsetY + ky - r), float(width),
                                float(height), 1, 1, colours, 0, 0, 0);
            }
        std::vector<uint8_t> drawn(size_t(width) * size_t(height) * 4);
        twGlDrawLayer(drawing, width, height, width, height, drawn.data());
        // Only the alpha of the drawn result is kept, so both branches leave the same kind of
        // one-byte map for the colouring pass.
        for (size_t i = 0; i < size_t(width) * size_t(height); ++i) coverage[i] = drawn[i * 4 + 3];
        texWordsThrottle(int(std::min<int64_t>(int64_t(n) * n * width * height, INT32_MAX)), async);
    }
    for (int y = 0; y < height && !gl; ++y) {
        for (int x = 0; x < width; ++x) {
            const int a = src[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3];
            // A transparent pixel would add 0 to every cell, so its whole kernel walk can be
            // skipped.
            if (a <= 0) continue;
            for (int ky = 0; ky < n; ++ky) {
                const int ty = y + offsetY + ky - r;
                if (ty < 0 || ty >= height) continue;
                for (int kx = 0; kx < n; ++kx) {
                    if (!k.nonZero[ky][kx]) continue;
                    const int tx = x + offsetX + kx - r;
                    if (tx < 0 || tx >= width) continue;
                    uint8_t& cell = coverage[size_t(ty) * size_t(width) + size_t(tx)];
                    const int add = int(std::lround(float(a) * k.normalized[ky][kx]));
                    // Rounding each share can push the total past a byte. Inside an opaque area
                    // with radius 1 a cell collects 51 + 8 * 26 = 259, which would wrap round to 3
                    // without the cap.
                    cell = uint8_t(std::min(255, cell + add));
                }
            }
        }
        texWordsThrottle(n * n * width, async);
    }
    announce("spread..");
    const int s = spread;
    const int ca = channel(color, 3);
    // From the last pixel back: pixel i's four bytes lie at or after byte i, already read.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = width - 1; x >= 0; --x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            // Taken out before the pixel is written, because for pixel 0 the coverage byte and the
            // red byte are the same one.
            const int v = coverage[i];
            int alpha;
            if (v == 0)
                alpha = 0;
            else if (s == 0)
                alpha = int(float(ca) / 255.0f * float(v));
            else if (v < 255 - s)
                alpha = v * ca / (255 - s);
            else
                alpha = ca;
            uint8_t* out = dst + i * 4;
            out[0] = channel(color, 0);
            out[1] = channel(color, 1);
            out[2] = channel(color, 2);
            out[3] = uint8_t(alpha);
        }
        texWordsThrottle(width, async);
    }
}

// Lowers saturation while value stays, so at percent 1 a colour becomes the grey of its strongest
// channel, not of its average brightness: (1, 0.5, 0.25) goes to (1, 1, 1).
void twFilterDesaturate(const uint8_t* src, uint8_t* dst, int width, int height, float percent, bool async) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
            float h, s, v, r, g, b;
            rgbToHsv(src[i] / 255.0f, src[i + 1] / 255.0f, src[i + 2] / 255.0f, &h, &s, &v);
            // A percent that is not finite counts as 1 and gives full grey. A negative one raises
            // saturation, which the clamp holds at 1.
            s = clamp01(s * (1 - (std::isfinite(percent) ? percent : 1.0f)));
            hsvToRgb(h, s, v, &r, &g, &b);
            dst[i] = uint8_t(r * 255);
            dst[i + 1] = uint8_t(g * 255);
            dst[i + 2] = uint8_t(b * 255);
            dst[i + 3] = src[i + 3];
        }
        texWordsThrottle(4 * width, async);
    }
}

// Picks the filter, building the kernel first for the two that use one. A null filter or an
// unlisted type copies src, so dst is filled in each case.
void twApplyFilter(const TexWordFilter* filter, const uint8_t* src, uint8_t* dst, int width, int height, bool async,
                   float scaleX, float scaleY, bool gl) {
    const float scale = (scaleX + scaleY) / 2;
    const int kind = filter ? filter->type : kTwFilterNone;
    // Offsets past the canvas move everything out of it; kept in range so that no sum overflows.
    const int limit = std::max(width, height) + 2 * kTwKernelMaxRadius + 1;
    const int dx = filter ? std::clamp(filter->offset[0], -limit, limit) : 0;
    const int dy = filter ? std::clamp(filter->offset[1], -limit, limit) : 0;
    // Magnitude is scaled by the mean of both axes, since the kernel is round: 3 at scales 2 and 1
    // gives 4.5, cut to 4. twMakeConeKernel then limits the radius.
    auto radius = [&](int magnitude) { return twToInt(double(magnitude) * double(scale)); };
    // The comparison is false for NaN, so that too becomes 0. The cap at 1 keeps spread * 255
    // within a byte.
    const float spread = filter && filter->spread > 0 ? std::min(filter->spread, 1.0f) : 0.0f;
    switch (kind) {
        case kTwFilterBlur:
            twMakeConeKernel(radius(filter->magnitude));
            twConvolve(src, dst, width, height, dx, dy, async);
            break;
        case kTwFilterDropShadow:
            twMakeConeKernel(radius(filter->magnitude));
            twDropShadow(src, dst, width, height, dx, dy, texWordColorToRGBA(filter->color), uint8_t(spread * 255), async, gl);
            break;
        case kTwFilterDesaturate:
            twFilterDesaturate(src, dst, width, height, filter->percent, async);
            break;
        default:
            twCopyImage(src, dst, width, height, async);
            break;
    }
}
