// The base image receive (whole, difference, the refusal that follows a bad difference, the
// size caps), the client receive of extra bases at an offset, the multi-base preparation and the
// sides table, and the base-edit senders' bits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "../../fuzz/baseimagefuzz.h"
#include "basekit.h"
#include "baseimagekit.h"
#include "bases/base.h"
#include "bases/basedefs.h"
#include "bases/baseimage.h"
#include "bases/basereceive.h"
#include "character/targetrel.h"
#include "core/estring.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "support/packetcopy.h"
#include "support/world/worldkit.h"
#include "textparser/parserbin.h"
#include "textparser/structops.h"
#include "entity/entity.h"
#include "world/group.h"
#include "world/tracker.h"

namespace {

using basekit::addDoor;
using basekit::addItem;
using basekit::addRoom;

using basekit::textOf;

// The result is built from the estring's own length, not from a terminator, so zero bytes inside
// the binary image survive the copy. The estring is freed only after its bytes are copied.
std::string binaryOf(Base* base) {
    char* image = nullptr;
    baseToBinary(base, &image);
    std::string out(image, size_t(estrLength(&image)));
    estrDestroy(&image);
    return out;
}

// A packet written by fill, handed over as received.
template <class Fill>
Packet* received(Fill fill) {
    // The outgoing packet lives only until its copy is made. The returned packet belongs to the
    // caller, who must pktFree it.
    Packet* out = pktCreate(__FILE__, __LINE__);
    fill(out);
    Packet* in = vtrtest::receivedCopy(out);
    pktFree(out);
    return in;
}

// Gives each test three bases that differ in room count: bases[i] has i + 1 rooms, so the room
// count alone tells which image was applied. images[i] is the binary form of bases[i], used both
// as a whole image and as either end of a difference.
class BaseImage : public ::testing::Test {
protected:
    void SetUp() override {
        parserBinSetBaseLayoutTable(ParseBase);
        // The refusal flag outlives a single receive, so it is cleared here as well as in
        // TearDown; a flag left set would make the first difference fail for the wrong reason.
        baseSetImageRefused(false);
        for (int i = 0; i < 3; ++i) {
            bases[i].roomBlockSize = 32;
            bases[i].supergroupId = 4400 + i;
            // Rooms are 2 x 2 blocks of 32, thus 64 wide, and start 96 apart, which leaves one
            // empty block between neighbours. bases[2] has rooms at x = 0, 96 and 192.
            for (int r = 0; r <= i; ++r) addRoom(&bases[i], r + 1, 2, 2, float(96 * r), 0);
            images[i] = binaryOf(&bases[i]);
        }
    }
    // The tests write to process-wide state: g_base, the extra bases, the refusal flag and the
    // sides table. Each is emptied here so that no test depends on which one ran before it.
    void TearDown() override {
        for (Base& b : bases) baseClear(&b);
        baseClear(&g_base);
        baseExtraBasesDestroy();
        baseSetImageRefused(false);
        baseSidesSet(0, nullptr, nullptr, 0);
        baseSidesInstall();
    }
    // Sends images[i] with lastId 10 + i, a range apart from the 20 + to used for differences, so
    // lastId shows which kind of message was applied last. Index 0 is the own base, g_base.
    bool receiveWhole(int i, int index = 0) {
        Packet* p = received([&](Packet* out) { baseimagekit::writeWhole(out, images[i], 10 + i); });
        const bool ok = baseReceive(p, index);
        pktFree(p);
        return ok;
    }
    // `from` must be the image the receiver holds for the difference to be accepted, since its
    // Adler-32 goes with the message. A nonzero checksumXor flips bits of that sum while the
    // difference itself stays correct.
    bool receiveDiff(const std::string& from, int to, uint32_t checksumXor = 0) {
        Packet* p = received([&](Packet* out) {
            baseimagekit::writeDiffBytes(out, cryptAdler32(from.data(), from.size()) ^ checksumXor, 20 + to,
                                         baseimagekit::diffOf(from, images[to]));
        });
        const bool ok = baseReceive(p, 0);
        pktFree(p);
        return ok;
    }
    // What the world's receive does when the own base fails.
    bool receiveDiffAsTheWorld(const std::string& from, int to, uint32_t checksumXor = 0) {
        const bool ok = receiveDiff(from, to, checksumXor);
        // receiveDiff leaves the flag to its caller, so the failure is recorded here; later
        // differences are then refused even when their checksum is right.
        if (!ok) baseSetImageRefused(true);
        return ok;
    }

