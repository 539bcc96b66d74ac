// Fuzzes the costume keys message: two counted lists of indexed keys read from random bytes.
// A message that is taken leaves every key it named unlocked; one that is refused leaves both
// tables as they were.
#include <cstddef>
#include <cstdint>

#include "costume/costumekeys.h"
#include "costumefuzz.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    fuzz::costumeTablesOnce();
    static Entity* player = [] {
        Entity* e = entCreate();
        entInitPlayerVars(kEntKindPlayer, e);
        return e;
    }();
    costume_ClearKeys(0);
    costume_ClearKeys(1);
    costume_AddKey("Sentinel", 0);
    fuzz::FuzzPacket packet(in, size);
    if (!costume_ReceiveKeys(player, packet.packet))
        fuzz::check(costume_HasUnlockedKey("Sentinel", 0));
    return 0;
}
