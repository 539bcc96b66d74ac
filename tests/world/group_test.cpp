// Group definitions: the pools, slots and names of defs, moving between files, stamps, freeing
// with reference removal, generated names, group strings, file names, counts over looping defs
// and the order of a world reset.
#include "world/group.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "anim/model.h"
#include "core/mempool.h"
#include "entity/entclient.h"
#include "entity/entcoll.h"
#include "entity/entity.h"
#include "entity/entseq.h"
#include "entity/entservices.h"
#include "file/conprint.h"
#include "support/errorcapture.h"
#include "support/world/worldkit.h"
#include "world/grid.h"
#include "world/tracker.h"
#include "world/worldservices.h"

namespace {

using vtrtest::kitCube;
using vtrtest::kitPlace;
using vtrtest::kitRoot;

// The members go in reverse order, so the error capture ends before the world scope does. Whatever
// a test hangs into the world from its own stack must be taken out by the test itself, because the
// world outlives the test body.
class GroupTest : public ::testing::Test {
protected:
    vtrtest::WorldScope world;
    vtrtest::ErrorCapture errors;
};

// Looks through every memory pool by name and returns null if none has it. The struct carries the
// name in and the result out, as the callback is a plain function pointer with one user argument.
// Pools may have no name, hence the check before strcmp. If two share a name, the one visited last
// is returned.
MemoryPool* poolNamed(const char* name) {
    struct Find {
        const char* name;
        MemoryPool* found;
    } f{name, nullptr};
    mpForEachMemoryPool(
        [](MemoryPool* p, void* user) {
            auto* f = static_cast<Find*>(user);
            if (mpGetName(p) && std::strcmp(mpGetName(p), f->name) == 0) f->found = p;
        },
        &f);
    return f.found;
}

TEST_F(GroupTest, PoolsHaveTheirNamesAndChunks) {
    // Each of the three pools needs a first allocation before it can be measured: a def, the
    // matrix of one placement and one group string.
    GroupDef* def = kitCube("Veraviri", 1);
    kitPlace(def, def, 0, 0, 0);   // one placement matrix
    char* text = nullptr;
    groupAllocString(&text);
    ASSERT_NE(def, nullptr);
    const struct {
        const char* name;
        size_t record;
        size_t perChunk;
    } cases[] = {{"groupDefNew", sizeof(GroupDef), 1024}, {"groupInfoInit", sizeof(Mat4), 1024}, {"groupAllocString", 128, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPool* pool = poolNamed(c.name);
        ASSERT_NE(pool, nullptr);
        const size_t record = mpStructSize(pool);
        // The pool may round a record up, so its size is compared with at least. The chunk count
        // below divides by the rounded size and holds while the pool has a single chunk.
        EXPECT_GE(record, c.record);
        EXPECT_EQ(mpGetAllocatedChunkMemory(pool) / record, c.perChunk);
    }
}

TEST_F(GroupTest, FirstDefOfAnEmptyWorldMakesTheFirstFile) {
    EXPECT_EQ(groupInfo()->fileCount, 0);
    // No file is given and the world has none, so the call has to make one. The def then takes
    // slot 0 of it, and its index and the file's list must agree on that.
    GroupDef* def = groupDefNew(nullptr);
    ASSERT_EQ(groupInfo()->fileCount, 1);
    GroupFile* file = groupInfo()->files[0];
    EXPECT_EQ(def->file, file);
    EXPECT_EQ(def->fileIndex, 0);
    EXPECT_EQ(file->defs[0], def);
    EXPECT_TRUE(groupDefInUse(def));
    EXPECT_TRUE(def->editFlags & kGroupEditNew);
    EXPECT_GT(def->version, 0) << "defs of the world's own record are stamped";
    EXPECT_TRUE(file->flags & kGroupFileModified);
}

TEST_F(GroupTest, NotLoadedFileKeepsNewDefsOutOfItsList) {
    GroupFile* file = groupFileFindOrCreate("object_library/Props/props.txt");
    file->flags |= kGroupFileNotLoaded;
    GroupDef* def = groupDefNew(file);
    EXPECT_EQ(file->count, 0);
    // An index of 0 names no slot here, because the file's list is empty. Code that goes from a
    // def to its slot has to look at the not-loaded flag first.
    EXPECT_EQ(def->fileIndex, 0);
    EXPECT_TRUE(def->stateFlags & kGroupStateNotLoaded);
}

TEST_F(GroupTest, AtIndexGrowsTheListWithEmptySlots) {
    GroupFile* file = groupFileNew();
    // Asking for slot 3 of an empty file makes the list four long. Slots 0 to 2 stay null, so
    // anyone who walks a file's list must expect gaps.
    GroupDef* placed = groupDefAtIndex(nullptr, file, 3);
    ASSERT_EQ(file->count, 4);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(file->defs[i], nullptr) << i;
    EXPECT_EQ(file->defs[3], placed);
    EXPECT_EQ(placed->fileIndex, 3);
    EXPECT_FALSE(groupDefInUse(placed)) << "the in-use field is not touched";
    // An occupied slot keeps its def.
    GroupDef other{};
    // The def passed in is not entered when the slot is taken. The caller has to go on with the
    // returned def and not with its own.
    EXPECT_EQ(groupDefAtIndex(&other, file, 3), placed);
    EXPECT_EQ(groupDefAtIndex(&other, file, 1), &other);
    EXPECT_EQ(other.file, file);
    EXPECT_EQ(other.fileIndex, 1);
    // The def in slot 1 lives on this test's stack. The slot is emptied so that the world's
    // teardown does not meet a record that is gone.
    file->defs[1] = nullptr;
}

TEST_F(GroupTest, NamesAreCutAtTheLastSlashAndReplaceOlderEntries) {
    GroupDef* first = kitCube("maps/Zone/grpVeraviri", 1);
    EXPECT_STREQ(first->name, "grpVeraviri");
    EXPECT_EQ(groupDefFind("grpVeraviri"), first);
    EXPECT_EQ(groupDefFind("elsewhere/deeper/GRPVERAVIRI"), first) << "paths cut, case ignored";
    // The comparisons of this pointer below are of addresses, not of characters. Both defs share
    // the one text in the name table, so a def's name must not be freed or written to through the
    // def.
    const char* text = first->name;
    GroupDef* second = kitCube("grpVeraviri", 2);
    EXPECT_EQ(groupDefFind("grpVeraviri"), second);
    EXPECT_EQ(first->name, text) << "the old def keeps its pointer to the same text";
    EXPECT_EQ(second->name, text) << "the table's copy is not made again";
    EXPECT_EQ(groupDefFind("grpRoreduzaro"), nullptr);
}

TEST_F(GroupTest, MovingADefKeepsBothSlotListsDense) {
    GroupDef* def = kitCube("grpRoreduzaro", 1, "maps/Zone/zone.txt");
    GroupFile* zone = def->file;
    // Read before the move, because groupDefAddName overwrites the index with the slot in the new
    // file.
    const int oldIndex = def->fileIndex;
    groupDefAddName("grpRoreduzaro", "maps/Zone/layer.txt", def);
    GroupFile* layer = groupFileFind("maps/zone/LAYER.txt");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(def->file, layer);
    EXPECT_EQ(layer->defs[def->fileIndex], def);
    // An ordinary def that moves leaves a fresh, unused def in its old slot, with the old file and
    // index filled in. The indexes of the defs after it don't shift.
    ASSERT_NE(zone->defs[oldIndex], nullptr);
    GroupDef* spare = zone->defs[oldIndex];
    EXPECT_NE(spare, def);
    EXPECT_FALSE(groupDefInUse(spare));
    EXPECT_EQ(spare->file, zone);
    EXPECT_EQ(spare->fileIndex, oldIndex);
    // A def known by name only is appended to the target and stamped.
    GroupDef* lazy = kitCube("Veraviri", 1, "maps/Zone/zone.txt");
    // Set by hand after the def was made in the usual way. For such a def the move differs from
    // the one above: it goes to the end of the target's list and its old slot becomes null instead
    // of getting a spare.
    lazy->stateFlags |= kGroupStateNotLoaded;
    const int before = lazy->version;
    const int zoneIndex = lazy->fileIndex;
    groupDefAddName("Veraviri", "maps/Zone/layer.txt", lazy);
    EXPECT_EQ(lazy->file, layer);
    EXPECT_EQ(layer->defs[layer->count - 1], lazy);
    EXPECT_EQ(zone->defs[zoneIndex], nullptr);
    EXPECT_GT(lazy->version, before);
}

TEST_F(GroupTest, ObjectLibraryDefsAreEnteredInTheIndex) {
    // Static because the service is a plain function pointer and its lambda can't capture a local.
    // It is cleared at the start, since a static keeps its contents if the test is run again in
    // the same process.
    static std::vector<std::string> added;
    added.clear();
    WorldLoaderServices loader;
    loader.addLibraryDef = [](GroupDef* d) { added.push_back(d->name); };
    worldSvcSetLoader(loader);
    kitCube("Crate", 1, "object_library/Props/props.txt");
    kitCube("Crate&", 1, "object_library/Props/props.txt");
    kitCube("grpCrates", 1, "object_library/Props/props.txt");
    kitCube("Barrel", 1, "maps/Zone/zone.txt");
    // One name out of four gets in. The trailing & marks a copy, a name that begins with grp is
    // left out, and Barrel comes from a file outside object_library.
    EXPECT_EQ(added, std::vector<std::string>{"Crate"});
    EXPECT_TRUE(groupDefIsObjectLibraryCopy(groupDefFind("Crate&")));
    EXPECT_FALSE(groupDefIsObjectLibraryOriginal(groupDefFind("Crate&")));
}

TEST_F(GroupTest, FindWithLoadReadsTheLibraryFileTheIndexNames) {
    static std::vector<std::string> calls;
    calls.clear();
    WorldLoaderServices loader;
    // The index answers with the .geo file, while the loader is then asked for the .txt of the
    // same name, as the expected calls show. A null answer, as for Barrel, ends the search without
    // a load.
    loader.libraryFileOf = [](const char* name) -> const char* {
        return std::strcmp(name, "Crate") == 0 ? "object_library/Props/props.geo" : nullptr;
    };
    // Stands in for reading the file: it makes the def and enters its name, which is what lets the
    // lookup succeed after the load. A loader that returned true without naming the def would
    // leave nothing to find.
    loader.loadFile = [](GroupFile* f) {
        calls.push_back(std::string("load ") + f->fullName);
        GroupDef* d = groupDefNew(f);
        groupDefAddName("Crate", f->fullName, d);
        return true;
    };
    loader.checkBounds = [](const char* name) { calls.push_back(std::string("bounds ") + name); };
    worldSvcSetLoader(loader);
    EXPECT_EQ(groupDefFindWithLoad("Barrel"), nullptr);
    GroupDef* crate = groupDefFindWithLoad("some/path/Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_STREQ(crate->name, "Crate");
    // The path before the name is cut, so the bounds check gets Crate alone, and it runs after the
    // load, when the def exists.
    const std::vector<std::string> want = {"load object_library/Props/props.txt", "bounds Crate"};
    EXPECT_EQ(calls, want);
    EXPECT_TRUE(crate->editFlags & kGroupEditRecalcDone) << "the loaded file's bounds are recalculated";
    calls.clear();
    EXPECT_EQ(groupDefFindWithLoad("Crate"), crate);
    EXPECT_TRUE(calls.empty()) << "a known def is not loaded again";
}

TEST_F(GroupTest, StampsCountUpAndFlagTheFile) {
    GroupDef* def = kitCube("grpVeraviri", 1);
    GroupInfo* g = groupInfo();
    // The flags are set to the opposite of what a stamp leaves behind, so the checks below see the
    // stamp change them and don't pass on old values.
    def->stateFlags |= kGroupStateUnchanged;
    def->file->flags = 0;
    const int before = g->modCounter;
    groupDefStamp(def);
    EXPECT_EQ(g->modCounter, before + 1);
    EXPECT_EQ(def->version, g->modCounter);
    EXPECT_EQ(def->file->stamp, g->modCounter);
    EXPECT_TRUE(def->file->flags & kGroupFileModified);
    EXPECT_FALSE(def->stateFlags & kGroupStateUnchanged);
    def->file->flags = 0;
    // With noModify set, the counter and the def's version still move on, but the file is not
    // marked as modified. Comparing versions therefore works even while changes are not to count
    // as edits.
    g->noModify = true;
    groupDefStamp(def);
    EXPECT_EQ(def->version, before + 2);
    EXPECT_FALSE(def->file->flags & kGroupFileModified);
    // The counter survives groupInfoInit.
    g->noModify = false;
    groupResetWorld();
    EXPECT_GT(groupInfo()->modCounter, before + 2);
}

TEST_F(GroupTest, FreeWithReferencesRemovesEveryPlacementAndReportsIt) {
    GroupDef* child = kitCube("grpRoreduzaro", 1, "maps/Zone/zone.txt");
    GroupDef* a = kitCube("grpParentA", 4, "maps/Zone/zone.txt");
    GroupDef* b = kitCube("grpParentB", 4, "maps/Zone/zone.txt");
    GroupDef* other = kitCube("grpOther", 1, "maps/Zone/zone.txt");
    kitPlace(a, child, 0, 0, 0);
    // The other def is placed between the two placements of the child. Removal then has to close
    // gaps on both sides of it, and its x of 1 proves that the matrix moved along with its entry.
    kitPlace(a, other, 1, 0, 0);
    kitPlace(a, child, 2, 0, 0);
    kitPlace(b, child, 0, 0, 0);
    const int aVersion = a->version;
    std::vector<std::string> lines;
    static std::vector<std::string>* out;
    out = &lines;
    conSetLinePrinter([](const char* line) { out->push_back(line); });
    groupDefFree(child, true);
    conSetLinePrinter(nullptr);

    ASSERT_EQ(a->count, 1);
    EXPECT_EQ(a->entries[0].def, other);
    EXPECT_FLOAT_EQ((*a->entries[0].mat)[3][0], 1) << "the list closes up";
    EXPECT_EQ(b->count, 0);
    EXPECT_GT(a->version, aVersion);
    const std::vector<std::string> texts = errors.texts();
    // Three reports for three placements: two in the first parent and one in the second, in the
    // order the placements are met. The third text is therefore the one for grpParentB.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "grpParentA:\nDeleted reference maps/Zone/grpRoreduzaro\n");
    EXPECT_EQ(texts[2], "grpParentB:\nDeleted reference maps/Zone/grpRoreduzaro\n");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Deleted reference maps/Zone/grpRoreduzaro"), lines.end());
    // The freed record keeps its slot, index, name and file.
    EXPECT_FALSE(groupDefInUse(child));
    EXPECT_STREQ(child->name, "grpRoreduzaro");
    // The slot has to stay filled, since other defs are addressed by their index in the file. The
    // record is free for reuse, which the cleared in-use field tells.
    EXPECT_EQ(child->file->defs[child->fileIndex], child);
    EXPECT_EQ(child->count, 0);
    EXPECT_EQ(groupDefFind("grpRoreduzaro"), nullptr) << "no root reaches it";
}

TEST_F(GroupTest, FreeingADefStillPlacedKeepsItsName) {
    GroupDef* child = kitCube("grpRoreduzaro", 1);
    GroupDef* parent = kitCube("grpVeraviri", 4);
    kitPlace(parent, child, 0, 0, 0);
    // The parent is placed in the world, so the child can still be reached from a root after it is
    // freed. That is what keeps its name in the table here; the test before this one has no root
    // and the name goes.
    kitRoot(parent, 0, 0, 0);
    groupDefFree(child, false);
    EXPECT_EQ(groupDefFind("grpRoreduzaro"), child);
    EXPECT_EQ(parent->count, 1) << "without deleteReferences the placements stay";
    // A name that now names another def is left alone.
    GroupDef* loose = kitCube("grpLoose", 1);
    GroupDef* replacement = kitCube("grpLoose", 1);
    // The name table's entry was taken over by the second def. Freeing the first has to compare
    // the entry with itself before removing the name, or the replacement could no longer be found.
    groupDefFree(loose, false);
    EXPECT_EQ(groupDefFind("grpLoose"), replacement);
}

// The suffix runs from the underscore in the last part of the path. For grpfog_Street and the
// prefix grp the first try is grp_Street; that is taken, so a number follows. The second row gives
// the same answer as the first because the call proposes a name without entering it.
TEST_F(GroupTest, UniqueNamesTakeTheSuffixOfTheOldName) {
    kitCube("grp_Street", 1);
    kitCube("grplite_Lamp", 1);
    kitCube("grplite_Lamp1", 1);
    const struct {
        const char* prefix;
        const char* oldName;
        const char* want;
    } cases[] = {
        {"grp", "grpfog_Street", "grp_Street1"},
        {"grp", "maps/Zone/GRPFOG_Street", "grp_Street1"},
        {"grplite", "grpa_Lamp", "grplite_Lamp2"},
        {"grpsound", "grpsound_Veraviri", "grpsound_Veraviri"},
    };
    for (const auto& c : cases) {
        char name[128];
        groupMakeUniqueName(name, sizeof name, c.prefix, c.oldName);
        EXPECT_STREQ(name, c.want) << c.oldName;
    }
    // Without a suffix: the prefix and the next unused counter value.
    GroupInfo* g = groupInfo();
    // Counting on from 4, the next value is 5, but grp5 exists, so 6 is used. The counter is
    // shared by all prefixes, which is why grpfog then gets 7. A null old name is treated like one
    // without an underscore.
    g->nameCounter = 4;
    kitCube("grp5", 1);
    char name[128];
    groupMakeUniqueName(name, sizeof name, "grp", "grpStreet");
    EXPECT_STREQ(name, "grp6");
    groupMakeUniqueName(name, sizeof name, "grpfog", nullptr);
    EXPECT_STREQ(name, "grpfog7");
}

TEST_F(GroupTest, DuplicateGetsItsOwnChildrenAndAPrefixedName) {
    GroupDef* child = kitCube("grpRoreduzaro", 1);
    GroupDef* lamp = kitCube("grplite_Lamp", 2);
    lamp->contentFlags |= kGroupContentOmni;
    kitPlace(lamp, child, 3, 0, 0);
    GroupDef* copy = groupDefDuplicate(lamp);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->name, "grplite_Lamp1");
    EXPECT_EQ(groupDefFind("grplite_Lamp1"), copy);
    ASSERT_EQ(copy->count, 1);
    // The copy has its own entry list and its own matrices, so moving a placement in one def
    // leaves the other alone. The child def itself is shared and not copied.
    EXPECT_NE(copy->entries, lamp->entries);
    EXPECT_NE(copy->entries[0].mat, lamp->entries[0].mat);
    EXPECT_EQ(copy->entries[0].def, child);
    EXPECT_FLOAT_EQ((*copy->entries[0].mat)[3][0], 3);
    EXPECT_EQ(copy->file, groupInfo()->files[0]);
    // A sound def's texts are its own.
    GroupDef* sound = kitCube("grpsound_Hum", 1);
    sound->stateFlags |= kGroupStateSound;
    groupSetString(&sound->soundName, "Veraviri_hum");
    GroupDef* soundCopy = groupDefDuplicate(sound);
    EXPECT_STREQ(soundCopy->name, "grpsound_Hum1");
    ASSERT_NE(soundCopy->soundName, nullptr);
    // groupSetString writes into the buffer a field already has. If both defs pointed to one
    // buffer, a new sound name for one would change the other as well.
    EXPECT_NE(soundCopy->soundName, sound->soundName);
    EXPECT_STREQ(soundCopy->soundName, "Veraviri_hum");
}

TEST_F(GroupTest, GroupStringsAreReusedBuffersOf127Characters) {
    char* field = nullptr;
    char* buffer = groupAllocString(&field);
    ASSERT_NE(buffer, nullptr);
    // A field that has a buffer keeps it, so a second request returns the same address. A caller
    // must not expect the old text to survive a new one.
    EXPECT_EQ(groupAllocString(&field), buffer);
    const std::string longText(200, 'v');
    // The record holds 128 bytes, and one of them is the ending zero.
    EXPECT_EQ(std::strlen(groupSetString(&field, longText.c_str())), 127u);
    // A cut never ends inside a UTF-8 sequence: 126 ASCII bytes, then a two-byte letter.
    const std::string accented = std::string(126, 'a') + "\xC3\xA9" + "tail";
    EXPECT_EQ(std::string(groupSetString(&field, accented.c_str())), std::string(126, 'a'));
    groupFreeString(&field);
    EXPECT_EQ(field, nullptr);
}

TEST_F(GroupTest, FileNamesGiveShortNamesAndReceivedIndexes) {
    // Set before the files are named, because the index is looked up when a file gets its name.
    // Case and the direction of the slashes don't matter: the second entry matches
    // maps/City_01/city.txt and gives index 1.
    const char* received[] = {"maps/Other/other.txt", "MAPS\\City_01\\City.txt"};
    groupSetReceivedNames(received, 2);
    const struct {
        const char* name;
        const char* full;
        const char* shortName;
        int receivedIndex;
    } cases[] = {
        {"object_library/City/Bldg/bldg.txt", "object_library/City/Bldg/bldg.txt", "City/Bldg", -1},
        {"C:\\game\\data\\maps\\City_01\\city.txt", "C:/game/data/maps/City_01/city.txt", "maps/City_01", -1},
        {"maps\\City_01\\city.txt", "maps/City_01/city.txt", "maps/City_01", 1},
        {"loose.txt", "loose.txt", "", -1},
    };
    for (const auto& c : cases) {
        GroupFile* file = groupFileNew();
        groupFileSetName(file, c.name);
        // The short name drops the file's own name, and object_library or what comes before maps
        // goes too. The path with a drive letter gets the same short name as the plain one but
        // index -1, since received names are compared with the full name.
        EXPECT_STREQ(file->fullName, c.full) << c.name;
        EXPECT_STREQ(file->shortName, c.shortName) << c.name;
        EXPECT_EQ(file->receivedIndex, c.receivedIndex) << c.name;
    }
    // Library files compare from the word "object_library" on, without case.
    EXPECT_EQ(groupFileFind("D:\\other\\OBJECT_LIBRARY\\city\\bldg\\BLDG.TXT"), groupInfo()->files[0]);
    EXPECT_EQ(groupFileFind("maps/City_01/nothere.txt"), nullptr);
}

TEST_F(GroupTest, CountsStopAtADefPlacedInsideItself) {
    GroupDef* a = kitCube("grpLoopA", 4);
    GroupDef* b = kitCube("grpLoopB", 2);
    // Lives on the stack and is lent to the def, so the def has to let go of it before the test
    // ends; the last line does that.
    Model model{};
    model.triangleCount = 12;
    model.vertexCount = 8;
    b->model = &model;
    kitPlace(a, b, 0, 0, 0);
    kitPlace(b, a, 0, 0, 0);   // b holds a again
    kitPlace(a, b, 1, 0, 0);
    kitRoot(a, 0, 0, 0);
    // From the root, the first def is met once and the second twice. The placement of the first
    // inside the second leads back into the path being walked and is not followed, or the walk
    // would not end.
    EXPECT_EQ(groupDefCountReferences(b), 2);
    EXPECT_EQ(groupDefCountReferences(a), 1);
    // The first def has no model and holds the second twice, so 2 times 12 triangles. Counting
    // from the second def gives its own 8 vertices, since the way through the first leads back to
    // it.
    EXPECT_EQ(groupDefTriCount(a), 24);
    EXPECT_EQ(groupDefVertCount(b), 8);
    EXPECT_TRUE(errors.saw("grpLoopB: placement of grpLoopA loops back to itself"));
    b->model = nullptr;
}

TEST_F(GroupTest, ChecksumsCoverNamesAndEmptySlots) {
    const uint32_t empty = groupChecksumDefNames();
    GroupDef* def = kitCube("grpVeraviri", 1);
    const uint32_t one = groupChecksumDefNames();
    EXPECT_NE(one, empty);
    // Clears the in-use field and leaves the name in place, so the change in the checksum comes
    // from the slot's state. Putting a 1 back restores the old value, which shows that it depends
    // on the present contents and not on how they came about.
    def->stateFlags &= ~kGroupStateInUseMask;
    EXPECT_NE(groupChecksumDefNames(), one) << "an unused slot counts as NAMELESS";
    def->stateFlags |= 1u << kGroupStateInUseShift;
    EXPECT_EQ(groupChecksumDefNames(), one);
}

TEST_F(GroupTest, AnotherWorldRecordIsDestroyedOnItsOwn) {
    GroupDef* mine = kitCube("grpVeraviri", 1);
    GroupInfo other{};
    // From here on the kit builds into the local record. It must be destroyed before it goes out
    // of scope, because until then it is the current one and every group call would reach it.
    groupInfoSetCurrent(&other);
    GroupDef* theirs = kitCube("grpRoreduzaro", 1);
    kitRoot(theirs, 0, 0, 0);
    EXPECT_EQ(groupDefFind("grpVeraviri"), nullptr) << "a separate name table";
    EXPECT_EQ(theirs->version, 0) << "only the world's own record stamps new defs";
    groupInfoDestroy(&other);
    EXPECT_EQ(groupInfo(), groupWorldInfo()) << "the world's own record is current again";
    EXPECT_EQ(other.fileCount, 0);
    EXPECT_EQ(other.defPool, nullptr);
    EXPECT_EQ(groupDefFind("grpVeraviri"), mine);
}

// What a world reset asks of its neighbours, in order.
std::vector<std::string> g_calls;

// A tracker the editor or an effect keeps outside the root references: listed once, its
// children closed by a world change, its render data freed by a reset of the groups.
TEST_F(GroupTest, ExtraTrackersLoseTheirChildrenWhenTheWorldChanges) {
    GroupDef* child = kitCube("grpRoreduzaro", 1);
    GroupDef* parent = kitCube("grpVeraviri", 8);
    groupDefAddChild(parent, child, nullptr);
    groupDefAddChild(parent, child, nullptr);
    DefTracker extra{};
    extra.def = parent;
    extra.id = -1;
    // Two placements of the same child open as two child trackers, since children follow the
    // placements and not the distinct defs.
    ASSERT_EQ(trackerOpen(&extra), 2);
    groupExtraTrackerAdd(&extra);
    // The second call must have no effect. A tracker listed twice would still be in the list after
    // the single removal below, and this one lives on the stack.
    groupExtraTrackerAdd(&extra);
    EXPECT_EQ(groupExtraTrackerCount(), 1);
    const int version = groupWorldVersion();
    groupWorldChanged();
    EXPECT_EQ(groupWorldVersion(), version + 1);
    EXPECT_EQ(extra.count, 0);
    EXPECT_EQ(extra.entries, nullptr);
    groupExtraTrackerRemove(&extra);
    EXPECT_EQ(groupExtraTrackerCount(), 0);
}

TEST_F(GroupTest, ResetRunsItsStepsInOrderAndKeepsCounting) {
    g_calls.clear();
    WorldGraphicsServices gfx;
    gfx.vistrayFree = [] { g_calls.push_back("vistrayFree"); };
    gfx.vistrayRemoveTracker = [](DefTracker*) { g_calls.push_back("vistrayRemove"); };
    gfx.worldChanged = [] { g_calls.push_back("drawChanged"); };
    gfx.vistrayResetAll = [] { g_calls.push_back("vistrayReset"); };
    worldSvcSetGraphics(gfx);
    WorldPhysicsServices physics;
    // With a scene reported as present, the reset calls shutdownScene; its true result gives the
    // word success in the console text checked at the end.
    physics.scenePresent = [] { return true; };
    physics.shutdownScene = [] {
        g_calls.push_back("shutdown");
        return true;
    };
    worldSvcSetPhysics(physics);
    // An entity with a private collision group, another on a world library piece.
    EntWorldServices ents = entSvcWorld();
    ents.freeCollisionGroup = [](void*) { g_calls.push_back("entCollision"); };
    entSvcSetWorld(ents);
    static EntSeqType pieceType;
    static EntSeqData pieceData;
    pieceType = EntSeqType{};
    pieceType.collisionType = kCollLibraryPiece;
    pieceData = EntSeqData{};
    pieceData.type = &pieceType;
    EntSeqServices seq = entSvcSeq();
    // Answers with the same data whatever instance it is asked about. The data is static so that a
    // lambda without captures can reach it.
    seq.data = [](SeqInst*) { return &pieceData; };
    seq.forgetLibraryPiece = [](SeqInst*) { g_calls.push_back("entLinks"); };
    entSvcSetSeq(seq);
    static int collGroup;
    Entity* door = entCreate();
    door->collGroup = &collGroup;
    Entity* piece = entCreate();
    // Not a real sequence instance, just a pointer that is not null and makes the entity count as
    // having one. The replaced services above don't look into it.
    piece->seq = reinterpret_cast<SeqInst*>(&pieceData);
    WorldLoaderServices loader;
    loader.clearLoadedFlags = [] { g_calls.push_back("libraryLoaded"); };
    loader.clearCachedValues = [] { g_calls.push_back("cachedValues"); };
    worldSvcSetLoader(loader);
    WorldDefServices defs;
    defs.rebuildDynamicList = [] { g_calls.push_back("dynamicList"); };
    worldSvcSetDefs(defs);
    WorldBaseServices bases;
    bases.clearCachedBase = [] { g_calls.push_back("baseCache"); };
    worldSvcSetBases(bases);

    GroupDef* def = kitCube("grpVeraviri", 10);
    DefTracker* root = kitRoot(def, 0, 0, 0);
    // Files the root in the collision grid, so that the reset has something to take out and the
    // later check of the empty grid means something.
    trackerGridAddRef(root);
    ASSERT_NE(root->gridIdx, nullptr);
    GroupInfo* g = groupInfo();
    std::snprintf(g->sceneFile, sizeof g->sceneFile, "scenes/Veraviri.txt");
    // Both counters are read just before the reset, as the set-up above has moved them already.
    // The checks afterwards ask for exact steps and not just for a change.
    const int generation = worldGrid()->generation;
    const int counter = g->modCounter;
    std::vector<std::string> console;
    static std::vector<std::string>* out;
    out = &console;
    conSetLinePrinter([](const char* line) { out->push_back(line); });
    groupResetWorld();
    conSetLinePrinter(nullptr);

    // The order is part of the contract. The entity's private collision group is freed before the
    // drawing side hears of the change, while the link to a library piece is dropped after it. One
    // root and one entity of each kind give each call once.
    const std::vector<std::string> want = {"vistrayFree", "shutdown", "vistrayRemove", "entCollision",
                                           "libraryLoaded", "drawChanged", "vistrayReset", "entLinks", "dynamicList", "baseCache", "cachedValues"};
    EXPECT_EQ(g_calls, want);
    EXPECT_EQ(worldGrid()->generation, generation + 1);
    EXPECT_EQ(worldGrid()->cells, nullptr);
    EXPECT_EQ(g->fileCount, 0);
    EXPECT_EQ(g->refCount, 0);
    EXPECT_EQ(g->sceneFile[0], 0);
    EXPECT_EQ(groupDefFind("grpVeraviri"), nullptr);
    // The root's reference stamp and the reset's own step.
    EXPECT_EQ(g->modCounter, counter + 2);
    EXPECT_EQ(g->loadCounter, g->modCounter);
    // An ASSERT, because the next line reads the first two console lines, which together make up
    // one message.
    ASSERT_GE(console.size(), 2u);
    EXPECT_EQ(console[0] + console[1], "Shutting down novodex...success");
    // The made-up instance is taken off before the entities are reset, so that their cleanup does
    // not treat it as a real one. The service reset then removes the replaced callbacks, which
    // would otherwise stay installed for later tests.
    piece->seq = nullptr;
    entResetForTests();
    entSvcResetAll();
}

}  // namespace