    // Members are destroyed in reverse order of declaration, so the world, declared first,
    // outlives the bases and images.
    vtrtest::WorldScope world;
    Base bases[3]{};
    std::string images[3];
};

TEST_F(BaseImage, AWholeImageThenADifferenceRebuildTheOwnBase) {
    ASSERT_TRUE(receiveWhole(0));
    EXPECT_EQ(textOf(&g_base), textOf(&bases[0]));
    EXPECT_EQ(g_base.lastId, 10);
    EXPECT_EQ(g_base.imageLength, int(images[0].size()));
    EXPECT_GT(g_base.receivedAt, 0u);
    ASSERT_TRUE(receiveDiff(images[0], 1));
    EXPECT_EQ(textOf(&g_base), textOf(&bases[1]));
    EXPECT_EQ(g_base.lastId, 21);
    // The rebuilt bytes replace the held image, so the next difference has to start from
    // images[1], not images[0].
    EXPECT_EQ(std::string(g_base.image, size_t(g_base.imageLength)), images[1]);
}

TEST_F(BaseImage, AfterAWrongChecksumEveryDifferenceIsRefusedUntilAWholeImage) {
    ASSERT_TRUE(receiveWhole(0));
    // Kept as a pointer, because a refusal must leave the very same room record in place and not
    // an equal copy of it.
    BaseRoom* held = g_base.rooms[0];
    const struct {
        const char* step;
        int kind;   // 0 whole, 1 right difference, 2 wrong checksum
        int to;
        bool accepted;
        int rooms;
    } steps[] = {
        {"wrong checksum", 2, 1, false, 1},
        {"a right difference while refused", 1, 1, false, 1},
        {"another one", 1, 2, false, 1},
        {"the whole image", 0, 1, true, 2},
        {"a right difference again", 1, 2, true, 3},
    };
    // Follows the image the receiver should be holding. The three refusals leave it at images[0],
    // the whole image moves it to images[1], and the last difference runs from there to images[2],
    // giving three rooms.
    std::string current = images[0];
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        bool ok;
        if (s.kind == 0) ok = receiveWhole(s.to);
        else ok = receiveDiffAsTheWorld(current, s.to, s.kind == 2 ? 0x5a5a5a5au : 0);
        EXPECT_EQ(ok, s.accepted);
        // This also checks that an accepted whole image clears the flag, since receiveWhole never
        // touches it directly.
        EXPECT_EQ(baseImageRefused(), !s.accepted);
        EXPECT_EQ(eaSize(&g_base.rooms), s.rooms);
        if (ok) current = images[s.to];
        // A refused image leaves the held base whole: its records stay where the editor points.
        if (!ok && s.rooms == 1) {
            EXPECT_EQ(g_base.rooms[0], held);
        }
    }
}

TEST_F(BaseImage, DifferencesWithoutAnImageAndOversizedOutputsAreRefused) {
    // No held image: nothing to check the checksum against.
    EXPECT_FALSE(receiveDiff(images[0], 1));
    // The same case for an extra base: with nothing held at index 1 the difference fails, and no
    // half-made entry may stay in g_extraBases.
    Packet* p = received([&](Packet* out) { baseimagekit::writeDiff(out, images[0], images[1], 3); });
    EXPECT_FALSE(baseReceive(p, 1));
    pktFree(p);
    EXPECT_EQ(eaSize(&g_extraBases), 0);
    // A whole image beyond 16 MB is not inflated.
    const std::string huge(kBaseImageMaxBytes + 1, '\0');
    p = received([&](Packet* out) { baseimagekit::writeWhole(out, huge, 1); });
    EXPECT_FALSE(baseReceive(p, 0));
    pktFree(p);
    // A difference whose copies add up past 16 MB is not applied.
    ASSERT_TRUE(receiveWhole(0));
    // The division rounds down, so one more copy already passes the limit and the second is
    // margin. With a limit of 16,000,000 and an image of 1,000 bytes, 16,002 copies would ask for
    // 16,002,000 bytes.
    const int copies = int(kBaseImageMaxBytes / images[0].size()) + 2;
    // Laid out by hand as a 4-byte count followed by 8 bytes per copy. The first half of each
    // record stays zero and the second half holds the length, so the second record's length sits
    // at byte 4 + 8 + 4 = 16.
    std::string diff(4 + 8 * size_t(copies), '\0');
    const uint32_t count = uint32_t(copies), length = uint32_t(images[0].size());
    std::memcpy(&diff[0], &count, 4);
    for (int i = 0; i < copies; ++i) std::memcpy(&diff[4 + 8 * size_t(i) + 4], &length, 4);
    p = received([&](Packet* out) {
        // The checksum matches the held image, so the refusal has to come from the output size.
        baseimagekit::writeDiffBytes(out, cryptAdler32(images[0].data(), images[0].size()), 1, diff);
    });
    EXPECT_FALSE(baseReceive(p, 0));
    pktFree(p);
    EXPECT_EQ(textOf(&g_base), textOf(&bases[0]));
}

