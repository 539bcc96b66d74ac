// Immediate-mode image buttons and small controls: each call draws from interface art, tests
// the frame's mouse events against the box it drew and answers what happened this frame.
#pragma once

#include <cstdint>

struct AtlasTex;

// Image button results.
inline constexpr int kButtonNothing = 0;
inline constexpr int kButtonHover = 1;
inline constexpr int kButtonDrag = 2;
inline constexpr int kButtonClicked = 3;

inline constexpr uint32_t kDisabledArtColour = 0xffffff88u;

int drawSpriteButton(AtlasTex* tex, float x, float y, float z, float xScale, float yScale, uint32_t colour,
                     uint32_t hoverColour, bool enabled);
// Exactly a quarter turn (either way) hit-tests the box with width and height exchanged.
int drawSpriteButtonRotated(uint32_t colour, AtlasTex* tex, float x, float y, float z, float scale,
                            uint32_t hoverColour, bool enabled, float rotation);
int drawSpriteButtonRotatedArgs(AtlasTex* tex, float x, float y, float z, float scale, uint32_t colour,
                                uint32_t hoverColour, bool enabled);
// True when clicked this frame.
bool drawCloseButton(float x, float y, float z, float scale, uint32_t colour);

struct UIBox;
struct CheckboxParams {
    float x, y, z, scale;
    const char* label;           // message key, may be null
    int* state;                  // 0 or 1
    void (*changed)(int state);  // may be null
    int enabled;
    const char* tooltip;         // may be null
    UIBox* tooltipHold;          // may be null
    int font;                    // 0 fontDemi9, otherwise defaultFont
    uint32_t textColour;         // 0: white
};
// 1 when the state flipped this frame (on the press of the left button). A window id other than
// 0 places the box in that window: nothing is drawn while the window is not shown.
int drawCheckbox(int windowId, const CheckboxParams* params);

// Generic text button flags.
inline constexpr int kGenericDisabled = 0x1;
inline constexpr int kGenericWarning = 0x2;
inline constexpr int kGenericIconShift = 0x4;     // icon 20 x scale right, overlay in white
inline constexpr int kGenericPressed = 0x8;
inline constexpr int kGenericSecondArt = 0x10;
inline constexpr int kGenericIconRight = 0x20;
inline constexpr int kGenericIconBesideText = 0x40;
inline constexpr int kGenericIconColour = 0x80;
inline constexpr int kGenericGrey = 0x100;
inline constexpr int kGenericCustomColour = 0x200;
// 1 when clicked (never while disabled).
int drawGenericButton(uint32_t customColour, const char* caption, const char* icon, const char* iconOverlay, float x,
                      float y, float z, float width, float scale, int flags);
// Forgets the art handles the buttons keep from their first call.
void buttonsResetArtForTests();

// Target-menu button: a result code; out (may be null) gets {x, y, width, height}.
int drawConningButton(const char* caption, float x, float y, float z, float scale, uint32_t colour,
                      uint32_t hoverColour, bool enabled, UIBox* out);
// Radio bullet: 1 when clicked (the state, when given, flips).
int drawBullet(uint32_t textColour, float x, float y, float z, float scale, const char* label, int* state,
               uint32_t ringColour, uint32_t hoverTextColour, uint32_t hoverRingColour, float* outWidth,
               float* outHeight);
// Direction 0 mirrored, 1 as drawn. True when clicked.
bool drawArrowButton(float x, float y, float z, float scale, int direction, bool forceHighlight);
bool drawArrowLink(const char* label, float x, float y, float z, float scale, float width, int arrowSide);
bool drawSmallButton(const char* caption, float x, float y, float z, float width, float height, float scale);
bool drawHeaderBar(const char* caption, float x, float y, float z, float width, float scale, bool bright,
                   bool hoverHighlight);
// Styles: 0 normal, 1 highlighted, 2 and above grey.
bool drawTextField(float x, float y, float z, float width, float height, float scale, int style);
