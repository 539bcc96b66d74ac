// Fuzzes the character slot cache's file reader with arbitrary texts, settles the entries
// against a small character list, and checks that what a save writes reads back to the same
// entries.
#include "frontend/slotcache.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SlotCache cache;
    cache.account = "veraviri";
    cache.server = "Tavenor Deep";
    cache.roster.names = {"Ilsa", "EMPTY", "Brannoc the Grey", "Pell \"Ash\""};
    cache.readText(std::string(reinterpret_cast<const char*>(data), size));
    const int chosen = cache.settle();
    if (chosen < -1 || chosen >= int(cache.roster.names.size())) __builtin_trap();
    for (int j = 0; j < 60; ++j) {
        const int shown = cache.displayIndex(j);
        if (shown < -1 || shown >= int(cache.roster.names.size())) __builtin_trap();
    }
    cache.drop(0, 2, "Ilsa");
    const std::string text = cache.writeText();
    // A line past the reader's 1000 characters comes back in pieces: no round trip to check.
    size_t longest = 0;
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
        end = std::min(text.find('\n', start), text.size());
        longest = std::max(longest, end - start);
    }
    if (longest >= size_t(kSlotCacheLineChars) - 1) return 0;
    SlotCache again;
    again.account = cache.account;
    again.server = cache.server;
    again.roster = cache.roster;
    again.readText(text);
    // The save wrote the array backwards; read back, it is the same entries reversed.
    const auto& a = cache.entries();
    const auto& b = again.entries();
    if (a.size() != b.size()) __builtin_trap();
    {
        for (size_t i = 0; i < a.size(); ++i) {
            const SlotCacheEntry& x = a[a.size() - 1 - i];
            if (x.account != b[i].account || x.server != b[i].server || x.character != b[i].character ||
                x.slot != b[i].slot)
                __builtin_trap();
        }
    }
    return 0;
}
