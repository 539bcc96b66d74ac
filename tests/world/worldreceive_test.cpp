// The world from the map server: SERVER_GROUPS (full and partial), SERVER_DYNAMIC_DEFS, the
// dynamic-object block, and what a damaged or hostile message may not do.
#include "world/worldreceive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/earray.h"
#include "file/conprint.h"
#include "net/packet.h"
#include "net/pktfield.h"
#include "support/errorcapture.h"
#include "support/packetcopy.h"
#include "support/world/groupswriter.h"
#include "support/world/worldkit.h"
#include "world/grid.h"
#include "world/group.h"
#include "world/groupdyn.h"
#include "world/groupprops.h"
#include "world/tracker.h"

namespace {

// Writes server messages field by field, runs them through the receive handlers and checks the
// global world state they leave. One fixture covers group updates, server paths and hiding defs by
// name; the other builds a small world locally and feeds dynamic-object states into it. Both hold
// a WorldScope, because the handlers work on state reached through global accessors. Messages pass
// through one helper, which also checks how the packet was left.
constexpr uint32_t kAllOnes = vtrtest::kGroupsEndCode;
using Writer = vtrtest::GroupsWriter;
using vtrtest::groupsFullHeader;

// Runs the handler on a received copy of what was written. Without `damaged`, the stream must be
// free of errors and read to its end, so a field too many or too few fails the test. With
// `damaged`, the error state is only handed back and the end check is skipped, since a handler
// that gives up early leaves data unread.
void receive(Writer& w, void (*handler)(Packet*) = &worldReceiveGroups, bool* damaged = nullptr) {
    Packet* in = vtrtest::receivedCopy(w.p);
    handler(in);
    if (damaged) *damaged = bsGetErrorFlags(&in->stream) != 0;
    if (!damaged) {
        EXPECT_EQ(bsGetErrorFlags(&in->stream), 0);
        EXPECT_TRUE(pktEnd(in)) << "the whole message is read";
    }
    pktFree(in);
}

class WorldReceive : public ::testing::Test {
protected:
    vtrtest::WorldScope scope;
    vtrtest::ErrorCapture errors;   // the map files named here are not on disk
    // The empty printer keeps console lines out of the test output; TearDown takes it out again so
    // that it does not outlast the test.
    void SetUp() override { conSetLinePrinter([](const char*) {}); }
    void TearDown() override { conSetLinePrinter(nullptr); }

