// The developer character fetch tool: no panel without the developer settings or access; the
// source list's lines and its missing-file item; the tree word; names and accounts checked
// before anything runs; fake tools recording their argument vectors; the "AuthName" rewrite
// (quoted and escaped) and its "Get failed" refusal; the put's private temporary file.
#include "frontend/charfetch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "support/settingsfolder.h"
#include "support/testutil.h"
#include "system/appname.h"

namespace {

// A file that does not exist reads as an empty string, which the refusal tests use as proof that a
// fake tool was not run.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A final newline adds no empty entry, so a tool's recorded arguments give exactly one element
// each.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    for (std::string l; std::getline(s, l);) out.push_back(l);
    return out;
}

// Shell scripts stand in for the two real tools and leave their arguments in files under the
// temporary folder, where the tests read them back.
class CharFetch : public ::testing::Test {
protected:
    void SetUp() override {
        // The fetch tool records its arguments and writes the character file it was asked for;
        // the query tool records its arguments, the temporary file's mode and its text.
        dir.write("fetch.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + dir.file("fetch.args") +
                                  "\"\nprintf 'Name \"Ilsa\"\\nAuthName \"olduser\"\\nLevel 3\\n' > \"$2\"\n");
        // The fourth argument is the temporary character file. Its mode and text are saved while
        // the script runs, because the file is gone once the put returns. The exit code comes from
        // QUERY_EXIT, or is 0 when that is unset.
        dir.write("query.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + dir.file("query.args") + "\"\nstat -c %a \"$4\" > \"" +
                                  dir.file("query.mode") + "\"\ncat \"$4\" > \"" + dir.file("query.text") + "\"\nexit ${QUERY_EXIT:-0}\n");
        ::chmod(dir.file("fetch.sh").c_str(), 0700);
        ::chmod(dir.file("query.sh").c_str(), 0700);
        tools.fetchScript = dir.file("fetch.sh");
        tools.queryTool = dir.file("query.sh");
        tools.cacheRoot = dir.file("cache");
        folder = charFetchUserFolder(tools.cacheRoot, "veraviri");
        // Writing a file brings the user's cache folder into being; the fetch script's redirect
        // into it would fail otherwise.
        dir.write("cache/veraviri/.keep", "");
    }
    void TearDown() override {
        ::unsetenv("QUERY_EXIT");
        charFetchResetForTests();
    }
    vtrtest::TempDir dir;
    CharFetchTools tools;
    std::string folder;
};

// Availability depends on three things together: the settings, an access level of at least 1, and
// tools that exist on disk. The source tree's path picks between variants of the query tool.
TEST_F(CharFetch, ThePanelNeedsTheSettingsAndDeveloperAccess) {
    vtrtest::ScopedSettingsFolder settings;
    CharFetchTools read;
    // Read before anything is written, so the settings are still empty.
    EXPECT_FALSE(charFetchReadTools(&read, "/home/dev/future"));
    EXPECT_FALSE(charFetchAvailable(read, 9)) << "unset: no panel";
    const std::string key = std::string("[\"SOFTWARE\\\\Quillan\\\\") + appShortName() + "\\\\debug\"]\n";
    settings.write("game/HKEY_LOCAL_MACHINE.reg", key + "\"CharFetchScript\"=sz:\"" + tools.fetchScript + "\"\n\"CharQueryTool\"=sz:\"" +
                                                      tools.queryTool + "\"\n\"CharQueryTool_fix\"=sz:\"" + dir.file("fix.sh") +
                                                      "\"\n\"CharCacheFolder\"=sz:\"" + tools.cacheRoot + "\"\n");
    settings.reload();
    ASSERT_TRUE(charFetchReadTools(&read, "/home/dev/future"));
    EXPECT_EQ(read.queryTool, tools.queryTool) << "no future variant: the plain tool";
    EXPECT_TRUE(charFetchAvailable(read, 1));
    EXPECT_FALSE(charFetchAvailable(read, 0));
    // The path contains both words and "fix" wins over "future", so the value CharQueryTool_fix is
    // used in place of the plain one.
    ASSERT_TRUE(charFetchReadTools(&read, "/src/fixfuture"));
    EXPECT_EQ(read.queryTool, dir.file("fix.sh"));
    // fix.sh is named in the settings but was not created, so even sufficient access gives no
    // panel.
    EXPECT_FALSE(charFetchAvailable(read, 1)) << "a tool that is not there";
    EXPECT_STREQ(charFetchTreeWord("/a/future/fix"), "fix");
    EXPECT_STREQ(charFetchTreeWord("/a/future"), "future");
    EXPECT_STREQ(charFetchTreeWord("/a/b"), "");
    // The root's trailing slash is not doubled, and the folder comes back with one, so file names
    // can be appended directly. A null user, or one that would climb out of the cache root, gets
    // the default folder.
    EXPECT_EQ(charFetchUserFolder("/c/cache/", nullptr), "/c/cache/default/");
    EXPECT_EQ(charFetchUserFolder("/c/cache", "../x"), "/c/cache/default/");
}

