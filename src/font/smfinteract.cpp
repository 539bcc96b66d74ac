// The mouse side of formatted text, run for each block as it is drawn: a press on text puts the
// caret at the nearest character boundary and starts a drag that moves the caret with the mouse,
// a press in a block's empty space goes to the nearest node's start or end, a click on a link
// runs its handler, a right click opens the text menu; the keyboard's Up, Down, Home, End and
// word moves find the caret's next place among the nodes; the selection pass then marks what is
// hovered and selected and where the caret is.
#include "font/smfedit.h"
#include "font/smfselect.h"

#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "widgets/uibox.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uimouse.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

// Where the caret was drawn last (screen units of the drawing), for the keyboard's searches.
struct CaretRecord {
    const SMFBlock* block = nullptr;
    float x = 0, y = 0, height = 0;  // screen position of the caret's top
    bool known = false;
};
CaretRecord g_caret;

// The best candidate of this frame's keyboard search.
struct NavCandidate {
    SMFBlock* block = nullptr;
    int index = 0;
    float line = 0, dx = 0;
};
NavCandidate g_nav;
int g_navState = kSmfKeyNone;  // the key state and frame the candidate was searched for
unsigned g_navFrame = 0;

TextAttribs g_attribs;

struct Pass {
    SMFBlock* block;
    float x, y;    // the block's drawing origin, scroll included
    float mx, my;  // the mouse in drawing units
    bool insideClip;
    SmfLinkHandler link;
    bool linksEnabled = true;
    bool linkRan = false;
    bool overText = false;
    // The nearest node to a press in empty space.
    bool pressed = false;
    bool nearestFound = false;
    float nearestDy = 0, nearestDx = 0;
    int nearestIndex = 0;
};

bool isText(const SMBlock* node) {
    const int kind = smf_Kind(node);
    return kind == kSmfWord || kind == kSmfBlank;
}

int charsOf(const SMBlock* node) {
    if (smf_Kind(node) != kSmfWord) return 1;
    int n = 0;
    for (const char* p = node->data ? static_cast<const char*>(node->data) : ""; *p; ++p)
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++n;
    return n;
}

CBox boxOf(const Pass& p, const SMBlock* node) {
    const float lx = p.x + node->x, ly = p.y + node->y;
    return CBox{lx, ly, lx + node->width - 1, ly + node->height - 1};
}

bool over(const Pass& p, const SMBlock* node) {
    const CBox box = boxOf(p, node);
    return p.insideClip && mouseCollision(&box);
}

// The character boundary of a word nearest the screen x.
int nearestBoundary(const Pass& p, const SMBlock* node, TextAttribs* a, float screenX) {
    if (smf_Kind(node) != kSmfWord) return screenX > p.x + node->x + node->width / 2 ? 1 : 0;
    std::vector<float> advances;
    smf_CharAdvances(node, a, &advances);
    float edge = p.x + node->x;
    int best = 0;
    float bestDistance = std::fabs(screenX - edge);
    for (size_t i = 0; i < advances.size(); ++i) {
        edge += advances[i];
        const float d = std::fabs(screenX - edge);
        if (d < bestDistance) bestDistance = d, best = int(i) + 1;
    }
    return best;
}

void mouseStep(Pass& p, SMBlock* node, TextAttribs* a) {
    const float lx = p.x + node->x, ly = p.y + node->y;
    if (p.pressed) {
        const float dy = p.my < ly ? ly - p.my : p.my > ly + node->height ? p.my - ly - node->height : 0;
        const float dx = p.mx < lx ? lx - p.mx : p.mx > lx + node->width ? p.mx - lx - node->width : 0;
        if (!p.nearestFound || dy < p.nearestDy || (dy == p.nearestDy && dx < p.nearestDx)) {
            p.nearestFound = true;
            p.nearestDy = dy;
            p.nearestDx = dx;
            const int inside = p.mx >= lx + node->width ? charsOf(node) : p.mx < lx ? 0 : nearestBoundary(p, node, a, p.mx);
            p.nearestIndex = node->charIndex + inside;
        }
    }
    if (smf_isCurrentlyDragging()) {
        if (!mouseInputBlocked() && over(p, node)) {
            p.overText = true;
            smf_NoteDragOverText();
            smf_SetSelectionEnd(p.block, node->charIndex + nearestBoundary(p, node, a, p.mx));
        }
        return;
    }
    if (!mouseIsDown(kMouseButtonLeft)) return;
    if (over(p, node)) {
        p.overText = true;
        smf_SetSelection(p.block, node->charIndex + nearestBoundary(p, node, a, p.mx));
        smf_SetDragging(smf_FocusedBlock() == p.block);
    } else if (!smf_KeysHandled() && smfSelection()->endBlock) {
        // A press outside the text lets the selection go.
        smf_ClearSelection();
    }
}

