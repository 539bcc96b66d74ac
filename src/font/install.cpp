#include "font/install.h"

#include "app/pophelp.h"
#include "app/services.h"
#include "core/estring.h"
#include "font/smf.h"
#include "font/smfselect.h"
#include "font/smfutil.h"
#include "graphics/gfxframe.h"
#include "ui/uimenu.h"
#include "font/ttdebug.h"
#include "ui/uiframe.h"

#include <algorithm>

namespace {

SMFBlock* popHelpBlock(SMFBlock** slot) {
    if (!*slot) *slot = smfblock_Create();
    return *slot;
}

// The pop-up help's text window: formatted text wrapped to the window's width.
void popHelpText(const char* text, float x, float y, float z, float width, float scale) {
    static SMFBlock* block = nullptr;
    SMFBlock* b = popHelpBlock(&block);
    b->scale = scale;
    smf_SetText(b, text ? text : "", x, y, z, width, 0, false, false, nullptr, nullptr, nullptr, false);
}

// A hovered icon's title: one line ending left of the icon, boxed while the text window is open.
void popHelpTitle(const char* text, float rightX, float y, float z, float scale, bool boxed) {
    static SMFBlock* block = nullptr;
    SMFBlock* b = popHelpBlock(&block);
    b->scale = scale;
    b->interactMode = 1;
    b->formatMode = 1;
    b->plainCopyMode = 2;
    b->maskMode = 1;
    smf_ParseAndFormat(text ? text : "", b, 0, y, z, 2048, 0, false, false, false, nullptr, nullptr);
    float width = 0;
    for (const SMBlock* n : b->root->children) width = std::max(width, n->x + n->width);
    const float margin = 5 * scale;
    const float height = b->root->height;
    const float x = rightX - width - 2 * margin;
    if (boxed) drawFrame(10, 3, x - margin, y - margin, z, width + 2 * margin, height + 2 * margin, scale, 0xffffffffu, 0x000000ccu, kFrameModeNormal);
    smf_Display(b, x, y, z + 1, 2048, 0, false, false, nullptr, nullptr);
}

// Key-binding texts keep their blanks and markup characters when shown as formatted text.
void encodeSpacesAppend(char** out, const char* text) {
    if (!text) return;
    estrAppendCString(out, smfEncodeSpaces(text).c_str());
}

}  // namespace

void fontInstall() {
    FontServices fonts = svcFonts();
    fonts.encodeSpaces = &encodeSpacesAppend;
    fonts.clearSizeCache = &ttFlushInterfaceGlyphs;
    fonts.setTestMode = &ttDebugSetTestMode;
    fonts.setDebugBoxes = &smf_SetDebugBoxes;
    svcSetFonts(fonts);
    fontInstallTexWordHooks();
    // The selection's once-a-frame step runs first in the interface's frame.
    UiStepSlots slots = uiStepSlots();
    slots.smfUpdate = [] { smf_Update(frameTimeStep / 30.0f); };
    uiSetStepSlots(slots);
    PopHelpServices help = popHelpServices();
    help.drawTitle = &popHelpTitle;
    help.drawText = &popHelpText;
    popHelpSetServices(help);
}
