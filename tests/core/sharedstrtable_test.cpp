// String tables in the shared heap and the shared string table, between two clients.
#include "core/sharedstrtable.h"

#include "core/sharedheap.h"
#include "core/strtable.h"
#include "shmtestutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using shmtest::printedAddress;
using shmtest::SharedScope;
using vtrtest::Child;
using vtrtest::ProcessResult;
using vtrtest::runChild;

// Builds a private table whose indexes follow the order of the list. It must be indexed, since an
// unindexed table is refused as a source for a shared copy.
StringTable* names(std::initializer_list<const char*> texts) {
    StringTable* t = strTableCreate(kStrTableIndexed);
    for (const char* text : texts)
        strTableAddIndexed(t, text);
    return t;
}

// The first client makes the shared copy and stays alive. The second offers equal texts and must
// get that same copy, then offers others and must get null.
TEST(SharedStringTables, APackedCopyIsSharedWhenItMatchesItsSource) {
    SharedScope scope;
    Child first([] {
        StringTable* copy = strTableCopyToShared(names({"alpha", "Beta", "gamma"}), "SM_NAMES");
        CHILD_CHECK(copy);
        CHILD_CHECK(strTableCount(copy) == 3 &&
                    std::strcmp(strTableGetString(copy, 1), "Beta") == 0);
        // The copy call takes and drops the heap's lock by itself; a lock left behind would block
        // the second client.
        CHILD_CHECK(!sharedHeapIsLocked());
        std::printf("table=%zx\n", std::size_t(uintptr_t(copy)));
        std::fprintf(stderr, "copied\n");
        shmtest::waitForParent();
        return 0;
    });
    ASSERT_TRUE(first.waitForErr("copied"));
    ProcessResult second = runChild([] {
        StringTable* same = strTableCopyToShared(names({"alpha", "Beta", "gamma"}), "SM_NAMES");
        // Copying equal texts and asking by name alone both lead to the one table.
        CHILD_CHECK(same && same == strTableAcquireShared("SM_NAMES"));
        CHILD_CHECK(std::strcmp(strTableGetString(same, 2), "gamma") == 0);
        std::printf("table=%zx\n", std::size_t(uintptr_t(same)));
        // Another build's texts do not match: refused, and this client's hold is let go.
        CHILD_CHECK(!strTableCopyToShared(names({"alpha", "Beta", "gamma", "delta"}), "SM_NAMES"));
        // Three texts as in the shared table, so the count agrees and the difference is in the
        // last text.
        CHILD_CHECK(!strTableCopyToShared(names({"alpha", "Beta", "GAMMA!"}), "SM_NAMES"));
        CHILD_CHECK(!strTableAcquireShared("SM_ABSENT"));
        SharedHeapBlock* block = nullptr;
        // Being first caller here proves that the failed lookup above did not leave an empty block
        // under the name. The call returns with the heap locked, hence the unlock before the next
        // copy.
        CHILD_CHECK(sharedHeapAcquireEx(&block, "SM_ABSENT", __FILE__, __LINE__) ==
                    kSharedHeapFirstCaller);
        sharedHeapUnlock();
        CHILD_CHECK(!strTableCopyToShared(strTableCreate(0), "SM_UNINDEXED"));
        return 0;
    });
    ProcessResult one = first.finish();
    ASSERT_EQ(one.exitCode, 0) << one.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    // Addresses can be compared across processes because the heap is mapped at the same place in
    // each.
    EXPECT_EQ(printedAddress(second.out, "table"), printedAddress(one.out, "table"));
}

// Names match without regard to case, and the spelling added first is the one that all clients
// get.
TEST(SharedStringTables, EveryClientGetsTheSameCopyOfAName) {
    SharedScope scope;
    Child first([] {
        sharedStringTableInit(100);
        // The lock is taken around adding, as two clients may put names into the table at once.
        sharedHeapLock("names", __FILE__, __LINE__);
        const char* name = sharedStringAdd("Fire Blast");
        sharedHeapUnlock();
        CHILD_CHECK(name && std::strcmp(name, "Fire Blast") == 0);
        std::printf("name=%zx\n", std::size_t(uintptr_t(name)));
        std::fprintf(stderr, "added\n");
        shmtest::waitForParent();
        return 0;
    });
    ASSERT_TRUE(first.waitForErr("added"));
    ProcessResult second = runChild([] {
        sharedStringTableInit(100);
        sharedHeapLock("names", __FILE__, __LINE__);
        const char* name = sharedStringAdd("fire blast");
        const char* other = sharedStringAdd("Ice Blast");
        sharedHeapUnlock();
        // Asked for in lower case, yet the first client's text comes back.
        CHILD_CHECK(name && std::strcmp(name, "Fire Blast") == 0);
        // The third call comes after the unlock and finds the entry made above instead of adding
        // one.
        CHILD_CHECK(other && other != name && sharedStringAdd("ICE BLAST") == other);
        std::printf("name=%zx\n", std::size_t(uintptr_t(name)));
        return 0;
    });
    ProcessResult one = first.finish();
    ASSERT_EQ(one.exitCode, 0) << one.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(printedAddress(second.out, "name"), printedAddress(one.out, "name"));
}

