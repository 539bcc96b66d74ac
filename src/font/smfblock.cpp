// SMF nodes and blocks: their pools, creation, copying and destruction, and the display entry
// points that parse again only when the text's Adler-32 changes and lay out again only when the
// size or the default scale does.
#include "font/smf.h"
#include "font/smfselect.h"

#include "core/mempool.h"
#include "graphics/atlas.h"
#include "ui/screenscale.h"
#include "widgets/uibox.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "widgets/uiclipper.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// Both pools start null and are created by pool() on the first allocation, so a node or block can
// be freed only after one has been made.
MemoryPool* g_nodePool = nullptr;
MemoryPool* g_blockPool = nullptr;
// Working stacks shared by all blocks, one set for layout and one for drawing. Each is filled from
// the caller's defaults just before its pass, so neither may be read as the state of a particular
// block.
TextAttribs g_layoutAttribs;
TextAttribs g_drawAttribs;
SmfSelection g_selection{};
SmfImageHooks g_imageHooks;
// The block smf_SetText uses when its caller passes none. It is created on first need, and
// smfblock_Destroy clears the pointer if this block is destroyed.
SMFBlock* g_defaultBlock = nullptr;
int g_debugBoxes = 0;
int g_parses = 0;
int g_formats = 0;

// The slot remembers the pool between calls, so the name and size count only on the first call for
// each slot.
MemoryPool* pool(MemoryPool** slot, const char* name, size_t size) {
    if (!*slot) {
        *slot = createMemoryPool(name, __FILE__, __LINE__);
        initMemoryPool(*slot, size, 64);
    }
    return *slot;
}

// The release must match how the data was made: the data of an `a` row is a LinkData made with
// new, whose string needs its destructor, while other rows hold malloc memory. A node that doesn't
// own its data keeps its pointer untouched.
void freeData(SMBlock* node) {
    if (!node->ownsData || !node->data) return;
    if (node->tagIndex == kSmfRowA)
        delete static_cast<LinkData*>(node->data);
    else
        std::free(node->data);
    node->data = nullptr;
    node->ownsData = false;
}

}  // namespace

SmfSelection* smfSelection() { return &g_selection; }
void smfSetImageHooks(const SmfImageHooks& hooks) { g_imageHooks = hooks; }
const SmfImageHooks& smfImageHooks() { return g_imageHooks; }
void smf_SetDebugBoxes(int level) { g_debugBoxes = level; }
int smf_DebugBoxes() { return g_debugBoxes; }
int smf_ParseCount() { return g_parses; }
int smf_FormatCount() { return g_formats; }

// ---- Nodes

SMBlock* smblock_Create() {
    // The pool hands out raw memory, so the node is constructed in place and every field starts at
    // zero. That includes tagIndex, and 0 is a real tag row, so a root has to be set to -1 by its
    // creator.
    void* memory = mpAlloc(pool(&g_nodePool, "SMBlock", sizeof(SMBlock)));
    return new (memory) SMBlock{};
}

SMBlock* smblock_CreateChild(SMBlock* parent, bool container) {
    if (!parent) return nullptr;
    SMFBlock* block = parent->block;
    if (block) {
        // The root is counted too: a fresh block starts at 1, so it accepts 19999 further nodes
        // before this returns null. Callers must handle that null. A parent without a block has no
        // limit.
        if (block->nodeCount >= kSmfMaxNodes) return nullptr;
        ++block->nodeCount;
    }
    SMBlock* n = smblock_Create();
    n->isContainer = container;
    n->parent = parent;
    n->block = block;
    parent->children.push_back(n);
    return n;
}

// Frees the subtree depth first, then the node's data, then the node. The destructor is called by
// hand because mpFree only takes back memory and the children vector has its own. The parent's
// list isn't changed, so the caller must drop its pointer to the node.
void sm_DestroyBlock(SMBlock* node) {
    if (!node) return;
    for (size_t i = node->children.size(); i-- > 0;) {
        sm_DestroyBlock(node->children[i]);
        node->children[i] = nullptr;
    }
    freeData(node);
    node->~SMBlock();
    mpFree(g_nodePool, node);
}

// ---- Blocks

