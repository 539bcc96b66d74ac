// Fuzzes what the map server sends over the map link: the first byte picks the message (0 runs
// the game-command loop on its own), the rest is the packet. The loop has the link's own game
// commands and every handler of the server connections' modules (text, dialogs, offers,
// combat, script widgets, groups, contacts, levels, travel, floaters, sound, map, cutscenes,
// state), with stand-ins for the subsystems above.
#include "protocol/clientcommreceive.h"

#include "app/cmdcontrol.h"
#include "app/cmdgame.h"
#include "app/cmdparse.h"
#include "fuzzutil.h"
#include "gamecmdfuzz.h"
#include "net/bitstream.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/gamecmds.h"
#include "protocol/mapcmds.h"
#include "protocol/mapservices.h"
#include "protocol/scriptui.h"
#include "system/error.h"
#include "system/log.h"
#include "textparser/cmdoldparse.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

// Every message the handler routes but the forced logout, which ends the process.
constexpr int kMessages[] = {SERVER_UPDATE,        SERVER_ALLENTS,          SERVER_CMDSHORTCUTS,
                             SERVER_CONNECT_MSG,   SERVER_GROUPS,           SERVER_DYNAMIC_DEFS,
                             SERVER_EDITMSG,       SERVER_DEBUGCMD,         SERVER_SENDENTDEBUGMENU,
                             SERVER_MAP_XFER_WAIT, SERVER_MAP_XFER_LOADING, SERVER_MAP_XFER,
                             SERVER_GAME_CMDS,     SERVER_PERFORMANCE_UPDATE, SERVER_CSR_BUG_REPORT,
                             SERVER_LARGE_PACKET};

void setUp() {
    errorSetCallback(fuzz::quiet);
    logSetCallback([](int, const char*) {});
    fuzz::quietConsole();
    packetStartup(0);
    cmdControlInstall();
    cmdGameInit();
    MapLinkServices s;
    // An entity block of one packed count, as the loop's tests use.
    s.receiveEntities = [](Packet* p, bool) {
        pktGetBitsPack(p, 1);
        return true;
    };
    commSetMapServices(s);
    gameCmdsInstall();
    fuzz::installGameCmdStandIns();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    if (size < 1) return 0;
    Packet* packet = pktCreate(__FILE__, __LINE__);
    const uint32_t bytes = uint32_t(size - 1);
    while (packet->stream.capacity < bytes) pktGrowBuffer(&packet->stream);
    if (bytes) std::memcpy(packet->stream.data, data + 1, bytes);
    packet->stream.bitLength = bytes * 8;
    packet->stream.size = bytes;
    packet->flags = 0;
    bsChangeMode(&packet->stream, kBsModeRead);

    const int pick = data[0] % int(std::size(kMessages) + 1);
    if (pick == 0) {
        commReceiveCommands(packet, -1);
    } else {
        fuzz::check(commHandleMapserverPacket(packet, kMessages[pick - 1], nullptr) >= 0);
    }
    fuzz::check(std::memchr(commDoorCommand(), 0, kDoorCommandMax + 1) != nullptr);
    const PlayerGroups& groups = fuzz::fuzzGroups();
    fuzz::check(!groups.teamup && !groups.league);  // only the update's readers make them
    int widgets = 0;
    ScriptUiWidget* const* list = scriptUiWidgets(&widgets);
    for (int i = 0; i < widgets; ++i) fuzz::check(list[i]->paramCount >= 0);
    pktFree(packet);

    // What a packet leaves behind does not pile up from one input to the next.
    commNewInputPacket();
    cmdServerIndexClear();
    cmdServerNamesClear();
    cmdQueueClear(&g_controlState.sendQueue);
    commSetMapXferPending(false);
    fuzz::resetGameCmds();
    return 0;
}
