// The character slot cache: the file's lines, the settling of a fresh list (stale names, new
// characters, renames, duplicates and slots past the four pages), the display mapping and the
// drop, the escaped names, and the file in the account's folder.
#include "frontend/slotcache.h"

#include "core/earray.h"
#include "frontend/serverlist.h"
#include "platform/settingsstore.h"
#include "protocol/dbclient.h"
#include "protocol/keptdbhooks.h"
#include "protocol/loginfields.h"
#include "support/settingsfolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The roster stands for the character list as the server gave it, and the cache starts without
// entries. The default account and server match the lines most tests feed in.
SlotCache cacheFor(std::vector<std::string> names, const char* account = "veraviri", const char* server = "Tavenor") {
    SlotCache c;
    c.account = account;
    c.server = server;
    c.roster.names = std::move(names);
    return c;
}

// Returns -1 for a character without an entry, which keeps that case apart from slot 0.
int slotOf(const SlotCache& c, const char* character) {
    const SlotCacheEntry* e = c.find(character);
    return e ? e->slot : -1;
}

// A newline at the end of the text adds no empty last line, so the sizes count real lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(SlotCacheFile, LinesOfFourQuotedWordsAreEntriesAndOthersAreIgnored) {
    // With zero entries expected, the remaining fields are not looked at.
    struct Case {
        const char* line;
        int entries;
        const char* server;
        const char* character;
        int slot;
    };
    // Words may be quoted or bare, but there must be exactly four with every quote closed. The
    // name EMPTY marks a free slot and is refused in any letter case, while a slot that is not a
    // number still makes an entry, at slot 0.
    const Case cases[] = {
        {"\"veraviri\" \"Tavenor Deep\" \"Ilsa Morrow\" \"3\"\n", 1, "Tavenor Deep", "Ilsa Morrow", 3},
        {"veraviri Tavenor Ilsa 7\n", 1, "Tavenor", "Ilsa", 7},
        {"\"veraviri\" \"Tavenor\" \"Ilsa\" \"x\"\n", 1, "Tavenor", "Ilsa", 0},  // not a number: 0
        {"\"veraviri\" \"Tavenor\" \"Ilsa\"\n", 0, "", "", 0},
        {"\"veraviri\" \"Tavenor\" \"Ilsa\" \"1\" \"2\"\n", 0, "", "", 0},
        {"\"veraviri\" \"Tavenor\" \"Ilsa\" \"1\n", 0, "", "", 0},  // an unclosed quote
        {"\"veraviri\" \"Tavenor\" \"EMPTY\" \"1\"\n", 0, "", "", 0},
        {"\"veraviri\" \"Tavenor\" \"empty\" \"1\"\n", 0, "", "", 0},
        {"\"veraviri\" \"Tavenor\" \"Ilsa%22Ro\" \"2\"\n", 1, "Tavenor", "Ilsa\"Ro", 2},
        {"", 0, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Reading does not need the character to be in the roster; matching against it is left to
        // settle().
        SlotCache cache = cacheFor({});
        cache.readText(c.line);
        ASSERT_EQ(int(cache.entries().size()), c.entries);
        if (!c.entries) continue;
        EXPECT_EQ(cache.entries()[0].server, c.server);
        EXPECT_EQ(cache.entries()[0].character, c.character);
        EXPECT_EQ(cache.entries()[0].slot, c.slot);
    }
}

TEST(SlotCacheFile, SavingWritesTheEntriesInReverseAndEscapesQuotes) {
    // The third name really contains the characters %25. Its percent sign has to be escaped as
    // well, giving 50%2525, or reading it back would yield "50% Kell".
    SlotCache c = cacheFor({"Ilsa", "Doran \"Quill\" Vey", "50%25 Kell"});
    c.add("veraviri", "Tavenor", "Ilsa", 2);
    c.add("veraviri", "Tavenor", "Doran \"Quill\" Vey", 0);
    c.add("veraviri", "Tavenor", "50%25 Kell", 1);
    const std::string text = c.writeText();
    EXPECT_EQ(text,
              "\"veraviri\" \"Tavenor\" \"50%2525 Kell\" \"1\"\n"
              "\"veraviri\" \"Tavenor\" \"Doran %22Quill%22 Vey\" \"0\"\n"
              "\"veraviri\" \"Tavenor\" \"Ilsa\" \"2\"\n");
    // Reading keeps the order of the file, so the entry added last is now first. Saving this copy
    // would reverse the lines again.
    SlotCache back = cacheFor({});
    back.readText(text);
    ASSERT_EQ(back.entries().size(), 3u);
    EXPECT_EQ(back.entries()[1].character, "Doran \"Quill\" Vey");
    EXPECT_EQ(back.entries()[0].character, "50%25 Kell");
}

