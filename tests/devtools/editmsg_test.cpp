// Edit messages: every field in order as the map server reads it, the def's fixed part in its
// 32-bit layout, the waits the messages leave, and the server's answers.
#include "devtools/editmsg.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "editfixture.h"
#include "net/pktfield.h"
#include "protocol/clientcommreceive.h"
#include "protocol/mapcmds.h"
#include "protocol/mapservices.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "world/groupprops.h"
#include "world/texswap.h"

namespace {

using edittest::EditTest;
using edittest::openRoot;

// Builds small groups, calls an edit sender and reads the recorded packet back field by field, so
// a field that is moved, added or dropped makes a test fail. The senders take their input from
// shared editor state: the selection, the group targets and editState(). Reading is positional, so
// a field that a test does not check must still be read past to reach the next one. Several
// senders also start a wait for the server, which editServerReplied() ends; the last test reaches
// that call through the map link's table.
class EditMsgTest : public EditTest {
protected:
    // Reads a root id and a reference; the depth comes back, indexes and names in the vectors.
    static int readRef(Packet* p, int* rootId, std::vector<int>* indexes, std::vector<std::string>* names) {
        // With a null rootId the root id is not read, which suits a packet position where a bare
        // reference stands.
        if (rootId) *rootId = packed(p);
        const int depth = packed(p);
        // The indexes come as one run and the names as a second, hence two loops. Both vectors are
        // appended to and not cleared, so a caller that reuses them sees the earlier values too. A
        // depth of 0 or -1 runs neither loop.
        for (int i = 0; i < depth; ++i) indexes->push_back(packed(p));
        for (int i = 0; i < depth; ++i) names->emplace_back(pktGetString(p));
        return depth;
    }
};

// Three references go into one packet back to back. If one of them wrote a field too many or too
// few, the next would be read from the wrong place, and the final cursor check would fail as well.
TEST_F(EditMsgTest, ReferencesOfARootAChildAndNothing) {
    DefTracker* root = openRoot("grpVeraviri", 2);
    root->id = 7;
    Packet* p = pktCreate(__FILE__, __LINE__);
    editSendRootAndRef(p, root);
    editSendRootAndRef(p, &root->entries[1]);
    editSendRootAndRef(p, nullptr);
    Packet* r = vtrtest::receivedCopy(p);
    std::vector<int> idx;
    std::vector<std::string> names;
    int rootId = 0;
    EXPECT_EQ(readRef(r, &rootId, &idx, &names), 0) << "no parent: depth 0";
    EXPECT_EQ(rootId, 7) << "its own id";
    // The child sends its root's id, 7, and then its path: depth 1, index 1, name "grpVeraviri_1".
    // The vectors are still empty here because the root's reference had depth 0.
    EXPECT_EQ(readRef(r, &rootId, &idx, &names), 1);
    EXPECT_EQ(rootId, 7);
    EXPECT_EQ(idx, std::vector<int>{1});
    EXPECT_EQ(names, std::vector<std::string>{"grpVeraviri_1"});
    EXPECT_EQ(packed(r), -1) << "none: root id -1";
    EXPECT_EQ(packed(r), -1) << "and depth -1";
    EXPECT_EQ(bsGetCursorBitPosition(&r->stream), r->stream.bitLength);
    pktFree(p);
    pktFree(r);
}

// The fixed part laid by hand: offsets of the 32-bit record.
TEST_F(EditMsgTest, TheDefsFixedPartHasThe32BitLayout) {
    GroupDef def{};
    setVec3(def.min, 1, 2, 3);
    setVec3(def.max, 4, 5, 6);
    def.radius = 7.5f;
    def.count = 3;
    def.name = "grpVeraviri";
    def.entries = reinterpret_cast<GroupEnt*>(&def);   // a pointer that must go as 0
    def.version = 41;
    def.fileIndex = 9;
    def.lightRadius = 12;
    def.soundVolume = 100;
    def.soundRadius = 33;
    def.color[0][0] = 0x11;
    def.color[1][3] = 0x88;
    def.beaconRadius = 2.5f;
    setVec3(def.volumeSize, 8, 9, 10);
    def.cubemapTime = 6;
    def.loadFlags = 0x21;
    // The last word checked starts at 280 and takes four bytes, so the buffer has to hold at least
    // 284.
    uint8_t out[kEditDefFixedBytes];
    editWriteDefFixed(&def, out);
    // The bytes are copied out because a byte array need not be aligned for a float and must not
    // be read through a float pointer.
    auto f32 = [&](int at) {
        float v;
        std::memcpy(&v, out + at, 4);
        return v;
    };
    // Putting the word together byte by byte fixes the order as lowest byte first, whatever the
    // order of the machine that runs the test.
    auto u32 = [&](int at) { return uint32_t(out[at]) | uint32_t(out[at + 1]) << 8 | uint32_t(out[at + 2]) << 16 | uint32_t(out[at + 3]) << 24; };
    const struct {
        int at;
        float value;
    } floats[] = {{0, 1}, {4, 2}, {8, 3}, {12, 4}, {24, 0}, {40, 7.5f}, {128, 12}, {136, 33}, {180, 2.5f},
                  {224, 8}, {228, 9}, {232, 10}, {248, 6}};
    for (const auto& f : floats) EXPECT_FLOAT_EQ(f32(f.at), f.value) << f.at;
    // The colours are byte arrays, so a word shows where each byte went: color[1][3] is the fourth
    // byte of the word at 152, and 0x88 there reads as 0x88000000. color[0][0] is the first byte
    // of the word at 148 and reads as 0x11.
    const struct {
        int at;
        uint32_t value;
    } words[] = {{60, 3}, {64, 0}, {68, 0}, {76, 41}, {88, 9}, {132, 100}, {148, 0x11}, {152, 0x88000000u},
                 {276, 0x21}, {280, 0}};
    for (const auto& w : words) EXPECT_EQ(u32(w.at), w.value) << w.at;
}

// Both children are placements of the same def, so the index is what tells them apart in the
// message.
TEST_F(EditMsgTest, UngroupSendsTheSortedSelectionAndWaits) {
    DefTracker* root = openRoot("grpUngroup", 0);
    GroupDef* inner = vtrtest::kitCube("grpInner", 2);
    vtrtest::kitPlace(inner, vtrtest::kitCube("grpLeaf", 1), 0, 0, 0);
    vtrtest::kitPlace(root->def, inner, 0, 0, 0);
    vtrtest::kitPlace(root->def, inner, 5, 0, 0);
    // The root was opened while its def had no children. Closing and opening it again builds
    // root->entries from the two placed since, which the selection below points into.
    trackerClose(root);
    trackerOpen(root);
    editSelectTracker(&root->entries[0], 0, kEditSelToggleKeepOpen, 0);
    editSelectTracker(&root->entries[1], 0, kEditSelToggleKeepOpen, 0);
    // Set to 1 so that the first field read from the message differs from the default of 0.
    editState().editorig = 1;
    editSendUngroup();
    std::string name;
    Packet* p = message(0, &name);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(name, "ungroup");
    EXPECT_EQ(packed(p), 1);
    EXPECT_EQ(packed(p), 2);
    std::vector<int> first, second;
    std::vector<std::string> n1, n2;
    int rootId = -1;
    readRef(p, &rootId, &first, &n1);
    readRef(p, &rootId, &second, &n2);
    // The selection was made in the order 0, 1 and arrives as 1, 0, so the sender sorts and does
    // not keep the order of the picks.
    EXPECT_EQ(first, std::vector<int>{1}) << "the larger index first";
    EXPECT_EQ(second, std::vector<int>{0});
    EXPECT_TRUE(editState().waitingForServer);
    EXPECT_STREQ(editState().statusText, "Waiting for server...");
    EXPECT_EQ(editSel().count, 0) << "mode 2 empties the selection";
}

// The trackers are handed over as Zed, Alpha, Mid, an order that is sorted neither forwards nor
// backwards, so passing the list through unchanged would fail. The names form one block, and the
// items follow in the same order.
TEST_F(EditMsgTest, UpdateTrackersListsNamesFirstThenItemsSortedByName) {
    DefTracker* a = openRoot("grpZed", 0);
    DefTracker* b = openRoot("grpAlpha", 0, 20);
    DefTracker* c = openRoot("grpMid", 0, 40);
    DefTracker* list[] = {a, b, c};
    editSendUpdateTrackers(list, 3);
    Packet* p = message(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(packed(p), 0);
    EXPECT_EQ(packed(p), 3);
    EXPECT_STREQ(pktGetString(p), "grpAlpha");
    EXPECT_STREQ(pktGetString(p), "grpMid");
    EXPECT_STREQ(pktGetString(p), "grpZed");
    for (const char* want : {"grpAlpha", "grpMid", "grpZed"}) {
        std::vector<int> idx;
        std::vector<std::string> names;
        int rootId = -1;
        EXPECT_EQ(readRef(p, &rootId, &idx, &names), 0);
        // These two fields are read without a check, just to bring the cursor to the size of the
        // fixed part.
        packed(p);   // file index
        packed(p);   // def id
        EXPECT_EQ(packed(p), kEditDefFixedBytes);
        uint8_t fixed[kEditDefFixedBytes];
        pktGetBitsArray(p, kEditDefFixedBytes * 8, fixed);
        pktGetString(p);   // file
        EXPECT_STREQ(pktGetString(p), want);
        for (int i = 0; i < 6; ++i) pktGetString(p);
        // These defs have no properties, and the swap count follows the six strings directly. With
        // properties a block stands in between, as the next test reads it.
        EXPECT_EQ(packed(p), 0) << "no texture swaps";
    }
    EXPECT_EQ(bsGetCursorBitPosition(&p->stream), p->stream.bitLength);
}

TEST_F(EditMsgTest, DefDataCarriesPropertiesAndReplacementNames) {
    GroupDef* def = vtrtest::kitCube("grpProps", 1);
    groupDefSetProperty(def, "Health", "50");
    Packet* out = pktCreate(__FILE__, __LINE__);
    // The file and name passed here go out in place of the def's own: the def is called grpProps,
    // and the packet says grpRenamed.
    editSendDefData(out, def, "object_library/veraviri.txt", "grpRenamed");
    Packet* p = vtrtest::receivedCopy(out);
    EXPECT_EQ(packed(p), kEditDefFixedBytes);
    uint8_t fixed[kEditDefFixedBytes];
    pktGetBitsArray(p, kEditDefFixedBytes * 8, fixed);
    EXPECT_STREQ(pktGetString(p), "object_library/veraviri.txt");
    EXPECT_STREQ(pktGetString(p), "grpRenamed");
    for (int i = 0; i < 6; ++i) pktGetString(p);
    StashTable props = groupPropertiesReceive(p);
    // The received table belongs to the caller, so the test destroys it after the check.
    ASSERT_NE(props, nullptr);
    groupPropertiesDestroy(props);
    EXPECT_EQ(packed(p), 0);
    pktFree(out);
    pktFree(p);
}

TEST_F(EditMsgTest, DetachInsideALayerBecomesAnAttachToTheLayersDefaultGroup) {
    DefTracker* layer = openRoot("grpLayer", 2);
    // This property is what makes the group a layer. The next test detaches from a similar group
    // without it and gets a "detach" message.
    groupDefSetProperty(layer->def, "Layer", "1");
    DefTracker* target = openRoot("grpLayerDefault", 0, 30);
    editGroupTargets().layerDefault = target;
    // Selected through the state: the toggle would refuse a pick inside a layer group's rule.
    EditSelEntry& e = editSel().entries[editSel().count++];
    e = EditSelEntry{};
    e.tracker = &layer->entries[1];
    editSendDetach();
    // Exactly one message may go out: an extra "detach" beside the "attach" would fail this
    // comparison.
    EXPECT_EQ(names(), std::vector<std::string>{"attach"});
    EXPECT_EQ(editGroupTargets().groupUnder, nullptr) << "the previous target is back";
}

TEST_F(EditMsgTest, DetachOfAnItemOutsideALayer) {
    DefTracker* root = openRoot("grpDetach", 2);
    // A fixed id makes the root id read further down predictable.
    root->id = 0;
    editSelectTracker(&root->entries[0], 0, kEditSelToggleKeepOpen, 0);
    editSendDetach();
    std::string name;
    Packet* p = message(0, &name);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(name, "detach");
    EXPECT_EQ(packed(p), 0);
    EXPECT_EQ(packed(p), 0);                    // editorig
    EXPECT_EQ(pktGetBits(p, 1), 1u);            // moved, not copied
    EXPECT_EQ(packed(p), 1);
    // A missing parent takes two fields, root id -1 and depth -1, the same form as a null tracker
    // in the first test.
    EXPECT_EQ(packed(p), -1);                   // no new parent
    EXPECT_EQ(packed(p), -1);
    packed(p);
    packed(p);                                  // identity
    EXPECT_EQ(pktGetBits(p, 1), 0u) << "no light radius";
    Mat4 m;
    pktGetMat4(p, m);
    EXPECT_FLOAT_EQ(m[3][0], 0);
    EXPECT_EQ(packed(p), 0);
    EXPECT_EQ(packed(p), 1);
    EXPECT_EQ(packed(p), 0) << "the root list's id";
    EXPECT_EQ(packed(p), 1);
    EXPECT_EQ(packed(p), 0);
    EXPECT_EQ(editSel().count, 0);
    EXPECT_TRUE(editState().selectionReset);
}

TEST_F(EditMsgTest, PasteOfALibraryPieceWithNothingSelectedStillSendsCountOne) {
    GroupDef* piece = vtrtest::kitCube("grpPiece", 1);
    Mat4 at;
    vtrtest::kitMat(at, 10, 0, 0);
    editPaste(false, piece, at);
    std::string name;
    Packet* p = message(0, &name);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(name, "paste");
    EXPECT_EQ(packed(p), 0);
    EXPECT_EQ(packed(p), 1) << "count 1";
    EXPECT_EQ(packed(p), 0) << "not a cut";
    EXPECT_EQ(packed(p), -1);
    EXPECT_EQ(packed(p), -1) << "no parent";
    EXPECT_EQ(packed(p), -1);
    EXPECT_EQ(packed(p), -1) << "the empty first slot goes as none";
    packed(p);
    // A library piece has no tracker to refer to, so its file index names it in the message.
    EXPECT_EQ(packed(p), piece->fileIndex);
    Mat4 m;
    pktGetMat4(p, m);
    EXPECT_FLOAT_EQ(m[3][0], 10);
}

TEST_F(EditMsgTest, GroupRefusalsSendNothing) {
    DefTracker* root = openRoot("grpGroup", 2);
    editSelectTracker(&root->entries[0], 0, kEditSelToggleKeepOpen, 0);
    // The group target is itself one of the selected pieces, which would make the piece its own
    // parent. The sender refuses before anything is recorded.
    editGroupTargets().groupUnder = &root->entries[0];
    editSendGroup(false);
    EXPECT_TRUE(names().empty()) << "its own parent";
    editGroupTargets().groupUnder = nullptr;
    // The first piece is still selected after the refusal, so adding this one gives the count of 2
    // read below.
    editSelectTracker(&root->entries[1], 0, kEditSelToggleKeepOpen, 0);
    editSendGroup(false);
    std::string name;
    Packet* p = message(0, &name);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(name, "group");
    EXPECT_EQ(packed(p), 0);
    EXPECT_EQ(packed(p), 2);
    EXPECT_EQ(packed(p), -1) << "no pivot";
    std::vector<int> idx;
    // From here on this vector hides the fixture's names() helper in this function, so a check
    // that calls the helper has to stand above it.
    std::vector<std::string> names;
    // Starts at a value the packet does not hold, so the 0 expected below must really have been
    // read.
    int rootId = 5;
    EXPECT_EQ(readRef(p, &rootId, &idx, &names), 0) << "the common ancestor is the root";
    EXPECT_EQ(rootId, 0);
}

TEST_F(EditMsgTest, SimpleMessagesAndTheirWaits) {
    struct Case {
        void (*send)();
        const char* name;
        bool waits;
    };
    // Lambdas without captures convert to plain function pointers, which lets senders with
    // different parameters share one table.
    const Case cases[] = {
        {[] { editSendUndo(); }, "undo", true},
        {[] { editSendRedo(); }, "redo", true},
        {[] { editSendSaveLibs(); }, "savelibs", true},
        {[] { editSendSimple("groupall"); }, "groupall", true},
        {[] { editSendSceneFile("scenes/veraviri.txt"); }, "scenefile", true},
        {[] { editSendAutosave("maps/x.autosave.txt"); }, "autosave", false},
        {[] { editDefLoad("grpVeraviri"); }, "defload", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the wait of the previous case. Without it "autosave", which must not wait, would
        // still see the flag left by "scenefile".
        editServerReplied();
        // The recorded packets belong to the test, so they are freed before the list is cleared.
        // The cleared list then holds the current case's message alone.
        for (Packet* p : edittest::recorded().packets) pktFree(p);
        edittest::recorded().packets.clear();
        c.send();
        EXPECT_EQ(names(), std::vector<std::string>{c.name});
        EXPECT_EQ(editState().waitingForServer, c.waits);
    }
}

TEST_F(EditMsgTest, NewAsksAndSendsNothingWhenTheAnswerIsNo) {
    editSendNew();   // no pop-ups: the question answers no
    EXPECT_TRUE(names().empty());
}

TEST_F(EditMsgTest, SavingDeletesOnlyTheSavedMapsAutosave) {
    // Locals are destroyed in reverse order, so cwd goes first, while the folder of dir still
    // exists.
    vtrtest::TempDir dir;
    vtrtest::ScopedGameFolder cwd(dir.path());
    std::filesystem::create_directories("data/maps/city");
    std::filesystem::create_directories("data/maps/other");
    // Both autosaves have the same file name and differ in their folder, so deleting by file name
    // alone would remove the wrong one too.
    for (const char* f : {"data/maps/city/veraviri.autosave.txt", "data/maps/other/veraviri.autosave.txt"})
        std::ofstream(f) << "Version 2\n";
    std::snprintf(editState().currentMapName, sizeof editState().currentMapName, "maps/city/veraviri.txt");
    editState().unsavedChanges = true;
    editSendSave("maps/city/veraviri.txt");
    EXPECT_EQ(names(), std::vector<std::string>{"save"});
    EXPECT_FALSE(std::filesystem::exists("data/maps/city/veraviri.autosave.txt"));
    EXPECT_TRUE(std::filesystem::exists("data/maps/other/veraviri.autosave.txt")) << "another folder's stays";
    EXPECT_FALSE(editState().unsavedChanges);
    EXPECT_FALSE(editState().waitingForServer) << "a save does not wait";

    char path[kEditPathSize];
    // Backslashes in the map's path come out as forward slashes.
    editAutosavePath("maps\\city\\veraviri", "veraviri", path, sizeof path);
    EXPECT_STREQ(path, "maps/city/veraviri.autosave.txt") << "a name without .txt is extended";
}

// Both answers end the wait through the map link's table. The seeds of
// fuzz/corpus/edit_answers are these answers, written with VTR_DEVTOOLS_SEED_DIR=<fuzz/corpus>.
TEST_F(EditMsgTest, TheServersAnswersEndTheWait) {
    const char* dir = std::getenv("VTR_DEVTOOLS_SEED_DIR");
    MapLinkServices link{};
    link.editServerReplied = &editServerReplied;
    commSetMapServices(link);
    // The kind is sent in two bits, so 0 to 3 covers every value the field can hold.
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        editWaitForServer(2);
        ASSERT_TRUE(editState().waitingForServer);
        Packet* out = pktCreate(__FILE__, __LINE__);
        pktSendBits(out, 2, uint32_t(kind));
        pktSendString(out, "Veraviri refused");
        if (dir) {
            // An output stream does not create folders, so edit_answers must already exist under
            // dir for the seed to be written.
            std::ofstream seed(std::string(dir) + "/edit_answers/kind" + std::to_string(kind), std::ios::binary);
            // Rounds the bit length up to whole bytes: 17 bits give (17 + 7) / 8 = 3 bytes.
            seed.write(reinterpret_cast<const char*>(out->stream.data), std::streamsize((out->stream.bitLength + 7) / 8));
        }
        Packet* in = vtrtest::receivedCopy(out);
        commHandleMapserverPacket(in, SERVER_EDITMSG, nullptr);
        EXPECT_EQ(bsGetCursorBitPosition(&in->stream), in->stream.bitLength) << "read whole";
        EXPECT_FALSE(editState().waitingForServer);
        EXPECT_EQ(editState().pleaseWaitWindow, -1);
        pktFree(out);
        pktFree(in);
    }
    commResetMapServices();
}

}  // namespace
