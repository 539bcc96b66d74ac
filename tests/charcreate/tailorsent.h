// The tailor's and the supergroup costume's client commands in the input packet, decoded by hand
// one line each: "73 <rows> <six words>... <hide>", "75 <hide>", "76 <mode> <flags> <chest's
// first texture>". The packet is emptied after the look.
#pragma once

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "character/powercust.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumenet.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"
#include "support/packetcopy.h"

namespace tailortest {

// Turns a copy of the pending input packet into text lines that tests can compare. sentCommands
// reads one command after another, appending each decoded field to its line, and goes through
// chestTexture and lower so that a received costume shows up as one lower-case name. A call ends
// by starting a new input packet, so the next call reports only what was sent in between.
inline std::string lower(const char* s) {
    std::string t = s ? s : "(null)";
    for (char& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
    return t;
}

inline std::string chestTexture(const Costume* c) { return lower(c->parts[bodyPartIndexFromName("Chest")]->texture1); }

inline std::vector<std::string> sentCommands() {
    Packet* p = vtrtest::receivedCopy(commInputPacket());
    std::vector<std::string> out;
    // Commands lie back to back with no length between them, so a field read at the wrong width
    // would garble what follows. The error flags end the loop when a read has failed.
    while (bsGetCursorBitPosition(&p->stream) < p->stream.bitLength && !p->stream.errorFlags) {
        const int id = int(pktGetBitsPack(p, 1));
        std::string line = std::to_string(id);
        if (id == CLIENTINP_SEND_SGCOSTUME_DATA) {
            const uint32_t n = pktGetBits(p, 8);
            line += " " + std::to_string(n);
            for (uint32_t r = 0; r < n && r < 8; ++r) {
                for (int w = 0; w < 6; ++w) {
                    char hex[16];
                    std::snprintf(hex, sizeof hex, " %08X", pktGetBitsPack(p, 32));
                    line += hex;
                }
                line += " " + std::to_string(pktGetBits(p, 1));
            }
        } else if (id == CLIENTINP_HIDE_EMBLEM_UPDATE) {
            line += " " + std::to_string(pktGetBits(p, 1));
        } else if (id == CLIENTINP_SEND_TAILOR) {
            line += " " + std::to_string(pktGetBits(p, 2));
            Costume* c = costume_Create(kCostumePartSlots);
            const int ok = costume_Receive(p, c);
            PowerCustList* list = powerCustList_Create();
            if (pktGetBits(p, 1)) powerCustList_Receive(p, list);
            line += " " + std::to_string(pktGetBits(p, 2));
            line += ok ? " " + chestTexture(c) : " bad";
            powerCustList_Destroy(list);
            costume_Destroy(c);
        } else {
            // An id without a branch above has fields of unknown width, so decoding stops here and
            // that command gets no line.
            break;
        }
        out.push_back(line);
    }
    pktFree(p);
    commNewInputPacket();
    return out;
}

}  // namespace tailortest
