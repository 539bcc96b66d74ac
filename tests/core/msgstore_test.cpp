// Message stores: the ".ms" and ".types" parsers line by line, the bin cache read and written,
// the loader's choice between bin and texts, key lookup, edit-mode saving and the two-text store.
#include "core/language/msgstore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/arrayold.h"
#include "core/language/msgformat.h"
#include "core/simplebuf.h"
#include "core/strtable.h"
#include "file/file.h"
#include "support/errorcapture.h"
#include "support/scopedcwd.h"
#include "system/log.h"
#include "support/testutil.h"

namespace {

// unique_ptr skips its deleter for a null pointer, so this call gets only real stores.
struct StoreDeleter {
    void operator()(MessageStore* s) const { destroyMessageStore(s); }
};
using StorePtr = std::unique_ptr<MessageStore, StoreDeleter>;

// The edit bit is needed twice: when the store is created and again in the parser's flags.
// twoTexts is set before parsing because it decides how many texts a line may hold. Malformed
// lines do not make the parse fail, so the check for true holds for the bad inputs below too.
StorePtr parse(const std::string& text, bool twoTexts = false, int flags = 0) {
    StorePtr store(msCreate((flags & MSLOAD_EDIT) != 0));
    store->twoTexts = twoTexts;
    initMessageStore(store.get(), 0, nullptr);
    EXPECT_TRUE(messageStoreParseFile(store.get(), flags, text.c_str(), "test.ms"));
    return store;
}

std::string textOf(MessageStore* store, const char* key) {
    MessageEntry* entry = msFindEntry(store, key);
    const char* text = entry ? msEntryText(store, entry) : nullptr;
    return text ? text : "<none>";
}

// Each item is the index of a name in paramNames, with the format as the very next string. {Hero,
// %E} reads as "Hero|%E", and {Bare}, which has no format, as "Bare|". A missing key and an entry
// without parameters both give an empty list.
std::vector<std::string> paramNamesOf(MessageStore* store, const char* key) {
    std::vector<std::string> out;
    MessageEntry* entry = msFindEntry(store, key);
    if (!entry || !entry->params) return out;
    for (int i = 0; i < entry->params->count; ++i) {
        int index = int(reinterpret_cast<intptr_t>(entry->params->items[i]));
        out.push_back(std::string(strTableGetString(store->paramNames, index)) + "|" +
                      strTableGetString(store->paramNames, index + 1));
    }
    return out;
}

void ignoreLogLine(int, const char*) {}

class MessageStoreTest : public ::testing::Test {
protected:
    // Log lines stay in the test instead of files in the working folder.
    void SetUp() override {
        // The hide flag is global, so it is set again before each test in case an earlier one left
        // it on.
        msSetHideErrors(false);
        logSetCallback(ignoreLogLine);
    }
    // The callback is global as well; clearing it keeps one test's function from receiving the
    // lines of the next.
    void TearDown() override { logSetCallback(nullptr); }
    vtrtest::ErrorCapture errors;
};

// ---- The ".ms" parser ----

struct BadLineCase {
    const char* name;
    const char* line;
    const char* error;  // a piece of the report
};

TEST_F(MessageStoreTest, EachMalformedLineIsReportedAndSkippedAlone) {
    const BadLineCase cases[] = {
        {"no opening quote", "Key, \"text\"", "Unable to find MessageID on line 2 in file test.ms"},
        {"key not closed", "\"Key, text", "Unable to find MessageID terminator on line 2 in file test.ms"},
        {"no text after key", "\"Key\", text", "Unable to find message for MessageID \"Key\" on line 2"},
        {"text not closed", "\"Key\", \"text", "No terminator for MessageID: \"Key\" found on line 2"},
        {"escaped last quote", "\"Key\", \"text\\\"", "No terminator for MessageID: \"Key\" found on line 2"},
        {"unpaired brace", "\"Key\", \"a {b\"", "Found a {} mismatch in messageID Key in file test.ms, line 2"},
        {"lone closing brace", "\"Key\", \"a } b\"", "Found a {} mismatch in messageID Key"},
        {"nested braces", "\"Key\", \"{a {b}}\"", "Found a {} mismatch in messageID Key"},
    };
    for (const BadLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        StorePtr store = parse(std::string("\"Before\", \"one\"\r\n") + c.line + "\r\n\"After\", \"two\"\r\n");
        EXPECT_TRUE(errors.saw(c.error)) << (errors.count() ? errors.texts()[0] : "no report");
        EXPECT_FALSE(msHasMessage(store.get(), "Key"));
        EXPECT_EQ(textOf(store.get(), "Before"), "one");
        EXPECT_EQ(textOf(store.get(), "After"), "two");
    }
}

TEST_F(MessageStoreTest, UnclosedBlockIsReportedEvenWhenErrorsAreHidden) {
    msSetHideErrors(true);
    StorePtr store = parse("\"Gone\", \"x\r\n\"Key\", <<never closed\r\n\"After\", \"two\"\r\n");
    EXPECT_EQ(errors.count(), 1u);
    EXPECT_TRUE(errors.saw("Unable to find >> terminator for MessageID \"Key\" on line 2"));
    EXPECT_EQ(textOf(store.get(), "After"), "two");
    msSetHideErrors(false);
}

TEST_F(MessageStoreTest, LineEndingsSignatureAndCommentsKeepLineNumbers) {
    // CR alone, CR LF, LF alone, blank lines: the bad line is the 6th in every spelling.
    const char* breaks[] = {"\r", "\r\n", "\n"};
    for (const char* br : breaks) {
        errors.clear();
        std::string b(br);
        StorePtr store = parse("\xEF\xBB\xBF\"A\", \"1\"" + b + "# comment" + b + "// comment" + b + b + "\"B\", \"2\"" +
                               b + "bad" + b);
        EXPECT_EQ(textOf(store.get(), "A"), "1");
        EXPECT_EQ(textOf(store.get(), "B"), "2");
        EXPECT_TRUE(errors.saw("Unable to find MessageID on line 6 in file test.ms"));
    }
}

TEST_F(MessageStoreTest, QuotedAndBlockTextsKeepTheirCharacters) {
    StorePtr store = parse(
        "\"Esc\", \"say \\\"hi\\\" and \\\\ \\{x\\} \\n\"\r\n"
        "\"Trail\", \"text\" // note\r\n"
        "\"Block\", <<line one\r\nline \"two\" {Name}>> ignored\r\n"
        "\"Next\", \"after block\"\r\n"
        "\"Last\", <<the end>>");
    // Only the escaped quote is turned into a plain one. The double backslash, the escaped braces
    // and \n keep their backslashes in the stored text.
    EXPECT_EQ(textOf(store.get(), "Esc"), "say \"hi\" and \\\\ \\{x\\} \\n");
    EXPECT_EQ(textOf(store.get(), "Trail"), "text");
    // Text after the closing quote, even a // note, brings a warning, but the message itself is
    // kept.
    EXPECT_TRUE(errors.saw("Warning: Extra characters after message for MessageID: \"Trail\" found on line 2"));
    // A block's CR LF breaks read as LF, as the same file with LF ends gives them.
    EXPECT_EQ(textOf(store.get(), "Block"), "line one\nline \"two\" {Name}");
    EXPECT_EQ(textOf(store.get(), "Next"), "after block");
    // A block may end right at the end of the file, with no line break after it.
    EXPECT_EQ(textOf(store.get(), "Last"), "the end");
}

TEST_F(MessageStoreTest, BlockTextsCountTheirLines) {
    StorePtr store = parse("\"Block\", <<a\r\nb\r\nc>>\r\nbad\r\n");
    EXPECT_TRUE(errors.saw("Unable to find MessageID on line 4 in file test.ms"));
}

// The log callback is a plain function with no context argument, so what it collects has to live
// in a static. That outlasts a test, so whoever uses it clears it first.
std::vector<std::string>& duplicateLog() {
    static std::vector<std::string> lines;
    return lines;
}
void keepDuplicateLine(int category, const char* text) {
    if (category == kLogDuplicateMessageIds) duplicateLog().emplace_back(text);
}

TEST_F(MessageStoreTest, DuplicatesKeepTheFirstTextAndReportOnlyRealDifferences) {
    duplicateLog().clear();
    logSetCallback(keepDuplicateLine);
    StorePtr store = parse("\"Dup\", \"Hello\"\r\n\"dup\", \"HELLO\"\r\n\"DUP\", \"Other\"\r\n");
    EXPECT_EQ(textOf(store.get(), "Dup"), "Hello");
    EXPECT_EQ(errors.count(), 1u);
    EXPECT_TRUE(errors.saw("Duplicate MessageID: \"DUP\" found on line 3 in file test.ms"));
    ASSERT_EQ(duplicateLog().size(), 1u);
    EXPECT_NE(duplicateLog()[0].find("Duplicate MessageID: \"DUP\" found on line 3"), std::string::npos);
    duplicateLog().clear();

    errors.clear();
    // A rebuild drops the error for a differing duplicate, while the choice of the first text
    // stays the same.
    StorePtr rebuild = parse("\"Dup\", \"Hello\"\r\n\"DUP\", \"Other\"\r\n", false, MSLOAD_REBUILD);
    EXPECT_EQ(errors.count(), 0u);
    EXPECT_EQ(textOf(rebuild.get(), "Dup"), "Hello");
    // The log keeps every difference, rebuilding or not.
    EXPECT_EQ(duplicateLog().size(), 1u);
}

TEST_F(MessageStoreTest, BadClauseIsReportedButTheMessageIsKept) {
    // Both lines have paired braces, so they pass the check that refuses a message for a {}
    // mismatch. A fault inside a clause is only reported, and the text is stored as written.
    StorePtr store = parse("\"K\", \"a {Count=1} b\"\r\n\"L\", \"{x|y}\"\r\n");
    EXPECT_TRUE(errors.saw("Found conditional but no clause to print based on the outcome, file test.ms, message K"));
    EXPECT_TRUE(errors.saw("The previous error occurred in messageID K in file test.ms, line 1"));
    EXPECT_TRUE(errors.saw("Found | but no text if conditional is true, or no conditional test"));
    EXPECT_EQ(textOf(store.get(), "K"), "a {Count=1} b");
    EXPECT_TRUE(msHasMessage(store.get(), "L"));
}

TEST_F(MessageStoreTest, HiddenErrorsStaySilent) {
    msSetHideErrors(true);
    // Three kinds of fault are tried at once: a line without a key, an unpaired brace and a
    // duplicate with another text.
    StorePtr store = parse("bad\r\n\"K\", \"{a\"\r\n\"D\", \"1\"\r\n\"D\", \"2\"\r\n");
    EXPECT_EQ(errors.count(), 0u);
    msSetHideErrors(false);
}

TEST_F(MessageStoreTest, TwoTextStoreKeepsBothTextsAndFindsByFirst) {
    // The second text may be quoted or a block, and may be left out: "CmdBare" then answers with
    // an empty string, not null. With two texts the report for an unclosed quote is worded
    // differently from the one-text case.
    StorePtr store = parse(
        "\"CmdQuit\", \"quit\", \"Leaves the game\"\r\n"
        "\"CmdHelp\", \"help\", <<Shows \"help\">>\r\n"
        "\"CmdBare\", \"bare\"\r\n"
        "\"CmdBad\", \"open\r\n",
        true);
    MessageEntry* quit = msFindEntry(store.get(), "CmdQuit");
    ASSERT_NE(quit, nullptr);
    EXPECT_STREQ(msEntryText(store.get(), quit), "quit");
    EXPECT_STREQ(msEntrySecondText(store.get(), quit), "Leaves the game");
    EXPECT_STREQ(msEntrySecondText(store.get(), msFindEntry(store.get(), "CmdHelp")), "Shows \"help\"");
    EXPECT_STREQ(msEntrySecondText(store.get(), msFindEntry(store.get(), "CmdBare")), "");
    EXPECT_TRUE(errors.saw("Unable to find Message terminator on line 4 in file test.ms"));
    void* byText = nullptr;
    // byText leads from the first text back to the entry and ignores case, so "QUIT" gives the
    // same entry pointer as the lookup by "CmdQuit".
    EXPECT_TRUE(stashFindPointer(store->byText, "QUIT", &byText));
    EXPECT_EQ(byText, quit);
}

TEST_F(MessageStoreTest, NullTextFailsAndEmptyTextLoadsNothing) {
    // This store never goes through initMessageStore, so the calls below must also cope with a
    // record as msCreate leaves it. Null text is a failure; empty text is a success that adds
    // nothing.
    StorePtr store(msCreate(false));
    EXPECT_FALSE(messageStoreParseFile(store.get(), 0, nullptr, "x.ms"));
    EXPECT_FALSE(messageStoreReadTypesFile(nullptr, store.get(), 0, "x.types"));
    EXPECT_TRUE(messageStoreParseFile(store.get(), 0, "", "x.ms"));
    EXPECT_TRUE(messageStoreReadTypesFile("", store.get(), 0, "x.types"));
    EXPECT_EQ(msMessageCount(store.get()), 0);
}

// ---- The ".types" parser ----

TEST_F(MessageStoreTest, TypesAttachToEveryVariantOfTheKey) {
    StorePtr store = parse("\"Greet\", \"a\"\r\n\"v_Greet\", \"b\"\r\n\"l_Greet\", \"c\"\r\n\"Other\", \"d\"\r\n");
    // One line for "Greet" also fills "v_Greet" and "l_Greet". Spaces inside a group are trimmed,
    // so "{  Count,   %d}" gives "Count|%d". The braces in the comment line and in the line
    // without a quoted key are skipped without an error.
    ASSERT_TRUE(messageStoreReadTypesFile(
        "# comment {X, %d}\r\n\"Greet\" {Hero, %E}{  Count,   %d}{Bare}\r\nno key here {A, %s}\n", store.get(), 0,
        "test.types"));
    std::vector<std::string> expected = {"Hero|%E", "Count|%d", "Bare|"};
    EXPECT_EQ(paramNamesOf(store.get(), "Greet"), expected);
    EXPECT_EQ(paramNamesOf(store.get(), "v_Greet"), expected);
    EXPECT_EQ(paramNamesOf(store.get(), "l_Greet"), expected);
    EXPECT_TRUE(paramNamesOf(store.get(), "Other").empty());
    EXPECT_EQ(errors.count(), 0u);
}

TEST_F(MessageStoreTest, TypesErrorsForUnknownKeysAndEmptyGroups) {
    StorePtr store = parse("\"K\", \"a\"\r\n\"L\", \"b\"\r\n");
    // If the empty group for "K" were merely skipped, B would move from third place to second and
    // take another argument's value. A group with a format but no name, as for "L", counts as
    // empty, whereas a name without a format is accepted.
    messageStoreReadTypesFile("\"Nope\" {A, %d}\n\"K\" {A, %d}{}{B, %s}\n\"L\" { , %d}\n", store.get(), 0, "t.types");
    EXPECT_TRUE(errors.saw("Unknown MessageID: \"Nope\" found on line 1 in file t.types"));
    EXPECT_TRUE(errors.saw("Empty parameter group for MessageID \"K\" found on line 2 in file t.types"));
    EXPECT_TRUE(errors.saw("Empty parameter group for MessageID \"L\" found on line 3"));
    // A refused line attaches nothing, so no argument lands on the wrong parameter.
    EXPECT_TRUE(paramNamesOf(store.get(), "K").empty());
    errors.clear();
    // An unknown key is an error in a normal load but is passed over in a rebuild.
    messageStoreReadTypesFile("\"Nope\" {A, %d}\n", store.get(), MSLOAD_REBUILD, "t.types");
    EXPECT_EQ(errors.count(), 0u);
}

TEST_F(MessageStoreTest, TypesLinesLongerThanTheBufferContinueAsNextLine) {
    StorePtr store = parse("\"K\", \"a\"\r\n");
    // The second group starts 1111 characters into the line, beyond what one read takes. The rest
    // is then read as a line of its own, has no quoted key and is ignored, so only A is attached.
    std::string line = "\"K\" {A, %d}" + std::string(1100, ' ') + "{B, %s}\n";
    messageStoreReadTypesFile(line.c_str(), store.get(), 0, "t.types");
    EXPECT_EQ(paramNamesOf(store.get(), "K"), std::vector<std::string>{"A|%d"});
}

// ---- Lookup ----

TEST_F(MessageStoreTest, MissingKeyGivesTheVeryPointerBackAndSetsTheFlag) {
    StorePtr store = parse("\"Here\", \"text\"\r\n");
    const char* key = "NotHere";
    msMessageMissing = false;
    // This compares addresses, not characters: a miss hands back the caller's own pointer, so the
    // result lives only as long as the key passed in.
    EXPECT_EQ(msFindMessage(store.get(), key), key);
    EXPECT_TRUE(msMessageMissing);
    // The flag is reset by hand so that the next check shows that a successful lookup does not set
    // it.
    msMessageMissing = false;
    EXPECT_STREQ(msFindMessage(store.get(), "HERE"), "text");
    EXPECT_FALSE(msMessageMissing);
    EXPECT_EQ(msFindMessage(nullptr, key), key);
    // Three bytes hold two characters and the terminator, so "text" becomes "te". The copy still
    // returns true; the result does not tell a caller that the text was cut.
    char buffer[3];
    EXPECT_TRUE(msFindMessageCopy(store.get(), "Here", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "te");
    EXPECT_FALSE(msAddMessage(store.get(), "here", "again", nullptr));
}

TEST_F(MessageStoreTest, EntryWithTextIndexOutOfRangeGivesNull) {
    StorePtr store = parse("\"K\", \"text\"\r\n");
    // A broken index is not treated like a missing key: the entry is found, so the answer is null
    // and not the key. Callers have to allow for both.
    msFindEntry(store.get(), "K")->textIndex = 99;
    EXPECT_EQ(msFindMessage(store.get(), "K"), nullptr);
}

// ---- Bin cache ----

std::string binBytesOf(MessageStore* store) {
    // With no file name the buffer is written in memory. The bytes are copied out before the
    // close, and by explicit size, because the data contains zero bytes.
    SimpleBuf* out = SimpleBufOpenWrite(nullptr);
    EXPECT_TRUE(msWriteBin(store, out));
    std::string bytes(reinterpret_cast<const char*>(out->data), out->size);
    SimpleBufClose(out);
    return bytes;
}

bool readBinBytes(MessageStore* store, const std::string& bytes) {
    SimpleBuf* in = SimpleBufSetData(bytes.data(), bytes.size());
    // The result is held until the buffer is closed, so a refused bin releases it as well.
    bool ok = msReadBin(store, in);
    SimpleBufClose(in);
    return ok;
}

TEST_F(MessageStoreTest, BinWrittenThenReadEqualsTheTextParse) {
    StorePtr text = parse("\"Greet\", \"Hello {Hero}\"\r\n\"v_Greet\", \"Hail {Hero}\"\r\n\"Plain\", \"x\"\r\n");
    messageStoreReadTypesFile("\"Greet\" {Hero, %E}{N, %d}\n", text.get(), 0, "t.types");
    std::string bytes = binBytesOf(text.get());
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(std::memcmp(bytes.data(), "\x99\x8E\x32\x01", 4), 0);  // 20090521, little-endian

    StorePtr bin(msCreate(false));
    ASSERT_TRUE(readBinBytes(bin.get(), bytes));
    EXPECT_EQ(msMessageCount(bin.get()), 3);
    for (const char* key : {"Greet", "v_Greet", "Plain"}) {
        EXPECT_EQ(textOf(bin.get(), key), textOf(text.get(), key));
        EXPECT_EQ(paramNamesOf(bin.get(), key), paramNamesOf(text.get(), key));
    }
    // Writing the loaded store again must give the same bytes, which shows that reading loses
    // nothing and keeps the order of strings and messages.
    EXPECT_EQ(binBytesOf(bin.get()), bytes);
}

TEST_F(MessageStoreTest, DamagedBinsAreRefusedAndLeaveTheRecordEmpty) {
    StorePtr text = parse("\"A\", \"1\"\r\n\"B\", \"2\"\r\n");
    std::string good = binBytesOf(text.get());
    // version, two empty string tables, then the message count.
    std::string empty("\x99\x8E\x32\x01\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 24);
    std::string duplicate = good;
    // The second record's key becomes the first one's (both keys are one letter long).
    size_t firstKey = duplicate.find("A", duplicate.size() - 40);
    size_t secondKey = duplicate.find("B", duplicate.size() - 40);
    ASSERT_NE(firstKey, std::string::npos);
    ASSERT_NE(secondKey, std::string::npos);
    duplicate[secondKey] = duplicate[firstKey];
    std::string wrongVersion = good;
    // The version is stored low byte first, so changing byte 0 alters the number and leaves its
    // other three bytes as they were.
    wrongVersion[0] = 2;
    // The empty bin is 24 bytes: 4 for the version, 8 for each of the two tables and 4 for the
    // count, which therefore starts at byte 20. Here the count becomes 0x7FFFFFFF with no records
    // behind it, so it must be refused by comparison with the bytes left.
    std::string hugeCount = empty;
    hugeCount.replace(20, 4, "\xFF\xFF\xFF\x7F", 4);
    const std::pair<const char*, std::string> cases[] = {
        {"no messages", empty},
        {"wrong version", wrongVersion},
        {"short", good.substr(0, good.size() - 3)},
        {"cut in the string table", good.substr(0, 10)},
        {"repeated key", duplicate},
        {"count beyond the bytes", hugeCount},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        StorePtr bin(msCreate(false));
        EXPECT_FALSE(readBinBytes(bin.get(), bytes));
        // Tables read before the fault was found must be dropped too; both pointers are null even
        // when the damage comes late in the data, as in the repeated-key case.
        EXPECT_EQ(bin->messages, nullptr);
        EXPECT_EQ(bin->texts, nullptr);
    }
}

// ---- Loader ----

class LoaderTest : public MessageStoreTest {
protected:
    LoaderTest() : cwd(dir.path()) { fileResetForTests(); }
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd;
    MessageStore* slot = nullptr;
    // The store is destroyed while the temporary folder and working folder still exist, since
    // members go after this body. Tests that never load leave the slot null, so the call has to
    // accept null.
    ~LoaderTest() override { destroyMessageStore(slot); }

    // Without texts both lists are null and the bin is the only source. What happens also depends
    // on the slot: if it still holds a store the call is a reload, which takes the texts, so tests
    // that want a fresh start destroy the store and set the slot to null first.
    MessageStore* load(int flags, bool withTexts = true) {
        const char* files[] = {"texts/English/main.ms", "texts/main.types", nullptr, nullptr};
        const char* folders[] = {"texts/English/extra", nullptr};
        return loadMessageStore(&slot, withTexts ? files : nullptr, withTexts ? folders : nullptr, 0, "v_",
                                "clientmessages", nullptr, flags);
    }
};

TEST_F(LoaderTest, MissingBinIsBuiltFromTheTextsAndReadNextTime) {
    dir.write("texts/English/main.ms", "\"Greet\", \"Hello\"\r\n");
    dir.write("texts/main.types", "\"Greet\" {Hero, %E}\n");
    dir.write("texts/English/extra/more.ms", "\"More\", \"extra\"\r\n");
    // The name contains ".ms" but does not end in it, so the folder scan must leave this file out.
    dir.write("texts/English/extra/old.ms.bak", "\"Old\", \"skipped\"\r\n");
    MessageStore* store = load(0);
    EXPECT_EQ(textOf(store, "Greet"), "Hello");
    EXPECT_EQ(textOf(store, "More"), "extra");
    EXPECT_FALSE(msHasMessage(store, "Old"));
    EXPECT_STREQ(store->prefix, "v_");
    std::string bin = vtrtest::readFile(dir.file("bin/clientmessages-en.bin"));
    ASSERT_FALSE(bin.empty());
    // Written through a temporary file that is renamed over the bin: nothing else is left.
    std::vector<std::string> binFolder;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("bin"))) {
        binFolder.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(binFolder, std::vector<std::string>{"clientmessages-en.bin"});

    // The next start reads the bin: the texts may be gone.
    std::remove(dir.file("texts/English/main.ms").c_str());
    destroyMessageStore(slot);
    slot = nullptr;
    store = load(0);
    EXPECT_EQ(textOf(store, "Greet"), "Hello");
    EXPECT_EQ(paramNamesOf(store, "Greet"), std::vector<std::string>{"Hero|%E"});
}

// A message file changed after the bin was made (a game folder updated since the last start)
// is read again, and the bin made anew; an unchanged folder keeps reading the bin.
TEST_F(LoaderTest, ABinOlderThanAMessageFileIsMadeAgainFromTheTexts) {
    dir.write("texts/English/main.ms", "\"Greet\", \"Hello\"\r\n");
    dir.write("texts/main.types", "\"Greet\" {Hero, %E}\n");
    dir.write("texts/English/extra/more.ms", "\"More\", \"extra\"\r\n");
    load(0);
    const std::string binFile = dir.file("bin/clientmessages-en.bin");
    // All file dates below are set relative to this one, so the result does not hang on the
    // clock's resolution or the speed of the test.
    const auto made = std::filesystem::last_write_time(binFile);
    for (const char* changed : {"texts/English/main.ms", "texts/English/extra/more.ms", "texts/main.types"}) {
        SCOPED_TRACE(changed);
        // Both texts are rewritten in each round, even when only the types file counts as changed.
        // Any new parse then shows in the lookups, whichever file set it off.
        dir.write("texts/English/main.ms", std::string("\"Greet\", \"Hello from ") + changed + "\"\r\n");
        dir.write("texts/English/extra/more.ms", std::string("\"More\", \"extra from ") + changed + "\"\r\n");
        // Only the one file is newer than the bin.
        for (const char* f : {"texts/English/main.ms", "texts/English/extra/more.ms", "texts/main.types"})
            std::filesystem::last_write_time(dir.file(f), made - std::chrono::seconds(10));
        // The previous round made the bin anew with a later date, so it is put back to the common
        // base. The changed file is dated last, because the loop above has just made all three
        // older.
        std::filesystem::last_write_time(binFile, made);
        std::filesystem::last_write_time(dir.file(changed), made + std::chrono::seconds(10));
        destroyMessageStore(slot);
        slot = nullptr;
        MessageStore* store = load(0);
        EXPECT_EQ(textOf(store, "Greet"), std::string("Hello from ") + changed);
        EXPECT_EQ(textOf(store, "More"), std::string("extra from ") + changed);
        EXPECT_GE(std::filesystem::last_write_time(binFile), made);
    }
    // Nothing newer than the bin: the bin is read, whatever the texts say now.
    dir.write("texts/English/main.ms", "\"Greet\", \"Changed without a newer date\"\r\n");
    for (const char* f : {"texts/English/main.ms", "texts/English/extra/more.ms", "texts/main.types"})
        std::filesystem::last_write_time(dir.file(f), made - std::chrono::seconds(10));
    // Writing main.ms gave it a current date, so the sources are moved back and the bin forward.
    // The expected text is that of the last round, which only the bin still holds.
    std::filesystem::last_write_time(binFile, made + std::chrono::seconds(20));
    destroyMessageStore(slot);
    slot = nullptr;
    EXPECT_EQ(textOf(load(0), "Greet"), "Hello from texts/main.types");
}

TEST_F(LoaderTest, DamagedBinReloadAndRebuildParseTheTextsAndRewriteTheBin) {
    dir.write("texts/English/main.ms", "\"Greet\", \"Hello\"\r\n");
    dir.write("bin/clientmessages-en.bin", "garbage");
    MessageStore* store = load(0);
    EXPECT_EQ(textOf(store, "Greet"), "Hello");
    // The damaged file was 7 bytes long, so a larger one shows that the bin was replaced after the
    // texts were parsed.
    EXPECT_GT(vtrtest::readFile(dir.file("bin/clientmessages-en.bin")).size(), 7u);

    // A reload (the slot holds a store) and a rebuild both take the current texts.
    dir.write("texts/English/main.ms", "\"Greet\", \"Changed\"\r\n");
    // The slot is deliberately not cleared here: holding a store is what makes this a reload.
    store = load(0);
    EXPECT_EQ(textOf(store, "Greet"), "Changed");
    dir.write("texts/English/main.ms", "\"Greet\", \"Rebuilt\"\r\n");
    destroyMessageStore(slot);
    slot = nullptr;
    store = load(MSLOAD_REBUILD);
    EXPECT_EQ(textOf(store, "Greet"), "Rebuilt");
    destroyMessageStore(slot);
    slot = nullptr;
    // With no texts to fall back on, this answer can come only from the bin, which proves that the
    // rebuild wrote it and did not just parse.
    store = load(0, false);
    EXPECT_EQ(textOf(store, "Greet"), "Rebuilt");
}

// _Exit ends the process without running destructors or exit handlers, and need not flush streams,
// so the text is flushed first. Code 3 separates this exit from a normal end.
void exitOnFatal(const char* text) {
    std::fprintf(stderr, "fatal: %s\n", text);
    std::fflush(stderr);
    std::_Exit(3);
}

TEST_F(LoaderTest, BinWithoutTextsIsFatalWhenMissingOrDamaged) {
    // The statement runs in a child process, so the callback set there does not reach later tests.
    // A missing bin and a damaged one give different messages, and neither can be repaired without
    // texts.
    EXPECT_EXIT(
        {
            fatalErrorSetCallback(exitOnFatal);
            load(0, false);
        },
        ::testing::ExitedWithCode(3), "Unable to locate bin/clientmessages-en.bin");
    dir.write("bin/clientmessages-en.bin", "garbage");
    EXPECT_EXIT(
        {
            fatalErrorSetCallback(exitOnFatal);
            load(0, false);
        },
        ::testing::ExitedWithCode(3), "Could not load bin/clientmessages-en.bin");
}

TEST_F(LoaderTest, BinPathFollowsServerFlagAndLocaleCode) {
    char path[128];
    EXPECT_STREQ(msBinPath(path, sizeof path, "clientmessages", 0, 0), "bin/clientmessages-en.bin");
    // The server flag puts "server/" in front of the path. Locales 0 and 5 both give the code "en"
    // here.
    EXPECT_STREQ(msBinPath(path, sizeof path, "authmsg", 5, MSLOAD_SERVER_BIN), "server/bin/authmsg-en.bin");
}

// ---- Edit mode ----

TEST_F(LoaderTest, SavingRewritesChangedLinesAndAppendsNewOnes) {
    // The sample holds what a save must carry through: the signature, a comment, a blank line, a
    // line with a single token and a last line without a break.
    const std::string original =
        "\xEF\xBB\xBF# words\r\n\"Tex\", \"old\"\r\n\r\n\"Keep\", \"same\"\r\nlonely\r\n\"Last\", \"x\"";
    dir.write("texts/English/textureWords.ms", original);
    StorePtr store(msCreate(true));
    initMessageStore(store.get(), 0, nullptr);
    ASSERT_TRUE(msLoadFiles("texts/English/textureWords.ms", store.get(), MSLOAD_EDIT, nullptr));
    EXPECT_FALSE(msIsChanged(store.get(), "Tex"));
    msSetChanged(store.get(), "Tex", true);
    // A text with quotes is written as a << >> block, so it needs no escapes. The comment goes on
    // the line above it, and the unfinished last line first gets its CR LF.
    ASSERT_TRUE(msAddNewMessage(store.get(), "Fresh", "has \"quotes\"", "# added"));
    EXPECT_TRUE(msIsNew(store.get(), "Fresh"));
    EXPECT_STREQ(msGetComment(store.get(), "Fresh"), "# added");
    ASSERT_TRUE(msSaveMessageStore(store.get()));
    EXPECT_EQ(vtrtest::readFile(dir.file("texts/English/textureWords.ms")),
              "\xEF\xBB\xBF# words\r\n\"Tex\", \"old\"\r\n\r\n\"Keep\", \"same\"\r\nlonely\r\n\"Last\", \"x\"\r\n"
              "# added\r\n\"Fresh\", <<has \"quotes\">>\r\n");
    EXPECT_TRUE(errors.saw("Invalid format: found 1 tokens, expected 2 or more"));
    // A successful save clears both marks, so a second save would not append "Fresh" again.
    EXPECT_FALSE(msIsChanged(store.get(), "Tex"));
    EXPECT_FALSE(msIsNew(store.get(), "Fresh"));
}

TEST_F(LoaderTest, SavingOverAFileWithoutSignatureIsRefused) {
    const std::string original = "\"Tex\", \"old\"\r\n";
    dir.write("texts/English/textureWords.ms", original);
    StorePtr store(msCreate(true));
    initMessageStore(store.get(), 0, nullptr);
    // The missing signature does not stop loading, only saving. The file must then stay byte for
    // byte as it was, so the new message remains in memory alone.
    ASSERT_TRUE(msLoadFiles("texts/English/textureWords.ms", store.get(), MSLOAD_EDIT, nullptr));
    EXPECT_EQ(textOf(store.get(), "Tex"), "old");
    msAddNewMessage(store.get(), "Fresh", "new", "# c");
    EXPECT_FALSE(msSaveMessageStore(store.get()));
    EXPECT_EQ(vtrtest::readFile(dir.file("texts/English/textureWords.ms")), original);
}

TEST_F(MessageStoreTest, EditCallsDoNothingOutsideEditMode) {
    // Parsing without MSLOAD_EDIT creates a store without edit data. Marking a key is then
    // silently ignored, adding returns false, and the comment is null even for a key that exists.
    StorePtr store = parse("\"K\", \"v\"\r\n");
    msSetChanged(store.get(), "K", true);
    EXPECT_FALSE(msIsChanged(store.get(), "K"));
    EXPECT_FALSE(msAddNewMessage(store.get(), "N", "t", "c"));
    EXPECT_EQ(msGetComment(store.get(), "K"), nullptr);
}

// ---- Command-message store ----

TEST_F(LoaderTest, CommandMessagesGiveNameHelpAndKeyFromShownName) {
    dir.write("texts/English/cmd.ms", "\"CmdSay\", \"say\", \"Says {Who}\"\r\n");
    // These calls take no store, so the loaded messages are kept behind them and not in the
    // fixture's slot.
    cmdMsgLoad("texts/English/cmd.ms", 0);
    EXPECT_STREQ(cmdMsgTranslate("CmdSay"), "say");
    // The help text comes back with its braces removed: "Says {Who}" reads "Says Who". An unknown
    // key is returned as its own translation, and the way back from the shown name ignores case.
    EXPECT_STREQ(cmdMsgHelp("CmdSay"), "Says Who");
    EXPECT_STREQ(cmdMsgKeyFromText("SAY"), "CmdSay");
    EXPECT_STREQ(cmdMsgTranslate("Unknown"), "Unknown");
}

}  // namespace
