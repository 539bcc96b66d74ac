// SMF drawing: word and blank runs in the stacks' colours (hover, selection, two-colour fill,
// backgrounds), the caret, images by source, cell backgrounds and row and cell highlights, all
// as sprites of the interface's sprite layer clipped to the top of the clip stack.
#include "font/smf.h"
#include "core/standin.h"

#include "font/smfselect.h"
#include "font/ttglyph.h"
#include "font/ttsize.h"
#include "graphics/atlas.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uimenu.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Cleared and set again by the nolink rows as smf_Render walks the tree. It is global, so it lasts
// across siblings and nesting levels until the end row or smf_RenderBegin.
bool g_linksEnabled = true;
// Set once a row or cell highlight has been drawn. From then on drawText drops the link hover
// background, so the tint isn't laid over the highlight a second time.
bool g_highlightDrawn = false;

// Zero or a non-finite scale counts as unset and gives 1, so one bad value can't spread through
// the measured widths.
float blockScale(const SMBlock* node) {
    const float s = node && node->block ? node->block->scale : 0;
    return s != 0 && std::isfinite(s) ? s : 1.0f;
}

// The negated tests also turn away NaN. Callers may pass a width or height that has gone negative
// after subtracting borders or corners; nothing is drawn then.
void solidBox(float x, float y, float z, float w, float h, uint32_t color) {
    if (!(w > 0) || !(h > 0)) return;
    AtlasTex* white = uiArtWhite();
    displaySpriteClipped(white, x, y, z, artStretchX(w, white), artStretchY(h, white), color);
}

void drawArt(AtlasTex* tex, float x, float y, float z, float w, float h, uint32_t color) {
    if (!tex || tex->width <= 0 || tex->height <= 0) return;
    displaySpriteClipped(tex, x, y, z, w / float(tex->width), h / float(tex->height), color);
}

// Corners keep their own size and three boxes fill the rest. With 8x8 corners and a 100x40 frame,
// the top and bottom strips are 84 wide and the middle is 100x24. The strips take their heights
// from the left corners, so the pieces meet without overlap, which would show in a translucent
// colour, only when the right corners are equally tall.
void roundedFrame(float x, float y, float z, float w, float h, uint32_t color) {
    AtlasTex* ul = uiArt("UL.tga");
    AtlasTex* ur = uiArt("UR.tga");
    AtlasTex* ll = uiArt("LL.tga");
    AtlasTex* lr = uiArt("LR.tga");
    const float ulw = artWidth(ul), ulh = artHeight(ul), urw = artWidth(ur);
    const float llw = artWidth(ll), llh = artHeight(ll), lrw = artWidth(lr), lrh = artHeight(lr);
    if (ul) displaySpriteClipped(ul, x, y, z, 1, 1, color);
    if (ur) displaySpriteClipped(ur, x + w - urw, y, z, 1, 1, color);
    if (ll) displaySpriteClipped(ll, x, y + h - llh, z, 1, 1, color);
    if (lr) displaySpriteClipped(lr, x + w - lrw, y + h - lrh, z, 1, 1, color);
    solidBox(x + ulw, y, z, w - ulw - urw, ulh, color);
    solidBox(x, y + ulh, z, w, h - ulh - llh, color);
    solidBox(x + llw, y + h - llh, z, w - llw - lrw, llh, color);
}

void gradientFrame(float x, float y, float z, float w, float h, uint32_t color) {
    drawArt(uiArt("CharSel_OriginBar.tga"), x, y, z, w, h, color);
}

// The stack holds the LinkData pointer as an integer. A stack with one entry or none means no
// link, so the bottom value is never turned into a pointer.
const LinkData* currentLink(const TextAttribs* a) {
    if (a->stack[kSmfStackA].size() <= 1) return nullptr;
    return reinterpret_cast<const LinkData*>(smf_Top(a, kSmfStackA));
}

// Colours are RGBA with alpha in the low byte. Opaque black counts as unset just as 0 does, so a
// selection colour of opaque black falls back to the softened text colour.
bool noColor(uint32_t c) { return c == 0 || c == 0x000000FFu; }

uint32_t top(const TextAttribs* a, int stack) { return uint32_t(smf_Top(a, stack)); }

// A run of text over its optional background; the baseline sits descent above the bottom.
void drawRun(const char* text, TTDrawContext* font, float x, float y, float z, float w, float h, float descent,
             float scale, uint32_t c1, uint32_t c2, uint32_t background) {
    if (background & 0xFF) solidBox(x, y, z, w, h, background);
    if (!text || !text[0]) return;
    const uint32_t rgba[4] = {c1, c1, c2, c2};
    ttFontDrawUTF8String(text, font, x, y + h - descent + float(font->outlineWidth), z, scale, scale, 0, -1, rgba);
}

