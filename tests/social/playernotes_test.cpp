// Player notes and private logs over a scratch account folder: a malformed notes line, escapes
// that round-trip, a save that leaves the old file or the new one and only the owner may read,
// an unreadable file no save replaces, the lines of an unknown handle held back (capped, one
// query a name) and logged in order once the handle arrives, the stars, logging switched off,
// and log names made safe from the handle.
#include "social/playernotes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "social/chatroute.h"
#include "support/child.h"
#include "socialfixture.h"

namespace {

namespace fs = std::filesystem;
using chattest::serverLines;
using socialtest::accountFolder;
using socialtest::options;

struct tm g_time{};

class PlayerNotes : public socialtest::SocialFixture {
protected:
    void SetUp() override {
        SocialFixture::SetUp();
        playerNotesResetForTests();
        g_time = tm{};
        g_time.tm_year = 2024 - 1900;
        g_time.tm_mon = 2;
        g_time.tm_mday = 7;
        g_time.tm_hour = 9;
        chatRouteSetClockForTests(nullptr, [](struct tm* out) {
            *out = g_time;
            return true;
        });
        options()["LogPrivateMessages"] = 1;
        fs::create_directories(accountFolder());
    }
    void TearDown() override {
        playerNotesResetForTests();
        SocialFixture::TearDown();
    }
    static void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static int queries(const std::string& name) {
        int n = 0;
        for (const std::string& l : serverLines()) n += l == "get_global_silent \"" + name + "\"";
        return n;
    }
};

TEST_F(PlayerNotes, AThreeFieldLineIsReportedOnceAndTheRestLoads) {
    write(playerNotesPath(), "\"Quillan\" \"3\" \"Roreduzaro,Kelvathi\" \"Helpful\"\n"
                             "\"Broken\" \"2\" \"only three\"\n"
                             "\"Ovarendi\" \"5\" \"\" \"\"\n");
    playerNotesLoad();
    EXPECT_EQ(notices_with("InvalidPlayerNote"), 1);
    ASSERT_NE(playerNoteFind("quillan"), nullptr);
    EXPECT_EQ(playerNoteFind("Quillan")->rating, 3);
    EXPECT_NE(playerNoteFind("Ovarendi"), nullptr);
    EXPECT_EQ(playerNoteFind("Broken"), nullptr);
    EXPECT_STREQ(playerNoteGlobalOfLocal("kelvathi"), "Quillan");
    EXPECT_EQ(playerNoteRatingOfLocal("Roreduzaro"), 3);
    EXPECT_EQ(playerNoteRatingOfLocal("Nobody"), 0);
}

// Odd fields stay within bounds: a handle that decodes to nothing is invalid, a huge rating is
// five stars, empty names in the list are dropped.
TEST_F(PlayerNotes, OddFieldsStayWithinBounds) {
    std::vector<PlayerNote*> notes;
    EXPECT_EQ(playerNotesParse("\"\\0\" \"1\" \"a\" \"b\"\n"
                               "\"Quillan\" \"99999999999999999999\" \"a,,c\" \"d\"\n",
                               &notes),
              1);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->rating, 5);
    EXPECT_EQ(notes[0]->localNames, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(notices_with("InvalidPlayerNote"), 1);
    for (PlayerNote* n : notes) delete n;
}

// A description with a line break, quotes and a backslash, and names with quotes, come back the
// same after a save and a load; the file is replaced whole and only the owner may read it.
TEST_F(PlayerNotes, FieldsRoundTripThroughTheFile) {
    playerNoteOpen(true, "Qui\"llan");
    playerNoteSetEditorText("First line\nsecond \"quoted\" \\ line");
    playerNoteStarClicked(3);
    ASSERT_TRUE(playerNotesSave());
    const std::string path = playerNotesPath();
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(read(path).find('\n'), read(path).size() - 1) << "one line a note";
    playerNotesResetForTests();
    playerNotesLoad();
    const PlayerNote* n = playerNoteFind("Qui\"llan");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->description, "First line\nsecond \"quoted\" \\ line");
    EXPECT_EQ(n->rating, 4);
    for (const auto& e : fs::directory_iterator(accountFolder()))
        EXPECT_EQ(e.path().filename().string().find(".playernotes"), std::string::npos) << "no temporary file left";
}

