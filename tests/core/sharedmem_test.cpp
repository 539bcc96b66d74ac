// Shared memory blocks between processes: the mode check and the disabled paths, publishing and
// attaching at one address, names whose users all exited, names taken outside the manager, the
// manager's own checks, protection, the address tests and the monitor's accounts.
#include "core/sharedmem.h"

#include "platform/shm.h"
#include "shmtestutil.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using shmtest::findUsage;
using shmtest::parseUsage;
using shmtest::printedAddress;
using shmtest::SharedScope;
using vtrtest::Child;
using vtrtest::ProcessResult;
using vtrtest::runChild;

// The base address SharedScope sets as the desired one, so the manager's block is expected here
// and the first published block at kBase + kSharedMemoryManagerSize. Tests that build raw pointers
// from it rely on both.
constexpr uintptr_t kBase = kSharedMemoryDefaultAddress;

// Makes and publishes a block of size bytes holding text after a version word.
int publish(const char* name, std::size_t size, const char* text) {
    // CHILD_CHECK returns 1 from this function only, not from the child. Callers must therefore
    // pass the result on, or the child would run on after a failed publish.
    SharedMemoryHandle* h = nullptr;
    CHILD_CHECK(sharedMemoryAcquire(&h, name) == SMAR_FirstCaller);
    CHILD_CHECK(sharedMemoryAlloc(h, size) == h->base);
    // The first piece carved sits at the block's base and the text follows at offset 4, without
    // padding. A client that attaches reads them at just those offsets.
    auto* version = static_cast<uint32_t*>(sharedMemoryAllocFromBlock(h, sizeof(uint32_t)));
    CHILD_CHECK(version);
    *version = 0x1234;
    if (text)
        std::strcpy(static_cast<char*>(sharedMemoryAllocFromBlock(h, std::strlen(text) + 1)), text);
    // The block is filled before the unlock, as afterwards its maker can only read it.
    sharedMemoryUnlock(h);
    CHILD_CHECK(h->lockState == kSharedLockNone);
    // Hexadecimal without a 0x prefix, the form printedAddress reads. The handle lives in the
    // child's memory, so printing is how the address reaches the parent.
    std::printf("base=%zx\n", std::size_t(uintptr_t(h->base)));
    return 0;
}

// Each case ends in the same state: acquiring fails, the mode is off and the usage report says
// that there is nothing to show. Only the message before that differs.
TEST(SharedMemory, EveryAcquireFailsWhileSharedMemoryIsOff) {
    SharedScope scope;
    // setup is a plain function pointer, so the lambdas can't capture. It runs inside the child,
    // before the first acquire.
    struct Case {
        const char* what;
        void (*setup)();
        const char* message;  // printed by the mode check, or "" for none
    };
    // On x86-64 Linux with 47-bit user addresses, 1 << 47 is the first address past what a process
    // can map by default.
    const Case cases[] = {
        {"not allowed on this platform", [] { sharedMemorySetAllowed(false); }, ""},
        {"-nosharedmemory", [] { sharedMemorySetMode(kSharedMemoryOff); }, ""},
        {"outside the address space", [] { sharedMemorySetDesiredAddress(uintptr_t(1) << 47); },
         "Program address space does not include our desired address!  Running in non-SharedMemory "
         "mode.\n"},
        {"address taken",
         [] {
             // Occupies the whole range the manager wants, in this process, before the mode check
             // looks at it.
             ShmObject* o = shmCreate("squatter", kSharedMemoryManagerSize);
             shmMap(o, kBase);
         },
         "Our desired address is not free in this process space!  Running in non-SharedMemory "
         "mode\n"},
    };
    for (const Case& c : cases) {
        // A child for each case, because the mode stays off once a check has failed and would
        // spoil the cases after it.
        ProcessResult r = runChild([&] {
            c.setup();
            SharedMemoryHandle* h = nullptr;
            CHILD_CHECK(sharedMemoryAcquire(&h, "Anything") == SMAR_Error);
            CHILD_CHECK(sharedMemoryGetMode() == kSharedMemoryOff);
            // The second try fails as well but must not repeat the message; the exact comparison
            // of the output below would show a second copy.
            CHILD_CHECK(sharedMemoryAcquire(&h, "Anything") == SMAR_Error);
            // Divides what the acquire calls print from what the usage report prints.
            std::printf("--\n");
            sharedMemoryPrintUsage();
            return 0;
        });
        EXPECT_EQ(r.exitCode, 0) << c.what << r.err;
        EXPECT_EQ(r.out,
                  std::string(c.message) +
                      "--\nShared memory not accessible by this process or an error has occured\n")
            << c.what;
    }
}

