// The user's private files and secret key: modes, replacement, wiping and keys that are not
// trusted.
#include "platform/userdata.h"

#include "support/settingsfolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

int modeOf(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class UserDataTest : public ::testing::Test {
protected:
    vtrtest::ScopedSettingsFolder folder;
    std::string path(const char* name) const { return folder.path() + "/" + name; }
};

TEST_F(UserDataTest, PrivateFilesAreTheUsersAloneAndReplacedWhole) {
    // The settings folder does not exist yet: it is made private.
    const std::string nested = folder.path() + "/deeper/vtr";
    settingsSetFolders(nested.c_str(), nullptr);
    ASSERT_TRUE(userPrivateFileWrite("secret.txt", "first", 5, false));
    EXPECT_EQ(modeOf(nested), 0700);
    EXPECT_EQ(modeOf(nested + "/secret.txt"), 0600);
    ASSERT_TRUE(userPrivateFileWrite("secret.txt", "second!", 7, true));
    std::string text;
    ASSERT_TRUE(userPrivateFileRead("secret.txt", &text));
    EXPECT_EQ(text, "second!");
    EXPECT_EQ(modeOf(nested + "/secret.txt"), 0600);
    EXPECT_EQ(userPrivateFilePath("secret.txt"), nested + "/secret.txt");
    folder.reload();
}

// The old file's blocks are zeroed before the new file replaces it: a reader that still holds it
// open sees zeros, never the old secret.
TEST_F(UserDataTest, WipingOverwritesTheOldContentsWhereTheyLie) {
    ASSERT_TRUE(userPrivateFileWrite("resume.txt", "plain secret", 12, false));
    std::ifstream held(path("resume.txt"), std::ios::binary);
    ASSERT_TRUE(userPrivateFileWrite("resume.txt", "new", 3, true));
    std::stringstream old;
    old << held.rdbuf();
    EXPECT_EQ(old.str(), std::string(12, '\0'));
    EXPECT_EQ(readFile(path("resume.txt")), "new");
}

TEST_F(UserDataTest, NamesStayInTheFolderAndOnlyPlainFilesAreRead) {
    EXPECT_FALSE(userPrivateFileWrite("../escape", "x", 1, false));
    EXPECT_FALSE(userPrivateFileWrite("", "x", 1, false));
    EXPECT_EQ(userPrivateFilePath("a/b"), "");
    std::string text;
    EXPECT_FALSE(userPrivateFileRead("missing", &text));
    folder.write("target", "held elsewhere");
    ASSERT_EQ(::symlink(path("target").c_str(), path("link").c_str()), 0);
    EXPECT_FALSE(userPrivateFileRead("link", &text));
    ASSERT_EQ(::mkdir(path("folder").c_str(), 0700), 0);
    EXPECT_FALSE(userPrivateFileRead("folder", &text));
}

TEST_F(UserDataTest, TheSecretKeyIsMadeOnceAndKeptPrivate) {
    uint8_t first[kUserSecretKeyBytes], again[kUserSecretKeyBytes];
    ASSERT_TRUE(userSecretKey(first));
    EXPECT_EQ(modeOf(path(kUserSecretKeyFile)), 0600);
    ASSERT_TRUE(userSecretKey(again));
    EXPECT_EQ(std::memcmp(first, again, sizeof first), 0);
    EXPECT_NE(std::memcmp(first, std::string(kUserSecretKeyBytes, '\0').data(), sizeof first), 0);
}

// A key others could read, or one of another size, may have been seen or changed: a new one
// replaces it.
TEST_F(UserDataTest, AKeyThatIsNotPrivateIsReplaced) {
    uint8_t first[kUserSecretKeyBytes], second[kUserSecretKeyBytes], third[kUserSecretKeyBytes];
    ASSERT_TRUE(userSecretKey(first));
    ASSERT_EQ(::chmod(path(kUserSecretKeyFile).c_str(), 0644), 0);
    ASSERT_TRUE(userSecretKey(second));
    EXPECT_NE(std::memcmp(first, second, sizeof first), 0);
    EXPECT_EQ(modeOf(path(kUserSecretKeyFile)), 0600);

    folder.write(kUserSecretKeyFile, "short");
    ASSERT_EQ(::chmod(path(kUserSecretKeyFile).c_str(), 0600), 0);
    ASSERT_TRUE(userSecretKey(third));
    EXPECT_EQ(readFile(path(kUserSecretKeyFile)).size(), kUserSecretKeyBytes);
}

}  // namespace
