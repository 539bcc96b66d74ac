// Fuzzes the costume-change emote list (pairs of strings up to the "@" pair): the list ends at
// the packet's end, holds the "NoneString" entry first whenever it holds anything, and the slot
// line built from any selected code is one console command with one quoted argument.
#include <cstdlib>
#include <cstring>
#include <string>

#include "economy/costumeselect.h"
#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "net/packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (packetStartup(0), true);  // the reports go quiet in fuzzutil.h
    (void)started;
    costumeSelectResetForTests();
    Packet* packet = fuzz::packetOver(data, size);
    costumeSelectReceiveNames(packet, 187);
    pktFree(packet);
    const CostumeSelectState* s = costumeSelectState();
    if (!s->emotes.empty() && s->emotes[0].code != "x") std::abort();
    for (size_t i = 0; i < s->emotes.size(); ++i) {
        costumeSelectState()->selected = int(i);
        const std::string line = costumeSelectLine(4);
        if (i == 0 && line != "cc 4") std::abort();
        if (i > 0) {
            // "cce 4 \"...\"": no quote or line break inside the argument.
            const std::string arg = line.substr(7, line.size() - 8);
            if (line.compare(0, 7, "cce 4 \"") || line.back() != '"' || arg.find_first_of("\"\r\n") != std::string::npos)
                std::abort();
        }
    }
    costumeSelectResetForTests();
    return 0;
}
