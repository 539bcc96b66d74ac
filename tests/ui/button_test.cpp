// Image buttons and check boxes: results, the centred hover growth, clicks that end outside,
// disabled art, quarter-turn hit boxes, and toggling on the press.
#include "artfixture.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uitooltip.h"

#include "app/mainloop.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "ui/uibutton.h"

#include <cmath>
#include <functional>

namespace {

using namespace uitest;

// Plays one mouse frame at a time into the buttons, check boxes and small controls, and checks
// what each returns and draws. A control reads the mouse and draws in the same call, so mouse()
// has to come before the draw it is meant for. left() builds the events and mouse() installs them
// with the pointer position and the held state. Events carry their own position, which may differ
// from where the pointer is now. Sprites and printed text add up over calls, so tests reset or
// index them before reading.
MouseEvent left(int x, int y, int state) { return {x, y, 0, state, 0, 0}; }

class Buttons : public ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        menu(MENU_GAME);
        art("btn", 32, 16);
        // The size has to be set before this request, because fakeArt builds a texture once and
        // hands out the same one afterwards.
        tex_ = fakeArt("btn");
    }
    void TearDown() override {
        // The mouse-look test sets this global, and left at 1 it would suppress hovering in later
        // tests.
        g_canLook = 0;
        ArtFixture::TearDown();
    }
    // Sets up the whole mouse input for the next draw. The default arguments give a pointer with
    // no events and no button held.
    void mouse(int x, int y, std::vector<MouseEvent> events = {}, bool held = false) {
        mouseSetFrameForTests(events.data(), int(events.size()), x, y);
        mouseSetHeldForTests(kMouseButtonLeft, held);
        // A control drawn earlier may have captured the mouse, which must not carry over into the
        // next case.
        uiMouseCaptured = 0;
    }
    // Points into the art book, so it is good only until the next SetUp replaces the book.
    AtlasTex* tex_ = nullptr;
};

// Growth keeps the centre in place. Hovered, 32 x 16 grows by 1.2 to 38.4 x 19.2, and half of the
// extra 6.4 and 3.2 moves the corner from (100, 50) to (96.8, 48.4). Held, the factor is 1.1,
// which gives 35.2 x 17.6 at (98.4, 49.2).
TEST_F(Buttons, ImageButtonResultsAndHoverGrowth) {
    struct Case {
        const char* what;
        // Where the pointer is now. It decides growth and colour, while a click is judged by the
        // position in its event; the case where the mouse has left tells the two apart.
        int mx, my;
        std::vector<MouseEvent> events;
        bool held, enabled;
        // 0 is nothing, 1 the pointer over the button, 2 a drag and 3 a click. A click outranks
        // the hover result.
        int result;
        float x, y, w, h;
        uint32_t colour;
    } cases[] = {
        {"away", 500, 500, {}, false, true, 0, 100, 50, 32, 16, 0x112233ff},
        {"hovered", 110, 55, {}, false, true, 1, 96.8f, 48.4f, 38.4f, 19.2f, 0xaabbccff},
        {"held", 110, 55, {}, true, true, 1, 98.4f, 49.2f, 35.2f, 17.6f, 0xaabbccff},
        {"drag", 110, 55, {left(105, 52, kMouseDrag)}, true, true, 2, 98.4f, 49.2f, 35.2f, 17.6f, 0xaabbccff},
        // The release came inside; the mouse has since left the button.
        {"click, mouse left", 500, 500, {left(110, 55, kMouseClick)}, false, true, 3, 100, 50, 32, 16, 0x112233ff},
        {"disabled", 110, 55, {left(110, 55, kMouseClick)}, false, false, 0, 100, 50, 32, 16, kDisabledArtColour},
    };
    for (const Case& c : cases) {
        spriteListReset();
        mouse(c.mx, c.my, c.events, c.held);
        EXPECT_EQ(drawSpriteButton(tex_, 100, 50, 7, 1, 1, 0x112233ff, 0xaabbccff, c.enabled), c.result) << c.what;
        const auto list = drawn();
        // The button is a single sprite, so list[0] is the button in every case.
        ASSERT_EQ(list.size(), 1u) << c.what;
        EXPECT_NEAR(list[0].x, c.x, 1e-3) << c.what;
        EXPECT_NEAR(list[0].y, c.y, 1e-3) << c.what;
        EXPECT_NEAR(list[0].w, c.w, 1e-3) << c.what;
        EXPECT_NEAR(list[0].h, c.h, 1e-3) << c.what;
        EXPECT_EQ(list[0].rgba[0], c.colour) << c.what;
    }
}

