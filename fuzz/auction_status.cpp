// Fuzzes the auction's four server commands (history, item status, batch and list status) over
// a small catalogue, read one after another while the input lasts. Counts change only inside the
// catalogue and the history cache never holds more than eleven records.
#include <cstring>

#include "economy/auctioncat.h"
#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "net/packet.h"
#include "system/error.h"
#include "system/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        errorSetCallback(fuzz::quiet);
        logSetCallback([](int, const char*) {});
        fuzz::quietConsole();
        packetStartup(0);
        AuctionHooks h;
        h.buildCatalog = [](std::vector<AuctionCatalogItem>* out) {
            for (int i = 0; i < 3; ++i) {
                AuctionCatalogItem item;
                item.kind = 11;
                item.displayName = "Veraviri " + std::to_string(i);
                item.id = "11 Veraviri_" + std::to_string(i) + " 0";
                out->push_back(item);
            }
        };
        auctionSetHooks(h);
        auctionInitCatalog();
        return true;
    }();
    (void)once;
    if (size < 1) return 0;
    Packet* packet = fuzz::packetOver(data + 1, size - 1);
    for (int round = 0; round < 16 && !pktEnd(packet) && packet->stream.errorFlags == 0; ++round) {
        switch ((data[0] >> ((round % 4) * 2)) & 3) {
        case 0: auctionReceiveHistory(packet, 162); break;
        case 1: auctionReceiveItemStatus(packet, 163); break;
        case 2: auctionReceiveBatchItemStatus(packet, 164); break;
        default: auctionReceiveListItemStatus(packet, 165); break;
        }
        fuzz::check(auctionHistoryCache().size() <= size_t(kAuctionHistoryKept));
        fuzz::check(auctionCatalog().size() == 3);
        for (const AuctionHistory& hist : auctionHistoryCache())
            fuzz::check(hist.entries.size() <= kAuctionMaxHistoryEntries);
    }
    pktFree(packet);
    return 0;
}
