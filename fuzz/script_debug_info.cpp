// Fuzzes the map server's script debug info (game command 133): up to four messages read one
// after another; each either fails (the loop would stop) or is taken whole, and the lists stay
// inside their caps with every name and value cut to 99 characters.
#include <cstring>

#include "devtools/scriptdbg.h"
#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "net/packet.h"

namespace {

void checkLists() {
    fuzz::check(scriptDebugScriptCount() <= kScriptDebugScriptsMax);
    fuzz::check(scriptDebugSignalCount() <= kScriptDebugPairsMax && scriptDebugVarCount() <= kScriptDebugPairsMax);
    for (int i = 0; i < scriptDebugScriptCount(); ++i)
        fuzz::check(std::strlen(scriptDebugScriptAt(i)->name) <= size_t(kScriptTextMax));
    for (int i = 0; i < scriptDebugVarCount(); ++i) {
        const ScriptDebugPair* v = scriptDebugVarAt(i);
        fuzz::check(std::strlen(v->name) <= size_t(kScriptTextMax) && std::strlen(v->value) <= size_t(kScriptTextMax));
        // Sorted: names beginning with "_" first, then byte order.
        if (i) {
            const ScriptDebugPair* prev = scriptDebugVarAt(i - 1);
            const bool up = prev->name[0] == '_', vu = v->name[0] == '_';
            fuzz::check(up != vu ? up : std::strcmp(prev->name, v->name) <= 0);
        }
    }
    for (int i = 0; i < scriptDebugScriptCount(); ++i) scriptDebugTimeText(*scriptDebugScriptAt(i), 12345);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::packetsStarted();
    scriptDebugResetForTests();
    Packet* packet = fuzz::packetOver(data, size);
    for (int i = 0; i < 4 && !pktEnd(packet) && !packet->stream.errorFlags; ++i) {
        scriptDebugReceive(packet);
        checkLists();
    }
    pktFree(packet);
    scriptDebugResetForTests();
    return 0;
}
