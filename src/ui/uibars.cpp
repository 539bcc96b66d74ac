// Bars and sliders.
#include "ui/uibars.h"

#include "app/mainloop.h"
#include "graphics/atlas.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Missing art measures 0, so the layout sums below need no null checks.
float w(const AtlasTex* t) { return artWidth(t); }
float h(const AtlasTex* t) { return artHeight(t); }
float stretch(float length, const AtlasTex* t) { return artStretchX(length, t); }

// The slider bar's art, kept from its first call.
struct SliderBarArt {
    AtlasTex* slider = nullptr;
    AtlasTex* highlight = nullptr;
    AtlasTex* glow = nullptr;
};
// Filled by drawHealthSliderBar and emptied by barsResetArtForTests.
SliderBarArt s_barArt;

// Null art or a zero scale files nothing, so callers pass both without testing.
void put(AtlasTex* t, float x, float y, float z, float xs, float ys, uint32_t rgba) {
    displaySpriteClipped(t, x, y, z, xs, ys, rgba);
}

}  // namespace

void drawHealthFrame(float x, float y, float z, float s, float width, uint32_t frameColour, uint32_t innerColour) {
    AtlasTex* left = uiArt("healthbar_framemain_L.tga");
    AtlasTex* right = uiArt("healthbar_framemain_R.tga");
    AtlasTex* edge = uiArt("healthbar_framemain_horiz.tga");
    // Never narrower than the two end pieces: with ends of 10 each at scale 1, a width of 15
    // becomes 20. The run between them is then 0 and the edges are not drawn.
    const float W = std::max(width, s * (w(left) + w(right)));
    const float run = W - s * (w(left) + w(right));
    put(left, x, y, z, s, s, frameColour);
    put(right, x + W - s * w(right), y, z, s, s, frameColour);
    put(edge, x + s * w(left), y + 2 * s, z, stretch(run, edge), s, frameColour);
    // The lower edge is placed from the height of the left end, mirroring the 2-unit inset of the
    // upper one.
    put(edge, x + s * w(left), y - 2 * s + s * (h(left) - h(edge)), z, stretch(run, edge), s, frameColour);
    // The inner rectangle goes two layers below the frame pieces.
    drawWhiteRect(x + s * (w(edge) + 2), y + s * (h(edge) + 2), z - 2, W - 4 * s * w(edge), s * (h(left) - 4 * h(edge)),
                  innerColour, false);
}

