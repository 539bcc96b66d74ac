/*
 * Allocates tree nodes from one pool, caches how tall a node and its shown children are, and walks
 * the tree to draw the rows in view. A node's onDraw serves both passes: with draw 0 it answers
 * the row's height, with 1 it paints. Display measures a node only while its height is negative,
 * so a change of width, scale or content has to go through uiTreeNodeRemeasure, which also
 * corrects the ancestors' sums. Default rows share one text block, which holds the text of the row
 * handled last.
 */
#include "widgets/uitree.h"

#include <cmath>
#include <cstring>

#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/mempool.h"
#include "font/smf.h"
#include "graphics/atlas.h"
#include "ui/sprite.h"
#include "ui/uiframe.h"
#include "widgets/uibox.h"
#include "widgets/uimouse.h"

namespace {

MemoryPool* s_pool = nullptr;
int s_live = 0;
SMFBlock* s_rowText = nullptr;
SmfTextDefaults s_rowAttribs;

constexpr float kIndent = 10.0f;

// Children go first, so onFree finds its node still readable but its child list already destroyed.
// The parent's list is not touched here; uiTreeNode_Free unlinks the top node beforehand.
void freeSubtree(uiTreeNode* node) {
    for (int i = 0; i < eaSize(&node->children); ++i) freeSubtree(node->children[i]);
    eaDestroy(&node->children);
    if (node->onFree) node->onFree(node);
    mpFree(s_pool, node);
    --s_live;
}

void addToAncestors(uiTreeNode* node, float amount) {
    for (uiTreeNode* p = node->parent; p; p = p->parent) p->height += amount;
}

// The answer points at one static record that the next call overwrites. The scale goes in as a
// rounded percentage, 0.75 as 75.
const SmfTextDefaults* rowAttribs(float scale) {
    s_rowAttribs = smfDefaultAttribs;
    s_rowAttribs.value[kSmfStackScale] = intptr_t(std::lround(100 * scale));
    return &s_rowAttribs;
}

}  // namespace

uiTreeNode* uiTreeNode_Create() {
    if (!s_pool) {
        s_pool = createMemoryPool("uiTreeNode", __FILE__, __LINE__);
        initMemoryPool(s_pool, sizeof(uiTreeNode), 128);
    }
    auto* node = static_cast<uiTreeNode*>(mpAlloc(s_pool));
    std::memset(node, 0, sizeof *node);
    // Zero would pass for a measured height, so the cleared record gets -1 to make the first
    // display measure it.
    node->height = -1;
    node->ownHeight = -1;
    node->onDraw = &uiTreeDrawDefault;
    ++s_live;
    return node;
}

void uiTreeNode_Free(uiTreeNode* node) {
    if (!node) return;
    if (node->parent) eaFindAndRemove(&node->parent->children, node);
    freeSubtree(node);
}

int uiTreeNodeLiveCount() { return s_live; }

void uiTreeNodeMeasure(uiTreeNode* node, float width, float scale) {
    if (!node) return;
    const float own = node->onDraw ? node->onDraw(node, 0, 0, 0, width, scale, 0) : 0.0f;
    // A row of 24.6 counts as 24. A callback's -1 stays -1, which asks for another measurement at
    // the next display.
    node->ownHeight = std::trunc(own);
    node->height = node->ownHeight;
    if (!(node->flags & kTreeExpanded)) return;
    for (int i = 0; i < eaSize(&node->children); ++i) {
        uiTreeNode* child = node->children[i];
        uiTreeNodeMeasure(child, width - kIndent * scale, scale);
        // A child that could not be measured holds -1 and must not shrink the sum: own row 24 with
        // children 24 and -1 gives 48.
        if (child->height > 0) node->height += child->height;
    }
}

void uiTreeNodeRemeasure(uiTreeNode* node, float width, float scale) {
    if (!node) return;
    // The old height leaves the ancestors before the new one joins them: growing from 24 to 72
    // raises their sums by 48.
    if (node->height > 0) addToAncestors(node, -node->height);
    uiTreeNodeMeasure(node, width, scale);
    if (node->height > 0) addToAncestors(node, node->height);
}

float uiTreeDisplayNode(uiTreeNode* node, int depth, float x, float* y, float top, float z, float width,
                        float* budget, float scale, int draw) {
    if (!node) return 0;
    if (node->height < 0) uiTreeNodeMeasure(node, width, scale);
    if (draw && top <= *y + node->height) {
        // The budget may already be negative by up to this row's height. A row cut by the top is
        // charged its visible part: top 100, *y 90 and height 25 cost 15.
        if (top <= *y + node->ownHeight && node->ownHeight + *budget >= 0) {
            node->onDraw(node, x, *y, z, width, scale, 1);
            *budget -= *y < top ? *y + node->ownHeight - top : node->ownHeight;
        }
        *y += node->ownHeight;
        // Read after onDraw, because a click handled there can toggle the flag and remeasure the
        // node.
        if (node->flags & kTreeExpanded) {
            // A row that changes its children's list while drawing sees the new list next frame.
            for (int i = 0; i < eaSize(&node->children); ++i) {
                uiTreeNode* child = node->children[i];
                uiTreeDisplayNode(child, depth + 1, x + kIndent * scale, y, top, z, width - kIndent * scale, budget,
                                  scale, !(child->flags & kTreeNoDraw));
            }
        }
        return node->height;
    }
    *y += node->height;
    return node->height;
}

float uiTreeDrawDefault(uiTreeNode* node, float x, float y, float z, float width, float scale, int draw) {
    if (!s_rowText) s_rowText = smfblock_Create();
    const char* key = static_cast<const char*>(node->data);
    const char* found = key ? localizedFindMessage(key) : nullptr;
    const char* text = found ? found : key ? key : "";
    if (s_rowText && text != s_rowText->text) s_rowText->text = text;
    float h = 0;
    if (!draw) {
        if (!s_rowText) return -1.0f;
        h = float(smf_ParseAndFormat(text, s_rowText, 0, 0, 0, width, 100000, false, false, false, rowAttribs(scale),
                                     nullptr));
        return kIndent * scale + h;
    }
    h = float(smf_Display(s_rowText, x + 19 * scale, y + 2 * scale, z, width - 19 * scale, 100000, false, false,
                          rowAttribs(scale), nullptr));
    CBox row;
    BuildCBox(&row, x, y, width, 5 * scale + h);
    const bool over = mouseCollision(&row);
    drawFrame(10, 2, x, y, z - 0.5f, width, 5 * scale + h, 1.0f, over ? 0x7BFCA43Fu : 0xFFFFFF3Fu,
              over ? 0x7BFCA41Eu : 0xFFFFFF1Eu, kFrameModeNormal);
    // Toggling waits until the text is drawn and h is taken: remeasuring re-enters this function
    // with draw 0 and loads the shared block with other text. The arrow below then shows the new
    // state.
    if (mouseClickHit(&row, kMouseButtonLeft)) {
        node->flags ^= kTreeExpanded;
        uiTreeNodeRemeasure(node, width, scale);
    }
    constexpr uint32_t kWhite = 0xFFFFFFFFu;
    if (node->flags & kTreeExpanded)
        displaySpriteClipped(atlasLoadTexture("Jelly_arrow_down.tga"), x + 6 * scale, y + 8 * scale, z, scale * 0.5f,
                             scale, kWhite);
    else
        displaySpriteClipped(atlasLoadTexture("teamup_arrow_expand.tga"), x + 10 * scale, y + 5 * scale, z, scale,
                             scale * 0.4f, kWhite);
    return kIndent * scale + h;
}
