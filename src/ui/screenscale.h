// The 1024 x 768 reference screen: whether interface drawing is stretched to the render target
// this frame, the screen scale and letterbox offsets, conversions both ways, the point tests of
// every hit test and the two global sprite modes. Nothing is cached between calls.
#pragma once

#include <cstdint>

struct CBox;

inline constexpr float kRefScreenWidth = 1024.0f;
inline constexpr float kRefScreenHeight = 768.0f;

// Sprite scale modes: how the screen scale applies to sprite sizes.
inline constexpr int kScaleModeStretch = 0;
inline constexpr int kScaleModeNone = 1;
inline constexpr int kScaleModeXOnly = 2;
inline constexpr int kScaleModeYOnly = 3;
inline constexpr int kScaleModeYFromX = 4;
inline constexpr int kScaleModeXFromY = 5;
inline constexpr int kScaleModeSmaller = 6;

// Sprite position modes: which of positions and sizes the screen scale applies to.
inline constexpr int kPosModePixels = 0;     // neither
inline constexpr int kPosModeScaled = 1;     // both
inline constexpr int kPosModeSizesFixed = 2; // positions only
inline constexpr int kPosModePixelPos = 3;   // sizes only

// The render target's size in pixels (an off-screen target's while one is current); a zero
// side is 1.
void screenTargetSize(int* width, int* height);

bool menuUsesUniformScale();
void calcScreenScale(float* xs, float* ys);
void calcScreenScaleOffset(float* xoff, float* xs, float* ys, float* yoff);
bool isScreenScaled();

void scaleToScreen(float* x, float* y, bool addOffset);
void unscaleFromScreen(float* x, float* y, bool addOffset);
void scaleToScreenInt(int* x, int* y, bool addOffset);
void unscaleFromScreenInt(int* x, int* y, bool addOffset);
inline void scaleToScreenNoOffset(float* x, float* y) { scaleToScreen(x, y, false); }
inline void scaleToScreenWithOffset(float* x, float* y) { scaleToScreen(x, y, true); }
inline void unscaleFromScreenNoOffset(float* x, float* y) { unscaleFromScreen(x, y, false); }
inline void unscaleFromScreenWithOffset(float* x, float* y) { unscaleFromScreen(x, y, true); }
inline void scaleToScreenIntNoOffset(int* x, int* y) { scaleToScreenInt(x, y, false); }
inline void scaleToScreenIntWithOffset(int* x, int* y) { scaleToScreenInt(x, y, true); }
inline void unscaleFromScreenIntNoOffset(int* x, int* y) { unscaleFromScreenInt(x, y, false); }
inline void unscaleFromScreenIntWithOffset(int* x, int* y) { unscaleFromScreenInt(x, y, true); }

void screenScaleOrOne(float* xs, float* ys);
void pixelsToReference(float* x, float* y);

// Edges are inside; a point on column 0 or row 0 never is.
bool pointInCornerBox(const CBox* box, int x, int y);
// The box in reference units, mapped to window pixels while the interface is scaled.
bool mouseInScaledBox(const CBox* box, int x, int y);
void cornerBoxFromScreen(CBox* out, float x, float y, float w, float h);

void applyScaleMode(float* x, float* y);
void setSpriteScaleMode(int mode);
void setSpritePositionMode(int mode);
void setSpriteScaleModes(int scaleMode, int positionMode);
int getSpriteScaleMode();
int getSpritePositionMode();
void setSpriteScaleNone(bool none);
bool spriteScaleIsNone();

void calcSpriteScale(float* xs, float* ys);
void callerPositionScale(float* xs, float* ys);
void callerSizeScale(float* xs, float* ys);
bool callerScalesPositions();

// Per-channel blend of two 0xRRGGBBAA colours, t in 0..1.
void interpColor(uint32_t from, uint32_t to, float t, uint32_t* out);

// The game view with no off-screen capture, or a cut-scene: windows draw in window pixels.
bool screenInGamePixels();

// Everything the sprite layer needs of the reference screen, read once per sprite: the
// conversions' switch, the scale with sprite scale mode 0, the letterbox offsets and the height
// of the 2-D picture.
struct ScreenState {
    bool scaled;         // isScreenScaled
    bool uniform;        // menuUsesUniformScale
    float xs, ys;        // calcScreenScale with scale mode 0
    float xoff, yoff;    // the offsets of calcScreenScaleOffset
    float viewHeight;    // trunc(768 ys) when uniform, else the target's height
};
void screenStateGet(ScreenState* out);
