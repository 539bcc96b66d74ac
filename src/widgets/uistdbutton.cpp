// The standard push button.
#include "widgets/uistdbutton.h"

#include "app/mainloop.h"
#include "core/language/msgformat.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "world/worldreceive.h"
#include "graphics/atlas.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "widgets/uibox.h"
#include "widgets/uimouse.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Shared by every button, advanced while one is hovered.
float s_pulsePhase = 0;

// The orders of both enums index the name tables in loadArt, and the closing entries are the
// counts, so a new piece or layer needs its name at the same position.
enum Layer { kHighlight, kMeat, kShadow, kDropShadow, kLayers };
enum Piece { kLeft, kMid, kRight, kPieces };

struct ButtonArt {
    AtlasTex* art[kPieces][kLayers];
};

// Looks up twelve images by built name on each call; kMid with kMeat, for example, asks for
// GenericButton_rest_MID_meat.tga.
ButtonArt loadArt() {
    static const char* const kPieceNames[kPieces] = {"L", "MID", "R"};
    static const char* const kLayerNames[kLayers] = {"highlight", "meat", "shadow", "dropshadow"};
    ButtonArt a{};
    char name[64];
    for (int p = 0; p < kPieces; ++p)
        for (int l = 0; l < kLayers; ++l) {
            std::snprintf(name, sizeof name, "GenericButton_rest_%s_%s.tga", kPieceNames[p], kLayerNames[l]);
            a.art[p][l] = uiArt(name);
        }
    return a;
}

// A null texture counts as size 0, which the scale calculations test before dividing.
int widthOf(const AtlasTex* t) { return t ? t->width : 0; }
int heightOf(const AtlasTex* t) { return t ? t->height : 0; }

struct LayerColours {
    uint32_t drop, body, highlight;
};

// One piece's four layers: drop shadow (z), body (z + 1), shadow and highlight (z + 2).
void drawPiece(AtlasTex* const layers[kLayers], float x, float top, float dropTop, float z, float xs, float s,
               float dropYs, const LayerColours& c, bool pixels, float stretch) {
    // A negative stretch means plain scaling by xs. Otherwise stretch is the length to cover, and
    // each layer divides it by its own width, so images of different widths end together: 60 over
    // a 16-wide image gives 3.75.
    auto xsFor = [&](const AtlasTex* t) { return stretch >= 0 ? (widthOf(t) > 0 ? stretch / float(widthOf(t)) : 0) : xs; };
    stdSprite(layers[kDropShadow], x, dropTop, z, xsFor(layers[kDropShadow]), dropYs, c.drop, pixels);
    stdSprite(layers[kShadow], x, top, z + 2, xsFor(layers[kShadow]), s, c.body, pixels);
    stdSprite(layers[kMeat], x, top, z + 1, xsFor(layers[kMeat]), s, c.body, pixels);
    stdSprite(layers[kHighlight], x, top, z + 2, xsFor(layers[kHighlight]), s, c.highlight, pixels);
}

}  // namespace

int entGetUISkin(const Entity* e) {
    switch (worldMapState().interfaceSkin) {
    case 1: return kUiSkinVillain;
    case 3: return kUiSkinTutorial;
    case 2:
    case 4: {
        if (!e || !e->pl) return kUiSkinHero;
        // For these two settings the player's progress is tested before playerType, so a player in
        // one of the four listed stages gets the tutorial skin whatever the type.
        const int progress = e->pl->roreduzaroProgress;
        if (progress == 1 || progress == 2 || progress == 4 || progress == 5) return kUiSkinTutorial;
        return e->pl->playerType == 1 ? kUiSkinVillain : kUiSkinHero;
    }
    default: return kUiSkinHero;
    }
}

void colorAddRGB(uint32_t* rgba, int amount) {
    if (!rgba) return;
    uint32_t out = 0xffu;
    // Walks red, green and blue from the top byte down; out already holds the full alpha. Adding
    // -20 to 0x10F08040 with its channels 16, 240 and 128 gives 0, 220 and 108, or 0x00DC6CFF.
    for (int shift = 24; shift >= 8; shift -= 8) {
        const int v = std::clamp(int((*rgba >> shift) & 0xffu) + amount, 0, 255);
        out |= uint32_t(v) << shift;
    }
    *rgba = out;
}

int pulseTriangle(int period, int tick, float* out) {
    const int n = period - 1;
    if (n <= 0) {
        if (out) *out = 0;
        return 0;
    }
    // The second modulo brings a negative tick into range: -3 over 10 becomes 7.
    const int t = ((tick % n) + n) % n;
    const float half = float(n) / 2;
    if (out) *out = float(t) < half ? float(t) / half : float(n - t) / half;
    return tick / n;
}

void stdSprite(AtlasTex* tex, float x, float y, float z, float xs, float ys, uint32_t rgba, bool pixels) {
    if (pixels) displaySpriteUnscaledClipped(tex, x, y, z, xs, ys, rgba);
    else displaySpriteClipped(tex, x, y, z, xs, ys, rgba);
}

