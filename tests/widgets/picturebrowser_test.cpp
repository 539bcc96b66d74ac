// The picture browser over a capture double: clicking starts and stops the animation, one
// browser animates at a time, the NPC arrows, the motion switch, the text scale and the
// formatted-text and entity-reset hooks.
#include "widgetfixture.h"
#include "entity/entclient.h"
#include "entity/entclientsvc.h"
#include "font/smf.h"
#include "widgets/uipicturebrowser.h"

#include <string>

namespace {

// The double: entities are tokens, every capture a 256 x 256 image of its own, counted.
struct CaptureDouble {
    int models = 0, freed = 0, captures = 0, motionUpdates = 0;
    std::vector<int> npcs;  // NPCs made, in order
} g_cap;
// Only the addresses matter: they pass as Entity pointers, and the double never reads through
// them. Models take slots from 0 upwards, while the tests use 40 and 41 as sources.
int g_token[64];

void installDouble() {
    PictureCaptureSeam seam;
    seam.makeModel = [](const void*, int npc) -> Entity* {
        g_cap.npcs.push_back(npc);
        return reinterpret_cast<Entity*>(&g_token[g_cap.models++ % 64]);
    };
    seam.freeModel = [](Entity*) { ++g_cap.freed; };
    seam.modelSize = [](Entity*, float* h, float* w, float c[3], int* kind) {
        *h = 6;
        *w = 2;
        c[0] = 0, c[1] = 3, c[2] = 0;
        *kind = 0;
    };
    seam.capture = [](PictureBrowserPreview* p, AtlasTex* into, const char* name) -> AtlasTex* {
        // Refreshing an existing motion texture is counted apart from captures. The first motion
        // capture has no texture to update yet and so counts as an ordinary capture.
        if (into && std::string(name) == "mmShot_motion") {
            ++g_cap.motionUpdates;
            return into;
        }
        ++g_cap.captures;
        // An existing texture is handed back as it is, which lets a test check by pointer that a
        // still was updated in place.
        if (into) return into;
        // The figure fills 0.5 of the image's width and 0.8 of its height; the camera distance
        // expected further down rests on these fills.
        p->captureBox[0] = 0.25f, p->captureBox[1] = 0.1f, p->captureBox[2] = 0.75f, p->captureBox[3] = 0.9f;
        // The running count makes each name unique, and the size is registered before uiArt is
        // asked for that name.
        const std::string shot = std::string(name) + std::to_string(g_cap.captures);
        uitest::artBook().sizes[shot] = {256, 256};
        return uiArt(shot.c_str());
    };
    pictureBrowserSetCaptureSeam(seam);
}

class PictureBrowserTest : public widgettest::GameWindowsFixture {
protected:
    void SetUp() override {
        GameWindowsFixture::SetUp();
        pictureBrowserResetForTests();
        // The counters are cleared after the reset, so anything the reset frees cannot show up in
        // a test's counts.
        g_cap = {};
        installDouble();
    }
    void TearDown() override {
        pictureBrowserResetForTests();
        GameWindowsFixture::TearDown();
    }
    PictureBrowser* make(float x = 100, float y = 100) {
        PictureBrowser* b = pictureBrowser_Create();
        pictureBrowser_Init(b, 256, 256);
        // The pixel positions in the tests build on this origin and the 256 x 256 maximum;
        // changing either moves every click target.
        b->x = x, b->y = y, b->z = 50;
        return b;
    }
    // A frame with the left button pressed (or not) at a point.
    float frame(PictureBrowser* b, int x, int y, bool held, bool pressed = false) {
        std::vector<MouseEvent> ev;
        // The press event and the held state are separate inputs: a press is one frame with both,
        // and later frames of the same hold pass only held.
        if (pressed) ev.push_back(widgettest::leftEvent(x, y, 1));
        widgettest::mouseFrame(x, y, ev, held);
        return pictureBrowser_Draw(b);
    }
    void click(PictureBrowser* b, int x, int y) {
        // The browser handles the mouse inside its draw, so a click takes two drawn frames; the
        // second one ends the hold so that the next press counts as new.
        frame(b, x, y, true, true);
        frame(b, x, y, false);
    }
};

TEST_F(PictureBrowserTest, InitTableAndFree) {
    // Counts are compared with this starting value, not with zero, so browsers that already exist
    // do not matter.
    const int live = pictureBrowserLiveCount();
    PictureBrowser* a = make();
    PictureBrowser* b = make();
    EXPECT_NE(a->id, b->id);
    EXPECT_EQ(a->scale, 1);
    EXPECT_EQ(a->changed, 1);
    EXPECT_EQ(pictureBrowserFind(a->id), a);
    // Without a positive size the browser can no longer be found by id, and drawing it gives -1,
    // distinct from the 0 of a valid browser with nothing to show. Freeing it still works.
    b->maxWidth = 0;
    EXPECT_EQ(pictureBrowserFind(b->id), nullptr) << "no positive maximum size";
    EXPECT_EQ(pictureBrowser_Draw(b), -1);
    EXPECT_EQ(pictureBrowser_Draw(a), 0) << "no still and not animating";
    pictureBrowser_Free(b);
    EXPECT_EQ(pictureBrowserLiveCount(), live + 1);
}

TEST_F(PictureBrowserTest, ModelCapturesAFramedStillAndSizesTheFrame) {
    PictureBrowser* b = make();
    pictureBrowser_SetModel(b, &g_token[40]);
    EXPECT_EQ(g_cap.models, 1);
    EXPECT_EQ(b->changed, 1);
    ASSERT_NE(b->still, nullptr);
    // The frame adds 20 to the picture's width and 35 to its height: 256 + 20 = 276 and 256 + 35 =
    // 291. Both are set before the first draw.
    EXPECT_EQ(b->drawnWidth, 276);
    EXPECT_EQ(b->drawnHeight, 291);
    // Framed: captured, corrected (fill 0.8 high: 1.1 x 0.8) and captured again, then the
    // motion texture once; the next capture is twice the size.
    EXPECT_EQ(g_cap.captures, 3);
    // The starting distance is 10 / 3 x 9 = 30, and the correction 1.1 x 0.8 = 0.88 brings it to
    // 26.4.
    EXPECT_FLOAT_EQ(b->preview->camera[2], 10.0f / 3.0f * 9.0f * 1.1f * 0.8f);
    EXPECT_EQ(b->preview->captureWidth, 512);
    // The same source again rebuilds nothing.
    pictureBrowser_SetModel(b, &g_token[40]);
    EXPECT_EQ(g_cap.models, 1);
    // A draw returns the frame's bottom edge, y plus height, and clears the changed flag.
    EXPECT_EQ(pictureBrowser_Draw(b), 100 + 291);
    EXPECT_EQ(b->changed, 0);
}

TEST_F(PictureBrowserTest, DistanceFactor) {
    struct Case {
        float fx, fy;
        int kind;
        float factor;
    };
    // The second and fourth rows are 1.1 times the larger fill: 1.1 x 0.8 = 0.88 and 1.1 x 1.3 =
    // 1.43. The first and third do not follow that product, which would give 2.2 and 1.32.
    const Case cases[] = {{2, 1.95f, 0, 2.5f}, {0.5f, 0.8f, 0, 0.88f}, {0.5f, 1.2f, 3, 1.5f}, {1.3f, 0.2f, 3, 1.43f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(pictureBrowserDistanceFactor(c.fx, c.fy, c.kind), c.factor);
}

TEST_F(PictureBrowserTest, ClickingTwiceStartsThenStopsAndRestoresAStill) {
    PictureBrowser* b = make();
    pictureBrowser_SetModel(b, &g_token[40]);
    AtlasTex* first = b->still;
    frame(b, 200, 200, false);
    EXPECT_FALSE(uitest::artBook().printed.empty());
    EXPECT_EQ(uitest::artBook().printed.back().text, "AnimStart");
    EXPECT_EQ(uitest::artBook().printed.back().top, 0x55FF55FFu) << "hovered label";
    EXPECT_FALSE(asked("costume_button_spin_L_tintable.tga")) << "no spin arrows without animation";

    // Held over several frames, the press toggles once.
    frame(b, 200, 200, true, true);
    frame(b, 200, 200, true);
    frame(b, 200, 200, true);
    EXPECT_TRUE(pictureBrowser_IsAnimating(b));
    EXPECT_TRUE(asked("costume_button_spin_L_tintable.tga"));
    EXPECT_GT(g_cap.motionUpdates, 0);
    const int capturesBefore = g_cap.captures;
    // This releases the hold left by the frames above; without it the click below would not begin
    // with a fresh press.
    frame(b, 200, 200, false);
    click(b, 200, 200);
    EXPECT_FALSE(pictureBrowser_IsAnimating(b));
    // Motion updates have their own counter, so a rise here can only come from a real capture.
    EXPECT_GT(g_cap.captures, capturesBefore) << "a fresh still";
    EXPECT_NE(b->still, nullptr);
    EXPECT_EQ(b->still, first) << "the still texture is updated in place";
}

TEST_F(PictureBrowserTest, SpinArrowTurnsThePreviewWhileHeld) {
    PictureBrowser* b = make();
    pictureBrowser_SetModel(b, &g_token[40]);
    click(b, 200, 200);
    ASSERT_TRUE(pictureBrowser_IsAnimating(b));
    // Picture 256 wide from x 110: the left arrow spans 161..212 along the bottom edge (y 366).
    frame(b, 180, 360, true);
    frame(b, 180, 360, true);
    EXPECT_FLOAT_EQ(b->preview->turn, -0.2f);
    EXPECT_TRUE(pictureBrowser_IsAnimating(b)) << "a spin arrow never toggles the animation";
    frame(b, 300, 360, true);
    EXPECT_FLOAT_EQ(b->preview->turn, -0.1f);
}

TEST_F(PictureBrowserTest, ASecondAnimatingBrowserStopsTheFirstAtItsNextDraw) {
    PictureBrowser* a = make(100, 100);
    // The first browser's frame spans x 100 to 376, so a second one at 500 never shares a click
    // with it.
    PictureBrowser* b = make(500, 100);
    pictureBrowser_SetModel(a, &g_token[40]);
    pictureBrowser_SetModel(b, &g_token[41]);
    click(a, 200, 200);
    ASSERT_TRUE(pictureBrowser_IsAnimating(a));
    click(b, 600, 200);
    EXPECT_TRUE(pictureBrowser_IsAnimating(b));
    // The field is read directly because only the browser's own draw clears it; clicking b draws b
    // alone.
    EXPECT_EQ(a->animating, 1) << "not drawn yet";
    frame(a, 0, 0, false);
    EXPECT_EQ(a->animating, 0);
    EXPECT_TRUE(pictureBrowser_IsAnimating(b));
}

TEST_F(PictureBrowserTest, MotionSwitchOffStopsEveryAnimation) {
    PictureBrowser* a = make();
    pictureBrowser_SetModel(a, &g_token[40]);
    click(a, 200, 200);
    ASSERT_TRUE(pictureBrowser_IsAnimating(a));
    pictureBrowserSetMotion(0);
    // The stored switch runs opposite to the argument: turning motion off gives 2, turning it on
    // gives 0.
    EXPECT_EQ(pictureBrowserMotionSwitch(), 2);
    // The query answers no at once, while the animating field waits for the next draw.
    EXPECT_FALSE(pictureBrowser_IsAnimating(a));
    frame(a, 0, 0, false);
    EXPECT_EQ(a->animating, 0);
    click(a, 200, 200);
    EXPECT_FALSE(pictureBrowser_IsAnimating(a)) << "stills only";
    pictureBrowserSetMotion(1);
    EXPECT_EQ(pictureBrowserMotionSwitch(), 0);
}

TEST_F(PictureBrowserTest, NpcArrowsStopAtTheEndsAndNeverToggleTheAnimation) {
    PictureBrowser* b = make();
    const std::vector<int> npcs = {7, 8, 9};
    int index = 0;
    pictureBrowser_SetNpcList(b, &index, &npcs);
    // Setting the list builds the model of the first entry straight away, without a draw.
    EXPECT_EQ(g_cap.npcs, (std::vector<int>{7}));
    // The same list again writes the browser's own index back.
    index = 2;
    pictureBrowser_SetNpcList(b, &index, &npcs);
    EXPECT_EQ(index, 0);
    // Left arrow at the first entry (x 100..112): nothing, also where it overlaps the picture
    // (from x 110).
    for (int x : {104, 111}) {
        // At 104 only the arrow is under the cursor; at 111 the picture is too, and the press must
        // still not start the animation.
        frame(b, x, 200, true, true);
        frame(b, x, 200, false);
        EXPECT_EQ(b->npcIndex, 0) << x;
        EXPECT_FALSE(pictureBrowser_IsAnimating(b)) << x;
    }
    // The right arrow mirrors the left one's 12 pixels, so 6 in from the frame's edge is its
    // middle.
    const float right = b->x + b->drawnWidth - 6;
    // Two clicks reach the last entry and two more push against the end. The list of made NPCs
    // stays at 7, 8, 9, so a refused step rebuilds no model.
    for (int i = 0; i < 4; ++i) {
        frame(b, int(right), 200, true, true);
        frame(b, int(right), 200, false);
    }
    EXPECT_EQ(b->npcIndex, 2);
    EXPECT_EQ(g_cap.npcs, (std::vector<int>{7, 8, 9}));
    EXPECT_FALSE(pictureBrowser_IsAnimating(b));
    // The step happens in the press frame itself, with no release needed.
    frame(b, 104, 200, true, true);
    EXPECT_EQ(b->npcIndex, 1);
}

TEST_F(PictureBrowserTest, TextScaleShrinksPictureMarginsAndLabel) {
    PictureBrowser* b = make();
    pictureBrowser_SetModel(b, &g_token[40]);
    // Installing connects the browser to the formatted-text hooks used below, which know it only
    // by its id.
    pictureBrowserInstall();
    int w = 0, h = 0;
    ASSERT_TRUE(smfImageHooks().pictureBrowserSize(b->id, 0.8f, &w, &h));
    smfImageHooks().pictureBrowserDraw(b->id, 40, 60, 10);
    // The scale covers the margins as well as the picture: 276 x 0.8 = 220.8 and 291 x 0.8 =
    // 232.8.
    EXPECT_FLOAT_EQ(b->drawnWidth, 276 * 0.8f);
    EXPECT_FLOAT_EQ(b->drawnHeight, 291 * 0.8f);
    EXPECT_EQ(b->x, 40);
    ASSERT_FALSE(uitest::artBook().printed.empty());
    EXPECT_FLOAT_EQ(uitest::artBook().printed.back().xScale, 0.8f);
    // The label hangs from the scaled bottom edge: 60 + 232.8 - 8 = 284.8.
    EXPECT_FLOAT_EQ(uitest::artBook().printed.back().y, 60 + 291 * 0.8f - 8);
    // An id that belongs to no browser is refused instead of yielding a size.
    EXPECT_FALSE(smfImageHooks().pictureBrowserSize(9999, 1, &w, &h));
}

TEST_F(PictureBrowserTest, EntityResetFreesEveryPreviewModel) {
    PictureBrowser* a = make();
    PictureBrowser* b = make();
    pictureBrowser_SetModel(a, &g_token[40]);
    pictureBrowser_SetModel(b, &g_token[41]);
    // The entity reset reaches the browsers through what is installed here, so this must come
    // before entClientFreeAll.
    pictureBrowserInstall();
    entClientFreeAll();
    EXPECT_EQ(g_cap.freed, 2);
    // The pointer is cleared along with the model, so the preview does not keep the address of a
    // freed entity.
    EXPECT_EQ(a->preview->entity, nullptr);
    EXPECT_NE(a->still, nullptr) << "the picture stays";
}

}  // namespace