SMFBlock* smfblock_Create() {
    void* memory = mpAlloc(pool(&g_blockPool, "SMFBlock", sizeof(SMFBlock)));
    auto* b = new (memory) SMFBlock{};
    b->text.reserve(64);
    b->plainText.reserve(64);
    b->root = smblock_Create();
    b->root->isContainer = true;
    b->root->tagIndex = -1;
    b->root->block = b;
    b->nodeCount = 1;
    return b;
}

// Copies text, modes and settings but not the node tree: the copy keeps its own new root, with no
// children.
SMFBlock* smfblock_Copy(const SMFBlock* from) {
    if (!from) return nullptr;
    SMFBlock* b = smfblock_Create();
    SMBlock* root = b->root;
    *b = *from;
    // The assignment overwrote this pointer with the source's root. Without putting it back, two
    // blocks would own one tree and the second destruction would free it again.
    b->root = root;
    b->nodeCount = 1;
    b->plainText.clear();
    b->laidOut = false;
    // The rectangle is owned by its block and deleted with it, so the copy needs its own.
    b->clipRect = from->clipRect ? new SmfClipRect(*from->clipRect) : nullptr;
    return b;
}

// Leaves the block itself alive but without a tree. The pointers are nulled, so a second call does
// no harm, and smf_ParseAndFormat takes a null root as a reason to parse.
void smfblock_FreeContents(SMFBlock* b) {
    if (!b) return;
    b->keySound.clear();
    b->refuseSound.clear();
    delete b->clipRect;
    b->clipRect = nullptr;
    b->groupName.clear();
    b->tabGroup.clear();
    b->text.clear();
    b->plainText.clear();
    sm_DestroyBlock(b->root);
    b->root = nullptr;
}

void smfblock_Destroy(SMFBlock* b) {
    if (!b) return;
    // Done while the block is still whole, before its contents and memory go.
    smf_ForgetBlock(b);
    // Otherwise the next smf_SetText without a block would write into freed memory.
    if (g_defaultBlock == b) g_defaultBlock = nullptr;
    smfblock_FreeContents(b);
    b->~SMFBlock();
    mpFree(g_blockPool, b);
}

void smf_DumpBlocks(const SMBlock* node, int depth, std::string* out) {
    if (!node || !out) return;
    char line[256];
    out->append(size_t(depth) * 2, ' ');
    // The index is checked before the table is read, so a node with an odd tagIndex is printed by
    // number instead.
    if (node->tagIndex >= 0 && node->tagIndex < kSmfTagCount)
        std::snprintf(line, sizeof line, "%-6.6s: ", smfTagTable[node->tagIndex].name);
    else if (node->tagIndex == -1)
        std::snprintf(line, sizeof line, "block: ");
    else
        std::snprintf(line, sizeof line, "%-3d: ", node->tagIndex);
    *out += line;
    if (node->ownsData && node->tagIndex == kSmfRowText && node->data) {
        std::snprintf(line, sizeof line, "\"%-30.30s\" ", static_cast<const char*>(node->data));
        *out += line;
    }
    std::snprintf(line, sizeof line, "  (%fx%f)  (%fx%f)  (%f, %f)\n", double(node->minWidth), double(node->minHeight),
                  double(node->width), double(node->height), double(node->x), double(node->y));
    *out += line;
    if (!node->children.empty()) {
        out->append(size_t(depth) * 2, ' ');
        *out += "{\n";
        for (const SMBlock* c : node->children) smf_DumpBlocks(c, depth + 1, out);
        out->append(size_t(depth) * 2, ' ');
        *out += "}\n";
    }
}

// ---- Display

