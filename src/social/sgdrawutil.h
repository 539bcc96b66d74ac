// What the drawn supergroup windows share: art stretched over a box, text through the interface
// text layer (translated keys or text shown as it is), a check box and a text button.
#pragma once

#include <cstdint>

struct AtlasTex;

// The art stretched over the box (nothing for no art).
void sgSprite(AtlasTex* tex, float x, float y, float z, float width, float height, uint32_t rgba);
// The text as it is, its top-left corner at (x, y); and a message key translated.
void sgPrint(const char* text, float x, float y, float z, float scale, uint32_t rgba);
void sgPrintKey(const char* key, float x, float y, float z, float scale, uint32_t rgba);
// Centred on x.
void sgPrintCentred(const char* text, float x, float y, float z, float scale, uint32_t rgba);
// The filled or empty check box at (x, y), size units square; true when clicked. A box that
// may not change is drawn half transparent and never reports a click.
bool sgCheckBox(bool filled, bool changeable, float x, float y, float z, float size);
// A text that is a button (highlighted under the mouse); true when clicked.
bool sgTextButton(const char* text, float x, float y, float z, float scale, uint32_t rgba);
