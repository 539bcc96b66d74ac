// Protection of stored secrets for the user: what comes back, and what does not.
#include "net/userprotect.h"

#include "platform/userdata.h"
#include "support/settingsfolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {

// Protects a secret as hexadecimal text, reads it back, and checks which changes to the text, the
// purpose or the key file make the reading fail. The fixture gives each test its own scoped
// settings folder, and the helper turns the length result into a string that a table can compare.
class UserProtectTest : public ::testing::Test {
protected:
    vtrtest::ScopedSettingsFolder folder;
};

// Builds the string from the returned length, so no terminator is needed. A negative result
// becomes "(refused)", which keeps a refusal apart from an empty secret.
std::string unprotect(const std::string& hex, const char* purpose) {
    char out[64];
    const int n = userUnprotectHex(hex.c_str(), purpose, out, sizeof out);
    return n < 0 ? std::string("(refused)") : std::string(out, size_t(n));
}

TEST_F(UserProtectTest, TheSameUserAndPurposeGetTheBytesBack) {
    std::string hex;
    ASSERT_TRUE(userProtectHex("Roreduzaro", 10, "purpose", &hex));
    // Two digits stand for one byte, so the overhead and the 10 secret bytes are doubled together.
    EXPECT_EQ(hex.size(), (kUserProtectOverheadBytes + 10) * 2);
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_TRUE(userProtectedForm(hex.c_str()));
    EXPECT_EQ(unprotect(hex, "purpose"), "Roreduzaro");
    std::string again;
    ASSERT_TRUE(userProtectHex("Roreduzaro", 10, "purpose", &again));
    EXPECT_NE(again, hex);  // a fresh nonce each time
    ASSERT_TRUE(userProtectHex("", 0, "purpose", &again));
    EXPECT_EQ(unprotect(again, "purpose"), "");
}

TEST_F(UserProtectTest, AnythingElseIsRefused) {
    std::string hex;
    ASSERT_TRUE(userProtectHex("Roreduzaro", 10, "purpose", &hex));
    std::string flipped = hex;
    // Swapping between 0 and 1 changes the digit for certain and keeps it hexadecimal, so the
    // refusal comes from the content and not from the syntax.
    flipped[30] = flipped[30] == '0' ? '1' : '0';
    std::string upper = hex;
    for (char& c : upper) c = char(std::toupper(c));
    const struct {
        const char* what;
        std::string text;
        const char* purpose;
        std::string expected;
    } cases[] = {
        {"another purpose", hex, "other", "(refused)"},
        {"a changed byte", flipped, "purpose", "(refused)"},
        {"cut short", hex.substr(0, hex.size() - 2), "purpose", "(refused)"},
        {"odd length", hex + "0", "purpose", "(refused)"},
        {"not hexadecimal", "zz" + hex.substr(2), "purpose", "(refused)"},
        {"too short for a block", "01ab", "purpose", "(refused)"},
        {"upper-case digits", upper, "purpose", "Roreduzaro"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(unprotect(c.text, c.purpose), c.expected);
    }
    // Ten bytes do not fit into four: the call fails as a whole instead of returning a cut secret.
    char small[4];
    EXPECT_EQ(userUnprotectHex(hex.c_str(), "purpose", small, sizeof small), -1);
    EXPECT_FALSE(userProtectedForm("Roreduzaro"));
    EXPECT_FALSE(userProtectedForm(("02" + hex.substr(2)).c_str()));
}

TEST_F(UserProtectTest, ANewKeyCannotOpenWhatTheOldOneProtected) {
    std::string hex;
    ASSERT_TRUE(userProtectHex("Roreduzaro", 10, "purpose", &hex));
    // The removal has to succeed, or the old key would still open the text.
    ASSERT_EQ(::unlink(userPrivateFilePath(kUserSecretKeyFile).c_str()), 0);
    EXPECT_EQ(unprotect(hex, "purpose"), "(refused)");
}

}  // namespace
