// The colour picker: a grid of 32 hues by 5 saturations, three greys and a strip of 27
// lightness steps, worked in hue, saturation and lightness and delivered as RGBA; and the chat
// tab colour window (window 97) built from two of them.
#pragma once

#include <cstdint>

inline constexpr int kColorPickerHues = 32;
inline constexpr int kColorPickerSaturations = 5;
inline constexpr int kColorPickerSteps = 27;  // lightness k / 28 for k = 1 .. 27
inline constexpr int kChatTabColourWindow = 97;

struct ColorPicker {
    uint32_t colour = 0x000000FFu;
    float hue = 0, saturation = 0, lightness = 0;
    int hueIndex = -1;
    int saturationIndex = -1;
    int lightnessIndex = 1;
    int previousLightness = 1;
    float grow = 0;
};

void rgbToHsl(uint8_t r, uint8_t g, uint8_t b, float* hue, float* saturation, float* lightness);
uint32_t hslToRgba(float hue, float saturation, float lightness);
// The colour is taken on the next draw.
void colorPickerSetColor(uint32_t rgba, ColorPicker* picker);
void colorPickerSetColorRGB(uint8_t r, uint8_t g, uint8_t b, ColorPicker* picker);
// 1 when the player changed the colour during this call.
int colorPickerDraw(ColorPicker* picker, float x, float y, float z, float width, float height, int readOnly);

// Nothing when no chat tab has this name.
void chatTabColourOpen(const char* tabName);
int chatTabColourWindow();
ColorPicker* chatTabColourPicker(int which);  // 0 or 1
void colorPickerResetForTests();