// The first child publishes and then blocks, so its block is in use for the whole life of the
// second one.
TEST(SharedMemory, ASecondProcessAttachesAtTheSameAddress) {
    SharedScope scope;
    Child first([] {
        if (int failed = publish("Blk", 5000, "first process")) return failed;
        // Readiness goes to stderr, which the parent watches, while stdout keeps the data to be
        // parsed.
        std::fprintf(stderr, "published\n");
        shmtest::waitForParent();
        return 0;
    });
    ASSERT_TRUE(first.waitForErr("published"));
    ProcessResult second = runChild([] {
        SharedMemoryHandle* h = nullptr;
        CHILD_CHECK(sharedMemoryAcquire(&h, "Blk") == SMAR_DataAcquired);
        // The size is the 5000 bytes asked for, not the whole pages that the mapping takes.
        CHILD_CHECK(sharedMemoryGetSize(h) == 5000);
        CHILD_CHECK(*static_cast<const uint32_t*>(h->base) == 0x1234);
        CHILD_CHECK(std::strcmp(static_cast<const char*>(h->base) + 4, "first process") == 0);
        std::printf("base=%zx\n", std::size_t(uintptr_t(h->base)));
        sharedMemoryPrintUsage();
        return 0;
    });
    // Lets the first child go on and collects its output. This comes after the second child has
    // ended, so both were attached when the usage was printed.
    ProcessResult one = first.finish();
    ASSERT_EQ(one.exitCode, 0) << one.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    uintptr_t base = printedAddress(one.out, "base");
    EXPECT_NE(base, 0u);
    EXPECT_EQ(printedAddress(second.out, "base"), base);
    std::vector<shmtest::UsageLine> usage = parseUsage(second.out);
    const shmtest::UsageLine* blk = findUsage(usage, "Blk");
    ASSERT_NE(blk, nullptr) << second.out;
    EXPECT_EQ(blk->address, base);
    EXPECT_EQ(blk->size, 5000);
    // One for the maker and one for the client that attached.
    EXPECT_EQ(blk->refs, 2);
    const shmtest::UsageLine* manager = findUsage(usage, kSharedMemoryManagerName);
    ASSERT_NE(manager, nullptr);
    // The manager is listed in its own records like any other block.
    EXPECT_EQ(manager->address, kBase);
    EXPECT_EQ(manager->size, kSharedMemoryManagerSize);
    EXPECT_EQ(blk->address,
              kBase + kSharedMemoryManagerSize);  // the first block follows the manager
}