TEST_F(CharFetch, SourcesSplitAtLineEndsAndAMissingListOffersOneItem) {
    EXPECT_EQ(charFetchLoadSources(dir.file("none.txt")), std::vector<std::string>{kCharFetchNoSources});
    // Carriage returns and newlines both split, and runs of them leave no empty names: "\n\n\r"
    // counts as one break.
    EXPECT_EQ(charFetchParseSources("Oskuna\r\nMarrowick\n\n\rTavenor"),
              (std::vector<std::string>{"Oskuna", "Marrowick", "Tavenor"}));
    EXPECT_TRUE(charFetchNameAllowed(kCharFetchNoSources) == false) << "the item holds a slash: never run";
}

// Server and character names may hold spaces, colons and apostrophes; account names are stricter
// and refuse all three. A leading dash would be read as an option by the tool, and a slash could
// lead to another folder, so both rules reject them.
TEST_F(CharFetch, NamesThatCouldSteerATool) {
    const struct {
        const char* name;
        bool server, account;
    } cases[] = {
        {"Oskuna", true, true},     {"Tavenor Deep:2", true, false}, {"Pell's", true, false},
        {"-rf", false, false},      {"a;b", false, false},           {"$(id)", false, false},
        {"../etc", false, false},   {"a/b", false, false},           {"", false, false},
        {"a\"b", false, false},     {"vera.viri_2", true, true},     {"x\ny", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(charFetchNameAllowed(c.name), c.server) << c.name;
        EXPECT_EQ(charFetchAccountAllowed(c.name), c.account) << c.name;
    }
    // Line ends are dropped from both parts before they are joined.
    EXPECT_EQ(charFetchFileName("Oskuna\r\n", "Ilsa\n"), "Oskuna_Ilsa.char");
    // Starting from true shows that the call itself clears the flag. The hint text still in the
    // name field counts as no name entered.
    bool on = true;
    EXPECT_EQ(charFetchButtonText("Oskuna", kCharFetchNameHint, "10.0.0.2", "veraviri", &on), "Fetch Character");
    EXPECT_FALSE(on);
    EXPECT_EQ(charFetchButtonText("Oskuna", "Ilsa", "10.0.0.2", "veraviri", &on),
              "Fetch 'Ilsa' from 'Oskuna' and Put to 10.0.0.2 as veraviri's");
    EXPECT_TRUE(on);
}

// One fetch runs both tools: the script writes the character into the cache folder, then the put
// sends a temporary copy whose AuthName is the new account.
TEST_F(CharFetch, FetchRunsTheToolsWithArgumentVectorsAndAPrivateTemporaryFile) {
    const std::string result = charFetchFetch(tools, folder, "Oskuna", "Ilsa", "veraviri", "10.0.0.2");
    EXPECT_EQ(result, "Oskuna_Ilsa.char added to 10.0.0.2 under auth veraviri");
    // The script prints one argument per line, so this comparison shows where each argument begins
    // and ends, with the output path as the second.
    EXPECT_EQ(lines(slurp(dir.file("fetch.args"))),
              (std::vector<std::string>{"Oskuna", folder + "Oskuna_Ilsa.char", "Ilsa"}));
    const std::vector<std::string> q = lines(slurp(dir.file("query.args")));
    // The count is asserted first because the elements are indexed right after.
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[0], "-db");
    EXPECT_EQ(q[1], "10.0.0.2");
    EXPECT_EQ(q[2], "-putcharacter");
    EXPECT_NE(q[3].find("/vtr"), std::string::npos);
    // Readable and writable by the owner alone.
    EXPECT_EQ(slurp(dir.file("query.mode")), "600\n");
    EXPECT_EQ(slurp(dir.file("query.text")), "Name \"Ilsa\"\nAuthName \"veraviri\"\nLevel 3\n");
    struct stat st {};
    EXPECT_NE(::stat(q[3].c_str(), &st), 0) << "the temporary file is gone";
    // The .keep file from SetUp is not listed, only the character file.
    EXPECT_EQ(charFetchCachedFiles(folder), std::vector<std::string>{"Oskuna_Ilsa.char"});

    ::setenv("QUERY_EXIT", "3", 1);
    // The put works from the cached file alone, with no new fetch. The message ends in a temporary
    // path that varies, so just its beginning is compared.
    const std::string failed = charFetchPut(tools, folder + "Oskuna_Ilsa.char", "veraviri", "10.0.0.2");
    EXPECT_EQ(failed.rfind("Failed to execute put " + tools.queryTool + " -db 10.0.0.2 -putcharacter ", 0), 0u) << failed;
}