TEST_F(Buttons, MouseLookClicksWithoutHover) {
    // With mouse look on, the pointer does not count as hovering, yet a click event inside the
    // button still returns 3.
    g_canLook = 1;
    mouse(110, 55, {left(110, 55, kMouseClick)});
    EXPECT_EQ(drawSpriteButton(tex_, 100, 50, 7, 1, 1, 0x112233ff, 0xaabbccff, true), 3);
    EXPECT_FLOAT_EQ(drawn()[0].w, 32) << "no hover growth";
}

TEST_F(Buttons, QuarterTurnSwapsTheHitBox) {
    // 32 x 16 at (100, 50) turned a quarter: the box is 16 x 32 at (108, 42), about the same centre.
    const float quarter = float(M_PI / 2);
    // The turned box covers 108..124 by 42..74 and the upright one 100..132 by 50..66. Point (110,
    // 70) lies only in the turned box and (125, 55) only in the upright one. A rotation of 0.5 is
    // no quarter turn and keeps the upright box.
    struct Case {
        float rotation;
        int mx, my;
        int result;
    } cases[] = {
        {quarter, 110, 70, 1}, {-quarter, 110, 44, 1}, {quarter, 125, 55, 0}, {0.5f, 125, 55, 1}, {0.5f, 110, 70, 0},
    };
    for (const Case& c : cases) {
        mouse(c.mx, c.my);
        EXPECT_EQ(drawSpriteButtonRotated(0xffffffff, tex_, 100, 50, 0, 1, 0xff0000ff, true, c.rotation), c.result)
            << c.rotation << " at " << c.mx << "," << c.my;
    }
    spriteListReset();
    // This differs from drawSpriteButton, which draws a disabled button in kDisabledArtColour.
    drawSpriteButtonRotated(0x123456ff, tex_, 100, 50, 0, 1, 0xff0000ff, false, quarter);
    EXPECT_EQ(drawn()[0].rgba[0], 0x123456ffu) << "a disabled rotated button keeps its colour";
}

TEST_F(Buttons, CheckboxTogglesOnThePress) {
    art("Context_checkbox_empty.tga", 20, 20);
    art("Context_checkbox_filled.tga", 20, 20);
    // told starts at -1 so that a callback that never ran cannot be mistaken for one that reported
    // 0.
    int state = 0, told = -1;
    // The callback lambda captures nothing, so it reaches the local through a static pointer,
    // which is set again on each run.
    static int* toldPtr;
    toldPtr = &told;
    CheckboxParams p{};
    p.x = 100;
    p.y = 100;
    p.z = 10;
    p.scale = 1;
    p.label = "Veraviri";  // 8 characters, 48 wide
    p.state = &state;
    p.changed = [](int s) { *toldPtr = s; };
    p.enabled = 1;

    // The press alone flips it, on the label too (box 90..158 by 90..110).
    mouse(150, 100, {left(150, 100, kMouseDown)}, true);
    EXPECT_EQ(drawCheckbox(0, &p), 1);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(told, 1);
    // The release that follows does nothing more.
    mouse(150, 100, {left(150, 100, kMouseUp), left(150, 100, kMouseClick)});
    spriteListReset();
    EXPECT_EQ(drawCheckbox(0, &p), 0);
    EXPECT_EQ(state, 1);
    auto list = drawn();
    ASSERT_EQ(list.size(), 2u) << "filled over empty";
    EXPECT_EQ(list[1].name, "Context_checkbox_filled.tga");
    ASSERT_FALSE(artBook().printed.empty());
    EXPECT_EQ(artBook().printed.back().text, "Veraviri");
    // The label starts 20, the width of the box art, to the right of x.
    EXPECT_FLOAT_EQ(artBook().printed.back().x, 120);

    // Outside, disabled, or in a window that is not shown: nothing.
    mouse(170, 100, {left(170, 100, kMouseDown)}, true);
    EXPECT_EQ(drawCheckbox(0, &p), 0);
    p.enabled = 0;
    mouse(100, 100, {left(100, 100, kMouseDown)}, true);
    spriteListReset();
    EXPECT_EQ(drawCheckbox(0, &p), 0);
    EXPECT_EQ(state, 1);
    // Disabled, the box and its label both keep their white but drop to alpha 0x88.
    EXPECT_EQ(drawn()[0].rgba[0], 0xffffff88u);
    EXPECT_EQ(artBook().printed.back().top, 0xffffff88u);
    p.enabled = 1;
    spriteListReset();
    // The box is enabled again first, so only the window, which is not shown, can be what stops it
    // from drawing.
    EXPECT_EQ(drawCheckbox(5, &p), 0);
    EXPECT_EQ(spriteListCount(), 0);
}