TEST_F(BaseImage, ExtraBasesArriveAsTextAndAreAppliedAtTheirOffset) {
    // Starts at a size other than the 32 of the incoming base, so the later check proves that the
    // receive changed it.
    g_base.roomBlockSize = 16;
    // An extra base travels in the same whole-image message as the own base, but its payload is
    // the text form, not the binary one.
    Packet* p = received([&](Packet* out) { baseimagekit::writeWhole(out, textOf(&bases[1]), 5); });
    const Vec3 offset = {1000, 0, 2000};
    // The last base of the update is built even though its rooms have no templates.
    EXPECT_TRUE(baseClientReceive(p, 1, true, offset));
    pktFree(p);
    EXPECT_EQ(g_base.roomBlockSize, 32);
    ASSERT_EQ(eaSize(&g_extraBases), 1);
    Base* extra = g_extraBases[0];
    EXPECT_EQ(textOf(extra), textOf(&bases[1]));
    ASSERT_NE(extra->ref, nullptr);
    EXPECT_FLOAT_EQ(static_cast<DefTracker*>(extra->ref)->mat[3][0], 1000);
    // The receive counts extra bases from 1, while the list and the group names count from 0:
    // index 1 is g_extraBases[0] and grpbase_0.
    EXPECT_STREQ(static_cast<GroupDef*>(extra->def)->name, "grpbase_0");
    EXPECT_EQ(g_extraExtent.minX, 31);   // (0 + 1000 + 1) / 32
    EXPECT_EQ(g_extraExtent.minZ, 62);

    // A second base that is not the last is not built while a room lacks its template; as the
    // last one it is, and its items (with or without an entity) move by the offset.
    auto* second = static_cast<Base*>(std::calloc(1, sizeof(Base)));
    second->roomBlockSize = 32;
    BaseRoom* room = addRoom(second, 1, 2, 2, 0, 0);
    Detail plain{};
    RoomDetail* item = addItem(room, &plain, 8, 0, 8);
    std::snprintf(room->name, sizeof room->name, "Vorik_Hall");   // no such template
    eaPush(&g_extraBases, second);
    EXPECT_FALSE(baseClientApply(2, offset, false));
    EXPECT_EQ(second->def, nullptr);
    EXPECT_TRUE(baseClientApply(2, offset, true));
    EXPECT_STREQ(static_cast<GroupDef*>(second->def)->name, "grpbase_1");
    // 8 + 1000 = 1008 means the offset was added once: the refused call above must not have moved
    // the item already.
    EXPECT_FLOAT_EQ(item->mat[3][0], 1008);
    EXPECT_FLOAT_EQ(item->mat[3][2], 2008);
}

TEST_F(BaseImage, AFailedExtraBaseAsksForAFreshWorldUpdate) {
    // The request for an update is seen only as growth of this packet, so its bit length is noted
    // before the receive. No extra base is held, which is what makes the difference fail.
    Packet* input = commInputPacket();
    const uint32_t before = input->stream.bitLength;
    Packet* p = received([&](Packet* out) { baseimagekit::writeDiff(out, images[0], images[1], 3); });
    const Vec3 offset = {0, 0, 0};
    EXPECT_FALSE(baseClientReceive(p, 1, true, offset));
    pktFree(p);
    EXPECT_TRUE(baseImageRefused());
    EXPECT_GT(input->stream.bitLength, before);
    commFreeInputPacket();
}

