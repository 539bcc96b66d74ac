// Enhancement records: creation and destruction.
#include "character/boost.h"

#include <algorithm>

#include "character/charlinks.h"
#include "core/mempool.h"

namespace {

MemoryPool* pool() {
    static MemoryPool* s_pool = [] {
        MemoryPool* p = createMemoryPool("Boost", __FILE__, __LINE__);
        initMemoryPool(p, sizeof(Boost), kBoostPoolChunk);
        return p;
    }();
    return s_pool;
}

}  // namespace

Boost* boost_Create(const BasePower* base, int slot, Power* parent, int level, int combines,
                    const float* vars, int varCount, const BoostComponent* components,
                    int componentCount) {
    auto* boost = static_cast<Boost*>(mpAlloc(pool()));
    if (!boost) return nullptr;
    *boost = Boost{};
    boost->ppowBase = base;
    boost->idx = slot;
    boost->ppowParent = parent;
    boost->iLevel = level;
    boost->iNumCombines = combines;
    if (vars) std::copy_n(vars, std::clamp(varCount, 0, kBoostVarCount), boost->afVars);
    if (components)
        std::copy_n(components, std::clamp(componentCount, 0, kBoostComponentCount),
                    boost->aComponents);
    return boost;
}

void boost_Destroy(Boost* boost) {
    if (!boost) return;
    if (boost->pDisplay && charServices().boostFreeDisplay) charServices().boostFreeDisplay(boost);
    boost->pDisplay = nullptr;
    mpFree(pool(), boost);
}
