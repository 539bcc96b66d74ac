// Fuzzes the team, league and supergroup blocks of the player's own entity update: the first
// byte picks the reader, the rest is the block; each input reads into the records the inputs
// before it left, so that updates of existing records are reached too.
#include "fuzzutil.h"
#include "gamecmdfuzz.h"
#include "net/bitstream.h"
#include "net/packet.h"
#include "protocol/groups.h"
#include "system/error.h"
#include "system/log.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using Reader = void (*)(Packet*, PlayerGroups*);
constexpr Reader kReaders[] = {&receiveActivePlayer, &leagueReceive, &receiveSupergroup};
int g_inputs = 0;

void setUp() {
    errorSetCallback(fuzz::quiet);
    logSetCallback([](int, const char*) {});
    fuzz::quietConsole();
    packetStartup(0);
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

    PlayerGroups& groups = fuzz::fuzzGroups();
    kReaders[data[0] % 3](packet, &groups);
    pktFree(packet);
    if (groups.teamup) fuzz::check(groups.teamup->memberCount >= 0 && groups.teamup->memberCount <= kTeamMembersMax);
    if (groups.league)
        fuzz::check(groups.league->memberCount >= 0 && groups.league->memberCount <= kLeagueMembersMax);
    if (groups.supergroup) {
        for (const SupergroupRank& rank : groups.supergroup->ranks)
            fuzz::check(std::memchr(rank.title, 0, sizeof rank.title) != nullptr);
    }
    // Now and then everything goes, so that the records are made anew as well.
    if (++g_inputs % 64 == 0) fuzz::resetGameCmds();
    return 0;
}