void drawHealthSlider(float x, float y, float z, float width, float s, uint32_t frameColour, uint32_t innerColour,
                      uint32_t highlightColour, uint32_t sliderColour, float value, float maximum,
                      HealthSliderState* state) {
    if (!state) return;
    AtlasTex* slider = uiArt("healthbar_slider.tga");
    AtlasTex* highlight = uiArt("healthbar_sliderhighlight.tga");
    AtlasTex* cap = uiArt("healthbar_slider_cap.tga");
    uiArt("healthbar_glow.tga");
    // Too narrow for two caps: nothing is drawn and the displayed value does not move either.
    if (width <= 2 * w(cap) * s) return;
    // The frame sits at z + 2 and its inner rectangle at z, the same layer as the slider, so the
    // frame has to be filed first for the fill to cover it.
    drawHealthFrame(x, y, z + 2, s, width, frameColour, innerColour);

    // A maximum of 0 has nothing to fill.
    const float target = maximum != 0 ? value / maximum : 0.0f;
    if (state->immediate) {
        state->displayed = target;
    } else {
        const float step = kHealthSliderRate * TIMESTEP;
        // min and max stop the step at the target: from 0.95 toward 1 with a step of 0.1 it lands
        // on 1 instead of passing it.
        if (state->displayed < target) state->displayed = std::min(target, state->displayed + step);
        else if (state->displayed > target) state->displayed = std::max(target, state->displayed - step);
    }
    // Comes after the step above, so the first drawn frame shows exactly 1 whatever that step did.
    if (!(state->flags & kHealthSliderInitialised)) {
        // A new slider starts full and runs down to its value (unless it shows values at once).
        if (!state->immediate) state->displayed = 1;
        state->flags |= kHealthSliderInitialised;
    }

    const float d = state->displayed;
    // The length leaves 4 units at each side and room for the cap. With width 200, scale 1 and a
    // cap of 6, a value of 1 gives 186, and the cap then ends at 4 + 186 + 6 = 196.
    const float L = (width - s * (w(cap) + 8)) * d;
    if (L >= 0) {
        put(slider, x + 4 * s, y + 4 * s, z, stretch(L, slider), s, sliderColour);
        put(highlight, x + 4 * s, y + 4 * s, z + 1, stretch((width - 8 * s) * d, highlight), s, highlightColour);
        put(cap, x + 4 * s + L, y + 4 * s, z, s, s, sliderColour);
    } else if (d > 0) {
        const float k = stretch((width - 8 * s) * d, cap);
        put(cap, x + 4 * s, y + 4 * s, z, k, k, sliderColour);
    }

    if (state->showValue) {
        // The bar's value against its maximum, as whole numbers.
        char text[64];
        // Converting a float outside the range of int is undefined, so both numbers are limited to
        // 2e9 first, which still fits.
        std::snprintf(text, sizeof text, "%i/%i", int(std::clamp(value, -2e9f, 2e9f)),
                      int(std::clamp(maximum, -2e9f, 2e9f)));
        const float ts = 0.9f * s;
        const float tw = uiTextWidth(kUiFontDemi9, ts, text);
        // Starting at the right edge less the measured width keeps the text's end 6 units inside
        // the bar, however many digits it has.
        uiTextPrint(kUiFontDemi9, x + width - 6 * s - tw, y + uiTextHeight(kUiFontDemi9, ts) + 2 * s, z + 2, ts, ts, 0,
                    state->topColour, state->bottomColour, text);
    }
    if (state->showLabel && state->label) {
        uiTextPrint(kUiFontDemi9, x + width / 2, y + s * (h(slider) + 3), z + 2, 0.9f * s, 0.9f * s,
                    kUiPrintCentreX, state->topColour, state->bottomColour, state->label);
    }
}

void drawHealthSliderWhite(uint32_t sliderColour, uint32_t innerColour, float x, float y, float z, float width,
                           float scale, uint32_t frameColour, float value, float maximum, HealthSliderState* state) {
    drawHealthSlider(x, y, z, width, scale, frameColour, innerColour, 0xffffffffu, sliderColour, value, maximum,
                     state);
}

void drawHealthSliderBar(uint32_t colour, float x, float y, float z, float width, float s, float fraction,
                         float glowSize, bool /*rightToLeft*/) {
    // Looked up while slider is null, then kept, so a later change of the art lookup is not
    // noticed until barsResetArtForTests.
    if (!s_barArt.slider) {
        s_barArt.slider = uiArt("healthbar_slider.tga");
        s_barArt.highlight = uiArt("healthbar_sliderhighlight.tga");
        s_barArt.glow = uiArt("healthbar_glow.tga");
    }
    AtlasTex* slider = s_barArt.slider;
    AtlasTex* highlight = s_barArt.highlight;
    AtlasTex* glow = s_barArt.glow;
    const float L = (width - 8 * s) * fraction;
    // A black copy one unit to the right and one layer down serves as the shadow.
    put(slider, x + 5 * s, y + 4 * s, z - 1, stretch(L, slider), s, 0x000000ffu);
    put(slider, x + 4 * s, y + 4 * s, z, stretch(L, slider), s, colour);
    put(highlight, x + 4 * s, y + 4 * s, z + 1, stretch(L, highlight), s, 0xffffffffu);
    const float end = x + 4 * s + L;
    // Both glows share one layer, so filing order puts the smaller white one over the coloured
    // one. A glowSize of 0 makes their scale 0 and neither is drawn.
    const struct {
        float g;
        uint32_t rgba;
    } glows[2] = {{glowSize, colour}, {0.8f * glowSize, 0xffffffffu}};
    for (const auto& g : glows)
        put(glow, end - w(glow) * s * g.g / 2, y + s * (6 + 0.5f * g.g * (w(slider) - w(glow))), z, s * g.g, s * g.g,
            g.rgba);
}

