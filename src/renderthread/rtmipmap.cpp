// Image scaling and mip levels on the CPU (the GL-free part).
#include "renderthread/rtmipmap.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Resamples unsigned-byte images in plain memory and builds a chain of mip levels from them.
// rtBuildMipmapLevels brings the image to its level 0 size, then hands each level to the sink and
// halves it until 1 x 1 has been sent. Tight images go through scaleTight, which copies or
// box-filters when the sizes allow and otherwise falls back to rtScaleImageStored. A source with
// padding or skipped pixels goes straight to rtScaleImageStored, which finds its rows through
// rtStoreRowStride. Nothing is kept between calls.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<uint8_t, FreeDeleter>;

// Row padding counts too: with alignment 4, an RGB row of 4 pixels is 12 bytes and tight, while
// one of 5 pixels is 15 bytes with a stride of 16 and is not.
bool isTight(const RtPixelStore& store, int width, int components) {
    return (store.rowLength <= 0 || store.rowLength == width) && store.skipRows == 0 && store.skipPixels == 0 &&
           rtStoreRowStride(store, width, components) == int64_t(width) * components;
}

// Scales between tightly packed images, through the fast paths where they apply.
int scaleTight(uint32_t format, int components, int widthIn, int heightIn, const uint8_t* in, int widthOut,
               int heightOut, uint8_t* out) {
    // More than a shortcut: at equal sizes the general scaler averages each pixel with its right
    // and lower neighbours, so only this copy keeps the pixels exact.
    if (components == 4 && widthIn == widthOut && heightIn == heightOut) {
        std::memcpy(out, in, size_t(widthIn) * size_t(heightIn) * 4);
        return 0;
    }
    // The box pairs columns 0-1 and 2-3 when 4 become 2. The general scaler steps by 3 / 1 = 3
    // there and would read columns 0-1 and then 3 alone.
    if (components == 4 && widthIn == 2 * widthOut && heightIn == 2 * heightOut) {
        const size_t rowIn = size_t(widthIn) * 4;
        for (int y = 0; y < heightOut; ++y) {
            const uint8_t* a = in + size_t(2 * y) * rowIn;
            const uint8_t* b = a + rowIn;
            uint8_t* d = out + size_t(y) * size_t(widthOut) * 4;
            for (int x = 0; x < widthOut; ++x, a += 8, b += 8, d += 4) {
                // The sum is an int of at most 1020, so it cannot wrap; the division truncates,
                // and 1, 2, 2, 2 gives 7 / 4 = 1.
                for (int c = 0; c < 4; ++c) d[c] = uint8_t((a[c] + a[c + 4] + b[c] + b[c + 4]) / 4);
            }
        }
        return 0;
    }
    return rtScaleImageStored(format, widthIn, heightIn, in, kRtTightStore, widthOut, heightOut, out, kRtTightStore);
}

}  // namespace

// The callers here turn a 0 into kGluInvalidEnum before they read a pixel.
int rtComponentsForFormat(uint32_t format) {
    if ((format >= 0x1900 && format <= 0x1906) || format == 0x1909) return 1;
    if (format == 0x190A) return 2;
    if (format == 0x1907) return 3;
    if (format == 0x1908) return 4;
    return 0;
}

int64_t rtStoreRowStride(const RtPixelStore& store, int width, int components) {
    // Rounds up to the alignment: 5 pixels of 3 components at alignment 4 give (15 + 3) / 4 * 4 =
    // 16. Alignments below 2 return early, which also keeps 0 out of the division.
    const int64_t length = int64_t(store.rowLength > 0 ? store.rowLength : width) * components;
    if (store.alignment < 2) return length;
    return (length + store.alignment - 1) / store.alignment * store.alignment;
}