// In a shown window the box draws in the window's colour and keeps a tooltip over box and label.
TEST_F(Buttons, CheckboxInAShownWindow) {
    art("Context_checkbox_empty.tga", 20, 20);
    art("Context_checkbox_filled.tga", 20, 20);
    windowsResetForTests();
    menu(MENU_GAME);
    windowInitAll(true);
    windowSetMode(kWdwStatus, kWdwOpen);
    // A colour unlike the white seen without a window, so a match shows that it came from the
    // window.
    windowState(kWdwStatus)->base.colour = 0x3366ccffu;
    toolTipsResetForTests();
    int state = 0;
    CheckboxParams p{};
    p.x = 100;
    p.y = 100;
    p.z = 10;
    p.scale = 1;
    p.label = "Veraviri";
    p.state = &state;
    p.enabled = 1;
    p.tooltip = "VeraviriHelp";
    spriteListReset();
    EXPECT_EQ(drawCheckbox(kWdwStatus, &p), 0);
    const auto list = drawn();
    // State 0 draws the empty box alone; the filled piece would be a second sprite.
    ASSERT_EQ(list.size(), 1u) << "the empty box";
    EXPECT_EQ(list[0].rgba[0], 0x3366ccffu);
    EXPECT_EQ(toolTipCount(), 1);
    windowSetMode(kWdwStatus, kWdwClosed);
    spriteListReset();
    EXPECT_EQ(drawCheckbox(kWdwStatus, &p), 0);
    EXPECT_EQ(spriteListCount(), 0) << "a closed window shows no box";
    // The window's mode and colour and the tooltip are kept outside this test, so both are cleared
    // at its end.
    toolTipsResetForTests();
    windowsResetForTests();
}

TEST_F(Buttons, CloseButton) {
    art("Jelly_close_bevel.tga", 10, 10);
    // The bevel is 10 wide around x = 100 and ends at 105, so a click at 108 counts only because
    // the hit box is larger than the art.
    mouse(108, 100, {left(108, 100, kMouseClick)}, true);  // in the grown box, not on the bevel
    EXPECT_TRUE(drawCloseButton(100, 100, 0, 1, 0xff0000ff));
    const auto list = drawn();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "Jelly_close_bevel.tga");
    // The pressed art comes last, on top of the bevel; the button is held in this frame.
    EXPECT_EQ(list[2].name, "Jelly_close_click.tga");
    mouse(200, 200);
    EXPECT_FALSE(drawCloseButton(100, 100, 0, 1, 0xff0000ff));
}

TEST_F(Buttons, GenericButtonSqueezesItsCaptionHorizontally) {
    art("genericbutton_002_end", 10, 20);
    mouse(0, 0);
    // 120 - 28 = 92 free; "Veraviri Veraviri" is 17 x 6 = 102 wide.
    EXPECT_EQ(drawGenericButton(0, "Veraviri Veraviri", nullptr, nullptr, 200, 100, 0, 120, 1, 0), 0);
    ASSERT_EQ(artBook().printed.size(), 1u);
    EXPECT_FLOAT_EQ(artBook().printed[0].xScale, 92.0f / 102.0f);
    // Only the width is squeezed, so the letters keep their height.
    EXPECT_FLOAT_EQ(artBook().printed[0].yScale, 1);
    EXPECT_FLOAT_EQ(artBook().printed[0].x, 200);
    // "Ok" is 12 wide, well within the 92 free.
    drawGenericButton(0, "Ok", nullptr, nullptr, 200, 100, 0, 120, 1, 0);
    EXPECT_FLOAT_EQ(artBook().printed[1].xScale, 1) << "a caption that fits keeps its scale";
}

