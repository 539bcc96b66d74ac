// The zone event windows: the checklist line of any length, the meter line, progress values with
// a target of 0, the bar's entity slot, widget heights, and the window opening only with more
// than its title and header.
#include "hud/zoneevent.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/cmdgamevars.h"
#include "hud/scriptwidgets.h"
#include "hudfixture.h"
#include "hudpackets.h"
#include "movement/player.h"
#include "graphics/atlas.h"
#include "hud/targeting.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uiwindows.h"
#include "widgets/uimouse.h"

namespace {

using hudtest::HudTest;
using hudtest::runCommands;
using namespace gcw;

// A widget over texts the test owns.
struct Widget {
    // The pointers in w.params lead into this object's own strings and pointer list. The widget
    // must therefore outlive each use of w, and a copy would still point into the original.
    Widget(int type, std::vector<std::string> texts) : texts_(std::move(texts)) {
        // The reference matters: data() of a copied string would dangle as soon as the loop moved
        // on.
        for (std::string& t : texts_) ptrs_.push_back(t.data());
        w.type = type;
        w.params = ptrs_.data();
        w.paramCount = int(ptrs_.size());
    }
    ScriptUiWidget w{};

private:
    std::vector<std::string> texts_;
    std::vector<char*> ptrs_;
};

// Builds one script UI command. The fields must stay in the order the handler reads them, with the
// number of strings sent ahead of the strings themselves.
Command scriptUi(int id, int type, std::initializer_list<const char*> strings) {
    Fields f = {pack(1, uint32_t(id)), bits(1, 1), pack(1, uint32_t(type)), bits(1, 0),
                pack(1, uint32_t(strings.size()))};
    for (const char* s : strings) f.push_back(str(s));
    return {SERVER_SCRIPT_UI, f};
}

class ZoneEventTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        // The handlers must be in place before a test runs its commands, because the widgets reach
        // the window only through them.
        scriptUiInstallHandlers();
        zoneEventResetForTests();
        playerSetEnt(me);
    }
    // The widget list, the window choice and the window's mode are globals, so they go back to
    // empty, 0 and closed for the next test.
    void TearDown() override {
        scriptUiClearAll();
        g_gameVars.scriptWindow = 0;
        windowSetMode(kWdwScriptUi, kWdwClosed);
        playerSetEnt(nullptr);
        HudTest::TearDown();
    }
};

TEST_F(ZoneEventTest, LinesOfTheWidgets) {
    // A collection holds three texts per item, and the first of them decides the mark: "1" gives
    // [*] and "0" gives [ ]. Four spaces separate the items.
    Widget list(kScriptWidgetCollection, {"1", "a", "i", "0", "b", "i", "1", "c", "i"});
    EXPECT_EQ(zoneChecklistText(&list.w), "[*]    [ ]    [*]");
    std::vector<std::string> many;
    for (int i = 0; i < 60; ++i) many.insert(many.end(), {"1", "n", "i"});
    Widget longList(kScriptWidgetCollection, many);
    // Each item takes 3 characters and each gap 4, so 60 items make 180 + 236 = 416. A fixed
    // buffer would show up here as a shorter text.
    EXPECT_EQ(zoneChecklistText(&longList.w).size(), 60 * 3 + 59 * 4u) << "no item lost past 37";

    // The value 12 lies above the meter's maximum of 10, so the line shows 10.0.
    Widget meter(kScriptWidgetMeter, {"12", "Veraviri", "1", "0", "10", "ff0000ff", "", ""});
    EXPECT_EQ(zoneMeterText(&meter.w), "Veraviri: 10.0 [ 0.0 .. 10.0 ]");

    // A target below 1 is raised to 1, so a later division has something to divide by. The value
    // is then held between 0 and the target: 5 of -3 becomes 1 of 1, and -2 of 4 becomes 0 of 4.
    struct Case {
        const char* value;
        const char* target;
        int wantValue, wantTarget;
    } cases[] = {{"1", "0", 1, 1}, {"5", "-3", 1, 1}, {"-2", "4", 0, 4}, {"3", "4", 3, 4}};
    for (const Case& c : cases) {
        Widget bar(kScriptWidgetProgressBar, {"T", "t", c.value, c.target, "red", "", "0"});
        int value = 0, target = 0;
        zoneProgressValues(&bar.w, &value, &target);
        EXPECT_EQ(value, c.wantValue) << c.value << "/" << c.target;
        EXPECT_EQ(target, c.wantTarget) << c.value << "/" << c.target;
    }
    // The last text is the entity slot. The same bar is 58 high with the flag set and 40 without
    // it, so the caller has to pass the same flag for layout and for drawing.
    Widget slotted(kScriptWidgetProgressBar, {"T", "t", "1", "2", "gold", "", "5"});
    EXPECT_EQ(zoneWidgetHeight(&slotted.w, true), 58);
    EXPECT_EQ(zoneWidgetHeight(&slotted.w, false), 40);
    Widget skipped(kScriptWidgetText, {"x", "center", ""});
    EXPECT_EQ(zoneWidgetHeight(&skipped.w, true), 0) << "type 8 is the compass's";
}

