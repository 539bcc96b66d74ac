// The seed corpora of the entity fuzz programs, written by the kit's writer. The test reads
// every body it would write (so a seed is always a body the reader takes whole); with
// VTR_ENT_SEED_DIR set it also writes them there, one folder per fuzz program.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "entfixture.h"
#include "entity/entparts.h"
#include "entity/entpos.h"
#include "support/entity/poskit.h"
#include "support/packetcopy.h"

using namespace enttest;

namespace {

// Builds packet bodies for the fuzz programs from frame, create and position descriptions. Each
// builder writes its descriptions through the kit's writers, takes the bytes and puts one or two
// settings bytes in front. The two tests play position and update seeds back into the real
// readers, using the first byte as settings and the rest as the body. UpdateSeedsReadWhole then
// writes the files if the environment names a folder, so the settings byte, the builder and the
// test have to agree on its layout.
std::vector<uint8_t> bytesOf(const Packet* p) {
    // Rounds up to whole bytes, so 13 bits give 2 bytes. The up to seven bits left over at the end
    // are what the tests allow for when they check that a body was read whole.
    return std::vector<uint8_t>(p->stream.data, p->stream.data + (p->stream.bitLength + 7) / 8);
}

// The name becomes the file name. The bytes begin with the settings, one byte for update and
// position seeds and two for create seeds, and the packet body follows.
struct Seed {
    std::string name;
    std::vector<uint8_t> bytes;
};

// One frame with many optional parts switched on: a controlled player, a pet owned by that player
// and a second player. updateSeeds() also cuts it down to make the incremental seed.
FrameDesc richFrame() {
    FrameDesc f;
    f.absTime = 90000;
    f.dbTime = 777;
    f.defaultInterp = false;
    f.entDebugFollows = true;
    f.hasInterp = true;
    f.interpLevel = 3;
    f.interpBits = 2;
    UpdateDesc me = creating(player(3001, true, "Veraviri"));
    me.create.accessLevel = 1;
    me.create.hasPlayerInfo = true;
    me.create.chatHandle = "Veravirichat";
    me.create.commonTitle = "Wanderer";
    me.hasRareBits = me.hasSeqData = me.hasRareBlock = true;
    me.stateModePresent = true;
    me.stateMode = 2;
    me.seqMovePresent = true;
    me.move = 12;
    me.moveDelay = 3;
    me.triggered = {{4, 5, true, 2}};
    me.xlucency = 40;
    me.titlesPresent = true;
    me.titleName = "Veraviri";
    me.hasCharData = me.hasNetFx = true;
    me.statsPresent = me.statsChanged = true;
    me.statsNew.level = 9;
    me.targetsPresent = true;
    me.target = 2;
    // Entity 2 is created later in this same frame and 5 is not in it, so the list holds ids that
    // have no entity yet when it is read.
    me.targetList = {2, 5};
    me.listChanged = true;
    me.statusPresent = true;
    me.statusNames = {"Hovering"};
    me.controlled = true;
    me.buffsPresent = true;
    // The initializer follows the member order of BuffEntry. The pair is 1.0 for attribute index
    // 84, an index and not the byte offset that the Buffs test reads back.
    me.buffs = {BuffEntry{false, 2, true, 0, 41, true, {{100, 84}}}};
    f.entities.push_back({1, me});
    UpdateDesc pet = creating(critter(22, "Sparkel"));
    pet.create.kindFlag = true;
    pet.create.ownerId = 1;
    pet.create.creatingPower = 3;
    pet.create.petName = "Sparkel";
    pet.create.hasRankInfo = true;
    pet.create.rankName = "Minion";
    f.entities.push_back({2, pet});
    f.entities.push_back({40, creating(player(3002, false, "Roreduzaro"))});
    f.debugBlocks = {{2, 1}};
    // Entity 40 is created by this very frame and deleted by it again, while 9 is not among its
    // entities.
    f.deletes = {{40, 0}, {9, 1}};
    f.workshop = "Teloru";
    f.hasTeamList = f.hasLeague = f.hasAttribDescription = f.hasSkyFade = f.hasMoveValues = true;
    f.skyWeight = 0.5f;
    return f;
}

std::vector<Seed> updateSeeds() {
    std::vector<Seed> seeds;
    // Bit 0 of mode must agree with full, because UpdateSeedsReadWhole takes bytes[0] & 1 as that
    // flag: modes 1 and 3 go with true, 0 and 2 with false. Bit 1 is not looked at by the test.
    auto add = [&](const std::string& name, uint8_t mode, const FrameDesc& f, bool full) {
        Packet* p = pktCreate(__FILE__, __LINE__);
        writeFrame(p, f, full);
        std::vector<uint8_t> bytes = bytesOf(p);
        bytes.insert(bytes.begin(), mode);
        seeds.push_back({name, bytes});
        pktFree(p);
    };
    add("empty_incremental", 0, FrameDesc{}, false);
    add("rich_full", 1, richFrame(), true);
    add("rich_full_then_older", 3, richFrame(), true);
    FrameDesc inc = richFrame();
    // Keeps the player alone. Clearing its create part on the next line turns the entry into a
    // plain update, while the other frame parts of richFrame() stay in.
    inc.entities.resize(1);
    inc.entities[0].update.create = CreateDesc{};
    inc.entities[0].update.controlled = false;  // read into the scratch entity on a fresh table
    inc.ownNew.level = 4;
    add("incremental_known", 2, inc, false);
    FrameDesc far;
    // Ids at and beyond the table's limits, each with a full create block, so the reader has to
    // get through data for entities it has no ordinary place for.
    far.entities.push_back({kEntMaxSlot, creating(critter(1))});
    far.entities.push_back({kEntTableSize + 5, creating(critter(2))});
    add("ids_past_table", 0, far, false);
    // An entity the table does not have is read into the scratch one, AI animation list and all.
    FrameDesc unknown;
    UpdateDesc listed;
    listed.hasRareBits = listed.hasSeqData = true;
    listed.aiAnimPresent = true;
    listed.aiAnim = "Skitter";
    unknown.entities.push_back({3, listed});
    add("scratch_ai_anim_list", 0, unknown, false);
    return seeds;
}

std::vector<Seed> createSeeds() {
    std::vector<Seed> seeds;
    auto add = [&](const std::string& name, uint8_t id, uint8_t pkt, const std::vector<CreateDesc>& blocks) {
        Packet* p = pktCreate(__FILE__, __LINE__);
        // The blocks follow one another bit by bit with no padding; only the end of the last one
        // is rounded up to a byte.
        for (const CreateDesc& c : blocks) writeCreate(p, c);
        std::vector<uint8_t> bytes = bytesOf(p);
        bytes.insert(bytes.begin(), {id, pkt});
        seeds.push_back({name, bytes});
        pktFree(p);
    };
    CreateDesc pet = critter(5, "Fluvoro");
    pet.kindFlag = true;
    pet.creatingPower = 2;
    pet.petName = "Fluvoro";
    CreateDesc me = player(77, true, "Mavotine");
    me.hasPlayerInfo = true;
    me.titlePrefix = "Dame";
    CreateDesc door = critter(9, "Doorway");
    // The kind that CharacterStatistics uses for an entity without a character.
    door.kind = 1;
    door.hasAnimList = true;
    door.animList = "Swing";
    door.hasPnpcName = true;
    door.pnpcName = "Keeper";
    add("kinds", 0, 10, {critter(1, "Tarimoru"), pet, me, door});
    // The default CreateDesc at the end is the one updateSeeds() uses to take the create part out
    // of an update, so three creations are followed by a block without one.
    add("recreate", 1, 12, {critter(1), critter(2), critter(3), CreateDesc{}});
    CreateDesc end;
    end.create = end.listEnd = true;
    add("list_end", 2, 3, {end});
    return seeds;
}

std::vector<uint8_t> bytesOfBits(const Bits& bits) {
    // Goes through a packet so that position bits are packed into bytes the same way as the other
    // seeds.
    Packet* p = pktCreate(__FILE__, __LINE__);
    writeBits(p, bits);
    std::vector<uint8_t> bytes = bytesOf(p);
    pktFree(p);
    return bytes;
}

// The position fuzz program's inputs: a settings byte, then components read one after another.
std::vector<Seed> posSeeds() {
    std::vector<Seed> seeds;
    auto add = [&](const std::string& name, int level, int bits, const std::vector<PosDesc>& descs) {
        Bits all;
        for (const PosDesc& s : descs) {
            // The component's size on the wire depends on level and bits, so they must be the
            // values stored in the settings byte below.
            const Bits b = posBits(s, level, bits);
            all.insert(all.end(), b.begin(), b.end());
        }
        std::vector<uint8_t> bytes = bytesOfBits(all);
        // Level sits in bits 0 and 1, bits in the two above. Level 3 with bits 2 gives 3 | 8 = 11,
        // which PosSeedsReadWhole splits back into 3 and 2.
        bytes.insert(bytes.begin(), uint8_t(level | (bits << 2)));
        seeds.push_back({name, bytes});
    };
    PosDesc moved = absolutePos(12, 3, -40);
    moved.hasExtras = true;
    moved.both = true;
    for (PointDesc& p : moved.points) p = {true, true, 3, -2, 5};
    // Mask 5 has bits 0 and 2 set, matching the two codes filled in below; codes[1] keeps its
    // default.
    moved.oriMask = 5;
    moved.codes[0] = 300;
    moved.codes[2] = 100;
    PosDesc rel;
    rel.posCode = 4;
    rel.v[0] = 200;
    rel.v[1] = 1;
    rel.v[2] = 77;
    rel.hasExtras = true;
    rel.yOnly = true;
    rel.points[0] = {true, false, 6, 0, 0};
    rel.points[2] = {true, false, -1, 0, 0};
    PosDesc instant = absolutePos(-5, 0, 5);
    instant.hasExtras = instant.moveInstantly = true;
    add("absolute_then_points", 3, 2, {absolutePos(0, 0, 0), moved, moved});
    add("relative_y_only", 2, 1, {absolutePos(100, 10, 100), rel, instant});
    add("level_zero", 0, 0, {moved, rel});
    return seeds;
}

void writeSeeds(const std::string& folder, const std::vector<Seed>& seeds) {
    for (const Seed& s : seeds) {
        // The folder must exist, as ofstream creates the file but no directories. Binary mode
        // keeps bytes that look like line ends unchanged.
        std::ofstream out(folder + "/" + s.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(s.bytes.data()), std::streamsize(s.bytes.size()));
    }
}

using FuzzSeeds = EntTest;

TEST_F(FuzzSeeds, PosSeedsReadWhole) {
    EntPartHooks parts = entParts();
    // Puts the real position reader in the hook's place, since this test is about real position
    // data.
    parts.receivePosUpdate = &entReceivePosUpdate;
    entSetPartHooks(parts);
    for (const Seed& s : posSeeds()) {
        // A new start for every seed, so positions left by one cannot affect the relative ones of
        // the next.
        entResetForTests();
        EntReceiveState* rs = entReceiveState();
        rs->interpLevel = s.bytes[0] & 3;
        rs->interpBits = (s.bytes[0] >> 2) & 3;
        Entity* e = entCreate();
        Packet* p = receivedFrom(50, [&](Packet* w) {
            for (size_t i = 1; i < s.bytes.size(); ++i) pktSendBits(w, 8, s.bytes[i]);
        });
        int read = 0;
        // Fewer than eight bits left can only be the padding of the last byte. The signed casts
        // keep the difference negative, not huge, should the cursor pass the end.
        while (int64_t(p->stream.bitLength) - int64_t(bsGetCursorBitPosition(&p->stream)) >= 8) {
            entReceivePosUpdate(p, e, false);
            ++read;
        }
        EXPECT_EQ(p->stream.errorFlags, 0u) << s.name;
        // The seeds hold three, three and two components, so a reader that swallowed a whole body
        // in one go would fail here.
        EXPECT_GE(read, 2) << s.name;
        pktFree(p);
    }
}

TEST_F(FuzzSeeds, UpdateSeedsReadWhole) {
    for (const Seed& s : updateSeeds()) {
        entResetForTests();
        Packet* p = receivedFrom(20, [&](Packet* w) {
            for (size_t i = 1; i < s.bytes.size(); ++i) pktSendBits(w, 8, s.bytes[i]);
        });
        EXPECT_TRUE(entReceiveAll(p, s.bytes[0] & 1)) << s.name;
        EXPECT_FALSE(Doubles::desynced()) << s.name;
        // Nothing but the padding of the last byte may be left over.
        EXPECT_LT(int64_t(p->stream.bitLength) - int64_t(bsGetCursorBitPosition(&p->stream)), 8) << s.name;
        pktFree(p);
    }
    // The files are written only on request, and the builders are called again for them; they use
    // fixed values, so the bytes are the same as those just read.
    if (const char* dir = std::getenv("VTR_ENT_SEED_DIR")) {
        writeSeeds(std::string(dir) + "/entity_update", updateSeeds());
        writeSeeds(std::string(dir) + "/entity_create", createSeeds());
        writeSeeds(std::string(dir) + "/entity_pos", posSeeds());
        // These seeds are plain text with no settings byte. Each temporary stream closes its file
        // at the end of its statement.
        std::ofstream(std::string(dir) + "/entity_appearance/names")
            << "Vekkori_Arms.GEO_Rarm_Plain\nNONE\nVekkori_Tall\n../x.GEO_A\nC:/x.GEO\nUlanthe_Small";
        std::ofstream(std::string(dir) + "/entity_appearance/larm") << "Vekk.GEO_Larm_A\n/abs.G\n\n.G";
        std::ofstream(std::string(dir) + "/entity_ref_text/player") << "8000041200000002";
        std::ofstream(std::string(dir) + "/entity_ref_text/critter") << "6f00000001";
        std::ofstream(std::string(dir) + "/entity_ref_text/null") << "0";
    }
}

}  // namespace
