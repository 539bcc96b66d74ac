// Fuzzes the server's copy of the list views' column widths: eight packed widths read by the
// protocol's receiver into the saved-width table and the bound columns. A received width never
// takes a column outside its limits, a first 0 leaves the table alone, and what the table then
// sends is what it holds.
#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "net/bitstream.h"
#include "protocol/clientcomm.h"
#include "protocol/gamecmdservices.h"
#include "protocol/playersettings.h"
#include "widgets/install.h"
#include "widgets/uilistview.h"

#include <cmath>
#include <cstring>

namespace {

const bool kInstalled = (widgetsInstallLists(), true);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)kInstalled;
    listViewResetForTests();
    UIListView* list = listViewCreate();
    ListViewHeader* h = list->header.get();
    listViewAddColumn(h, "SG Name", nullptr, 40, 250, 1);
    listViewAddColumn(h, "FriendName", nullptr, 10, 10, 1);  // a column that cannot resize at all
    listViewAddColumn(h, "Map", nullptr, 60, 20, 1);         // a maximum below its minimum
    int before[kListSavedWidths];
    listViewGetSavedWidths(before);

    Packet* peek = fuzz::packetOver(data, size);
    uint32_t first = pktGetBitsPack(peek, kDividerBits);
    for (int i = 1; i < kListSavedWidths; ++i) pktGetBitsPack(peek, kDividerBits);
    const bool complete = peek->stream.errorFlags == 0;
    pktFree(peek);

    Packet* packet = fuzz::packetOver(data, size);
    receiveDividers(packet);
    pktFree(packet);

    int after[kListSavedWidths];
    listViewGetSavedWidths(after);
    // A short record or a first 0 keeps the client's widths.
    if (!complete || first == 0) fuzz::check(std::memcmp(after, before, sizeof after) == 0);
    for (const auto& c : h->columns) {
        fuzz::check(std::isfinite(c->width));
        fuzz::check(c->width >= c->minWidth);
        fuzz::check(c->width <= std::max(c->minWidth, c->maxWidth));
    }
    // The table goes back to the server as it stands: eight widths read back the same.
    commNewInputPacket();
    uiNet_sendDividers(after);
    Packet* sent = commInputPacket();
    Packet* back = fuzz::packetOver(sent->stream.data, (sent->stream.bitLength + 7) / 8);
    pktGetBitsPack(back, 1);
    for (int w : after) fuzz::check(pktGetBitsPack(back, kDividerBits) == uint32_t(w));
    pktFree(back);
    commFreeInputPacket();
    listViewDestroy(list);
    return 0;
}