TEST_F(ZoneEventTest, ABarTargetsOnlyAnotherPresentEntityInTheSlotRange) {
    Entity* other = place(5, 0, 5, 9);
    EXPECT_EQ(zoneBarEntity(other->slot), other);
    EXPECT_EQ(zoneBarEntity(me->slot), nullptr) << "the player's own entity";
    // Slot 0 means that the bar has no entity. The slot arrives as widget text, so zero, negative
    // and too large numbers must all end in a null result.
    EXPECT_EQ(zoneBarEntity(0), nullptr);
    EXPECT_EQ(zoneBarEntity(10240), nullptr);
    EXPECT_EQ(zoneBarEntity(-4), nullptr);
}

TEST_F(ZoneEventTest, TheWindowOpensOnlyWithMoreThanTitleAndHeader) {
    g_gameVars.scriptWindow = 1;
    // Starting from closed makes the result readable: a window left alone stays closed, and one
    // that opens is seen growing.
    windowSetMode(kWdwScriptUi, kWdwClosed);
    ASSERT_TRUE(runCommands({scriptUi(1, kScriptWidgetMissionLink, {"Veraviri_Title", ""}),
                             scriptUi(2, kScriptWidgetText, {"Help", "Header", ""})}));
    zoneEventWindow(kWdwScriptUi);
    EXPECT_EQ(windowGetMode(kWdwScriptUi), kWdwClosed) << "two widgets alone";
    // The third widget is the first real content after the title and the header, and it alone tips
    // the window into opening.
    ASSERT_TRUE(runCommands({scriptUi(3, kScriptWidgetMeter, {"4", "Veraviri", "1", "0", "10", "0", "0", ""})}));
    zoneEventWindow(kWdwScriptUi);
    EXPECT_EQ(windowGetMode(kWdwScriptUi), kWdwGrowing);
    g_gameVars.scriptWindow = 0;
    // Set by hand because the window was only growing. From fully open, the shrinking mode can
    // come only from the cleared scriptWindow.
    windowSetMode(kWdwScriptUi, kWdwOpen);
    zoneEventWindow(kWdwScriptUi);
    EXPECT_EQ(windowGetMode(kWdwScriptUi), kWdwShrinking) << "back in the compass";
}

TEST_F(ZoneEventTest, ABarThatTargetsIsBracketedAndItsClickTargetsTheEntity) {
    // Static so that the lookup lambda, which captures nothing, can return its address. Sprites
    // are later recognised by that same address.
    static AtlasTex bracket{};
    bracket.width = bracket.height = 8;
    // Only the bracket gets a texture and other names get null, so a sprite that carries this
    // texture must be a bracket.
    uiArtSetLookup([](const char* name) -> AtlasTex* {
        return std::strcmp(name, "targeted_bracket.tga") == 0 ? &bracket : nullptr;
    });
    Entity* other = place(5, 0, 5, 9);
    const std::string slot = std::to_string(other->slot);
    g_gameVars.scriptWindow = 1;
    ASSERT_TRUE(runCommands({scriptUi(1, kScriptWidgetMissionLink, {"Veraviri_Title", ""}),
                             scriptUi(2, kScriptWidgetText, {"", "Header", ""}),
                             scriptUi(3, kScriptWidgetProgressBar, {"T", "t", "1", "2", "red", "", slot.c_str()}),
                             scriptUi(4, kScriptWidgetProgressBar, {"U", "u", "1", "2", "gold", "", "0"})}));
    windowSetMode(kWdwScriptUi, kWdwOpen);
    windowSetDims(kWdwScriptUi, 100, 100, kZoneEventWidth, 200);
    // Draws one frame into an empty sprite list and counts the bracket's sprites. The list is
    // emptied again afterwards, so calls do not add up.
    auto brackets = [] {
        spriteListReset();
        zoneEventWindow(kWdwScriptUi);
        int n = 0;
        for (int i = 0; i < spriteListCount(); ++i) n += spriteListGet(i)->atlasTexture == &bracket;
        spriteListReset();
        return n;
    };
    // The second bar has slot 0 and so no entity, which is why it adds no corners.
    EXPECT_EQ(brackets(), 4) << "one piece at each corner of the first bar alone";
    // A click inside the first bar (from 45 below the top, 58 high) targets the entity.
    float x = 0, y = 0, z = 0, w = 0, h = 0, scale = 1;
    uint32_t colour = 0, back = 0;
    // The position and scale are read back from the window, so the click point holds whatever
    // scale is in force.
    ASSERT_TRUE(windowGetDims(kWdwScriptUi, &x, &y, &z, &w, &h, &scale, &colour, &back));
    // 60 below the top falls inside the first bar, which covers 45 to 103. The offsets are scaled
    // as the window's contents are.
    const int cx = int(x + 50 * scale), cy = int(y + 60 * scale);
    // The mouse state must be set before the window runs, since the click is noticed during
    // drawing.
    hudtest::mouseFrame(float(cx), float(cy), kMouseClick);
    zoneEventWindow(kWdwScriptUi);
    EXPECT_EQ(targetSelection().target, other);
    mouseResetForTests();
    // The lookup is global, so it is removed here. Later tests would otherwise get this bracket
    // and no other art.
    uiArtSetLookup(nullptr);
}

}  // namespace
