// The colour picker and the chat tab colour window.
#include "widgets/uicolorpicker.h"
#include "core/standin.h"

#include "app/mainloop.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "core/language/msgformat.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uimouse.h"
#include "widgets/uiownerhooks.h"
#include "widgets/uistdbutton.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Draws a colour picker from plain sprites and runs the window that edits a chat tab's two
// colours. A picker holds its colour as hue, saturation and lightness, plus the cells that mark
// it; setting a colour fills these, and drawing handles the mouse and then works out the packed
// colour. The window loads two pickers when opened, draws them each frame and hands their colours
// to the tab only when its button is clicked. All pickers share this phase, so each one drawn in a
// frame moves it on.
float s_huePhase = 0;  // the hover outline's cycling colour

// Step k of the strip stands for lightness k / 28, so step 7 is 0.25.
constexpr float kSteps = 28;

// Gives one channel, between m1 and m2, for a hue counted in turns. Callers shift the hue by a
// third either way, so it is wrapped once first. Red, hue 0, reads its red channel at 1/3, which
// gives m2, and its green at 0, which gives m1.
float hueToRgb(float m1, float m2, float h) {
    if (h < 0) h += 1;
    if (h > 1) h -= 1;
    if (6 * h < 1) return m1 + (m2 - m1) * 6 * h;
    if (2 * h < 1) return m2;
    if (3 * h < 2) return m1 + (m2 - m1) * (2.0f / 3 - h) * 6;
    return m1;
}

// Truncates rather than rounds: 0.5 becomes 127.
uint32_t channel(float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255) & 0xFFu; }

int nearest(float v, int lo, int hi) { return std::clamp(int(std::lround(v)), lo, hi); }

void fill(float x, float y, float z, float w, float h, uint32_t rgba) {
    AtlasTex* white = uiArtWhite();
    displaySpriteClipped(white, x, y, z, artStretchX(w, white), artStretchY(h, white), rgba);
}

// A one-unit line around the box, just outside it.
void outline(float x, float y, float w, float h, float z, uint32_t rgba) {
    // The top and bottom lines are two units longer to take in the corners; the side lines leave
    // them out, so no corner is drawn twice.
    fill(x - 1, y - 1, z, w + 2, 1, rgba);
    fill(x - 1, y + h, z, w + 2, 1, rgba);
    fill(x - 1, y, z, 1, h, rgba);
    fill(x + w, y, z, 1, h, rgba);
}

bool over(float x, float y, float w, float h) {
    CBox box{};
    BuildCBox(&box, x, y, w, h);
    return mouseCollision(&box);
}

bool clicked(float x, float y, float w, float h) {
    CBox box{};
    BuildCBox(&box, x, y, w, h);
    return mouseClickHit(&box, kMouseButtonLeft);
}

bool released(float x, float y, float w, float h) {
    CBox box{};
    BuildCBox(&box, x, y, w, h);
    return mouseUpHit(&box, kMouseButtonLeft);
}

// The tab is kept by name and found again every frame: the channel may be left, and its record
// freed, while the window is open.
struct TabColours {
    std::string name;
    ColorPicker pickers[2];
};
// An empty name means no tab is being edited.
TabColours s_tab;

}  // namespace

void rgbToHsl(uint8_t r8, uint8_t g8, uint8_t b8, float* hue, float* saturation, float* lightness) {
    const float r = float(r8) / 255, g = float(g8) / 255, b = float(b8) / 255;
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const float l = (mx + mn) / 2;
    float h = 0, s = 0;
    // Greys skip this block and keep hue and saturation 0, which also avoids dividing by zero for
    // black and white.
    if (mx != mn) {
        const float d = mx - mn;
        s = l < 0.5f ? d / (mx + mn) : d / (2 - mx - mn);
        if (r == mx) h = (g - b) / d;
        else if (g == mx) h = 2 + (b - r) / d;
        else h = 4 + (r - g) / d;
        h /= 6;
        // Reds leaning to blue come out negative: 255, 0, 128 gives about -0.084, which wraps to
        // 0.916.
        if (h < 0) h += 1;
        if (h >= 1) h -= 1;
    }
    if (hue) *hue = h;
    if (saturation) *saturation = s;
    if (lightness) *lightness = l;
}