TEST(SlotCacheFile, ANameWithAControlCharacterIsNeverStored) {
    SlotCache c = cacheFor({"Ilsa\nRo"});
    // The file holds one entry per line, so a line break inside a name would split it. Tab and DEL
    // are refused too, and the refusal is silent. The \x7f escape ends at the R, which is not a
    // hexadecimal digit.
    for (const char* bad : {"Ilsa\nRo", "Ilsa\rRo", "Ilsa\tRo", "Ilsa\x7fRo"}) c.add("veraviri", "Tavenor", bad, 1);
    // The server's name passes the same check as the character's.
    c.add("veraviri", "Tav\nenor", "Ilsa", 1);
    EXPECT_TRUE(c.entries().empty());
    EXPECT_EQ(c.writeText(), "");
}

TEST(SlotCacheFile, OtherAccountsAndServersKeepTheirLinesByteForByte) {
    // These lines hold what a careless rewrite would alter: a double space, a slot of 60 that
    // would be out of range on the current server, and a percent sign that starts no escape.
    const std::string others =
        "\"dorianne\" \"Tavenor\" \"Pell  Ashgrove\" \"4\"\n"
        "\"veraviri\" \"Marrow Reach\" \"Ilsa\" \"60\"\n"
        "\"dorianne\" \"Tavenor\" \"50%off\" \"1\"\n";
    SlotCache c = cacheFor({"Ilsa", "Brannoc"});
    c.readText(others + "\"veraviri\" \"Tavenor\" \"Gone\" \"5\"\n");
    c.settle();
    std::vector<std::string> written = lines(c.writeText());
    std::vector<std::string> before = lines(others);
    // Lines are looked up by content because saving reverses their order.
    for (const std::string& line : before)
        EXPECT_NE(std::find(written.begin(), written.end(), line), written.end()) << line;
    // Three foreign lines and two new ones make five, so the line of Gone, who is not in the
    // roster, must have disappeared.
    EXPECT_EQ(written.size(), before.size() + 2);  // Ilsa and Brannoc of this account and server
}

TEST(SlotCacheSettle, StaleDuplicateAndOutOfRangeSlotsAreRenumbered) {
    {
        SCOPED_TRACE("two characters in one slot: the later one moves to the first free slot");
        SlotCache c = cacheFor({"Ilsa", "Brannoc", "Pell"});
        // Ilsa comes first in the roster and keeps slot 1. With 0 held by Pell, the first free
        // slot for Brannoc is 2.
        c.readText("veraviri Tavenor Ilsa 1\nveraviri Tavenor Brannoc 1\nveraviri Tavenor Pell 0\n");
        c.settle();
        EXPECT_EQ(slotOf(c, "Ilsa"), 1);
        EXPECT_EQ(slotOf(c, "Brannoc"), 2);
        EXPECT_EQ(slotOf(c, "Pell"), 0);
    }
    {
        SCOPED_TRACE("slot 48 and beyond");
        SlotCache c = cacheFor({"Ilsa", "Brannoc"});
        // Valid slots run from 0 to 47. The entry at 48 is renumbered to the first free slot, 0,
        // while 47 is the last one that may stay.
        c.readText("veraviri Tavenor Ilsa 48\nveraviri Tavenor Brannoc 47\n");
        c.settle();
        EXPECT_EQ(slotOf(c, "Ilsa"), 0);
        EXPECT_EQ(slotOf(c, "Brannoc"), 47);
    }
    {
        SCOPED_TRACE("a renamed character inherits the place of its old name");
        SlotCache c = cacheFor({"Ilsa", "Brannoc the Grey"});
        // One roster name has no entry and one entry has no roster name, and settle() pairs the
        // two. Without that the renamed character would land in slot 1 instead of 9.
        c.readText("veraviri Tavenor Ilsa 0\nveraviri Tavenor Brannoc 9\n");
        EXPECT_EQ(c.settle(), 0) << "the smallest slot selects Ilsa";
        EXPECT_EQ(slotOf(c, "Brannoc the Grey"), 9);
        EXPECT_EQ(slotOf(c, "Brannoc"), -1);
    }
    {
        SCOPED_TRACE("new characters take the first free slots; free slots are not stored");
        SlotCache c = cacheFor({"EMPTY", "Ilsa", "Brannoc"});
        c.readText("veraviri Tavenor Ilsa 0\n");
        // The result is a position in the roster, not a slot: Ilsa holds slot 0 but stands at
        // index 1, behind the free record.
        EXPECT_EQ(c.settle(), 1);
        EXPECT_EQ(slotOf(c, "Brannoc"), 1);
        EXPECT_EQ(c.entries().size(), 2u);
    }
}

