// The value slider (-1 .. 1) with optional greyed limits and ticks, the front-end track, and the
// zone map's vertical zoom slider. No per-slider record: the caller keeps the value and names the
// slider by an id unique on screen; one slider is dragged at a time.
#pragma once

#include <cstdint>

inline constexpr int kSliderDisabled = 1 << 0;
inline constexpr int kSliderTwoColour = 1 << 3;

// x is the track's centre, y its middle line; -1 <= min <= max <= 1 bound what can be reached.
// The new value, within -1 .. 1.
float doSlider(float x, float y, float z, float width, float xScale, float yScale, float value, float min, float max,
               intptr_t id, uint32_t colour, int flags, int count, const float* values);
float doSliderEx(int flags, float x, float y, float z, float width, float xScale, float yScale, float value,
                 intptr_t id, uint32_t colour, int count, const float* values);
float doSliderSimple(int flags, uint32_t colour, float x, float y, float z, float width, float xScale, float yScale,
                     float value, intptr_t id);
// The front-end track from its left end x along length, centred on the line y.
void drawSliderBar(float x, float y, float z, float length, float scale, int flags);
// Vertical, centred on y: top -1, bottom 1.
float mapZoomSlider(float x, float y, float z, float length, float value, uint32_t colour);

intptr_t sliderDraggedId();  // -1 none
void sliderResetForTests();