// A save killed at any moment leaves the old file or the new one, whole.
TEST_F(PlayerNotes, AKilledSaveLeavesTheOldOrTheNewFile) {
    const std::string a(1400, 'a'), b(1300, 'b');  // each within one notes line
    playerNoteOpen(true, "Quillan");
    playerNoteSetEditorText(a.c_str());
    ASSERT_TRUE(playerNotesSave());
    {
        vtrtest::Child saver([&] {
            for (int i = 0;; ++i) {
                playerNoteSetEditorText(i % 2 ? a.c_str() : b.c_str());
                playerNotesSave();
                if (i == 2) std::fputs("saving\n", stderr);
            }
            return 0;
        });
        ASSERT_TRUE(saver.waitForErr("saving"));
        ::usleep(15000);
    }  // killed
    playerNotesResetForTests();
    playerNotesLoad();
    const PlayerNote* n = playerNoteFind("Quillan");
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->description == a || n->description == b) << n->description.size();
}

TEST_F(PlayerNotes, AnUnreadableFileIsNeverReplaced) {
    const std::string path = playerNotesPath();
    fs::create_directory(path);  // stands where the file should be
    playerNotesLoad();
    playerNoteOpen(true, "Quillan");
    EXPECT_FALSE(playerNotesSave());
    EXPECT_TRUE(fs::is_directory(path));
}

