// Fuzzes the reward choice (129) through the game-command loop into the reward choice window,
// then draws the window and accepts. Whatever arrives: at most 32 rows are kept, nothing is
// selected until the player picks, a row's text holds no markup unless a message of the store
// gave it, and an accept sends only an index the window holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/language/msgstore.h"
#include "economy/rewardchoice.h"
#include "fuzzutil.h"
#include "ownplayer.h"
#include "protocol/clientcomm.h"
#include "protocol/economycmds.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapcmds.h"
#include "ui/uiwindows.h"

namespace {

void setUp() {
    fuzz::startCommands();
    economyCmdsInstallHandlers();
    MessageStore* store = msCreate(false);
    initMessageStore(store, 0, nullptr);
    msLoadFromMemory(store, "\"RewardShield\" \"Take the <b>shield</b>\"\n");
    localizedSetMainStore(store);
    rewardChoiceInstall();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    if (size > 8192) return 0;
    rewardChoiceResetForTests();
    commNewInputPacket();
    fuzz::receiveCommands(data, size);
    const RewardChoiceState& s = rewardChoiceState();
    fuzz::check(s.choices.size() <= kRewardChoicesKept);
    fuzz::check(s.selected == -1);
    for (const RewardChoiceRow& row : s.choices)
        fuzz::check(row.label.find('<') == std::string::npos || row.label == "Take the <b>shield</b>");
    int rows = 0;
    for (int i = 0; i < int(s.choices.size()); ++i) rows += rewardChoiceSelect(i) ? 1 : 0;
    commNewInputPacket();
    if (rows) fuzz::check(rewardChoiceAccept());
    Packet* sent = fuzz::packetOver(commInputPacket()->stream.data, (commInputPacket()->stream.bitLength + 7) / 8);
    sent->stream.bitLength = commInputPacket()->stream.bitLength;
    if (rows) {
        fuzz::check(pktGetBitsPack(sent, 1) == CLIENTINP_REWARDCHOICE);
        fuzz::check(int(pktGetBitsPack(sent, 3)) == s.selected && s.selected < int(s.choices.size()));
    }
    pktFree(sent);
    return 0;
}
