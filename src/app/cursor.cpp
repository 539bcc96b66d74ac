// Cursor images composited from textures, and the desktop cursors made of them.
#include "app/cursor.h"

#include "app/cmdgamevars.h"
#include "app/services.h"
#include "app/window.h"
#include "app/winmsg.h"
#include "platform/media/cursor.h"
#include "system/osutil.h"
#include "system/strprintf.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Composites atlas pictures into one square image and turns that into a platform cursor. The order
// is the one cursorTest shows: cursorClear, cursorFromTexture for a picture, then cursorBuild and
// install; cursorSet does the last two and can reuse a cursor kept in the caller's slot.
// Everything works on g_cursor, whose image is stored bottom row first as blue, green, red, alpha.
// The side from cursorChooseSize fixes the layout of that image, so it has to be settled before
// the image is cleared and drawn.
constexpr int kMaxSize = kCursorSizeLarge;
// Bounds the scaled size before it is converted to int, where a larger double could be out of
// range.
constexpr int kScaledMax = 1 << 16;

struct CursorState {
    int size = kCursorSizeSmall;
    uint8_t image[kMaxSize * kMaxSize * 4] = {};
    // Set by cursorClear and dropped after a picture is drawn. While it holds there is nothing
    // underneath, so cursorFromTexture may copy instead of blending.
    bool fresh = false;
    // This and the overlay are compared as addresses only and never read through.
    const AtlasPicture* lastTexture = nullptr;
    const AtlasPicture* lastOverlay = nullptr;
    bool lastMonochrome = false;
    bool built = false;  // a key has been remembered
    PlatCursor* current = nullptr;
    bool currentCached = false;  // current belongs to a caller's slot
    const AtlasPicture* testPicture = nullptr;
};
CursorState g_cursor;

// Two colours while "fancyMouseCursor" is off: applying the graphics settings writes that as
// the "compatibleCursors" setting.
bool monochrome() {
    return g_gameVars.compatibleCursors != 0;
}

// The pixel of column x, row y counted from the top.
uint8_t* pixel(int x, int y) {
    int row = g_cursor.size - 1 - y;
    return &g_cursor.image[(std::size_t(row) * std::size_t(g_cursor.size) + std::size_t(x)) * 4];
}