TEST(SlotCacheDisplay, MappingAndDropsFollowTheEntries) {
    SlotCache c = cacheFor({"Ilsa", "Brannoc", "EMPTY", "Pell"});
    // displayIndex() takes a slot and returns a roster index. Without entries the two are equal,
    // also for the free record at 2, and a slot past the four records gives -1.
    EXPECT_EQ(c.displayIndex(1), 1) << "without entries a slot shows its list record";
    EXPECT_EQ(c.displayIndex(2), 2);
    EXPECT_EQ(c.displayIndex(9), -1);
    // Dragging Pell (shown by default at 3) onto slot 0 makes entries for both characters.
    c.drop(3, 0, "Pell");
    // Ilsa was shown at slot 0 by default, so she takes the slot Pell came from. Both need an
    // entry now, since neither stands at its roster position any more.
    EXPECT_EQ(slotOf(c, "Pell"), 0);
    EXPECT_EQ(slotOf(c, "Ilsa"), 3);
    EXPECT_EQ(c.displayIndex(0), 3);
    EXPECT_EQ(c.displayIndex(3), 0);
    // Both have entries: their slots swap.
    c.drop(0, 3, "Pell");
    EXPECT_EQ(slotOf(c, "Pell"), 3);
    EXPECT_EQ(slotOf(c, "Ilsa"), 0);
    // Only the dragged one has an entry: it moves, and the row it lands on gets one.
    c.drop(3, 1, "Pell");
    // Pell goes from 3 to 1. Brannoc was shown at 1 by default, so the new entry puts him at 3,
    // the slot Pell left.
    EXPECT_EQ(slotOf(c, "Pell"), 1);
    EXPECT_EQ(slotOf(c, "Brannoc"), 3);
    // A character shown elsewhere leaves its list position blank.
    EXPECT_EQ(c.displayIndex(3), 1);
    c.remove("Brannoc");
    EXPECT_EQ(slotOf(c, "Brannoc"), -1);
}

