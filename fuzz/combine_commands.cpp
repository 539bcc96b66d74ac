// Fuzzes the combine panel's three server answers (109 combine, 110 booster, 111 catalyst)
// through the game-command loop. The first byte sets the panel up: its state (0..9) and which
// of a first, a second and a booster it holds. Whatever arrives, an answer changes nothing
// unless the panel was waiting, no client command is written, and the flights that follow end
// with the panel in one of its states and choosing again once they are over.
#include <cstddef>
#include <cstdint>

#include "character/boost.h"
#include "character/powerdefs.h"
#include "character/salvage.h"
#include "economy/enhcombine.h"
#include "economy/enhmanage.h"
#include "fuzzutil.h"
#include "net/packet.h"
#include "ownplayer.h"
#include "protocol/clientcomm.h"
#include "protocol/economycmds.h"
#include "protocol/gamecmdservices.h"
#include "widgets/uifx.h"

namespace {

BasePower g_def{};
Salvage g_booster{};

void setUp() {
    fuzz::startCommands();
    economyCmdsInstallHandlers();
    GameCmdServices game = commGameCmdServices();
    game.combineResult = [](int which, int success) { combineSpecReceiveResult(which, success); };
    commSetGameCmdServices(game);
    fuzz::ownPlayer(100);
    g_booster.pchName = kBoosterSalvage;
    packetStartup(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    if (size == 0 || size > 4096) return 0;
    manageResetForTests();
    uiFx_ClearAll();
    commNewInputPacket();
    CombineState& g = combineState();
    const int start = data[0] % 10;
    g.mode = 1;
    g.state = start;
    // Nothing is sent without a first, so a waiting panel always holds one.
    if ((data[0] & 0x10) || start == kCombineWaiting) g.first = boost_Create(&g_def, 0, nullptr, 10, 0, nullptr, 0, nullptr, 0);
    // Nor without a partner: a second, a booster or a catalyst.
    const bool partner = (data[0] & 0x60) != 0;
    if ((data[0] & 0x20) || (start == kCombineWaiting && !partner))
        g.second = boost_Create(&g_def, 3, nullptr, 12, 0, nullptr, 0, nullptr, 0);
    if (data[0] & 0x40) g.booster = &g_booster;
    for (CombineMove& m : g.moves) m.progress = 1;
    const uint32_t written = commInputPacket()->stream.bitLength;
    fuzz::receiveCommands(data + 1, size - 1);
    if (start != kCombineWaiting) fuzz::check(g.state == start);
    fuzz::check(g.state >= 0 && g.state <= kCombineDone);
    for (int frame = 0; frame < 400; ++frame) {
        combineStepMoves(1);
        combineSpecFinishResult(nullptr, 1);
        uiFx_ClearAll();
        fuzz::check(g.state >= 0 && g.state <= kCombineDone);
    }
    if (start == kCombineWaiting && g.state != kCombineWaiting) fuzz::check(g.state == kCombineChooseFirst);
    fuzz::check(commInputPacket()->stream.bitLength == written);
    manageResetForTests();
    return 0;
}
