// The base editor: the requests on the wire, the room, door, block-height and plot drags with
// their trial rebuild from the image, the previews, the item drag and its nearest-spot search,
// the selection and the camera. The mouse is a straight-down ray at world (x, z) = (mouse x,
// mouse y); the world cast is a stand-in that hits the floor where a test says.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "basekit.h"
#include "editenvkit.h"
#include "bases/base.h"
#include "bases/basedefs.h"
#include "bases/baseedit.h"
#include "bases/baseextents.h"
#include "bases/baseimage.h"
#include "core/earray.h"
#include "core/estring.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "net/packet.h"
#include "net/pktfield.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"
#include "support/packetcopy.h"
#include "support/world/worldkit.h"
#include "textparser/parserbin.h"
#include "widgets/uidialog.h"

namespace {

using basekit::addDoor;
using basekit::addItem;
using basekit::addRoom;

// One base-edit sub-command read back from the input packet.
struct Sent {
    int sub;
    std::vector<int> packed;   // the packed fields read by the test
    Packet* in;
};

// Plain globals, because the captureless lambdas installed in SetUp can reach nothing of the
// fixture. SetUp zeroes this counter, so a test reads just its own requests from it.
int g_waits = 0;
// False makes the world cast miss. SetUp puts it back to false, so a test that needs the mouse to
// land on a floor must turn it on itself.
bool g_castHits = false;
float g_floorHeight = 0;

// Fixture over the global g_base: the tests build rooms in it, call the editor, then read what was
// written to the client's input packet. Nothing is sent to a server, so the packet and
// baseEditState() are where results show.
class BaseEdit : public ::testing::Test {
protected:
    void SetUp() override {
        parserBinSetBaseLayoutTable(ParseBase);
        // A block is 32 units, which the positions in the tests rely on: a 2 by 2 room at (0, 0)
        // spans 0..64 on both axes.
        scene_.open("Studio_3x3", 32);
        g_base.plotWidth = g_base.plotHeight = 12;   // no plot record: only its size counts
        g_waits = 0;
        g_castHits = false;
        baseEditWaitHook = [] { ++g_waits; };
        // The ray points straight down, so its start already holds the x and z of the hit;
        // floorHit needs just the floor's height besides.
        basekit::straightDownMouse([](const Vec3 start, const Vec3, int, BaseWorldHit* hit) {
            if (!g_castHits) return false;
            basekit::floorHit(start, g_floorHeight, hit);
            return true;
        });
    }
    // The wait hook is taken off so that nothing counts after the test. The scene is closed before
    // kinds_ is released, which keeps the Details made by kind() alive longer than the placed
    // items pointing at them. Queued dialogs are dropped so that the next test starts counting
    // from none.
    void TearDown() override {
        baseEditWaitHook = nullptr;
        scene_.close();
        kinds_.release();
        dialogClearQueue(0);
    }
    BaseRoom* room(int id, int w, int h, float x, float z) {
        BaseRoom* r = addRoom(&g_base, id, w, h, x, z);
        r->info = &template_;
        // New rooms take the id after lastId, so the counter must not fall behind the ids handed
        // out here. A test that wants a gap sets lastId after its last room() call.
        if (id > g_base.lastId) g_base.lastId = id;
        return r;
    }
    // The image the base was received with: what every trial puts it back to.
    void keepImage() {
        // Call this after the last room and door are in place: whatever is added later is not in
        // the image and would be lost when a trial restores the base. The old image and its length
        // go first, so a failed write does not leave a length that belongs to another string.
        estrDestroy(&g_base.image);
        g_base.imageLength = 0;
        char* image = nullptr;
        ASSERT_TRUE(baseToBinary(&g_base, &image));
        // g_base keeps the string itself, not a copy, so it is not destroyed here; the next
        // keepImage or the test that removes the image does that.
        g_base.image = image;
        g_base.imageLength = int(estrLength(&image));
    }
    // A box half wide each way and height tall, standing on its origin.
    Detail* kind(const std::string& name, float half, float height, int surface) {
        // The origin is at the middle of the box's underside: half 4 and height 4 at x 48 cover
        // 44..52 and stand 0..4 above the item's position.
        const Vec3 min = {-half, 0, -half}, max = {half, height, half};
        Detail* d = kinds_.kind(name, min, max, surface);
        // A category that the test room accepts. ItemSpotsReportRoomThenPlotThenFit swaps it for
        // one that is refused.
        d->pchCategory = const_cast<char*>("Furniture");
        return d;
    }
    // Every sub-command sent since the last call, with its first n packed fields.
    std::vector<int> subs() {
        // Works on a copy, then replaces the real packet, so a second call returns just what was
        // sent in between. Reading stops at the first command that is not a base edit.
        Packet* in = vtrtest::receivedCopy(commInputPacket());
        std::vector<int> out;
        while (!pktEnd(in)) {
            if (pktGetBitsPack(in, 1) != CLIENTINP_BASE_EDIT) break;
            out.push_back(int(pktGetBitsPack(in, 1)));
            // The next header is read from wherever this stops, so skipFields must consume exactly
            // the fields of the sub-command; one field too few or too many garbles the rest of the
            // list.
            skipFields(in, out.back());
            // A read past the data would yield meaningless sub-commands, so the list ends at the
            // first stream error.
            if (bsGetErrorFlags(&in->stream)) break;
        }
        pktFree(in);
        commNewInputPacket();
        return out;
    }
    // Mirrors the field layout of the sub-commands that the tests meet. When a request gains or
    // loses a field, its case here has to follow, and a sub-command without a case is taken to
    // have no fields at all.
    static void skipFields(Packet* in, int sub) {
        auto packed = [&](int n) { for (int i = 0; i < n; ++i) pktGetBitsPack(in, 1); };
        // 16 bytes hold the 128 bits read per door in the room request.
        uint8_t door[16];
        switch (sub) {
            case kBaseEdit_RoomAdd: {
                packed(3);
                Vec3 v;
                pktGetVec3(in, v);
                packed(2);
                pktGetString(in);
                packed(1);
                // The door count comes just before the doors, so it decides how many 128-bit
                // records are still to be skipped.
                const int doors = int(pktGetBitsPack(in, 1));
                for (int i = 0; i < doors; ++i) pktGetBitsArray(in, 128, door);
                break;
            }
            case kBaseEdit_Heights: packed(3); pktGetF32(in); pktGetF32(in); break;
            case kBaseEdit_SetDoor: packed(4); pktGetF32(in); pktGetF32(in); break;
            case kBaseEdit_RemoveDoor: packed(4); break;
            case kBaseEdit_DeleteItem: packed(2); break;
            case kBaseEdit_Light: packed(2); pktGetBits(in, 32); break;
            case kBaseEdit_DecorTints: packed(2); pktGetBits(in, 32); pktGetBits(in, 32); break;
            case kBaseEdit_EditMode: packed(1); break;
            case kBaseEdit_PlaceItem: {
                packed(2);
                pktGetBits(in, 1);
                packed(3);
                Mat4 m;
                pktGetMat4(in, m);
                pktGetString(in);
                break;
            }
            default: break;
        }
    }
    // Returns a copy that the caller frees. The real packet keeps its contents, so a test that
    // checks several requests in turn also calls commNewInputPacket, or the first request would be
    // read again.
    Packet* input() { return vtrtest::receivedCopy(commInputPacket()); }
    // ASSERT leaves just this helper, not the test: after a wrong header the test reads on, and
    // its later field failures are a consequence of the first one.
    static void readHeader(Packet* in, int sub) {
        ASSERT_EQ(pktGetBitsPack(in, 1), uint32_t(CLIENTINP_BASE_EDIT));
        ASSERT_EQ(pktGetBitsPack(in, 1), uint32_t(sub));
    }