uint32_t hslToRgba(float hue, float saturation, float lightness) {
    // Without saturation the hue has no effect, so all three channels take the lightness.
    if (saturation == 0) {
        const uint32_t v = channel(lightness);
        return v << 24 | v << 16 | v << 8 | 0xFFu;
    }
    // m2 is the highest channel value and m1 the lowest, with the lightness halfway between.
    // Lightness 0.5 at full saturation gives 1 and 0.
    const float m2 = lightness < 0.5f ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
    const float m1 = 2 * lightness - m2;
    const uint32_t r = channel(hueToRgb(m1, m2, hue + 1.0f / 3));
    const uint32_t g = channel(hueToRgb(m1, m2, hue));
    const uint32_t b = channel(hueToRgb(m1, m2, hue - 1.0f / 3));
    return r << 24 | g << 16 | b << 8 | 0xFFu;
}

void colorPickerSetColorRGB(uint8_t r, uint8_t g, uint8_t b, ColorPicker* picker) {
    if (!picker) return;
    rgbToHsl(r, g, b, &picker->hue, &picker->saturation, &picker->lightness);
    // The exact values are kept beside the indices, which only mark the nearest cell. A faint
    // saturation of 0.05 rounds to 0 but is marked in row 1, the lowest the grid has.
    if (picker->saturation > 0) {
        picker->hueIndex = nearest(picker->hue * kColorPickerHues, 0, kColorPickerHues);
        picker->saturationIndex = nearest(picker->saturation * kColorPickerSaturations, 1, kColorPickerSaturations);
    } else {
        // -1 matches no cell, so a grey leaves the grid unmarked.
        picker->hueIndex = picker->saturationIndex = -1;
    }
    // Black is marked at step 1, the strip's first, though its lightness stays 0.
    picker->lightnessIndex = nearest(picker->lightness * kSteps, 1, kColorPickerSteps);
}

void colorPickerSetColor(uint32_t rgba, ColorPicker* picker) {
    colorPickerSetColorRGB(uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), picker);
}