class SlotCacheFolder : public ::testing::Test {
protected:
    void SetUp() override {
        slotCacheResetForTests();
        dbResetForTests();
        loginFieldsSetAccountName("Veraviri");
        // This flag suppresses writing the file, so it has to be off for the tests that expect
        // one.
        loginFields()->dontSaveName = 0;
        loginSetServerDisplayName("Tavenor Deep");
    }
    void TearDown() override {
        loginSetServerDisplayName("");
        loginFieldsSetAccountName("");
        dbResetForTests();
        slotCacheResetForTests();
    }
    static void giveList(const std::vector<const char*>& names) {
        DbCharacterList& list = dbState()->list;
        for (const char* n : names) {
            // The zeroed allocation leaves every field other than the name at 0, and snprintf cuts
            // a long name while keeping its terminator.
            auto* s = static_cast<DbSlot*>(std::calloc(1, sizeof(DbSlot)));
            std::snprintf(s->name, sizeof s->name, "%s", n);
            eaPush(&list.slots, s);
        }
        // The count is stored apart from the array and has to be brought into step after the
        // pushes.
        list.slotCount = eaSize(&list.slots);
    }
    static std::string fileText() {
        // A missing file reads as an empty string, which the tests use to show that nothing was
        // written. Binary mode compares the bytes as they are stored.
        std::ifstream in(slotCacheFilePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // As a member it is built before SetUp runs and destroyed after TearDown, so it spans every
    // reset of the link in between.
    dbtest::KeptDbHooks keptHooks_;  // the link's resets below forget them
    vtrtest::ScopedSettingsFolder settings_;
};

TEST_F(SlotCacheFolder, TheAccountFolderIsOneCheckedLowerCaseName) {
    char path[512];
    ASSERT_TRUE(exeDirFilePath(path, sizeof path));
    // Only the folder name is lower-cased; the lines inside the file keep the account as typed,
    // "Veraviri".
    EXPECT_EQ(std::string(path), settingsUserFolder() + "/accounts/veraviri");
    for (const char* bad : {"", "..", ".hidden", "a/b", "a\\b", "a\tb", "a\x01"}) {
        SCOPED_TRACE(bad);
        loginFieldsSetAccountName(bad);
        EXPECT_FALSE(exeDirFilePath(path, sizeof path));
        // The buffer still held the good path from before, so a refusal has to clear it, not just
        // return false.
        EXPECT_STREQ(path, "");
        EXPECT_EQ(slotCacheFilePath(), "");
    }
    loginFieldsSetAccountName("Veraviri");
    EXPECT_FALSE(exeDirFilePath(path, 8)) << "a buffer too small for the path is left empty";
}

TEST_F(SlotCacheFolder, TheLoadSelectsSettlesAndSavesAndDontSaveNameWritesNothing) {
    giveList({"Ilsa", "Brannoc"});
    // No file yet: nothing happens, not even a save.
    playerSlotFileLoad();
    EXPECT_EQ(fileText(), "");
    // A drop saves by itself, which is how the file first comes into being here.
    slotCacheDrop(1, 0, "Brannoc");
    EXPECT_EQ(fileText(),
              "\"Veraviri\" \"Tavenor Deep\" \"Ilsa\" \"1\"\n\"Veraviri\" \"Tavenor Deep\" \"Brannoc\" \"0\"\n");
    // Forgetting the entries in memory forces the next load to take them from the file.
    slotCacheResetForTests();
    playerSlotFileLoad();
    // The selection is a roster index: Brannoc holds slot 0 and is record 1.
    EXPECT_EQ(dbState()->list.selectedSlot, 1) << "Brannoc holds the smallest slot";
    EXPECT_EQ(slotCacheDisplayIndex(0), 1);

    const std::string kept = fileText();
    loginFields()->dontSaveName = 1;
    slotCacheDrop(0, 1, "Brannoc");
    playerSlotFileSave();
    EXPECT_EQ(fileText(), kept);
    // The flag is put back first, so that the empty server name alone can stop the second save.
    loginFields()->dontSaveName = 0;
    loginSetServerDisplayName("");
    playerSlotFileSave();
    EXPECT_EQ(fileText(), kept) << "no server name: no write";
}

// The list's arrival reads the file; the character select's first frame then reads it only when
// that read did not happen (no server name yet) or a later first frame comes without a new list.
TEST_F(SlotCacheFolder, TheFirstFrameSkipsTheReadTheListsArrivalJustDid) {
    giveList({"Ilsa", "Brannoc"});
    slotCacheDrop(1, 0, "Brannoc");
    // The opposite arrangement to the one just saved. Reading it selects record 0 instead of 1, so
    // the selection tells whether the file was read.
    const std::string ilsaFirst = "\"Veraviri\" \"Tavenor Deep\" \"Ilsa\" \"0\"\n"
                                  "\"Veraviri\" \"Tavenor Deep\" \"Brannoc\" \"1\"\n";
    auto rewrite = [](const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the next call.
        std::ofstream(slotCacheFilePath(), std::ios::binary | std::ios::trunc) << text;
    };

    slotCacheResetForTests();
    playerSlotFileLoad();
    EXPECT_EQ(dbState()->list.selectedSlot, 1);
    rewrite(ilsaFirst);
    // This call uses up the mark left by the load, so the same call below does read the file.
    playerSlotFileLoadUnlessFresh();
    EXPECT_EQ(dbState()->list.selectedSlot, 1) << "not read again";
    EXPECT_EQ(fileText(), ilsaFirst) << "nor saved";
    playerSlotFileLoadUnlessFresh();
    EXPECT_EQ(dbState()->list.selectedSlot, 0) << "a later first frame reads it";

    // The list arrived before the server's name was known: the first frame does the read.
    slotCacheDrop(1, 0, "Ilsa");
    slotCacheResetForTests();
    // Set by hand to the other record, so the 1 expected at the end can only come from the first
    // frame's read.
    dbState()->list.selectedSlot = 0;
    loginSetServerDisplayName("");
    // Without a server name this load reads nothing and must not count as fresh, or the first
    // frame would skip its read as well.
    playerSlotFileLoad();
    loginSetServerDisplayName("Tavenor Deep");
    playerSlotFileLoadUnlessFresh();
    EXPECT_EQ(dbState()->list.selectedSlot, 1);
}

// A save killed at any moment leaves the old file or the new one, never a part of one: the
// child saves two arrangements in turn until it is killed.
TEST_F(SlotCacheFolder, ASaveKilledMidwayLeavesAWholeFile) {
    giveList({"Ilsa", "Brannoc"});
    slotCacheDrop(1, 0, "Brannoc");
    const std::string first = fileText();
    // The same call alternates between two arrangements: it first gives Brannoc slot 0, then, with
    // both holding entries, swaps the slots back. The child relies on this to write two different
    // files in turn.
    slotCacheDrop(1, 0, "Brannoc");
    const std::string second = fileText();
    ASSERT_NE(first, second);
    for (int delayMs : {5, 17, 40, 75}) {
        SCOPED_TRACE(delayMs);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never leaves this loop, so it cannot run the rest of the test or its
            // teardown. Its cache is its own copy and leaves the parent's unchanged.
            for (;;) slotCacheDrop(1, 0, "Brannoc");
        }
        usleep(useconds_t(delayMs) * 1000);
        kill(child, SIGKILL);
        int status = 0;
        // Waiting makes sure the child is gone, and with it any further write, before the file is
        // read.
        waitpid(child, &status, 0);
        const std::string left = fileText();
        EXPECT_TRUE(left == first || left == second) << left;
    }
}

}  // namespace
