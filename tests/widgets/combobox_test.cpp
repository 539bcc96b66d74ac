// The combo box: the size rule of the initialisers, opening at 0.3 a frame-time unit, picking a
// row, a press on the open box closing it without reopening, the "all" entry's rules, a hidden
// current element giving way, the selected mask's aliasing and the id list, the window gate and
// the one whole-screen clip a call pushes and pops.
#include "widgetfixture.h"

#include "app/mainloop.h"
#include "ui/uiwindows.h"
#include "widgets/uicombobox.h"
#include "widgets/uiownerhooks.h"
#include "widgets/uiscrollbar.h"

namespace {

using namespace uitest;
using namespace widgettest;

constexpr float kX = 100, kY = 100, kW = 120;

class ComboBoxes : public GameWindowsFixture {
protected:
    void SetUp() override {
        GameWindowsFixture::SetUp();
        art("chat_separator_arrow_down.tga", 10, 8);
        art("Context_checkbox_empty.tga", 10, 10);
        art("Context_checkbox_filled.tga", 10, 10);
        strings_ = {"Veraviri", "Ondalo", "Pessik"};
    }
    void TearDown() override {
        comboboxClear(&box_);
        widgetSetOwnerHooks({});
        GameWindowsFixture::TearDown();
    }
    // Frames with nothing happening until the list is fully open.
    void openFully(ComboBox* cb) {
        mouseFrame(int(kX + 5), int(kY + 5), {leftEvent(int(kX + 5), int(kY + 5), kMouseDown)});
        comboboxDisplay(cb);
        ASSERT_EQ(cb->open, 1);
        for (int i = 0; i < 4; ++i) {
            mouseFrame(0, 0);
            comboboxDisplay(cb);
        }
        ASSERT_FLOAT_EQ(cb->openFraction, 1.0f);
    }
    // The middle of visible row r of a downward list of a box 24 high at scale 1.
    static int rowY(int r) { return int(kY + 24 + 15 * r + 7); }
    const char* releaseOnRow(ComboBox* cb, int r) {
        mouseFrame(int(kX + 30), rowY(r), {leftEvent(int(kX + 30), rowY(r), kMouseUp)});
        return comboboxDisplay(cb);
    }

    ComboBox box_;
    std::vector<const char*> strings_;
};

TEST_F(ComboBoxes, InitialisersSetTypeSizeAndPicked) {
    struct Case {
        float height, want;
    } cases[] = {{25, 24}, {26, 26}, {10, 24}, {40, 40}};
    for (const Case& c : cases) {
        ComboBox cb;
        comboboxInit(&cb, 1, 2, 3, 80, c.height, 100, &strings_, 0);
        EXPECT_EQ(cb.type, kComboStrings);
        EXPECT_FLOAT_EQ(cb.height, c.want) << c.height;
        EXPECT_FLOAT_EQ(cb.listWidth, 80);
        EXPECT_EQ(cb.picked, 1);
        ComboBox multi;
        comboboxInitMulti(&multi, 1, 2, 3, 80, c.height, 100, 0);
        EXPECT_EQ(multi.type, kComboElements);
        EXPECT_FLOAT_EQ(multi.height, c.want);
    }
    ComboBox titled;
    comboboxInitTitle(&titled, "ChannelsTitle", 0, 0, 0, 80, 150, 100, 0, 0, 1);
    EXPECT_EQ(titled.type, kComboTitled);
    EXPECT_FLOAT_EQ(titled.height, 24);
    ASSERT_EQ(titled.elements.size(), 1u);
    EXPECT_EQ(titled.elements[0]->text, "AllString");
    EXPECT_EQ(titled.elements[0]->selected, 1);
    EXPECT_EQ(titled.elements[0]->id, 0);
    EXPECT_EQ(titled.elements[0]->textColour, 0xFFFFFFFFu);
    // Nothing is added to a box that was never initialised, and clearing it is harmless.
    ComboBox none;
    EXPECT_EQ(comboboxAddElementSimple(&none, 0, nullptr, "Ondalo", 4), -1);
    comboboxClear(&none);
    EXPECT_EQ(comboboxDisplay(&none), nullptr);
    EXPECT_EQ(spriteListCount(), 0);
}

TEST_F(ComboBoxes, OpensAtPointThreeAUnitAndPicksARow) {
    comboboxInit(&box_, kX, kY, 10, kW, 24, 150, &strings_, 0);
    const int clips = clipperGetCount();
    mouseFrame(int(kX + 5), int(kY + 5), {leftEvent(int(kX + 5), int(kY + 5), kMouseDown)});
    EXPECT_EQ(comboboxDisplay(&box_), nullptr);
    EXPECT_EQ(box_.open, 1);
    EXPECT_EQ(clipperGetCount(), clips) << "one whole-screen entry pushed and popped";
    const float want[] = {0.3f, 0.6f, 0.9f, 1.0f, 1.0f};
    for (float w : want) {
        mouseFrame(0, 0);
        comboboxDisplay(&box_);
        EXPECT_NEAR(box_.openFraction, w, 1e-5f);
        EXPECT_EQ(clipperGetCount(), clips);
    }
    // The release on the second row chooses it and closes the list.
    const char* chosen = releaseOnRow(&box_, 1);
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen, "Ondalo");
    EXPECT_EQ(box_.current, 1);
    EXPECT_EQ(box_.changed, 1);
    EXPECT_EQ(box_.open, 0);
    // Closing runs back down at the same rate, and the next call clears changed.
    mouseFrame(0, 0);
    EXPECT_EQ(comboboxDisplay(&box_), nullptr);
    EXPECT_EQ(box_.changed, 0);
    EXPECT_NEAR(box_.openFraction, 0.7f, 1e-5f);
}

