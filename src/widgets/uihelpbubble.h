// The message-window frame (an outer panel with a horizontal gradient and an inner line frame)
// and the help bubble: a round icon beside a field that opens formatted help in such a frame
// when clicked, and closes at the next click anywhere.
#pragma once

#include <cstdint>

struct CBox;
struct SMFBlock;

struct HelpBubbleState {
    int open;
    SMFBlock* block;
};

inline constexpr uint32_t kHelpBubbleInner = 0xc0d6caffu;
inline constexpr uint32_t kHelpBubbleOuter = 0x384379ffu;
inline constexpr uint32_t kHelpBubbleCentre = 0x35191cffu;
inline constexpr uint32_t kHelpBubbleIcon = 0x7eb7ecffu;
inline constexpr uint32_t kHelpBubbleOutline = 0x384379ffu;
inline constexpr int kHelpBubbleBoundsWidth = 1;  // flags: the text is as wide as the bounds

void drawMessageWindowFrame(uint32_t outer, uint32_t centre, float x, float y, float z, float w, float h, float scale,
                            uint32_t inner);
float drawTooltipFrame(HelpBubbleState** state, float x, float y, float z, float scale, const char* key,
                       const CBox* bounds, int flags, uint32_t inner, uint32_t outer, uint32_t centre, uint32_t icon,
                       uint32_t outline);
float drawTooltipFrameStd(HelpBubbleState** state, float x, float y, float z, float scale, const char* key,
                          const CBox* bounds, int flags);
void helpBubbleStateFree(HelpBubbleState* state);

void helpBubbleResetForTests();