// Three children use the name "Stale" in turn: one makes it with 100 bytes, one asks for 4096 and
// one for 1 MiB. The manager's record of the name has to survive between them, which is what the
// keeper is for.
TEST(SharedMemory, ANameWhoseUsersExitedIsBuiltAgainAtItsOldAddressUnlessItGrew) {
    SharedScope scope;
    Child keeper([] {  // keeps the manager alive
        if (int failed = publish("Keep", 64, nullptr)) return failed;
        std::fprintf(stderr, "kept\n");
        shmtest::waitForParent();
        return 0;
    });
    ASSERT_TRUE(keeper.waitForErr("kept"));
    // The children end without their exit clean-up, as after a crash.
    ProcessResult made = runChild([] { return publish("Stale", 100, "old"); });
    ASSERT_EQ(made.exitCode, 0) << made.err;
    uintptr_t oldBase = printedAddress(made.out, "base");
    // The object outlives its maker, so the next client meets a name that exists but has no living
    // user.
    ASSERT_TRUE(scope.objectExists("MemMapFile_Stale"));

    ProcessResult again = runChild([] {
        // publish insists on SMAR_FirstCaller, so this also checks that the leftover is not handed
        // out as finished data.
        if (int failed = publish("Stale", 4096, "again")) return failed;
        sharedMemoryPrintUsage();
        return 0;
    });
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(printedAddress(again.out, "base"), oldBase);  // fits the old block's pages
    std::vector<shmtest::UsageLine> againUsage = parseUsage(again.out);
    const shmtest::UsageLine* stale = findUsage(againUsage, "Stale");
    ASSERT_NE(stale, nullptr);
    // Counting starts again from the new maker; the user that vanished is not carried along.
    EXPECT_EQ(stale->refs, 1);
    EXPECT_EQ(stale->size, 4096);

    ProcessResult grown = runChild([] {
        // 1 MiB can't fit into the page or so that the old block had, so a new place is needed.
        if (int failed = publish("Stale", 1 << 20, "grown")) return failed;
        sharedMemoryPrintUsage();
        // The old record is out of the list and renamed.
        const char* manager = reinterpret_cast<const char*>(kBase);
        // Six bytes take in the terminator, so a name that merely starts with "freed" does not
        // match. The raw block is searched because the record is no longer in the list that the
        // usage report walks.
        std::printf("freed=%d\n", memmem(manager, kSharedMemoryManagerSize, "freed", 6) != nullptr);
        return 0;
    });
    ASSERT_EQ(grown.exitCode, 0) << grown.err;
    uintptr_t newBase = printedAddress(grown.out, "base");
    EXPECT_GT(newBase, oldBase);
    std::vector<shmtest::UsageLine> usage = parseUsage(grown.out);
    // Counted by hand, since findUsage stops at the first match and would hide a duplicate.
    int staleNodes = 0;
    for (const auto& line : usage)
        staleNodes += line.name == "Stale";
    EXPECT_EQ(staleNodes, 1);
    EXPECT_EQ(findUsage(usage, "Stale")->address, newBase);
    EXPECT_NE(grown.out.find("freed=1"), std::string::npos);
    EXPECT_EQ(keeper.finish().exitCode, 0);
}

// The name is free in the manager's list but taken in the system, so the first try to create the
// object fails and the manager moves on to "Taken_1".
TEST(SharedMemory, ANameTakenOutsideTheManagerIsRetriedWithASuffix) {
    SharedScope scope;
    ProcessResult r = runChild([] {
        // The prefix MemMapFile_ is what the manager puts before a block's name, so this is the
        // very object it would create for "Taken".
        ShmObject* foreign = shmCreate("MemMapFile_Taken", 8192);  // no manager record
        CHILD_CHECK(foreign);
        SharedMemoryHandle* h = nullptr;
        CHILD_CHECK(sharedMemoryAcquire(&h, "Taken") == SMAR_FirstCaller);
        // The handle carries the name that was really used, not the one asked for.
        CHILD_CHECK(std::strcmp(h->name, "Taken_1") == 0);
        // The foreign view is gone again, so the block takes the place it would have had.
        CHILD_CHECK(sharedMemoryAlloc(h, 100) ==
                    reinterpret_cast<void*>(kBase + kSharedMemoryManagerSize));
        sharedMemoryUnlock(h);
        sharedMemoryPrintUsage();
        return 0;
    });
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The vector is a temporary, so the pointer is only compared with null here. Tests that read
    // the line keep the vector in a variable.
    EXPECT_NE(findUsage(parseUsage(r.out), "Taken_1"), nullptr) << r.out;
    EXPECT_EQ(findUsage(parseUsage(r.out), "Taken"), nullptr);
}

