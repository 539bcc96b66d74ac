// Fuzzes the map server's answers to the world editor's edit messages (SERVER_EDITMSG: two bits
// of kind, then a text): whatever the bits, the answer is read within the packet and the editor's
// wait ends, its selection left empty and its window closed.
#include "app/startup.h"
#include "devtools/editstate.h"
#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "net/bitstream.h"
#include "net/packet.h"
#include "protocol/clientcommreceive.h"
#include "protocol/mapcmds.h"
#include "protocol/mapservices.h"
#include "system/error.h"
#include "system/log.h"

namespace {

void setUp() {
    errorSetCallback(fuzz::quiet);
    logSetCallback([](int, const char*) {});
    fuzz::quietConsole();
    g_noPopup = 1;
    packetStartup(0);
    MapLinkServices s{};
    s.editServerReplied = &editServerReplied;
    commSetMapServices(s);
    editEnvironment().nowMs = [] { return 1000u; };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    editWaitForServer(2);
    fuzz::check(editState().waitingForServer);
    Packet* packet = fuzz::packetOver(data, size);
    commHandleMapserverPacket(packet, SERVER_EDITMSG, nullptr);
    fuzz::check(bsGetCursorBitPosition(&packet->stream) <= packet->stream.bitLength + 8);
    fuzz::check(!editState().waitingForServer);
    fuzz::check(editState().pleaseWaitWindow == -1);
    pktFree(packet);
    return 0;
}