int utf8Length(const char* s) {
    int n = 0;
    for (; *s; ++s)
        if ((static_cast<unsigned char>(*s) & 0xC0) != 0x80) ++n;
    return n;
}

// Byte offset of the n-th character.
int utf8Offset(const char* s, int n) {
    int i = 0;
    for (int seen = 0; s[i]; ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (seen == n) return i;
            ++seen;
        }
    }
    return i;
}

// Both ends of the index range are inclusive, so the caret can stand after the last character. A
// blank run has no advances to add, so its caret stays at the left edge.
void drawCaret(const SMBlock* node, TextAttribs* a, float nx, float ny, float z, float h, int length) {
    const SmfSelection* sel = smfSelection();
    if (!sel->focusBlock || sel->focusBlock != node->block || node->block->interactMode == 1 || !sel->caretOn ||
        sel->caretIndex < node->charIndex || sel->caretIndex > node->charIndex + length)
        return;
    float cx = nx;
    if (smf_Kind(node) == kSmfWord) {
        std::vector<float> advances;
        smf_CharAdvances(node, a, &advances);
        // With charIndex 10 and caretIndex 13, the advances of characters 0 to 2 are added to the
        // left edge.
        for (int i = 0; i < sel->caretIndex - node->charIndex && i < int(advances.size()); ++i)
            cx += advances[size_t(i)];
    }
    solidBox(cx, ny, z, 1, h, 0xFFFFFFFFu);
}

void drawText(SMBlock* node, TextAttribs* a, float x, float y, float z) {
    const LinkData* link = g_linksEnabled ? currentLink(a) : nullptr;
    SmfFontSave save{};
    TTDrawContext* font = smf_SetupDrawFont(a, &save);
    // The stack holds a percentage: 150 with a block scale of 0.5 draws at 0.75. smf_CharAdvances
    // must form the same product, or the caret and selection cuts drift away from the drawn
    // glyphs.
    float scale = float(smf_Top(a, kSmfStackScale)) * 0.01f;
    if (node->block && node->block->scale != 0 && std::isfinite(node->block->scale)) scale *= node->block->scale;
    uint32_t c1 = top(a, kSmfStackColor);
    uint32_t c2 = top(a, kSmfStackColor2) ? top(a, kSmfStackColor2) : c1;
    // Hover starts out equal to the normal colours with no background, so outside a link a hovered
    // run looks the same as any other.
    uint32_t h1 = c1, h2 = c2, bg = 0, hoverBg = 0, s1, s2, selBg;
    bool hovered;
    if (link) {
        hovered = link->hovered != 0;
        if (a->stack[kSmfStackA].size() > 2) {
            c1 = c2 = h1 = h2 = 0x80E080FFu;  // a link inside a link
        } else {
            h1 = h2 = top(a, kSmfStackLinkHover);
        }
        bg = top(a, kSmfStackLinkBg);
        hoverBg = g_highlightDrawn ? 0 : top(a, kSmfStackLinkHoverBg);
        const uint32_t sel = top(a, kSmfStackLinkSelect);
        s1 = noColor(sel) ? smf_Soften(c1) : sel;
        s2 = noColor(sel) ? smf_Soften(c2) : sel;
        selBg = top(a, kSmfStackLinkSelectBg);
    } else {
        hovered = node->hovered != 0;
        const uint32_t sel = top(a, kSmfStackColorSelect);
        s1 = noColor(sel) ? smf_Soften(c1) : sel;
        s2 = noColor(sel) ? smf_Soften(c2) : sel;
        selBg = top(a, kSmfStackColorSelectBg);
    }
    // A blank run gets an empty string: drawRun then paints at most its background. It still
    // counts as one character for the caret.
    const char* text = smf_Kind(node) == kSmfWord && node->data ? static_cast<const char*>(node->data) : "";
    const float nx = x + node->x, ny = y + node->y, w = node->width, h = node->height;
    const float descent = 0.1f * node->minHeight;
    const uint32_t n1 = hovered ? h1 : c1, n2 = hovered ? h2 : c2, nb = hovered ? hoverBg : bg;
    const int length = smf_Kind(node) == kSmfWord ? utf8Length(text) : 1;
    if (!node->selected) {
        drawRun(text, font, nx, ny, z, w, h, descent, scale, n1, n2, nb);
    } else if (smf_Kind(node) != kSmfWord) {
        drawRun(text, font, nx, ny, z, w, h, descent, scale, s1, s2, selBg);
    } else {
        const int first = node->charIndex, last = node->charIndex + length;
        int selStart = first, selEnd = last;
        smf_SelectionRange(node->block, &selStart, &selEnd);
        // Clamps the block's range to this word and makes it relative. For a word at 10 with 5
        // characters and a selection of 12 to 20, the result is 2 to 5, giving the cuts 0, 2, 5,
        // 5.
        selStart = std::clamp(selStart, first, last) - first;
        selEnd = std::clamp(selEnd, first, last) - first;
        if (selEnd < selStart) selEnd = selStart;
        // A word selected whole is one run: no advances to measure.
        if (selStart == 0 && selEnd == length) {
            drawRun(text, font, nx, ny, z, w, h, descent, scale, s1, s2, selBg);
            // This early exit must do the same as the end of the function: give the font back,
            // then draw the caret.
            smf_RestoreDrawFont(&save);
            drawCaret(node, a, nx, ny, z, h, length);
            return;
        }
        std::vector<float> advances;
        smf_CharAdvances(node, a, &advances);
        auto widthOf = [&](int a0, int a1) {
            float s = 0;
            for (int i = a0; i < a1 && i < int(advances.size()); ++i) s += advances[size_t(i)];
            return s;
        };
        const int cuts[4] = {0, selStart, selEnd, length};
        float px = nx;
        for (int piece = 0; piece < 3; ++piece) {
            const int b0 = cuts[piece], b1 = cuts[piece + 1];
            if (b1 <= b0) continue;
            // The piece that reaches the word's end takes whatever width is left, so differences
            // between the summed advances and the laid-out width don't leave a gap or overhang in
            // the background.
            const float pw = piece == 2 || b1 == length ? nx + w - px : widthOf(b0, b1);
            // Cuts count characters, so they are turned into byte offsets first; otherwise a
            // multi-byte character could be split.
            const std::string part(text + utf8Offset(text, b0), size_t(utf8Offset(text, b1) - utf8Offset(text, b0)));
            if (piece == 1)
                drawRun(part.c_str(), font, px, ny, z, pw, h, descent, scale, s1, s2, selBg);
            else
                drawRun(part.c_str(), font, px, ny, z, pw, h, descent, scale, n1, n2, nb);
            px += pw;
        }
    }
    smf_RestoreDrawFont(&save);
    drawCaret(node, a, nx, ny, z, h, length);
}