// One child overwrites a single header field of a live manager and then acquires as a new client.
// It must refuse the manager and turn shared memory off rather than follow the bad value.
TEST(SharedMemory, ADamagedManagerIsRefused) {
    SharedScope scope;
    struct Case {
        std::size_t offset;  // into the manager block
        uint64_t value;
    };
    // The header holds two 4-byte words at 0 and 4, then 8-byte addresses at 8, 16 and 24. A
    // 64-bit build writes 0x0108 in the second word, so 0x0104 is what 4-byte pointers would give.
    // kBase + 33 lies past the 32-byte header but off the 8-byte alignment.
    const Case cases[] = {
        {0, 0},                                      // magic
        {4, 0x0104},                                 // another layout
        {8, kBase + kSharedMemoryManagerSize + 64},  // the first node outside the block
        {8, kBase + 33},                             // a node off its alignment
        {16, kBase + kSharedMemoryManagerSize + 8},  // the used part past the end
        {24, kBase + 8},                             // blocks would go over the manager
    };
    for (const Case& c : cases) {
        Child keeper([] {
            if (int failed = publish("Keep", 64, nullptr)) return failed;
            std::fprintf(stderr, "kept\n");
            shmtest::waitForParent();
            return 0;
        });
        ASSERT_TRUE(keeper.waitForErr("kept"));
        ProcessResult r = runChild([&] {
            // Goes to the object directly, so that the acquire below is still this process's first
            // look at the manager.
            ShmObject* manager = shmOpen("MemMapFile_SharedMemoryManager", true);
            CHILD_CHECK(manager);
            auto* bytes = static_cast<uint8_t*>(shmMap(manager, 0));
            CHILD_CHECK(bytes);
            // The first two fields take 4 bytes: writing 8 at offset 0 would wipe the layout word
            // too, and the case would no longer test the magic alone. Copying the first 4 bytes of
            // value gives its low half on a little-endian machine.
            if (c.offset == 4)
                std::memcpy(bytes + 4, &c.value, 4);
            else
                std::memcpy(bytes + c.offset, &c.value, c.offset == 0 ? 4 : 8);
            shmUnmap(bytes);
            shmClose(manager);
            SharedMemoryHandle* h = nullptr;
            // "Keep" is published and its maker is alive, so with a sound manager this would
            // attach.
            CHILD_CHECK(sharedMemoryAcquire(&h, "Keep") == SMAR_Error);
            CHILD_CHECK(sharedMemoryGetMode() == kSharedMemoryOff);
            return 0;
        });
        EXPECT_EQ(r.exitCode, 0) << c.offset << r.err;
        EXPECT_NE(r.out.find("The shared memory manager is damaged or from another build!"),
                  std::string::npos)
            << c.offset << r.out;
        // The keeper has to be gone before the next round, whose own keeper must be first caller
        // for "Keep" again.
        keeper.finish();
    }
}

