// Characters: the pool, creation and destruction of what the entity update fills, and the
// origin look-ups of the create block.
#include "character/character.h"

#include <cstring>

#include "character/origins.h"
#include "core/earray.h"
#include "core/mempool.h"
#include "core/nocase.h"
#include "entity/entparts.h"
#include "entity/enttext.h"

namespace {

MemoryPool* g_pool;

MemoryPool* pool() {
    if (!g_pool) {
        g_pool = createMemoryPool("Character", __FILE__, __LINE__);
        initMemoryPool(g_pool, sizeof(Character), kCharacterPoolChunk);
    }
    return g_pool;
}

void freeStatusEffects(Character* c) {
    for (int i = 0; i < eaSize(&c->statusEffects); ++i) entTextFree(c->statusEffects[i]);
    eaDestroy(&c->statusEffects);
}

const CharacterOrigins& originList(int list) { return list ? g_VillainOrigins : g_CharacterOrigins; }

}  // namespace

Character* character_Alloc() { return static_cast<Character*>(mpAlloc(pool())); }

void character_Free(Character* c) {
    if (c) mpFree(pool(), c);
}

void character_Create(Character* c, Entity* e, const CharacterOrigin* origin,
                      const CharacterClass* characterClass) {
    character_Destroy(c);
    std::memset(c, 0, sizeof *c);
    c->entity = e;
    c->origin = origin;
    c->characterClass = characterClass;
    if (entParts().levelFinalize) entParts().levelFinalize(c, false);
}

void character_CreateAndGrant(Character* c, Entity* e, const CharacterOrigin* origin,
                              const CharacterClass* characterClass) {
    character_Create(c, e, origin, characterClass);
    if (entParts().grantAutoIssuePowers) entParts().grantAutoIssuePowers(c);
}

void character_Destroy(Character* c) {
    if (!c) return;
    freeStatusEffects(c);
}

void character_SetStatusEffects(Character* c, const char* const* names, int count) {
    const int had = eaSize(&c->statusEffects);
    // Names that did not change keep their copies: the steady stream of updates allocates
    // nothing.
    for (int i = 0; i < count; ++i) {
        if (i < had) entTextSet(&c->statusEffects[i], names[i]);
        else eaPush(&c->statusEffects, entTextDup(names[i]));
    }
    for (int i = had - 1; i >= count; --i) entTextFree(static_cast<char*>(eaRemove(&c->statusEffects, i)));
}

const CharacterOrigin* origin_FromName(int list, const char* name) {
    if (!name) return nullptr;
    const CharacterOrigins& origins = originList(list);
    for (int i = 0; i < eaSize(&origins.ppOrigins); ++i) {
        const CharacterOrigin* o = origins.ppOrigins[i];
        if (o && o->pchName && nocase::equal(o->pchName, name)) return o;
    }
    return nullptr;
}

const CharacterOrigin* origin_FromIndex(int list, int index) {
    const CharacterOrigins& origins = originList(list);
    if (index < 0 || index >= eaSize(&origins.ppOrigins)) return nullptr;
    return origins.ppOrigins[index];
}
