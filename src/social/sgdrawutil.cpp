// The supergroup windows' drawing helpers.
#include "social/sgdrawutil.h"

#include "ui/sprite.h"
#include "ui/uiart.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uimouse.h"

#include "core/language/msgformat.h"

// Wraps sprite, text and mouse calls so that callers can give positions as top-left corners and
// sizes in units. The helpers keep no state: the check box and text button draw themselves and
// test the mouse in the same call, so they must be called on every frame they should show and
// react. The caller acts on the returned click.
void sgSprite(AtlasTex* tex, float x, float y, float z, float width, float height, uint32_t rgba) {
    if (!tex) return;
    display_sprite_ex(tex, nullptr, x, y, z, artStretchX(width, tex), artStretchY(height, tex), rgba, rgba, rgba, rgba,
                      0, 0, 1, 1, 0, 0, clipperGetCurrent(), 1, 0, 0);
}

// The text layer places text by its lower edge, hence the added height.
void sgPrint(const char* text, float x, float y, float z, float scale, uint32_t rgba) {
    if (text && *text) uiTextPrint(kUiFontDefault, x, y + uiTextHeight(kUiFontDefault, scale), z, scale, scale, 0, rgba, rgba, text);
}

void sgPrintKey(const char* key, float x, float y, float z, float scale, uint32_t rgba) {
    if (key && *key) sgPrint(localizedPrintf(key), x, y, z, scale, rgba);
}

void sgPrintCentred(const char* text, float x, float y, float z, float scale, uint32_t rgba) {
    // Text 80 wide centred on 200 starts at 160.
    if (text && *text) sgPrint(text, x - uiTextWidth(kUiFontDefault, scale, text) / 2, y, z, scale, rgba);
}

bool sgCheckBox(bool filled, bool changeable, float x, float y, float z, float size) {
    CBox box;
    BuildCBox(&box, x, y, size, size);
    const uint32_t rgba = changeable ? 0xffffffffu : 0xffffff80u;
    sgSprite(uiArt("Context_checkbox_empty.tga"), x, y, z, size, size, rgba);
    // Half a unit higher in z puts the mark over the empty box.
    if (filled) sgSprite(uiArt("Context_checkbox_filled.tga"), x, y, z + 0.5f, size, size, rgba);
    return changeable && mouseClickHit(&box, kMouseButtonLeft);
}

bool sgTextButton(const char* text, float x, float y, float z, float scale, uint32_t rgba) {
    if (!text || !*text) return false;
    CBox box;
    // The hit box follows the text's measured size, so it changes with wording and scale.
    BuildCBox(&box, x, y, uiTextWidth(kUiFontDefault, scale, text), uiTextHeight(kUiFontDefault, scale));
    const bool over = mouseCollision(&box);
    sgPrint(text, x, y, z, scale, over ? 0xffff00ffu : rgba);
    return mouseClickHit(&box, kMouseButtonLeft);
}
