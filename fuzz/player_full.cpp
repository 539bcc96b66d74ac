// Fuzzes the own player's full update into a player entity (the neighbours' blocks read as the
// tests' stand-ins write them): no read faults, the texts it stores stay within
// their fields, and an unknown class never stops the run (the fatal stop is recorded).
#include "charnetfuzz.h"
#include "entity/entcharnet.h"
#include "entity/entplayerfull.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    charfuzz::setUp();
    static bool installed = [] {
        entCharNetSetFatalHandler([](const char*) {});
        // The neighbours' blocks as the tests' stand-ins write them: one tag byte each.
        EntPlayerFullServices s;
        s.trayReceive = s.trayModeReceive = s.chatSettingsReceive = s.titlesReceive = s.descriptionReceive =
            s.keyProfileReceive = s.friendsReceive = [](Packet* p, Entity*) { pktGetBits(p, 8); };
        s.windowReceive = [](Packet* p, int, bool) { pktGetBits(p, 8); };
        s.optionsReceive = [](Packet* p) { pktGetBits(p, 8); };
        entPlayerFullSetServices(s);
        return true;
    }();
    (void)installed;
    Entity* e = charfuzz::newEntity(true);
    Packet* packet = charfuzz::packetOver(data, size);
    entReceivePlayerFull(packet, e);
    pktFree(packet);
    fuzz::check(std::strlen(e->name) <= size_t(kPlayerFullNameMax));
    fuzz::check(std::strlen(e->pl->comment) < sizeof e->pl->comment);
    fuzz::check(std::strlen(e->pl->primarySetName) <= size_t(kPlayerFullSetNameMax));
    charfuzz::freeEntity(e);
    return 0;
}
