// Chat bubbles: the box is the text's width and one line's height with a margin on every side.
#include "social/chatbubble.h"

#include <algorithm>

#include "ui/uifont.h"
#include "ui/uiframe.h"

namespace {
constexpr float kMargin = 8;
constexpr float kLineHeight = 16;
constexpr float kMinWidth = 40;
constexpr uint32_t kBorder = 0x000000FF;
}  // namespace

float chatBubbleDraw(const char* key, float x, float y, float z, float scale, uint32_t textColour,
                     uint32_t backColour) {
    if (!key) return 0;
    const float textW = float(textWidth(fontGet(), scale, scale, key));
    const float w = std::max(textW, kMinWidth * scale) + 2 * kMargin * scale;
    const float h = (kLineHeight + 2 * kMargin) * scale;
    drawFlatFrame(backColour | 0xFF, kBorder, 2, 10, x - w / 2, y, z, w, h, scale);
    fontColor(textColour | 0xFF, textColour | 0xFF);
    printTextEx(x, y + (kMargin + kLineHeight - 3) * scale, z + 1, scale, scale, kPrintCenterX, key);
    return h;
}
