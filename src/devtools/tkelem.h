// What the panel toolkit's element kinds share: the draw scale, the editor font's labels and
// widths, row clipping, the white-texture boxes and the mouse tests, and adding an element.
#pragma once

#include "devtools/tkpanel.h"

#include <string>
#include <vector>

float tkS(const EditorUIDraw& d);
int tkTextWidth(const char* text, float scale);
void tkPrint(TTDrawContext* font, float x, float y, float z, float xs, float ys, uint32_t rgba, const char* text);
// The label at (x + 10 s, y + 17.5 s), grey while disabled.
void tkLabel(const EditorUIDraw& d, const char* text, uint32_t rgba);
struct UiToolkitServices;
const UiToolkitServices& tk();
// The row starts above the clip top or ends below the clip bottom.
bool tkClipped(const EditorUIDraw& d, float rowPixels);
// The white texture taken as 8 by 8 pixels, drawn at scale k.
void tkWhiteBox(float x, float y, float z, float k, uint32_t rgba);
// A left click in the box, consumed for everything drawn later; a press, consumed when asked.
bool tkClicked(float x, float y, float w, float h);
bool tkPressed(float x, float y, float w, float h, bool consume);
bool tkHover(float x, float y, float w, float h);
EditorUIWindowSlot& tkSlot(const EditorUIElement* e);
void tkRaiseWidth(int slotIndex, int width);
// Adds to the window (raising its content width), or frees the element and answers -1.
int tkAdd(int handle, EditorUIElement* e, int minWidth);
std::vector<std::string> tkArray(const char* const* strings);
// The selected tab's span for the page outline.
bool editorUITabsSpan(const EditorUIElement* e, float* left, float* right);