int smf_ParseAndFormat(const char* text, SMFBlock* block, float x, float y, float z, float width, float height,
                       bool interact, bool forceReparse, bool forceReformat, const SmfTextDefaults* defaults,
                       SmfLinkHandler link) {
    (void)x, (void)z, (void)link, (void)interact;
    // Written as a negated comparison so that NaN is refused along with negative widths.
    if (!block || !(width >= 0)) return 0;
    // Sizes become whole numbers: kept where they convert exactly.
    constexpr float kLargest = 1.0e6f;
    if (!std::isfinite(width)) width = 0;
    width = std::min(width, kLargest);
    if (height > kLargest) height = kLargest;
    // Zero, negative and NaN heights mean "not given": the last laid-out height is used, or 99999
    // when there is none. If a first call with 0 yields a root 120 high, the second call compares
    // 120 with the stored 99999 and lays out once more; from then on the heights agree.
    if (!(height >= 1) || !std::isfinite(height)) {
        height = block->root ? std::trunc(block->root->height) : 0;
        if (height < 1) height = 99999;
    }
    // Compares pointers, not contents: it only avoids assigning the block's own buffer to itself.
    // Any other pointer sets textChanged, even when the characters are equal; whether to parse is
    // decided by the checksum below.
    if (text && text != block->text.c_str()) {
        block->text = text;
        block->textChanged = true;
    }
    const int w = int(width), h = int(height);
    bool reformat = forceReformat || !block->laidOut || w != block->layoutWidth || h != block->layoutHeight;
    // The scale default is the only one compared. A caller that changes another default, such as
    // the face, must pass forceReformat to have the layout follow.
    if (defaults && int(defaults->value[kSmfStackScale]) != block->lastScale) {
        block->lastScale = int(defaults->value[kSmfStackScale]);
        reformat = true;
    }
    const uint32_t sum =
        uint32_t(adler32(adler32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(block->text.data()),
                         uInt(block->text.size())));
    bool reparse = forceReparse || !block->root || sum != block->textChecksum;
    // Text sizes are in reference units of the screen they were measured on.
    int sw = 0, sh = 0;
    screenTargetSize(&sw, &sh);
    const bool screenChanged = sw != block->parseScreenW || sh != block->parseScreenH;
    // noReparse wins over everything, including forceReparse and a missing root. The checksum and
    // screen size are stored only when a parse happens, so a change held back by the flag is still
    // noticed once it is cleared.
    if ((reparse || screenChanged) && !block->noReparse) {
        block->textChecksum = sum;
        block->parseScreenW = sw;
        block->parseScreenH = sh;
        sm_DestroyBlock(block->root);
        block->root = nullptr;
        smf_CreateAndParse(block, block->text.c_str());
        ++g_parses;
        // The new nodes have no positions yet, so a parse must be followed by a layout even at an
        // unchanged size.
        reformat = true;
    }
    if (reformat && block->root) {
        block->layoutY = int(y);
        block->layoutWidth = w;
        block->layoutHeight = h;
        block->laidOut = true;
        smf_InitTextAttribs(&g_layoutAttribs, defaults);
        smf_Format(block->root, w, block->formatMode, &g_layoutAttribs);
        ++g_formats;
    }
    return block->root ? int(block->root->height) : 0;
}

namespace {
// Resets the marks on the whole tree. Links keep a second pair of marks in their LinkData, which
// must be reset with the node's own.
void clearStates(SMBlock* node) {
    node->hovered = node->selected = 0;
    if (node->tagIndex == kSmfRowA && node->data) {
        auto* l = static_cast<LinkData*>(node->data);
        l->hovered = l->selected = 0;
    }
    for (SMBlock* c : node->children) clearStates(c);
}
}  // namespace