// Advances one bar by one frame. A change of target first raises the glow, then slides the value,
// then lowers the glow and returns to idle.
void barChangeUpdate(BarChangeState* st, float target, float duration) {
    if (!st) return;
    const float dt = TIMESTEP;
    const float d = target > st->displayed ? 1.0f : -1.0f;
    switch (st->phase) {
    case kBarIdle:
        // The exact comparison works because a finished slide assigns the target itself. The value
        // stays put until the glow is full.
        if (st->displayed != target) st->phase = kBarGlowIn;
        break;
    case kBarGlowIn:
        // From 0 the glow needs a little over 5 units of TIMESTEP to pass 1, where it is capped.
        st->glow += 0.2f * dt;
        if (st->glow > 1) {
            st->glow = 1;
            st->phase = kBarSliding;
        }
        break;
    case kBarSliding: {
        // No duration: the slide is a jump.
        const float next = duration > 0 ? st->displayed + dt * d / duration : target;
        // Reaching or passing the target ends the slide, as does falling below 0. With a duration
        // of 60, moving by 0.5 takes about 30 units of TIMESTEP.
        if (duration <= 0 || (d > 0 ? next >= target : next <= target) || next < 0) {
            st->displayed = target;
            st->phase = kBarGlowOut;
        } else {
            st->displayed = next;
        }
        break;
    }
    // The same slide without glow, ending directly in idle. Nothing in this function enters this
    // phase.
    case kBarSlidingNoGlow: {
        const float next = duration > 0 ? st->displayed + dt * d / duration : target;
        if (duration <= 0 || (d > 0 ? next >= target : next <= target)) {
            st->displayed = target;
            st->phase = kBarIdle;
        } else {
            st->displayed = next;
        }
        break;
    }
    case kBarGlowOut:
        // The value follows the target while the glow fades, so a change made now shows at once
        // without a new slide.
        st->displayed = target;
        st->glow -= 0.2f * dt;
        if (st->glow < 0) {
            st->glow = 0;
            st->phase = kBarIdle;
        }
        break;
    default:
        st->displayed = target;
        break;
    }
}

// Doubles 125 until it covers both amounts: 300 and 90 give 500, while exactly 125 stays 125. The
// limit of 120 doublings keeps the result within float range.
float baseResourceMaximum(float a, float b) {
    float m = 125;
    // Bounded: a huge or non-finite value stops at the largest power reached.
    for (int i = 0; i < 120 && (m < a || m < b); ++i) m *= 2;
    return m;
}

void drawBaseResourceBars(BaseResourceBarsState* st, float a, float b, float x, float y, float z, float s,
                          float width, uint32_t borderColour) {
    if (!st) return;
    const float m = baseResourceMaximum(a, b);
    // Black at alpha 102 of 255 while a is not below b.
    uint32_t back = 102;
    if (a < b) {
        // Red whose alpha swings between 25 and 75; the sum stays positive, so only the alpha byte
        // is affected.
        back = 0xff000000u + uint32_t(int(std::sin(st->angle) * 25 + 50));
        st->angle += 0.2f * TIMESTEP;
    }
    // Both bars are divided by the same maximum, so their lengths compare: a 300 and b 90 over 500
    // give 0.6 and 0.18. When the maximum doubles, both targets halve and the bars slide to them.
    barChangeUpdate(&st->first, b / m, 60);
    drawHealthSliderBar(0xff0000ffu, x - width / 2 - s, y - s, z, width, s, st->first.displayed, st->first.glow, false);
    barChangeUpdate(&st->second, a / m, 60);
    drawHealthSliderBar(0x00ff00ffu, x - width / 2 - s, y + 8 * s, z, width, s, st->second.displayed,
                        st->second.glow, false);
    // The frame is drawn twice: the background alone one layer behind the bars, then the border
    // alone at z.
    drawFrame(4, 2, x - width / 2, y + 1, z - 1, width, 20 * s, s, 0, back, kFrameModeNormal);
    drawFrame(4, 2, x - width / 2, y + 1, z, width, 20 * s, s, borderColour, 0, kFrameModeNormal);
}

