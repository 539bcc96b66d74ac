// Read-only bars: the framed health slider with value text and label, the glowing slider bar,
// the glow-and-slide change animation, two stacked resource bars, the faded bar and the
// grooved progress bar.
#pragma once

#include <cstdint>

struct HealthSliderState {
    int showValue;
    int showLabel;
    int immediate;          // non-zero: the value at once; zero: animated
    uint32_t topColour, bottomColour;
    float displayed;        // fill fraction shown, 0..1
    const char* label;
    int flags;              // kHealthSliderInitialised
};
inline constexpr int kHealthSliderInitialised = 1;
// Below this fraction per frame-time unit the displayed fill runs toward its value.
inline constexpr float kHealthSliderRate = 0.01f;

enum BarChangePhase { kBarIdle, kBarGlowIn, kBarSliding, kBarSlidingNoGlow, kBarGlowOut };
struct BarChangeState {
    int phase;
    float displayed;
    float glow;  // 0..1
};

struct BaseResourceBarsState {
    BarChangeState first, second;
    float angle;  // radians
};

void drawHealthFrame(float x, float y, float z, float scale, float width, uint32_t frameColour, uint32_t innerColour);
void drawHealthSlider(float x, float y, float z, float width, float scale, uint32_t frameColour, uint32_t innerColour,
                      uint32_t highlightColour, uint32_t sliderColour, float value, float maximum,
                      HealthSliderState* state);
void drawHealthSliderWhite(uint32_t sliderColour, uint32_t innerColour, float x, float y, float z, float width,
                           float scale, uint32_t frameColour, float value, float maximum, HealthSliderState* state);
void drawHealthSliderBar(uint32_t colour, float x, float y, float z, float width, float scale, float fraction,
                         float glowSize, bool rightToLeft);
// One frame of the animation toward target; a duration of 0 or less jumps.
void barChangeUpdate(BarChangeState* state, float target, float duration);
// The smallest of 125, 250, 500, ... holding both values.
float baseResourceMaximum(float a, float b);
void drawBaseResourceBars(BaseResourceBarsState* state, float first, float second, float x, float y, float z,
                          float scale, float width, uint32_t borderColour);
void drawFadeBar(float x, float y, float z, float width, float height);
void drawProgressBar(float x, float y, float z, float scale, float fraction);

// Forgets the art handles kept from the first call.
void barsResetArtForTests();
