// The shared heap between processes: named blocks found by every client at one address, pages
// made by one client mapped by the others at their next lock, the disabled paths, a page left
// uncounted by its maker, shared hash tables, reservations and the diagnostics.
#include "core/sharedheap.h"

#include "core/sharedalloc.h"
#include "core/stashtable.h"
#include "shmtestutil.h"
#include "support/scopedcwd.h"
#include "system/error.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace {

using shmtest::printedAddress;
using shmtest::SharedScope;
using vtrtest::Child;
using vtrtest::ProcessResult;
using vtrtest::runChild;

// Expands to two arguments, the file and line of the place where it is used, so one word fills the
// last two parameters of the acquire and lock calls.
#define HERE __FILE__, __LINE__

// Makes a named block holding text and prints where its data is.
int makeBlock(const char* name, std::size_t size, const char* text) {
    SharedHeapBlock* block = nullptr;
    // The first caller comes back with the heap's lock held, so no other client can find the block
    // before its data is filled in. An attaching caller comes back without the lock, so only this
    // path has an unlock to make.
    CHILD_CHECK(sharedHeapAcquireEx(&block, name, HERE) == kSharedHeapFirstCaller);
    CHILD_CHECK(sharedHeapIsLocked());
    CHILD_CHECK(sharedHeapAllocMemory(block, size));
    // The copy has no bound of its own: size must cover the text and its terminating zero. The
    // tightest call here asks for 10 bytes to hold "up", which takes 3.
    std::strcpy(static_cast<char*>(block->data), text);
    sharedHeapUnlock();
    CHILD_CHECK(!sharedHeapIsLocked());
    // The address goes out as a hexadecimal number because the parent compares what two separate
    // processes printed.
    std::printf("data=%zx\n", std::size_t(uintptr_t(block->data)));
    return 0;
}

// The first child stays alive, stopped at its wait, while the second runs from start to end. Both
// then have the block at once, and the second can count the first one's reference.
TEST(SharedHeap, EveryClientFindsANamedBlockAtOneAddress) {
    SharedScope scope;
    Child first([] {
        // makeBlock gives 0 on success, so any other value is passed on and becomes a failed exit
        // code in the parent.
        if (int failed = makeBlock("Powers", 1000, "from the first client")) return failed;
        std::fprintf(stderr, "made\n");
        shmtest::waitForParent();
        return 0;
    });
    // Without this wait the second child might ask for the name first and become the first caller
    // itself.
    ASSERT_TRUE(first.waitForErr("made"));
    ProcessResult second = runChild([] {
        SharedHeapBlock* block = nullptr;
        CHILD_CHECK(sharedHeapAcquireEx(&block, "powers", HERE) ==
                    kSharedHeapAttached);  // any case
        CHILD_CHECK(!sharedHeapIsLocked());
        CHILD_CHECK(std::strcmp(static_cast<const char*>(block->data), "from the first client") ==
                    0);
        // One reference is the maker's and one came with the acquire above. The size is the 1000
        // bytes asked for, without any rounding by the allocator.
        CHILD_CHECK(block->refCount == 2 && block->size == 1000);
        std::printf("data=%zx\n", std::size_t(uintptr_t(block->data)));
        // Released to 0, the name goes and the next one to ask builds it again.
        sharedHeapLock("test", HERE);
        // The first release gives back this process's reference (2 to 1), the second the one the
        // waiting maker still counts (1 to 0). The count is shared, so one process can bring it to
        // 0, and the lock is held around both steps.
        sharedHeapReleaseMemory(block);
        sharedHeapReleaseMemory(block);
        sharedHeapUnlock();
        SharedHeapBlock* again = nullptr;
        CHILD_CHECK(sharedHeapAcquireEx(&again, "Powers", HERE) == kSharedHeapFirstCaller);
        // The block is left without data here; only the result of the acquire matters, but the
        // lock that came with it must still be given back.
        sharedHeapUnlock();
        return 0;
    });
    ProcessResult one = first.finish();
    ASSERT_EQ(one.exitCode, 0) << one.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(printedAddress(one.out, "data"), 0u);
    EXPECT_EQ(printedAddress(second.out, "data"), printedAddress(one.out, "data"));
    // The manager prints this line in the client that sets the heap up. Its absence from the
    // second child's output shows that the heap was joined there and not built anew.
    EXPECT_NE(one.out.find("initSharedHeapMemoryManager: SMAR_FirstCaller\n"), std::string::npos);
    EXPECT_EQ(second.out.find("SMAR_FirstCaller"), std::string::npos);
}