// Doesn't look at g_linksEnabled. A caller that must respect nolink rows tests it separately, as
// smf_DrawImage does.
bool inHoveredLink(const TextAttribs* a) {
    const LinkData* l = currentLink(a);
    return l && l->hovered;
}

void drawRow(SMBlock* node, TextAttribs* a, float x, float y, float z) {
    const auto* cell = static_cast<const SmfCellData*>(node->data);
    if (!cell || cell->highlight == 0) return;
    const bool inLink = currentLink(a) != nullptr;
    const uint32_t color = inHoveredLink(a) || (cell->selected && inLink) ? top(a, kSmfStackLinkHoverBg)
                                                                            : top(a, kSmfStackLinkBg);
    // A fully transparent colour leaves before the flag is set, so the words of the link keep
    // their own hover background.
    if (!(color & 0xFF)) return;
    g_highlightDrawn = true;
    if (cell->width)
        gradientFrame(x + node->x, y + node->y + 1, z, node->width, node->height - 2, color);
    else
        roundedFrame(x + node->x, y + node->y + 1, z, node->width, node->height - 2, color);
}

void drawCell(SMBlock* node, TextAttribs* a, float x, float y, float z) {
    const float b = float(node->border);
    // The mask limits the background's alpha to 0x88 at most: 0xFF becomes 0x88 and 0x0F becomes
    // 0x08. The box is inset by the border on each side.
    if (!noColor(node->cellBackground))
        solidBox(x + node->x + b, y + node->y + b, z, node->width - 2 * b, node->height - 2 * b,
                 (node->cellBackground & 0xFFFFFF00u) | (node->cellBackground & 0x88u));
    const auto* cell = static_cast<const SmfCellData*>(node->data);
    if (!cell || cell->highlight == 0) return;
    const LinkData* link = currentLink(a);
    uint32_t color;
    if (link && link->hovered)
        color = top(a, kSmfStackLinkHoverBg);
    else if (link && cell->selected)
        color = (top(a, kSmfStackLinkHoverBg) & 0xFFFFFF00u) | ((top(a, kSmfStackLinkHoverBg) & 0xFFu) / 2);
    else
        color = top(a, kSmfStackLinkBg);
    if (!(color & 0xFF)) return;
    g_highlightDrawn = true;
    if (smf_Kind(node) == kSmfTd)
        roundedFrame(x + node->x, y + node->y + 1, z, node->width, node->height - 2, color);
    else
        roundedFrame(x + node->x - 2, y + node->y + 3, z, node->width, node->height, color);
}

