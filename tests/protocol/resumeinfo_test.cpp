// The auto-resume file: what it holds, what it gives back, and the older plain form.
#include "protocol/resumeinfo.h"

#include "net/userprotect.h"
#include "platform/userdata.h"
#include "protocol/loginfields.h"
#include "support/settingsfolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Exercises saving and loading of the account name and password kept for the next login. The tests
// set the shared login fields, save them or write a file by hand into a temporary settings folder,
// load it, and then compare the fields and the file's text. A saved file has the quoted name on
// its first line and the protected password on its second. Loading also accepts a plain second
// line, and then writes the file again in the protected form.
std::string password() {
    char out[kSavedPasswordSize];
    loginFieldsGetPassword(out);
    return out;
}

class ResumeTest : public ::testing::Test {
protected:
    // The login fields are shared by the whole process, so they are emptied before and after a
    // test to keep one test's password out of the next.
    void SetUp() override { *loginFields() = LoginFields{}; }
    void TearDown() override { *loginFields() = LoginFields{}; }
    std::string path() const { return folder.path() + "/" + kResumeInfoFile; }
    // Reads the file in binary mode, so line ends are compared as written. A file that cannot be
    // opened gives an empty string.
    std::string contents() const {
        std::ifstream in(path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void fill(const char* name, const char* pass) {
        loginFieldsSetAccountName(name);
        loginFieldsSetPassword(pass);
    }
    vtrtest::ScopedSettingsFolder folder;
};

TEST_F(ResumeTest, TheFileKeepsTheNameAndOnlyTheProtectedPassword) {
    fill("Veraviri", "Roreduzaro7");
    resumeInfoSave();
    const std::string text = contents();
    // rfind with position 0 tests whether the text starts with the quoted name. It is an ASSERT
    // because the slicing below relies on this prefix.
    ASSERT_EQ(text.rfind("\"Veraviri\"\n", 0), 0u) << text;
    EXPECT_EQ(text.find("Roreduzaro7"), std::string::npos);
    // The quoted name and its line end take 8 + 2 + 1 = 11 characters. Leaving off the final line
    // end too makes 12, and what remains is the protected password alone.
    const std::string second = text.substr(11, text.size() - 12);
    EXPECT_TRUE(userProtectedForm(second.c_str())) << second;
    struct stat st;
    ASSERT_EQ(::stat(path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Emptied first, so that the values found after the load can only have come from the file.
    fill("", "");
    EXPECT_EQ(resumeInfoLoad(), 1);
    EXPECT_STREQ(loginFields()->accountName, "Veraviri");
    EXPECT_EQ(password(), "Roreduzaro7");
}

// The older form held the password itself: it is still read, and the file is rewritten at once.
TEST_F(ResumeTest, AnOlderPlainFileIsReadThenRewrittenProtected) {
    folder.write(kResumeInfoFile, "\"Veraviri\"\nRoreduzaro7\n");
    EXPECT_EQ(resumeInfoLoad(), 1);
    EXPECT_STREQ(loginFields()->accountName, "Veraviri");
    EXPECT_EQ(password(), "Roreduzaro7");
    // No save is called here: the load itself has replaced the plain text, and the mode checked
    // below shows that the new file is readable and writable by its owner alone.
    const std::string text = contents();
    EXPECT_EQ(text.find("Roreduzaro7"), std::string::npos) << text;
    EXPECT_EQ(text.rfind("\"Veraviri\"\n", 0), 0u);
    struct stat st;
    ASSERT_EQ(::stat(path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ResumeTest, WhatEachShapeOfFileFillsIn) {
    struct Case {
        const char* what;
        std::string text;
        int result;
        const char* name;
        const char* pass;
    };
    // The result is 1 once both lines have their line end, even if the password comes out empty. A
    // name is taken when its line is complete and its quotes are closed; otherwise "keep" stays. A
    // protected block that does not open gives an empty password and not its raw text.
    const Case cases[] = {
        {"no line end after the password", "\"Veraviri\"\nRoreduzaro7", 0, "Veraviri", ""},
        {"no line end after the name", "\"Veraviri\"", 0, "keep", ""},
        {"a long name", "\"" + std::string(40, 'q') + "\"\nabc\n", 1, "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq", "abc"},
        {"a long plain password", "\"Veraviri\"\n" + std::string(40, 'p') + "\n", 1, "Veraviri",
         "ppppppppppppppppppppppppppppppp"},
        {"words after the name and an empty second line", "\"Vera viri\" other\n\n", 1, "Vera viri", ""},
        {"a block that does not open", "\"Veraviri\"\n01" + std::string(80, '0') + "\n", 1, "Veraviri", ""},
        {"an unclosed quote", "\"Veraviri\nabc\n", 1, "keep", "abc"},
        {"nothing", "", 0, "keep", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Old values are put in before each case: "keep" shows when the name was left alone, and
        // "old password" must be gone whatever the file holds.
        fill("keep", "old password");
        folder.write(kResumeInfoFile, c.text);
        EXPECT_EQ(resumeInfoLoad(), c.result);
        EXPECT_STREQ(loginFields()->accountName, c.name);
        EXPECT_EQ(password(), c.pass);
    }
}

TEST_F(ResumeTest, WithoutAFileTheFieldsAreLeftEmptyButTheName) {
    fill("keep", "old password");
    EXPECT_EQ(resumeInfoLoad(), 0);
    EXPECT_STREQ(loginFields()->accountName, "keep");
    EXPECT_EQ(password(), "");
}

// A file changed by hand, or protected under a key that was replaced, gives no password.
TEST_F(ResumeTest, AProtectedPasswordOfAnotherKeyIsNotRecovered) {
    fill("Veraviri", "Roreduzaro7");
    resumeInfoSave();
    // The save must have created the key file for this to succeed. With it gone, the stored block
    // can no longer be opened.
    ASSERT_EQ(::unlink(userPrivateFilePath(kUserSecretKeyFile).c_str()), 0);
    // The load still reports 1, because the file has both of its lines; a caller cannot tell from
    // the result whether a password was recovered.
    EXPECT_EQ(resumeInfoLoad(), 1);
    EXPECT_STREQ(loginFields()->accountName, "Veraviri");
    EXPECT_EQ(password(), "");
}

}  // namespace
