// Supergroup looks: the colour code layout, the messages of colour sets and emblem parts, and
// the supergroup-mode costume with its emblem.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/earray.h"
#include "costume/costume.h"
#include "costume/costumesg.h"
#include "costumefixture.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "net/packet.h"
#include "protocol/groups.h"
#include "support/packetcopy.h"
#include "system/color.h"
#include "textparser/parserread.h"

namespace {

// Runs the supergroup colour codes and messages against one player entity, built anew for each
// test and registered as the own player. Colour messages pass through received(), which hands a
// received copy to the reader, and the tests then look at that player's first costume. The
// supergroup costume is built from the same costume plus the group's colours and emblem. Emblem
// messages reach a costume only through a hook, and that hook reads this global, so both have to
// be set before the message is read.
Costume* g_edited;

// The reader takes only the packet, and its results show in the fixture player's costume. The copy
// is freed here, while the sent packet stays with the caller, who must free it.
void received(Packet* sent) {
    Packet* in = vtrtest::receivedCopy(sent);
    sgColor_Receive(in);
    pktFree(in);
}

// The supergroup is a member of the fixture and the entity only borrows it, so TearDown detaches
// it and frees the costumes by hand before the entities are reset.
class SgCostume : public costumetest::CostumeData {
protected:
    void SetUp() override {
        CostumeData::SetUp();
        ASSERT_TRUE(ParserReadText("BodyPart\n\tName ChestDetail\n\tBoneCount 1\n\tGeoName CHEST\nEnd\n",
                                   ParseBodyPartList, &g_BodyPartList));
        // Must follow the parse that adds ChestDetail and come before bodyPartCount() sizes the
        // player's costume, or the emblem part would have no slot.
        bodyParts_FixUp(&g_BodyPartList);
        packetStartup(0);
        entResetForTests();
        e = entCreate();
        entInitPlayerVars(kEntKindPlayer, e);
        entSetOwnPlayer(e);
        e->pl->numCostumes = 1;
        e->pl->costumes[0] = costume_Create(bodyPartCount());
        std::memset(&group, 0, sizeof group);
        // The group holds its colours byte-swapped, while the costumes hold them in plain order.
        // The tests expect plain kSg1 and kSg2 in the finished costume, so the swap has to be
        // undone when it is built.
        group.colours[0] = endianSwapU32(kSg1);
        group.colours[1] = endianSwapU32(kSg2);
        e->supergroup = &group;
        g_edited = nullptr;
    }
    void TearDown() override {
        costumeSgSetHooks(CostumeSgHooks());
        e->supergroup = nullptr;
        if (e->pl->sgCostume) costume_Destroy(e->pl->sgCostume);
        // Each freed costume pointer is nulled before the reset, so the reset cannot meet a
        // dangling one.
        e->pl->sgCostume = nullptr;
        costume_Destroy(e->pl->costumes[0]);
        e->pl->costumes[0] = nullptr;
        entSetOwnPlayer(nullptr);
        entResetForTests();
        CostumeData::TearDown();
    }
    const uint32_t kSg1 = costumeColor(200, 0, 0), kSg2 = costumeColor(0, 0, 200);
    Entity* e = nullptr;
    Supergroup group;
};

TEST_F(SgCostume, CodeLayout) {
    Costume* c = costume_Create(16);
    // Each colour has a two-bit code: 1 for an own colour, 2 for the first supergroup colour, 3
    // for the second. Word 0 takes the first colour of parts 0 to 14 and word 1 their second, with
    // part n at bit 2n. Part 3 in the first supergroup colour therefore gives 2 << 6 = 0x80.
    c->parts[0]->color[0] = kSg1;
    c->parts[0]->color[1] = kSg2;
    c->parts[3]->color[0] = kSg1;
    for (int k = 0; k < 4; ++k) c->parts[15]->color[k] = k == 1 ? kSg2 : kSg1;
    uint32_t words[6];
    // A colour that is both supergroup colours codes as the first.
    costume_EncodeSgMasks(c, kSg2, kSg2, words);
    EXPECT_EQ(words[1] & 3u, 2u);
    costume_EncodeSgMasks(c, kSg1, kSg2, words);
    // Costume parts 0 and 3 code 2, the other parts of 0..14 code 1.
    EXPECT_EQ(words[0], (0x15555555u & ~0xC3u) | 0x02u | 0x80u);
    // 0x15555555 is code 1 in fifteen pairs, bits 0 to 29. Only part 0 has the second supergroup
    // colour here, so only its pair becomes 3.
    EXPECT_EQ(words[1], (0x15555555u & ~3u) | 3u);
    // Costume part 15: bits 0-1 of words 2 to 5; nothing beyond the 16 parts.
    EXPECT_EQ(words[2], 2u);
    EXPECT_EQ(words[3], 3u);
    EXPECT_EQ(words[4], 2u);
    EXPECT_EQ(words[5], 2u);

    // Decoding puts the supergroup colours back and leaves own colours.
    Costume* plain = costume_Create(16);
    // Its code is 1, so decoding must not touch it, although the first colour of the same part is
    // replaced.
    plain->parts[3]->color[1] = costumeColor(1, 2, 3);
    costume_DecodeSgMasks(plain, kSg1, kSg2, words);
    EXPECT_EQ(plain->parts[0]->color[1], kSg2);
    EXPECT_EQ(plain->parts[3]->color[0], kSg1);
    EXPECT_EQ(plain->parts[3]->color[1], costumeColor(1, 2, 3));
    EXPECT_EQ(plain->parts[15]->color[3], kSg1);
    costume_Destroy(plain);
    costume_Destroy(c);
}

TEST_F(SgCostume, ColorDataMessage) {
    Packet* p = pktCreate(__FILE__, __LINE__);
    pktSendBits(p, 5, 7);  // beyond the six sets
    // Six sets of six words follow the set number. Word w of a set holds set * 10 + w + 1, so the
    // last word of set 1 is 16 and a misplaced word would show. Set 2 is all zero, which is stored
    // as the own-colours mask.
    for (int set = 0; set < 6; ++set)
        for (int w = 0; w < 6; ++w) pktSendBits(p, 32, set == 2 ? 0u : uint32_t(set * 10 + w + 1));
    const uint32_t kept = e->pl->costumes[0]->sgColorSet = 4;
    received(p);
    const Costume* c = e->pl->costumes[0];
    EXPECT_EQ(uint32_t(c->sgColorSet), kept);
    EXPECT_EQ(c->sgColorMasks[1][5], 16u);
    for (int w = 0; w < 6; ++w) EXPECT_EQ(c->sgColorMasks[2][w], kCostumeSgOwnColors);
    pktFree(p);

    // A message that ends early changes nothing.
    p = pktCreate(__FILE__, __LINE__);
    pktSendBits(p, 5, 1);
    pktSendBits(p, 32, 99);
    received(p);
    EXPECT_EQ(c->sgColorSet, 4);
    // Still the 1 from the first message, not the 99 that did arrive: words read before the end of
    // a short message are not stored.
    EXPECT_EQ(c->sgColorMasks[0][0], 1u);
    pktFree(p);

    // All-zero codes decode to own colours everywhere.
    Costume* own = costume_Clone(c);
    own->parts[2]->color[0] = costumeColor(5, 6, 7);
    costume_DecodeSgMasks(own, kSg1, kSg2, c->sgColorMasks[2]);
    EXPECT_EQ(own->parts[2]->color[0], costumeColor(5, 6, 7));
    costume_Destroy(own);
}

TEST_F(SgCostume, SupergroupCostumeTakesTheEmblem) {
    const int detail = bodyPartIndexFromName("ChestDetail"), chest = bodyPartIndexFromName("Chest");
    Costume* base = e->pl->costumes[0];
    costume_SetPartGeometry("GEO_Chest_Armored_Vrx", base, chest);
    costume_SetPartNames(nullptr, chest, base, "Upper", "Tights");
    costume_SetPartGeometry("Kept", base, detail);
    base->parts[chest]->color[0] = costumeColor(9, 9, 9);
    // Code 3 for the chest's first colour, taken from the player's own masks and not from the
    // costume's. All other codes stay 0, which keeps own colours.
    e->pl->sgColorMasks[0] = 3u << (2 * chest);

    // No emblem: the chest detail stays; the colours follow the codes.
    Costume* sg = costume_MakeSupergroupCostume(e);
    ASSERT_NE(sg, nullptr);
    EXPECT_STRCASEEQ(sg->parts[detail]->geometry, "Kept");
    EXPECT_EQ(sg->parts[chest]->color[0], kSg2);
    // The supergroup colours go into a separate costume, so the player's own one keeps its colour.
    EXPECT_EQ(base->parts[chest]->color[0], costumeColor(9, 9, 9));

    // An emblem that the part-name table knows.
    std::strcpy(group.emblem, "Veraviri_01");
    sg = costume_MakeSupergroupCostume(e);
    // The emblem's geometry follows the chest: GEO_Chest_Armored_Vrx gives "armored". The region
    // name "Upper" is also the one set on the chest part.
    EXPECT_STRCASEEQ(sg->parts[detail]->geometry, "armored");
    EXPECT_STRCASEEQ(sg->parts[detail]->texture1, "base");
    EXPECT_STRCASEEQ(sg->parts[detail]->texture2, "Veraviri_01");
    EXPECT_STRCASEEQ(sg->parts[detail]->regionName, "Upper");
    EXPECT_STRCASEEQ(sg->parts[detail]->displayName, "ChestDetail");

    // Hidden, or unknown to the table: unchanged.
    e->pl->hideEmblem = 1;
    sg = costume_MakeSupergroupCostume(e);
    // "Kept" comes back after the emblem had replaced it, so each call starts again from the base
    // costume and not from the last result.
    EXPECT_STRCASEEQ(sg->parts[detail]->geometry, "Kept");
    e->pl->hideEmblem = 0;
    std::strcpy(group.emblem, "Zzylmor_Unknown");
    sg = costume_MakeSupergroupCostume(e);
    EXPECT_STRCASEEQ(sg->parts[detail]->geometry, "Kept");
}

TEST_F(SgCostume, EmblemMessageRoundTrip) {
    const int detail = bodyPartIndexFromName("ChestDetail");
    Costume* sent = costume_Create(bodyPartCount());
    costume_SetPart("tight", "base", "Veraviri_01", sent, detail, 0, 0);
    Packet* p = pktCreate(__FILE__, __LINE__);
    sgEmblem_Send(sent, p);
    // Two messages in one packet: the second can only be read correctly if the first, dropped one
    // is consumed to its last bit.
    sgEmblem_Send(sent, p);
    Packet* in = vtrtest::receivedCopy(p);
    // Without a costume being edited the strings are read and dropped.
    sgEmblem_Receive(in);
    g_edited = costume_Create(bodyPartCount());
    CostumeSgHooks hooks;
    // The lambda captures nothing, which is why the edited costume is a global. TearDown puts the
    // default hooks back.
    hooks.editedSgCostume = [] { return g_edited; };
    costumeSgSetHooks(hooks);
    sgEmblem_Receive(in);
    EXPECT_STRCASEEQ(g_edited->parts[detail]->texture2, "Veraviri_01");
    EXPECT_STRCASEEQ(g_edited->parts[detail]->texture1, "base");
    EXPECT_FALSE(in->stream.errorFlags);
    pktFree(in);
    pktFree(p);

    // Saved colours: empty parts save the fixed greys.
    costume_SaveColors(sent);
    costume_RestoreColors(g_edited);
    EXPECT_EQ(g_edited->parts[0]->color[0], 0xFF1F1F1Fu);
    EXPECT_EQ(g_edited->parts[0]->color[1], 0xFFE3E3E3u);
    costume_Destroy(g_edited);
    costume_Destroy(sent);
}

}  // namespace

