/*
 * Keeps the test screen's mode and draws the screen: a white frame, a sample row at scale 1 and
 * the same row at a scale chosen by the mouse height, with the numbers written out from mode 2 up.
 * The drawing does not check for mode 0, so whether to draw at all is the caller's decision. Each
 * row goes through ttFontDrawString, which hands glyph records to a callback that paints box and
 * image.
 */
#include "font/ttdebug.h"

#include "font/ttglyph.h"
#include "font/ttsize.h"
#include "graphics/atlas.h"
#include "ui/sprite.h"
#include "ui/uifont.h"

#include <algorithm>
#include <cstdio>

namespace {

int s_testMode = 0;

constexpr float kTestZ = 5000;
constexpr uint16_t kTestPointSize = 10;
constexpr float kRowGap = 100;

// Stretches the white texture by wanted size over texture size: a width of 200 over an 8 pixel
// texture gives scale 25. The lower bound of 1 avoids dividing by zero, and without the texture
// nothing is drawn.
void fillRect(float x, float y, float z, float width, float height, uint32_t rgba) {
    AtlasTex* white = atlasLoadTexture("white");
    if (!white) return;
    const float tw = float(std::max(1, white->width)), th = float(std::max(1, white->height));
    display_sprite_ex(white, nullptr, x, y, z, width / tw, height / th, rgba, rgba, rgba, rgba, 0, 0, 1, 1, 0, 0,
                      nullptr, 0, 0, 0);
}

void frameRect(float x, float y, float z, float width, float height, uint32_t rgba) {
    fillRect(x, y, z, width, 1, rgba);
    fillRect(x, y + height - 1, z, width, 1, rgba);
    fillRect(x, y, z, 1, height, rgba);
    fillRect(x + width - 1, y, z, 1, height, rgba);
}

// Each glyph drawn with a translucent box around its image.
int boxGlyph(TTGlyphDrawRecord* r) {
    // The box takes the glyph's scaled image size, and the image is drawn one z step away so the
    // two do not share a depth.
    const float w = float(r->glyph->width) * r->xScale, h = float(r->glyph->height) * r->yScale;
    fillRect(r->x, r->y, r->z, w, h, 0xffffff40u);
    if (r->glyph->texture)
        display_sprite_ex(r->glyph->texture, nullptr, r->x, r->y, r->z + 1, r->xScale, r->yScale, r->rgba[0],
                          r->rgba[1], r->rgba[2], r->rgba[3], 0, 0, 1, 1, 0, 0, nullptr, 0, 0, 0);
    return 1;
}

void drawRow(TTDrawContext* font, float x, float y, float scale) {
    TTGlyphDrawRecord r;
    r.callback = boxGlyph;
    r.z = kTestZ + 1;
    for (uint32_t& c : r.rgba) c = 0xffffffffu;
    ttSetScaleOverride(1);
    ttFontDrawString(font, &r, x, y, scale, scale, u"Na", 2, 0);
    ttFontDrawString(font, &r, x + 60 * scale, y, scale, scale, u"v", 1, 0);
    ttSetScaleOverride(0);
}

}  // namespace

void ttDebugSetTestMode(int value) { s_testMode = value; }
int ttDebugTestMode() { return s_testMode; }

// Linear from 0.25 at mouseY 0 to 4 at the window's height, clamped outside it: mouseY 300 of 600
// gives 0.25 + 3.75 * 0.5 = 2.125. A window without height gives 1.
float ttDebugMouseScale(int windowHeight, int mouseY) {
    if (windowHeight <= 0) return 1;
    const float t = std::clamp(float(mouseY) / float(windowHeight), 0.0f, 1.0f);
    return 0.25f + 3.75f * t;
}

void ttDebugDrawTestScreen(int windowWidth, int windowHeight, int mouseY) {
    frameRect(0, 0, kTestZ, float(windowWidth), float(windowHeight), 0xffffffffu);
    TTDrawContext font = defaultFont;  // a copy: the shared record keeps its size
    font.pointSize = kTestPointSize;
    font.renderSize = kTestPointSize;
    font.scaledAdvance = 0;
    const float scale = ttDebugMouseScale(windowHeight, mouseY);
    drawRow(&font, 50, 100, 1);
    drawRow(&font, 50, 100 + kRowGap, scale);
    if (s_testMode >= 2) {
        char line[64];
        std::snprintf(line, sizeof line, "Scale: %.5f", double(scale));
        // The current font is shared by other drawing, so it is saved here and put back after the
        // two lines.
        TTDrawContext* was = fontGet();
        fontSet(&defaultFont);
        printTextRaw(50, 300, kTestZ + 2, 1, 1, 0, line);
        std::snprintf(line, sizeof line, "Effective size: %.4f", double(scale * kTestPointSize));
        printTextRaw(50, 320, kTestZ + 2, 1, 1, 0, line);
        fontSet(was);
    }
}

void ttFlushInterfaceGlyphs() {
    // The manager may not exist yet; the cached string sizes are dropped either way.
    if (TTFontManager* m = uiFontManager()) ttCacheFlush(m);
    ttFontFlushDimensions();
}
