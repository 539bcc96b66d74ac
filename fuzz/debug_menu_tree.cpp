// Fuzzes the debug menu's tree as the map server sends it: the tree is read (prefix pairs, nesting
// held to 32) or refused whole, every item's size lies inside the message (a last zero byte may
// lie in the clean byte after it), and the rows it shows are found again by number.
#include <cstring>

#include "devtools/debugmenu.h"
#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "net/packet.h"

namespace {

void checkItem(const DebugMenuItem* item, int depth, uint32_t bits) {
    fuzz::check(depth <= kDebugMenuDepthMax + 1);
    // A last string's zero byte may lie in the clean byte after the data.
    fuzz::check(item->packetBits >= 0 && uint32_t(item->packetBits) <= bits + 8);
    fuzz::check(std::strlen(item->displayText) <= size_t(kDebugMenuTextMax));
    fuzz::check(std::strlen(item->commandText) <= size_t(kDebugMenuTextMax));
    for (const DebugMenuItem* c = item->firstChild; c; c = c->nextSibling) {
        fuzz::check(c->parent == item);
        checkItem(c, depth + 1, bits);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::packetsStarted();
    Packet* packet = fuzz::packetOver(data, size);
    DebugMenuItem* root = debugMenuReadTree(packet);
    if (root) {
        checkItem(root, 0, packet->stream.bitLength);
        const int rows = debugMenuVisibleCount(root);
        fuzz::check(debugMenuItemAtRow(root, rows - 1) != nullptr);
        fuzz::check(debugMenuItemAtRow(root, rows) == nullptr);
        debugMenuItemFree(root);
    }
    pktFree(packet);
    return 0;
}