// Assembles the value byte by byte, so neither alignment nor host byte order matters. A set top
// bit comes out negative, which the size check in cursorFromTexture rejects.
int readLe32(const uint8_t* p) {
    return int(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// The platform gets null while the mouse is outside the client area or no cursor exists, so this
// has to run again whenever either changes.
void install() {
    bool ours = g_gameWindow.cursorInClient && g_cursor.current;
    platCursorSet(ours ? g_cursor.current : nullptr);
}

// Destroys only a cursor owned here. One that sits in a caller's slot is just forgotten.
void dropCurrent() {
    if (g_cursor.current && !g_cursor.currentCached) platCursorDestroy(g_cursor.current);
    g_cursor.current = nullptr;
    g_cursor.currentCached = false;
}

// A bad picture still shows: its place turns opaque.
void markOpaque(int x0, int y0, int x1, int y1) {
    // Only alpha changes, so over a cleared image the area shows black. An area clipped to nothing
    // leaves the loops empty.
    for (int j = y0; j < y1; ++j)
        for (int i = x0; i < x1; ++i)
            pixel(i, j)[3] = 255;
}

}  // namespace

// Two-colour mode comes first and is always small. Otherwise Windows 7 and later and major version
// 5 get the large side, while major version 6 before Windows 7 and anything below 5 get the small
// one. The image is not converted to the new side.
void cursorChooseSize() {
    int major = osDetectVersion();
    if (monochrome())
        g_cursor.size = kCursorSizeSmall;
    else if (major > 5 && !isWin7OrLater())
        g_cursor.size = kCursorSizeSmall;
    else if (major >= 5)
        g_cursor.size = kCursorSizeLarge;
    else
        g_cursor.size = kCursorSizeSmall;
}

int cursorSize() {
    return g_cursor.size;
}
void cursorClear() {
    std::memset(g_cursor.image, 0, std::size_t(g_cursor.size) * std::size_t(g_cursor.size) * 4);
    g_cursor.fresh = true;
}

// Asking also stores the new key: the same question gives true once and then false, so a caller
// that gets true has to rebuild. The built flag makes the first call answer true even for two null
// pictures.
bool cursorIsChanged(const AtlasPicture* texture, const AtlasPicture* overlay) {
    if (g_cursor.built && texture == g_cursor.lastTexture && overlay == g_cursor.lastOverlay &&
        monochrome() == g_cursor.lastMonochrome)
        return false;
    g_cursor.built = true;
    g_cursor.lastTexture = texture;
    g_cursor.lastOverlay = overlay;
    g_cursor.lastMonochrome = monochrome();
    return true;
}

// Draws one picture at x, y, clipped to the image. A null or unknown texture changes nothing; one
// that is found but has bad data raises a message and becomes an opaque block.
void cursorFromTexture(const AtlasPicture* texture, int width, int height, int x, int y,
                       float scale) {
    if (!texture) return;
    const int size = g_cursor.size;
    // Full-colour systems take the position as given.
    width = std::min(width, texture->width);
    height = std::min(height, texture->height);
    // trunc(w x s) and trunc(h x s); a scale no caller gives (negative, not a number, huge)
    // draws nothing or at most a bounded area rather than overflowing.
    auto scaled = [scale](int n) {
        double v = double(n) * double(scale);
        // A product that is not a number fails v > 0 and gives 0. A width of 33 at scale 0.5 is
        // 16.5 and becomes 16.
        return v > 0 ? int(std::min(v, double(kScaledMax))) : 0;
    };
    int destWidth = scaled(width);
    int destHeight = scaled(height);
    int x0 = std::max(0, x), y0 = std::max(0, y);
    // Summed in 64 bits because x plus the width could overflow an int. A picture wholly outside
    // leaves the end at or before the start, and nothing is drawn.
    int x1 = int(std::min<int64_t>(size, int64_t(x) + destWidth));
    int y1 = int(std::min<int64_t>(size, int64_t(y) + destHeight));

    const TextureServices& textures = svcTextures();
    void* tex = textures.find(texture->name);
    if (!tex) return;
    // Zeroed so that the checks below read defined values even if loading fails.
    TextureRawPixels raw = {};
    bool loaded = textures.loadRaw(tex, &raw);
    const char* name = texture->name ? texture->name : "";

    // The three checks are independent, so one bad texture can raise several messages, and a
    // single failure is enough to keep its pixels from being read.
    bool good = true;
    char message[kCursorMessageSize];
    int rawWidth = 0, rawHeight = 0;
    if (loaded && raw.data && raw.size >= kCursorRawHeaderSize + 1) {
        rawWidth = readLe32(raw.data);
        rawHeight = readLe32(raw.data + 4);
    }
    // The header comes from a file: both sides below 2^31 keep the product within 64 bits.
    bool sized =
        rawWidth > 0 && rawHeight > 0 &&
        uint64_t(raw.size) >= kCursorRawHeaderSize + uint64_t(rawWidth) * uint64_t(rawHeight) * 4;
    if (!loaded || !raw.data || raw.size < kCursorRawHeaderSize + 1 || !sized) {
        bufPrintf(message, sizeof message,
                  "Bad rawInfo size of %d bytes for cursor texture or icon '%s' of %dx%d size\n",
                  raw.size, name, rawWidth, rawHeight);
        winMsgAlert(message);
        good = false;
    }
    if (raw.bitsPerPixel != 32) {
        bufPrintf(message, sizeof message,
                  "Cursor texture or icon '%s' was %d bpp instead of 32 bpp\n", name,
                  raw.bitsPerPixel);
        winMsgAlert(message);
        good = false;
    }
    if (raw.fileWidth != rawWidth || raw.fileHeight != rawHeight) {
        bufPrintf(message, sizeof message,
                  "Inconsistency between dds header width/height of %dx%d and rawInfo width/height "
                  "of %dx%d for cursor "
                  "texture or icon '%s'",
                  raw.fileWidth, raw.fileHeight, rawWidth, rawHeight, name);
        winMsgAlert(message);
        good = false;
    }

    if (!good) {
        markOpaque(x0, y0, x1, y1);
    } else {
        const uint8_t* src = raw.data + kCursorRawHeaderSize;
        // Clamping lets the blend ask for the neighbour to the right or below at the last column
        // or row, where it gets the edge texel again. It also keeps reads inside the data when the
        // atlas size exceeds the raw one.
        auto texel = [&](int tx, int ty) {
            tx = std::clamp(tx, 0, rawWidth - 1);
            ty = std::clamp(ty, 0, rawHeight - 1);
            return src + (std::size_t(ty) * std::size_t(rawWidth) + std::size_t(tx)) * 4;
        };
        bool fits =
            x >= 0 && y >= 0 && int64_t(x) + destWidth <= size && int64_t(y) + destHeight <= size;
        // The plain copy overwrites alpha too, so it is right only for a first picture, unscaled,
        // unclipped and fully covered by the raw data. Anything else takes the blending path.
        if (g_cursor.fresh && destWidth == texture->width && destHeight == texture->height &&
            fits && destWidth <= rawWidth && destHeight <= rawHeight) {
            for (int j = 0; j < destHeight; ++j) {
                for (int i = 0; i < destWidth; ++i) {
                    const uint8_t* s = texel(i, j);
                    uint8_t* d = pixel(x + i, y + j);
                    // Source bytes 0 and 2 change places because the image keeps blue first.
                    d[0] = s[2];
                    d[1] = s[1];
                    d[2] = s[0];
                    d[3] = s[3];
                }
            }
        } else {
            // Spreads the samples so that the last pixel lands on the last texel: 64 texels onto
            // 32 pixels step by 63 / 31, about 2.03. A single pixel uses step 0, avoiding a
            // division by zero.
            float stepX = destWidth > 1 ? float(texture->width - 1) / float(destWidth - 1) : 0.0f;
            float stepY =
                destHeight > 1 ? float(texture->height - 1) / float(destHeight - 1) : 0.0f;
            float v = 0.0f;
            for (int j = y0; j < y1; ++j, v += stepY) {
                float u = 0.0f;
                for (int i = x0; i < x1; ++i, u += stepX) {
                    int tx = int(u), ty = int(v);
                    float fx = u - float(tx), fy = v - float(ty);
                    const uint8_t* s00 = texel(tx, ty);
                    const uint8_t* s10 = texel(tx + 1, ty);
                    const uint8_t* s01 = texel(tx, ty + 1);
                    const uint8_t* s11 = texel(tx + 1, ty + 1);
                    float s[4];
                    for (int c = 0; c < 4; ++c) {
                        // Weights the four surrounding texels by the fractions of u and v, alpha
                        // included.
                        float top = float(s00[c]) * (1 - fx) + float(s10[c]) * fx;
                        float bottom = float(s01[c]) * (1 - fx) + float(s11[c]) * fx;
                        s[c] = top * (1 - fy) + bottom * fy;
                    }
                    uint8_t* d = pixel(i, j);
                    float a = s[3] / 255.0f, b = float(d[3]) / 255.0f;
                    float alpha = a + b - a * b;
                    // The new picture's share of the colour. Half opaque over half opaque gives
                    // alpha 0.75 and t 2/3, so 200 over 50 becomes 150. Where both are fully
                    // transparent, t is 0 instead of 0 / 0.
                    float t = alpha > 0 ? a / alpha : 0.0f;
                    // The image holds blue, green, red; the texture red, green, blue.
                    d[0] = uint8_t(float(d[0]) * (1 - t) + s[2] * t + 0.5f);
                    d[1] = uint8_t(float(d[1]) * (1 - t) + s[1] * t + 0.5f);
                    d[2] = uint8_t(float(d[2]) * (1 - t) + s[0] * t + 0.5f);
                    d[3] = uint8_t(alpha * 255.0f + 0.5f);
                }
            }
        }
    }
    // Good and bad textures both get here, so each successful find is paired with a release.
    // Clearing fresh makes the next picture blend over this one.
    textures.release(tex);
    g_cursor.fresh = false;
}

// Each buffer takes size * size / 8 bytes, one bit per pixel from the top row, with the leftmost
// pixel in the highest bit. A transparent pixel keeps its white bit at 0.
void cursorTwoColourPlanes(uint8_t* transparent, uint8_t* white) {
    static constexpr uint8_t kPatterns[5] = {0x00, 0x11, 0x55, 0x77, 0xFF};
    const int size = g_cursor.size;
    std::memset(transparent, 0, std::size_t(size) * std::size_t(size) / 8);
    std::memset(white, 0, std::size_t(size) * std::size_t(size) / 8);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const uint8_t* p = pixel(x, y);
            std::size_t bit = std::size_t(y) * std::size_t(size) + std::size_t(x);
            uint8_t mask = uint8_t(0x80 >> (bit % 8));
            if (p[3] < kCursorTransparentAlpha) {
                transparent[bit / 8] |= mask;
                continue;
            }
            // Dividing by 766, one more than the largest sum, keeps the index within the five
            // patterns: 765 * 5 / 766 is 4, and a sum of 384 gives 2.
            int level = (p[0] + p[1] + p[2]) * 5 / 766;
            if (kPatterns[level] & (1 << ((x + y) % 8))) white[bit / 8] |= mask;
        }
    }
}

