// The SMF view: nothing while its window opens, one layout per width change, the text moved by
// the tabs and the scroll while the clip keeps it inside, and a view without a block.
#include "../font/smffixture.h"

#include "font/smf.h"
#include "ui/uiwindows.h"
#include "widgets/uismfview.h"
#include "widgets/uitabcontrol.h"

#include <algorithm>

namespace {

using namespace uitest;

// Tests store what they create in view_ and tabs_, and TearDown frees both. A test that creates no
// tabs leaves tabs_ null, and that null goes to uiTabControlDestroy.
class SmfViews : public smftest::SmfFixture {
protected:
    void SetUp() override {
        SmfFixture::SetUp();
        windowsResetForTests();
        windowInitAll(true);
        scrollBarResetArtForTests();
        // No events and the pointer at (0, 0), away from the view, so no input left by an earlier
        // test reaches the bar or the tabs.
        mouseSetFrameForTests(nullptr, 0, 0, 0);
    }
    void TearDown() override {
        // The view goes before the tabs, since its tabs field may point at them.
        smfView_Destroy(view_);
        uiTabControlDestroy(tabs_);
        windowsResetForTests();
        scrollBarResetArtForTests();
        SmfFixture::TearDown();
    }
    // A screen view at (100, 200), 300 x 60.
    SMFView* screenView(const char* text) {
        view_ = smfView_Create(0);
        view_->text = text;
        view_->originX = 100;
        view_->originY = 200;
        view_->originZ = 10;
        view_->scrollBarX = 420;
        view_->attributes = &defaults_;
        // The view spans x 100 to 400 and y 200 to 260, which leaves the bar 20 to the right of
        // it. Setting the size also makes the first draw lay the text out.
        smfView_SetSize(view_, 300, 60);
        return view_;
    }
    // The top of the highest glyph drawn (sprites of the text only).
    static float textTop() {
        // This value is returned unchanged when the list holds no text sprite.
        float top = 1e9f;
        // The tab strip and the scroll bar file their sprites in the same list, so they are told
        // apart by art name; otherwise a strip at the top of the view would count as the text.
        for (const Drawn& d : drawn())
            if (d.name.find("map_tab") == std::string::npos && d.name.find("scrollbar") == std::string::npos &&
                d.name.find("arrow") == std::string::npos)
                top = std::min(top, d.y);
        return top;
    }
    SMFView* view_ = nullptr;
    UITabControl* tabs_ = nullptr;
};

TEST_F(SmfViews, AViewInAnOpeningWindowDrawsNothingUntilTheWindowIsOpen) {
    view_ = smfView_Create(kWdwMap);
    view_->text = "Veraviri";
    view_->attributes = &defaults_;
    smfView_SetSize(view_, 200, 80);
    windowSetMode(kWdwMap, kWdwGrowing);
    // The counter runs on across views and tests, so only its difference from this value means
    // anything.
    const int formats = smf_FormatCount();
    smfView_Draw(view_);
    EXPECT_EQ(spriteListCount(), 0);
    // The closed view skips the layout as well as the sprites, so the first open draw has to do
    // it.
    EXPECT_EQ(smf_FormatCount(), formats);
    windowSetMode(kWdwMap, kWdwOpen);
    smfView_Draw(view_);
    EXPECT_GT(spriteListCount(), 0);
    EXPECT_EQ(smf_FormatCount(), formats + 1);
    // Draws append to the list, so it is emptied before the shrinking window is checked for zero
    // sprites.
    spriteListReset();
    windowSetMode(kWdwMap, kWdwShrinking);
    smfView_Draw(view_);
    EXPECT_EQ(spriteListCount(), 0);
}

TEST_F(SmfViews, AWidthChangeLaysTheTextOutOnceAndAnUnchangedViewNever) {
    screenView("Veraviri walks the long road home");
    const int formats = smf_FormatCount();
    smfView_Draw(view_);
    smfView_Draw(view_);
    EXPECT_EQ(smf_FormatCount(), formats + 1);
    // Going from 300 to 200 wide only raises the flag. The first of the next two draws does the
    // layout and lowers it, and the second reuses the result.
    smfView_SetSize(view_, 200, 60);
    EXPECT_TRUE(view_->relayout);
    smfView_Draw(view_);
    smfView_Draw(view_);
    EXPECT_EQ(smf_FormatCount(), formats + 2);
    EXPECT_FALSE(view_->relayout);
    // The same size again must leave the flag down, or a caller that sets the size every frame
    // would pay for a layout every frame.
    smfView_SetSize(view_, 200, 60);
    EXPECT_FALSE(view_->relayout);
}

TEST_F(SmfViews, TabsMoveTheTextDownAndTheScrollMovesItUpInsideTheClip) {
    screenView("one<br>two<br>three<br>four<br>five<br>six");
    smfView_Draw(view_);
    const float plain = textTop();
    EXPECT_GE(plain, 200);
    // Sprite tops from the draw without tabs or scroll, which the scrolled glyphs are matched
    // against below.
    std::vector<float> unscrolled;
    for (const Drawn& d : drawn()) unscrolled.push_back(d.y);
    tabs_ = uiTabControlCreate(nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0);
    uiTabControlAdd(tabs_, "Alpha", nullptr);
    view_->tabs = tabs_;
    spriteListReset();
    smfView_Draw(view_);
    // The single row of tabs takes 21 from the top of the view.
    EXPECT_NEAR(textTop(), plain + 21, 0.5);
    // The tabs come off again so that the scroll alone accounts for the difference from the
    // recorded tops.
    view_->tabs = nullptr;
    // The text is taller than the view: the bar scrolls it, and what leaves the view is cut.
    view_->scrollBar.offset = 40;
    spriteListReset();
    smfView_Draw(view_);
    EXPECT_GE(textTop(), 200);
    int shifted = 0;
    for (const Drawn& d : drawn()) {
        if (d.name.find("scrollbar") != std::string::npos || d.name.find("arrow") != std::string::npos) continue;
        // Each glyph stands 40 above where it stood, or came from below the view.
        const bool seen = std::find_if(unscrolled.begin(), unscrolled.end(),
                                       [&](float y) { return std::abs(y - (d.y + 40)) < 0.01f; }) != unscrolled.end();
        // A glyph now at 215 stood at 255, at the lower edge, where the first draw may have left
        // it out; from 250 down a missing match is therefore accepted.
        EXPECT_TRUE(seen || d.y + 40 >= 250) << d.y;
        shifted += seen;
    }
    // At least one glyph must match a recorded top, so the loop cannot pass on an empty list or on
    // new glyphs alone.
    EXPECT_GT(shifted, 0);
    for (const Drawn& d : drawn()) {
        if (d.name.find("scrollbar") == std::string::npos && d.name.find("arrow") == std::string::npos) {
            // The view ends at 200 + 60 = 260; the half unit is tolerance.
            EXPECT_LE(d.y + d.h, 260.5f) << d.name;
        }
    }
    // Drawing must keep the caller's offset, neither resetting nor clamping it here.
    EXPECT_EQ(view_->scrollBar.offset, 40);
}

TEST_F(SmfViews, AViewWithoutABlockReportsNoHeight) {
    screenView("Veraviri");
    EXPECT_GT(smfView_UpdateText(view_), 0);
    smfblock_Destroy(view_->block);
    // The view is used again below and destroyed in TearDown, so it must not keep the freed
    // pointer.
    view_->block = nullptr;
    // Raised by hand to show that the call lowers the flag even when there is nothing to lay out.
    view_->relayout = 1;
    EXPECT_EQ(smfView_UpdateText(view_), -1);
    EXPECT_FALSE(view_->relayout);
    smfView_Draw(view_);
    EXPECT_EQ(spriteListCount(), 0);
    EXPECT_EQ(smfView_UpdateText(nullptr), -1);
}

}  // namespace