TEST(SharedHeap, PagesAnotherClientMadeAreMappedAtTheNextLock) {
    SharedScope scope;
    // Making a small block brings the heap up in this process, which then stops. What it has
    // mapped is therefore older than the page the other child adds.
    Child early([] {
        if (int failed = makeBlock("Early", 100, "early")) return failed;
        std::fprintf(stderr, "made\n");
        char line[16];
        // No line at all means the parent closed the pipe without a go, and the separate exit code
        // 2 tells that from a failed check.
        if (!std::fgets(line, sizeof line, stdin)) return 2;
        // The block lies in a page this process has not mapped yet.
        SharedHeapBlock* block = nullptr;
        CHILD_CHECK(sharedHeapAcquireEx(&block, "Big", HERE) == kSharedHeapAttached);
        const char* data = static_cast<const char*>(block->data);
        CHILD_CHECK(std::strcmp(data, "in a later page") == 0);
        // The last byte, at offset 20971519, shows that the whole block is mapped and not just its
        // beginning.
        CHILD_CHECK(data[(20 << 20) - 1] == 'z');
        return 0;
    });
    ASSERT_TRUE(early.waitForErr("made"));
    Child late([] {
        SharedHeapBlock* block = nullptr;
        CHILD_CHECK(sharedHeapAcquireEx(&block, "Big", HERE) == kSharedHeapFirstCaller);
        CHILD_CHECK(sharedHeapAllocMemory(block, 20 << 20));  // more than page 0 holds
        char* data = static_cast<char*>(block->data);
        std::strcpy(data, "in a later page");
        data[(20 << 20) - 1] = 'z';
        sharedHeapUnlock();
        // The parent searches this listing for the second page's name, which proves that the block
        // did not fit in page 0.
        sharedMemoryPrintUsage();
        std::fprintf(stderr, "made\n");
        shmtest::waitForParent();  // its pages live while it does
        return 0;
    });
    ASSERT_TRUE(late.waitForErr("made"));
    // The go is sent only once the large block exists, so the early client's next lock is the one
    // that has to map the new page.
    early.write("go\n");
    // The early client is finished first, because the late one must still be alive while its page
    // is read.
    ProcessResult r = early.finish();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ProcessResult l = late.finish();
    ASSERT_EQ(l.exitCode, 0) << l.err;
    EXPECT_NE(l.out.find("\"sharedHeapAllocPage1\""), std::string::npos) << l.out;
}

// Filled only inside a forked child, so the parent's copy stays empty and each case starts from an
// empty string.
std::string g_errors;
void keepError(const char* text) {
    // Appending instead of replacing means a second report would show between the brackets and
    // break the match on exactly one.
    g_errors += text;
}

TEST(SharedHeap, DisablingReportsAnErrorUnlessReloadingOrWhereSharedMemoryCannotWork) {
    SharedScope scope;
    struct Case {
        // Given to sharedHeapDisable. The word "reloading" inside it, in any mix of cases, keeps
        // the message from being raised as an error.
        const char* reason;
        // Whether shared memory is expected to work in this process; where it is not, losing the
        // heap is no error.
        bool allowed;
        // True if the message must reach the error callback, false if it must be printed on the
        // standard output instead.
        bool reported;
    };
    const Case cases[] = {
        {"something broke", true, true},
        {"textures ReLoading", true, false},
        {"something broke", false, false},
    };
    for (const Case& c : cases) {
        ProcessResult r = runChild([&] {
            sharedMemorySetAllowed(c.allowed);
            errorSetCallback(keepError);
            sharedHeapDisable(c.reason);
            std::printf("errors=[%s]\n", g_errors.c_str());
            SharedHeapBlock* block = nullptr;
            CHILD_CHECK(!sharedHeapIsEnabled());
            CHILD_CHECK(sharedHeapAcquireEx(&block, "Any", HERE) == kSharedHeapUnavailable);
            return 0;
        });
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // For the first case this gives "Shared heap disabled: something broke" and a newline.
        std::string line = std::string("Shared heap disabled: ") + c.reason + "\n";
        if (c.reported) {
            EXPECT_NE(r.out.find("errors=[" + line + "]"), std::string::npos) << r.out;
        } else {
            // The whole output is compared: the message is printed once, and the brackets after it
            // are empty because the callback was not called.
            EXPECT_EQ(r.out, line + "errors=[]\n");
        }
    }
}