// An unknown sender's lines wait, one query goes out for the name, and the lines reach the
// handle's log in their order with the time they arrived once the handle is known.
TEST_F(PlayerNotes, LinesOfAnUnknownHandleWaitForIt) {
    privateChatLogWrite("Roreduzaro", "first", false, false, false);
    g_time.tm_min = 5;
    privateChatLogWrite("Roreduzaro", "second", false, false, true);
    EXPECT_EQ(queries("Roreduzaro"), 1);
    EXPECT_EQ(playerNotesPendingCount(), 2);
    const std::string log = privateChatLogPath("Quillan");
    EXPECT_FALSE(fs::exists(log));
    g_time.tm_min = 30;
    playerNoteLearnGlobalName("Roreduzaro", "Quillan");
    EXPECT_EQ(playerNotesPendingCount(), 0);
    EXPECT_EQ(read(log), "03-07-2024 09:00:00 Roreduzaro: first\n03-07-2024 09:05:00 -->Roreduzaro: second\n");
    struct stat st{};
    ASSERT_EQ(::stat(log.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Once known, a line goes straight to the log and the note's history.
    privateChatLogWrite("Roreduzaro", "third", false, false, false);
    EXPECT_NE(read(log).find("09:30:00 Quillan: third"), std::string::npos);
    ASSERT_NE(playerNoteFind("Quillan"), nullptr);
    EXPECT_EQ(playerNoteFind("Quillan")->history.size(), 1u);
}

TEST_F(PlayerNotes, WaitingLinesAreCapped) {
    for (int i = 0; i < kPlayerNotePendingMax + 10; ++i)
        privateChatLogWrite(("Stranger" + std::to_string(i % 50)).c_str(), "hi", false, false, false);
    EXPECT_EQ(playerNotesPendingCount(), kPlayerNotePendingMax);
    EXPECT_EQ(playerNotesPendingDropped(), 10);
    EXPECT_EQ(queries("Stranger0"), 1) << "one query a name while its lines wait";
}

TEST_F(PlayerNotes, TheFirstStarTwiceGoesToOneThenZero) {
    playerNoteOpen(true, "Quillan");
    playerNoteStarClicked(0);
    EXPECT_EQ(playerNoteCurrent()->rating, 1);
    playerNoteStarClicked(0);
    EXPECT_EQ(playerNoteCurrent()->rating, 0);
    playerNoteStarClicked(4);
    EXPECT_EQ(playerNoteCurrent()->rating, 5);
}

TEST_F(PlayerNotes, WithLoggingOffNothingIsLogged) {
    options()["LogPrivateMessages"] = 0;
    privateChatLogWrite("Quillan", "hello", false, true, false);
    EXPECT_FALSE(fs::exists(privateChatLogPath("Quillan")));
    EXPECT_EQ(playerNoteFind("Quillan"), nullptr);
    options()["LogPrivateMessages"] = 1;
    privateChatLogWrite("Quillan", "hello", false, true, false);
    playerNoteOpen(true, "Quillan");
    EXPECT_NE(playerNoteHistoryText(playerNoteCurrent()).find("hello\n<br>"), std::string::npos);
    playerNoteClearLog();
    EXPECT_EQ(read(privateChatLogPath("Quillan")), "");
    playerNoteToggleLogging();
    EXPECT_EQ(options()["LogPrivateMessages"], 0);
}

// A log that cannot be opened turns logging off with one report.
TEST_F(PlayerNotes, ALogThatCannotOpenStopsLogging) {
    fs::create_directory(privateChatLogPath("Quillan"));
    privateChatLogWrite("Quillan", "one", false, true, false);
    privateChatLogWrite("Quillan", "two", false, true, false);
    EXPECT_EQ(options()["LogPrivateMessages"], 0);
    EXPECT_EQ(notices_with("CouldNotOpenPrivateChatLog"), 1);
}

TEST_F(PlayerNotes, LogNamesStayInTheAccountFolder) {
    for (const char* handle : {"../../outside", "Qu/il\\lan", ".hidden", "QUILLAN"}) {
        const fs::path p = privateChatLogPath(handle);
        EXPECT_EQ(p.parent_path(), fs::path(accountFolder())) << handle;
        EXPECT_NE(p.filename().string()[0], '.') << handle;
    }
    EXPECT_EQ(privateChatLogPath("QUILLAN"), privateChatLogPath("quillan")) << "one log a handle, whatever its case";
}

// Another player's words in the history are text, never markup.
TEST_F(PlayerNotes, HistoryIsShownAsText) {
    privateChatLogWrite("Quillan", "<a href='cmd:quit'>x</a>", false, true, false);
    const std::string& text = playerNoteHistoryText(playerNoteFind("Quillan"));
    EXPECT_EQ(text.find("<a"), std::string::npos);
    EXPECT_NE(text.find("&lt;a"), std::string::npos);
}

// A note asked for by a character name waits for the handle, then opens it; after 5 seconds
// without an answer it opens a note keyed by the name itself.
TEST_F(PlayerNotes, ANoteByNameWaitsForTheHandle) {
    playerNoteOpen(false, "Roreduzaro");
    EXPECT_TRUE(playerNoteWaiting());
    EXPECT_TRUE(lineSent("get_global_name \"Roreduzaro\""));
    playerNoteLearnGlobalName("Roreduzaro", "Quillan");
    playerNoteWaitStep(1);
    ASSERT_FALSE(playerNoteWaiting());
    EXPECT_EQ(playerNoteCurrent()->globalName, "Quillan");
    EXPECT_EQ(playerNoteCurrent()->localNames, std::vector<std::string>{"Roreduzaro"});
    playerNoteOpen(false, "Kelvathi");
    playerNoteWaitStep(150);
    EXPECT_TRUE(playerNoteWaiting());
    playerNoteWaitStep(1);
    ASSERT_FALSE(playerNoteWaiting());
    EXPECT_EQ(playerNoteCurrent()->globalName, "Kelvathi");
}

}  // namespace