bool hasPrefix(const char* s, const char* prefix) { return strncasecmp(s, prefix, std::strlen(prefix)) == 0; }
// Accepts bare names only. An image source that is empty or holds a slash, backslash or ".." finds
// no texture, and smf_DrawImage then draws nothing.
bool safeArtName(const char* name) {
    return name[0] && !std::strchr(name, '/') && !std::strchr(name, '\\') && !std::strstr(name, "..");
}

}  // namespace

// Mixes each channel with a share of the average, then lifts it, keeping alpha. For 0xFF0000FF the
// share m is 85 / 3 = 28; red becomes (170 + 28) * 4 / 5 + 51 = 209 and the others 22 + 51 = 73,
// giving 0xD14949FF. White stays white and black becomes 0x33 grey.
uint32_t smf_Soften(uint32_t rgba) {
    const uint32_t r = rgba >> 24, g = (rgba >> 16) & 0xFF, b = (rgba >> 8) & 0xFF;
    const uint32_t m = ((r + g + b) / 3) / 3;
    auto soft = [m](uint32_t c) { return std::min<uint32_t>(0xFF, ((2 * c / 3 + m) * 4) / 5 + 0x33); };
    return soft(r) << 24 | soft(g) << 16 | soft(b) << 8 | (rgba & 0xFF);
}