// The fuzz program's seeds, made by the writer: each is read to its last bit. With
// VTR_BASE_SEED_DIR set they are written to its "base_image" folder.
TEST_F(BaseImage, SeedsAreReadWhole) {
    const std::string extraText = textOf(&bases[2]);
    const struct {
        const char* name;
        uint8_t form;
        int accepted;
        // A plain function pointer, so the lambdas cannot capture anything; the images and the
        // text are passed in as arguments.
        void (*write)(Packet*, const std::string* images, const std::string& text);
    } seeds[] = {
        {"own_whole", 0, 1, [](Packet* p, const std::string* im, const std::string&) { baseimagekit::writeWhole(p, im[0], 3); }},
        {"own_whole_then_difference", 0, 2,
         [](Packet* p, const std::string* im, const std::string&) {
             baseimagekit::writeWhole(p, im[0], 3);
             baseimagekit::writeDiff(p, im[0], im[2], 4);
         }},
        {"own_wrong_checksum", 0, 1,
         [](Packet* p, const std::string* im, const std::string&) {
             // The receiver holds im[1], but the difference is taken from im[0], so its checksum
             // does not match and only the first message counts as accepted.
             baseimagekit::writeWhole(p, im[1], 3);
             baseimagekit::writeDiff(p, im[0], im[2], 4);
         }},
        {"extra_texts", 1, 2,
         [](Packet* p, const std::string*, const std::string& text) {
             baseimagekit::writeWhole(p, text, 1);
             baseimagekit::writeWhole(p, text, 2);
         }},
    };
    const char* dir = std::getenv("VTR_BASE_SEED_DIR");
    for (const auto& seed : seeds) {
        SCOPED_TRACE(seed.name);
        Packet* w = pktCreate(__FILE__, __LINE__);
        seed.write(w, images, extraText);
        Packet* r = vtrtest::receivedCopy(w);
        EXPECT_EQ(baseimagefuzz::read(seed.form, r), seed.accepted);
        // Refused messages must be consumed to the end too, or whatever follows them in the packet
        // would be read from the wrong bit.
        EXPECT_EQ(pktReadBitPosition(r), w->stream.bitLength);
        baseimagefuzz::reset();
        if (dir) {
            const std::filesystem::path folder = std::filesystem::path(dir) / "base_image";
            std::filesystem::create_directories(folder);
            std::ofstream file(folder / seed.name, std::ios::binary);
            // A seed file is one byte for the form, then the packet's bits rounded up to whole
            // bytes: 13 bits would take (13 + 7) / 8 = 2 bytes.
            file.put(char(seed.form));
            file.write(reinterpret_cast<const char*>(w->stream.data), (w->stream.bitLength + 7) / 8);
        }
        pktFree(r);
        pktFree(w);
    }
}

TEST(BaseSides, TheFourGangTableAndItsFoes) {
    const uint32_t supergroups[] = {71, 72, 0};
    const uint32_t gangs[] = {10, 7, 0};
    baseSidesSet(kMultiBaseKindSides, supergroups, gangs, 3);
    baseSidesInstall();
    // The gap between gangs 10 and 7 is 3, and the first two entries are each gang plus twice
    // that: 10 + 6 = 16 and 7 + 6 = 13. Even positions belong to the first side and odd ones to
    // the second, so 10 and 16 are not foes but 10 and 13 are. The unlisted 99 is a foe of 10, yet
    // not of itself.
    const int table[] = {16, 13, 10, 7};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(baseSidesTeam(i), table[i]);
    const struct {
        int a, b;
        bool foes;
    } cases[] = {{10, 13, true}, {10, 16, false}, {10, 99, true}, {10, 10, false}, {16, 7, true}, {13, 7, false}, {99, 99, false}};
    for (const auto& c : cases) EXPECT_EQ(baseSidesAreFoes(c.a, c.b), c.foes) << c.a << " " << c.b;
    // A gap beyond 1000 counts as 1.
    const uint32_t far[] = {5000, 7, 0};
    baseSidesSet(kMultiBaseKindSides, supergroups, far, 3);
    baseSidesInstall();
    // The gap of 4993 is replaced by 1, so the added amount is 2: 5000 + 2 = 5002 and 7 + 2 = 9.
    EXPECT_EQ(baseSidesTeam(0), 5002);
    EXPECT_EQ(baseSidesTeam(1), 9);
    Entity e{};
    e.supergroupId = 72;
    EXPECT_TRUE(baseEntityOnSecondSide(&e));
    e.supergroupId = 71;
    EXPECT_FALSE(baseEntityOnSecondSide(&e));
    // This test has no fixture, so it must empty the sides table itself.
    baseSidesSet(0, nullptr, nullptr, 0);
    baseSidesInstall();
}