TEST_F(ComboBoxes, APressOnTheOpenBoxClosesWithoutReopening) {
    comboboxInit(&box_, kX, kY, 10, kW, 24, 150, &strings_, 0);
    openFully(&box_);
    mouseFrame(int(kX + 5), int(kY + 5), {leftEvent(int(kX + 5), int(kY + 5), kMouseDown)});
    comboboxDisplay(&box_);
    EXPECT_EQ(box_.open, 0);
    // A right press outside closes too; a left press inside the list does not.
    openFully(&box_);
    mouseFrame(int(kX + 30), rowY(0), {leftEvent(int(kX + 30), rowY(0), kMouseDown)});
    comboboxDisplay(&box_);
    EXPECT_EQ(box_.open, 1);
    mouseFrame(600, 600, {rightEvent(600, 600, kMouseDown)});
    comboboxDisplay(&box_);
    EXPECT_EQ(box_.open, 0);
    // A locked box does not open.
    box_.locked = 1;
    mouseFrame(int(kX + 5), int(kY + 5), {leftEvent(int(kX + 5), int(kY + 5), kMouseDown)});
    comboboxDisplay(&box_);
    EXPECT_EQ(box_.open, 0);
}

TEST_F(ComboBoxes, TheAllEntryAndTheOthersExcludeEachOther) {
    comboboxInitTitle(&box_, "ChannelsTitle", kX, kY, 10, kW, kW, 150, 0, 0, 1);
    comboboxAddElementSimple(&box_, 0, nullptr, "Veraviri", 1);
    comboboxAddElementSimple(&box_, 0, nullptr, "Ondalo", 2);
    openFully(&box_);
    auto ticked = [&] {
        std::vector<int> t;
        for (const auto& e : box_.elements) t.push_back(e->selected);
        return t;
    };
    releaseOnRow(&box_, 1);
    EXPECT_EQ(ticked(), (std::vector<int>{0, 1, 0})) << "ticking an entry unticks all";
    EXPECT_EQ(box_.open, 1) << "the titled list stays open";
    mouseFrame(0, 0);
    comboboxDisplay(&box_);
    releaseOnRow(&box_, 2);
    EXPECT_EQ(ticked(), (std::vector<int>{0, 1, 1}));
    for (int r : {1, 2}) {
        mouseFrame(0, 0);
        comboboxDisplay(&box_);
        releaseOnRow(&box_, r);
    }
    EXPECT_EQ(ticked(), (std::vector<int>{1, 0, 0})) << "unticking the last one ticks all again";
    box_.elements[1]->selected = box_.elements[2]->selected = 1;
    box_.elements[0]->selected = 0;
    mouseFrame(0, 0);
    comboboxDisplay(&box_);
    releaseOnRow(&box_, 0);
    EXPECT_EQ(ticked(), (std::vector<int>{1, 0, 0})) << "choosing all clears the others";
    EXPECT_EQ(box_.changed, 1);
}

