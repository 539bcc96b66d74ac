// The character-and-effect tree made for a test and dropped afterwards, so that the tests after
// it find the process without one, as they would alone.
#pragma once

#include "anim/gfxtree.h"
#include "core/mempool.h"

namespace fxtest {

inline void dropCharacterTree() {
    GfxTree* tree = gfxTreeCharacters();
    while (GfxNode* n = tree->root) gfxTreeDelete(n);
    if (tree->pool) destroyMemoryPool(tree->pool);
    tree->pool = nullptr;
    tree->root = tree->tail = nullptr;
}

}  // namespace fxtest
