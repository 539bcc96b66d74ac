// The system's error codes and texts.
#include "platform/oserror.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(PlatformErrors, ErrorTexts) {
    char buf[64];
    EXPECT_TRUE(osErrorText(ENOENT, buf, sizeof(buf)));
    EXPECT_STREQ(buf, "No such file or directory");
    // Five bytes hold four characters and the null; a cut text still counts as success.
    EXPECT_TRUE(osErrorText(ENOENT, buf, 5));
    EXPECT_STREQ(buf, "No s");
    // An unknown code empties the buffer, so no earlier text remains in it.
    EXPECT_FALSE(osErrorText(123456, buf, sizeof(buf)));
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(osErrorTextStatic(123456), nullptr);
    errno = EPERM;
    EXPECT_EQ(osLastError(), EPERM);
}

}  // namespace