    // A map file with one root group placing a library box twice, from a library file.
    void sendFixtureWorld() {
        Writer w;
        groupsFullHeader(w, "maps/Veraviri/Veraviri.txt", 2);
        // Inside a file block, each def follows a non-zero index, and an index of 0 ends the
        // block. The box is written ahead of the group whose children name it.
        w.fileBlock("object_library/Roreduzaro/Roreduzaro.txt").pack(1, 1).volumeDef("Roreduzaro_box", 4).pack(1, 0);
        w.fileBlock("maps/Veraviri/Veraviri.txt");
        w.pack(1, 1).def("grpVeraviri", 3, {{"Roreduzaro_box", 0}, {"Roreduzaro_box", 20}});
        w.pack(1, 0);
        w.ref(0, "grpVeraviri", 100).ref(2, "grpVeraviri", -100).endRefs();
        receive(w);
    }
};

TEST_F(WorldReceive, FullLoadBuildsTheFixtureWorld) {
    sendFixtureWorld();
    const WorldMapState& map = worldMapState();
    EXPECT_EQ(map.mapType, 1);
    EXPECT_EQ(map.mapInstance, 3);
    EXPECT_EQ(map.valueB, 7);
    EXPECT_EQ(map.valueC, 9u);
    EXPECT_EQ(map.interfaceSkin, 2);
    EXPECT_EQ(map.mapFlags & 1u, 1u);
    ASSERT_EQ(eaSize(&map.loadScreens), 1);
    EXPECT_STREQ(map.loadScreens[0], "Roreduzaro_screen");
    EXPECT_STREQ(map.mapFile, "maps/Veraviri/Veraviri.txt");
    EXPECT_STREQ(map.mapPath, "maps/Veraviri/Veraviri.txt");
    EXPECT_STREQ(groupInfo()->loadScreen, "Loadscreen_Veraviri");
    EXPECT_TRUE(map.worldLoaded);

    GroupInfo* g = groupInfo();
    ASSERT_EQ(g->receivedCount, 2);
    // The map file is listed first although its block was sent second.
    EXPECT_STREQ(g->receivedNames[0], "maps/Veraviri/Veraviri.txt");
    EXPECT_STREQ(g->receivedNames[1], "object_library/Roreduzaro/Roreduzaro.txt");

    GroupDef* box = groupDefFind("Roreduzaro_box");
    GroupDef* root = groupDefFind("grpVeraviri");
    ASSERT_TRUE(box && root);
    EXPECT_TRUE(box->contentFlags & kGroupContentVolume);
    EXPECT_EQ(box->volumeSize[0], 4);
    ASSERT_EQ(root->count, 2);
    EXPECT_EQ(root->entries[0].def, box);
    // Row 3 of the matrix holds the position, so [3][0] is x: 20 for the second child here, and
    // -100 for root 2 further down.
    EXPECT_EQ((*root->entries[1].mat)[3][0], 20);
    EXPECT_EQ(root->version, 3);
    EXPECT_FLOAT_EQ(root->lodFar, 10 * root->radius) << "an absent lod far becomes ten radii";

    // Slot 1 was never sent: the list grew to 2r and the count covers the highest id.
    EXPECT_EQ(g->refCount, 3);
    // The highest id sent is 2, so the list needs at least 2 * 2 = 4 slots, while the count is 2 +
    // 1 = 3.
    EXPECT_GE(g->refMax, 4);
    ASSERT_TRUE(g->refs[0] && g->refs[2]);
    // An id that was skipped may have no record or a record without a def; both count as empty.
    EXPECT_TRUE(!g->refs[1] || !g->refs[1]->def);
    EXPECT_EQ(g->refs[2]->def, root);
    EXPECT_EQ(g->refs[2]->id, 2);
    EXPECT_EQ(g->refs[2]->mat[3][0], -100);
    EXPECT_NE(g->refs[0]->gridIdx, nullptr) << "every placed root is filed in the world grid";
    EXPECT_EQ(g->refs[0]->flags & kTrackerReceived, 0u);
}

TEST_F(WorldReceive, PartialUpdateReplacesDefInPlaceAndRemovesPlacements) {
    sendFixtureWorld();
    GroupDef* root = groupDefFind("grpVeraviri");
    GroupInfo* g = groupInfo();

    Writer w;
    // Update 2, not a full load, with one file block. What it leaves out, such as placement 0, has
    // to survive.
    w.header(2, false).bits(1, 0).pack(1, 1);
    w.fileBlock("maps/Veraviri/Veraviri.txt").pack(1, 1).def("grpVeraviri", 4, {}, true).pack(1, 0);
    w.ref(2, "").endRefs();
    receive(w);

    EXPECT_EQ(groupDefFind("grpVeraviri"), root) << "the same record, so placements see the change";
    EXPECT_EQ(root->version, 4);
    EXPECT_EQ(root->count, 0);
    EXPECT_EQ(root->entries, nullptr) << "a child count of 0 gives no child list";
    EXPECT_TRUE(root->editFlags & kGroupEditHidden);
    EXPECT_EQ(g->refs[2]->def, nullptr) << "an empty name removes the placement";
    // The removed placement keeps its record in the list but must leave the grid along with its
    // def.
    EXPECT_EQ(g->refs[2]->gridIdx, nullptr);
    EXPECT_EQ(g->refs[0]->def, root);
    // Placement 0 is not named in this message, yet its version must follow the def to 4.
    EXPECT_EQ(g->refs[0]->defVersion, 4);
    EXPECT_EQ(worldMapState().updateSerial, 2);
}

TEST_F(WorldReceive, EmptyUpdatesReadNoBlocks) {
    // No files, and the end code with nothing before it: the four trailing fields are read.
    Writer w;
    w.header(1, false).bits(1, 0).pack(1, 0).endRefs();
    receive(w);
    EXPECT_EQ(groupInfo()->receivedCount, 0);
    EXPECT_EQ(groupInfo()->refCount, 0);
}

// Each case is well formed up to the one field its label names, so the handler gets exactly that
// far before it meets the damage. The last case ends after a root id, with the name still due.
TEST_F(WorldReceive, DamagedCountsEndTheUpdateKeepingWhatArrived) {
    struct Case {
        const char* what;
        void (*write)(Writer& w);
    };
    const Case cases[] = {
        {"file count", [](Writer& w) { w.header(1, false).bits(1, 0).pack(1, 1u << 30); }},
        {"def index",
         [](Writer& w) { w.header(1, false).bits(1, 0).pack(1, 1).fileBlock("maps/Veraviri/Veraviri.txt").pack(1, 1u << 30); }},
        {"child count",
         [](Writer& w) {
             w.header(1, false).bits(1, 0).pack(1, 1).fileBlock("maps/Veraviri/Veraviri.txt").pack(1, 1);
             w.bits(1, 1).text("grpVeraviri").bits(32, 9).pack(1, 1u << 28);
         }},
        {"swap count",
         [](Writer& w) {
             w.header(1, false).bits(1, 0).pack(1, 1).fileBlock("maps/Veraviri/Veraviri.txt").pack(1, 1);
             w.bits(1, 1).text("grpVeraviri").bits(32, 9).pack(1, 0).bits(1, 0).bits(1, 0).optF32(0).optF32(0);
             w.bits(1, 0).pack(1, 1u << 28);
         }},
        {"root id", [](Writer& w) { w.header(1, false).bits(1, 0).pack(1, 0).pack(1, 1u << 30).text("grpVeraviri"); }},
        {"cut short", [](Writer& w) { w.header(1, false).bits(1, 0).pack(1, 0).pack(1, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sent again in each round, so that every bad update lands on a full load with two
        // received files and a placed root 0.
        sendFixtureWorld();
        Writer w;
        c.write(w);
        bool damaged = false;
        receive(w, &worldReceiveGroups, &damaged);
        EXPECT_TRUE(damaged);
        GroupInfo* g = groupInfo();
        EXPECT_LE(g->refMax, 64) << "no allocation sized by the bad count";
        // The file named in the bad updates is already on the list, so naming it again must not
        // add a third entry.
        EXPECT_LE(g->receivedCount, 2);
        ASSERT_TRUE(g->refs[0]);
        EXPECT_NE(g->refs[0]->gridIdx, nullptr) << "the world is still filed";
        EXPECT_EQ(g->refs[0]->flags & kTrackerReceived, 0u);
    }
}

// Refused are a parent step at the start or in the middle, a leading slash or backslash, a drive
// colon, a space and an empty name. Letters, digits, underscores, hyphens and inner slashes pass.
TEST_F(WorldReceive, ServerPathsStayInsideTheDataFolders) {
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"maps/City_01/City_01.txt", true}, {"object_library/a-b/c.txt", true},
        {"../maps/x.txt", false},           {"maps/../../etc/passwd", false},
        {"/etc/passwd", false},             {"\\maps\\x.txt", false},
        {"C:maps/x.txt", false},            {"maps/x y.txt", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(worldIsSafeServerPath(c.name), c.safe) << c.name;
    EXPECT_FALSE(worldLoadLocalMap("../outside.txt"));
    EXPECT_EQ(groupInfo()->fileCount, 0) << "nothing made for a refused name";
}

TEST_F(WorldReceive, DynamicDefsHideAndShowByName) {
    GroupDef* a = vtrtest::kitCube("Veraviri_door", 1);
    GroupDef* b = vtrtest::kitCube("Roreduzaro_gate", 1);
    // Starts hidden, so that the 0 sent for it makes a visible change.
    b->editFlags |= kGroupEditHidden;
    Writer w;
    // Three names, but the unknown one carries no flag after it. The handler has to look a name up
    // before it reads the flag; reading one regardless would put the next name out of step.
    w.pack(1, 3).text("Veraviri_door").pack(1, 1).text("Zokinuvu_missing").text("Roreduzaro_gate").pack(1, 0);
    receive(w, &receiveDynamicDefs);
    EXPECT_TRUE(a->editFlags & kGroupEditHidden);
    EXPECT_FALSE(b->editFlags & kGroupEditHidden) << "an unknown name read only itself";
}

class DynObjects : public ::testing::Test {
protected:
    vtrtest::WorldScope scope;
    // Three dynamic objects: two placed directly, one below a group that has them below.
    void SetUp() override {
        GroupDef* crate = vtrtest::kitCube("Veraviri_crate", 1);
        crate->contentFlags |= kGroupContentDynamic;
        GroupDef* holder = vtrtest::kitCube("Roreduzaro_holder", 1);
        // The holder is marked only as having dynamic objects below it, so it takes no number
        // itself, but the crate inside it does.
        holder->contentFlags |= kGroupContentDynamicBelow;
        vtrtest::kitPlace(holder, crate, 5, 0, 0);
        vtrtest::kitFinish(holder);
        vtrtest::kitRoot(crate, 0, 0, 0);
        vtrtest::kitRoot(vtrtest::kitCube("Zokinuvu_plain", 1), 0, 0, 0);
        vtrtest::kitRoot(holder, 10, 0, 0);
        vtrtest::kitRoot(crate, 20, 0, 0);
        // Built after the last root is placed. In root order this gives object 1 at root 0, object
        // 2 inside root 2 and object 3 at root 3; the plain cube at root 1 is passed over.
        groupDynBuildList();
    }
    // Copies the states out as ints, so they compare directly with lists such as {100, 168, 100}.
    std::vector<int> states() {
        return std::vector<int>(groupDynStates(), groupDynStates() + groupDynStateCount());
    }
};

TEST_F(DynObjects, ListInWorldOrderStartsHealthy) {
    ASSERT_EQ(groupDynCount(), 3);
    EXPECT_EQ(states(), (std::vector<int>{100, 100, 100}));
    EXPECT_EQ(groupDynTracker(1), groupInfo()->refs[0]);
    EXPECT_EQ(groupDynTracker(2)->parent, groupInfo()->refs[2]);
    EXPECT_EQ(groupDynTracker(3)->dynIndex, 3);
    // Object numbers start at 1, which leaves 0 to mean that a tracker is not dynamic.
    EXPECT_EQ(groupInfo()->refs[1]->dynIndex, 0);
    EXPECT_EQ(groupDynTracker(4), nullptr);
}

TEST_F(DynObjects, EntriesWriteOnlyTheirOwnBytes) {
    Writer w;
    // Entry 1: health 40, flag; entry 7 lies beyond the array and is ignored.
    w.pack(1, 2).pack(16, 1).bits(7, 40).bits(1, 1).pack(16, 7).bits(7, 5).bits(1, 0);
    receive(w, &groupDynReceive);
    // Health fills the low seven bits and the flag the top one: 40 + 128 = 168. Entry indexes
    // start at 0, so entry 1 changes the second byte, which belongs to object 2.
    EXPECT_EQ(states(), (std::vector<int>{100, 40 | 0x80, 100}));

    Writer none;
    // A count of 0 changes nothing, so the state set by the first message stays.
    none.pack(1, 0);
    receive(none, &groupDynReceive);
    EXPECT_EQ(states(), (std::vector<int>{100, 40 | 0x80, 100}));
}

TEST_F(DynObjects, FullBlockReplacesTheWholeArrayCappedAtTheList) {
    const struct {
        const char* what;
        std::vector<uint8_t> block;
        std::vector<int> want;
    } cases[] = {
        {"as long as the list", {7, 8, 0x89}, {7, 8, 0x89}},
        {"longer: the extra bytes name no object here", {7, 8, 0x89, 10}, {7, 8, 0x89}},
        {"shorter: the rest start fresh", {7}, {7, 100, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets the third byte to 1 before each block. In the shorter case it must then become 100,
        // which shows that old states are not kept past the end of the block.
        Writer first;
        first.pack(1, 1).pack(16, 2).bits(7, 1).bits(1, 0);
        receive(first, &groupDynReceive);
        Writer w;
        // All ones in place of the entry count announces a full block instead of single entries.
        w.pack(1, kAllOnes);
        pktSendZipped(w.p, c.block.data(), int(c.block.size()));
        receive(w, &groupDynReceive);
        EXPECT_EQ(states(), c.want);
    }
    // Looked up by object number, so 1 is the first byte, left at 7 by the last case.
    EXPECT_EQ(groupDynState(1), 7);
    EXPECT_EQ(groupDynState(4), 0) << "beyond the array";
}

// The first entry is complete and would set byte 0 to 3, yet the states must stay at 100. The
// count has to be refused before any entry is applied, unlike a damaged group update, which keeps
// what arrived.
TEST_F(DynObjects, CountBeyondThePacketIsDamage) {
    Writer w;
    w.pack(1, 100000).pack(16, 0).bits(7, 3).bits(1, 0);
    bool damaged = false;
    receive(w, &groupDynReceive, &damaged);
    EXPECT_TRUE(damaged);
    EXPECT_EQ(states(), (std::vector<int>{100, 100, 100}));
}

}  // namespace
