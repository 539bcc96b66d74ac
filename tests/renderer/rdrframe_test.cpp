// The normal-map test switch: its names and digits, and what reaches the render thread.
#include "file/conprint.h"
#include "renderer/rdrframe.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtshadersets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(NormalMapTest, NamesAndDigitsSelectTheirModesWithoutCase) {
    struct Case {
        const char* name;
        int mode;
    } cases[] = {
        {"off", 0}, {"OFF", 0}, {"0", 0}, {"use bumpmap1", 1}, {"Use DXT5nm-Multiply1", 2}, {"3", 3},
        {"view bumpmap1", 4}, {"5", 5}, {"show test_materials", 6}, {"6", 6},
        {"7", -1}, {"06", -1}, {"", -1}, {"view", -1}, {"off ", -1}, {nullptr, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(rdrNormalMapTestMode(c.name), c.mode) << (c.name ? c.name : "(null)");
}

std::vector<std::string>& lines() {
    static std::vector<std::string> l;
    return l;
}

TEST(NormalMapTest, AnUnknownModeIsReportedAndNothingIsSent) {
    rtResetHooks();
    static uint32_t ready = 1;
    RtSettings settings{};
    settings.rendererState = &ready;
    rtSetSettings(settings);
    rdrCreateQueue(1 << 12);
    rdrSetThreaded(false);
    conSetLinePrinter([](const char* line) { lines().emplace_back(line); });
    rdrSetNormalMapTest("upside down");
    EXPECT_EQ(rtNormalMapTestValue(), 0);
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_NE(lines()[0].find("Invalid normal map test mode: 'upside down'"), std::string::npos) << lines()[0];
    // A known one reaches the render thread as its number.
    rdrSetNormalMapTest("View BumpMap1");
    EXPECT_EQ(rtNormalMapTestValue(), 4);
    rdrSetNormalMapTest("0");
    EXPECT_EQ(rtNormalMapTestValue(), 0);
    conSetLinePrinter(nullptr);
    rdrDestroyQueue();
    rtResetHooks();
}

}  // namespace
