// Task-force and leveling-pact records.
#include "entity/grouprecords.h"

#include <cstdlib>
#include <cstring>

#include "core/mempool.h"
#include "core/standin.h"
#include "entity/entity.h"
#include "entity/entlooksvc.h"
#include "entity/entservices.h"

namespace {

// Creates, clears and frees two kinds of group record and answers challenge queries on an entity's
// task force. Task forces are plain heap blocks owning a name, costume and parts, while pacts come
// from one pool built on first use.
constexpr int kPactPoolChunk = 1;
MemoryPool* g_pactPool = nullptr;

MemoryPool* pactPool() {
    if (!g_pactPool) {
        g_pactPool = createMemoryPool("LevelingPact", __FILE__, __LINE__);
        initMemoryPool(g_pactPool, sizeof(LevelingPact), kPactPoolChunk);
    }
    return g_pactPool;
}

bool challengeInRange(int n) { return n >= 1 && n <= 31; }

}  // namespace

TaskForce* taskforce_Create() { return static_cast<TaskForce*>(std::calloc(1, sizeof(TaskForce))); }

void taskforce_Clear(TaskForce* tf) {
    if (!tf) return;
    std::free(tf->name);
    if (tf->costume && VTR_HOOK_INSTALLED(entSvcCostume(), destroy)) entSvcCostume().destroy(tf->costume);
    if (tf->npcParts && VTR_HOOK_INSTALLED(entLookCostume(), npcPartsFree)) entLookCostume().npcPartsFree(tf->npcParts);
    // Zeroing also drops the freed pointers, so clearing the same record twice is harmless.
    std::memset(tf, 0, sizeof *tf);
}

void taskforce_Free(TaskForce* tf) {
    taskforce_Clear(tf);
    std::free(tf);
}

LevelingPact* levelingPact_Create() { return static_cast<LevelingPact*>(mpAlloc(pactPool())); }

void levelingPact_Clear(LevelingPact* pact) {
    if (pact) std::memset(pact, 0, sizeof *pact);
}

void levelingPact_Free(LevelingPact* pact) {
    if (pact) mpFree(pactPool(), pact);
}

// Challenge n sits in bit n - 1, so n = 3 tests bit 2. The range check runs before the shift and
// keeps it within 0..30.
bool taskforce_HasChallenge(const Entity* e, int n) {
    return e && e->taskforce && challengeInRange(n) && (e->taskforce->challengeMask >> (n - 1)) & 1u;
}

// A result of 0 can mean either unset or set with value 0.
int taskforce_ChallengeValue(const Entity* e, int n) {
    return taskforce_HasChallenge(e, n) ? e->taskforce->challengeValues[n - 1] : 0;
}