namespace {

// The seeds of the supergroup message fuzz program: a mode byte (0 colour sets, 1 emblem
// parts), then the message as the senders write it. With VTR_COSTUME_SEED_DIR set they are
// written to its "sg_messages" folder.
TEST_F(SgCostume, FuzzSeedsReadWhole) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    // Reads each message through its real receiver before keeping it, so a seed that raises a
    // stream error fails the test even when no folder is given.
    auto add = [&](const char* name, uint8_t mode, const std::function<void(Packet*)>& write) {
        Packet* p = pktCreate(__FILE__, __LINE__);
        write(p);
        Packet* in = vtrtest::receivedCopy(p);
        mode == 0 ? sgColor_Receive(in) : sgEmblem_Receive(in);
        EXPECT_FALSE(in->stream.errorFlags) << name;
        std::vector<uint8_t> bytes{mode};
        // Rounds up to whole bytes: the colour message has 5 + 36 * 32 = 1157 bits, so 145 bytes
        // follow the mode byte.
        bytes.insert(bytes.end(), p->stream.data, p->stream.data + (p->stream.bitLength + 7) / 8);
        seeds.emplace_back(name, bytes);
        pktFree(in);
        pktFree(p);
    };
    add("color_sets", 0, [](Packet* p) {
        pktSendBits(p, 5, 3);
        // Words 0, 7, 14, 21, 28 and 35 are zero, one in each set at a different position, so no
        // set is entirely zero.
        for (int w = 0; w < 36; ++w) pktSendBits(p, 32, w % 7 ? 0x5555AAFFu : 0u);
    });
    add("emblem_parts", 1, [](Packet* p) {
        Costume* c = costume_Create(bodyPartCount());
        costume_SetPart("tight", "base", "Veraviri_01", c, bodyPartIndexFromName("ChestDetail"), 0, 0);
        sgEmblem_Send(c, p);
        costume_Destroy(c);
    });
    if (const char* dir = std::getenv("VTR_COSTUME_SEED_DIR")) {
        const std::filesystem::path folder = std::filesystem::path(dir) / "sg_messages";
        std::filesystem::create_directories(folder);
        for (const auto& [name, bytes] : seeds) {
            // Binary mode keeps the bytes unchanged on platforms that translate line ends.
            std::ofstream out(folder / name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
    }
}

}  // namespace