// The first client damages both kinds of table and stays alive, so the second meets them in use.
// It must refuse them with a message and carry on.
TEST(SharedStringTables, DamagedTablesAreRefusedAndCallersKeepTheirOwn) {
    SharedScope scope;
    Child first([] {
        // The packed size takes in the last text's terminator, so the final byte of the copy is
        // the zero after "gamma".
        StringTable* copy = strTableCopyToShared(names({"alpha", "Beta", "gamma"}), "SM_NAMES");
        CHILD_CHECK(copy);
        // The last text loses its end, as a stray write would take it.
        reinterpret_cast<char*>(copy)[strTableGetPackedSize(copy) - 1] = 'x';
        sharedStringTableInit(100);
        sharedHeapLock("names", __FILE__, __LINE__);
        CHILD_CHECK(sharedStringAdd("Fire Blast"));
        // The record of "sharedStringTable" begins with its table.
        SharedHeapBlock* block = nullptr;
        // Attached rather than first caller, because adding a name above has already made the
        // record.
        CHILD_CHECK(sharedHeapAcquireEx(&block, kSharedStringTableName, __FILE__, __LINE__) ==
                    kSharedHeapAttached);
        *static_cast<uintptr_t*>(block->data) = 0x1000;
        // The pointer is changed under the lock and before "damaged" is announced, so the second
        // client can't see the table whole.
        sharedHeapUnlock();
        std::fprintf(stderr, "damaged\n");
        shmtest::waitForParent();
        return 0;
    });
    ASSERT_TRUE(first.waitForErr("damaged"));
    ProcessResult second = runChild([] {
        StringTable* own = names({"alpha", "Beta", "gamma"});
        // The texts are equal, so the refusal comes from the damage. Null tells the caller to go
        // on with its own table.
        CHILD_CHECK(!strTableCopyToShared(own, "SM_NAMES"));
        CHILD_CHECK(!strTableAcquireShared("SM_NAMES"));
        sharedStringTableInit(100);
        sharedHeapLock("names", __FILE__, __LINE__);
        // No name is shared, not even one that had been added before the damage.
        CHILD_CHECK(!sharedStringAdd("Fire Blast"));
        sharedHeapUnlock();
        // The heap itself is sound: other blocks are still shared.
        CHILD_CHECK(sharedHeapIsEnabled());
        CHILD_CHECK(strTableCopyToShared(names({"delta"}), "SM_OTHER"));
        return 0;
    });
    // Damage in a shared table is no failure of the client: it ends normally and reports on
    // stderr.
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(second.err.find("The shared string table \"SM_NAMES\" is damaged; a private copy "
                              "is used"),
              std::string::npos)
        << second.err;
    EXPECT_NE(second.err.find("The shared string table \"sharedStringTable\" is damaged; names "
                              "are not shared"),
              std::string::npos)
        << second.err;
    EXPECT_EQ(first.finish().exitCode, 0);
}

TEST(SharedStringTables, WithoutTheHeapThereIsNothingShared) {
    SharedScope scope;
    ProcessResult r = runChild([] {
        // Takes back what SharedScope allowed, in this child only, before anything has touched the
        // heap.
        sharedMemorySetAllowed(false);
        CHILD_CHECK(!strTableCopyToShared(names({"a"}), "SM_NAMES"));
        sharedStringTableInit(10);
        // Without a heap the table has no place to live, so the init does nothing useful and
        // adding gives null instead of crashing.
        CHILD_CHECK(!sharedStringAdd("a"));
        return 0;
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // This notice goes to stdout, unlike the messages about damaged tables.
    EXPECT_NE(r.out.find("Shared heap disabled: disabled\n"), std::string::npos) << r.out;
}

}  // namespace