void drawFadeBar(float x, float y, float z, float width, float height) {
    AtlasTex* left = uiArt("Contact_fadebar_L.tga");
    AtlasTex* right = uiArt("Contact_fadebar_R.tga");
    AtlasTex* mid = uiArt("Contact_fadebar_MID.tga");
    // The height of the left piece is the divisor for the scale.
    if (h(left) <= 0) return;
    const float k = height / h(left);
    const uint32_t c = 0xffffff22u;
    put(left, x, y, z, k, k, c);
    // In a bar narrower than its two ends the right piece starts where the left one stops, and the
    // middle is left out.
    put(right, x + std::max(k * w(left), width - k * w(right)), y, z, k, k, c);
    const float run = width - k * (w(left) + w(right));
    if (run > 0) put(mid, x + k * w(left), y, z, stretch(run, mid), k, c);
}

void drawProgressBar(float x, float y, float z, float s, float fraction) {
    AtlasTex* end = uiArt("Progressbar_groove_end.tga");
    AtlasTex* mid = uiArt("Progressbar_groove_mid.tga");
    AtlasTex* leftShadow = uiArt("Progressbar_groove_bar_L_shadow.tga");
    AtlasTex* leftHighlight = uiArt("Progressbar_groove_L_highlight.tga");
    AtlasTex* midHighlight = uiArt("Progressbar_groove_mid_highlight.tga");
    AtlasTex* midShadow = uiArt("Progressbar_groove_mid_shadow.tga");
    AtlasTex* rightHighlight = uiArt("Progressbar_groove_R_highlight.tga");
    AtlasTex* rightShadow = uiArt("Progressbar_groove_R_shadow.tga");
    AtlasTex* fill = uiArt("ProgressBar_fill.tga");
    // x is the centre and the groove is 479 units wide: at scale 2 and x 512 it runs from 33 to
    // 991.
    const float G = 479 * s, left = x - G / 2, right = x + G / 2;
    const float run = G - 2 * s * w(end), midX = left + s * w(end);
    const uint32_t groove = 0x0f1817ffu, faint = 0xffffff44u, white = 0xffffffffu;
    put(end, left, y, z, s, s, groove);
    put(mid, midX, y, z, stretch(run, mid), s, groove);
    // The right end is the left end's image mirrored.
    displaySpriteFlippedClipped(end, right - s * w(end), y, z, s, s, groove, kFlipX);
    // Highlights are set against the bottom of the groove, using the end piece's height, and
    // shadows against its top.
    put(leftHighlight, left, y + s * (h(end) - h(leftHighlight)), z, s, s, faint);
    put(leftShadow, left, y, z, s, s, white);
    put(midShadow, midX, y, z, stretch(run, midShadow), s, white);
    put(midHighlight, midX, y + s * (h(end) - h(midHighlight)), z, stretch(run, midHighlight), s, faint);
    put(rightHighlight, right - s * w(rightHighlight), y + s * (h(end) - h(rightHighlight)), z, s, s, faint);
    put(rightShadow, right - s * w(rightShadow), y, z, s, s, white);
    // The fill is revealed, not stretched.
    UIBox reveal = {left, 0, G * fraction, 10000};
    // put takes the current clip entry, so the reveal box must be pushed before the fill is drawn.
    // Half progress at scale 1 shows the first 239.5 units; the height of 10000 leaves the
    // vertical extent free.
    clipperPushRestrict(&reveal);
    put(fill, left + 6 * s, y + 2 * s, z, s, s, white);
    // The queued fill already holds its own copy of the clip box, so popping now leaves it cut as
    // intended.
    clipperPop();
}

// Makes the next drawHealthSliderBar look its art up again, for instance after uiArtSetLookup.
void barsResetArtForTests() { s_barArt = SliderBarArt{}; }
