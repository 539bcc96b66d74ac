// Fuzzes the auction inventory's escaped text, as the map server sends it in the inventory
// update, and one holding's text: what parses is written back and read again to the same text;
// what does not leaves the held inventory as it was.
//
// The first byte picks the reader (bit 0: one holding, else the whole inventory); the rest is
// the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bases/aucinv.h"
#include "core/earray.h"
#include "core/estring.h"
#include "fuzzutil.h"

namespace {

// The inventory held between inputs: the last one that parsed.
AuctionInv* g_held = [] {
    AuctionInv* i = aucInvCreate();
    i->InventorySize = 3;
    eaPush(&i->Items, aucInvItemCreateFor("11 Veraviri_Gear 0"));
    return i;
}();

std::string textOf(const AuctionInv* inv) {
    char* s = nullptr;
    estrCreate(&s);
    aucInvToText(inv, &s);
    std::string out(s, size_t(estrLength(&s)));
    estrDestroy(&s);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        AuctionInvItem* item = nullptr;
        if (aucInvItemFromText(text.c_str(), &item)) {
            char* once = nullptr;
            estrCreate(&once);
            aucInvItemToText(item, &once);
            AuctionInvItem* again = nullptr;
            fuzz::check(aucInvItemFromText(once, &again));
            char* twice = nullptr;
            estrCreate(&twice);
            aucInvItemToText(again, &twice);
            fuzz::check(std::string(once) == std::string(twice));
            aucInvItemDestroy(again);
            estrDestroy(&once);
            estrDestroy(&twice);
        }
        aucInvItemDestroy(item);
        return 0;
    }
    AuctionInv* const before = g_held;
    const std::string beforeText = textOf(before);
    if (!aucInvFromText(text.c_str(), &g_held)) {
        fuzz::check(g_held == before && textOf(g_held) == beforeText);
        return 0;
    }
    fuzz::check(eaSize(&g_held->Items) <= kAucInvItemsMax);
    const std::string once = textOf(g_held);
    AuctionInv* again = nullptr;
    fuzz::check(aucInvFromText(once.c_str(), &again));
    fuzz::check(textOf(again) == once);
    aucInvDestroy(again);
    return 0;
}