TEST_F(BaseImage, PictureFramesBecomeDoorwaysOnTheFirstSideAndItemsOfPowerMoveAway) {
    Detail frame{};
    char frameName[] = "Base_Deco_PictureFrame2";
    frame.pchName = frameName;
    Detail power{};
    power.eFunction = kDetailFunc_ItemOfPower;
    for (int k = 0; k < 2; ++k) {
        auto* b = static_cast<Base*>(std::calloc(1, sizeof(Base)));
        b->roomBlockSize = 32;
        BaseRoom* room = addRoom(b, 1, 3, 3, 0, 0);
        RoomDetail* f = addItem(room, &frame, 40, 0, 16);
        // Facing +x: the first row of the rotation along z.
        f->mat[0][0] = 0;
        f->mat[0][2] = 1;
        // Five items, one more than may move. The frame took details[0], so these are details[1]
        // to details[5], and details[1] is the one expected to stay.
        for (int i = 0; i < 5; ++i) addItem(room, &power, 8, 0, 8);
        eaPush(&g_extraBases, b);
    }
    g_multiBaseKind = 0;
    baseExtraPrepare(1);
    baseExtraPrepare(2);
    for (int k = 0; k < 2; ++k) {
        BaseRoom* room = g_extraBases[k]->rooms[0];
        SCOPED_TRACE(k);
        // The frame always moves out of the base; only the first side gets the doorway.
        EXPECT_FLOAT_EQ(room->details[0]->mat[3][2], 16 + kBaseMovedAway);
        ASSERT_EQ(eaSize(&room->doors), k == 0 ? 1 : 0);
        if (k == 0) {
            // The frame stands at x = 40, z = 16, which is block 1 of row 0 with 32-unit blocks.
            // The doorway is expected one block further along its facing, at block 2 of the same
            // row.
            EXPECT_EQ(room->doors[0]->pos[0], 2);
            EXPECT_EQ(room->doors[0]->pos[1], 0);
            EXPECT_EQ(room->doors[0]->height[1], 48);
        }
        // At most four items of power move, the last ones first.
        int moved = 0;
        // The items start at z = 8, so a z above 1000 can only come from being moved away.
        for (int i = 1; i < 6; ++i) moved += room->details[i]->mat[3][2] > 1000 ? 1 : 0;
        EXPECT_EQ(moved, 4);
        EXPECT_FLOAT_EQ(room->details[1]->mat[3][2], 8);
    }
    // On a raid between bases (kind 3) items of power stay.
    BaseRoom* room = g_extraBases[1]->rooms[0];
    // Item 1 is the one still inside the room, so it is the one on which a further move would
    // show.
    room->details[1]->mat[3][2] = 8;
    g_multiBaseKind = kMultiBaseKindSides;
    baseExtraPrepare(2);
    EXPECT_FLOAT_EQ(room->details[1]->mat[3][2], 8);
    g_multiBaseKind = 0;
}

// Both messages go into one packet and are read back with the same calls in the same order; a
// field added, dropped or reordered in a sender shifts each read after it.
TEST(BaseEditSenders, SubCommandsCarryTheirFieldsInOrder) {
    Packet* p = pktCreate(__FILE__, __LINE__);
    BaseDoor door{{3, -1}, {4, 40}};
    const BaseDoor* doors[] = {&door};
    const Vec3 pos = {64, 0, 32};
    baseSendRoomMove(p, 9, 1, pos, doors, 1);
    baseSendHeights(p, 2, 9, 5, 4, 40);
    Packet* in = vtrtest::receivedCopy(p);
    EXPECT_EQ(pktGetBitsPack(in, 1), 131u);
    EXPECT_EQ(pktGetBitsPack(in, 1), uint32_t(kBaseEdit_RoomMove));
    EXPECT_EQ(pktGetBitsPack(in, 1), 9u);
    EXPECT_EQ(pktGetBitsPack(in, 1), 1u);
    for (float v : pos) EXPECT_FLOAT_EQ(pktGetF32(in), v);
    EXPECT_EQ(pktGetBitsPack(in, 1), 1u);
    uint8_t bytes[16];
    pktGetBitsArray(in, 128, bytes);
    // The door is sent as its 16 raw bytes, two ints and two floats in little-endian order: 3,
    // then -1 as four 0xff bytes, then 4.0 (0x40800000) and 40.0 (0x42200000).
    const uint8_t expected[16] = {3, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0, 0, 0x80, 0x40, 0, 0, 0x20, 0x42};
    EXPECT_EQ(std::memcmp(bytes, expected, 16), 0);
    // Scope 2 carries neither room nor block.
    EXPECT_EQ(pktGetBitsPack(in, 1), 131u);
    EXPECT_EQ(pktGetBitsPack(in, 1), uint32_t(kBaseEdit_Heights));
    EXPECT_EQ(pktGetBitsPack(in, 1), 2u);
    // The room 9 and block 5 given to baseSendHeights are absent, so the floor height follows the
    // scope directly.
    EXPECT_FLOAT_EQ(pktGetF32(in), 4);
    EXPECT_FLOAT_EQ(pktGetF32(in), 40);
    EXPECT_FALSE(pktEnd(in) && bsGetErrorFlags(&in->stream));
    pktFree(in);
    pktFree(p);
}

}  // namespace
