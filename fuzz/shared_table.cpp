// Fuzzes the check a client makes of a hash table in shared memory that other clients change
// (the shared heap's block table, the shared string table). A table of string keys is built in
// an arena by the shared allocator, then bytes of the arena are overwritten. Whatever they
// become, the check stays inside the arena; a table it accepts can be searched, walked, added
// to and removed from without leaving the arena or probing for ever, and stays one it accepts.
//
// Input: one byte of slot count, the keys separated by '\n' up to a zero byte, then patches of
// four bytes (a 16-bit offset into the arena, a kind and a value).
#include "core/sharedrange.h"
#include "core/stashtable.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzzutil.h"

namespace {

constexpr std::size_t kArena = 1 << 16;
constexpr std::size_t kKeysMax = 200;
alignas(16) uint8_t g_arena[kArena];
std::size_t g_used = 0;

void* fromArena(std::size_t bytes) {
    bytes = (bytes + 15) & ~std::size_t(15);
    if (bytes > kArena - g_used) return nullptr;
    void* p = g_arena + g_used;
    g_used += bytes;
    return p;
}
void toArena(void*) {}  // the arena is emptied for each input

const StashSharedAllocator kArenaAllocator = {fromArena, toArena};
// What the table may use: what the arena had handed out when it was checked. Later pieces come
// from beyond it, as a heap never hands out again memory in use.
SharedRange g_ranges[1];

// A key stored in the arena, as the heap keeps its names.
const char* storedKey(const std::string& text) {
    auto* p = static_cast<char*>(fromArena(text.size() + 1));
    if (p) std::memcpy(p, text.c_str(), text.size() + 1);
    return p;
}

bool check(StashTable table) {
    g_ranges[0] = {uintptr_t(g_arena), g_used};
    const StashSharedCheck check = {g_ranges, 1, nullptr, nullptr, nullptr};
    return stashTableCheckShared(table, &check);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (stashSetSharedAllocator(&kArenaAllocator), true);
    (void)ready;
    if (size < 1) return 0;
    std::memset(g_arena, 0, sizeof g_arena);
    g_used = 0;
    StashTable table =
        stashTableCreateWithStringKeys(data[0] % 64, kStashCreateSharedMemory, __FILE__, __LINE__);
    if (!table) return 0;
    std::size_t at = 1;
    std::vector<std::string> keys;
    std::string key;
    for (; at < size && data[at] != 0; ++at) {
        if (data[at] != '\n') {
            key += char(data[at]);
            continue;
        }
        if (keys.size() < kKeysMax) keys.push_back(key);
        key.clear();
    }
    if (!key.empty() && keys.size() < kKeysMax) keys.push_back(key);
    ++at;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const char* stored = storedKey(keys[i]);
        if (!stored) break;
        // Every third key goes again, so removed slots are there too.
        if (stashAddInt(table, stored, int(i), false) && i % 3 == 2) stashRemove(table, stored);
    }
    fuzz::check(check(table));

    for (; at + 4 <= size; at += 4) {
        std::size_t offset = (std::size_t(data[at]) | std::size_t(data[at + 1]) << 8) % g_used;
        uint8_t kind = data[at + 2], value = data[at + 3];
        if (kind & 1) {
            offset &= ~(sizeof(void*) - 1);
            uintptr_t word = kind & 2 ? uintptr_t(g_arena) + std::size_t(value) * (kind >> 2)
                                      : uintptr_t(value) << (kind >> 4);
            if (offset + sizeof word <= g_used) std::memcpy(g_arena + offset, &word, sizeof word);
        } else {
            g_arena[offset] = value;
        }
    }
    if (!check(table)) return 0;

    // Accepted: searches end, and walks and changes stay in the arena.
    for (const std::string& k : keys) {
        const void* stored = nullptr;
        if (stashGetKey(table, k.c_str(), &stored))
            fuzz::check(sharedRangeHoldsText(g_ranges, 1, stored));
    }
    StashTableIterator it;
    StashElement element;
    stashGetIterator(table, &it);
    while (stashGetNextElement(&it, &element))
        fuzz::check(sharedRangeHoldsText(g_ranges, 1, stashElementGetKey(element)));
    for (int i = 0; i < 12; ++i) {
        const char* stored = storedKey("Roreduzaro" + std::to_string(i));
        if (!stored) break;
        stashAddInt(table, stored, i, false);
    }
    if (!keys.empty()) stashRemove(table, keys[0].c_str());
    // Everything it uses now, old and new, is in what the arena handed out.
    fuzz::check(check(table));
    return 0;
}