// Gives one advance per UTF-8 character, not per byte, so entries line up with caret and selection
// indices. A node that isn't a word gives an empty list.
void smf_CharAdvances(const SMBlock* node, TextAttribs* a, std::vector<float>* out) {
    out->clear();
    const char* text = node && node->data && smf_Kind(node) == kSmfWord ? static_cast<const char*>(node->data) : "";
    SmfFontSave save{};
    TTDrawContext* font = smf_SetupDrawFont(a, &save);
    float scale = float(smf_Top(a, kSmfStackScale)) * 0.01f * blockScale(node);
    float xs = 1, ys = 1;
    if (isScreenScaled()) calcScreenScale(&xs, &ys);
    // Protects the division below from a zero, negative or NaN screen scale.
    if (!(xs > 0)) xs = 1;
    for (int i = 0; text[i];) {
        int n = 1;
        while (text[i + n] && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        const std::string one(text + i, size_t(n));
        int width = 0, advance = 0;
        ttFontGetUTF8StringDimensions(font, scale, scale, one.c_str(), &width, &advance);
        out->push_back(float(advance) / xs);
        i += n;
    }
    smf_RestoreDrawFont(&save);
}

// Call before each top-level smf_Render, which doesn't reset these itself. Otherwise an unclosed
// nolink row or an earlier highlight would affect the next pass.
void smf_RenderBegin() {
    g_linksEnabled = true;
    g_highlightDrawn = false;
}

// Hover may first swap the source, then its prefix picks where the picture comes from. Some
// sources are drawn by a hook and return at once; the others yield a texture for the shared sprite
// call at the end.
void smf_DrawImage(SMBlock* node, TextAttribs* a, float x, float y, float z) {
    const auto* image = static_cast<const SmfImageData*>(node->data);
    if (!image) return;
    const float b = float(node->border);
    const float bs = node->block && node->block->scale != 0 && std::isfinite(node->block->scale) ? node->block->scale : 0;
    float w = node->minWidth - 2 * b, h = node->minHeight - 2 * b;
    const char* src = image->src;
    if (g_linksEnabled && inHoveredLink(a)) {
        if (image->highlight > 0) {
            // With a highlight of 2, a 32-pixel picture gets a 36-pixel box starting 2 pixels up
            // and left. It is drawn first so that the picture covers its middle.
            const float grow = 2.0f * float(image->highlight);
            const float k = bs != 0 ? bs : 1;
            solidBox(x + node->x + b - float(image->highlight), y + node->y + b - float(image->highlight), z,
                     (w + grow) * k, (h + grow) * k, top(a, kSmfStackLinkHover));
        }
        if (image->srchover[0]) src = image->srchover;
    }
    const SmfImageHooks& hooks = smfImageHooks();
    AtlasTex* tex = nullptr;
    if (hasPrefix(src, "pow:")) {
        bool enhancement = false;
        if (!VTR_HOOK_INSTALLED(hooks, powerIcon) || !hooks.powerIcon(src + 4, &tex, &enhancement)) return;
        if (enhancement) {
            if (VTR_HOOK_INSTALLED(hooks, drawEnhancement))
                hooks.drawEnhancement(src + 4, x + node->x + b + w / 2, y + node->y + b + h / 2, z,
                                      w / 48.0f * (bs != 0 ? bs : 1), image->color);
            return;
        }
    } else if (hasPrefix(src, "rec:")) {
        if (VTR_CALL_HOOK(hooks, recipeExists, src + 4) && VTR_HOOK_INSTALLED(hooks, drawRecipe))
            hooks.drawRecipe(src + 4, x + node->x + 0.2f * b, y + node->y + 0.2f * b, z,
                             w / 96.0f * 1.31f * (bs != 0 ? bs : 1), image->color);
        return;
    } else if (hasPrefix(src, "npc:") || hasPrefix(src, "svr:") || hasPrefix(src, "costume:")) {
        tex = VTR_CALL_HOOK(hooks, portrait, src);
    } else if (hasPrefix(src, "picturebrowser:")) {
        VTR_CALL_HOOK(hooks, pictureBrowserDraw, std::atoi(src + 15), x + node->x + b, y + node->y + b, z + 1);
        return;
    } else if (hasPrefix(src, "empty:")) {
        return;
    } else if (hasPrefix(src, "mmframe:")) {
        tex = VTR_CALL_HOOK(hooks, portrait, src);
        // Taking the texture's own size makes both stretch factors 1 below, whatever size the node
        // was laid out with.
        if (tex) w = float(tex->width), h = float(tex->height);
    } else if (hasPrefix(src, "mmmap:")) {
        if (safeArtName(src + 6)) tex = uiArt(src + 6);
    } else if (safeArtName(src)) {
        tex = uiArt(src);
    }
    if (!tex || tex->width <= 0 || tex->height <= 0) return;
    float sx = w / float(tex->width), sy = h / float(tex->height);
    float offset = 0;
    if (getSpriteScaleMode() != 1 && menuCurrent() != MENU_GAME) {
        // Front-end screens keep the picture's aspect.
        int W = 0, H = 0;
        screenTargetSize(&W, &H);
        const float fx = float(W) / 1024.0f, fy = float(H) / 768.0f, m = std::min(fx, fy);
        if (fx > 0 && fy > 0) {
            // At 1920x1080, fx is 1.875 and fy and m are 1.40625, so sx shrinks to 0.75 of itself
            // and sy is unchanged. A 64-wide texture shown 64 wide then moves right by 0.25 * 64 /
            // 2 = 8 to stay centred.
            sx = sx * m / fx;
            sy = sy * m / fy;
            offset = float(int((1 - sx) * w * 0.5f));
        }
    }
    displaySpriteClipped(tex, x + node->x + b + offset, y + node->y + b, z, sx, sy, image->color);
}

// Draws a node before its children, so backgrounds lie beneath the text and g_highlightDrawn is
// set before the words inside are reached. Children get the same x and y, as node positions are
// relative to the whole layout and not to the parent.
void smf_Render(SMBlock* node, TextAttribs* a, float x, float y, float z) {
    if (!node) return;
    // Runs before the attribute step, so a node rejected here changes no stack and its children
    // are skipped too.
    if (node->tagIndex > kSmfRowText && (node->width == 0 || node->x < 0 || node->y < 0)) return;
    // A true result ends the node here: nothing is drawn for it and its children aren't visited.
    // The stacks in a carry over to later siblings, so nodes must be walked in document order.
    if (smf_ApplyAttribNode(a, node)) return;
    // A plain flag, not a depth count: the first end row turns links on again, however many nolink
    // rows came before.
    if (node->tagIndex == kSmfRowNolink) g_linksEnabled = false;
    if (node->tagIndex == kSmfRowNolinkEnd) g_linksEnabled = true;
    switch (smf_Kind(node)) {
    case kSmfWord:
    case kSmfBlank:
        drawText(node, a, x, y, z);
        break;
    case kSmfImg:
        smf_DrawImage(node, a, x, y, z);
        break;
    case kSmfTr:
        drawRow(node, a, x, y, z);
        break;
    case kSmfTd:
    case kSmfSpan:
        drawCell(node, a, x, y, z);
        break;
    default:
        break;
    }
    for (SMBlock* c : node->children) smf_Render(c, a, x, y, z);
}
