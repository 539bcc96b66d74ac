// Art and text for the drawing modules.
#include "ui/uiart.h"
#include "core/standin.h"

#include "graphics/atlas.h"

namespace {

// Null means the atlas is asked directly.
UiArtLookupFn s_lookup = nullptr;
UiTextSeam s_text;

}  // namespace

// The lookup is consulted on each call, so replacing it affects later calls but not images a
// caller has already kept.
AtlasTex* uiArt(const char* name) { return s_lookup ? s_lookup(name) : atlasLoadTexture(name); }
AtlasTex* uiArtWhite() { return uiArt("white"); }
void uiArtSetLookup(UiArtLookupFn lookup) { s_lookup = lookup; }

float artWidth(const AtlasTex* tex) { return tex ? float(tex->width) : 0.0f; }
float artHeight(const AtlasTex* tex) { return tex ? float(tex->height) : 0.0f; }
// A length of 256 over art 64 wide gives 4. Missing art gives 0, and the sprite layer drops a
// sprite of zero scale.
float artStretchX(float length, const AtlasTex* tex) { return artWidth(tex) > 0 ? length / artWidth(tex) : 0.0f; }
float artStretchY(float length, const AtlasTex* tex) { return artHeight(tex) > 0 ? length / artHeight(tex) : 0.0f; }

// Replaces the whole set, so a member left null in seam is unset even if it was installed before.
void uiTextSetSeam(const UiTextSeam& seam) { s_text = seam; }
const UiTextSeam& uiTextSeam() { return s_text; }

// Null text measures 0 without reaching the installed function.
float uiTextWidth(int font, float scale, const char* text) {
    return VTR_HOOK_INSTALLED(s_text, width) && text ? s_text.width(font, scale, text) : 0.0f;
}
float uiTextHeight(int font, float scale) { return VTR_CALL_HOOK(s_text, height, font, scale); }
void uiTextPrint(int font, float x, float y, float z, float xScale, float yScale, int flags, uint32_t top,
                 uint32_t bottom, const char* text) {
    if (VTR_HOOK_INSTALLED(s_text, print) && text) s_text.print(font, x, y, z, xScale, yScale, flags, top, bottom, text);
}
void uiTextOutline(int font, bool on) {
    VTR_CALL_HOOK(s_text, setOutline, font, on);
}
