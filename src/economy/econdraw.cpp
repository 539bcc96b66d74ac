/*
 * Thin helpers through which the economy windows read their geometry, draw art and text, and reach
 * the HUD and front end. Drawing calls resolve their art or text first and draw nothing when there
 * is none. Skin, options and the tray drag go through hook tables, and a missing hook gives 0,
 * null or no action. The only state changed directly here is the caller's flash angle; drag state
 * stays with the HUD and is asked for anew on each call.
 */
#include "economy/econdraw.h"
#include "core/standin.h"

#include "character/charlinks.h"
#include "core/language/msgformat.h"
#include "app/mainloop.h"
#include "economy/econhooks.h"
#include "economy/insptray.h"
#include "entity/entclient.h"
#include "entity/tray.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uihooks.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uimouse.h"

namespace {
constexpr int kInterfaceSoundOwner = 100001;
}

bool econWindowDims(int window, EconWindowDims* d) {
    if (!windowGetDims(window, &d->x, &d->y, &d->z, &d->w, &d->h, &d->s, &d->colour, &d->back)) return false;
    // Written as a negated test so that a NaN scale also becomes 1, as zero and negative ones do.
    if (!(d->s > 0)) d->s = 1;
    return true;
}

uint32_t econFlashBorder(uint32_t colour, float* flash) {
    // An angle of exactly 0 means no flash, so a caller starts one by setting a small non-zero
    // angle.
    if (*flash == 0) return colour;
    const uint32_t border = inspFlashColour(colour, *flash);
    *flash += 0.25f * TIMESTEP;
    // With a TIMESTEP of 1 the angle grows by 0.25 a call, so a flash started near 0 ends after
    // about 13 calls.
    if (*flash > 3.14159265f) *flash = 0;
    return border;
}

Entity* econPlayer() { return entPlayerPtr(); }
Character* econCharacter() {
    Entity* e = entPlayerPtr();
    return e ? charEntCharacter(e) : nullptr;
}

AtlasTex* econSpriteCentred(const char* name, float x, float y, float z, float scale, uint32_t rgba) {
    AtlasTex* tex = name ? economyArt(name) : nullptr;
    if (!tex) return nullptr;
    // Half the scaled size is taken off: a picture 64 wide at scale 0.5 starts 16 left of x.
    displaySpriteClipped(tex, x - artWidth(tex) * scale / 2, y - artHeight(tex) * scale / 2, z, scale, scale, rgba);
    return tex;
}

void econPrintRaw(const char* text, float x, float y, float z, float scale, uint32_t rgba) {
    if (!text || !*text) return;
    uiTextPrint(kUiFontDefault, x, y + uiTextHeight(kUiFontDefault, scale), z, scale, scale, 0, rgba, rgba, text);
}

void econPrintKey(const char* key, float x, float y, float z, float scale, uint32_t rgba) {
    if (key && *key) econPrintRaw(localizedPrintf(key), x, y, z, scale, rgba);
}

float econTextWidth(const char* text, float scale) { return text ? uiTextWidth(kUiFontDefault, scale, text) : 0; }

void econPlayInterfaceSound(const char* name) { uiHookCall<&UiSoundHooks::play>(uiSoundHooks(), name, kInterfaceSoundOwner); }

int econSkin() {
    const auto get = VTR_HOOK_MEMBER(economyHooks(), uiSkin);
    return get ? get() : 0;
}

uint32_t econBySkin(uint32_t zero, uint32_t one, uint32_t two) {
    const int k = econSkin();
    // Any skin other than 1 or 2 falls back to the first value.
    return k == 2 ? two : k == 1 ? one : zero;
}

int econOption(int id) {
    const auto get = VTR_HOOK_MEMBER(uiFrontendHooks(), optionGet);
    return get ? get(id) : 0;
}

float econCursorScale() {
    const auto get = VTR_HOOK_MEMBER(uiFrontendHooks(), optionGetf);
    return get ? get(113) : 0;
}

bool econMouseLook() { return g_canLook != 0; }

const TrayObj* econDragged() {
    const auto dragged = VTR_HOOK_MEMBER(economyHooks(), trayDragged);
    return dragged ? dragged() : nullptr;
}

void econDragEnd() {
    VTR_CALL_HOOK(economyHooks(), trayDragEnd);
}

bool econDragStarts(const CBox* box) { return !econDragged() && mouseDragHit(box); }

bool econDropsOn(const CBox* box) { return econDragged() && mouseCollision(box) && !mouseIsDown(kMouseButtonLeft); }

void econStartDrag(const TrayObj* obj, AtlasTex* icon, float scale) {
    // The one picture serves as both the icon and the hover art.
    if (obj && VTR_HOOK_INSTALLED(economyHooks(), trayObjStartDrag)) economyHooks().trayObjStartDrag(obj->type, obj, icon, icon, scale);
}