// A manager image mapped at kImageBase, written as the manager writes it.
class ManagerImage {
public:
    // A pretended address: the bytes live in an ordinary vector and nothing is mapped here. Links
    // in the image are addresses from this base, so offset = address - kImageBase.
    static constexpr uintptr_t kImageBase = 0x10000;
    // Writes the 32-byte header of an empty list. With 4096 bytes the first node is 0, the used
    // part ends at 0x10020 and blocks may start at 0x11000.
    explicit ManagerImage(std::size_t size = 4096) : bytes_(size) {
        put32(0, 0x4D4D5356);
        // The low byte is the pointer size, so builds with different pointer widths refuse each
        // other's managers.
        put32(4, 0x0100 | uint32_t(sizeof(void*)));
        put64(8, 0);
        put64(16, kImageBase + 32);
        put64(24, kImageBase + size);
    }
    // Adds a node at the next free place; its address.
    uintptr_t add(const char* name, uintptr_t address, uint32_t size) {
        uintptr_t at = get64(16);
        std::size_t offset = at - kImageBase;
        // At least 6 bytes, which is room for "freed" and its terminator, the name that a dropped
        // record is given.
        std::size_t nameBytes = std::max<std::size_t>(std::strlen(name) + 1, 6);
        // Rounds the record up to 8 bytes so that the next node stays aligned. "SM_POWERS" needs
        // 24 + 10 = 34 bytes and takes 40.
        std::size_t bytes = (24 + nameBytes + 7) & ~std::size_t(7);
        // New nodes go to the front: the old head becomes this node's link, so it must be read
        // before offset 8 is overwritten below. The first node added links to 0, the end of the
        // list.
        put64(offset, get64(8));
        put64(offset + 8, address);
        put32(offset + 16, size);
        put32(offset + 20, 1);
        // The terminator is not copied; the vector's zeroed bytes supply it.
        std::memcpy(bytes_.data() + offset + 24, name, std::strlen(name));
        put64(8, at);
        put64(16, at + bytes);
        return at;
    }
    // Copied bytewise, so any offset works whatever its alignment. The caller keeps offset plus
    // width inside the image.
    void put32(std::size_t offset, uint32_t v) { std::memcpy(bytes_.data() + offset, &v, 4); }
    void put64(std::size_t offset, uint64_t v) { std::memcpy(bytes_.data() + offset, &v, 8); }
    uint64_t get64(std::size_t offset) const {
        uint64_t v;
        std::memcpy(&v, bytes_.data() + offset, 8);
        return v;
    }
    // Hands over the bytes where they are, together with the address their links were written for.
    bool check() const { return smmCheckManager(bytes_.data(), bytes_.size(), kImageBase); }
    std::vector<uint8_t>& bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// The reader must refuse each image by looking at it, without following a link out of the block.
TEST(SharedMemory, TheManagerReaderTrustsNothingOutsideTheBlock) {
    ManagerImage valid;
    uintptr_t own = valid.add(kSharedMemoryManagerName, ManagerImage::kImageBase, 4096);
    uintptr_t second = valid.add("SM_POWERS", 0x20000, 1000);
    // The undamaged image passes, so a refusal below comes from the one thing its case changed.
    ASSERT_TRUE(valid.check());
    EXPECT_TRUE(ManagerImage().check());  // no nodes at all

    struct Case {
        const char* what;
        // own and second are addresses in the image, 0x10020 and 0x10050; a case subtracts
        // kImageBase to get an offset.
        void (*damage)(ManagerImage& image, uintptr_t own, uintptr_t second);
    };
    // The used part ends at 0x10078. The "off alignment" case sets 0x10071, inside the block but
    // no multiple of 8, and "node past the used part" points to 0x10090, aligned and inside the
    // block but never written. In "cycle" the last node links to itself, so a walk without a bound
    // would not end.
    const Case cases[] = {
        {"magic", [](ManagerImage& m, uintptr_t, uintptr_t) { m.put32(0, 0x12345678); }},
        {"layout", [](ManagerImage& m, uintptr_t, uintptr_t) { m.put32(4, 0x0104); }},
        {"used part before the nodes",
         [](ManagerImage& m, uintptr_t, uintptr_t) { m.put64(16, ManagerImage::kImageBase + 8); }},
        {"used part past the end", [](ManagerImage& m, uintptr_t,
                                      uintptr_t) { m.put64(16, ManagerImage::kImageBase + 8192); }},
        {"used part off alignment",
         [](ManagerImage& m, uintptr_t, uintptr_t s) { m.put64(16, s + 33); }},
        {"blocks over the manager", [](ManagerImage& m, uintptr_t,
                                       uintptr_t) { m.put64(24, ManagerImage::kImageBase + 100); }},
        {"first node outside", [](ManagerImage& m, uintptr_t, uintptr_t) { m.put64(8, 0x400000); }},
        {"first node below", [](ManagerImage& m, uintptr_t, uintptr_t) { m.put64(8, 8); }},
        {"node in the header",
         [](ManagerImage& m, uintptr_t, uintptr_t) { m.put64(8, ManagerImage::kImageBase + 8); }},
        {"node past the used part",
         [](ManagerImage& m, uintptr_t, uintptr_t s) { m.put64(8, s + 64); }},
        {"cycle", [](ManagerImage& m, uintptr_t own,
                     uintptr_t) { m.put64(own - ManagerImage::kImageBase, own); }},
        {"name runs off the end",
         [](ManagerImage& m, uintptr_t, uintptr_t s) {
             // The name starts at 0x10068, and 16 letters fill it up to the end of the used part
             // at 0x10078, leaving no terminator before it.
             std::size_t nameAt = s - ManagerImage::kImageBase + 24;
             std::memset(m.bytes().data() + nameAt, 'x', 16);
             m.put64(16, s + 24 + 16);
         }},
        {"block past the address space",
         [](ManagerImage& m, uintptr_t, uintptr_t s) {
             // Adding the block's 1000 bytes wraps round to 989, which a plain comparison of the
             // sum would accept.
             m.put64(s - ManagerImage::kImageBase + 8, UINT64_MAX - 10);
         }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so damage does not add up.
        ManagerImage image = valid;
        c.damage(image, own, second);
        EXPECT_FALSE(image.check()) << c.what;
    }
    EXPECT_FALSE(smmCheckManager(nullptr, 4096, ManagerImage::kImageBase));
    // 16 bytes are fewer than the header's 32, so the size has to be checked before the fields are
    // read.
    EXPECT_FALSE(smmCheckManager(valid.bytes().data(), 16, ManagerImage::kImageBase));
    // Here base + 4096 itself overflows.
    EXPECT_FALSE(smmCheckManager(valid.bytes().data(), 4096, UINTPTR_MAX - 100));
}

// "Guarded" is left as published, while "Other" is made writable, to show that the change touches
// that one block only. The child is expected to die on its last write.
TEST(SharedMemory, PublishedBlocksAreReadOnlyForTheirMakerUntilMadeWritable) {
    SharedScope scope;
    ProcessResult r = runChild([] {
        SharedMemoryHandle* h = nullptr;
        CHILD_CHECK(publish("Guarded", 100, "text") == 0);
        CHILD_CHECK(sharedMemoryAcquire(&h, "Other") == SMAR_FirstCaller);
        sharedMemoryAlloc(h, 100);
        sharedMemoryUnlock(h);
        // Locking again does not make the block writable by itself; sharedMemoryMakeWritable
        // follows while the lock is held.
        sharedMemoryLock(h);
        CHILD_CHECK(h->lockState == kSharedLockRelocked);
        sharedMemoryMakeWritable(h);
        static_cast<char*>(h->base)[0] = 'w';
        sharedMemoryUnlock(h);
        CHILD_CHECK(h->lockState == kSharedLockNone);
        static_cast<char*>(h->base)[1] = 'w';  // stays writable
        // The fault would take buffered output with it.
        std::fflush(stdout);
        // "Guarded" is read-only: this write faults.
        reinterpret_cast<volatile char*>(kBase + kSharedMemoryManagerSize)[4] = 'x';
        // Reached only if the write went through; the exit code 0 then fails the test.
        return 0;
    });
    // The sanitizer reports the fault and aborts; a plain build dies of the signal.
    bool faulted = r.exitCode == 128 + SIGSEGV ||
                   (r.exitCode == 128 + SIGABRT && r.err.find("SEGV") != std::string::npos);
    EXPECT_TRUE(faulted) << r.exitCode << r.err;
}

// A 100-byte block is carved as 60 + 40, with requests that don't fit in between.
TEST(SharedMemory, AllocFromBlockNeverRunsPastTheBlock) {
    SharedScope scope;
    ProcessResult r = runChild([] {
        SharedMemoryHandle* h = nullptr;
        CHILD_CHECK(sharedMemoryAcquire(&h, "Carved") == SMAR_FirstCaller);
        CHILD_CHECK(sharedMemoryAlloc(h, 100));
        char* a = static_cast<char*>(sharedMemoryAllocFromBlock(h, 60));
        CHILD_CHECK(a == h->base);
        // 60 + 41 is 101, one byte too many. A refusal must leave used alone, or the later request
        // for 40 would fail.
        CHILD_CHECK(sharedMemoryAllocFromBlock(h, 41) == nullptr);
        CHILD_CHECK(h->used == 60);
        // 60 + SIZE_MAX wraps to 59, so a check that just adds the two would let it pass.
        CHILD_CHECK(sharedMemoryAllocFromBlock(h, SIZE_MAX) == nullptr);
        // Fills the block to its last byte, so even a single byte is refused next.
        CHILD_CHECK(sharedMemoryAllocFromBlock(h, 40) == a + 60);
        CHILD_CHECK(sharedMemoryAllocFromBlock(h, 1) == nullptr);
        CHILD_CHECK(sharedMemoryAllocFromBlock(nullptr, 1) == nullptr);
        CHILD_CHECK(sharedMemoryGetSize(nullptr) == 0);
        sharedMemoryUnlock(h);
        return 0;
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(SharedMemory, AddressesInBlocksAndForgettingABlock) {
    SharedScope scope;
    ProcessResult r = runChild([] {
        SharedMemoryHandle* a = nullptr;
        SharedMemoryHandle* b = nullptr;
        CHILD_CHECK(sharedMemoryAcquire(&a, "A") == SMAR_FirstCaller);
        char* pa = static_cast<char*>(sharedMemoryAlloc(a, 10000));
        sharedMemoryUnlock(a);
        CHILD_CHECK(sharedMemoryAcquire(&b, "B") == SMAR_FirstCaller);
        char* pb = static_cast<char*>(sharedMemoryAlloc(b, 100));
        sharedMemoryUnlock(b);
        int local = 0;
        // pa + 10000 is one past the bytes asked for but must still count: the mapping takes whole
        // pages, 12288 bytes with 4096-byte ones.
        CHILD_CHECK(sharedMemoryIsAddress(pa) && sharedMemoryIsAddress(pa + 10000) &&
                    sharedMemoryIsAddress(pb));
        CHILD_CHECK(!sharedMemoryIsAddress(&local) && !sharedMemoryIsAddress(nullptr));
        // An address within the block is enough to name it; it need not be the base.
        sharedMemoryForgetAddress(pa + 5);
        CHILD_CHECK(!sharedMemoryIsAddress(pa + 5));
        CHILD_CHECK(sharedMemoryIsAddress(pb));
        // The next to ask builds it afresh, beside the block still mapped under the old name.
        SharedMemoryHandle* again = nullptr;
        CHILD_CHECK(sharedMemoryAcquire(&again, "A") == SMAR_FirstCaller);
        CHILD_CHECK(std::strcmp(again->name, "A_1") == 0);
        CHILD_CHECK(sharedMemoryAlloc(again, 10));
        sharedMemoryUnlock(again);
        sharedMemoryDestroy(again);
        return 0;
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

// Blocks are published until the manager has no room for another record. The count is then
// compared with the number of records that fit.
TEST(SharedMemory, AFullManagerTurnsSharedMemoryOff) {
    SharedScope scope;
    ProcessResult r = runChild([] {
        // Each block keeps a descriptor open while it is used.
        rlimit files{};
        // Raises the soft limit to the hard one, which needs no privilege. Some 3448 blocks are
        // made, more than a common soft limit of 1024 descriptors.
        getrlimit(RLIMIT_NOFILE, &files);
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        int published = 0;
        for (;; ++published) {
            // Long names, that differ early.
            std::string name = std::to_string(published) + "-" + std::string(120, '0');
            // Numbers of one to four digits give names of 122 to 125 characters. With the
            // terminator and the 24 bytes before the name that is 147 to 150, rounded to 152 in
            // each case.
            SharedMemoryHandle* h = nullptr;
            int result = sharedMemoryAcquire(&h, name.c_str());
            if (result == SMAR_Error) break;
            CHILD_CHECK(result == SMAR_FirstCaller);
            sharedMemoryAlloc(h, 1);
            sharedMemoryUnlock(h);
            // Destroying a block does not give its record's room back, as the final count shows.
            sharedMemoryDestroy(h);
            // Ends the loop should the manager never fill up.
            CHILD_CHECK(published < 10000);
        }
        std::printf("published=%d\n", published);
        CHILD_CHECK(sharedMemoryGetMode() == kSharedMemoryOff);
        return 0;
    });
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // 152-byte records in what is left of 512 KiB after the header and the manager's own.
    int published = std::atoi(r.out.c_str() + r.out.find("published=") + 10);
    // (524288 - 80) / 152 is 3448 in whole numbers, and the count may differ by 2.
    EXPECT_NEAR(published, (kSharedMemoryManagerSize - 32 - 48) / 152, 2);
}

TEST(SharedMemory, TheSelfTestBuildsThenShowsTheBlock) {
    SharedScope scope;
    ProcessResult r = vtrtest::runChild(
        [] {
            sharedMemoryTest();
            return 0;
        },
        "abc");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(
        r.out.find("Acquiring memory...\nWe got it first, fill it in...press any key to unlock.\n"),
        std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("and contains \"This is our test string!\"\nPress any key to destroy.\n"),
              std::string::npos)
        << r.out;
}

// recorded holds the names that have an account; events keeps the calls in order as "+name bytes"
// and "-name bytes".
struct MonitorLog {
    std::set<std::string> recorded;
    std::vector<std::string> events;
};
// Global because the hooks are plain functions without a context argument. The child changes its
// own copy, so the parent's stays empty.
MonitorLog g_monitor;
bool monitorActive() {
    return true;
}
// True tells the caller that the account has its allocation already, and the block is then not
// reported again.
bool monitorFlag(const char* name) {
    return g_monitor.recorded.count(name) != 0;
}
// Recording the name here makes monitorFlag answer true from now on, which is how a block is
// counted once.
void monitorAlloc(const char* name, std::size_t bytes) {
    g_monitor.recorded.insert(name);
    g_monitor.events.push_back(std::string("+") + name + " " + std::to_string(bytes));
}
// The name stays in recorded, so monitorFlag still answers true after the free.
void monitorFree(const char* name, std::size_t bytes) {
    g_monitor.events.push_back(std::string("-") + name + " " + std::to_string(bytes));
}
const SharedMemoryMonitorHooks kMonitor = {monitorActive, monitorFlag, monitorAlloc, monitorFree};

TEST(SharedMemory, EachBlockIsCountedOnceUnderItsNameAndPagesAreLeftToTheHeap) {
    SharedScope scope;
    ProcessResult r = runChild([] {
        // Set before the first acquire, so that the manager's own block is reported too and comes
        // first in the log.
        sharedMemorySetMonitorHooks(&kMonitor);
        SharedMemoryHandle* h = nullptr;
        CHILD_CHECK(sharedMemoryAcquire(&h, "Counted") == SMAR_FirstCaller);
        sharedMemoryAlloc(h, 5000);
        sharedMemoryUnlock(h);
        CHILD_CHECK(publish("sharedHeapAllocPage0", 100, nullptr) == 0);
        g_monitor.recorded.insert("Precounted");  // an account that has its allocation already
        CHILD_CHECK(publish("Precounted", 100, nullptr) == 0);
        // Read while "Counted" is still held; the second reading, after the destroy, leaves the
        // manager alone.
        int64_t shared = sharedMemorySharedBytes();
        sharedMemoryDestroy(h);
        for (const std::string& e : g_monitor.events)
            std::printf("%s\n", e.c_str());
        std::printf("shared=%lld after=%lld\n", (long long)shared,
                    (long long)sharedMemorySharedBytes());
        return 0;
    });
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string manager = std::to_string(kSharedMemoryManagerSize);
    // Rounds up to whole granules: with 4096 bytes, (5000 + 4095) / 4096 is 2, so 8192.
    const std::string rounded =
        std::to_string((5000 + shmGranularity() - 1) / shmGranularity() * shmGranularity());
    // The three events must follow each other directly, so one for the heap page or for
    // "Precounted" between them would fail this as well.
    EXPECT_NE(r.out.find("+SharedMemoryManager " + manager + "\n+Counted " + rounded +
                         "\n-Counted " + rounded + "\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("sharedHeapAllocPage0 "), std::string::npos);
    EXPECT_EQ(r.out.find("Precounted "), std::string::npos);
    // Four blocks exist at that point but just the manager and "Counted" are in the sum. The other
    // two are left out of the total, as they are out of the log.
    EXPECT_NE(
        r.out.find("shared=" + std::to_string(kSharedMemoryManagerSize + std::stoll(rounded)) +
                   " after=" + manager + "\n"),
        std::string::npos)
        << r.out;
}

}  // namespace