// Each refusal has to come before a process is started. The order matters for the checks: the
// argument files are absent at first, so they stay empty as long as no tool has run.
TEST_F(CharFetch, RefusalsRunNothing) {
    EXPECT_EQ(charFetchFetch(tools, folder, "-o", "Ilsa", "veraviri", "10.0.0.2"), kCharFetchFailed);
    EXPECT_EQ(charFetchFetch(tools, folder, "Oskuna", "a;b", "veraviri", "10.0.0.2"), kCharFetchFailed);
    EXPECT_TRUE(slurp(dir.file("fetch.args")).empty());
    tools.fetchScript = dir.file("missing.sh");
    EXPECT_EQ(charFetchFetch(tools, folder, "Oskuna", "Ilsa", "veraviri", "10.0.0.2"), kCharFetchFailed);

    // The AuthName here has no quotes, so the rewrite does not find its pattern and the put gives
    // up, quoting the file's text in its message.
    dir.write("cache/veraviri/bare.char", "Name Ilsa\nAuthName olduser\n");
    const std::string path = folder + "bare.char";
    EXPECT_EQ(charFetchPut(tools, path, "veraviri", "10.0.0.2"), "Get failed. Name Ilsa\nAuthName olduser\n, file=" + path);
    EXPECT_EQ(charFetchPut(tools, path, "veraviri", ""), "no dbserver address specified to connect to.");
    EXPECT_EQ(charFetchPut(tools, folder + "none.char", "veraviri", "10.0.0.2"), "Failed to open file " + folder + "none.char");
    dir.write("cache/veraviri/ok.char", "AuthName \"x\"\n");
    // An account with a quote is refused here even though the rewrite below could escape it.
    EXPECT_EQ(charFetchPut(tools, folder + "ok.char", "vera\"viri", "10.0.0.2").rfind("Get failed.", 0), 0u);
    EXPECT_TRUE(slurp(dir.file("query.args")).empty()) << "nothing was run";

    // The rewrite replaces everything after AuthName up to the line end, so "trailing" goes, while
    // "\r\n" and the next line stay. Quotes and backslashes in the new name each gain a backslash.
    std::string text = "AuthName \"old\" trailing\r\nNext 1";
    ASSERT_TRUE(charFetchRewriteAuth(&text, "a\"b\\c"));
    EXPECT_EQ(text, "AuthName \"a\\\"b\\\\c\"\r\nNext 1");
}

}  // namespace