// Through the program's installs: a window's content, drawn by the frame step's window pass,
// shows its view only from the frame its window is open.
#include "entity/entity.h"
#include "widgetfixture.h"

// SetUp reads this, so the test program links only together with the object that defines it.
extern "C" const bool vtrSubsystemInterface;

namespace {

// The content callback captures nothing, so it reaches the view through this global.
SMFView* g_windowView = nullptr;
int g_contentCalls = 0;

class SmfViewsInstalled : public SmfViews {
protected:
    void SetUp() override {
        SmfViews::SetUp();
        // A fatal failure here makes the framework skip the test body, while TearDown still runs.
        ASSERT_TRUE(vtrSubsystemInterface);
        widgettest::installProgramOverFakes([] { return &player_; });
        menu(MENU_GAME);
        windowInitAll(true);
        windowResetDefaults();
    }
    void TearDown() override {
        // The callback goes first: the base TearDown frees the view that g_windowView still points
        // at.
        windowSetDrawFunction(kWdwInfo, nullptr);
        SmfViews::TearDown();
    }
    // Static, so that the lambda without captures can return its address and the entity outlives
    // each test that installs it.
    static inline Entity player_{};
};

TEST_F(SmfViewsInstalled, TheWindowPassDrawsTheViewOnceItsWindowIsOpen) {
    view_ = smfView_Create(kWdwInfo);
    view_->text = "one<br>two<br>three<br>four<br>five<br>six<br>seven<br>eight";
    view_->attributes = &defaults_;
    smfView_SetSize(view_, 200, 60);
    g_windowView = view_;
    g_contentCalls = 0;
    // Static because the lambda captures nothing; it therefore keeps its content between runs and
    // is cleared before use.
    static std::vector<std::pair<int, int>> calls;  // {mode, sprites the view filed}
    calls.clear();
    windowSetDrawFunction(kWdwInfo, [] {
        ++g_contentCalls;
        // Other windows may file sprites in the same frame, so only the growth during this call is
        // counted.
        const int before = spriteListCount();
        smfView_Draw(g_windowView);
        calls.push_back({windowGetMode(kWdwInfo), spriteListCount() - before});
        return 0;
    });
    windowSetMode(kWdwInfo, kWdwGrowing);
    const int formats = smf_FormatCount();
    for (int frame = 0; frame < 10; ++frame) {
        svcUi().serveMenus();
        spriteListReset();
    }
    // The callback runs once a frame even while the window grows, so the view itself has to hold
    // back. This is fatal because front and back below need a filled list.
    ASSERT_EQ(int(calls.size()), 10);
    EXPECT_EQ(calls.front().first, kWdwGrowing);
    for (const auto& [mode, sprites] : calls) {
        if (mode == kWdwOpen) {
            EXPECT_GT(sprites, 0);
        } else {
            EXPECT_EQ(sprites, 0);
        }
    }
    // Ten frames are enough to finish opening, which also proves that the open branch above was
    // reached.
    EXPECT_EQ(calls.back().first, kWdwOpen);
    EXPECT_EQ(smf_FormatCount(), formats + 1);  // laid out once, the frames after it reuse it
}

}  // namespace
