// Message stores loaded with a shared-memory name: the first client copies its tables into the
// shared heap, the next uses that copy in place, and both read the same texts and parameters.
#include "core/language/msgstore.h"

#include "core/arrayold.h"
#include "core/language/msgformat.h"
#include "core/sharedheap.h"
#include "core/strtable.h"
#include "file/file.h"
#include "shmtestutil.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using shmtest::printedAddress;
using shmtest::SharedScope;
using vtrtest::Child;
using vtrtest::ProcessResult;
using vtrtest::runChild;

// No folder list, prefix or bin name goes in, so the texts can come only from these two files or
// from the shared copy. Both processes pass the same shared name, which is how the second finds
// what the first published. The paths are relative and depend on the fixture's working folder.
MessageStore* load(MessageStore** slot, int flags = 0) {
    const char* files[] = {"texts/English/main.ms", "texts/main.types", nullptr, nullptr};
    return loadMessageStore(slot, files, nullptr, 0, nullptr, nullptr, "SM_VERAVIRI_MSGS", flags);
}

// The store answers as it should: a plain text, a text with its declared parameter, a miss.
int checkTexts(MessageStore* store) {
    MessageEntry* hello = msFindEntry(store, "greet");  // keys ignore case
    CHILD_CHECK(hello && std::strcmp(msEntryText(store, hello), "Hello") == 0);
    MessageEntry* named = msFindEntry(store, "Named");
    CHILD_CHECK(named && named->params && named->params->count == 1);
    // The items are integers carried in pointer slots, not addresses. Each is an index into
    // paramNames, so it is cast back and must not be dereferenced.
    const int index = int(reinterpret_cast<intptr_t>(named->params->items[0]));
    CHILD_CHECK(std::strcmp(strTableGetString(store->paramNames, index), "Who") == 0);
    char text[64];
    msPrintf(store, text, sizeof text, "Named", "Veraviri");
    CHILD_CHECK(std::strcmp(text, "Hi Veraviri!") == 0);
    CHILD_CHECK(!msFindEntry(store, "Absent"));
    return 0;
}

// The folder must be declared before the working-folder switch: members are built in that order
// and destroyed in reverse, so the process leaves the folder before it is removed.
class SharedMessages : public ::testing::Test {
protected:
    SharedMessages() : cwd(dir.path()) {
        fileResetForTests();
        dir.write("texts/English/main.ms", "\"Greet\", \"Hello\"\r\n\"Named\", \"Hi {Who}!\"\r\n");
        dir.write("texts/main.types", "\"Named\" {Who, %s}\n");
    }
    ~SharedMessages() override { fileResetForTests(); }
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd;
};

// The first child stays alive with its store loaded while the second runs from start to end, so
// the two really overlap.
TEST_F(SharedMessages, TheSecondClientReadsTheFirstClientsCopy) {
    SharedScope scope;
    Child first([] {
        MessageStore* slot = nullptr;
        MessageStore* store = load(&slot);
        CHILD_CHECK(store && msIsShared(store));
        CHILD_CHECK(!sharedHeapIsLocked());
        if (checkTexts(store)) return 1;
        std::printf("messages=%zx\n", std::size_t(uintptr_t(store->messages)));
        // This line goes out only after the store has passed its checks. The parent waits for it
        // before starting the second child, which would otherwise race the first one for the
        // shared name.
        std::fprintf(stderr, "published\n");
        shmtest::waitForParent();
        destroyMessageStore(slot);
        return 0;
    });
    ASSERT_TRUE(first.waitForErr("published"));
    ProcessResult second = runChild([] {
        // The texts on disk are gone: the copy is all there is.
        std::remove("texts/English/main.ms");
        MessageStore* slot = nullptr;
        MessageStore* store = load(&slot);
        CHILD_CHECK(store && msIsShared(store));
        if (checkTexts(store)) return 1;
        std::printf("messages=%zx\n", std::size_t(uintptr_t(store->messages)));
        // A shared store is read-only.
        CHILD_CHECK(!msAddNewMessage(store, "Fresh", "text", nullptr));
        destroyMessageStore(slot);
        return 0;
    });
    // The first child is finished only after the second has ended; letting it go earlier would
    // destroy its store while the second still reads.
    ProcessResult one = first.finish();
    ASSERT_EQ(one.exitCode, 0) << one.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    // Equal addresses show that the second process uses the table where the first put it, not a
    // private parse.
    EXPECT_EQ(printedAddress(second.out, "messages"), printedAddress(one.out, "messages"));
}

// The first child has a working shared heap, so only the edit flag can keep its store private. The
// second starts after the inner scope has closed, so there the heap itself is what is lacking; the
// same texts must still load.
TEST_F(SharedMessages, EditModeAndAHeapThatIsOffKeepTheStorePrivate) {
    {
        SharedScope scope;
        ProcessResult edit = runChild([] {
            MessageStore* slot = nullptr;
            MessageStore* store = load(&slot, MSLOAD_EDIT);
            CHILD_CHECK(store && !msIsShared(store));
            CHILD_CHECK(!sharedHeapIsLocked());
            if (checkTexts(store)) return 1;
            destroyMessageStore(slot);
            return 0;
        });
        EXPECT_EQ(edit.exitCode, 0) << edit.err;
    }
    ProcessResult off = runChild([] {
        MessageStore* slot = nullptr;
        MessageStore* store = load(&slot);
        CHILD_CHECK(store && !msIsShared(store));
        if (checkTexts(store)) return 1;
        destroyMessageStore(slot);
        return 0;
    });
    EXPECT_EQ(off.exitCode, 0) << off.err;
}

}  // namespace
