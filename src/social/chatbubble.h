// The look of a chat bubble: a rounded box in the bubble's background colour with its text in
// the text colour. Main thread only.
#pragma once

#include <cstdint>

// A bubble around the message key's translated text, centred on x with its top at y; colours
// 0xRRGGBBAA. Answers the bubble's height.
float chatBubbleDraw(const char* key, float x, float y, float z, float scale, uint32_t textColour,
                     uint32_t backColour);
