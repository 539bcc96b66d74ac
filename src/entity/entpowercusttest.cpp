/*
 * Clears the player's current customisation list, then walks the powers of the class's primary and
 * secondary categories, issuing a buy command and adding a customisation entry for each. The
 * finished list goes into the client's input packet in one piece after the walk. An entry is made
 * whether or not its buy command could be written, since the two steps do not depend on each
 * other.
 */
#include "entity/entpowercusttest.h"

#include <cstring>
#include <string>

#include "app/cmdparse.h"
#include "character/character.h"
#include "character/classes.h"
#include "character/powercust.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "core/earray.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entpowercust.h"
#include "file/conprint.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"

namespace {

// Data names travel quoted so that a blank, a comma or "$$" in one cannot split the command;
// a name holding a quote cannot be quoted and is refused.
bool quoteArg(std::string* line, const char* name) {
    // Refused before anything is appended, so this call adds no half-quoted argument to the line.
    if (!name || std::strchr(name, '"')) return false;
    *line += " \"";
    *line += name;
    *line += '"';
    return true;
}

void colorBytes(uint32_t packed, uint8_t out[4]) {
    // The lowest byte comes first: 0x44332211 becomes 0x11, 0x22, 0x33, 0x44.
    for (int i = 0; i < 4; ++i) out[i] = uint8_t(packed >> (8 * i));
}

}  // namespace

void entTestPowerCust(int theme, const char* color1, const char* color2) {
    Entity* e = entPlayerPtr();
    PowerCustList* list = e ? entPlayer_CurrentPowerCustList(e) : nullptr;
    if (!list) return;
    powerCustList_Clear(list);

    uint8_t c1[4], c2[4];
    colorBytes(powerCust_ColorFromHex(color1), c1);
    colorBytes(powerCust_ColorFromHex(color2), c2);
    const Character* c = e->pchar;
    const CharacterClass* cls = c ? c->characterClass : nullptr;
    for (int k : {kClassCategory_Primary, kClassCategory_Secondary}) {
        // Without a character cls is null too, so category is null and the loop moves on before c
        // is dereferenced below.
        const PowerCategory* category = cls ? cls->pcat[k] : nullptr;
        if (!category) continue;
        for (int s = 0; s < eaSize(&c->powerSets); ++s) {
            const BasePowerSet* set = c->powerSets[s] ? c->powerSets[s]->pDefinition : nullptr;
            if (!set || set->pcatParent != category) continue;
            for (int p = 0; p < eaSize(&set->ppPowers); ++p) {
                const BasePower* power = set->ppPowers[p];
                if (!power) continue;
                std::string line = "powers_buypower_dev";
                if (quoteArg(&line, category->pchName) && quoteArg(&line, set->pchName) &&
                    quoteArg(&line, power->pchName))
                    cmdParseDefault(line.c_str());
                else
                    conPrintf("testPowerCust: cannot name %s in a command\n",
                              power->pchFullName ? power->pchFullName : "a power");
                // Themes count from 1. With three themes, theme 2 picks index 1; theme 4 or theme
                // 0 gives no token, and the entry then carries only the colours.
                const char* token = theme > 0 && eaSize(&power->ppCustomFX) >= theme
                                        ? power->ppCustomFX[theme - 1]->pchToken
                                        : nullptr;
                if (PowerCustomization* entry = powerCust_Create(power, c1, c2, token))
                    powerCustList_Insert(list, entry);
            }
        }
    }
    Packet* packet = commInputPacket();
    // The command id has to precede the list, because it tells the receiver how to read what
    // follows.
    pktSendBitsPack(packet, 1, CLIENTINP_SEND_POWER_CUST);
    powerCustList_Send(packet, list);
}
