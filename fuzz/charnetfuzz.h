// Shared by the character-transfer fuzz programs: quiet reports, the character kit (definitions,
// salvage items, links, entities), concept items, and a packet over the input.
#pragma once

#include <cstdint>
#include <cstring>

#include "character/character.h"
#include "character/charlinks.h"
#include "character/charnet.h"
#include "character/concept.h"
#include "character/itemdict.h"
#include "character/powerdict.h"
#include "character/powerload.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "file/conprint.h"
#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "net/packet.h"
#include "support/character/charkit.h"
#include "system/error.h"
#include "system/log.h"
#include "textparser/parserread.h"

namespace charfuzz {

inline void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    errorSetCallback(fuzz::quiet);
    logSetCallback([](int, const char*) {});
    conSetLinePrinter([](const char*) {});
    fuzz::quietConsole();
    packetStartup(0);
    charkit::loadPowers();
    charkit::installLinks();
    concept_Install();
}

inline Entity* newEntity(bool player) { return charkit::newEntity(player); }
inline void freeEntity(Entity* e) { entFree(e); }

using fuzz::packetOver;

// What the packet holds once written, read back from its start.
inline Packet* readBack(Packet* written) {
    bsChangeMode(&written->stream, kBsModeRead);
    return written;
}

}  // namespace charfuzz
