// What the drawn economy windows share: their geometry from the window manager, centred art,
// text by message key, the interface sound, user options, the player's character and the
// HUD's tray drag.
#pragma once

#include <cstdint>

struct AtlasTex;
struct CBox;
struct Character;
struct Entity;
struct TrayObj;

struct EconWindowDims {
    float x = 0, y = 0, z = 0, w = 0, h = 0, s = 1;
    uint32_t colour = 0, back = 0;
};
// False while the window is not shown.
bool econWindowDims(int window, EconWindowDims* d);
// The border of a window whose flash angle is running: flashed, and the angle advanced a frame
// (back to 0, its end, past pi).
uint32_t econFlashBorder(uint32_t colour, float* flash);

Entity* econPlayer();
Character* econCharacter();

// Art centred on (x, y) at scale; the art drawn (none for no name).
AtlasTex* econSpriteCentred(const char* name, float x, float y, float z, float scale, uint32_t rgba);
// A message key translated, or a text as it is, printed with its top-left corner at (x, y).
void econPrintKey(const char* key, float x, float y, float z, float scale, uint32_t rgba);
void econPrintRaw(const char* text, float x, float y, float z, float scale, uint32_t rgba);
float econTextWidth(const char* text, float scale);

void econPlayInterfaceSound(const char* name);
int econOption(int id);
// The player's interface skin through the economy's hook (0 without it), and the value of three
// that goes with it (skin 2, 1, else 0).
int econSkin();
uint32_t econBySkin(uint32_t zero, uint32_t one, uint32_t two);
float econCursorScale();
// Mouse look is on (the control setting "canlook").
bool econMouseLook();

// The HUD's tray drag: the object being dragged (none), and the end of that drag.
const TrayObj* econDragged();
void econDragEnd();
// A left-button drag starts in the box this frame.
bool econDragStarts(const CBox* box);
// What is dragged is let go over the box: the mouse over it and the left button not held (let
// go, or a drag carried without the button). The widgets' own up-hits are refused while the HUD
// drags, so a drop is told this way, as the HUD's tray slots tell theirs.
bool econDropsOn(const CBox* box);
// Starts dragging the object with its picture.
void econStartDrag(const TrayObj* obj, AtlasTex* icon, float scale);