// A caption that is a message key reads as its sentence, and is measured as the sentence; a
// caption the store lacks is drawn as it is.
TEST_F(Buttons, GenericButtonCaptionsAreMessages) {
    art("genericbutton_002_end", 10, 20);
    // The main store is global, so the current one is remembered and put back below.
    MessageStore* saved = localizedGetMainStore();
    MessageStore* store = msCreate(false);
    initMessageStore(store, 0, nullptr);
    msLoadFromMemory(store, "\"AddTabButton\", \"Add a tab to the Veraviri window\"\r\n");
    localizedSetMainStore(store);
    mouse(0, 0);
    drawGenericButton(0, "AddTabButton", nullptr, nullptr, 200, 100, 0, 120, 1, 0);
    drawGenericButton(0, "Veraviri", nullptr, nullptr, 200, 100, 0, 120, 1, 0);
    // The old store goes back before the test's own is destroyed, so the main store never points
    // at a destroyed one. Both happen ahead of the checks, because a failed ASSERT leaves the test
    // at once.
    localizedSetMainStore(saved);
    destroyMessageStore(store);
    ASSERT_EQ(artBook().printed.size(), 2u);
    EXPECT_EQ(artBook().printed[0].text, "Add a tab to the Veraviri window");
    // 32 characters of 6 against 92 free: squeezed as the sentence, not the key.
    EXPECT_FLOAT_EQ(artBook().printed[0].xScale, 92.0f / (32 * 6));
    EXPECT_EQ(artBook().printed[1].text, "Veraviri");
}

TEST_F(Buttons, GenericButtonStates) {
    art("genericbutton_002_end", 10, 20);
    struct Case {
        const char* what;
        int flags;
        bool over;
        int result;
        // Colour of the end piece. The first draw argument, 0x123456ff, shows up only with
        // kGenericCustomColour, and then with alpha 0x88; the other cases use fixed colours.
        uint32_t base;
    } cases[] = {
        {"rest", 0, false, 0, 0x4f7065ff},           {"hover click", 0, true, 1, 0x96ce83ff},
        {"disabled", kGenericDisabled, true, 0, 0x888888ff}, {"grey still clicks", kGenericGrey, true, 1, 0x888888ff},
        {"warning hover", kGenericWarning, true, 1, 0xb73e13ff},
        {"custom", kGenericCustomColour, false, 0, 0x12345688},
    };
    for (const Case& c : cases) {
        spriteListReset();
        if (c.over) mouse(200, 100, {left(200, 100, kMouseClick)});
        else mouse(0, 0);
        EXPECT_EQ(drawGenericButton(0x123456ff, "Ok", nullptr, nullptr, 200, 100, 0, 120, 1, c.flags), c.result)
            << c.what;
        const auto list = drawn();
        const Drawn* end = findDrawn(list, "genericbutton_002_end");
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end->rgba[0], c.base) << c.what;
    }
    // Always pressed: the highlight moves to the bottom, mirrored, and the caption sinks.
    spriteListReset();
    // The cases above printed their captions too, and printed[0] below has to be the pressed
    // button's.
    artBook().printed.clear();
    mouse(0, 0);
    drawGenericButton(0, "Ok", nullptr, nullptr, 200, 100, 0, 120, 1, kGenericPressed);
    const auto list = drawn();
    const Drawn* lit = findDrawn(list, "genericbutton_002_highlight_end");
    ASSERT_NE(lit, nullptr);
    // The button is 20 high around y = 100, so its bottom is at 110. The highlight has no size set
    // and gets the default 8 x 8, which puts its top at 102.
    EXPECT_FLOAT_EQ(lit->y, 110 - 8);
    EXPECT_FLOAT_EQ(lit->v0, 1) << "mirrored top to bottom";
    // The caption drops by 2 from the button's y of 100.
    EXPECT_FLOAT_EQ(artBook().printed[0].y, 102);
}