// Makes a new cursor from the current image and hands it to the caller, who owns it. The result
// can be null, which cursorSet allows for.
PlatCursor* cursorBuild(int hotX, int hotY) {
    const int size = g_cursor.size;
    if (monochrome()) {
        uint8_t transparent[kMaxSize * kMaxSize / 8], white[kMaxSize * kMaxSize / 8];
        cursorTwoColourPlanes(transparent, white);
        return platCursorCreateTwoColour(transparent, white, size, hotX, hotY);
    }
    // Sized for the largest side but packed by the current one, top row first and red first, the
    // reverse of the stored image on both counts.
    uint8_t rgba[kMaxSize * kMaxSize * 4];
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const uint8_t* p = pixel(x, y);
            uint8_t* d = &rgba[(std::size_t(y) * std::size_t(size) + std::size_t(x)) * 4];
            d[0] = p[2];
            d[1] = p[1];
            d[2] = p[0];
            d[3] = p[3];
        }
    }
    return platCursorCreateColour(rgba, size, hotX, hotY);
}

// A filled slot is used as it is, without a rebuild and without looking at the hot spot. An empty
// slot receives the new cursor, which then belongs to the caller and must outlive its use as the
// current one. With no slot the cursor stays owned here.
void cursorSet(PlatCursor** slot, int hotX, int hotY) {
    if (slot && *slot) {
        // If the slot already holds the current cursor, dropping it first could destroy the very
        // one about to be used.
        if (g_cursor.current != *slot) dropCurrent();
        g_cursor.current = *slot;
        g_cursor.currentCached = true;
    } else {
        dropCurrent();
        g_cursor.current = cursorBuild(hotX, hotY);
        if (slot) {
            *slot = g_cursor.current;
            // After a failed build the slot stays null, so the next call tries again.
            g_cursor.currentCached = g_cursor.current != nullptr;
        }
    }
    install();
}

// Applies the cursorInClient flag again without rebuilding anything.
void cursorReapply() {
    install();
}

void cursorTest() {
    if (!g_cursor.testPicture) g_cursor.testPicture = svcGraphics().atlasPicture("btest_cursor");
    const AtlasPicture* picture = g_cursor.testPicture;
    // Stores the test picture as the key, so a later cursorIsChanged for another picture answers
    // true and the real cursor is drawn again.
    g_cursor.built = true;
    g_cursor.lastTexture = picture;
    g_cursor.lastOverlay = nullptr;
    g_cursor.lastMonochrome = monochrome();
    cursorClear();
    // Without the picture the cleared image is still built, giving a fully transparent cursor.
    if (picture) cursorFromTexture(picture, picture->width, picture->height, 0, 0, 1.0f);
    dropCurrent();
    g_cursor.current = cursorBuild(0, 0);
    install();
}

// Points at the live buffer, bottom row first and blue first. Only the first size * size * 4 bytes
// are in use, and the next clear or draw changes them.
const uint8_t* cursorImage() {
    return g_cursor.image;
}
