// The tweak menu: registration, key events of render command 96 and what it draws.
#include "renderthread/rthooks.h"
#include "renderthread/rttweak.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Drawn {
    uint8_t r, g, b;
    std::string text;
};
std::vector<Drawn>& drawn() {
    static std::vector<Drawn> d;
    return d;
}

class Tweak : public ::testing::Test {
protected:
    void SetUp() override {
        tweakReset();
        drawn().clear();
        RtHooks hooks = rtHooks();
        hooks.tweakText = [](float, float, uint8_t r, uint8_t g, uint8_t b, const char* text) {
            drawn().push_back({r, g, b, text});
        };
        rtSetHooks(hooks);
    }
    void TearDown() override {
        tweakReset();
        rtResetHooks();
    }
    void keys(std::initializer_list<std::pair<int, uint32_t>> events) {
        std::vector<TweakKeyEvent> list;
        for (auto [key, modifiers] : events) list.push_back({uint8_t(key), {}, modifiers});
        list.push_back({0, {}, 0});
        rtTweakInputCmd(list.data());
    }
};

int g_calls = 0;

TEST_F(Tweak, ItemsChangeByTheirTypeAndStepFactor) {
    int bits = 0, level = 5, mode = 42;
    float scale = 1.0f;
    static const char* names[] = {"Low", "Mid", "High", nullptr};
    static const int values[] = {10, 20, 30};
    tweakAddToggle("Bits", &bits, 0x4);
    tweakAddInt("Level", &level, 2, 0, 1000, [] { ++g_calls; });
    tweakAddChoice("Mode", names, &mode, values, nullptr);
    tweakAddFloat("Scale", &scale, 0.5f, 0.0f, 2.0f, nullptr);
    keys({{kTweakKeyShow, 0}, {kTweakKeyMore, 0}});
    EXPECT_EQ(bits, 0x4);
    keys({{kTweakKeyMore, 0}});
    EXPECT_EQ(bits, 0);
    g_calls = 0;
    keys({{kTweakKeyDown, 0}, {kTweakKeyMore, 0x1}});  // x10
    EXPECT_EQ(level, 25);
    keys({{kTweakKeyMore, 0x3}});  // x1000: clamped at the maximum, and stays there
    EXPECT_EQ(level, 1000);
    keys({{kTweakKeyMore, 0}});
    EXPECT_EQ(level, 1000);
    EXPECT_EQ(g_calls, 3);
    // A value not among the choices counts as the first: it moves to values[d mod n].
    keys({{kTweakKeyDown, 0}, {kTweakKeyLess, 0}});
    EXPECT_EQ(mode, 30);
    mode = 42;
    keys({{kTweakKeyMore, 0x1}});  // +10: 10 mod 3 = 1
    EXPECT_EQ(mode, 20);
    keys({{kTweakKeyDown, 0}, {kTweakKeyLess, 0x4}});
    EXPECT_FLOAT_EQ(scale, 0.0f);
}

TEST_F(Tweak, SelectionWrapsAndScrolls) {
    int v[6] = {};
    const char* names[6] = {"a", "b", "c", "d", "e", "f"};
    for (int i = 0; i < 6; ++i) tweakAddBool(names[i], &v[i]);
    tweakSetVisibleRows(3);
    keys({{kTweakKeyDown, 0}});
    EXPECT_FALSE(tweakVisible());  // hidden: keys other than 1 do nothing
    EXPECT_EQ(tweakRoot()->selected, 0);
    keys({{kTweakKeyShow, 0}, {kTweakKeyUp, 0}});
    EXPECT_EQ(tweakRoot()->selected, 5);
    EXPECT_EQ(tweakRoot()->firstVisible, 3);
    keys({{kTweakKeyDown, 0}});  // from the last row to the first, scrolled to the top
    EXPECT_EQ(tweakRoot()->selected, 0);
    EXPECT_EQ(tweakRoot()->firstVisible, 0);
    tweakDraw();
    ASSERT_GE(drawn().size(), 3u);
    EXPECT_EQ(drawn()[0].text, "Tweak");
    EXPECT_EQ(drawn()[1].text, "a");
    EXPECT_EQ(drawn()[1].g, 127);  // the selected row in orange
    EXPECT_EQ(drawn()[2].text, "Off");
    EXPECT_EQ(drawn().back().text, "...");  // rows remain below
}

TEST_F(Tweak, SubmenusOpenAndCloseAndKeepTheirItems) {
    int a = 0, b = 0;
    tweakBeginSubmenu("Shadows");
    tweakAddBool("On", &a);
    tweakEndSubmenu();
    tweakBeginSubmenu("Shadows");  // registered again: the same menu, one item more
    tweakAddBool("Soft", &b);
    tweakEndSubmenu();
    ASSERT_EQ(tweakRoot()->items.size(), 1u);
    keys({{kTweakKeyShow, 0}, {kTweakKeyMore, 0}});
    ASSERT_STREQ(tweakCurrent()->name, "Shadows");
    EXPECT_EQ(tweakCurrent()->items.size(), 2u);
    keys({{kTweakKeyDown, 0}, {kTweakKeyMore, 0}});
    EXPECT_EQ(b, 1);
    keys({{kTweakKeyBack, 0}, {kTweakKeyBack, 0}});
    EXPECT_EQ(tweakCurrent(), tweakRoot());
}

}  // namespace
