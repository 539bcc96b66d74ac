// Fuzzes the salvage window's two server commands through the game-command loop: the open
// request (224) and the use-now answer (130), with or without a remembered use-now item, and
// then answers yes to every question they queued. Whatever arrives, the only client command
// written is an open of a known salvage, and the only console line run is the use-now command
// with the remembered salvage's name as one quoted argument.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/keybind.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "economy/salvagewin.h"
#include "entity/entity.h"
#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "net/packet.h"
#include "ownplayer.h"
#include "protocol/clientcomm.h"
#include "protocol/economycmds.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapcmds.h"
#include "widgets/uidialog.h"

namespace {

Salvage g_crate{}, g_pack{};
const char** g_rewards = nullptr;
std::string g_line;
int g_lines = 0;

void setUp() {
    fuzz::startCommands();
    economyCmdsInstallHandlers();
    GameCmdServices game = commGameCmdServices();
    game.salvageUseStatus = &salvageImmediateUseStatus;
    game.salvageFind = [](const char* name) -> const void* { return salvageFindByName(name); };
    game.salvageOpenConfirm = [](const void* s) { salvageOpenConfirm(static_cast<const Salvage*>(s)); };
    commSetGameCmdServices(game);
    eaPush(&g_rewards, "VeraviriRewards");
    g_crate.pchName = g_crate.pchDisplayName = "Veraviri_Crate";
    g_pack.pchName = g_pack.pchDisplayName = "Veraviri_Pack";
    g_pack.flags = kSalvageFlag_ImmediateUse;
    for (Salvage* s : {&g_crate, &g_pack}) {
        s->ppchRewardTables = g_rewards;
        eaPush(&g_SalvageDefs.ppSalvage, s);
    }
    fuzz::ownPlayer(100);
    static KeyBindProfile recorder{};
    recorder.handler = [](const char* line, int, int) {
        g_line = line;
        ++g_lines;
        return 1;
    };
    keybind_pushProfile(&recorder);
    packetStartup(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    if (size == 0 || size > 4096) return 0;
    commNewInputPacket();
    dialogClearQueue(0);
    g_lines = 0;
    if (data[0] & 1) salvageUseNowAsk(&g_pack);
    commNewInputPacket();
    fuzz::receiveCommands(data + 1, size - 1);
    // Yes to every question, as a player would.
    for (int guard = 0; guard < 64 && !dialogQueueList().empty(); ++guard) {
        Dialog* d = dialogQueueList().front();
        dialogAnswer(d, d->onButton1);
    }
    fuzz::check(g_lines <= 1);
    if (g_lines) fuzz::check(g_line == "open_salvage_by_name \"Veraviri_Pack\"");
    const Packet* out = commInputPacket();
    Packet* sent = fuzz::packetOver(out->stream.data, (out->stream.bitLength + 7) / 8);
    sent->stream.bitLength = out->stream.bitLength;
    while (!pktEnd(sent) && sent->stream.errorFlags == 0) {
        fuzz::check(pktGetBitsPack(sent, 1) == CLIENTINP_OPEN_SALVAGE);
        const char* name = pktGetString(sent);
        fuzz::check(name && (std::strcmp(name, "Veraviri_Crate") == 0 || std::strcmp(name, "Veraviri_Pack") == 0));
    }
    pktFree(sent);
    return 0;
}