bool navigating(int state) {
    switch (state) {
        case kSmfKeyUp: case kSmfKeyDown: case kSmfKeyLeftAtStart: case kSmfKeyRightAtEnd: case kSmfKeyHome:
        case kSmfKeyEnd: case kSmfKeyCtrlLeft: case kSmfKeyCtrlRight: return true;
        default: return false;
    }
}

// Offers the candidate when it beats this frame's best: nearer line first (a smaller line
// distance), then the smaller horizontal measure.
void offer(SMFBlock* block, int index, float line, float dx) {
    if (g_nav.block && (line > g_nav.line || (line == g_nav.line && dx >= g_nav.dx))) return;
    g_nav = NavCandidate{block, index, line, dx};
}

void keyboardStep(Pass& p, SMBlock* node, TextAttribs* a) {
    const int state = smf_KeyState();
    if (!navigating(state) || !g_caret.known || smf_Kind(node) != kSmfWord || !smf_IsBlockSelected(p.block)) return;
    if (g_navState != state || g_navFrame != smf_FrameSerial())
        g_nav = NavCandidate{}, g_navState = state, g_navFrame = smf_FrameSerial();
    const float lx = p.x + node->x, ly = p.y + node->y, rx = lx + node->width;
    const float caretLine = g_caret.y;
    const bool sameLine = std::fabs(ly - caretLine) < 0.5f;
    const bool above = ly < caretLine - 0.5f, below = ly > caretLine + 0.5f;
    const int first = node->charIndex, last = node->charIndex + charsOf(node);
    const bool inFocus = p.block == smf_FocusedBlock();
    const int caret = smf_CaretIndex();
    auto horizontal = [&] { return g_caret.x < lx ? lx - g_caret.x : g_caret.x > rx ? g_caret.x - rx : 0.0f; };
    switch (state) {
        case kSmfKeyUp:
        case kSmfKeyDown:
            if (state == kSmfKeyUp ? above : below)
                offer(p.block, first + nearestBoundary(p, node, a, g_caret.x), std::fabs(caretLine - ly), horizontal());
            break;
        case kSmfKeyLeftAtStart:
            if (above) offer(p.block, last, caretLine - ly, -rx);
            break;
        case kSmfKeyRightAtEnd:
            if (below) offer(p.block, first, ly - caretLine, lx);
            break;
        case kSmfKeyHome:
            if (inFocus && sameLine) offer(p.block, first, 0, lx);
            break;
        case kSmfKeyEnd:
            if (inFocus && sameLine) offer(p.block, last, 0, -rx);
            break;
        case kSmfKeyCtrlLeft:
            if (inFocus && first < caret) offer(p.block, first, 0, float(caret - first));
            else if (!inFocus && above) offer(p.block, first, caretLine - ly, -lx);
            break;
        case kSmfKeyCtrlRight:
            if (inFocus && first > caret) offer(p.block, first, 0, float(first - caret));
            else if (!inFocus && below) offer(p.block, first, ly - caretLine, lx);
            break;
        default: break;
    }
    if (g_nav.block) smf_SetPendingTarget(g_nav.block, g_nav.index);
}

const LinkData* currentLink(const TextAttribs* a) {
    if (a->stack[kSmfStackA].size() <= 1) return nullptr;
    return reinterpret_cast<const LinkData*>(smf_Top(a, kSmfStackA));
}

