// Fuzzes the server's invention update against a player whose invention is starting: every
// read ends without a fault, reads no more than the one packed flag, opens the invent window
// only for a set flag, and leaves the invention as it was.
#include <cstdint>
#include <cstring>

#include "character/character.h"
#include "character/invention.h"
#include "entity/entity.h"
#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "net/packet.h"
#include "protocol/gamecmdservices.h"
#include "system/error.h"
#include "system/log.h"

namespace {

Character g_character{};
Entity g_entity{};
int g_opened = 0;

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    errorSetCallback(fuzz::quiet);
    logSetCallback([](int, const char*) {});
    fuzz::quietConsole();
    packetStartup(0);
    GameCmdServices cmds;
    cmds.windowOpen = [](int window) {
        fuzz::check(window == kWindowInvent);
        ++g_opened;
    };
    commSetGameCmdServices(cmds);
    g_character.invention = invention_Create();
    g_entity.pchar = &g_character;
}

using fuzz::packetOver;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUp();
    g_character.invention->state = kInventionState_Starting;
    g_opened = 0;
    Packet* packet = packetOver(data, size);
    ReceiveInventionUpdate(packet, &g_entity);
    const uint32_t read = bsGetCursorBitPosition(&packet->stream);
    pktFree(packet);

    Packet* again = packetOver(data, size);
    const uint32_t flag = pktGetBitsPack(again, 1);
    const bool failed = again->stream.errorFlags != 0;
    fuzz::check(read == bsGetCursorBitPosition(&again->stream));
    pktFree(again);
    fuzz::check(g_opened == (flag != 0 && !failed ? 1 : 0));
    fuzz::check(g_character.invention->state == kInventionState_Starting);
    return 0;
}
