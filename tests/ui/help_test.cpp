// The help window: help.txt through the parser, who sees which categories and entries, which
// text an entry shows, the helper status question asked once, and the status command.
#include <string>
#include <vector>

#include "../widgets/widgetfixture.h"
#include "cmdrecorder.h"
#include "app/services.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entservices.h"
#include "ui/uihelp.h"
#include "widgets/uidialog.h"

namespace {

// A reference to the recorder's own list, not a copy, so commands that run after start-up show up
// here when a test compares them.
std::vector<std::string>& g_ran = uitest::CommandRecorder::lines();
// The entity, its record and the status have static storage because the lambdas installed in SetUp
// capture nothing and can only reach globals. They outlive each test, which is why SetUp fills
// them afresh.
Entity g_player{};
EntPlayer g_record{};
int g_status = 0;

// The tests index into this text by position: category 0 is open to all and holds, in order, an
// untyped entry with three texts, a hero-only one with a sub-entry, a villain-only one and a
// Roreduzaro-only one; categories 1 to 3 repeat the three restricted types. Append rather than
// insert. VillianOnly is the spelling the parser maps to kHelpVillainOnly, so it must stay as it
// is.
constexpr char kHelp[] =
    "Category\n{\n"
    "\tName HelpBasics\n"
    "\tType All\n"
    "\tItem\n\t{\n\t\tName HelpMoving\n\t\tText HelpMovingText\n\t\tV_Text HelpMovingVillain\n"
    "\t\tP_Text HelpMovingRoreduzaro\n\t}\n"
    "\tItem\n\t{\n\t\tName HelpFlying\n\t\tType HeroOnly\n\t\tText HelpFlyingText\n"
    "\t\tSubItem\n\t\t{\n\t\t\tName HelpGliding\n\t\t\tText HelpGlidingText\n\t\t}\n\t}\n"
    "\tItem\n\t{\n\t\tName HelpPlotting\n\t\tType VillianOnly\n\t\tText HelpPlottingText\n\t}\n"
    "\tItem\n\t{\n\t\tName HelpCity\n\t\tType RoreduzaroOnly\n\t\tText HelpCityText\n\t}\n"
    "}\n"
    "Category\n{\n\tName HelpHeroes\n\tType HeroOnly\n}\n"
    "Category\n{\n\tName HelpVillains\n\tType VillianOnly\n}\n"
    "Category\n{\n\tName HelpRoreduzaro\n\tType RoreduzaroOnly\n}\n";

// Each test runs with a made-up player and a helper status read from g_status, put in place
// through the movement services and the help hooks.
class Help : public widgettest::GameWindowsFixture {
protected:
    void SetUp() override {
        GameWindowsFixture::SetUp();
        helpResetForTests();
        dialogClearQueue(0);
        dialogClearQueue(1);
        recorder_.start();
        // The services are saved whole and only playerPtr is replaced in a copy, so the other
        // entries keep working and TearDown can put the exact table back.
        saved_ = entSvcMovement();
        EntMovementServices m = saved_;
        m.playerPtr = [] { return &g_player; };
        entSvcSetMovement(m);
        // Assigning a new Entity also replaces its pl pointer, so the record has to be attached
        // after this line.
        g_player = Entity{};
        g_record = EntPlayer{};
        g_player.pl = &g_record;
        // 0 is the unset status, the one that makes the help window ask its question.
        g_status = 0;
        HelpHooks hooks;
        hooks.helperStatus = [] { return g_status; };
        helpSetHooks(hooks);
    }
    void TearDown() override {
        entSvcSetMovement(saved_);
        recorder_.stop();
        dialogClearQueue(0);
        dialogClearQueue(1);
        helpResetForTests();
        GameWindowsFixture::TearDown();
    }
    static HelpViewer viewer(bool villain, int roreduzaro) {
        HelpViewer v;
        v.villain = villain;
        v.roreduzaro = roreduzaro;
        return v;
    }
    uitest::CommandRecorder recorder_;
    EntMovementServices saved_;
};

// Sizes are checked with ASSERT before the elements are indexed, so a short parse ends the test
// instead of reading past a vector. Text with no category at all makes the parser return false.
TEST_F(Help, FileReadsCategoriesEntriesAndSubEntries) {
    std::vector<HelpCategory> cats;
    ASSERT_TRUE(helpParse(kHelp, &cats));
    ASSERT_EQ(cats.size(), 4u);
    EXPECT_EQ(cats[0].name, "HelpBasics");
    ASSERT_EQ(cats[0].items.size(), 4u);
    EXPECT_EQ(cats[0].items[0].villainText, "HelpMovingVillain");
    EXPECT_EQ(cats[0].items[1].type, kHelpHeroOnly);
    ASSERT_EQ(cats[0].items[1].subItems.size(), 1u);
    EXPECT_EQ(cats[0].items[1].subItems[0].text, "HelpGlidingText");
    EXPECT_EQ(cats[1].type, kHelpHeroOnly);
    EXPECT_EQ(cats[2].type, kHelpVillainOnly);
    EXPECT_EQ(cats[3].type, kHelpRoreduzaroOnly);
    std::vector<HelpCategory> none;
    EXPECT_FALSE(helpParse("", &none));
}

TEST_F(Help, WhoSeesWhat) {
    std::vector<HelpCategory> cats;
    ASSERT_TRUE(helpParse(kHelp, &cats));
    // Each row is a viewer followed by what that viewer sees. Category 0 is of type All and has no
    // column, since it must be visible to every viewer.
    struct Case {
        bool villain;
        int roreduzaro;
        bool heroCat, villainCat, roreduzaroCat, heroItem, villainItem, roreduzaroItem;
    } cases[] = {
        {false, 0, true, false, false, true, false, false},
        {true, 0, false, true, false, false, true, false},   // a villain never sees hero-only rows
        {false, 6, true, false, false, true, false, false},  // status 6 sees no Roreduzaro category
        {false, 3, true, false, true, true, false, false},   // 3: the category, not the entries
        {false, 1, true, false, true, true, false, true},
    };
    for (const Case& c : cases) {
        // The failure label prints the two viewer fields side by side: 03 means not a villain,
        // with status 3.
        const HelpViewer v = viewer(c.villain, c.roreduzaro);
        EXPECT_TRUE(helpCategoryVisible(cats[0], v));
        EXPECT_EQ(helpCategoryVisible(cats[1], v), c.heroCat) << c.villain << c.roreduzaro;
        EXPECT_EQ(helpCategoryVisible(cats[2], v), c.villainCat) << c.villain << c.roreduzaro;
        EXPECT_EQ(helpCategoryVisible(cats[3], v), c.roreduzaroCat) << c.villain << c.roreduzaro;
        EXPECT_EQ(helpItemVisible(cats[0].items[1], v), c.heroItem) << c.villain << c.roreduzaro;
        EXPECT_EQ(helpItemVisible(cats[0].items[2], v), c.villainItem) << c.villain << c.roreduzaro;
        EXPECT_EQ(helpItemVisible(cats[0].items[3], v), c.roreduzaroItem) << c.villain << c.roreduzaro;
    }
}

// The Roreduzaro text outranks the villain one: a villain with status 2 gets P_Text, and with
// status 0 gets V_Text. An entry that lacks the viewer's own variant falls back to Text.
TEST_F(Help, EntryTextByViewer) {
    std::vector<HelpCategory> cats;
    ASSERT_TRUE(helpParse(kHelp, &cats));
    const HelpItem& moving = cats[0].items[0];
    const HelpItem& flying = cats[0].items[1];
    EXPECT_EQ(helpItemText(moving, viewer(false, 0)), "HelpMovingText");
    EXPECT_EQ(helpItemText(moving, viewer(true, 0)), "HelpMovingVillain");
    EXPECT_EQ(helpItemText(moving, viewer(true, 2)), "HelpMovingRoreduzaro");
    EXPECT_EQ(helpItemText(flying, viewer(true, 0)), "HelpFlyingText");  // no V_Text: its Text
}

TEST_F(Help, UnsetStatusIsAskedOnceAndTheAnswerRunsTheCommand) {
    // ASSERT, because the pointer is called just below and a null one would crash the whole run.
    ASSERT_NE(svcUi().helpLoad, nullptr);
    helpInstall();
    svcUi().helpLoad();  // no help file here: an empty list, the combo box made
    EXPECT_TRUE(helpCategories().empty());
    windowSetMode(kHelpWindow, kWdwOpen);
    widgettest::mouseFrame(0, 0);
    helpWindow();
    ASSERT_NE(dialogFront(), nullptr);
    EXPECT_STREQ(dialogFront()->text, "DoYouWantToFlagForHelp");
    // Later checks are relative to this length, so they hold however many dialogs are queued along
    // with the question.
    const size_t queued = dialogQueueList().size();
    helpWindow();
    EXPECT_EQ(dialogQueueList().size(), queued);  // not asked again
    // The button is picked by its text key, and the choice must reach the command line as status
    // 1.
    dialogAnswerByText("HelperStatusHelpMe");
    EXPECT_EQ(g_ran, (std::vector<std::string>{"sethelperstatus 1"}));
    // g_status still reports 0 here, so what holds the question back is the window's memory of
    // having asked, not a changed status. The queue is one shorter because the answered dialog has
    // left it.
    helpWindow();
    EXPECT_EQ(dialogQueueList().size(), queued - 1);
    // A chosen status asks nothing.
    helpResetForTests();
    // The reset goes first so that the memory of the earlier question cannot be what keeps the
    // queue still; the hook now reports 3 instead of 0.
    helpSetHooks({[] { return 3; }, nullptr});
    helpWindow();
    EXPECT_EQ(dialogQueueList().size(), queued - 1);
}

}  // namespace