void linkStep(Pass& p, SMBlock* node, TextAttribs* a) {
    const LinkData* link = p.linksEnabled ? currentLink(a) : nullptr;
    if (!link || p.linkRan || !p.insideClip) return;
    const CBox box = boxOf(p, node);
    if (!mouseClickHit(&box, kMouseButtonLeft)) return;
    p.linkRan = true;
    // The click is this link's: later controls of the frame do not see it.
    const std::string href = link->href;
    uiMouseCaptured = 1;
    smf_ActivateLink(p.block, p.link, href.c_str());
}

template <typename Visit>
void walk(SMBlock* node, TextAttribs* a, Pass& p, Visit&& visit) {
    if (node->tagIndex > kSmfRowText && (node->width == 0 || node->x < 0 || node->y < 0)) return;
    if (smf_ApplyAttribNode(a, node)) return;
    if (node->tagIndex == kSmfRowNolink) p.linksEnabled = false;
    if (node->tagIndex == kSmfRowNolinkEnd) p.linksEnabled = true;
    if (node->tagIndex >= 0) visit(node, a);
    for (SMBlock* c : node->children) walk(c, a, p, visit);
}

Pass startPass(SMFBlock* block, float x, float y, SmfLinkHandler link) {
    const float dx = block->scrollMode == 2 ? float(block->scrollX) : 0;
    const float dy = block->scrollMode == 2 ? float(block->scrollY) : 0;
    int mx = 0, my = 0;
    mouseGetPos(&mx, &my);
    float fx = float(mx), fy = float(my);
    unscaleFromScreen(&fx, &fy, true);
    bool inside = true;
    if (const SmfClipRect* r = block->clipRect)
        inside = fx >= r->left && fx < r->right && fy >= r->top && fy < r->bottom;
    Pass p{block, x + dx, y + dy, fx, fy, inside, link};
    return p;
}

void outline(float x, float y, float z, float w, float h, uint32_t color) {
    AtlasTex* white = uiArtWhite();
    const float sx = artStretchX(1, white), sy = artStretchY(1, white);
    displaySpriteClipped(white, x, y, z, w * sx, sy, color);
    displaySpriteClipped(white, x, y + h - 1, z, w * sx, sy, color);
    displaySpriteClipped(white, x, y, z, sx, h * sy, color);
    displaySpriteClipped(white, x + w - 1, y, z, sx, h * sy, color);
}

// The caret's place in the block, from the unscrolled origin: the drawing offsets that keep it
// in the block's box, and what the owner should scroll when a key took it out of the clip.
void keepCaretInView(SMFBlock* block, const Pass& p, const SMBlock* node, float x, float y, float width,
                     float height) {
    const float caretX = x + (g_caret.x - p.x), caretTop = y + node->y;
    const int quarter = int(width) / 4;
    if (caretX < x - float(block->scrollX)) block->scrollX = int(x + float(quarter) - caretX);
    else if (caretX >= x - float(block->scrollX) + width) block->scrollX = int(x + width - float(quarter) - caretX);
    block->scrollX = std::min(block->scrollX, 0);
    if (caretTop < y - float(block->scrollY)) block->scrollY = int(y - caretTop);
    else if (height > 0 && caretTop + node->height > y - float(block->scrollY) + height)
        block->scrollY = int(y + height - (caretTop + node->height));
    block->scrollY = std::min(block->scrollY, 0);

    const SmfClipRect* clip = block->clipRect;
    if (!clip || block->scrollRequest != 0 || !smf_KeyActivity()) return;
    const float top = p.y + node->y, bottom = top + node->height;
    if (bottom > clip->bottom) block->scrollRequest = int(std::ceil(bottom - clip->bottom));
    else if (top < clip->top) block->scrollRequest = -int(std::ceil(clip->top - top));
}

}  // namespace

