// Fuzzes the map server's level-up command (83) through the game-command loop with the level-up
// screens' own preparation installed. The first byte is the character's level index (0..49), the
// second the levels from which the schedules grant a power (low nibble) and a slot (high
// nibble). Whatever arrives, only the power choice (9) or the slot placement (11) is opened (or
// the respecification, 16, by its own command 84), the level-up screen opened starts afresh,
// and the character's level is never changed by the command.
#include <cstddef>
#include <cstdint>

#include "character/character.h"
#include "character/charlevel.h"
#include "character/schedules.h"
#include "core/earray.h"
#include "economy/levelpower.h"
#include "economy/levelspec.h"
#include "fuzzutil.h"
#include "ownplayer.h"
#include "protocol/clientcomm.h"
#include "protocol/contactcmds.h"
#include "protocol/gamecmdservices.h"

namespace {

Entity* g_me = nullptr;
int g_menu = -1;
int g_badLevel = 0;

void setUp() {
    fuzz::startCommands();
    contactCmdsInstallHandlers();
    g_me = fuzz::ownPlayer(100);
    GameCmdServices game{};  // nothing else answers: no other command can move the level
    game.characterLevel = [] { return g_me->pchar ? int(g_me->pchar->level) : -1; };
    game.canBuyPower = [](int level) { return character_CanBuyPower(level, g_me->pchar); };
    game.canAssignBoost = [](int level) { return character_CanAssignBoost(level, g_me->pchar); };
    game.preparePowerSelection = &levelPowerPrepare;
    game.startMenu = [](int menu) {
        g_menu = menu;
        // What a menu switch does to the slot screen, as the economy installs it.
        levelSpecClearSlotChoices();
        levelSpecPrepare();
    };
    game.badLocalCharacter = [] { ++g_badLevel; };
    commSetGameCmdServices(game);
    eaiPush(&g_Schedules.powers.piPower, 0);
    eaiPush(&g_Schedules.powers.piAssignableBoost, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    if (size < 2 || size > 4096) return 0;
    Character* c = g_me->pchar;
    c->level = data[0] % 50;
    g_Schedules.powers.piPower[0] = data[1] & 0x0F;
    g_Schedules.powers.piAssignableBoost[0] = data[1] >> 4;
    levelPower().entered = true;
    levelSpec().entered = true;
    g_menu = -1;
    g_badLevel = 0;
    commNewInputPacket();
    fuzz::receiveCommands(data + 2, size - 2);
    fuzz::check(c->level == data[0] % 50);
    fuzz::check(g_menu == -1 || g_menu == kMenuPowerSelection || g_menu == kMenuEnhancementSlots ||
                g_menu == kMenuRespec);
    if (g_menu == kMenuPowerSelection) fuzz::check(!levelPower().entered);
    if (g_menu == kMenuEnhancementSlots) fuzz::check(!levelSpec().entered);
    levelSpecResetForTests();
    levelPowerResetForTests();
    return 0;
}