int colorPickerDraw(ColorPicker* p, float x, float y, float z, float width, float height, int readOnly) {
    if (!p) return 0;
    s_huePhase += TIMESTEP * 0.01f;
    // Keeps only the fraction, so the hue stays within one turn however long the program runs.
    s_huePhase -= std::floor(s_huePhase);
    const uint32_t cycling = hslToRgba(s_huePhase, 1, 0.8f);
    // Falls from 1 to 0 over 10 units of TIMESTEP after a lightness step is picked.
    p->grow = std::max(0.0f, p->grow - TIMESTEP * 0.1f);
    int changed = 0;

    drawFrame(4, 3, x, y, z, width, height, 1, 0xFFFFFF44u, 0xFFFFFF44u, kFrameModeNormal);
    const float a = x + 6, b = y + 6, d = width - 12, e = height - 12;
    // Cell width and row height. An inner height of 48 gives rows of 5.8.
    const float m = d / kColorPickerHues, l = e * 0.1f + 1;

    // Hue grid, saturation 5 at the top.
    for (int i = 0; i < kColorPickerHues; ++i) {
        for (int r = 0; r < kColorPickerSaturations; ++r) {
            const int s = kColorPickerSaturations - r;
            const float cx = a + float(i) * m, cy = b + float(r) * l;
            fill(cx, cy, z + 3, m, l, hslToRgba(float(i) / kColorPickerHues, float(s) * 0.2f, 0.5f));
            if (!readOnly && clicked(cx, cy, m, l)) {
                p->hue = float(i) / kColorPickerHues;
                p->hueIndex = i;
                p->saturationIndex = s;
                p->saturation = float(s) * 0.2f;
                // At lightness 0 or 1 every hue looks black or white, so the value is pulled into
                // the strip's range to let the picked hue show.
                p->lightness = std::clamp(p->lightness, 1 / kSteps, kColorPickerSteps / kSteps);
                changed = 1;
            }
            if ((!readOnly && over(cx, cy, m, l)) || (i == p->hueIndex && s == p->saturationIndex))
                outline(cx, cy, m, l, z + 4, 0x000000FFu);
        }
    }

    // Greys: black, middle grey, white.
    const float band = b + e - 2 * l;
    for (int j = 0; j < 3; ++j) {
        const float gx = a + float(j) * m;
        fill(gx, band, z + 3, m, 2 * l, hslToRgba(0, 0, float(j) * 0.5f));
        if (!readOnly && clicked(gx, band, m, 2 * l)) {
            p->hueIndex = p->saturationIndex = -1;
            p->hue = p->saturation = 0;
            p->lightness = float(j) * 0.5f;
            // Middle grey gives step 14. Black gives 0, which no step has, so nothing on the strip
            // is marked as chosen.
            p->lightnessIndex = std::min(kColorPickerSteps, int(p->lightness * kSteps));
            changed = 1;
        }
        if (!readOnly && over(gx, band, m, 2 * l)) outline(gx, band, m, 2 * l, z + 4, 0x000000FFu);
    }

    // Lightness strip: the chosen step grows in as the one before shrinks back.
    const float A = (d - 4 * m) / 30, g = p->grow;
    const int chosen = p->lightnessIndex, previous = p->previousLightness;
    const float middle = band + l;
    float cx = a + 4 * m;
    int picked = 0;
    for (int k = 1; k <= kColorPickerSteps; ++k) {
        float w = A, h = 2 * l;
        // Tested before the previous step, so picking the chosen step again, which makes both the
        // same, simply lets it grow anew.
        if (k == chosen) w = (1 + 2 * (1 - g)) * A, h = (2 + (1 - g)) * l;
        else if (k == previous) w = (1 + 2 * g) * A, h = (2 + g) * l;
        const float top = middle - h / 2;
        fill(cx, top, z + 3, w, h, hslToRgba(p->hue, p->saturation, float(k) / kSteps));
        const bool hovered = !readOnly && over(cx, top, w, h);
        if (hovered || k == chosen) outline(cx, top, w, h, z + 4, cycling);
        // Takes a button release, unlike the cells above, which take a click. Only the first step
        // hit counts.
        if (!readOnly && !picked && released(cx, top, w, h)) picked = k;
        cx += w;
    }
    // Applied after the loop, so the whole strip is drawn from one state and the new step shows
    // from the next draw. The old index must be saved before it is overwritten.
    if (picked) {
        p->previousLightness = p->lightnessIndex;
        p->lightnessIndex = picked;
        p->lightness = float(picked) / kSteps;
        p->grow = 1;
        changed = 1;
    }

    // Worked out on each draw, read-only ones too. Setting a picker's colour does not touch this
    // field, so it is current only after a draw.
    p->colour = hslToRgba(p->hue, p->saturation, p->lightness);
    return changed;
}

// ---- The chat tab colour window

void chatTabColourOpen(const char* tabName) {
    const WidgetOwnerHooks& hooks = widgetOwnerHooks();
    void* tab = VTR_HOOK_INSTALLED(hooks, chatTabFind) && tabName ? hooks.chatTabFind(tabName) : nullptr;
    // With no hook, no name or no such tab, the window stays as it was and the pickers keep their
    // colours.
    if (!tab) return;
    s_tab.name = tabName;
    // White stands in when the hook leaves a colour unset.
    uint32_t first = 0xFFFFFFFFu, second = 0xFFFFFFFFu;
    VTR_CALL_HOOK(hooks, chatTabColours, tab, &first, &second);
    colorPickerSetColor(first, &s_tab.pickers[0]);
    colorPickerSetColor(second, &s_tab.pickers[1]);
    windowSetMode(kChatTabColourWindow, kWdwGrowing);
}

