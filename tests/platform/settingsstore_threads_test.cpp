// The settings store used from several threads at once, with and without batches.
#include "platform/settingsstore.h"

#include "support/settingsfolder.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Four threads write to one settings store at the same time, each under its own key, mixing
// batched writes with single writes and reads. The batch calls take no key, so batches from
// different threads can overlap. The main thread joins them all, reloads the folder and only then
// counts and reads what each key holds, so a write lost along the way shows up as a wrong count or
// value.
constexpr int kThreads = 4;
constexpr int kRounds = 10;

TEST(SettingsStoreThreads, WritersAndReadersDoNotLoseValues) {
    vtrtest::ScopedSettingsFolder folder;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while earlier threads may
        // still be starting.
        threads.emplace_back([t] {
            std::string path = "SOFTWARE\\Quillan\\T" + std::to_string(t);
            SettingsKey* key = nullptr;
            ASSERT_EQ(settingsCreateKey(SettingsRoot::CurrentUser, path.c_str(), &key), kSettingsOk);
            for (int i = 0; i < kRounds; ++i) {
                std::string text = std::to_string(i);
                settingsBeginBatch();
                settingsSetValue(key, "a", kSettingsString, text.data(), uint32_t(text.size()));
                settingsSetValue(key, "b", kSettingsString, text.data(), uint32_t(text.size()));
                settingsEndBatch();
                settingsSetValue(key, ("c" + text).c_str(), kSettingsString, "x", 1);
                char buf[16];
                uint32_t size = sizeof buf, type = 0;
                EXPECT_EQ(settingsGetValue(key, "a", &type, buf, &size), kSettingsOk);
            }
            settingsCloseKey(key);
        });
    }
    for (auto& th : threads) th.join();

    folder.reload();
    for (int t = 0; t < kThreads; ++t) {
        std::string path = "SOFTWARE\\Quillan\\T" + std::to_string(t);
        SettingsKey* key = nullptr;
        ASSERT_EQ(settingsOpenKey(SettingsRoot::CurrentUser, path.c_str(), false, &key), kSettingsOk);
        uint32_t count = 0;
        char name[16];
        uint32_t nameSize = sizeof name;
        while (settingsEnumValue(key, count, name, &nameSize, nullptr, nullptr, nullptr) == kSettingsOk) {
            ++count;
            nameSize = sizeof name;
        }
        // Each key holds a and b, overwritten in every round, plus one new name per round, c0 to
        // c9: 2 + 10 = 12.
        EXPECT_EQ(count, uint32_t(2 + kRounds));
        char buf[16];
        uint32_t size = sizeof buf;
        ASSERT_EQ(settingsGetValue(key, "b", nullptr, buf, &size), kSettingsOk);
        EXPECT_EQ(std::string(buf, size), std::to_string(kRounds - 1));
        settingsCloseKey(key);
    }
}

}  // namespace
