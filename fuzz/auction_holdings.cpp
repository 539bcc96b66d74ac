// Fuzzes what the server's values make of the auction window: the holdings of the character's
// auction inventory (any id, item index, status and counts), the influence, a typed price and the
// catalogue's offer and bid counts, through the own panel's rebuild, tabs, posting checks, claims
// and takes, and the result list's search, filters, sort and status sweep. Nothing is drawn.
// Rows always name an entry of the list, the list never outgrows the holdings, totals are the
// exact 64-bit products, and the sweep's cursor and counts stay inside the results' range.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "character/character.h"
#include "character/defsets.h"
#include "character/invnet.h"
#include "core/earray.h"
#include "economy/auctioncat.h"
#include "economy/auctionhouse.h"
#include "fuzzutil.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "system/error.h"
#include "system/log.h"
#include "widgets/uidialog.h"

namespace {

constexpr int kItems = 6;
constexpr int kHoldingsMax = 24;

struct Reader {
    const uint8_t* data;
    size_t size, at = 0;
    int32_t next() {
        uint32_t v = 0;
        for (int b = 0; b < 4; ++b) v |= uint32_t(at < size ? data[at++] : 0) << (8 * b);
        return int32_t(v);
    }
    bool more() const { return at < size; }
};

Character& player() {
    static Character c{};
    return c;
}
double g_now = 1000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reports go to fuzzutil's quiet callbacks; the panels' own state is built once.
    static const bool once = [] {
        logSetCallback([](int, const char*) {});
        packetStartup(0);
        AuctionHooks h;
        h.buildCatalog = [](std::vector<AuctionCatalogItem>* out) {
            for (int i = 0; i < kItems; ++i) {
                AuctionCatalogItem item;
                item.kind = i % 2 ? kAuctionKindSalvage : kAuctionKindEnhancement;
                item.displayName = item.nameKey = "Veraviri " + std::to_string(i);
                item.id = std::to_string(item.kind) + " Veraviri_" + std::to_string(i) + " 0";
                item.level = i * 9;
                out->push_back(item);
            }
        };
        h.playerCharacter = []() -> const Character* { return &player(); };
        h.saleProceeds = [](int price, int storedInf, int sold, int) {
            return int64_t(price) * sold - int64_t(storedInf);
        };
        auctionSetHooks(h);
        auctionInitCatalog();
        auctionSetClockForTests([] { return g_now; });
        g_AuctionConfig = AuctionConfig{0.05f, 0.0f, 10};
        return true;
    }();
    (void)once;
    auctionHouseResetForTests();
    auctionSetClockForTests([] { return g_now; });
    commNewInputPacket();
    Reader r{data, size};
    const int count = size ? data[0] % (kHoldingsMax + 1) : 0;
    r.at = 1;

    std::vector<AucInvItem> holdings(static_cast<size_t>(count));
    AuctionInventory inv{};
    for (AucInvItem& a : holdings) {
        a = AucInvItem{r.next(), r.next() % (kItems + 2), r.next() % 7, r.next(), r.next(), r.next(),
                       r.next(),  r.next(),                0,             0,        0};
        eaPush(&inv.items, &a);
    }
    inv.present = true;
    player() = Character{};
    player().aucInv = &inv;
    player().influence = r.next();
    player().auctionSlots = 20;
    std::string price;
    for (int i = 0; i < 12 && r.more(); ++i) price += char('0' + (r.next() & 0x7fffffff) % 10);

    auctionOwnRefresh(&player());
    AuctionOwn& own = auctionOwn();
    fuzz::check(own.entries.size() <= holdings.size());
    for (int tab = 0; tab <= 5; ++tab) {
        for (const AuctionOwnRow& row : auctionOwnRows(tab)) fuzz::check(row.entry >= 0 && size_t(row.entry) < own.entries.size());
        fuzz::check(auctionOwnTabCount(tab) >= 0);
    }
    auctionEditNext(1);
    own.priceText = price;
    int64_t each = 0;
    for (char ch : price) each = std::min<int64_t>(each * 10 + (ch - '0'), 2147483647);
    for (const AuctionOwnEntry& e : own.entries) {
        const int64_t total = auctionPostTotal(e);
        fuzz::check(total == each * e.storedCount);
        auctionPostAllowed(e, &player());
        fuzz::check(auctionFeeForAmount(total) >= 10);
    }
    auctionPost(&player());
    const size_t before = own.entries.size();
    for (size_t i = own.entries.size(); i-- > 0;) {
        if (i % 2) auctionClaimInf(int(i), &player());
        else if (i < own.entries.size()) auctionTakeItems(int(i));
    }
    fuzz::check(own.entries.size() <= before);
    auctionClaimAllInf(&player());

    // The catalogue's counts as the server set them, then a search over indices.
    for (int i = 0; i < kItems; ++i) {
        auto* item = const_cast<AuctionCatalogItem*>(&auctionCatalog()[size_t(i)]);
        item->forSale = r.next();
        item->bidding = r.next();
    }
    AuctionSearch& s = auctionSearch();
    s.haveIndices = true;
    for (int i = 0; i < 8; ++i) s.indices.push_back(r.next() % (kItems + 3));
    s.levelText[0] = std::to_string(r.next() & 63);
    s.forSaleOnly = r.next() & 1;
    s.biddingOnly = r.next() & 1;
    auctionRunSearch();
    AuctionResults& res = auctionResults();
    auctionHeaderClick(1 + (r.next() & 0x7fffffff) % 5);
    auctionSortResults();
    std::vector<int> noted;
    const auto rows = auctionFilterRows(&noted);
    fuzz::check(rows.size() <= res.list.size() && noted.size() <= res.list.size());
    auctionResultMessages();
    for (int step = 0; step < 6; ++step) {
        auctionStatusRefresh(noted, step == 0);
        g_now += step == 0 ? 5 : 0.34;
        fuzz::check(res.cursor >= 0 && res.cursor <= res.highest + kAuctionSweepBatch);
    }
    player().aucInv = nullptr;
    eaDestroy(&inv.items);
    auctionHouseResetForTests();
    dialogResetForTests();
    commNewInputPacket();
    return 0;
}