TEST_F(ComboBoxes, AHiddenCurrentElementMovesToTheFirstVisibleAndReportsIt) {
    comboboxInitMulti(&box_, kX, kY, 10, kW, 24, 150, 0);
    comboboxAddElement(&box_, 0, nullptr, "Veraviri", "VeraviriHeader", 5, 0, 0);
    comboboxAddElement(&box_, 0, nullptr, "Ondalo", "OndaloHeader", 6, 0, 0);
    comboboxAddElement(&box_, 0, nullptr, "Pessik", "PessikHeader", 7, 0, 0);
    comboboxSetCurrentById(&box_, 5);
    comboboxSetElementVisible(&box_, 5, 0);
    comboboxSetElementVisible(&box_, 6, 0);
    mouseFrame(0, 0);
    comboboxDisplay(&box_);
    EXPECT_EQ(box_.current, 2);
    EXPECT_EQ(box_.changed, 1);
    EXPECT_EQ(comboboxGetSelectedId(&box_), 7);
    // The header shows the current element's header text.
    bool shownHeader = false;
    for (const PrintedText& t : artBook().printed) shownHeader = shownHeader || t.text == "PessikHeader";
    EXPECT_TRUE(shownHeader);
    // A current index outside the elements becomes 0 (here hidden, so the first visible).
    box_.current = 9;
    mouseFrame(0, 0);
    comboboxDisplay(&box_);
    EXPECT_EQ(box_.current, 2);
    // Hidden elements take no row: visible row 0 is "Pessik".
    openFully(&box_);
    releaseOnRow(&box_, 0);
    EXPECT_EQ(box_.current, 2);
    EXPECT_EQ(box_.open, 0);
}

TEST_F(ComboBoxes, QueriesOverElementsAndTheMaskAliasing) {
    comboboxInitTitle(&box_, "ChannelsTitle", 0, 0, 0, 80, 80, 100, 0, 0, 0);
    comboboxAddElementSimple(&box_, 1, nullptr, "Veraviri", 0);
    comboboxAddElementSimple(&box_, 1, nullptr, "Ondalo", 33);
    comboboxAddElementSimple(&box_, 0, nullptr, "Pessik", 4);
    EXPECT_EQ(comboboxGetSelectedMask(&box_), 0x3u) << "ids are taken modulo 32";
    EXPECT_EQ(comboboxGetSelectedIds(&box_), (std::vector<int>{0, 33})) << "the id list keeps them apart";
    EXPECT_TRUE(comboboxIsSelected(&box_, 33));
    EXPECT_FALSE(comboboxIsSelected(&box_, 4));
    comboboxSetSelectedMask(&box_, 1u << 4);
    EXPECT_EQ(comboboxGetSelectedIds(&box_), (std::vector<int>{4}));
    comboboxSelectById(&box_, 33);
    EXPECT_EQ(comboboxGetSelectedIds(&box_), (std::vector<int>{33, 4}));
    EXPECT_EQ(comboboxFindElement(&box_, 4), 2);
    EXPECT_EQ(comboboxFindElement(&box_, 8), -1);
    EXPECT_EQ(comboboxFindElement(nullptr, 4), -1);
    box_.current = -1;
    EXPECT_EQ(comboboxGetSelectedId(&box_), 4) << "no current: the selected element with the highest index";
    comboboxSetSelectedMask(&box_, 0);
    EXPECT_EQ(comboboxGetSelectedId(&box_), -1);
    comboboxSetElementRaw(&box_, 4);
    EXPECT_EQ(box_.elements[2]->flags, 6);
    // The zone map's options box is asked through the HUD's hook.
    EXPECT_FALSE(mapOptionsComboHasId(4));
    static ComboBox* s_map = &box_;
    WidgetOwnerHooks hooks;
    hooks.mapOptionsCombo = [] { return s_map; };
    widgetSetOwnerHooks(hooks);
    EXPECT_TRUE(mapOptionsComboHasId(4));
    EXPECT_FALSE(mapOptionsComboHasId(5));
}

