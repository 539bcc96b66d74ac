// The seed corpora of the costume fuzz programs, written by the costume code's own senders. The
// test reads every message it would write (so a seed is always one the reader takes whole);
// with VTR_COSTUME_SEED_DIR set it also writes them there, one folder per fuzz program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/earray.h"
#include "core/stringcache.h"
#include "costume/costume.h"
#include "costume/costumekeys.h"
#include "costume/costumenet.h"
#include "costumefixture.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "net/packet.h"
#include "support/packetcopy.h"
#include "textparser/structops.h"

namespace {

using costumetest::CostumeData;

// One corpus file. The program is both the folder it is written to and what picks the reader in
// the check loop. For costume_wire the first byte is a mode that chooses the reader and is not
// part of the message; costume_keys seeds have no such byte.
struct Seed {
    std::string program;
    std::string name;
    std::vector<uint8_t> bytes;
};

// Runs the sender on a fresh packet and copies out what it wrote, with the mode byte in front if
// asked for. The copy has to be taken before pktFree, as it reads the packet's own buffer.
std::vector<uint8_t> written(uint8_t mode, bool withMode,
                             const std::function<void(Packet*)>& write) {
    Packet* p = pktCreate(__FILE__, __LINE__);
    write(p);
    std::vector<uint8_t> out;
    if (withMode) out.push_back(mode);
    // The stream length is in bits, so it is rounded up to keep a partly filled last byte: 13 bits
    // give (13 + 7) / 8 = 2 bytes.
    out.insert(out.end(), p->stream.data, p->stream.data + (p->stream.bitLength + 7) / 8);
    pktFree(p);
    return out;
}

// The base costume of the costume seeds; the caller destroys it. The first four slots mix forms on
// purpose: even slots name a geometry with its library path, odd ones a bare name, and slot 2
// alone has a mask other than "none".
Costume* richCostume() {
    Costume* c = costume_Create(bodyPartCount());
    c->entTypeFile = stringCacheAdd("fem");
    c->bodyType = 1;
    c->skinColor = costumeColor(255, 0, 0);
    c->scales[kCostumeScale] = 3.5f;
    for (int slot = 0; slot < 4; ++slot) {
        costume_SetPart(slot % 2 ? "GEO_Pants" : "object_library/chest.geo/GEO_Chest_Tights",
                        "Veraviri_01", slot == 2 ? "Unlisted_Mask" : "none", c, slot,
                        costumeColor(10, 20, 30), costumeColor(0, 0, 255));
        costume_SetPartNames("Plain", slot, c, "Upper", slot ? "Tights" : "Armor");
    }
    costume_SetPartFx("fx/capes/glow.fx", c, 3);
    return c;
}

TEST_F(CostumeData, TheFuzzSeedsAreMessagesTheReadersTakeWhole) {
    std::vector<Seed> seeds;
    // Makes one costume seed. Each call changes its own rich costume before sending, so no seed
    // sees another's changes, and the costume is destroyed only once its bytes are copied.
    auto costumeSeed = [&](const char* name, const std::function<void(Costume*)>& change) {
        Costume* c = richCostume();
        change(c);
        seeds.push_back(
            {"costume_wire", name, written(0, true, [&](Packet* p) { costume_Send(p, c); })});
        costume_Destroy(c);
    };
    costumeSeed("rich", [](Costume*) {});
    costumeSeed("plain", [](Costume* c) {
        for (int i = 0; i < 30; ++i)
            costume_SetPart(nullptr, nullptr, nullptr, c, i, 0, 0);
    });
    // Only the count is lowered; the parts themselves are not touched.
    costumeSeed("three_parts", [](Costume* c) { c->numParts = 3; });
    CustomNPCCostume npc{};
    npc.skinColor = costumeColor(1, 2, 3);
    // The entry is put in the npc's own list and is not freed by hand; the npc is cleared through
    // its parse table once the message is written.
    auto* entry = static_cast<CustomNPCCostumePart*>(calloc(1, sizeof(CustomNPCCostumePart)));
    entry->region = stringCacheAdd("Chest");
    entry->color1 = costumeColor(9, 9, 9);
    eaPush(&npc.parts, entry);
    seeds.push_back(
        {"costume_wire", "npc", written(1, true, [&](Packet* p) { npcCostume_Send(p, &npc); })});
    StructClearFields(ParseCustomNPCCostume, &npc);

    const char** player = nullptr;
    const char** alternate = nullptr;
    eaPush(&player, "Zamorek");
    eaPush(&player, "Unlisted");
    eaPush(&alternate, "Pelidune");
    seeds.push_back({"costume_keys", "two_lists", written(0, false, [&](Packet* p) {
                         costume_SendKeys(p, player, alternate);
                     })});
    // Null arrays stand for empty lists here, so this is the message with no keys at all.
    seeds.push_back({"costume_keys", "empty",
                     written(0, false, [&](Packet* p) { costume_SendKeys(p, nullptr, nullptr); })});
    eaDestroy(&player);
    eaDestroy(&alternate);

    Entity* e = entCreate();
    // The receiver of the key messages. Both key seeds are read into this same entity, one after
    // the other.
    entInitPlayerVars(kEntKindPlayer, e);
    for (const Seed& s : seeds) {
        Packet* p = pktCreate(__FILE__, __LINE__);
        const bool mode = s.program == "costume_wire";
        // Puts the message back in a packet byte by byte, starting after the mode byte where there
        // is one. The padding bits of the last byte go along, as they would from a seed file.
        for (size_t i = mode ? 1 : 0; i < s.bytes.size(); ++i)
            pktSendBits(p, 8, s.bytes[i]);
        Packet* in = vtrtest::receivedCopy(p);
        // The program is tested before the mode bit because the first byte of a key seed is
        // already message data. For costume_wire, bit 0 clear means a costume and bit 0 set an NPC
        // costume.
        if (!mode) {
            EXPECT_TRUE(costume_ReceiveKeys(e, in)) << s.name;
        } else if (s.bytes[0] & 1) {
            CustomNPCCostume back{};
            EXPECT_EQ(npcCostume_Receive(in, &back), 1);
            EXPECT_EQ(eaSize(&back.parts), 1);
            StructClearFields(ParseCustomNPCCostume, &back);
        } else {
            // Created with no parts, unlike the sender's costume, which had bodyPartCount() of
            // them.
            Costume* back = costume_Create(0);
            EXPECT_EQ(costume_Receive(in, back), 1) << s.name;
            costume_Destroy(back);
        }
        pktFree(in);
        pktFree(p);
    }
    entFree(e);
    entResetForTests();

    if (const char* dir = std::getenv("VTR_COSTUME_SEED_DIR")) {
        for (const Seed& s : seeds) {
            std::filesystem::create_directories(std::string(dir) + "/" + s.program);
            // Binary mode keeps the bytes from newline translation, and a seed of the same name
            // from an earlier run is replaced.
            std::ofstream out(std::string(dir) + "/" + s.program + "/" + s.name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(s.bytes.data()),
                      std::streamsize(s.bytes.size()));
        }
    }
}

}  // namespace