int chatTabColourWindow() {
    float x = 0, y = 0, z = 0, wd = 0, ht = 0, sc = 1;
    uint32_t colour = 0, back = 0;
    if (!windowState(kChatTabColourWindow)) return 0;
    if (!windowGetDims(kChatTabColourWindow, &x, &y, &z, &wd, &ht, &sc, &colour, &back)) return 0;
    drawFrame(10, 3, x, y, z, wd, ht, sc, colour, back, kFrameModeNormal);
    const WidgetOwnerHooks& hooks = widgetOwnerHooks();
    void* tab = !s_tab.name.empty() && VTR_HOOK_INSTALLED(hooks, chatTabFind) ? hooks.chatTabFind(s_tab.name.c_str()) : nullptr;
    if (!tab) {
        // Clearing the name stops further lookups while the window shrinks, so a new tab of the
        // same name is not picked up by mistake.
        s_tab.name.clear();
        windowSetMode(kChatTabColourWindow, kWdwShrinking);
        if (screenInGamePixels()) windowSendState(kChatTabColourWindow);
        return 0;
    }
    const uint32_t white = 0xFFFFFFFFu;
    const float cx = x + wd / 2;
    // Runs down the window as each row is placed. At scale 1 the offsets from the top are 18 and
    // 33 for the headings, 53 and 133 for the pickers, 213 for the sample and 228 for the button.
    float at = y + 18 * sc;
    uiTextPrint(kUiFontDefault, cx, at, z + 1, sc, sc, kUiPrintCentreX, white, white,
                localizedPrintf("PickChannelColors"));
    at += 15 * sc;
    const char* name = VTR_CALL_HOOK(hooks, chatTabName, tab);
    uiTextPrint(kUiFontDefault, cx, at, z + 1, sc, sc, kUiPrintCentreX, white, white, name ? name : "");
    const char* labels[2] = {"Color1String", "Color2String"};
    // The second gap leaves room for the first picker, which is 60 high.
    const float gaps[2] = {20, 80};
    for (int i = 0; i < 2; ++i) {
        at += gaps[i] * sc;
        uiTextPrint(kUiFontDefault, x + 10 * sc, at, z + 1, sc, sc, 0, white, white, localizedPrintf(labels[i]));
        colorPickerDraw(&s_tab.pickers[i], x + 10 * sc, at, z + 1, wd - 20 * sc, 60 * sc, 0);
    }
    at += 80 * sc;
    // Must follow the pickers, whose draws have just worked out these colours, so the sample shows
    // this frame's choice.
    uiTextPrint(kUiFontDefault, cx, at, z + 1, sc, sc, kUiPrintCentreX, s_tab.pickers[0].colour,
                s_tab.pickers[1].colour, localizedPrintf("ExampleTextColor"));
    at += 15 * sc;
    const float bw = std::min(wd, 200 * sc);
    // The tab gets its colours before the settings are sent. The window stays open, so more
    // changes can be made and applied.
    if (drawStdButton(cx, at, z + 1, bw, 20 * sc, colour, "AppyColors", sc, 0) == kStdButtonClicked) {
        if (VTR_HOOK_INSTALLED(hooks, chatTabSetColours))
            hooks.chatTabSetColours(tab, s_tab.pickers[0].colour, s_tab.pickers[1].colour);
        VTR_CALL_HOOK(hooks, chatSettingsSend);
    }
    return 0;
}

// The pointer is to the window's own picker, whose contents change when another tab is opened.
ColorPicker* chatTabColourPicker(int which) { return which == 0 || which == 1 ? &s_tab.pickers[which] : nullptr; }

void colorPickerResetForTests() {
    s_huePhase = 0;
    s_tab = TabColours{};
}
