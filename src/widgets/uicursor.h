// The mouse cursor: any code asks for an image during the frame; at the end of the interface
// step the request is applied (a desktop cursor composed from the art and cached by name, or
// sprites at the mouse in software mode) and reset to the default pointer.
#pragma once

#include <cstdint>

struct AtlasTex;
struct PlatCursor;

inline constexpr const char* kCursorDefault = "cursor_select.tga";
inline constexpr const char* kCursorHandClosed = "cursor_hand_closed.tga";
inline constexpr const char* kCursorWait = "cursor_wait.tga";
inline constexpr int kCursorDefaultHotX = 2, kCursorDefaultHotY = 2;
inline constexpr int kCursorWaitHotX = 11, kCursorWaitHotY = 10;
inline constexpr uint32_t kCursorWaitSeconds = 11;  // shown while fewer whole seconds have passed
inline constexpr float kCursorSoftwareZ = 5000;

struct CursorState {
    AtlasTex* image;
    AtlasTex* dragIcon;
    float dragIconScale;
    AtlasTex* overlay;
    float overlayScale;
    int software;
    int osCursorShown;
    int targetMode;     // 0 off, 1 out of range, 2 valid, 3 invalid spot, 4 far out, 5 beyond picking
    float targetRange;
    int dragging;
    int hotspotX, hotspotY;
    int initialised;
    int targetFx;
    int targetFxMode;
};
CursorState& cursorState();

// This frame's request: image (null: the default pointer), overlay (null: none) by atlas name.
void cursorSet(const char* overlay, const char* image, int software, int hotX, int hotY);
void cursorInit();
void cursorApply();
void cursorFreeCache();
// Hides or shows the desktop cursor outside the frame's request (a drag that follows the raw
// mouse); the request's own state is left alone.
void cursorShowSystem(bool shown);
void cursorDrawSprite(AtlasTex* image, float x, float y, float z, float xScale, float yScale);
// The door code raises the wait cursor; the cursor step asks for it while it lasts.
void cursorRaiseWait();
bool cursorWaitActive();
// The wait cursor, then the apply (the world clicks' step does the same while the wait is up).
void cursorStep();

// Targeting effects by mode (null for 0 and unknown modes).
const char* cursorTargetFxName(int mode);
void cursorUpdateTargetFx();

// What the cursor is made with: the window layer's composer and the platform's cursors by
// default; tests record instead (a virtual display shows no hardware cursor).
struct CursorBackend {
    void (*clear)() = nullptr;
    // The picture drawn into the image at (x, y), within a w x h square, scaled.
    void (*compose)(AtlasTex* picture, int w, int h, int x, int y, float scale) = nullptr;
    PlatCursor* (*build)(int hotX, int hotY) = nullptr;
    PlatCursor* (*system)(int kind) = nullptr;   // PlatSystemCursor
    void (*set)(PlatCursor* cursor) = nullptr;
    void (*destroy)(PlatCursor* cursor) = nullptr;
    void (*show)(bool shown) = nullptr;
    int (*systemSize)() = nullptr;
    bool (*mousePos)(int* x, int* y) = nullptr;
    uint32_t (*seconds)() = nullptr;             // whole seconds of the high-resolution clock
};
// Null: the default backend.
void cursorSetBackend(const CursorBackend* backend);

// Effect requests of the targeting effect (nothing until the effects subsystem installs them).
struct CursorEffects {
    int (*create)(const char* name) = nullptr;  // at the origin, identity orientation
    void (*kill)(int handle) = nullptr;
    void (*move)(int handle, const float (*mat)[3]) = nullptr;  // to a world matrix (four rows)
};
void cursorSetEffects(const CursorEffects& effects);
const CursorEffects& cursorEffects();
// The targeting effect, when one shows, to the placement point's matrix.
void cursorMoveTargetFx(const float (*mat)[3]);

void cursorResetForTests();
