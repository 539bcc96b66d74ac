// The seed corpora of the rare-block and power-customisation fuzz programs, written by the
// kit's writers. The test reads every rare-block seed whole; with VTR_ENT_SEED_DIR set it also
// writes the seeds there, one folder per fuzz program.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "entfixture.h"
#include "entity/entinstall.h"
#include "entity/entlookrecv.h"
#include "entity/entnetfx.h"
#include "entity/entplayer.h"
#include "entity/entrare.h"
#include "support/entity/lookkit.h"
#include "support/packetcopy.h"
#include "textparser/crc32c.h"

using namespace enttest;

namespace {

// One fuzz input. The name becomes the file name in writeSeeds and labels failures in the tests;
// the bytes may start with a mode byte, as seedOf describes.
struct Seed {
    std::string name;
    std::vector<uint8_t> bytes;
};

// Runs a writer on a fresh packet and keeps the result as bytes. A mode of 0 or more is put in
// front as one extra byte; a negative mode adds none, so the seed starts directly with packet
// data.
template <class F>
Seed seedOf(const std::string& name, int mode, const F& write) {
    Packet* p = pktCreate(__FILE__, __LINE__);
    write(p);
    // The bit length is rounded up to whole bytes: 13 bits become 2 bytes, with 3 bits of padding.
    // The bytes are copied here because the packet is freed below.
    std::vector<uint8_t> bytes(p->stream.data, p->stream.data + (p->stream.bitLength + 7) / 8);
    if (mode >= 0) bytes.insert(bytes.begin(), uint8_t(mode));
    pktFree(p);
    return {name, bytes};
}

std::vector<Seed> rareSeeds() {
    RareDesc rich;
    rich.controlled = true;
    rich.tfPresent = rich.tfActive = true;
    rich.tfValues[2] = 44;
    rich.tfName = "Lisovar";
    rich.tfCostumeBit = rich.tfHasCostume = true;
    rich.tfCostume = 3;
    rich.tfNpcBit = rich.tfHasParts = true;
    rich.tfParts = 2;
    rich.tfInfo = true;
    rich.tfTexts[0] = "Arc";
    rich.tfHasValues = true;
    // Three bits are set, 1, 23 and 30, and tfMaskValues holds three values to go with them. Keep
    // the two counts equal when changing the mask.
    rich.tfMask = (1u << 1) | (1u << 23) | (1u << 30);
    rich.tfMaskValues = {10, 20, 30};
    rich.playerType = 1;
    rich.progress = 4;
    rich.pvpActive = 1;
    rich.pvpValue = 9;
    rich.noCollision = rich.selectable = true;
    rich.contact = 2;
    rich.name = "Veravirine";
    rich.petPresent = true;
    rich.owner = 3;
    rich.petName = "Kesh";
    rich.afk = rich.afkHasMessage = true;
    rich.afkMessage = "away";
    rich.sgPresent = true;
    rich.sgMember = 1;
    rich.sgName = "Ovanu League";
    rich.sgEmblem = "Star";
    rich.sgHasTask = true;
    rich.sgTokens = {{"Vosatoken", 2, 3}};
    rich.sgRecipes = {{false, 2, "Ruzorecipe"}, {true, 0, "Ovalirecipe"}};
    rich.sgSpecials = {{"Kelvaroitem", {1, 2, 3}}};
    rich.pactPresent = true;
    rich.pactId = 8;
    rich.pactMembers = {{4100, false, ""}, {4300, true, "Sulemi"}};
    rich.logoutPresent = rich.loggingOut = true;
    rich.logoutSeconds = 5;
    RareDesc plain;
    RareDesc cleared;
    // The three blocks are marked present but given no content, unlike in plain, where they are
    // not marked at all.
    cleared.sgPresent = cleared.pactPresent = cleared.logoutPresent = true;
    RareDesc shifted;  // a combat-modifier shift past the int range
    shifted.ignoreCombatMods = 1;
    // 0x80000000 is 2147483648, one more than a 32-bit int can hold.
    shifted.combatModValue = 0x80000000u;
    shifted.name = "Tavessi";
    // The second argument is the mode byte that RareSeedsReadWhole takes apart: bit 0 for the
    // controlled player, bit 1 for the older form. Both rich seeds set bit 0, in step with
    // rich.controlled; mode 3 adds the older form.
    return {
        seedOf("controlled_rich", 1, [&](Packet* p) { writeRare(p, rich); }),
        seedOf("controlled_rich_older", 3, [&](Packet* p) { writeRare(p, rich); }),
        seedOf("plain", 0, [&](Packet* p) { writeRare(p, plain); }),
        seedOf("cleared", 0, [&](Packet* p) { writeRare(p, cleared); }),
        seedOf("combat_shift_past_int", 0, [&](Packet* p) { writeRare(p, shifted); }),
    };
}

std::vector<Seed> powerCustSeeds() {
    const auto id = [](const char* name) { return fileNameCrc(name); };
    // The entries differ on purpose: ids made from power names beside the bare number 999, "Ember"
    // beside "ember", equal and unequal colour pairs, and one entry with zero colours and an empty
    // text.
    const std::vector<PcEntry> mixed = {{id("Fuzz_Blast.Flame.Sear"), 0xff1e140a, 0xff1e140a, "Frost"},
                                        {999, 1, 2, "Ember"},
                                        {id("Fuzz_Blast.Flame.Scorch"), 0xff0000ff, 0xffff8000, "ember"},
                                        {id("Fuzz_Guard.Ward.Shell"), 0, 0, ""}};
    const std::vector<PcEntry> empty;
    // The mode of -1 means these seeds carry no mode byte. An empty list and a null list are
    // separate cases for the writer, hence a seed for both.
    return {
        seedOf("mixed", -1, [&](Packet* p) { writePowerCustList(p, &mixed); }),
        seedOf("empty", -1, [&](Packet* p) { writePowerCustList(p, &empty); }),
        seedOf("absent", -1, [&](Packet* p) { writePowerCustList(p, nullptr); }),
    };
}

// A costume, a power-customisation component, effect requests and a ragdoll, in update order.
struct LookBlocks {
    CostumeDesc costume;
    PowerCustDesc powerCust;
    std::vector<NetFxDesc> netFx;
    std::vector<uint32_t> ragdoll;
};

// LookSeedsReadWhole reads the blocks in this same order. If two were swapped on one side, the
// reader would take one block's bits for another's.
void writeLook(Packet* p, const LookBlocks& b) {
    writeCostume(p, b.costume);
    writePowerCust(p, b.powerCust);
    writeNetFx(p, b.netFx);
    writeRagdoll(p, b.ragdoll);
}

// Builds three sets of blocks, which lookSeeds picks by position: 0 for slots, 1 for owned, 2 for
// typed. A new set belongs at the end, or those indexes must change too.
std::vector<LookBlocks> lookBlocks() {
    LookBlocks slots;
    slots.costume.kind = kCostumeKindPlayer;
    slots.costume.hasSlots = slots.costume.emote = slots.costume.all = true;
    slots.costume.currentSlot = 1;
    slots.costume.costumes = {1, 2, 3};
    slots.costume.hasSg = true;
    slots.costume.sgCostume = 9;
    slots.costume.sgMode = 1;
    slots.costume.hasFx = true;
    slots.costume.fx = "costumes/FX/Glow.fx";
    slots.costume.npcLook = true;
    slots.costume.npcIndex = 2;
    slots.costume.npcParts = 4;
    slots.powerCust.kind = kPowerCustKindPlayer;
    slots.powerCust.all = true;
    // Three lists beside the three costumes above, with the middle one empty, so a list without
    // entries is also met between two filled ones.
    slots.powerCust.lists = {{{5, 1, 2, "Ember"}}, {}, {{6, 0, 0, ""}, {7, 0, 0, "Frost"}}};
    slots.netFx.resize(2);
    slots.netFx[0].hasColors = true;
    slots.netFx[0].originType = 1;
    // The second request is a destroy, while the first keeps its default command and carries
    // colours, so one seed holds two differently shaped requests.
    slots.netFx[1].command = kNetFxDestroy;
    slots.netFx[1].targetType = 1;
    slots.ragdoll = {1, 2, 3, 4, 5, 6};
    LookBlocks owned;
    owned.costume.kind = kCostumeKindOwned;
    owned.costume.owned = 12;
    owned.powerCust.kind = kPowerCustKindOwned;
    owned.powerCust.lists = {{{5, 1, 2, "Ember"}}};
    // The power customisation, effect requests and ragdoll keep their defaults, leaving the
    // costume's type name and display name as the content that matters.
    LookBlocks typed;
    typed.costume.kind = kCostumeKindEntType;
    typed.costume.typeName = "Kelvaro";
    typed.costume.displayName = "Kel";
    return {slots, owned, typed};
}

// In the mode byte, value 4 makes the test give the entity a non-null seq and value 2 selects the
// older form. So 5 reads with seq in the newer form, and 2 reads the same blocks without seq in
// the older one.
std::vector<Seed> lookSeeds() {
    const std::vector<LookBlocks> blocks = lookBlocks();
    return {
        seedOf("player_slots_controlled_seq", 5, [&](Packet* p) { writeLook(p, blocks[0]); }),
        seedOf("player_slots_older", 2, [&](Packet* p) { writeLook(p, blocks[0]); }),
        seedOf("owned", 4, [&](Packet* p) { writeLook(p, blocks[1]); }),
        seedOf("ent_type", 0, [&](Packet* p) { writeLook(p, blocks[2]); }),
    };
}

// The folder must already exist, because ofstream creates files but not directories. An existing
// seed of the same name is overwritten.
void writeSeeds(const std::string& folder, const std::vector<Seed>& seeds) {
    for (const Seed& s : seeds) {
        // Binary mode keeps bytes that look like line ends from being translated on platforms that
        // do so.
        std::ofstream out(folder + "/" + s.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(s.bytes.data()), std::streamsize(s.bytes.size()));
    }
}

class LookSeeds : public EntTest {
protected:
    void TearDown() override {
        EntTest::TearDown();
        entLookRecvResetForTests();
        entRareResetForTests();
    }
    LookDoubles look;
};

TEST_F(LookSeeds, RareSeedsReadWhole) {
    entLookInstall();
    for (const Seed& s : rareSeeds()) {
        // Entities are reset before each seed, so that what one seed left behind cannot influence
        // the next.
        entResetForTests();
        Entity* e = entCreate();
        ASSERT_NE(e, nullptr);
        entTypes[e->slot].kind = kEntKindPlayer;
        entInitPlayerVars(kEntKindPlayer, e);
        Packet* p = receivedFrom(20, [&](Packet* w) {
            // Starts at 1 because byte 0 is the mode and not packet data. The rest is sent in
            // groups of 8 bits to rebuild the stream.
            for (size_t i = 1; i < s.bytes.size(); ++i) pktSendBits(w, 8, s.bytes[i]);
        });
        entReceiveRareBlock(p, e, s.bytes[0] & 2, s.bytes[0] & 1);
        EXPECT_FALSE(p->stream.errorFlags) << s.name;
        // The padding from seedOf may remain unread, at most 7 bits. Eight or more left over would
        // mean that the reader stopped early or skipped a field.
        EXPECT_LT(int64_t(p->stream.bitLength) - int64_t(bsGetCursorBitPosition(&p->stream)), 8) << s.name;
        pktFree(p);
    }
    // An ordinary run writes nothing. With the variable set, the seeds go to three subfolders, one
    // for each group of seeds.
    if (const char* dir = std::getenv("VTR_ENT_SEED_DIR")) {
        writeSeeds(std::string(dir) + "/entity_rare", rareSeeds());
        writeSeeds(std::string(dir) + "/powercust_receive", powerCustSeeds());
        writeSeeds(std::string(dir) + "/entity_look", lookSeeds());
    }
}

TEST_F(LookSeeds, LookSeedsReadWhole) {
    entLookInstall();
    for (const Seed& s : lookSeeds()) {
        entResetForTests();
        Entity* e = entCreate();
        ASSERT_NE(e, nullptr);
        entTypes[e->slot].kind = kEntKindPlayer;
        entInitPlayerVars(kEntKindPlayer, e);
        // Just an address to make e->seq non-null. It is an int and not a SeqInst, so it serves
        // only while the reading code does not look inside it.
        static int seq;
        if (s.bytes[0] & 4) e->seq = reinterpret_cast<SeqInst*>(&seq);
        Packet* p = receivedFrom(20, [&](Packet* w) {
            for (size_t i = 1; i < s.bytes.size(); ++i) pktSendBits(w, 8, s.bytes[i]);
        });
        const bool older = s.bytes[0] & 2;
        // The four reads consume one shared packet, so each starts where the one before stopped. A
        // block read too short or too long shows up in the later ones or in the leftover check.
        EXPECT_TRUE(entReceiveCostume(p, e, older)) << s.name;
        entReceivePowerCust(p, e, older);
        entReceiveNetFx(p, e);
        entGetRagdoll(p, e);
        EXPECT_FALSE(p->stream.errorFlags) << s.name;
        EXPECT_LT(int64_t(p->stream.bitLength) - int64_t(bsGetCursorBitPosition(&p->stream)), 8) << s.name;
        pktFree(p);
        // The pointer refers to a static int, so it must be gone before the next pass or the
        // tear-down resets the entities.
        e->seq = nullptr;
        e->ragdoll = nullptr;
    }
}

}  // namespace