TEST_F(ComboBoxes, ABoxInAClosedWindowDrawsNothingAndFollowsAnOpenOne) {
    comboboxInit(&box_, 10, 10, 1, kW, 24, 150, &strings_, kWdwMap);
    windowSetMode(kWdwMap, kWdwClosed);
    mouseFrame(0, 0);
    EXPECT_EQ(comboboxDisplay(&box_), nullptr);
    EXPECT_EQ(spriteListCount(), 0);
    windowSetMode(kWdwMap, kWdwOpen);
    mouseFrame(0, 0);
    comboboxDisplay(&box_);
    EXPECT_GT(spriteListCount(), 0);
    float wx = 0, wy = 0, ws = 1;
    windowGetDims(kWdwMap, &wx, &wy, nullptr, nullptr, nullptr, &ws, nullptr, nullptr);
    const std::vector<Drawn> list = drawn();
    const Drawn* arrow = findDrawn(list, "chat_separator_arrow_down.tga");
    ASSERT_NE(arrow, nullptr);
    EXPECT_NEAR(arrow->x, wx + 10 * ws + (kW - 10 - 6) * ws, 0.5f);
}

TEST_F(ComboBoxes, TheOlderLooksShowTheEmptyTextAndPickOnAPress) {
    std::vector<const char*> names = {"None", "Veraviri", "Ondalo"};
    comboboxInit(&box_, kX, kY, 10, kW, 24, 150, &names, 0);
    auto shown = [](const std::string& text) {
        for (const PrintedText& t : artBook().printed)
            if (t.text == text) return true;
        return false;
    };
    mouseFrame(0, 0);
    EXPECT_EQ(comboboxDisplayScaled(&box_, "NoChoiceYet", 0, 1, 1), 0);
    EXPECT_TRUE(shown("NoChoiceYet")) << "\"None\" shows the empty text";
    artBook().printed.clear();
    mouseFrame(0, 0);
    comboboxDisplayScaled(&box_, nullptr, 0, 1, 1);
    EXPECT_TRUE(shown(". . . ."));
    // noOpen keeps it shut; otherwise a press opens it and a press on a row (18 apart, from 5
    // below the box) picks and closes.
    mouseFrame(int(kX + 5), int(kY + 5), {leftEvent(int(kX + 5), int(kY + 5), kMouseDown)});
    comboboxDisplayScaled(&box_, nullptr, 1, 1, 1);
    EXPECT_EQ(box_.open, 0);
    mouseFrame(int(kX + 5), int(kY + 5), {leftEvent(int(kX + 5), int(kY + 5), kMouseDown)});
    comboboxDisplayScaled(&box_, nullptr, 0, 1, 1);
    ASSERT_EQ(box_.open, 1);
    const int row2 = int(kY + 24 + 5 + 2 * 18 + 10);  // below the 25-high box of row 1
    mouseFrame(int(kX + 30), row2, {leftEvent(int(kX + 30), row2, kMouseDown)});
    EXPECT_EQ(comboboxDisplayScaled(&box_, nullptr, 0, 1, 1), 2);
    EXPECT_EQ(box_.open, 0);
    // The mouse leaving the box and its list closes an open one.
    mouseFrame(int(kX + 5), int(kY + 5), {leftEvent(int(kX + 5), int(kY + 5), kMouseDown)});
    comboboxDisplayScreen(&box_);
    ASSERT_EQ(box_.open, 1);
    mouseFrame(900, 700);
    comboboxDisplayScreen(&box_);
    EXPECT_EQ(box_.open, 0);
}

// Entries that are not translated (empty, or with a format sign) are printed from the list's
// own strings: the header and the open rows read no temporary.
TEST_F(ComboBoxes, UntranslatedEntriesDrawFromTheListsOwnText) {
    const std::vector<const char*> odd = {"", "50% Veraviri"};
    comboboxInit(&box_, kX, kY, 10, kW, 24, 150, &odd, 0);
    for (int current : {0, 1}) {
        box_.current = current;
        mouseFrame(0, 0);
        comboboxDisplay(&box_);
    }
    mouseFrame(int(kX + 5), int(kY + 5), {leftEvent(int(kX + 5), int(kY + 5), kMouseDown)});
    for (int i = 0; i < 5; ++i) {
        comboboxDisplay(&box_);
        mouseFrame(0, 0);
    }
    EXPECT_EQ(box_.open, 1);
}

}  // namespace