    // Members are destroyed in reverse order, so the world is made first and outlives the kinds
    // and the scene.
    vtrtest::WorldScope world_;
    basekit::BoxKinds kinds_;
    basekit::EditorScene scene_;
    // Binds to a member of scene_, so it must be declared after it.
    RoomTemplate& template_ = scene_.roomTemplate;
};

// ---- Requests ----

TEST_F(BaseEdit, RoomLightColoursAreScaledTruncatedAndHeld) {
    BaseRoom* r = room(3, 2, 2, 0, 0);
    baseEditSetCurrentRoom(r, nullptr);
    // The expected bytes are the component times 63, cut to a whole number and held to 0..255: 0.5
    // gives 31.5 and so 31, 3.9 gives 245.7 and so 245, 4.1 gives 258.3 and so 255, and -1 gives
    // 0.
    const struct {
        Vec3 colour;
        uint8_t bytes[3];
    } cases[] = {
        {{1, 0.5f, 5}, {63, 31, 255}},
        {{0, -1, 4.1f}, {0, 0, 255}},
        {{2, 3.9f, 0.99f}, {126, 245, 62}},
    };
    for (const auto& c : cases) {
        const int values[3] = {0, 0, 0};
        baseDevCommand(429, values, c.colour);
        Packet* in = input();
        readHeader(in, kBaseEdit_Light);
        // The id of the current room set above, which the command itself is never given.
        EXPECT_EQ(pktGetBitsPack(in, 1), 3u);
        EXPECT_EQ(pktGetBitsPack(in, 1), 0u);
        // The three bytes travel in one 32-bit field, with the first colour component in the
        // lowest byte.
        const uint32_t rgb = pktGetBits(in, 32);
        EXPECT_EQ(rgb & 0xff, c.bytes[0]);
        EXPECT_EQ((rgb >> 8) & 0xff, c.bytes[1]);
        EXPECT_EQ((rgb >> 16) & 0xff, c.bytes[2]);
        pktFree(in);
        // Without a new packet the next case would read this case's request again.
        commNewInputPacket();
    }
    EXPECT_EQ(g_waits, 3);   // every request raises the editor's wait
}

TEST_F(BaseEdit, ACatalogueRoomIsSentWithTheNextIdAndTheCounterAdvances) {
    room(1, 2, 2, 0, 0);
    // Far above the one room's id, so the 9 expected below can come just from the counter and not
    // from the highest id in use.
    g_base.lastId = 8;
    const int size[2] = {2, 2};
    const Vec3 pos = {96, 0, 0};
    const float heights[2] = {4, 40};
    baseMakeRoomCommand(0, size, pos, heights, "Studio_3x3", 0, nullptr);
    Packet* in = input();
    readHeader(in, kBaseEdit_RoomAdd);
    EXPECT_EQ(pktGetBitsPack(in, 1), 9u);
    pktFree(in);
    EXPECT_EQ(g_base.lastId, 9);
}

TEST_F(BaseEdit, BlockHeightsCloseAndDoorBlocksSendDoorways) {
    BaseRoom* r = room(2, 3, 3, 0, 0);
    // Block (3, 1) lies one past the last column of a room 3 wide: a doorway sits in the gap
    // outside the room's own blocks.
    addDoor(r, 3, 1, 4, 40);
    // The block decides the request. Inside the grid the heights go out as Heights, with a ceiling
    // below the floor (4 under 8) turned into 0 and 0; on the doorway block the same call sends
    // SetDoor with the heights unchanged.
    const struct {
        int block[2];
        float floor, ceiling;
        int sub;
        float sentFloor, sentCeiling;
    } cases[] = {
        {{1, 1}, 8, 4, kBaseEdit_Heights, 0, 0},     // ceiling under the floor: closed
        {{1, 1}, 4, 40, kBaseEdit_Heights, 4, 40},
        {{3, 1}, 8, 32, kBaseEdit_SetDoor, 8, 32},   // a doorway block
    };
    for (const auto& c : cases) {
        baseSetBlockHeights(r, c.block, c.floor, c.ceiling);
        Packet* in = input();
        readHeader(in, c.sub);
        if (c.sub == kBaseEdit_Heights) {
            EXPECT_EQ(pktGetBitsPack(in, 1), 0u);   // scope 0
            EXPECT_EQ(pktGetBitsPack(in, 1), 2u);
            // Blocks are numbered along x first: (1, 1) in a room 3 wide is 1 * 3 + 1 = 4.
            EXPECT_EQ(pktGetBitsPack(in, 1), uint32_t(c.block[1] * 3 + c.block[0]));
        } else {
            // The door request has four packed fields ahead of its heights; they are passed over
            // here without a check.
            for (int i = 0; i < 4; ++i) pktGetBitsPack(in, 1);
        }
        EXPECT_FLOAT_EQ(pktGetF32(in), c.sentFloor);
        EXPECT_FLOAT_EQ(pktGetF32(in), c.sentCeiling);
        pktFree(in);
        commNewInputPacket();
    }
}

TEST_F(BaseEdit, DecorKindsAtSixteenOrAboveAreNotSentAndMinusOneResetsAll) {
    BaseRoom* r = room(2, 1, 1, 0, 0);
    // 16 is the first kind past the range, so this pins the limit itself; the 20 below lies well
    // beyond it.
    baseSendDecorTint(r, 16, 1, 2);
    baseSendDecorTexture(r, 20, "Veraviri_tex");
    // subs() also starts a new packet, so the reset request below is the first thing in it.
    EXPECT_TRUE(subs().empty());
    baseSendDecorTint(r, -1, 0, 0);
    Packet* in = input();
    readHeader(in, kBaseEdit_DecorTints);
    EXPECT_EQ(pktGetBitsPack(in, 1), 2u);
    // The packed reader returns an unsigned value, so -1 arrives as a huge number and must be cast
    // back to signed before comparing.
    EXPECT_EQ(int32_t(pktGetBitsPack(in, 1)), -1);
    pktFree(in);
}

// ---- Rooms ----

TEST_F(BaseEdit, ATurnedThreeByTwoRoomIsPlacedTwoByThreeCentredOnABlockAlongZOnly) {
    room(1, 2, 2, 0, 0);
    keepImage();
    baseRoomDragStart(3, 2, &template_);
    // Turning counts in quarters modulo four: one step back from 0 wraps to 3. An odd quarter
    // swaps the sides, so the 3 by 2 room becomes 2 along x and 3 along z.
    baseEditRotate(1);
    EXPECT_EQ(baseEditState().rotation, 3);   // a quarter backwards from 0
    const int size[2] = {2, 3};
    Vec3 centre;
    const Vec3 hit = {100, 0, 150};
    // The parity of each side picks the snap. Two blocks along x put the centre on an edge, 100 to
    // 3 * 32 = 96; three blocks along z put it in the middle of a block, 150 to 4 * 32 + 16 = 144.
    baseRoomSnapCentre(hit, size, 32, centre);
    EXPECT_FLOAT_EQ(centre[0], 96);    // even: on a block edge
    EXPECT_FLOAT_EQ(centre[2], 144);   // odd: on a block centre
    baseRoomDragUpdate(70, 150);       // beside the room at x 96..160
    baseRoomDrop();
    Packet* in = input();
    readHeader(in, kBaseEdit_RoomAdd);
    // Passes over the room id; the two fields after it carry the size as already turned.
    pktGetBitsPack(in, 1);
    EXPECT_EQ(pktGetBitsPack(in, 1), 2u);
    EXPECT_EQ(pktGetBitsPack(in, 1), 3u);
    pktFree(in);
}

TEST_F(BaseEdit, RoomPlacementRefusals) {
    BaseRoom* r = room(1, 2, 2, 0, 0);   // 0..64 by 0..64
    Detail* crate = kind("Crate_Veraviri", 8, 8, kSurfaceFloor);
    // With a 2 by 2 room the centre plus or minus 32 gives its span. Centre x 96 covers 64..128
    // and shares the edge at 64; centre 128 covers 96..160 and leaves the one-block gap 64..96
    // that a doorway needs. On the diagonal that gap exists on both axes, but no rows face each
    // other. The case with items must come last, since its crates stay in the room.
    const struct {
        const char* name;
        Vec3 centre;
        bool blockDoor;
        const char* message;
        bool ok;
    } cases[] = {
        {"edge to edge", {96, 0, 32}, false, "NewRoomCoincident", false},
        {"diagonal, one block apart", {128, 0, 128}, false, "CantFindDoors", false},
        {"one block gap along x", {128, 0, 32}, false, "", true},
        {"the only door cut by an item", {128, 0, 32}, true, "CantFindDoors", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The message outlasts a check, so it is cleared for every case; otherwise the accepted
        // case would still show the refusal before it.
        baseEditClearMessage();
        if (c.blockDoor) {
            // The doorway block of the existing room is x = Width (2), z 0 or 1: an item standing
            // in the room right at that wall is cut by raising the door's floor.
            addItem(r, crate, 60, 0, 16);
            // One crate for each row of the facing wall, covering z 8..24 and 40..56, so that
            // neither row is left for a door. Both reach x 68, past the wall at 64.
            addItem(r, crate, 60, 0, 48);
        }
        const int size[2] = {2, 2};
        EXPECT_EQ(baseRoomPlacementCheck(c.centre, size, nullptr), c.ok);
        EXPECT_STREQ(baseEditState().message, c.message);
    }
}

TEST_F(BaseEdit, TheRoomCacheKeysOnThePairAndATestedSpotIsNotTriedAgain) {
    // As decimal text run together both corners are "-16160".
    const Vec3 a = {-1616, 0, 0}, b = {-16, 0, 160};
    baseRoomCacheStore(a, true);
    bool result = true;
    EXPECT_FALSE(baseRoomCacheFind(b, &result));
    baseRoomCacheStore(b, false);
    ASSERT_TRUE(baseRoomCacheFind(a, &result));
    // Storing false for b must leave a's answer alone; if both corners made one key, this would
    // read false.
    EXPECT_TRUE(result);
    baseRoomCacheClear();

    room(1, 2, 2, 0, 0);
    keepImage();
    baseRoomDragStart(2, 2, &template_);
    // The counter is compared with its value here, so trials run by earlier tests do not matter.
    const int before = baseRoomTrialCount();
    EXPECT_TRUE(baseRoomDragUpdate(128, 32));
    // Too far from the room for any connection, so it is refused without a trial. Together with
    // the repeated spot, which the cache answers, three updates cost one trial.
    EXPECT_TRUE(baseRoomDragUpdate(200, 200) == false);
    EXPECT_TRUE(baseRoomDragUpdate(128, 32));
    EXPECT_EQ(baseRoomTrialCount(), before + 1);
    // Steps of 16 make 130 different keys, more than the cache holds, so its size must stop at the
    // limit.
    for (int i = 0; i < 130; ++i) { const Vec3 at = {float(i * 16), 0, 0}; baseRoomCacheStore(at, true); };
    EXPECT_EQ(baseRoomCacheSize(), kBaseRoomCacheSize);
}

TEST_F(BaseEdit, ATrialLeavesTheBaseAsReceivedAndWithoutAnImageItIsRefusedUntouched) {
    BaseRoom* a = room(1, 2, 2, 0, 0);
    // Room b covers x 96..128, so the gap between the rooms is a single block and both doors lie
    // in it, one given from each side.
    BaseRoom* b = room(2, 1, 1, 96, 0);
    addDoor(a, 2, 0, 4, 40);   // joined across the gap x 64..96
    addDoor(b, -1, 0, 4, 40);
    // Above the highest room id, so a trial that used up an id and did not give it back would show
    // in the check below.
    g_base.lastId = 4;
    keepImage();
    // The whole base is compared as text, which catches a changed room, door or height without
    // naming the fields one by one.
    char* before = nullptr;
    ASSERT_TRUE(baseToText(&g_base, &before));
    baseRoomDragStart(2, 2, &template_);
    // Centre z 128 covers 96..160, one block beyond room 1, so this spot is accepted and goes
    // through a real trial.
    EXPECT_TRUE(baseRoomDragUpdate(32, 128));
    char* after = nullptr;
    ASSERT_TRUE(baseToText(&g_base, &after));
    EXPECT_STREQ(before, after);
    EXPECT_EQ(g_base.lastId, 4);

    estrDestroy(&g_base.image);
    g_base.imageLength = 0;
    // This spot was just accepted and remembered. Without clearing the cache the next update would
    // answer from it and never reach the missing image.
    baseRoomCacheClear();
    // Read from g_base again rather than taken from a, because the trial above rebuilds the base
    // and pointers from before it may no longer be valid. An unchanged pointer afterwards shows
    // that no rebuild took place.
    BaseRoom* first = g_base.rooms[0];
    baseEditClearMessage();
    EXPECT_FALSE(baseRoomDragUpdate(32, 128));
    EXPECT_STREQ(baseEditState().message, "BadRoomConnection");
    EXPECT_EQ(g_base.rooms[0], first);
    EXPECT_EQ(eaSize(&g_base.rooms), 2);
    estrDestroy(&before);
    estrDestroy(&after);
}

// ---- Doors ----

TEST_F(BaseEdit, ADoorBesideADoorwaySendsOneSetAndOneRemove) {
    BaseRoom* a = room(1, 1, 3, 0, 0);    // x 0..32
    BaseRoom* b = room(2, 1, 3, 64, 0);   // x 64..96; the gap is x 32..64
    addDoor(a, 1, 0, 4, 40);
    addDoor(b, -1, 0, 4, 40);
    baseDoorDragStart();
    EXPECT_TRUE(baseDoorDragUpdate(48, 48));
    baseDoorDrop();
    EXPECT_EQ(subs(), (std::vector<int>{kBaseEdit_SetDoor, kBaseEdit_RemoveDoor}));

    baseEditClearMessage();
    baseDoorDragStart();
    EXPECT_FALSE(baseDoorDragUpdate(16, 48));   // inside room a
    EXPECT_STREQ(baseEditState().message, "DoorInRoom");
    baseEditClearMessage();
    // x 48 is still in the gap, but both rooms end at z 96, so there is nothing on either side to
    // join.
    EXPECT_FALSE(baseDoorDragUpdate(48, 200));  // past both rooms
    EXPECT_STREQ(baseEditState().message, "DoorNotConnected");
}

// ---- Block heights ----

TEST_F(BaseEdit, HeightDragsStepEveryThirtyPixelsAndCloseOnlyBlocks) {
    BaseRoom* r = room(1, 2, 2, 0, 0);
    r->blocks[0]->height[0] = 8;
    addDoor(r, 2, 0, 8, 40);
    // Thirty pixels are one step of 8, and 29 are none. The ceiling shows the scale: 60 pixels
    // down take 48 to 32, and 90 would give 24, which closes it. A floor at 0 does not go below 0.
    const struct {
        int block[2];
        int surface;
        int pixelsUp;
        float value;
    } cases[] = {
        {{0, 0}, 0, 30, kBaseClosedFloor},    // a floor past 8 closes
        {{0, 0}, 0, 29, 8},
        {{2, 0}, 0, 60, 8},                   // a doorway's floor stays at 8
        {{1, 0}, 1, 0, 48},
        {{1, 0}, 1, -60, 32},
        {{1, 0}, 1, -90, kBaseClosedCeiling}, // a ceiling below 32 closes
        {{1, 1}, 0, -30, 0},
    };
    for (const auto& c : cases) {
        baseEditSetCurrentRoom(r, c.block);
        baseBlockHeightDragStart(c.surface, 500);
        // Screen y grows downwards, so moving the mouse up means a smaller y. These drags are
        // never dropped, so the room keeps its heights from case to case.
        baseBlockHeightDragUpdate(0, 500 - c.pixelsUp);
        EXPECT_FLOAT_EQ(baseEditState().heightValue, c.value) << c.block[0] << "," << c.surface << "," << c.pixelsUp;
    }
    const int first[2] = {0, 0};
    baseEditSetCurrentRoom(r, first);
    baseBlockHeightDragStart(0, 500);
    baseBlockHeightDragUpdate(0, 470);
    baseBlockHeightDrop();
    Packet* in = input();
    readHeader(in, kBaseEdit_Heights);
    // Passes over the scope, the room id and the block number that precede the two heights.
    for (int i = 0; i < 3; ++i) pktGetBitsPack(in, 1);
    EXPECT_FLOAT_EQ(pktGetF32(in), 0);   // closed goes as 0 and 0
    EXPECT_FLOAT_EQ(pktGetF32(in), 0);
    pktFree(in);
}

// ---- Items ----

TEST_F(BaseEdit, LiftingTwentyPixelsRaisesAnItemOneFoot) {
    BaseRoom* r = room(1, 3, 3, 0, 0);
    Detail* desk = kind("Desk_Veraviri", 4, 4, kSurfaceFloor);
    RoomDetail* item = addItem(r, desk, 48, 0, 48);
    item->id = 5;
    baseItemDragStart(item, r);
    BaseEditState& s = baseEditState();
    // With the lift held the mouse's y moves the item up and down. g_castHits stays false, so the
    // height comes from the mouse movement and not from a floor hit.
    s.liftHeld = true;
    Vec3 grab;
    baseItemDragUpdate(grab, 10, 300);
    EXPECT_FLOAT_EQ(s.dragMat[3][1], 0);   // nothing on the first frame
    baseItemDragUpdate(grab, 10, 280);
    EXPECT_FLOAT_EQ(s.dragMat[3][1], 1);
}

TEST_F(BaseEdit, AnItemOnTwoOthersHighlightsBothAndJumpsToAFreeSpot) {
    BaseRoom* r = room(1, 3, 3, 0, 0);
    // Placed at (48, 48) the new box covers 44..52. The neighbours cover x 37..45 and 51..59, both
    // z 37..45, so each overlaps it by one foot; at z 49 it starts at 45 and just touches them.
    Detail* box = kind("Box_Veraviri", 4, 4, kSurfaceFloor);
    // Each overlaps the middle of the room by one foot at a corner; one foot towards +z is free.
    RoomDetail* a = addItem(r, box, 41, 0, 41);
    RoomDetail* b = addItem(r, box, 55, 0, 41);
    a->id = 2;
    b->id = 3;
    RoomDetail* fresh = roomDetailCreate(box);
    baseItemDragStart(fresh, r);
    baseEditClearMessage();
    g_castHits = true;
    Vec3 grab;
    EXPECT_TRUE(baseItemDragUpdate(grab, 48, 48));
    const BaseEditState& s = baseEditState();
    EXPECT_STREQ(s.message, "kDetErr_Intersection");
    ASSERT_EQ(s.collisionCount, 2);
    // The sum of ids 2 and 3 checks both without fixing the order in which they are reported.
    EXPECT_EQ(s.collisions[0] + s.collisions[1], 5);
    // The wanted spot is refused and reported, yet the search still found a place nearby, which is
    // kept in validMat apart from the message.
    EXPECT_TRUE(s.itemValid);
    // A shallow copy moved to the found spot, so the dragged item stays as it is. It shares
    // whatever fresh points to and must not be destroyed itself.
    RoomDetail probe = *fresh;
    std::memcpy(probe.mat, s.validMat, sizeof(Mat4));
    int code = -1;
    EXPECT_EQ(baseItemSpotCheck(&probe, r, &code), 0);
    // Ends the drag before fresh is freed, so that the editor is not left holding a freed item.
    baseClearAllDrags();
    roomDetailDestroy(fresh);
}

// The result names the first check that fails: 1 when the room does not take the category, 3 when
// the box does not fit, 0 when the spot is good. The extra code is set for a bad fit.
TEST_F(BaseEdit, ItemSpotsReportRoomThenPlotThenFit) {
    BaseRoom* r = room(1, 3, 3, 0, 0);
    Detail* box = kind("Gadget_Veraviri", 4, 4, kSurfaceFloor);
    RoomDetail* item = addItem(r, box, 48, 0, 48);
    int code = 0;
    box->pchCategory = const_cast<char*>("Gadgets");   // not allowed in the room
    EXPECT_EQ(baseItemSpotCheck(item, r, &code), 1);
    box->pchCategory = const_cast<char*>("Furniture");
    EXPECT_EQ(baseItemSpotCheck(item, r, &code), 0);
    item->mat[3][0] = 200;   // outside the room
    EXPECT_EQ(baseItemSpotCheck(item, r, &code), 3);
    EXPECT_NE(code, 0);
    Vec3 spot;
    const Vec3 wanted = {200, 0, 48};
    // The wanted x 200 is far outside the room, which ends at 96, so the search has to come back
    // inside it.
    ASSERT_TRUE(baseFindItemSpot(r, item, wanted, spot, nullptr, 0));
    EXPECT_LE(spot[0], 96);
}

// ---- Selection and camera ----

TEST_F(BaseEdit, TheFirstFrameSelectsBlockZeroAndSendsItsCentre) {
    // Block 0 starts at the room's corner, so its centre is half a block further: 64 + 16 = 80
    // along x and 32 + 16 = 48 along z, at floor height 0.
    room(4, 2, 2, 64, 32);
    baseEditSetMode(2);
    baseEditFrame(0, 0);
    EXPECT_EQ(baseEditState().roomId, 4);
    Packet* in = input();
    // A top-level command of its own rather than a base-edit sub-command, so readHeader does not
    // apply.
    EXPECT_EQ(pktGetBitsPack(in, 1), uint32_t(CLIENTINP_BASE_SETPOS));
    EXPECT_FLOAT_EQ(pktGetF32(in), 80);
    EXPECT_FLOAT_EQ(pktGetF32(in), 0);
    EXPECT_FLOAT_EQ(pktGetF32(in), 48);
    pktFree(in);
}

TEST_F(BaseEdit, SelectNextPicksTheNearestFartherItemWithTheLowerIdOnTies) {
    BaseRoom* r = room(1, 4, 4, 0, 0);
    Detail* box = kind("Lamp_Veraviri", 1, 1, kSurfaceFloor);
    // Id 9 is placed before 8 at the same distance, so picking 8 first proves that the id breaks
    // the tie and not the order in the room.
    const struct {
        int id;
        float x;
    } items[] = {{7, 10}, {9, 20}, {8, 20}};
    for (const auto& i : items) addItem(r, box, i.x, 0, 0)->id = i.id;
    baseEditSelect(r, roomFindDetailById(r, 7));
    baseEditSelectByDistance(false);
    EXPECT_EQ(baseEditState().itemId, 8);
    // An equally distant item with a higher id counts as farther. If ties were skipped, stepping
    // on from 8 could not reach 9.
    baseEditSelectByDistance(false);
    EXPECT_EQ(baseEditState().itemId, 9);
    baseEditSelectByDistance(false);   // none farther: the nearest overall
    EXPECT_EQ(baseEditState().itemId, 7);
    baseEditSelectByDistance(true);    // none nearer: the farthest, higher id on ties
    EXPECT_EQ(baseEditState().itemId, 9);
}

TEST_F(BaseEdit, ARefreshDropsWhatTheServerRemovedByIdOnly) {
    BaseRoom* a = room(1, 2, 2, 0, 0);
    BaseRoom* b = room(2, 2, 2, 96, 0);
    Detail* box = kind("Chair_Veraviri", 1, 1, kSurfaceFloor);
    RoomDetail* item = addItem(b, box, 8, 0, 8);
    item->id = 6;
    const int block[2] = {1, 1};
    baseEditSetCurrentRoom(a, block);
    baseEditSelect(b, item);
    // The item lies in b while the current room is a, so the item's loss can be told apart from
    // the room's below.
    baseEditSetCurrentRoom(a, nullptr);
    roomRemoveDetail(item, b);   // frees it
    // The selected item is already freed here, so the refresh has to look it up by id in the base;
    // following a kept pointer would read freed memory.
    baseEditRefreshSelection();
    EXPECT_EQ(baseEditState().itemId, 0);
    EXPECT_EQ(baseEditState().roomId, 1);
    // Taken out of the list before it is freed, so the base never lists a freed room. Index 0 is
    // room a, which was added first.
    eaRemove(&g_base.rooms, 0);
    baseRoomClear(a);
    std::free(a);
    baseEditRefreshSelection();
    EXPECT_EQ(baseEditState().roomId, 0);
    EXPECT_EQ(baseEditState().block[0], 0);
}

TEST_F(BaseEdit, CameraLimits) {
    // One notch moves the camera by 20 from 400, and each result is held to its mode's limits: -30
    // would give 1000 and stops at 820 in mode 1, -100 would give 2400 and stops at 2000 in mode
    // 3, and 50 would go below zero and stops at 20.
    const struct {
        int mode;
        int wheel;
        float distance;
    } cases[] = {{1, 1, 380}, {1, -30, 820}, {3, -100, 2000}, {2, 50, 20}};
    for (const auto& c : cases) {
        // Written straight into the state because baseEditSetMode also resets the distance. The
        // check after the loop shows that: the last case leaves 20 and the mode change makes it
        // 400.
        baseEditState().mode = c.mode;
        baseEditState().distance = 400;
        baseEditZoom(c.wheel);
        EXPECT_FLOAT_EQ(baseEditState().distance, c.distance);
    }
    baseEditSetMode(1);
    EXPECT_FLOAT_EQ(baseEditState().distance, 400);
    EXPECT_FLOAT_EQ(baseEditState().pitch, 80 * float(M_PI) / 180);
    baseEditSetMode(3);
    EXPECT_FLOAT_EQ(baseEditState().pitch, kBaseCamPitchMax);
}

// ---- Previews, pieces and texts ----

TEST_F(BaseEdit, FiveSlotsAreDrawnOnceAndEmptied) {
    // Static, so that the captureless hook can count in it; it is zeroed again for runs that
    // repeat the test in one process.
    static int draws = 0;
    draws = 0;
    baseEditSetDrawHookForTests([](const GroupDef*, const Mat4, const uint8_t*, const uint8_t*, float) { ++draws; });
    const Vec3 lo = {-16, 0, -16}, hi = {16, 1, 16};
    GroupDef* ground = vtrtest::kitDef("_Bases_ground_generic_32", lo, hi);
    ASSERT_NE(ground, nullptr);
    // The indicator's group has to exist before this lookup, so the def is made first.
    baseEditLookUpIndicators(&g_base);
    Mat4 m;
    identityMat4(m);
    const Vec3 none = {0, 0, 0};
    for (int i = 0; i < 6; ++i) baseEditQueuePreview(i, m, none, kIndicatorValid);   // a sixth has no slot
    baseEditDrawFrame();
    EXPECT_EQ(draws, kBasePreviewSlots);
    // The first frame emptied the slots, so a second frame adds nothing and the total stays as it
    // was.
    baseEditDrawFrame();
    EXPECT_EQ(draws, kBasePreviewSlots);
    baseEditSetDrawHookForTests(nullptr);
}

// These checks use no world or base, so they run without the fixture and reset the editor's state
// themselves.
TEST(BaseEditPieces, CutAwaysFadeWithinAThirdOfASecondAndDecorFlashesOnce) {
    baseEditResetForTests();
    EXPECT_EQ(baseCutAwayLevel("_base_tech01_TrimLow_Str", -5), 0);
    EXPECT_EQ(baseCutAwayLevel("_base_tech01_Wall_Upper_40", 60), 1);
    EXPECT_EQ(baseCutAwayLevel("_base_tech01_Wall_Upper_40", 20), -1);
    baseEditState().cutTimer[0] = 10;
    // The timer starts at 10 and the alpha falls evenly to 0 over 0.3 seconds: 0.1 seconds in, two
    // thirds of 255 are left, which is 170.
    const struct {
        double now;
        int alpha;
    } fades[] = {{10, 255}, {10.1, 170}, {10.2, 85}, {10.3, 0}, {11, 0}};
    for (const auto& f : fades) EXPECT_EQ(baseCutAwayAlpha(0, f.now), f.alpha) << f.now;
    // Rises over the first 0.2 seconds and falls over the remaining 0.8, cut to whole numbers: at
    // 0.6 half is left, 127, and at 0.99 it is 255 * 0.01 / 0.8, so 3. From 1.0 on -1 says the
    // flash is over, which differs from the 0 at its start.
    const struct {
        double t;
        int alpha;
    } flashes[] = {{0, 0}, {0.1, 127}, {0.2, 255}, {0.6, 127}, {0.99, 3}, {1.0, -1}};
    for (const auto& f : flashes) EXPECT_EQ(baseDecorHighlightAlpha(f.t), f.alpha) << f.t;
}

TEST(BaseEditPieces, NamesOfRoomsTrimEndsAndEmblems) {
    // The room id is the number after the last underscore. A name that is not a room's gives 0.
    EXPECT_EQ(baseRoomIdFromGroupName("grproom_0_7"), 7);
    EXPECT_EQ(baseRoomIdFromGroupName("grproom_12_345"), 345);   // base indexes past 9 too
    EXPECT_EQ(baseRoomIdFromGroupName("grpbase_0"), 0);
    char out[64];
    // The corner suffix is replaced by a straight end piece, false giving the left and true the
    // right one. A piece that is already straight has no end to make and returns false.
    ASSERT_TRUE(baseTrimEndName("_base_tech01_TrimHi_90in", false, out, sizeof out));
    EXPECT_STREQ(out, "_base_tech01_TrimHi_Str_EndL");
    ASSERT_TRUE(baseTrimEndName("_base_tech01_TrimHi_90in", true, out, sizeof out));
    EXPECT_STREQ(out, "_base_tech01_TrimHi_Str_EndR");
    EXPECT_FALSE(baseTrimEndName("_base_tech01_TrimHi_Str", true, out, sizeof out));
    // A leading "!" marks a name used as it stands, without the mark; other names get the
    // "emblem_" prefix. Both end in "_tint".
    baseEmblemTextureName("!Veraviri_Star", out, sizeof out);
    EXPECT_STREQ(out, "Veraviri_Star_tint");
    baseEmblemTextureName("Korvo", out, sizeof out);
    EXPECT_STREQ(out, "emblem_Korvo_tint");
}

// Walks the rules from strictest to mildest: an entrance is refused silently, an item with stored
// things is refused with a message, a kind that warns asks first, and a plain kind is deleted at
// once. The dialog queue and the packet are both checked at each stage, since a refusal must not
// send anything.
TEST_F(BaseEdit, DeleteRules) {
    BaseRoom* r = room(1, 2, 2, 0, 0);
    Detail* plain = kind("Stool_Veraviri", 1, 1, kSurfaceFloor);
    Detail warned = *plain;
    warned.bWarnDelete = 1;
    Detail entrance = *plain;
    entrance.pchCategory = const_cast<char*>("Entrance");
    baseEditState().mode = 1;

    RoomDetail* door = addItem(r, &entrance, 8, 0, 8);
    door->id = 3;
    baseEditConfirmDelete(door, r);
    EXPECT_TRUE(subs().empty());
    EXPECT_TRUE(dialogQueueList().empty());

    RoomDetail* bin = addItem(r, plain, 16, 0, 16);
    bin->id = 4;
    // What counts is that the list is not empty, so a zeroed entry is enough.
    eaPush(&bin->storedSalvage, static_cast<StoredSalvage*>(std::calloc(1, sizeof(StoredSalvage))));
    baseEditConfirmDelete(bin, r);
    EXPECT_TRUE(subs().empty());
    ASSERT_EQ(dialogQueueList().size(), 1u);
    EXPECT_NE(std::strstr(dialogQueueList()[0]->text, "CantDeleteStoredItemsName"), nullptr);
    // Removes the refusal, or the confirmation below would be the second dialog in the queue.
    dialogClearQueue(0);

    RoomDetail* lamp = addItem(r, &warned, 24, 0, 24);
    lamp->id = 5;
    baseEditConfirmDelete(lamp, r);
    ASSERT_EQ(dialogQueueList().size(), 1u);
    EXPECT_TRUE(subs().empty());
    baseEditConfirmDelete(lamp, r);   // one confirmation at a time
    EXPECT_EQ(dialogQueueList().size(), 1u);
    // The request goes out with the answer and not with the question; subs() was still empty while
    // the dialog waited.
    dialogAnswerYesNo(true);
    EXPECT_EQ(subs(), std::vector<int>{kBaseEdit_DeleteItem});

    RoomDetail* stool = addItem(r, plain, 40, 0, 40);
    stool->id = 6;
    baseEditConfirmDelete(stool, r);   // no warning: at once
    EXPECT_EQ(subs(), std::vector<int>{kBaseEdit_DeleteItem});
}

TEST(BaseEditTexts, TheItemTextDeclaresItsParametersClosed) {
    // The main store is global, so it is remembered here and put back at the end for the tests
    // that follow.
    MessageStore* before = localizedGetMainStore();
    MessageStore* store = msCreate(false);
    initMessageStore(store, 0, nullptr);
    msLoadFromMemory(store,
                     "\"Veraviri_Help\", \"{Control} {Energy} {Lifetime} {RepairChance} {FunctionParam} "
                     "{FunctionPercent}\"\r\n\"Veraviri_Short\", \"short\"\r\n");
    localizedSetMainStore(store);
    Detail d{};
    d.pchDisplayHelp = const_cast<char*>("Veraviri_Help");
    d.pchDisplayShortHelp = const_cast<char*>("Veraviri_Short");
    // Produce and consume are added with their signs: control 2 + 3 = 5, energy 10 + -4 = 6. The
    // repair chance becomes a percentage cut to a whole number, 25.6 to 25. The function parameter
    // 0.25 appears once as written and once as 25 percent.
    d.iControlProduce = 2;
    d.iControlConsume = 3;
    d.iEnergyProduce = 10;
    d.iEnergyConsume = -4;
    d.iLifetime = 90;
    d.fRepairChance = 0.256f;
    char* params[] = {const_cast<char*>("0.25")};
    char** list = nullptr;
    eaPush(&list, params[0]);
    d.ppchFunctionParams = list;
    EXPECT_STREQ(detailInfoText(&d, true), "5 6 90 25 0.25 25");
    EXPECT_STREQ(detailInfoText(&d, false), "short");
    // Without a short help there is no text at all, even when the long one is asked for and
    // present.
    d.pchDisplayShortHelp = nullptr;
    EXPECT_EQ(detailInfoText(&d, true), nullptr);
    eaDestroy(&list);
    // The old store is made current again before this one is destroyed, so the global never points
    // at a freed store.
    localizedSetMainStore(before);
    destroyMessageStore(store);
}

}  // namespace
