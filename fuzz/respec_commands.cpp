// Fuzzes the map server's respecification commands (125 open, 84 level-up open, 128 answer)
// through the game-command loop with the respecification's own services installed. The first
// byte is the character's level index (0..49); bit 0 of the second says whether a sent build is
// awaited. The player holds one enhancement in its inventory. Whatever arrives (other commands
// of the loop may open their own screens), the game is asked for only after an awaited answer,
// the enhancement goes only with an awaited answer, and the level never changes.
#include <cstddef>
#include <cstdint>

#include "character/boost.h"
#include "character/character.h"
#include "character/powerdefs.h"
#include "economy/respec.h"
#include "fuzzutil.h"
#include "ownplayer.h"
#include "protocol/clientcomm.h"
#include "protocol/clientcommreceive.h"
#include "protocol/contactcmds.h"
#include "protocol/economycmds.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapcmds.h"
#include "protocol/mapservices.h"
#include "ui/uimenu.h"

namespace {

Entity* g_me = nullptr;
int g_menu = -1;
BasePower g_enhancement{};

void setUp() {
    fuzz::startCommands();
    contactCmdsInstallHandlers();
    economyCmdsInstallHandlers();
    commSetGameCmdHandler(SERVER_VALIDATE_RESPEC, &respecReceiveResult);
    g_me = fuzz::ownPlayer(100);
    GameCmdServices game{};
    game.characterLevel = [] { return g_me->pchar ? int(g_me->pchar->level) : -1; };
    game.respecTooLow = &respecTooLowCheck;
    game.respecOpened = &respecOpened;
    game.startMenu = [](int menu) { g_menu = menu; };
    commSetGameCmdServices(game);
    MapLinkServices link = commMapServices();
    link.respecClear = [] { respecClear(false); };
    commSetMapServices(link);
    g_enhancement.pchName = g_enhancement.pchFullName = "Veraviri_Dmg";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    if (size < 2 || size > 4096) return 0;
    Character* c = g_me->pchar;
    c->level = data[0] % 50;
    const bool awaited = (data[1] & 1) != 0;
    if (!c->boosts[0]) c->boosts[0] = boost_Create(&g_enhancement, 0, nullptr, 5, 0, nullptr, 0, nullptr, 0);
    respecResetForTests();
    respecFlags().pending = awaited;
    g_menu = -1;
    commNewInputPacket();
    fuzz::receiveCommands(data + 2, size - 2);
    fuzz::check(c->level == data[0] % 50);
    if (g_menu == MENU_GAME) fuzz::check(awaited);
    if (!c->boosts[0]) fuzz::check(awaited);
    respecResetForTests();
    return 0;
}