int smf_Display(SMFBlock* block, float x, float y, float z, float width, float height, bool forceReparse,
                bool forceReformat, const SmfTextDefaults* defaults, SmfLinkHandler link) {
    if (!block || !(width >= 0)) return 0;
    // Under a position mode of screen pixels the caller placed the block in pixels beside its
    // sprites; the block lays out, draws and takes the mouse in reference units.
    if (callerScalesPositions()) {
        unscaleFromScreen(&x, &y, false);
        unscaleFromScreen(&width, &height, false);
    }
    block->displayed = true;
    smf_NoteDisplayed(block);
    // Null text means "keep the block's text"; callers set it beforehand, as smf_SetText does.
    smf_ParseAndFormat(nullptr, block, x, y, z, width, height, true, forceReparse, forceReformat, defaults, link);
    if (!block->root) return 0;
    smf_Interact(block, x, y, z, width, height, link, defaults);
    // Interaction receives the block and the link handler, so the root is checked again before the
    // tree is walked.
    if (!block->root) return 0;
    // The order matters: smf_Interact still sees the marks left by the previous frame, and
    // smf_Select starts from a tree without marks.
    clearStates(block->root);
    smf_Select(block, x, y, width, height, defaults);
    const bool clip = block->clipRect != nullptr;
    if (clip) {
        // The sprite layer clips to the top of the clip stack; the block's rectangle goes there.
        const SmfClipRect& r = *block->clipRect;
        UIBox box{r.left, r.top, r.right - r.left, r.bottom - r.top};
        clipperPush(&box);
        if (g_debugBoxes >= 2) {
            AtlasTex* white = uiArtWhite();
            const float w = box.width, h = box.height;
            const float sx = artStretchX(1, white), sy = artStretchY(1, white);
            // Four strips one unit thick. The bottom and right ones start one unit inside the
            // edge, since the clip just pushed would cut them off outside it.
            displaySpriteClipped(white, r.left, r.top, z + 50, w * sx, sy, 0xFF0000FF);
            displaySpriteClipped(white, r.left, r.bottom - 1, z + 50, w * sx, sy, 0xFF0000FF);
            displaySpriteClipped(white, r.left, r.top, z + 50, sx, h * sy, 0xFF0000FF);
            displaySpriteClipped(white, r.right - 1, r.top, z + 50, sx, h * sy, 0xFF0000FF);
        }
    }
    smf_InitTextAttribs(&g_drawAttribs, defaults);
    smf_RenderBegin();
    // The scroll offset moves the drawing only; smf_Interact and smf_Select above were given the
    // unscrolled position.
    const float dx = block->scrollMode == 2 ? float(block->scrollX) : 0;
    const float dy = block->scrollMode == 2 ? float(block->scrollY) : 0;
    smf_Render(block->root, &g_drawAttribs, x + dx, y + dy, z);
    // Pairs with the push above. A return added between the two would leave this block's rectangle
    // clipping whatever is drawn next.
    if (clip) clipperPop();
    block->interacted = false;
    return int(block->root->height);
}

int smf_RenderBlockWithCallback(SMFBlock* block, float x, float y, float z, float width, float height,
                                bool forceReparse, bool forceReformat, const SmfTextDefaults* defaults,
                                SmfLinkHandler link) {
    return smf_Display(block, x, y, z, width, height, forceReparse, forceReformat, defaults, link);
}

int smf_SetText(SMFBlock* block, const char* text, float x, float y, float z, float width, float height,
                bool forceReparse, bool forceReformat, const SmfTextDefaults* defaults, SmfLinkHandler link,
                const char* groupName, bool selectable) {
    if (!block) {
        if (!g_defaultBlock) g_defaultBlock = smfblock_Create();
        block = g_defaultBlock;
    }
    // Compared exactly: a change of case alone is a new text to show.
    if (text && block->text != text) {
        block->text = text;
        block->textChanged = true;
    }
    // Each call sets the modes anew, so settings made earlier by the caller are lost. Neither
    // value is 3, the mode the edit functions require, so a block shown this way can't be typed
    // into.
    block->interactMode = selectable ? 2 : 1;
    block->formatMode = 2;
    block->inputMode = 1;
    block->scrollMode = 1;
    block->plainCopyMode = 2;
    block->maskMode = 1;
    block->menuItems = 0;
    block->maxLength = 1023;
    block->align = 1;
    block->groupName = groupName ? groupName : "";
    block->tabGroup.clear();
    block->tabOrder = 0;
    return smf_Display(block, x, y, z, width, height, forceReparse, forceReformat, defaults, link);
}

void smf_SetEditSounds(SMFBlock* block) {
    if (!block) return;
    block->keySound = "type2";
    block->refuseSound = "mouseover";
}

void smf_SetClipRect(SMFBlock* block, float x, float y, float width, float height) {
    if (!block) return;
    // Allocated once and then reused. The edges are stored, not the size: x 10 with width 100
    // gives left 10 and right 110.
    if (!block->clipRect) block->clipRect = new SmfClipRect{};
    *block->clipRect = {x, y, x + width, y + height};
}
