// The tree: an expandable outline of rows, each drawn by its node's callback, with heights kept
// per node so that the owner can scroll the whole tree inside a clip box.
#pragma once

#include <cstdint>

struct uiTreeNode;

using uiTreeFreeFn = void (*)(uiTreeNode* node);
// Measures (draw 0) or draws (draw 1) the node's own row and answers its height.
using uiTreeDrawFn = float (*)(uiTreeNode* node, float x, float y, float z, float width, float scale, int draw);

inline constexpr int kTreeExpanded = 1;  // children show
inline constexpr int kTreeNoDraw = 2;    // not drawn, still takes its height

struct uiTreeNode {
    int flags;
    float height;     // with the shown descendants; -1: to be measured
    float ownHeight;  // the node's own row; -1: to be measured
    uiTreeNode** children;  // owned, in display order
    uiTreeNode* parent;
    void* data;       // the owner's; a message key for the default row
    uiTreeFreeFn onFree;
    uiTreeDrawFn onDraw;
};

uiTreeNode* uiTreeNode_Create();
// Frees the node and its descendants, calling each one's onFree; the node leaves its parent.
void uiTreeNode_Free(uiTreeNode* node);
void uiTreeNodeMeasure(uiTreeNode* node, float width, float scale);
// Measures again and corrects every ancestor's height by the difference.
void uiTreeNodeRemeasure(uiTreeNode* node, float width, float scale);
// Shows the subtree at (x, *y) above the visible top; *y and *budget move on. The node's height.
float uiTreeDisplayNode(uiTreeNode* node, int depth, float x, float* y, float top, float z, float width,
                        float* budget, float scale, int draw);
float uiTreeDrawDefault(uiTreeNode* node, float x, float y, float z, float width, float scale, int draw);

int uiTreeNodeLiveCount();  // records taken from the pool and not freed (tests)

// Five pointers and three 32-bit fields: the pool takes its record size from sizeof.
static_assert(sizeof(uiTreeNode) == 16 + 5 * sizeof(void*), "flags, two heights, padding, five pointers");