TEST_F(Buttons, BulletWithoutStateStillClicks) {
    art("Bullet_ring.tga", 16, 16);
    float w = 0, h = 0;
    mouse(105, 105, {left(105, 105, kMouseClick)});
    // Without a state pointer there is nothing to flip, but the click is still reported.
    EXPECT_EQ(drawBullet(0xffffffff, 100, 100, 0, 1, "Veraviri", nullptr, 0x00ff00ff, 0xff0000ff, 0x0000ffff, &w, &h),
              1);
    // The caption is 8 x 6 = 48 wide, and the ring with its spacing adds 26. The height is that of
    // the ring.
    EXPECT_FLOAT_EQ(w, 48 + 26);
    EXPECT_FLOAT_EQ(h, 16);
    auto list = drawn();
    EXPECT_EQ(findDrawn(list, "Bullet_fill.tga"), nullptr) << "no state, no fill";
    EXPECT_EQ(findDrawn(list, "Bullet_ring.tga")->rgba[0], 0x0000ffffu) << "hover ring colour";
    int state = 0;
    spriteListReset();
    // The width and height pointers may be null. With a state given, the click turns 0 into 1.
    EXPECT_EQ(drawBullet(0xffffffff, 100, 100, 0, 1, "Veraviri", &state, 0x00ff00ff, 0, 0, nullptr, nullptr), 1);
    EXPECT_EQ(state, 1);
    spriteListReset();
    mouse(0, 0);
    // Drawn once more with the mouse away, so the fill comes from the stored state and not from
    // the click or the hover.
    drawBullet(0xffffffff, 100, 100, 0, 1, "Veraviri", &state, 0x00ff00ff, 0, 0, nullptr, nullptr);
    list = drawn();
    ASSERT_NE(findDrawn(list, "Bullet_fill.tga"), nullptr);
    EXPECT_EQ(findDrawn(list, "Bullet_fill.tga")->rgba[0], 0x00ff00ffu);
}

TEST_F(Buttons, SmallControlsClickInTheirBoxes) {
    // Art sizes set several of the boxes. The arrow, for one, is 20 x 20 around (100, 100) and
    // ends at 110, so 105 hits and 115 misses.
    art("arrowbutton", 20, 20);
    art("Header_bar_002_L", 10, 20);
    art("Conningmenu_button_mid.tga", 8, 10);
    // Each control under a click inside and outside its box.
    struct Case {
        const char* what;
        int inX, inY, outX, outY;
        std::function<bool()> draw;
    } cases[] = {
        {"arrow", 105, 105, 115, 100, [] { return drawArrowButton(100, 100, 0, 1, 0, false); }},
        {"header", 250, 105, 250, 115, [] { return drawHeaderBar("Veraviri", 250, 100, 0, 100, 1, false, true); }},
        {"text field", 150, 120, 90, 120, [] { return drawTextField(100, 100, 0, 100, 30, 1, 0); }},
        {"small", 150, 110, 150, 125, [] { return drawSmallButton("Ok", 100, 100, 0, 100, 20, 1); }},
        {"conning", 110, 105, 140, 105, [] {
             return drawConningButton("Ok", 100, 100, 0, 1, 0xffffffff, 0xff0000ff, true, nullptr) == kButtonClicked;
         }},
        {"arrow link", 150, 105, 150, 125, [] { return drawArrowLink("Veraviri", 100, 100, 0, 1, 200, 1); }},
    };
    for (const Case& c : cases) {
        mouse(c.inX, c.inY, {left(c.inX, c.inY, kMouseClick)});
        EXPECT_TRUE(c.draw()) << c.what;
        // Only the position differs from the click above, so a false result comes from the box
        // alone.
        mouse(c.outX, c.outY, {left(c.outX, c.outY, kMouseClick)});
        EXPECT_FALSE(c.draw()) << c.what;
    }
    UIBox out{};
    mouse(0, 0);
    drawConningButton("Ok", 100, 100, 0, 1, 0xffffffff, 0xff0000ff, true, &out);
    // The caption takes 12, which makes the box 32 wide, from 100 to 132. That is why the outside
    // click above is at 140.
    EXPECT_FLOAT_EQ(out.width, 12 + 8 + 8 + 4) << "caption + both ends + 4";
    EXPECT_FLOAT_EQ(out.height, 10 + 6);
}

TEST_F(Buttons, TextFieldHoverColours) {
    struct Case {
        int style;
        bool over;
        // Hovering changes the fill of style 0, while style 3 looks the same either way.
        uint32_t fill;
    } cases[] = {{0, false, 0x122323cc}, {0, true, 0x2c616fcc}, {1, false, 0x1c515fcc},
                 {2, true, 0x555555ff},  {3, false, 0x333333ff}, {3, true, 0x333333ff}};
    for (const Case& c : cases) {
        spriteListReset();
        // The field covers 100..200 by 100..130, so (150, 115) is inside it and (0, 0) is not.
        mouse(c.over ? 150 : 0, c.over ? 115 : 0);
        drawTextField(100, 100, 0, 100, 30, 1, c.style);
        const auto list = drawn();
        EXPECT_EQ(findDrawn(list, "TextField_corner")->rgba[0], c.fill) << c.style << " " << c.over;
    }
}

}  // namespace
