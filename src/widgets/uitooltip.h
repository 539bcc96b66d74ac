// Tooltips: framed boxes of formatted text shown near the mouse after it rested over a
// registered area for the tooltip delay. Owners register a ToolTip once and refresh its area and
// text every frame they draw it; updateToolTips draws the current one and picks the next.
#pragma once

#include <cstdint>

struct SMFBlock;
struct UIBox;

inline constexpr uint32_t kToolTipVerbatim = 1u << 0;  // the key's text as written
inline constexpr uint32_t kToolTipFixed = 1u << 1;     // at the fixed corner
inline constexpr uint32_t kToolTipDisabled = 1u << 3;
inline constexpr int kToolTipMaxWidth = 400;
inline constexpr float kToolTipDepth = 154000;
inline constexpr int kToolTipGameMenu = 30;
inline constexpr int kOptionUseToolTips = 10;
inline constexpr int kOptionToolTipDelaySec = 58;

struct ToolTip {
    int window;
    int menu;
    int delay;  // thirtieths of a second; 0: the user option
    int relative;
    uint8_t textChanged;
    int drawn;
    uint32_t flags;
    float area[4];        // x0, y0, x1, y1 as live this frame
    float areaOffset[4];  // relative tooltips: from the window origin
    char* text;           // owned, translated
    char* key;            // owned
    UIBox* holdArea;
    SMFBlock* block;
    uint8_t owned;
    int width;            // 0: fits the text
    uint32_t background;  // 0: 0x000000DD
    float fixedX, fixedY;
    uint8_t screen;
};

ToolTip* toolTipCreate();
void toolTipFree(ToolTip* tip);
int addToolTip(ToolTip* tip);
void removeToolTip(ToolTip* tip);
void freeToolTip(ToolTip* tip);
void freeToolTipsByName(const char* key);
void setToolTipEx(ToolTip* tip, const float area[4], const char* key, UIBox* holdArea, int menu, int window, int delay,
                  uint32_t flags);
void setWindowToolTip(float x, float y, float width, float height, const char* key, UIBox* holdArea, int window);
void setScreenToolTip(float x, float y, float width, float height, const char* key, UIBox* holdArea, int window);
void showToolTipNow(ToolTip* tip, const float area[4], const char* key, int menu, int window);
void toolTipsShow();
void toolTipsHideThisFrame();
void updateToolTips();

// The current tooltip and whether it shows (tests).
ToolTip* toolTipCurrent();
bool toolTipShowing();
int toolTipCount();
void toolTipsResetForTests();