int drawStdButton(float x, float y, float z, float width, float height, uint32_t colour, const char* text,
                  float textScale, int flags) {
    float xs = 1, ys = 1;
    calcScreenScale(&xs, &ys);
    const ButtonArt a = loadArt();
    AtlasTex* const* left = a.art[kLeft];
    AtlasTex* const* mid = a.art[kMid];
    AtlasTex* const* right = a.art[kRight];
    // The height is capped at the left body image's height times ys.
    height = std::min(height, float(heightOf(left[kMeat])) * ys);
    CBox box = {x - width * 0.5f, y - height * 0.5f, x + width * 0.5f, y + height * 0.5f};

    uint32_t body = colour;
    // This also makes alpha 255, so the caller's alpha does not reach the body; the disabled and
    // dimmed cases set their own below.
    colorAddRGB(&body, -20);
    uint32_t drop = 0x000000ffu, textColour = 0xffffffbfu;
    float p = 1, q = 1;
    const bool disabled = flags & kStdButtonDisabled;
    int result = kStdButtonNothing;
    if (!disabled && mouseCollision(&box)) {
        result = kStdButtonHover;
        drop = 0xffffffffu;
        s_pulsePhase += TIMESTEP * 0.15f;
        // q swings between 1 and 1.05 and is used only for the drop shadow, which grows and
        // shrinks behind a steady body.
        q = (std::sin(s_pulsePhase) + 1) * 0.5f * 0.05f + 1;
        // Alpha is 255 at this point, so clearing this bit leaves 223 and the hovered body
        // slightly see-through.
        body &= ~0x20u;
        textColour = 0xffffffffu;
        // mouseIsDown answers no while mouse-look owns the mouse.
        if (mouseIsDown(kMouseButtonLeft)) {
            result = kStdButtonHeld;
            // Positions and sizes are both multiplied by p, so a held button shrinks towards its
            // centre.
            p = 0.95f;
        }
    }
    if (disabled) {
        drop = 0x00000088u;
        textColour = 0xffffff44u;
        body = (body & ~0xffu) | 0x88u;
    } else if (flags & kStdButtonDimmed) {
        body = (body & ~0xffu) | 0x88u;
    }

    const int midHeight = heightOf(mid[kMeat]);
    // Fits the middle image to the height: 20 high at ys 1.5 with a 40-high image and p 1 gives
    // 0.75.
    const float s = midHeight > 0 ? p * ys * height / float(midHeight) : 0;
    const float caps = float(widthOf(left[kMeat]) + widthOf(right[kMeat]));
    width = std::max(width, s * caps);
    const float leftX = (x - 0.5f * width * p) * xs;
    const float top = ys * (y - 0.5f * height * p), dropTop = ys * (y - 0.5f * height * p * q);
    const LayerColours c = {drop, body, 0xffffffffu};
    drawPiece(left, leftX, top, dropTop, z, s, s, s * q, c, true, -1);
    drawPiece(right, (x + 0.5f * width * p) * xs - float(widthOf(right[kMeat])) * s, top, dropTop, z, s, s, s * q, c,
              true, -1);
    // The middle starts where the left end stops and covers what the two ends leave: with xs and p
    // 1, width 200, s 0.5 and caps 64 it is 168 long.
    drawPiece(mid, leftX + float(widthOf(left[kMeat])) * s, top, dropTop, z, s, s, s * q, c, true,
              xs * p * width - s * caps);

    if (text) {
        // A label that is a message key shows its sentence; callers that translated it already
        // hand over the sentence itself.
        text = localizedCaption(text);
        float scale = textScale;
        const float wide = uiTextWidth(kUiFontDefault, textScale, text);
        // A label too wide is shrunk to leave 5 spare: 240 wide on a 125-wide button is drawn at
        // half its scale.
        if (wide > width - 5 && wide > 0) scale = textScale * (width - 5) / wide;
        uiTextPrint(kUiFontDefault, x, y, z + 3, scale * p, scale * p, kUiPrintCentre, textColour, textColour, text);
    }
    // Tested last, so a click overrides hover and held. A disabled button skips the hover test but
    // still reports a click, under its own result.
    if (mouseClickHit(&box, kMouseButtonLeft)) return disabled ? kStdButtonClickedDisabled : kStdButtonClicked;
    return result;
}

int drawStdButtonTopLeft(float z, uint32_t colour, float textScale, float left, float top, float width, float height,
                         const char* text, int flags) {
    return drawStdButton(left + width * 0.5f, top + height * 0.5f, z, width, height, colour, text, textScale, flags);
}

void drawStdButtonRest(uint32_t colour, float left, float top, float z, float minWidth, float height) {
    const ButtonArt a = loadArt();
    AtlasTex* const* l = a.art[kLeft];
    AtlasTex* const* m = a.art[kMid];
    AtlasTex* const* r = a.art[kRight];
    const int midHeight = heightOf(m[kMeat]);
    const float s = midHeight > 0 ? height / float(midHeight) : 0;
    const float caps = float(widthOf(l[kMeat]) + widthOf(r[kMeat]));
    // At least as wide as both ends, so the stretch given to the middle below cannot go negative,
    // which drawPiece would read as no stretch at all.
    const float W = std::max(s * caps, minWidth);
    const uint32_t alpha = colour & 0xffu;
    // The drop shadow is black and the highlight white, both with the caller's alpha, so the whole
    // body fades as one.
    const LayerColours c = {alpha, colour, 0xffffff00u | alpha};
    drawPiece(l, left, top, top, z, s, s, s, c, false, -1);
    drawPiece(r, left + W - s * float(widthOf(r[kMeat])), top, top, z, s, s, s, c, false, -1);
    drawPiece(m, left + s * float(widthOf(l[kMeat])), top, top, z, s, s, s, c, false, W - s * caps);
}

// The phase outlives any one button, so a repeatable hover picture needs it back at zero.
void stdButtonResetForTests() { s_pulsePhase = 0; }