void smf_Interact(SMFBlock* block, float x, float y, float z, float width, float height, SmfLinkHandler link,
                  const SmfTextDefaults* defaults) {
    if (!block || !block->root) return;
    if (!(height >= 1)) height = block->root->height;  // no height given: the text's own
    block->scrollRequest = 0;
    Pass p = startPass(block, x, y, link);
    const CBox box{x, y, x + width, y + height};
    const SmfSelection* s = smfSelection();
    bool leftClick = mouseClickHit(&box, kMouseButtonLeft);
    bool rightClick = mouseClickHit(&box, kMouseButtonRight);
    p.pressed = mouseIsDown(kMouseButtonLeft) && mouseCollision(&box) && !mouseInputBlocked() &&
                block->interactMode != 1 && (!s->endBlock || s->endBlock == block);
    if (!p.insideClip) leftClick = rightClick = p.pressed = false;
    if (smf_DebugBoxes() >= 1) outline(x, y, z + 50, width, height, p.pressed ? 0x33FF33FFu : 0x006600FFu);

    // A drag outside the text offers this block's start or end, by the mouse's side of it.
    if (smf_KeyState() == kSmfKeyDragOutside && smf_IsBlockSelected(block)) {
        const float dy = p.my < y ? y - p.my : p.my > y + height ? p.my - y - height : 0;
        const bool before = p.my < y || (dy == 0 && p.mx < x);
        smf_OfferDragTarget(block, before ? 0 : block->charCount, dy);
    }
    if (smf_isCurrentlyDragging() && mouseInputBlocked()) smf_ClearSelection();

    const bool mouseOn = block->interactMode != 1 && !contextMenu_isOpen();
    smf_InitTextAttribs(&g_attribs, defaults);
    walk(block->root, &g_attribs, p, [&](SMBlock* node, TextAttribs* a) {
        linkStep(p, node, a);  // pictures inside a link are clicked too
        if (!isText(node)) return;
        if (mouseOn) mouseStep(p, node, a);
        keyboardStep(p, node, a);
    });

    if (leftClick && block->interactMode == 3 && !p.linkRan) {
        smf_SetSelection(block, block->charCount);
    } else if (p.pressed && !p.overText && p.nearestFound && !smf_isCurrentlyDragging()) {
        SmfSelection* sel = smfSelection();
        const bool hadStart = sel->startBlock != nullptr;
        smf_SetSelectionEnd(block, p.nearestIndex);
        if (sel->endBlock == block) {
            if (!hadStart) {
                sel->startBlock = block;
                sel->startIndex = sel->endIndex;
            }
            smf_SetDragging(true);
            smf_SetKeysHandled();
        }
    } else if (rightClick && block->menuItems) {
        smf_OpenTextContextMenu(block);
    }
}

void smf_Select(SMFBlock* block, float x, float y, float width, float height, const SmfTextDefaults* defaults) {
    if (!block || !block->root) return;
    Pass p = startPass(block, x, y, nullptr);
    int from = 0, to = 0;
    const bool anySelected = smf_SelectionRange(block, &from, &to);
    const bool focused = smf_FocusedBlock() == block && block->interactMode != 1;
    const int caret = smf_CaretIndex();
    if (focused) g_caret.known = false;
    const SMBlock* caretNode = nullptr;
    smf_InitTextAttribs(&g_attribs, defaults);
    walk(block->root, &g_attribs, p, [&](SMBlock* node, TextAttribs* a) {
        node->hovered = over(p, node) ? 1 : 0;
        if (!isText(node)) return;
        const int first = node->charIndex, last = first + charsOf(node);
        node->selected = anySelected && from < last && to > first ? 1 : 0;
        if (focused && !g_caret.known && caret >= first && caret <= last) {
            float cx = p.x + node->x;
            if (smf_Kind(node) == kSmfWord) {
                std::vector<float> advances;
                smf_CharAdvances(node, a, &advances);
                for (int i = 0; i < caret - first && i < int(advances.size()); ++i) cx += advances[size_t(i)];
            }
            g_caret = CaretRecord{block, cx, p.y + node->y, node->height, true};
            caretNode = node;
        }
        if (p.linksEnabled && a->stack[kSmfStackA].size() > 1) {
            auto* link = reinterpret_cast<LinkData*>(smf_Top(a, kSmfStackA));
            if (node->hovered) link->hovered = 1;
            if (node->selected) link->selected = 1;
        }
    });
    if (focused && caretNode) keepCaretInView(block, p, caretNode, x, y, width, height);
}