TEST(SharedHeap, WithoutSharedMemoryEveryAcquireIsUnavailable) {
    SharedScope scope;
    ProcessResult r = runChild([] {
        // This must come before the first heap call, since that call is the one that tries to
        // bring the heap up.
        sharedMemorySetMode(kSharedMemoryOff);
        SharedHeapBlock* block = nullptr;
        CHILD_CHECK(sharedHeapAcquireEx(&block, "Any", HERE) == kSharedHeapUnavailable);
        CHILD_CHECK(block == nullptr);
        CHILD_CHECK(sharedHeapMalloc(10) == nullptr);
        // With no heap a reservation gives 0, the same value as a request too small to reserve
        // anything; sharedHeapIsEnabled tells the two apart.
        CHILD_CHECK(sharedHeapReserve(64 << 20) == 0);
        sharedHeapDump();
        return 0;
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Where shared memory is expected to work, losing the heap is an error.
    EXPECT_NE(
        r.err.find("Shared heap disabled: Failed to acquire sharedHeapMemoryManager handle\n"),
        std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("No shared heap MSPACE, means no info!\n"), std::string::npos);
}

TEST(SharedHeap, AFailedAllocationTakesTheNameAway) {
    SharedScope scope;
    ProcessResult r = runChild([] {
        SharedHeapBlock* block = nullptr;
        CHILD_CHECK(sharedHeapAcquireEx(&block, "Huge", HERE) == kSharedHeapFirstCaller);
        // The cast comes before the shift because 5 << 30 does not fit in a 32-bit int; the
        // request is 5368709120 bytes.
        CHILD_CHECK(
            !sharedHeapAllocMemory(block, std::size_t(5) << 30));  // no page can be that large
        // A failed allocation leaves the lock with the caller, who has to release it just as after
        // a success.
        sharedHeapUnlock();
        // Being first caller again shows that the name was removed. Had it stayed, this acquire
        // would attach to a block that has no data.
        CHILD_CHECK(sharedHeapAcquireEx(&block, "Huge", HERE) == kSharedHeapFirstCaller);
        CHILD_CHECK(sharedHeapAllocMemory(block, 100));
        sharedHeapUnlock();
        // One request that cannot be met fails alone and does not turn the heap off for the
        // process.
        CHILD_CHECK(sharedHeapIsEnabled());
        return 0;
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(SharedHeap, APageItsMakerNeverCountedIsCountedAndPassed) {
    SharedScope scope;
    // Another client published page 1 but died (here: stopped) before counting it.
    Child orphan([] {
        // The lower-level calls take the name the heap would give its next page, without the
        // heap's own count of pages learning of it.
        SharedMemoryHandle* h = nullptr;
        CHILD_CHECK(sharedMemoryAcquire(&h, "sharedHeapAllocPage1") == SMAR_FirstCaller);
        sharedMemoryAlloc(h, 4096);
        sharedMemoryUnlock(h);
        std::fprintf(stderr, "published\n");
        // The page has to exist while the other child allocates, so this process waits until that
        // child is done.
        shmtest::waitForParent();
        return 0;
    });
    ASSERT_TRUE(orphan.waitForErr("published"));
    ProcessResult r = runChild([] {
        if (int failed = makeBlock("Small", 100, "in page 0")) return failed;
        // 20 MiB does not fit in page 0, so the heap must add a page. The name for page 1 is
        // already taken, and it has to go on to page 2 instead of failing.
        if (int failed = makeBlock("Large", 20 << 20, "in page 2")) return failed;
        sharedMemoryPrintUsage();
        return 0;
    });
    orphan.finish();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\"sharedHeapAllocPage2\""), std::string::npos) << r.out;
}

TEST(SharedHeap, SharedHashTablesLiveInTheHeapWhileItIsUp) {
    SharedScope scope;
    ProcessResult r = runChild([] {
        // The heap must be up before the shared table is made, or the table would come from
        // ordinary memory, as the one made after the disabling does.
        if (int failed = makeBlock("Start", 10, "up")) return failed;
        // The lock is held across the creation, the inserts and the lookups, because a growing
        // table takes and frees memory of the heap.
        sharedHeapLock("tables", HERE);
        StashTable shared = stashTableCreateWithStringKeys(8, kStashCreateSharedMemory, HERE);
        StashTable local = stashTableCreateWithStringKeys(8, 0, HERE);
        CHILD_CHECK(sharedMemoryIsAddress(shared) && !sharedMemoryIsAddress(local));
        static char names[200][8];
        // 200 entries go into a table created for 8, so it must grow several times. The longest
        // key, "k199", takes 5 of its 8 bytes.
        for (int i = 0; i < 200; ++i) {  // rebuilds move the slots within the heap
            std::snprintf(names[i], sizeof names[i], "k%d", i);
            // Each key is also stored as its own value, so the lookup below can compare pointers
            // and would notice an entry mixed up by a rebuild.
            CHILD_CHECK(stashAddPointer(shared, names[i], names[i], false));
        }
        for (int i = 0; i < 200; ++i)
            CHILD_CHECK(stashFindPointerReturn(shared, names[i]) == names[i]);
        sharedHeapUnlock();
        sharedHeapDisable("test over");
        // Once the heap is off, new shared tables use ordinary memory, and both kinds go back
        // where they came from.
        StashTable later = stashTableCreateWithStringKeys(8, kStashCreateSharedMemory, HERE);
        CHILD_CHECK(!sharedMemoryIsAddress(later));
        stashTableDestroy(later);
        // This table was made while the heap was up and is destroyed after it was disabled:
        // disabling stops new use but must leave old memory possible to give back.
        stashTableDestroy(shared);
        stashTableDestroy(local);
        return 0;
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(SharedHeap, AReservationGrowsTheHeapOnceForEveryClient) {
    SharedScope scope;
    ProcessResult r = runChild([] {
        // A request of just the minimum reserves nothing and gives 0, yet the heap stays enabled,
        // so 0 alone is not a sign of failure.
        CHILD_CHECK(sharedHeapReserve(kSharedHeapReserveMin) == 0);
        CHILD_CHECK(sharedHeapIsEnabled());
        CHILD_CHECK(sharedHeapReserve(40 << 20) == std::size_t(40 << 20));
        // The second request is larger, but the answer is the 40 MiB of the first: a reservation
        // is made once and is not enlarged.
        CHILD_CHECK(sharedHeapReserve(80 << 20) == std::size_t(40 << 20));  // made already
        // The grown heap holds a block of that size without a new page.
        SharedHeapBlock* block = nullptr;
        CHILD_CHECK(sharedHeapAcquireEx(&block, "Fits", HERE) == kSharedHeapFirstCaller);
        // 30 MiB fits in the 40 MiB reserved, which is page 1 in the listing. A page 2 there would
        // mean the block had not used the reservation.
        CHILD_CHECK(sharedHeapAllocMemory(block, 30 << 20));
        sharedHeapUnlock();
        sharedMemoryPrintUsage();
        return 0;
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\"sharedHeapAllocPage1\""), std::string::npos);
    EXPECT_EQ(r.out.find("\"sharedHeapAllocPage2\""), std::string::npos) << r.out;
}

TEST(SharedHeap, TheLockIsTheProcesssAndTheThreadsAlike) {
    SharedScope scope;
    ProcessResult r = runChild([] {
        if (int failed = makeBlock("Start", 10, "up")) return failed;
        CHILD_CHECK(sharedHeapTryLock("try", HERE));
        // Holds are counted, so this second take needs an unlock of its own.
        CHILD_CHECK(sharedHeapTryLock("again", HERE));  // the holder takes it again
        bool otherThreadGotIt = true;
        // The lock belongs to a thread and not to the whole process, so a second thread is refused
        // although its process is the holder. The join comes before the flag is read, so the two
        // threads never touch it at once.
        std::thread([&] { otherThreadGotIt = sharedHeapTryLock("other", HERE); }).join();
        CHILD_CHECK(!otherThreadGotIt);
        sharedHeapUnlock();
        CHILD_CHECK(sharedHeapIsLocked());  // one hold is left
        sharedHeapUnlockIfLocked();
        CHILD_CHECK(!sharedHeapIsLocked());
        // With nothing held this does nothing, which lets cleanup code call it without knowing the
        // state of the lock.
        sharedHeapUnlockIfLocked();
        std::thread([&] {
            otherThreadGotIt = sharedHeapTryLock("other", HERE);
            // The thread that took the lock is the one that releases it, before it ends.
            sharedHeapUnlock();
        }).join();
        CHILD_CHECK(otherThreadGotIt);
        return 0;
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(SharedHeap, TheLockWaitsForAnotherClient) {
    SharedScope scope;
    Child holder([] {
        if (int failed = makeBlock("Start", 10, "up")) return failed;
        sharedHeapLock("holding", HERE);
        std::fprintf(stderr, "holding\n");
        // The first wait ends with the parent's go and leads to the unlock. The second ends with
        // its bye, after the waiter is done, so the block is still there when the waiter attaches.
        shmtest::waitForParent();
        sharedHeapUnlock();
        shmtest::waitForParent();  // its pages live while it does
        return 0;
    });
    ASSERT_TRUE(holder.waitForErr("holding"));
    Child waiter([] {
        SharedHeapBlock* block = nullptr;
        // The acquire takes the heap's lock itself, so it blocks here until the holder lets go.
        // The 0 expected by the parent is the attached result.
        int result = sharedHeapAcquireEx(&block, "Start", HERE);
        std::printf("result=%d\n", result);
        return 0;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(waiter.running());  // still waiting for the lock
    holder.write("go\n");
    ProcessResult w = waiter.finish();
    // Sent only after the waiter has finished; an earlier bye would let the holder end and take
    // its pages with it.
    holder.write("bye\n");
    EXPECT_EQ(w.out, "result=0\n") << w.err;
    EXPECT_EQ(holder.finish().exitCode, 0);
}

// A chunk of the heap that is free and in a bin, with a chunk in use after it; under the lock.
void* binnedFreeChunk() {
    void* freed = sharedHeapMalloc(100);
    // This chunk is never freed. It keeps the freed one from merging with the free space behind
    // it, in which case it would not be put in a bin.
    sharedHeapMalloc(100);
    sharedHeapFree(freed);
    // The pointer is returned after the free on purpose: the allocator keeps a free chunk's link
    // where the user's data began, and that is the word the caller overwrites.
    return freed;
}

// Writes over the first link of a free chunk, as a stray write of a client would.
void damageAFreeChunk(SharedHeapBlock*) {
    *static_cast<uintptr_t*>(binnedFreeChunk()) = 0x1000;
}

// The next client to use "Powers" after another left the heap damaged: refused, with the reason
// said, and nothing of the heap is used any more.
int useDamagedHeap() {
    SharedHeapBlock* block = nullptr;
    // The name exists, but the checks run before a block is handed out, so the result is
    // unavailable and not attached.
    CHILD_CHECK(sharedHeapAcquireEx(&block, "Powers", HERE) == kSharedHeapUnavailable);
    // The refusal also gives the lock back; a client that kept it would block the others.
    CHILD_CHECK(!sharedHeapIsEnabled() && !sharedHeapIsLocked());
    // A different name is refused as well, since the whole heap is off for this process and not
    // just the damaged block.
    CHILD_CHECK(sharedHeapAcquireEx(&block, "Other", HERE) == kSharedHeapUnavailable);
    // Lock and unlock may still be called in pairs on a disabled heap, so callers need no check
    // around them.
    sharedHeapLock("after", HERE);
    CHILD_CHECK(sharedHeapMalloc(10) == nullptr);
    sharedHeapUnlock();
    sharedHeapDump();
    return 0;
}

TEST(SharedHeap, AHeapAnotherClientDamagedIsRefusedAndLeftAlone) {
    SharedScope scope;
    struct Case {
        const char* damage;
        // Run by the keeper under the lock, on a block it has attached to. The size case, for
        // example, claims 5000 bytes for a chunk made for 1000.
        void (*apply)(SharedHeapBlock* block);
        // The text expected after "Shared heap disabled: ", which tells which of the checks found
        // the damage.
        const char* reason;
    };
    const Case cases[] = {
        {"data outside the pages",
         [](SharedHeapBlock* b) { b->data = reinterpret_cast<void*>(0x1000); },
         "the shared block \"Powers\" is damaged"},
        {"data inside another chunk",
         [](SharedHeapBlock* b) { b->data = static_cast<char*>(b->data) + 16; },
         "the shared block \"Powers\" is damaged"},
        {"data larger than its chunk", [](SharedHeapBlock* b) { b->size = 5000; },
         "the shared block \"Powers\" is damaged"},
        {"a name without its end",
         [](SharedHeapBlock* b) { std::memset(b->name, 'x', sizeof b->name); },
         "the shared heap's block table is damaged"},
        {"a free chunk's link", damageAFreeChunk, "the shared heap's allocator is damaged"},
    };
    // The keeper is the last client of each round, so the heap goes with it and the next round's
    // makeBlock is a first caller again.
    for (const Case& c : cases) {
        Child keeper([&] {
            if (int failed = makeBlock("Powers", 1000, "from the first client")) return failed;
            SharedHeapBlock* block = nullptr;
            CHILD_CHECK(sharedHeapAcquireEx(&block, "Powers", HERE) == kSharedHeapAttached);
            sharedHeapLock("damage", HERE);
            c.apply(block);
            // The lock is released in the normal way, so the damage must be found by the checks of
            // a newly attaching client and not by the handling of a crashed holder.
            sharedHeapUnlock();
            std::fprintf(stderr, "damaged\n");
            shmtest::waitForParent();  // its pages live while it does
            return 0;
        });
        ASSERT_TRUE(keeper.waitForErr("damaged")) << c.damage;
        ProcessResult r = runChild(useDamagedHeap);
        EXPECT_EQ(r.exitCode, 0) << c.damage << r.err;
        EXPECT_NE(r.err.find(std::string("Shared heap disabled: ") + c.reason), std::string::npos)
            << c.damage << r.err;
        EXPECT_NE(r.out.find("No shared heap MSPACE"), std::string::npos) << c.damage;
        EXPECT_EQ(keeper.finish().exitCode, 0) << c.damage;
    }
}

TEST(SharedHeap, AfterAClientDiedHoldingTheLockTheHeapIsCheckedAgain) {
    SharedScope scope;
    // The undamaged round shows that a holder's death alone does not cost the heap: the check
    // runs, passes, and the block is attached as before.
    for (bool damaged : {false, true}) {
        Child keeper([] {
            if (int failed = makeBlock("Powers", 1000, "kept")) return failed;
            std::fprintf(stderr, "made\n");
            shmtest::waitForParent();
            return 0;
        });
        ASSERT_TRUE(keeper.waitForErr("made"));
        // Attached and checked before the other client dies.
        Child user([] {
            SharedHeapBlock* block = nullptr;
            // This process has now checked the heap once. The second acquire below can notice the
            // damage only if the holder's death makes it check again.
            CHILD_CHECK(sharedHeapAcquireEx(&block, "Powers", HERE) == kSharedHeapAttached);
            std::fprintf(stderr, "attached\n");
            shmtest::waitForParent();
            std::printf("result=%d\n", sharedHeapAcquireEx(&block, "Powers", HERE));
            return 0;
        });
        ASSERT_TRUE(user.waitForErr("attached"));
        ProcessResult died = runChild([damaged] {
            SharedHeapBlock* block = nullptr;
            CHILD_CHECK(sharedHeapAcquireEx(&block, "Powers", HERE) == kSharedHeapAttached);
            sharedHeapLock("dying", HERE);
            if (damaged) damageAFreeChunk(block);
            // _Exit runs no destructors or exit handlers, so nothing releases the lock. The code 0
            // lets the parent tell this planned end from a failed check above.
            std::_Exit(0);  // with the lock held, halfway through a change
        });
        ASSERT_EQ(died.exitCode, 0) << died.err;
        user.write("go\n");
        ProcessResult u = user.finish();
        keeper.write("bye\n");
        EXPECT_EQ(keeper.finish().exitCode, 0);
        // Expected in both rounds, because the lock was left held whether or not the heap was
        // damaged.
        EXPECT_NE(u.err.find("A process crashed while holding the shared memory mutex "
                             "\"sharedHeapMemoryManagerMutex\", incorrect behavior may occur"),
                  std::string::npos)
            << u.err;
        // 2 is the unavailable result and 0 the attached one.
        EXPECT_EQ(u.out, damaged ? "result=2\n" : "result=0\n") << u.err;
        if (damaged) {
            EXPECT_NE(u.err.find("Shared heap disabled: the shared heap's allocator is damaged"),
                      std::string::npos)
                << u.err;
        }
    }
}

TEST(SharedHeap, ATableAnotherClientChangedIsCheckedAgain) {
    SharedScope scope;
    Child keeper([] {
        if (int failed = makeBlock("Powers", 1000, "kept")) return failed;
        std::fprintf(stderr, "made\n");
        shmtest::waitForParent();
        return 0;
    });
    ASSERT_TRUE(keeper.waitForErr("made"));
    Child user([] {
        SharedHeapBlock* block = nullptr;
        CHILD_CHECK(sharedHeapAcquireEx(&block, "Powers", HERE) == kSharedHeapAttached);
        std::fprintf(stderr, "attached\n");
        shmtest::waitForParent();
        // The name asked for is neither the damaged one nor in the table. A check of only the
        // requested block would miss the damage and make this a first caller.
        std::printf("result=%d\n", sharedHeapAcquireEx(&block, "Other", HERE));
        return 0;
    });
    ASSERT_TRUE(user.waitForErr("attached"));
    // Another client adds a block, and leaves a name without its end.
    ProcessResult changed = runChild([] {
        SharedHeapBlock* block = nullptr;
        CHILD_CHECK(sharedHeapAcquireEx(&block, "Powers", HERE) == kSharedHeapAttached);
        // Adding a block changes the table after the user's first check. No client dies with the
        // lock in this test, so the change has to be what leads to the second check.
        if (int failed = makeBlock("Fresh", 10, "new")) return failed;
        sharedHeapLock("damage", HERE);
        // The whole array is filled, so no terminating zero is left and reading the name as a
        // string would run past its end.
        std::memset(block->name, 'x', sizeof block->name);
        sharedHeapUnlock();
        return 0;
    });
    ASSERT_EQ(changed.exitCode, 0) << changed.err;
    user.write("go\n");
    ProcessResult u = user.finish();
    keeper.write("bye\n");
    EXPECT_EQ(keeper.finish().exitCode, 0);
    EXPECT_EQ(u.out, "result=2\n") << u.err;
    EXPECT_NE(u.err.find("Shared heap disabled: the shared heap's block table is damaged"),
              std::string::npos)
        << u.err;
}

TEST(SharedHeap, SelfTestAndDump) {
    SharedScope scope;
    vtrtest::TempDir dir;
    ProcessResult r = runChild([&] {
        // The dump writes its file into the current directory, so the child moves to the temporary
        // one first; the parent reads the file from there.
        vtrtest::ScopedCwd inDir(dir.path());
        testHeapAlloc();
        if (int failed = makeBlock("Listed", 100, "x")) return failed;
        sharedHeapDump();
        // Setting gives back the new value, and reading it again shows that it was kept.
        CHILD_CHECK(sharedHeapSetSetting(7) == 7 && sharedHeapGetSetting() == 7);
        return 0;
    });
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Test String! = Test String!\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Writing shared heap allocation walk to sheepdump.csv...\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("Allocated bytes  = "), std::string::npos);
    std::string csv = vtrtest::readFile(dir.file("sheepdump.csv"));
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // header is the first line.
    EXPECT_EQ(csv.rfind("Size,Address,Name\n", 0), 0u) << csv;
    EXPECT_NE(csv.find(",Listed\n"), std::string::npos) << csv;
    EXPECT_EQ(csv.find("testHeapAlloc"), std::string::npos);  // released twice, gone
    EXPECT_NE(r.err.find("max system bytes = "), std::string::npos);
    // The child's 7 does not show here: the setting belongs to one process and is not part of the
    // shared heap.
    EXPECT_EQ(sharedHeapGetSetting(), kSharedHeapSettingDefault);
}

}  // namespace
