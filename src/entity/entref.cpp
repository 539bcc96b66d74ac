// Entity references: resolving a slot and identity to the live entity, and the text form.
#include "entity/entref.h"

#include <cinttypes>
#include <cstdio>

#include "entity/entity.h"

namespace {

// The entity a reference names, or null: the slot's own entity when its identity matches, or
// a player followed by database id to the slot it holds now.
Entity* resolve(EntityRef ref) {
    const uint32_t slot = uint32_t(ref);
    const uint32_t identity = uint32_t(ref >> 32);
    if (slot == 0 || int64_t(slot) >= entitiesMax || !(entInUse[slot] & 1) || !entities[slot]) return nullptr;
    Entity* e = entities[slot];
    if (identity & 0x80000000u) {
        const int dbId = int(identity & 0x7fffffffu);
        if (e->dbId == dbId) return e;
        return entFromDbId(dbId);
    }
    return (uint32_t(e->uniqueId) & 0x7fffffffu) == identity ? e : nullptr;
}

}  // namespace

EntityRef erGetRef(const Entity* e) {
    if (!e) return 0;
    const uint32_t identity =
        e->dbId > 0 ? (uint32_t(e->dbId) | 0x80000000u) : (uint32_t(e->uniqueId) & 0x7fffffffu);
    return (uint64_t(identity) << 32) | uint32_t(e->slot);
}

Entity* erGetEnt(EntityRef ref) { return resolve(ref); }

int erGetIdx(EntityRef ref) {
    const Entity* e = resolve(ref);
    return e ? e->slot : 0;
}

int erGetDbId(EntityRef ref) {
    if (!(ref & kEntityRefPlayerBit)) return 0;
    return int((ref >> 32) & 0x7fffffffu);
}

const char* erToString(const Entity* e) {
    static char buffers[kEntityRefTextBuffers][kEntityRefTextSize];
    static int next = 0;
    char* out = buffers[next];
    next = (next + 1) % kEntityRefTextBuffers;
    std::snprintf(out, kEntityRefTextSize, "%" PRIx64, uint64_t(erGetRef(e)));
    return out;
}

Entity* erGetEntFromString(const char* text) {
    if (!text || !*text) return nullptr;
    uint64_t value = 0;
    int digits = 0;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return nullptr;
        // Past 64 bits the text names no reference at all.
        if (value >> 60) return nullptr;
        value = (value << 4) | uint64_t(d);
        ++digits;
    }
    return digits ? resolve(value) : nullptr;
}