int rtScaleImageStored(uint32_t format, int widthIn, int heightIn, const uint8_t* in, const RtPixelStore& unpack,
                       int widthOut, int heightOut, uint8_t* out, const RtPixelStore& pack) {
    const int components = rtComponentsForFormat(format);
    if (!components) return kGluInvalidEnum;
    // An empty side is not an error here: the result is 0 and the output stays untouched.
    if (widthIn <= 0 || heightIn <= 0 || widthOut <= 0 || heightOut <= 0) return 0;
    // The source's bytes are read in place and each result truncated to its byte as it is made:
    // the same numbers as going through whole float images (byte values and their sums are
    // exact in floats), without them.
    const int64_t strideIn = rtStoreRowStride(unpack, widthIn, components);
    const int64_t strideOut = rtStoreRowStride(pack, widthOut, components);
    const uint8_t* base = in + int64_t(unpack.skipRows) * strideIn + int64_t(unpack.skipPixels) * components;
    // Maps the first output pixel to the first source pixel and the last to the last. A one-pixel
    // output would divide by zero, and its only position is 0 whatever the step.
    const float sx = widthOut > 1 ? float(widthIn - 1) / float(widthOut - 1) : float(widthIn - 1);
    const float sy = heightOut > 1 ? float(heightIn - 1) / float(heightOut - 1) : float(heightIn - 1);

    struct Span {
        int first, last;
        float weight;
    };
    // The column positions are the same for every output row, so they are worked out once.
    std::vector<Span> columns(static_cast<size_t>(widthOut));
    for (int j = 0; j < widthOut; ++j) {
        const int j0 = int(float(j) * sx);
        // The clamp keeps the right neighbour inside the row: for 4 to 2 columns, j = 1 lands on
        // 3, giving first 3, last 3, weight 0.
        columns[size_t(j)] = {j0, std::min(j0 + 1, widthIn - 1), float(j) * sx - float(j0)};
    }
    // Both steps must be below 1. An image that grows in one direction and shrinks in the other
    // takes the mean, and so does one of unchanged size.
    const bool magnify = sx < 1.0f && sy < 1.0f;
    for (int i = 0; i < heightOut; ++i) {
        const int i0 = int(float(i) * sy);
        const int i1 = std::min(i0 + 1, heightIn - 1);
        const float alpha = float(i) * sy - float(i0);
        const uint8_t* row0 = base + i0 * strideIn;
        const uint8_t* row1 = base + i1 * strideIn;
        uint8_t* dst = out + (i + pack.skipRows) * strideOut + int64_t(pack.skipPixels) * components;
        for (int j = 0; j < widthOut; ++j) {
            const Span& c = columns[size_t(j)];
            const uint8_t *p00 = row0 + c.first * components, *p01 = row0 + c.last * components;
            const uint8_t *p10 = row1 + c.first * components, *p11 = row1 + c.last * components;
            if (magnify) {
                const double beta = c.weight;
                for (int k = 0; k < components; ++k) {
                    // Each stage is rounded to float before the next, and the last one is
                    // truncated, so another order or type can change output bytes.
                    const float s1 = float(p00[k] * (1.0 - beta) + p01[k] * beta);
                    const float s2 = float(p10[k] * (1.0 - beta) + p11[k] * beta);
                    *dst++ = uint8_t(float(s1 * (1.0 - alpha) + s2 * alpha));
                }
            } else {
                // The mean over rows i0..i1 and columns j0..j1 (one or two of each).
                const float count = float((c.last - c.first + 1) * (i1 - i0 + 1));
                // At the right or bottom edge the clamped neighbour is the pixel itself; it is
                // left out of the sum just as count leaves it out.
                const bool twoColumns = c.last != c.first, twoRows = i1 != i0;
                for (int k = 0; k < components; ++k) {
                    int sum = p00[k];
                    if (twoColumns) sum += p01[k];
                    if (twoRows) sum += p10[k] + (twoColumns ? p11[k] : 0);
                    *dst++ = uint8_t(float(sum) / count);
                }
            }
        }
    }
    return 0;
}

// Mind the parameter order: heightOut comes second and heightIn fourth. All are integers, so
// swapped arguments still compile.
int rtScaleImageFast(int widthIn, int heightOut, uint32_t format, int heightIn, const uint8_t* in, int widthOut,
                     uint8_t* out) {
    const int components = rtComponentsForFormat(format);
    if (!components) return kGluInvalidEnum;
    return scaleTight(format, components, widthIn, heightIn, in, widthOut, heightOut, out);
}

int rtNearestPow2(int n) {
    int p = 1;
    while (p < n && p < (1 << 30)) p *= 2;
    // For 5, p is 8 and 5 - 4 = 1 is less than 8 - 5 = 3, so 4 is returned; for 6 both distances
    // are 2 and 8 wins.
    return (n - p / 2 < p - n) ? p / 2 : p;
}

int rtBuildMipmapLevels(const RtMipmapSink* sink, int width, int height, uint32_t format, const uint8_t* pixels) {
    if (width <= 0 || height <= 0) return kGluInvalidValue;
    const int maxSize = sink->maxTextureSize > 0 ? sink->maxTextureSize : INT_MAX;
    int w = std::min(rtNearestPow2(width), maxSize);
    int h = std::min(rtNearestPow2(height), maxSize);
    const int components = rtComponentsForFormat(format);
    if (!components) return kGluInvalidEnum;

    // The caller's image is read through its own unpack state; every image made here is tight.
    const uint8_t* image = pixels;
    // Owns the memory behind image whenever image is not the caller's.
    Buffer own;
    auto allocate = [&](int aw, int ah) {
        return Buffer(static_cast<uint8_t*>(std::malloc(size_t(components) * size_t(aw + 4) * size_t(ah))));
    };
    if (w != width || h != height) {
        own = allocate(w, h);
        if (!own) return kGluOutOfMemory;
        const int error = isTight(sink->unpack, width, components)
                              ? rtScaleImageFast(width, h, format, height, pixels, w, own.get())
                              : rtScaleImageStored(format, width, height, pixels, sink->unpack, w, h, own.get(),
                                                   kRtTightStore);
        if (error) return error;
        image = own.get();
    }
    for (int level = 0;; ++level) {
        // The pointer holds only during the call: a built level is freed once the next one
        // replaces it.
        sink->level(sink->context, level, w, h, image, image == pixels);
        if (w == 1 && h == 1) return 0;
        // The shorter side stays at 1 while the other goes on halving: 8 x 2, 4 x 1, 2 x 1, 1 x 1.
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        Buffer next = allocate(nw, nh);
        if (!next) return kGluOutOfMemory;
        const int error = image == pixels && !isTight(sink->unpack, w, components)
                              ? rtScaleImageStored(format, w, h, image, sink->unpack, nw, nh, next.get(), kRtTightStore)
                              : scaleTight(format, components, w, h, image, nw, nh, next.get());
        if (error) return error;
        // Only now may the old buffer go, since the scaling above still read from it.
        own = std::move(next);
        image = own.get();
        w = nw;
        h = nh;
    }
}
