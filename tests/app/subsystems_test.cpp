// The registry through which the subsystems above the shell install at start-up.
#include "app/subsystems.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string g_order;

TEST(Subsystems, InstallRunsEachOnceInOrderOfTheirNumbers) {
    const int before = appSubsystemCount();
    appRegisterSubsystem("world", 11, [] { g_order += "w"; });
    appRegisterSubsystem("entity", 8, [] { g_order += "e"; });
    appRegisterSubsystem("none", 9, nullptr);  // ignored
    ASSERT_EQ(appSubsystemCount(), before + 2);
    appInstallSubsystems();
    appInstallSubsystems();
    EXPECT_EQ(g_order, "ew");
    EXPECT_STREQ(appSubsystemName(before), "entity");
    EXPECT_EQ(appSubsystemName(before + 2), nullptr);
}

}  // namespace
